function gauss_monotone()
%GAUSS_MONOTONE  Where gaussprob and gaussquant fail to be monotone, and where they saturate.
%
%   From the checkout, after building (about a minute):
%     octave-cli --eval "addpath build/octave; addpath bench/octave; gauss_monotone"
%
%   Prints, for runs of neighbouring doubles, how often each function decreases from one
%   argument to the next and by how much, beside Octave's own expressions on the same runs;
%   and the saturation point of gaussprob, below which gaussquant(gaussprob(x)) is -Inf.

  % gaussprob: runs of 200000 neighbouring doubles starting at points spread over its range.
  starts = [-11.7 -10 -8.5 -7 -5.5 -4 -2.5 -1 -0.6 -0.3 0.3 0.6 1 2.5 4 5.5 7];
  printf('gaussprob on %d runs of 200000 neighbouring doubles from -11.7 to 7:\n', numel(starts));
  report(starts, @gaussprob, @(x) 0.5 * erfc(-x / sqrt(2)), 200000, 'x', '0.5*erfc(-x/sqrt(2))');

  % gaussquant: the lower tail on the grid p = k*2^-54 up to 1e-9, and runs of neighbouring
  % doubles elsewhere.
  k = 1:floor(1e-9 / 2^-54);
  p = k * 2^-54;
  printf('\ngaussquant on p = k*2^-54, k = 1 ... %d (p up to 1e-9):\n', numel(k));
  steps(p, gaussquant(p), 'gaussquant', 'p');
  steps(p, -sqrt(2) * erfcinv(2 * p), '-sqrt(2)*erfcinv(2*p)', 'p');
  starts = [1e-300 1e-100 1e-20 1e-12 1e-8 1e-6 1e-4 0.01 0.1 0.3 0.6 0.9 0.99 1 - 1e-6 1 - 1e-10];
  printf('\ngaussquant on %d runs of 200000 neighbouring doubles from 1e-300 to 1 - 1e-10:\n', ...
         numel(starts));
  report(starts, @gaussquant, @(p) -sqrt(2) * erfcinv(2 * p), 200000, 'p', '-sqrt(2)*erfcinv(2*p)');

  % Saturation: the largest x with gaussprob(x) == 0.
  x = -8.3 * sqrt(2);
  while gaussprob(x) > 0, x = x - eps(x); end
  while gaussprob(x + eps(x)) == 0, x = x + eps(x); end
  printf('\ngaussprob(x) is exactly 0 for x <= %.17g (and gaussprob(%.17g) = %.3g);\n', ...
         x, x + eps(x), gaussprob(x + eps(x)));
  printf('there gaussquant(gaussprob(x)) is %g; 0.5*erfc(-x/sqrt(2)) is %.3g at x = %.17g.\n', ...
         gaussquant(gaussprob(x)), 0.5 * erfc(-x / sqrt(2)), x);
end

function report(starts, f, g, len, name, gname)
  xs = zeros(1, 0);
  for s = starts
    xs = [xs, s + (0:len - 1) * eps(s)];   % neighbouring doubles inside one binade
  end
  % Differences only within a run.
  runs = repmat(1:numel(starts), len, 1)(:)';
  steps(xs, f(xs), func2str(f), name, runs);
  steps(xs, g(xs), gname, name, runs);
end

function steps(x, v, name, var, runs)
  d = diff(v);
  if nargin >= 5
    d = d(diff(runs) == 0);
    xl = x(1:end - 1)(diff(runs) == 0);
    vl = v(1:end - 1)(diff(runs) == 0);
  else
    xl = x(1:end - 1);
    vl = v(1:end - 1);
  end
  down = d < 0;
  if ~any(down)
    printf('  %-24s never decreases\n', name);
    return;
  end
  drop = -d(down);
  xs = xl(down);
  vs = vl(down);
  [worst, k] = max(drop);
  [wulp, j] = max(drop ./ eps(vs));
  printf('  %-24s decreases %d times: by up to %.3g (after %s = %.17g), %.0f ulp (after %s = %.17g)\n', ...
         name, nnz(down), worst, var, xs(k), wulp, var, xs(j));
end
