function samebits
%SAMEBITS  Every output of the element-wise plug-ins against NAME_old, the same plug-in built
%   from an earlier revision, bit for bit, on hostile data: special values, lengths 1 to 40
%   and around the vector and block sizes, infinite and NaN bounds (a NaN counts as the same
%   as a NaN). Then batchsolve, boxstep, boxclip and pagesolve the same way, their warnings included
%   (the text of every warning, in order): batches of every m from 1 to 40 at orders around
%   the group sizes, with singular, zero-row, NaN and infinite problems among regular ones,
%   batches of m = 512 and 1536 (strides of whole 4 KiB) at orders 9 to 40, and single
%   systems (m = 1) up to n = 2000; pagesolve on the same systems as stacks, with
%   one, three and one shared right-hand side. Prints the number of comparisons and of
%   those that differ:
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
  [b, c] = samesolves();
  bad += b; n += c;
  printf('%d comparisons, %d differ\n', n, bad);
end
function [bad, n] = samesolves
  bad = 0; n = 0;
  backtrace = warning('query', 'backtrace');
  warning('off', 'backtrace');  % the warnings' text alone, not where they were called from
  for order = [1:9, 12, 16, 17, 20, 24, 25, 32, 33]
    for m = 1:40
      [B, A, fx, x, xl, xu] = hostilebatch(m, order);
      [d, c] = solvepair('batchsolve', {B, A}, 1); bad += d; n += c;
      [d, c] = solvepair('boxstep', {fx, A, x, xl, xu}, 1); bad += d; n += c;
      [d, c] = solvepair('boxclip', {x, xl, xu, fx, A}, 2); bad += d; n += c;
      % The same systems as a stack of pages, with one, three and one shared right-hand side.
      S = reshape(A.', order, order, m); B3 = randn(order, 3, m); B3(1, 2, 1:7:end) = NaN;
      for P = {reshape(B.', order, 1, m), B3, B3(:, :, 1)}
        [d, c] = solvepair('pagesolve', {S, P{1}}, 1); bad += d; n += c;
      end
    end
  end
  % Strides of whole 4 KiB (m a multiple of 512), which the solvers copy a panel at a time.
  for order = [9, 12, 16, 24, 33, 40]
    for m = [512, 1536]
      [B, A, fx, x, xl, xu] = hostilebatch(m, order);
      [d, c] = solvepair('batchsolve', {B, A}, 1); bad += d; n += c;
      [d, c] = solvepair('boxstep', {fx, A, x, xl, xu}, 1); bad += d; n += c;
      [d, c] = solvepair('boxclip', {x, xl, xu, fx, A}, 2); bad += d; n += c;
    end
  end
  for order = [40, 100, 300, 1000, 2000]
    [B, A, fx, x, xl, xu] = hostilebatch(1, order);
    A = A + order * eye(order)(:)';  % regular, so that the whole elimination runs
    [d, c] = solvepair('batchsolve', {B, A}, 1); bad += d; n += c;
    [d, c] = solvepair('boxstep', {fx, A, x, xl, xu}, 1); bad += d; n += c;
    [d, c] = solvepair('boxclip', {x, xl, xu, fx, A}, 2); bad += d; n += c;
    [d, c] = solvepair('pagesolve', {reshape(A, order, order), B.'}, 1); bad += d; n += c;
  end
  warning(backtrace.state, 'backtrace');
end
% m problems of order n in batch layout; every fifth problem (from a random start) made
% hostile: a zero first column (singular), a zero row, a NaN or an Inf entry, a tie of
% pivot candidates. Bounds as in boxstep's use, some infinite, some NaN, some crossed.
function [B, A, fx, x, xl, xu] = hostilebatch(m, n)
  B = randn(m, n); A = reshape(rand(m, n, n) * 2 - 1, m, n * n);
  x = randn(m, n); xl = x - rand(m, n); xu = x + rand(m, n);
  xl(rand(m, n) < 0.1) = -Inf; xu(rand(m, n) < 0.1) = Inf;
  xl(rand(m, n) < 0.03) = NaN; t = rand(m, n) < 0.03; xu(t) = xl(t) - 1;
  fx = randn(m, n) * 2; fx(rand(m, n) < 0.03) = NaN;
  A3 = reshape(A, m, n, n);
  for i = randi(5):5:m
    switch mod(i, 5)
      case 0
        A3(i, :, 1) = 0;
      case 1
        A3(i, randi(n), :) = 0;
      case 2
        A3(i, randi(n), randi(n)) = NaN;
      case 3
        A3(i, randi(n), randi(n)) = Inf;
      case 4
        A3(i, :, 1) = 1;
    end
  end
  A = reshape(A3, m, n * n);
end
% The call with the new and the old plug-in: every output and the warnings' text.
function [bad, n] = solvepair(name, args, nout)
  out1 = cell(1, nout); out2 = cell(1, nout);
  w1 = evalc('[out1{:}] = feval(name, args{:});');
  w2 = evalc('[out2{:}] = feval([name, ''_old''], args{:});');
  bad = ~strcmp(w1, w2); n = 1;
  for k = 1:nout
    bad += cmp(out1{k}, out2{k}); n++;
  end
end
function d = cmp(a, b)
  d = ~(isequal(size(a), size(b)) && isequal(isnan(a), isnan(b)) && ...
        isequal(typecast(a(~isnan(a))(:), 'uint64'), typecast(b(~isnan(b))(:), 'uint64')));
end
