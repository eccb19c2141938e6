function gauss_accuracy(n)
%GAUSS_ACCURACY  Largest relative errors of gaussprob and gaussquant, range by range.
%
%   From the checkout, after building (a few minutes on all cores):
%     octave-cli --eval "addpath build/octave; addpath bench/octave; gauss_accuracy"
%
%   Both functions are evaluated on dense grids over each range of their algorithm (N points
%   per range, N = 200000 by default; gauss_accuracy(N) sets it), around the 20 worst points
%   of each grid (the 2000 neighbouring doubles of each), and at the worst points found by
%   earlier, denser searches (listed below). The built-in expressions 0.5*erfc(-x/sqrt(2))
%   and -sqrt(2)*erfcinv(2*p) are measured on the same points. The reference is 40-digit
%   values from gauss_truth.py (python3 with mpmath; on Debian the package python3-mpmath).
%   Each cell gives the largest relative error and the argument where it occurs. The tables
%   print as Markdown, as in docs/accuracy.md.
  if nargin < 1
    n = 200000;
  end
  here = fileparts(mfilename('fullpath'));
  truth = fullfile(here, 'gauss_truth.py');
  [rc, ~] = system('python3 -c "import mpmath"');
  if rc ~= 0
    error('gauss_accuracy: needs python3 with mpmath (Debian: apt-get install python3-mpmath)');
  end

  % gaussprob: the ranges of y = |x|/sqrt(2) (boundaries 0.46875, 4*sqrt(2), 8.3), both signs;
  % the middle one split where its approximation leaves the range it was fitted for (y = 4).
  b1 = 0.46875 * sqrt(2); b2 = 4 * sqrt(2); b3 = 8.3 * sqrt(2) * (1 - 1e-15);
  lin = @(a, b) linspace(a, b, n);
  inner = @(v) v(2:end - 1);
  known = [0.71415746374900424];  % 2.34e-16, found by a search of neighbouring doubles
  ranges = {
    'x in [-11.74, -8)',    lin(-b3, -8)(1:end - 1)
    'x in [-8, -5.66]',     lin(-8, -b2)
    'x in (-5.66, -0.663)', inner(lin(-b2, -b1))
    'x in [-0.663, 0]',     lin(-b1, 0)
    'x in (0, 0.663]',      [lin(0, b1)(2:end), known(known <= b1)]
    'x in (0.663, 8]',      [lin(b1, 8)(2:end), known(known > b1)]
    'x in (8, 11.74)',      inner(lin(8, b3))
  };
  printf('| range | gaussprob | at x | 0.5*erfc(-x/sqrt(2)) | at x |\n|---|---|---|---|---|\n');
  for k = 1:size(ranges, 1)
    x = ranges{k, 2};
    measure(ranges{k, 1}, x, @gaussprob, @(x) 0.5 * erfc(-x / sqrt(2)), 'prob', truth, ...
            [min(x), max(x)]);
  end

  % gaussquant: 2^-55 is the largest p for which 2p - 1 rounds to -1; above it every p
  % depends on 2p - 1 alone.
  m = round(n / 4);           % each reference quantile costs about ten Phi evaluations
  tiny = 2^-55;
  above = tiny * (1 + eps);
  known = [1.0405595860058775e-10, 1.0072409768768558e-06];  % found by denser searches
  lg = @(a, b) logspace(log10(a), log10(b), m);
  ranges = {
    'p in [4.9e-324, 2^-55]',   [min(logspace(log10(realmin * eps), log10(tiny), m), tiny), tiny]
    'p in (2^-55, 1e-14]',      [above, lg(above, 1e-14)]
    'p in (1e-14, 1e-10]',      lg(1e-14, 1e-10)(2:end)
    'p in (1e-10, 1e-6]',       [lg(1e-10, 1e-6)(2:end), known(known > 1e-10 & known <= 1e-6)]
    'p in (1e-6, 0.01)',        [inner(lg(1e-6, 0.01)), known(known > 1e-6 & known < 0.01)]
    'p in [0.01, 0.99]',        linspace(0.01, 0.99, m)
    'p in (0.99, 1-1e-6]',      1 - lg(1e-6, 0.01)(1:end - 1)
    'p in (1-1e-6, 1-1e-10]',   1 - lg(1e-10, 1e-6)(1:end - 1)
    'p in (1-1e-10, 1-1e-12]',  1 - lg(1e-12, 1e-10)(1:end - 1)
    'p in (1-1e-12, 1)',        1 - lg(eps / 2, 1e-12)(1:end - 1)
  };
  printf('\n| range | gaussquant | at p | -sqrt(2)*erfcinv(2*p) | at p |\n|---|---|---|---|---|\n');
  for k = 1:size(ranges, 1)
    p = ranges{k, 2};
    p = p(p ~= 0.5);          % the quantile 0 has no relative error
    measure(ranges{k, 1}, p, @gaussquant, @(p) -sqrt(2) * erfcinv(2 * p), 'quant', truth, ...
            [min(p), max(p)]);
  end
end

function measure(label, x, f, g, kind, truth, span)
  % The grid, then the 2000 doubles around each of its 20 worst points for f (kept inside the
  % range), then the largest errors of both expressions on all of them.
  e = relerr(x, f(x), kind, truth);
  [~, order] = sort(e, 'descend');
  near = [];
  for k = order(1:min(20, numel(order)))
    c = x(k);
    step = eps(c);
    near = [near, c + (-1000:1000) * step];
  end
  near = near(near >= span(1) & near <= span(2));
  all = [x, near];
  ef = [e, relerr(near, f(near), kind, truth)];
  eg = relerr(all, g(all), kind, truth);
  [wf, kf] = max(ef);
  [wg, kg] = max(eg);
  printf('| %s | %.3g | %.17g | %.3g | %.17g |\n', label, wf, all(kf), wg, all(kg));
end

function e = relerr(x, v, kind, truth)
  src = [tempname() '.bin'];
  dst = [tempname() '.bin'];
  f = fopen(src, 'w'); fwrite(f, x, 'double'); fclose(f);
  rc = system(sprintf('python3 "%s" %s "%s" "%s"', truth, kind, src, dst));
  if rc ~= 0, error('gauss_truth.py failed'); end
  f = fopen(dst, 'r'); t = fread(f, [2, numel(x)], 'double'); fclose(f);
  delete(src); delete(dst);
  hi = t(1, :); lo = t(2, :);
  e = abs(((v(:)' - hi) - lo) ./ hi);
  e(hi == 0 & v(:)' == 0) = 0;
end
