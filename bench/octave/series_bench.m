function series_bench()
%SERIES_BENCH  Time seriesmatrix and seriessum against the vectorised Octave code a user
%   would otherwise write, in one Octave session. Each time is the best of three calls after
%   one warm-up call; ratio = Octave code time / plug-in time.
%
%   Run from the checkout after building:
%     octave-cli --eval "addpath('build/octave'); addpath('bench/octave'); series_bench"
  rand('seed', 5);

  % The host floor is seriesmatrix(1, ...) on m*n points: the same m*n doubles created and
  % handed back to Octave, filled with ones and nothing else.
  printf('seriesmatrix, m = 1e6 points   plug-in    Octave code   ratio   max diff   host floor\n');
  m = 1e6; a = -0.5; b = 2; x = a + (b - a) * rand(m, 1);
  for n = [4 16 64]
    [t1, B1] = best(@() seriesmatrix(n, a, b, x));
    [t2, B2] = best(@() basis(n, a, b, x));
    diff = max(abs(B1(:) - B2(:)));
    clear B1 B2;
    flat = zeros(m * n, 1);
    t0 = best(@() seriesmatrix(1, a, b, flat));
    clear flat;
    printf('  n = %-3d                  %8.2f ms  %8.2f ms  %6.2f   %.1e  %8.2f ms\n', ...
           n, 1e3 * t1, 1e3 * t2, t2 / t1, diff, 1e3 * t0);
  end

  printf('\nseriessum, M = 1e5, n_k = 8    plug-in    Octave code   ratio   max diff   per point\n');
  M = 1e5;
  for d = 1:3
    for K = [1 10]
      n = 8 * ones(1, d); lo = -ones(1, d); hi = 2 * ones(1, d);
      x = lo + (hi - lo) .* rand(M, d);
      c = rand(prod(n), K) - 0.5;
      [t1, V1] = best(@() seriessum(c, x, n, lo, hi));
      [t2, V2] = best(@() tensorsum(c, x, n, lo, hi));
      printf('  d = %d, K = %-2d             %8.2f ms  %8.2f ms  %6.2f   %.1e   %7.1f ns\n', ...
             d, K, 1e3 * t1, 1e3 * t2, t2 / t1, max(abs(V1(:) - V2(:))), 1e9 * t1 / M);
    end
  end
end

function [t, out] = best(f)
  out = f();
  t = Inf;
  for r = 1:3
    tic; out = f(); t = min(t, toc);
  end
end

% The basis by the three-term recurrence, vectorised over the points.
function B = basis(n, a, b, x)
  z = (x(:, 1) - (a + b) / 2) * (2 / (b - a));
  B = zeros(numel(z), n);
  B(:, 1) = 1;
  if n > 1
    B(:, 2) = z;
  end
  for j = 3:n
    B(:, j) = 2 * z .* B(:, j - 1) - B(:, j - 2);
  end
end

% The tensor-product sum from per-variable basis matrices: row i of R is the Kronecker
% product of the bases of point i (first variable fastest), and R * c sums every series.
function V = tensorsum(c, x, n, a, b)
  M = size(x, 1);
  R = basis(n(1), a(1), b(1), x(:, 1));
  for k = 2:numel(n)
    R = reshape(R .* permute(basis(n(k), a(k), b(k), x(:, k)), [1 3 2]), M, []);
  end
  V = R * c;
end
