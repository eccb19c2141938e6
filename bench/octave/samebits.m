function samebits
%SAMEBITS  Every output of the element-wise plug-ins against NAME_old, the same plug-in built
%   from an earlier revision, bit for bit, on hostile data: special values, lengths 1 to 40
%   and around the vector and block sizes, infinite and NaN bounds (a NaN counts as the same
%   as a NaN). Prints the number of comparisons and of those that differ:
%     scripts/samebits.sh [REV]
  rand('seed', 3); randn('seed', 4);
  special = [0, -0, NaN, -NaN, Inf, -Inf, realmin, -realmin, realmin / 2^20, 1e308, -1e308, eps, 1 - eps, 1, 0.5, -1, 2];
  bad = 0; n = 0;
  for len = [1:40, 63, 64, 65, 255, 256, 257, 1000, 100003]
    x = [special, (rand(1, len) - 0.5) * 30, randn(1, len) * 1e-3];
    x = x(randperm(numel(x)))(1:max(1, min(end, len + 5)));
    p = [special, rand(1, len), rand(1, len) .^ 30, 1 - rand(1, len) .^ 30];
    p = p(randperm(numel(p)))(1:max(1, min(end, len + 5)));
    bad += cmp(gaussprob(x), gaussprob_old(x)); n++;
    bad += cmp(gaussprob(x'), gaussprob_old(x')); n++;
    bad += cmp(gaussquant(p), gaussquant_old(p)); n++;
    m = numel(x);
    xl = x - rand(1, m) * 2; xu = x + rand(1, m) * 2;
    xl(rand(1, m) < 0.2) = -Inf; xu(rand(1, m) < 0.2) = Inf;
    xl(rand(1, m) < 0.05) = NaN; xu(rand(1, m) < 0.05) = Inf * sign(rand - 0.5);
    f = [special, randn(1, m) * 3](randperm(m + numel(special)))(1:m);
    for bounds = {{xl, xu}, {-Inf, xu}, {xl, Inf}, {-1, 1}, {-Inf, Inf}, {NaN, xu}}
      l = bounds{1}{1}; u = bounds{1}{2};
      [a1, b1, c1] = boxsmooth(x, l, u, f); [a2, b2, c2] = boxsmooth_old(x, l, u, f);
      bad += cmp(a1, a2) + cmp(b1, b2) + cmp(c1, c2); n += 3;
      bad += cmp(boxsmooth(x, l, u, f), boxsmooth_old(x, l, u, f)); n++;
      [a1, b1] = boxsmooth(x, l, u, f); [a2, b2] = boxsmooth_old(x, l, u, f);
      bad += cmp(a1, a2) + cmp(b1, b2); n += 2;
    end
    for K = [1 3 10]
      c = randn(7, K); y = [special(isfinite(special) & abs(special) < 3), rand(1, len) * 3 - 1](:);
      bad += cmp(seriessum(c, y, 7, -1, 2), seriessum_old(c, y, 7, -1, 2)); n++;
    end
  end
  printf('%d comparisons, %d differ\n', n, bad);
end
function d = cmp(a, b)
  d = ~(isequal(size(a), size(b)) && isequal(isnan(a), isnan(b)) && ...
        isequal(typecast(a(~isnan(a))(:), 'uint64'), typecast(b(~isnan(b))(:), 'uint64')));
end
