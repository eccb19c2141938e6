function packing_timing()
%PACKING_TIMING  grampack and trifill against the code an Octave user would write instead.
%
%   Run from the checkout after building (the plug-ins are taken from build/octave when
%   they are not on the path already):
%     octave-cli --eval "addpath bench/octave; packing_timing"
%
%   grampack, l = 10^4 rows, (m, n) = (3, 4), (10, 10), (30, 30), against a loop over the
%   rows of reshape, A*A', halving the diagonal and taking the lower triangle by a logical
%   index. trifill, l = 10, 100, 1000, against indexing into a square with a precomputed
%   lower-triangle index (symmetric: W(low) = V; W = W + tril(W, -1).'), each repeated
%   so that one timing is long enough to read. One run of each; the ratio is the user's
%   code time over the plug-in's time.
  if exist('grampack') ~= 3
    here = fileparts(mfilename('fullpath'));
    addpath(fullfile(here, '..', '..', 'build', 'octave'));
  end
  randn('seed', 1);

  printf('grampack, l = 10000 rows                    plug-in    loop of A*A''   ratio   max diff\n');
  l = 10000;
  for mn = [3 4; 10 10; 30 30]'
    m = mn(1); n = mn(2);
    X = randn(l, m * n);
    grampack(X(1:2, :), m, n);                      % load the plug-in first
    tic; P = grampack(X, m, n); t1 = toc;
    tic;
    low = tril(true(m));
    Q = zeros(l, m * (m + 1) / 2);
    for i = 1:l
      A = reshape(X(i, :), m, n);
      G = A * A';
      G(1:m + 1:end) = G(1:m + 1:end) * 0.5;
      Q(i, :) = G(low)';
    end
    t2 = toc;
    printf('  (m, n) = (%2d, %2d)                        %7.4f s   %8.4f s   %6.1f   %.1e\n', ...
           m, n, t1, t2, t2 / t1, max(abs(P(:) - Q(:))));
  end

  printf('\ntrifill                          calls    plug-in    indexing      ratio\n');
  for l = [10 100 1000]
    reps = max(10, round(2e6 / l^2));
    V = randn(l * (l + 1) / 2, 1);
    trifill(V);
    modes = {'symmetric', 'upper', 'lower'};
    for mode = 0:2
      tic;
      for r = 1:reps
        W = trifill(V, mode);
      end
      t1 = toc;
      tic;
      low = tril(true(l));
      for r = 1:reps
        U = zeros(l);
        U(low) = V;
        if mode == 0
          U = U + tril(U, -1).';
        elseif mode == 1
          U = U.';
        end
      end
      t2 = toc;
      assert(isequal(W, U));
      printf('  l = %4d, %-9s          %6d   %7.4f s   %7.4f s   %6.1f\n', l, modes{mode + 1}, reps, t1, t2, t2 / t1);
    end
  end
end
