function cases = packing_timing()
%PACKING_TIMING  The cases of grampack and trifill for perf.m. grampack, l = 10^4 rows,
%   against a loop over the rows of reshape, A*A', halving the diagonal and taking the
%   lower triangle by a logical index; trifill, l = 10, 100, 1000, against indexing into a
%   square with a lower-triangle index (symmetric: W(low) = V; W = W + tril(W, -1).'),
%   repeated so that one timing is long enough to read.
%   Called without an output it times its cases itself, 3 repetitions, and prints them:
%     octave-cli --eval "addpath build/octave build/bench/octave bench/octave; packing_timing"
  randn('seed', 1);
  cases = [];
  l = 10000;
  for mn = [3 4; 10 10; 30 30]'
    m = mn(1); n = mn(2); h = m * (m + 1) / 2;
    X = randn(l, m * n);
    cases = [cases, timingcase('grampack', sprintf('(m, n) = (%d, %d), l = 10^4', m, n), 1, 1, ...
                               @() grampack(X, m, n), @() octavegram(X, m, n), @() nullplug(X, l, h), true)];
  end
  modes = {'symmetric', 'upper', 'lower'};
  for l = [10 100 1000]
    calls = max(10, round(2e6 / l^2));
    V = randn(l * (l + 1) / 2, 1);
    low = tril(true(l));
    for mode = 0:2
      cases = [cases, timingcase('trifill', sprintf('l = %d, %s', l, modes{mode + 1}), 1, calls, ...
                                 @() trifill(V, mode), @() octavefill(V, low, mode), @() nullplug(V, l, l))];
    end
  end
  if nargout == 0, perf('', 3, false, cases); clear cases; end
end

function Q = octavegram(X, m, n)
  l = rows(X);
  low = tril(true(m));
  Q = zeros(l, m * (m + 1) / 2);
  for i = 1:l
    A = reshape(X(i, :), m, n);
    G = A * A';
    G(1:m + 1:end) = G(1:m + 1:end) * 0.5;
    Q(i, :) = G(low)';
  end
end

function U = octavefill(V, low, mode)
  U = zeros(rows(low));
  U(low) = V;
  if mode == 0
    U = U + tril(U, -1).';
  elseif mode == 1
    U = U.';
  end
end
