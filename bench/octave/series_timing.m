function cases = series_timing()
%SERIES_TIMING  The cases of seriesmatrix and seriessum for perf.m, against the vectorised
%   Octave code a user would otherwise write: the basis by its three-term recurrence over
%   all points at once, and the tensor-product sum as one matrix product.
%   Called without an output it times its cases itself, 3 repetitions, and prints them:
%     octave-cli --eval "addpath build/octave build/bench/octave bench/octave; series_timing"
  rand('seed', 5);
  cases = [];
  m = 1e6; a = -0.5; b = 2; x = a + (b - a) * rand(m, 1);
  for n = [4 16 64]
    cases = [cases, timingcase('seriesmatrix', sprintf('n = %d, m = 10^6', n), 1, 1, ...
                               @() seriesmatrix(n, a, b, x), @() basis(n, a, b, x), @() nullplug(x, m, n))];
  end
  M = 1e5;
  for d = 1:3
    for K = [1 10]
      nk = 8 * ones(1, d); lo = -ones(1, d); hi = 2 * ones(1, d);
      y = lo + (hi - lo) .* rand(M, d);
      c = rand(prod(nk), K) - 0.5;
      cases = [cases, timingcase('seriessum', sprintf('d = %d, K = %d, M = 10^5', d, K), 1, 1, ...
                                 @() seriessum(c, y, nk, lo, hi), @() tensorsum(c, y, nk, lo, hi), ...
                                 @() nullplug(y, M, K))];
    end
  end
  if nargout == 0, perf('', 3, false, cases); clear cases; end
end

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

% Row i of R is the Kronecker product of the bases of point i (first variable fastest).
function V = tensorsum(c, x, n, a, b)
  M = size(x, 1);
  R = basis(n(1), a(1), b(1), x(:, 1));
  for k = 2:numel(n)
    R = reshape(R .* permute(basis(n(k), a(k), b(k), x(:, k)), [1 3 2]), M, []);
  end
  V = R * c;
end
