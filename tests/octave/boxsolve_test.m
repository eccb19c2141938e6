function boxsolve_test()
  if isempty(which('boxsolve'))
    addpath(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox'));
  end
  rand('seed', 12); randn('seed', 12);

  % Random convex bound-constrained quadratic programs, minimise 0.5*x'*Q*x - c'*x with
  % Q = R*R' + 0.5*I, against Octave's qp. Both forms must solve every problem and
  % agree with qp to 1e-10. Bounds are [0, 1], with some components unbounded below,
  % above or both.
  opts = optimset('MaxIter', 1000);
  for n = [2 3 4 6 10]
    m = 600;
    [Q, c, xl, xu] = qp_batch(m, n, 0.2);
    fun = @(x) deal(c - sum(Q .* permute(x, [1 3 2]), 3), -Q);
    x0 = 0.5 * ones(m, n);
    ref = zeros(m, n);
    for i = 1:m
      [ref(i, :), ~, info] = qp(x0(i, :)', squeeze(Q(i, :, :)), -c(i, :)', [], [], ...
                                xl(i, :)', xu(i, :)', opts);
      assert(info.info, 0);
    end
    for form = {'minmax', 'smooth'}
      [x, res, flag, iter] = boxsolve(fun, x0, xl, xu, 'Form', form{1});
      bad = find(flag ~= 1 | max(abs(x - ref), [], 2) > 1e-10);
      if ~isempty(bad)
        error('n = %d, %s: problem %d (of %d failing) flag %d, res %g, off qp by %g', ...
              n, form{1}, bad(1), numel(bad), flag(bad(1)), res(bad(1)), ...
              max(abs(x(bad(1), :) - ref(bad(1), :))));
      end
      assert(max(iter) <= 50);
    end
  end

  % The same kind of problems under the plain Newton iteration x = x - boxstep(...):
  % without the safeguards a sizeable share of them never converges (the iteration
  % cycles between active sets). boxsolve reaches the same points on the ones the plain
  % iteration does solve.
  n = 3; m = 2000;
  [Q, c, xl, xu] = qp_batch(m, n, 0);
  fun = @(x) deal(c - sum(Q .* permute(x, [1 3 2]), 3), -Q);
  x = 0.5 * ones(m, n);
  for it = 1:100
    [f, J] = fun(x);
    x = x - boxstep(f, J, x, xl, xu);
  end
  [f, J] = fun(x);
  plain = sqrt(sum(boxclip(x, xl, xu, f) .^ 2, 2));
  failed = ~(plain <= 1e-12 * max(1, sqrt(sum(c .^ 2, 2))));
  printf('plain Newton iteration, n = %d: %d of %d problems do not converge in 100 steps\n', ...
         n, nnz(failed), m);
  assert(nnz(failed) >= m / 10);
  [xs, ~, flag] = boxsolve(fun, 0.5 * ones(m, n), xl, xu);
  assert(all(flag == 1));
  assert(max(max(abs(xs(~failed, :) - x(~failed, :)))) < 1e-12);

  % A mixed batch of three problems in two unknowns: a regular one; f = [1 1] with a
  % zero Jacobian, no solution and a merit whose gradient is zero everywhere (flag -3
  % at once, RES Inf); and f = [x1^2 + 1, x2], no solution either, whose merit has its
  % minimum at x1 = 0. The first is not held back by the others, nothing is printed and
  % nothing is raised.
  fun = @(x) deal([x(1, 1) - 0.25, x(1, 2) + 0.5; 1, 1; x(3, 1) ^ 2 + 1, x(3, 2)], ...
                  cat(3, [1 0; 0 0; 2 * x(3, 1), 0], [0 1; 0 0; 0 1]));
  out = evalc('[x, res, flag, iter] = boxsolve(fun, [3 0; 0 0; 0.7 2], -Inf, Inf);');
  assert(isempty(out), out);
  assert(flag(1:2), [1; -3]);
  assert(any(flag(3) == [0 -1 -3]));
  assert(x(1:2, :), [0.25 -0.5; 0 0]);
  assert(iter(2), 0);
  assert(res(2), Inf);
  assert(abs(x(3, 1)) < 1e-6 && abs(x(3, 2)) < 1e-12);

  % A non-monotone problem with several solutions (f = x - x^3 on [-2, 2]: zeros at -1,
  % 0 and 1, and x = -2 and x = 2 at the bounds are no solutions): each starting point
  % ends at a true solution near it. And a point of the box conditions need not be a
  % minimiser: for q = -x^2 on [-1, 1] (f = 2*x) the maximiser 0 satisfies them and is
  % what starts at 0 and 0.3 give; a start at 0.9 reaches the minimiser 1.
  fun = @(x) deal(x - x .^ 3, 1 - 3 * x .^ 2);
  [x, ~, flag] = boxsolve(fun, [-1.3; -0.2; 0.1; 1.4], -2, 2);
  assert(flag, ones(4, 1));
  assert(x, [-1; 0; 0; 1], 1e-12);
  [x, ~, flag] = boxsolve(@(x) deal(2 * x, 2 * ones(size(x))), [0; 0.3; 0.9], -1, 1);
  assert([x, flag], [0 1; 0 1; 1 1]);

  % Bounds given per problem, for all problems or as one value are the same; a starting
  % point outside the box is moved into it. MaxIter 0 only measures: X0 in the box, flag
  % 1 where that point is solved, RES as defined: each component in its own scale, w =
  % min(|x|, XU - XL) (at least eps times the largest magnitude), s(j) the largest
  % |J(j,k)|*w(k), and the clipped f./s, (XL - x)./w, (XU - x)./w.
  Q = [2 1; 1 2];  c = [3 -1; 1 1; -2 4];
  fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));
  want = [1 0; 1/3 1/3; 0 1];
  for form = {'minmax', 'smooth'}
    x1 = boxsolve(fun, 0.5 * ones(3, 2), zeros(3, 2), ones(3, 2), 'Form', form{1});
    x2 = boxsolve(fun, 0.5 * ones(3, 2), [0 0], [1 1], 'form', form{1});
    x3 = boxsolve(fun, [5 -7; 9 9; -1 0.5], 0, 1, 'Form', form{1});
    assert(x1, want, 1e-15 + 1e-12 * strcmp(form{1}, 'smooth'));
    assert(x2, x1);
    assert(x3, want, 1e-10);
  end
  [x, res, flag, iter] = boxsolve(fun, [5 -7; 9 9; -1 0.5], 0, 1, 'MaxIter', 0);
  assert(x, [1 0; 1 1; 0 0.5]);
  assert(flag, [1; 0; 0]);
  assert(iter, zeros(3, 1));
  w = max(min(abs(x), 1), eps);
  s = [max(2 * w(:, 1), w(:, 2)), max(w(:, 1), 2 * w(:, 2))];
  assert(res, max(abs(min(max((c - x * Q) ./ s, -x ./ w), (1 - x) ./ w)), [], 2), 1e-15);
  % A looser Tol stops both forms earlier on a problem whose solution no step lands on
  % exactly (f = 2 - x^3), a cap of steps stops them unsolved.
  cube = @(x) deal(2 - x .^ 3, -3 * x .^ 2);
  for form = {'minmax', 'smooth'}
    [~, res, flag, iter] = boxsolve(cube, [0.5; 1; 1.8], 0, 2, 'Form', form{1});
    assert(flag, ones(3, 1));
    assert(all(res <= 1e-12));
    [~, res2, flag, iter2] = boxsolve(cube, [0.5; 1; 1.8], 0, 2, 'Form', form{1}, 'Tol', 1e-3);
    assert(flag, ones(3, 1));
    assert(all(iter2 < iter) && all(res2 <= 1e-3) && any(res2 > 1e-12));
    [~, ~, flag, iter] = boxsolve(cube, [0.5; 1; 1.8], 0, 2, 'Form', form{1}, 'MaxIter', 1);
    assert([flag, iter], [0 1; 0 1; 0 1]);
  end
  % f = -x on [0, 1]: x = 0 solves it with f = 0 at the bound, where the smooth transform
  % has no derivative; starting there, or from inside, both forms solve it.
  for form = {'minmax', 'smooth'}
    [x, res, flag] = boxsolve(@(x) deal(-x, -ones(size(x))), [0; 0.5], 0, 1, 'Form', form{1});
    assert(flag, [1; 1]);
    assert(x(1), 0);
    assert(res(1), 0);
    assert(abs(x(2)) < 1e-12);
  end
  [x, res, flag] = boxsolve(@(x) deal(zeros(0, 2), zeros(0, 2, 2)), zeros(0, 2), 0, 1);
  assert(size(x), [0 2]);
  assert(size(res), [0 1]);
  assert(size(flag), [0 1]);
  % Problems without unknowns (X0 m-by-0): nothing to solve, FUN never called.
  [x, res, flag, iter] = boxsolve(@(x) error('called'), zeros(3, 0), 0, 1);
  assert(size(x), [3 0]);
  assert([res, flag, iter], [0 1 0; 0 1 0; 0 1 0]);

  % The reproducers of wrong flags and early stops, with the sound result: a flag
  % other than 1 where f is not finite at the start, an error for a wrong call, and
  % the solution where there is one. A row: name, FUN, X0, XL, XU, options, the
  % solution (or [] for none) and the flag, or the error message in place of both.
  Qs = [1 1; 1 2];  cs = [2 1];
  Q1 = diag([1 0]);  c1 = [1 0.5];
  Qr = [1 0; 0 10];  cr = [-1 2; 3 1; 0.5 -4];
  Jr = repmat(reshape(-Qr, 1, 2, 2), 3, 1);
  c3 = magic(3);
  J3 = repmat(reshape(-eye(3), 1, 3, 3), 3, 1);
  I2 = reshape(-eye(2), 1, 2, 2);
  nanf = @(x) deal(NaN(size(x)), -ones(size(x)));
  holef = @(x) deal((1 - x) + 0 ./ (x >= 0.2), -ones(size(x)));
  inff = @(x) deal(Inf(size(x)), -ones(size(x)));
  three = @(x) deal(3 - x, -ones(size(x)));
  tiny = @(x) deal(-2e-13 * (x - 1), -2e-13 * ones(size(x)));
  cases = {
    'NaN f',                 nanf, 0.5, 0, 1, {}, [], -2
    'NaN f below 0.2',       holef, 0.1, 0, 1, {}, [], -2
    'NaN f below 0.2, 0.5',  holef, 0.5, 0, 1, {}, 1, 1
    '+Inf f',                inff, 0.5, 0, 1, {}, [], -2
    'crossed bounds',        three, 0.5, 1, 0, {}, 'boxsolve: XL must not exceed XU', []
    'XL = XU = Inf',         three, 0.5, Inf, Inf, {}, 'boxsolve: XL must be below Inf and XU above -Inf', []
    'NaN bound',             three, 0.5, NaN, 1, {}, 'boxsolve: XL must not be NaN', []
    'F transposed',          @(x) deal((cr - x * Qr).', Jr), 0.5 * ones(3, 2), 0, 1, {}, ...
                             'boxsolve: FUN must return F as a real full double matrix of the size of X', []
    'square F transposed',   @(x) deal((c3 - x).', J3), zeros(3), 0, 10, {}, ...
                             'boxsolve: row i of F must depend on row i of X alone', []
    'complex F',             @(x) deal((0.5 - x) + 1i, -ones(size(x, 1), 1, 1)), 0.2, 0, 1, {}, ...
                             'boxsolve: FUN must return F as a real full double matrix of the size of X', []
    'sparse F',              @(x) deal(sparse(0.5 - x), -ones(size(x))), 0.2, 0, 1, {}, ...
                             'boxsolve: FUN must return F as a real full double matrix of the size of X', []
    'char F',                @(x) deal(char(65 + 0 * x), -ones(size(x))), 0.2, 0, 1, {}, ...
                             'boxsolve: FUN must return F as a real full double matrix of the size of X', []
    'logical F',             @(x) deal(x < 0.5, -ones(size(x))), 0.2, 0, 1, {}, ...
                             'boxsolve: FUN must return F as a real full double matrix of the size of X', []
    'complex J',             @(x) deal(0.5 - x, -1i * ones(size(x))), 0.2, 0, 1, {}, ...
                             'boxsolve: FUN must return J as a real full double array of m*n*n elements', []
    'J of m*n elements',     @(x) deal(x, ones(size(x))), [1 2], 0, 1, {}, ...
                             'boxsolve: FUN must return J as a real full double array of m*n*n elements', []
    'f scaled by 2e-13',     tiny, 0, 0, 2, {}, 1, 1
    'Tol Inf',               three, 0.5, 0, 10, {'Tol', Inf}, 'boxsolve: Tol must be a positive scalar below 1', []
    'Tol 1',                 three, 0.5, 0, 10, {'Tol', 1}, 'boxsolve: Tol must be a positive scalar below 1', []
    'MaxIter Inf',           three, 0.5, 0, 10, {'MaxIter', Inf}, 'boxsolve: MaxIter must be a non-negative whole number', []
    'rescaled convex QP',    @(x) deal(1e-3 * (cs - x * Qs), -1e-3 * reshape(Qs, 1, 2, 2)), [0 0], ...
                             [-Inf 0], [Inf 1], {}, [2 0], 1
    'singular QP',           @(x) deal(c1 - x * Q1, -reshape(Q1, 1, 2, 2)), [0.5 0.2], 0, 1, {}, [1 1], 1
    'zero pair at the start', @(x) deal([1 0] - x, I2), [0 0], 0, Inf, {}, [1 0], 1
    'fixed variable',        @(x) deal([1 0.5] - x, I2), [0.3 0], [0.3 0], [0.3 1], {}, [0.3 0.5], 1
  };
  for k = 1:rows(cases)
    [name, f, x0, lo, hi, opt, sol, fl] = cases{k, :};
    for form = {'minmax', 'smooth'}
      args = [{f, x0, lo, hi, 'Form', form{1}}, opt];
      if ischar(sol)
        expect_error(sol, 3, 'boxsolve', args{:});
        continue;
      end
      [x, ~, flag] = boxsolve(args{:});
      where = sprintf('%s, %s: flag %d', name, form{1}, flag);
      assert(isequal(flag, fl), where);
      if ~isempty(sol)
        assert(x, sol, 1e-10);
      else
        assert(x, x0);
      end
      % Rescaled copies: each variable in turn in units 1e-9 and 1e9 times the others
      % (x = y.*v), with the same start and bounds in the new units: a flag 1 only with
      % the same answer; a different flag is printed.
      if isempty(opt) && ~isempty(sol)
        n = columns(x0);
        for j = 1:n
          for e = [1e-9 1e9]
            v = ones(1, n);
            v(j) = e;
            g = @(y) scaledcall(f, y, v);
            [y, ~, flag] = boxsolve(g, x0 ./ v, lo ./ v, hi ./ v, 'Form', form{1});
            where = sprintf('%s, %s, variable %d in units %g: flag %d', name, form{1}, j, e, flag);
            assert(flag ~= 1 || max(abs(y .* v - sol) ./ max(1, abs(sol))) <= 1e-10, where);
            if flag ~= fl
              printf('%s\n', where);
            end
          end
        end
      end
    end
  end

  % FUN is only called at points of the box: a FUN that refuses any other point runs
  % through random convex programs started far outside.
  [Q, c, xl, xu] = qp_batch(300, 4, 0.2);
  fun = @(x) boxonly(x, xl, xu, c, Q);
  for form = {'minmax', 'smooth'}
    [~, ~, flag] = boxsolve(fun, 0.5 + 1e3 * randn(300, 4), xl, xu, 'Form', form{1});
    assert(all(flag == 1));
  end

  % A FUN of two inputs is given only the rows still running: one problem that can
  % never be solved (f = x.^2 + 1 on the real line) among 1000 convex ones adds only its
  % own rows to the calls, the convex ones are given exactly the rows they were alone.
  m = 1000; n = 3;
  [Q, c, xl, xu] = qp_batch(m, n, 0.2);
  fun = @(x, i) counted(x, i, c, Q, m);
  [x1, ~, flag] = boxsolve(fun, 0.5 * ones(m, n), xl, xu);
  assert(all(flag == 1));
  alone = counted();
  [x2, ~, flag] = boxsolve(fun, 0.5 * ones(m + 1, n), [xl; -Inf(1, n)], [xu; Inf(1, n)]);
  assert(all(flag(1:m) == 1) && flag(m + 1) ~= 1);
  assert(counted(), alone);
  assert(x2(1:m, :), x1);

  % Bad calls.
  fun = @(x) deal(x, ones(size(x, 1), 1));
  bad = {
    'boxsolve: FUN, X0, XL and XU must be given', {fun, 1, 0}
    'boxsolve: FUN must be a function handle or name', {3, 1, 0, 1}
    'boxsolve: X0 must be a real double m-by-n matrix', {fun, single(1), 0, 1}
    'boxsolve: X0 must be a real double m-by-n matrix', {fun, 1i, 0, 1}
    'boxsolve: X0 must be a real double m-by-n matrix', {fun, ones(1, 1, 2), 0, 1}
    'boxsolve: X0 must be finite', {fun, [1 NaN], 0, 1}
    'boxsolve: X0 must be finite', {fun, Inf, 0, Inf}
    'boxsolve: XL must be a scalar, 1-by-n or m-by-n', {fun, ones(2, 1), [0; 0; 0], 1}
    'boxsolve: XL must be a scalar, 1-by-n or m-by-n', {fun, ones(2, 1), 'a', 1}
    'boxsolve: XU must be a scalar, 1-by-n or m-by-n', {fun, ones(2, 1), 0, [1 1]}
    'boxsolve: XU must not be NaN', {fun, ones(2, 1), 0, [1; NaN]}
    'boxsolve: XL must be below Inf and XU above -Inf', {fun, 1, 0, -Inf}
    'boxsolve: XL must not exceed XU', {fun, [1 1; 1 1], [0 2], [1 1]}
    'boxsolve: options must be name-value pairs', {fun, 1, 0, 1, 'Tol'}
    'boxsolve: options must be name-value pairs', {fun, 1, 0, 1, 3, 4}
    'boxsolve: unknown option Tolerance', {fun, 1, 0, 1, 'Tolerance', 1}
    'boxsolve: Form must be ''minmax'' or ''smooth''', {fun, 1, 0, 1, 'Form', 'fb'}
    'boxsolve: Tol must be a positive scalar below 1', {fun, 1, 0, 1, 'Tol', 0}
    'boxsolve: Tol must be a positive scalar below 1', {fun, 1, 0, 1, 'Tol', NaN}
    'boxsolve: Tol must be a positive scalar below 1', {fun, 1, 0, 1, 'Tol', 2}
    'boxsolve: MaxIter must be a non-negative whole number', {fun, 1, 0, 1, 'MaxIter', 1.5}
    'boxsolve: MaxIter must be a non-negative whole number', {fun, 1, 0, 1, 'MaxIter', -1}
    'boxsolve: FUN must return F as a real full double matrix of the size of X', {@(x) deal(1, 1), [1; 2], 0, 1}
    'boxsolve: FUN must return F as a real full double matrix of the size of X', {@(x) deal(single(x), 1), 1, 0, 1}
    'boxsolve: FUN must return J as a real full double array of m*n*n elements', {@(x) deal(x, [1 1]), [1 2], 0, 1}
    'boxsolve: FUN must return J as a real full double array of m*n*n elements', {@(x) deal(x, sparse(1)), 1, 0, 1}
    'boxsolve: FUN must return J as a real full double array of m*n*n elements', {@(x) deal(x, single(1)), 1, 0, 1}
    'boxsolve: FUN must return two outputs, F and J (the values and the Jacobians)', {@(x) -x, 1, 0, 2}
    'boxsolve: FUN must return two outputs, F and J (the values and the Jacobians)', {@(x, i) -x, 1, 0, 2}
    'boxsolve: FUN must return two outputs, F and J (the values and the Jacobians)', {'sin', 1, 0, 2}
    'boxsolve: FUN must name a function on the path (no function ''no_such_function_29'')', {'no_such_function_29', 1, 0, 2}
    'boxsolve: FUN must name a function on the path (no function ''no_such_function_29'')', {@no_such_function_29, 1, 0, 2}
  };
  for k = 1:rows(bad)
    expect_error(bad{k, 1}, 1, 'boxsolve', bad{k, 2}{:});
  end
  % J keeps its any-shape rule: m*n*n elements in any arrangement give the same answer.
  Q = [2 1; 1 2];  c = [3 -1; 1 1; -2 4];
  J = repmat(reshape(-Q, 1, 2, 2), 3, 1);
  x1 = boxsolve(@(x) deal(c - x * Q, J), 0.5 * ones(3, 2), 0, 1);
  x2 = boxsolve(@(x) deal(c - x * Q, reshape(J, 12, 1)), 0.5 * ones(3, 2), 0, 1);
  assert(x2, x1);
end

function [f, J] = scaledcall(f0, y, v)
  % f0 at x = y.*v, with its Jacobian with respect to y.
  [f, J] = f0(y .* v);
  J = reshape(J, rows(y), columns(y), columns(y)) .* reshape(v, 1, 1, numel(v));
end

function [f, J] = boxonly(x, xl, xu, c, Q)
  if any(x(:) < xl(:) | x(:) > xu(:))
    error('called outside the box');
  end
  f = c - sum(Q .* permute(x, [1 3 2]), 3);
  J = -Q;
end

function [f, J] = counted(x, i, c, Q, m)
  % Convex programs in rows 1 to m, f = x.^2 + 1 (no solution) in row m + 1; counts
  % the rows of the convex ones asked for (counted() returns the count and resets it).
  persistent total;
  if isempty(total), total = 0; end
  if nargin == 0
    f = total;
    total = 0;
    return;
  end
  total = total + nnz(i <= m);
  n = columns(x);
  f = zeros(numel(i), n);
  J = zeros(numel(i), n, n);
  q = i <= m;
  f(q, :) = c(i(q), :) - sum(Q(i(q), :, :) .* permute(x(q, :), [1 3 2]), 3);
  J(q, :, :) = -Q(i(q), :, :);
  b = find(~q);
  f(b, :) = x(b, :) .^ 2 + 1;
  for j = 1:n
    J(b, j, j) = 2 * x(b, j);
  end
end
