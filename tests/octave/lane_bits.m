function lane_bits(file, n, seed)
%LANE_BITS  Saves the bits of the element-wise plug-ins' results on large seeded arrays.
%
%   lane_bits(FILE) evaluates gaussprob, gaussquant, boxsmooth (one, two and three outputs)
%   and seriessum with one variable on seeded arrays of 10^6 elements (lane_bits(FILE, N,
%   SEED) sets both) that mix every range of each function with special values (+-0, +-Inf,
%   NaN, subnormals, huge values, range boundaries), at odd lengths and offsets, and saves
%   every result as its bit pattern (uint64), so that signs of zero count. Two builds give
%   the same bits when the files hold the same data:
%     octave-cli --eval "addpath OLD/build/octave tests/octave; lane_bits('/tmp/old.mat')"
%     octave-cli --eval "addpath NEW/build/octave tests/octave; lane_bits('/tmp/new.mat')"
%     octave-cli --eval "a = load('/tmp/old.mat'); b = load('/tmp/new.mat'); isequal(a, b)"
%   (NaN results are saved as one pattern: which NaN payload survives an operation on two
%   NaNs is the compiler's choice of operand order, not a property of the results.)
  if nargin < 2, n = 1e6; end
  if nargin < 3, seed = 7; end
  rand('seed', seed); randn('seed', seed);
  sp = [0, -0, Inf, -Inf, NaN, 4.9e-324, -4.9e-324, 1e-310, 2.2e-308, 1.8e308, -1.8e308, ...
        0.46875, 4, 10, 0.7, -0.7, 0.15, 0.85, 1, -1, 0.5, 2.7e-17, 5.6e-17];
  sp = [sp, 0.46875 / 0.7071067811865476, 5.656854249492381 / 0.7071067811865476, 8.3 / 0.7071067811865476];
  sp = [sp, -sp, sp .* (1 + eps), sp .* (1 - eps)];
  r = struct();

  x = [24 * rand(1, n) - 12, sp];
  x = x(randperm(numel(x)));
  r.prob = bitsof(gaussprob(x));
  r.probodd = bitsof(gaussprob(x(3:end - 2)));
  p = [rand(1, n), 10 .^ (-300 * rand(1, n / 4)), 1 - 10 .^ (-16 * rand(1, n / 4)), 2 * rand(1, 1000) - 0.5, sp];
  p = p(randperm(numel(p)));
  r.quant = bitsof(gaussquant(p));
  r.quantodd = bitsof(gaussquant(p(2:end - 1)));

  m = n / 4;
  pick = @(v, k) v(randi(numel(v), 1, k));
  scale = @() (2 * rand(1, m) - 1) .* 2 .^ (60 * rand(1, m) - 30);
  xs = scale(); xl = scale(); xu = scale(); fx = scale();
  w = rand(1, m);
  xl(w < 0.1) = xs(w < 0.1); fx(w < 0.1) = 0;            % zero inner pairs
  xu(w > 0.9) = xs(w > 0.9); xl(w > 0.9) = -Inf; fx(w > 0.9) = 0;
  xl(w > 0.2 & w < 0.3) = -Inf; xu(w > 0.3 & w < 0.4) = Inf;
  q = w > 0.4 & w < 0.45; fx(q) = pick(sp, nnz(q));
  q = w > 0.45 & w < 0.5; xs(q) = pick(sp, nnz(q));
  [a1] = boxsmooth(xs, xl, xu, fx);
  [b1, b2] = boxsmooth(xs, xl, xu, fx);
  [c1, c2, c3] = boxsmooth(xs(2:end), xl(2:end), xu(2:end), fx(2:end));
  [d1, d2, d3] = boxsmooth(xs, -1, 2, fx);
  r.smooth = {bitsof(a1), bitsof(b1), bitsof(b2), bitsof(c1), bitsof(c2), bitsof(c3), bitsof(d1), bitsof(d2), bitsof(d3)};

  for k = [1 3 8 17]
    c = 2 * rand(k, 3) - 1;
    t = [4 * rand(n / 10 + k, 1) - 2; sp(:)];
    r.(sprintf('series%d', k)) = {bitsof(seriessum(c, t, k, -1, 2)), bitsof(seriessum(c(:, 1), t(2:end), k, 2, -1))};
  end
  save('-binary', file, '-struct', 'r');
end

function b = bitsof(v)
  v(isnan(v)) = NaN;
  b = typecast(v(:), 'uint64');
end
