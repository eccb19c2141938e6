function guidance_test()
  % What the help texts and the README tell users to do, done: each recipe and example
  % must run as printed and give what the text says.
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  if isempty(which('boxsolve'))
    addpath(fullfile(root, 'toolbox'));
  end
  rand('seed', 21); randn('seed', 21);

  % An n-by-n-by-m stack goes in through permute and gives the per-slice backslash
  % answers; passed as it is, it is taken without a word and solves other systems.
  n = 4; m = 50;
  S = randn(n, n, m) + repmat(n * eye(n), 1, 1, m);
  b = randn(n, m);                     % right-hand sides as columns
  B = b.';
  X = batchsolve(B, permute(S, [3 1 2]));
  for i = 1:m
    want = S(:, :, i) \ b(:, i);
    assert(X(i, :)', want, 1e-12 * norm(want));
  end
  assert(max(max(abs(batchsolve(B, S) - X))) > 0.1);
  assert(batchsolve(b.', permute(S, [3 1 2])).', X.');
  % The same for a stack of Jacobians in boxstep: the permuted stack is the batch built
  % problem by problem.
  Jb = zeros(m, n, n);
  for i = 1:m
    Jb(i, :, :) = S(:, :, i);
  end
  x = randn(m, n);
  assert(boxstep(B, permute(S, [3 1 2]), x, x - 1, x + 1), boxstep(B, Jb, x, x - 1, x + 1));

  % What is and is not reported as singular, and the recipe that finds the rows. Rows:
  % regular; first column zero (warned, +Inf); zero last pivot (not warned, Inf); zero
  % row (NaN); a NaN entry; nearly singular (finite, large, not warned).
  A = zeros(6, 2, 2);
  A(1, :, :) = [4 1; 2 3];
  A(2, :, :) = [0 1; 0 2];
  A(3, :, :) = [1 1; 1 1];
  A(4, :, :) = [1 2; 0 0];
  A(5, :, :) = [1 NaN; 2 3];
  A(6, :, :) = [1 1; 1 1 + 2^-50];
  B = [1 2; 1 1; 1 2; 1 1; 1 1; 1 2];
  lastwarn('');
  out = evalc('X = batchsolve(B, A);');
  assert(numel(strfind(out, 'Backslash: Matrix is singular to working precision.')), 1);
  assert(all(isinf(X(2, :))) && all(X(2, :) > 0));
  assert(all(isfinite(X(6, :))) && max(abs(X(6, :))) > 1e14);
  bad = any(~isfinite(X), 2);          % the recipe, as printed in batchsolve's help
  A3 = reshape(A, size(X, 1), size(X, 2), size(X, 2));
  R = B - sum(A3 .* permute(X, [1 3 2]), 3);
  big = max(abs(X), [], 2) .* max(abs(A3(:, :)), [], 2) > 1e8 * max(abs(B), [], 2);
  assert(bad', logical([0 1 1 1 1 0]));
  assert(big(~bad)', [false true]);              % rows 1 and 6
  assert(max(abs(R([1 6], :)), [], 2) < 1e-14 * max(abs(X([1 6], :)), [], 2));
  assert(rcond(squeeze(A3(6, :, :))) < 1e-14);
  % A first column of NaN has no pivot either: warned, +Inf; a NaN elsewhere gives NaN.
  out = evalc('x = batchsolve([1 2], reshape([NaN 1; NaN 2], 1, 2, 2));');
  assert(numel(strfind(out, 'Backslash: Matrix is singular to working precision.')), 1);
  assert(x, [Inf Inf]);
  out = evalc('x = batchsolve([1 2], reshape([NaN 1; 3 2], 1, 2, 2));');
  assert(isempty(strfind(out, 'Backslash')));
  assert(x, [NaN NaN]);

  % Silencing the singular warning around one call: nothing printed, the warning state
  % afterwards exactly as before, and the warning shows again on the next call. The
  % warning has no identifier.
  before = warning();
  warning('off', 'Octave:some-id-of-the-user');   % a state of the user's own
  mine = warning();
  out = evalc('ws = warning(''off'', ''all''); X = batchsolve(B, A); warning(ws);');
  assert(isempty(out), out);
  assert(isequal(warning(), mine));
  assert(bad', any(~isfinite(X), 2)');
  lastwarn('', '');
  out = evalc('batchsolve(B, A);');
  [msg, id] = lastwarn();
  assert(~isempty(strfind(out, 'singular')));
  assert(msg, 'Backslash: Matrix is singular to working precision.');
  assert(id, '');
  warning(before);
  % The same recipe as the box functions' help texts print it.
  before = warning();
  fx = [1 1; 0.5 0.5]; Jb = zeros(2, 2, 2); Jb(2, :, :) = eye(2);
  out = evalc(['ws = warning(''off'', ''all'');  D = boxstep(fx, Jb, zeros(2), -Inf(2), Inf(2));  warning(ws);' ...
               'ws = warning(''off'', ''all'');  [PHI, S] = boxclip(zeros(2), -Inf(2), Inf(2), fx, Jb);  warning(ws);']);
  assert(isempty(out), out);
  assert(any(~isfinite(D), 2)', [true false]);
  assert(any(~isfinite(S), 2)', [true false]);
  assert(isequal(warning(), before));

  % Complex inputs: six functions read the real part without a word, three refuse, and
  % trifill expands both parts.
  z = [1+2i 3-1i; -2+0.5i 4i];
  Jz = cat(3, [2+1i 1; 1 3i], [1 1i; 4 1]);
  reads = {
    @(p) batchsolve(p{1}, p{2}), {z, Jz}
    @(p) boxstep(p{1}, p{2}, p{1}, p{1} - 1, p{1} + 1), {z, Jz}
    @(p) boxclip(p{1}, p{1} - 1, p{1} + 1, p{2}(:, :, 1)), {z, Jz}
    @(p) boxsmooth(p{1}, p{1} - 1, p{1} + 1, p{2}(:, :, 1)), {z, Jz}
    @(p) seriesmatrix(4, -1, 5, p{1}(:)), {z}
    @(p) grampack(p{1}, 2, 1), {z}
  };
  for k = 1:rows(reads)
    args = reads{k, 2};
    got = reads{k, 1}(args);
    want = reads{k, 1}(cellfun(@real, args, 'UniformOutput', false));
    assert(isreal(got) && isequal(got, want), 'function %d of the table', k);
  end
  expect_error('gaussprob: X must be real.', 1, 'gaussprob', z);
  expect_error('gaussquant: X must be real.', 1, 'gaussquant', z / 10);
  expect_error('seriessum: Arguments must be real.', 1, 'seriessum', 1i, 0.5, 1, 0, 1);
  assert(trifill([1+1i 2 3-2i]), [1+1i 2; 2 3-2i]);

  % seriesmatrix reads one point per row: linspace gives a row, that is one point; a
  % column gives them all.
  assert(size(seriesmatrix(3, 0, 1, linspace(0, 1, 5))), [1 3]);
  Bc = seriesmatrix(3, 0, 1, linspace(0, 1, 5)');
  assert(size(Bc), [5 3]);
  assert(Bc(:, 2)', [-1 -0.5 0 0.5 1], 1e-15);
  % The row-of-nodes fit returns a square "coefficient" matrix without a word; the
  % helpers' recipe, as the README prints it, interpolates.
  f = @(x) exp(x) .* sin(3 * x);
  xr = linspace(0, 3, 20);
  assert(size(seriesmatrix(20, 0, 3, xr) \ f(xr)), [20 20]);
  x = seriesnodes(20, 0, 3);
  c = seriesfit(f(x), 0, 3);
  assert(size(c), [20 1]);
  xq = linspace(0, 3, 301);
  v = seriessum(c, xq(:), 20, 0, 3);
  assert(v, f(xq(:)), 1e-9);

  % grampack from a stack of matrices, and trifill from a symmetric matrix.
  l = 5; mm = 3; nn = 4;
  S = randn(mm, nn, l);
  P = grampack(reshape(S, mm * nn, l).', mm, nn);
  for i = 1:l
    G = S(:, :, i) * S(:, :, i)';
    G(1:mm + 1:end) = G(1:mm + 1:end) / 2;
    assert(trifill(P(i, :)), G, 1e-13);
    assert(trifill(G(tril(true(mm)))), G);
  end

  % boxsmooth's range: against a reference free of cancellation (hypot, and the
  % conjugate form where sum and root cancel), relative error below 1e-15 while every
  % nonzero |x|, |fx|, |xl - x|, |xu - x| lies in [1e-154, 1e154]; the two calls the help
  % names go wrong as it says.
  N = 2e5;
  mag = @() 10 .^ (154 * (2 * rand(N, 1) - 1)) .* sign(randn(N, 1));
  x = mag(); f = mag();
  xl = x - abs(mag()); xu = x + abs(mag());
  xl(rand(N, 1) < 0.2) = -Inf; xu(rand(N, 1) < 0.2) = Inf;
  p = boxsmooth(x, xl, xu, f);
  q = fbreference(x, xl, xu, f);
  zeropair = (isfinite(xl) & f == 0 & xl == x) | (isfinite(xu) & xu == x);
  rel = abs(p - q) ./ abs(q);
  rel(p == q | zeropair) = 0;
  [w, k] = max(rel);
  assert(w < 1e-15, sprintf('boxsmooth(%.17g, %.17g, %.17g, %.17g) off by %g', ...
                            x(k), xl(k), xu(k), f(k), w));
  assert(isnan(boxsmooth(-1e308, -Inf, 1e308, 1)));
  assert(fbreference(-1e300, -Inf, 1e300, 1), 1);
  assert(boxsmooth(0, -1e300, Inf, 1e-30), 0);
  assert(fbreference(0, -1e300, Inf, 1e-30), 1e-30, 1e-45);

  % Where the README says to keep Octave's own expressions: below x = -11.738 gaussprob
  % is 0 and the round trip gives -Inf, erfc and erfcinv keep it; on a fine grid of small
  % p gaussquant goes down in places where -sqrt(2)*erfcinv(2*p) does not.
  x = [-12 -20 -30];
  assert(gaussprob(x), [0 0 0]);
  assert(gaussquant(gaussprob(x)), -Inf(1, 3));
  p = 0.5 * erfc(-x / sqrt(2));
  assert(all(p > 0));
  assert(-sqrt(2) * erfcinv(2 * p), x, -2e-9);
  p = 1e-10 + (1:2e5)' * 2^-54;
  assert(any(diff(gaussquant(p)) < 0));
  assert(all(diff(-sqrt(2) * erfcinv(2 * p)) >= 0));

  % seriesmatrix far from 0: the map of b misses 1 and the high degrees drift; shifting
  % the points by a maps both ends exactly.
  a = 1e6 + 0.1; b = 1e6 + 1.3;
  xs = linspace(a, b, 7)';
  B1 = seriesmatrix(200, a, b, xs);
  B2 = seriesmatrix(200, 0, b - a, xs - a);
  assert(B1(end, 2), 1.0000000000970128);
  assert(abs(B1(end, 200) - 1) > 3e-6);
  assert(B2([1 end], :), [(-1) .^ (0:199); ones(1, 200)]);

  % erfc keeps the lower tail to about x = -38.5.
  assert(0.5 * erfc(38.4 / sqrt(2)) > 0 && 0.5 * erfc(38.5 / sqrt(2)) == 0);

  % The README's quick start, run as printed: every ">> " line, and what it prints.
  readme = fileread(fullfile(root, 'README.md'));
  start = strfind(readme, '## Quick start');
  block = regexp(readme(start:end), '```matlab\n(.*?)```', 'tokens', 'once'){1};
  [cmds, want] = session(block);
  got = run_session(cmds);
  assert(strtrim(got), strtrim(want));

  % The examples of the help texts, run as printed.
  v = run_example(root, 'plugins/batchsolve/batchsolve.m');
  assert(v.X(1, :)', [2 1; 1 3] \ [3; 4], 1e-15);
  assert(v.X(2, :)', [1 1; 1 4] \ [2; 5], 1e-15);
  want = [0 0.2; 1 0.1; 0.5 0];
  v = run_example(root, 'plugins/boxstep/boxstep.m');
  assert(v.x, want, 1e-15);
  assert(v.xs, want, 1e-15);
  v = run_example(root, 'plugins/boxclip/boxclip.m');
  assert(v.x, want, 1e-15);
  assert(v.xs, want, 1e-15);
  assert(v.flag, [1; 1; 1]);
  v = run_example(root, 'plugins/boxsmooth/boxsmooth.m');
  assert([v.phi; v.g; v.h], [0 0 0; 0 1 0; 1 0 1]);
  assert(v.x, want, 1e-12);
  assert(v.flag, [1; 1; 1]);
  v = run_example(root, 'toolbox/boxsolve.m');
  assert(v.x, [1 0; 1/3 1/3; 0 1], 1e-15);
  assert(v.flag, [1; 1; 1]);
  v = run_example(root, 'plugins/grampack/grampack.m');
  assert(v.P, [5 14 10; 0 0 1]);
  v = run_example(root, 'plugins/trifill/trifill.m');
  assert(v.ans, [1 0 0; 2 4 0; 3 5 6]);
  % The plain iteration the box help texts warn about does cycle on their example.
  Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];
  J = repmat(reshape(-Q, 1, 2, 2), 3, 1);
  x = 0.5 * ones(3, 2);
  seen = zeros(0, 6);
  for it = 1:40
    x = x - boxstep(c - x * Q, J, x, zeros(3, 2), ones(3, 2));
    seen(end + 1, :) = x(:)';
  end
  assert(x(3, :), want(3, :));
  assert(unique(seen(end - 9:end, [4 5]), 'rows'), [0 0; 1 1]);

  % help numplug, with the build's folder of plug-ins added to the path as it is: the list
  % comes from the numplug.m there (the folder is not named numplug, so its name finds no
  % Contents.m).
  check_contents(root, fullfile(fileparts(which('batchsolve')), 'numplug.m'));
end

function p = fbreference(x, xl, xu, f)
  d = xl - x;
  e = xu - x;
  t = f;
  k = isfinite(xl);
  t(k) = fbplus(f(k), d(k));
  p = t;
  k = isfinite(xu);
  p(k) = fbminus(t(k), e(k));
end

function r = fbplus(u, v)
  h = hypot(u, v); s = u + v; r = s + h;
  k = s < 0;
  r(k) = 2 * u(k) .* (v(k) ./ (s(k) - h(k)));
end

function r = fbminus(u, v)
  h = hypot(u, v); s = u + v; r = s - h;
  k = s > 0;
  r(k) = 2 * u(k) .* (v(k) ./ (s(k) + h(k)));
end

function v = run_example(root, file)
  % The code lines of the example in the help block of FILE (its lines indented by five
  % or more, between "Example" and "See also"), run in a workspace of their own.
  text = fileread(fullfile(root, file));
  lines = strsplit(text, "\n", "CollapseDelimiters", false);
  start = find(strncmp(lines, '%', 1), 1);
  lines = lines(start:end);
  lines = lines(1:find(~strncmp(lines, '%', 1), 1) - 1);
  lines = cellfun(@(s) s(2:end), lines, 'UniformOutput', false);
  first = find(strncmp(strtrim(lines), 'Example', 7), 1);
  last = find(strncmp(strtrim(lines), 'See also', 8), 1);
  assert(~isempty(first) && ~isempty(last), '%s: no Example and See also in the help', file);
  code = lines(first + 1:last - 1);
  code = code(strncmp(code, '     ', 5));
  v = evaluate(strjoin(code, "\n"));
end

function v = evaluate(code__)
  out__ = evalc(code__);
  names__ = setdiff(who(), {'code__', 'out__'});
  v = struct();
  for k__ = 1:numel(names__)
    v.(names__{k__}) = eval(names__{k__});
  end
end

function [cmds, printed] = session(block)
  % The commands (lines after ">> ") and the printed text (all other lines) of a session.
  lines = strsplit(block, "\n", "CollapseDelimiters", false);
  iscmd = strncmp(lines, '>> ', 3);
  cmds = cellfun(@(s) s(4:end), lines(iscmd), 'UniformOutput', false);
  printed = strjoin(lines(~iscmd), "\n");
end

function out__ = run_session(cmds__)
  out__ = '';
  for k__ = 1:numel(cmds__)
    out__ = [out__, evalc(cmds__{k__})];
  end
end
