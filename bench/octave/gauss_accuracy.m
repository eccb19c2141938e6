function gauss_accuracy()
%GAUSS_ACCURACY  Largest relative errors of gaussprob and gaussquant, range by range.
%
%   From the checkout, after building:
%     octave-cli --eval "addpath build/octave; addpath bench/octave; gauss_accuracy"
%
%   Both functions are evaluated on fixed dense grids over each range of their algorithm,
%   and so are the built-in expressions 0.5*erfc(-x/sqrt(2)) and -sqrt(2)*erfcinv(2*p).
%   The reference is 40-digit values from gauss_truth.py (python3 with mpmath; on Debian the
%   package python3-mpmath). Without it the built-in expressions serve as the reference and
%   their own column is left out. The tables print as Markdown, as in the README.
  here = fileparts(mfilename('fullpath'));
  truth = fullfile(here, 'gauss_truth.py');
  [rc, ~] = system('python3 -c "import mpmath"');
  have_mp = rc == 0;
  if have_mp
    printf('Reference: 40-digit values (mpmath).\n\n');
  else
    printf('Reference: Octave''s erfc and erfcinv (python3 with mpmath not found).\n\n');
  end

  % gaussprob: the ranges of y = |x|/sqrt(2) (0.46875, 4*sqrt(2), 8.3), both signs; the
  % middle one split where its approximation leaves the range it was fitted for (y = 4).
  b1 = 0.46875 * sqrt(2); b2 = 4 * sqrt(2); b3 = 8.3 * sqrt(2) * (1 - 1e-15);
  n = 20000;
  lin = @(a, b) linspace(a, b, n);
  inner = @(v) v(2:end - 1);
  ranges = {
    'x in [-11.74, -8)',    lin(-b3, -8)(1:end - 1)
    'x in [-8, -5.66]',     lin(-8, -b2)
    'x in (-5.66, -0.663)', inner(lin(-b2, -b1))
    'x in [-0.663, 0.663]', lin(-b1, b1)
    'x in (0.663, 8]',      lin(b1, 8)(2:end)
    'x in (8, 11.74)',      inner(lin(8, b3))
  };
  printf('| gaussprob: range | gaussprob | 0.5*erfc(-x/sqrt(2)) |\n|---|---|---|\n');
  for k = 1:size(ranges, 1)
    x = ranges{k, 2};
    got = gaussprob(x);
    builtin = 0.5 * erfc(-x / sqrt(2));
    report(ranges{k, 1}, x, got, builtin, 'prob', truth, have_mp);
  end

  % gaussquant: 2^-55 is the largest p for which 2p - 1 rounds to -1; above it every p
  % depends on 2p - 1 alone.
  m = 5000;
  tiny = 2^-55;
  above = tiny * (1 + eps);
  ranges = {
    'p in [4.9e-324, 2^-55]',  [min(logspace(log10(realmin * eps), log10(tiny), m), tiny), tiny]
    'p in (2^-55, 1e-14]',     [above, logspace(log10(above), -14, m)]
    'p in (1e-14, 1e-10]',     logspace(-14, -10, m)
    'p in (1e-10, 1e-6]',      logspace(-10, -6, m)
    'p in (1e-6, 0.01)',       logspace(-6, -2, m)
    'p in [0.01, 0.99]',       linspace(0.01, 0.99, m)
    'p in (0.99, 1-1e-6]',     1 - logspace(-2, -6, m)
    'p in (1-1e-6, 1-1e-10]',  1 - logspace(-6, -10, m)
    'p in (1-1e-10, 1)',       1 - logspace(-10, log10(eps / 2), m)
  };
  printf('\n| gaussquant: range | gaussquant | -sqrt(2)*erfcinv(2*p) |\n|---|---|---|\n');
  for k = 1:size(ranges, 1)
    p = ranges{k, 2};
    p = p(p ~= 0.5);          % the quantile 0 has no relative error
    got = gaussquant(p);
    builtin = -sqrt(2) * erfcinv(2 * p);
    report(ranges{k, 1}, p, got, builtin, 'quant', truth, have_mp);
  end
end

function report(label, x, got, builtin, kind, truth, have_mp)
  if have_mp
    src = [tempname() '.bin'];
    dst = [tempname() '.bin'];
    f = fopen(src, 'w'); fwrite(f, x, 'double'); fclose(f);
    rc = system(sprintf('python3 "%s" %s "%s" "%s"', truth, kind, src, dst));
    if rc ~= 0, error('gauss_truth.py failed'); end
    f = fopen(dst, 'r'); t = fread(f, [2, numel(x)], 'double'); fclose(f);
    delete(src); delete(dst);
    hi = t(1, :); lo = t(2, :);
    err = @(v) max(abs(((v(:)' - hi) - lo) ./ hi));
    printf('| %s | %.2g | %.2g |\n', label, err(got), err(builtin));
  else
    printf('| %s | %.2g | (reference) |\n', label, max(abs((got - builtin) ./ builtin)));
  end
end
