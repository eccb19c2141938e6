function boxsolve_test()
  if isempty(which('boxsolve'))
    addpath(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox'));
  end
  rand('seed', 12); randn('seed', 12);

  % Random convex bound-constrained quadratic programs, minimise 0.5*x'*Q*x - c'*x with
  % Q = R*R' + 0.5*I, against Octave's qp. Both forms must converge on every problem and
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
  % without the line search a sizeable share of them never converges (the iteration
  % cycles between active sets). The damped solver needs no more steps than that on
  % the ones the plain iteration does solve.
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

  % A mixed batch of three problems in two unknowns: a regular one; one with f = [1 1]
  % and a zero Jacobian, whose Newton system is singular; and f = [x1^2 + 1, x2], which
  % has no solution and whose residual has its minimum 1 at a singular point. The
  % singular one ends with flag -2 and prints no warning, the third does not converge,
  % the first is not held back by them, and nothing is raised.
  fun = @(x) deal([x(1, 1) - 0.25, x(1, 2) + 0.5; 1, 1; x(3, 1) ^ 2 + 1, x(3, 2)], ...
                  cat(3, [1 0; 0 0; 2 * x(3, 1), 0], [0 1; 0 0; 0 1]));
  out = evalc('[x, res, flag] = boxsolve(fun, [3 0; 0 0; 0.7 2], -Inf, Inf);');
  assert(isempty(out), out);
  assert(flag(1:2), [1; -2]);
  assert(flag(3) < 1);
  assert(x(1:2, :), [0.25 -0.5; 0 0]);
  assert(res(2), sqrt(2));
  assert(res(3) >= 1);

  % A non-monotone problem with several solutions (f = x - x^3 on [-2, 2]: zeros at -1,
  % 0 and 1, and x = -2 and x = 2 at the bounds are no solutions): each starting point
  % ends at a true solution near it.
  fun = @(x) deal(x - x .^ 3, 1 - 3 * x .^ 2);
  [x, ~, flag] = boxsolve(fun, [-1.3; -0.2; 0.1; 1.4], -2, 2);
  assert(flag, ones(4, 1));
  assert(x, [-1; 0; 0; 1], 1e-12);

  % Bounds given per problem, for all problems or as one value are the same; a starting
  % point outside the box is brought in; MaxIter 0 only measures; Tol is relative to the
  % starting residual.
  Q = [2 1; 1 2];  c = [3 -1; 1 1; -2 4];
  fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));
  want = [1 0; 1/3 1/3; 0 1];
  for form = {'minmax', 'smooth'}
    x1 = boxsolve(fun, 0.5 * ones(3, 2), zeros(3, 2), ones(3, 2), 'Form', form{1});
    x2 = boxsolve(fun, 0.5 * ones(3, 2), [0 0], [1 1], 'form', form{1});
    x3 = boxsolve(fun, [5 -7; 9 9; -1 0.5], 0, 1, 'Form', form{1});
    assert(x1, want, 1e-15);
    assert(x2, x1);
    assert(x3, want, 1e-10);
  end
  [x, res, flag, iter] = boxsolve(fun, [5 -7; 9 9; -1 0.5], 0, 1, 'MaxIter', 0);
  assert(x, [5 -7; 9 9; -1 0.5]);
  assert(flag, zeros(3, 1));
  assert(iter, zeros(3, 1));
  assert(res, sqrt(sum(min(max(c - x * Q, -x), 1 - x) .^ 2, 2)));
  % The smooth form from 0.5 needs five steps to the default tolerance; with Tol 1e-3 it
  % stops after three, and a cap of two steps stops it unconverged.
  [~, ~, flag, iter] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1, 'Form', 'smooth');
  assert([flag, iter], [1 5; 1 5; 1 5]);
  [~, res, flag, iter] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1, 'Form', 'smooth', 'Tol', 1e-3);
  assert([flag, iter], [1 3; 1 3; 1 3]);
  assert(all(res > 1e-6));
  [~, ~, flag, iter] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1, 'Form', 'smooth', ...
                                'Tol', 1e-3, 'MaxIter', 2);
  assert([flag, iter], [0 2; 0 2; 0 2]);
  % f = -x on [0, 1]: x = 0 solves it with f = 0 at the bound, where the smooth transform
  % has no value (NaN); starting there, or from inside, both forms converge.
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

  % Bad calls.
  fun = @(x) deal(x, ones(size(x, 1), 1));
  bad = {
    'boxsolve: FUN, X0, XL and XU must be given', {fun, 1, 0}
    'boxsolve: FUN must be a function handle or name', {3, 1, 0, 1}
    'boxsolve: X0 must be a real double m-by-n matrix', {fun, single(1), 0, 1}
    'boxsolve: X0 must be a real double m-by-n matrix', {fun, 1i, 0, 1}
    'boxsolve: X0 must be a real double m-by-n matrix', {fun, ones(1, 1, 2), 0, 1}
    'boxsolve: XL must be a scalar, 1-by-n or m-by-n', {fun, ones(2, 1), [0; 0; 0], 1}
    'boxsolve: XL must be a scalar, 1-by-n or m-by-n', {fun, ones(2, 1), 'a', 1}
    'boxsolve: XU must be a scalar, 1-by-n or m-by-n', {fun, ones(2, 1), 0, [1 1]}
    'boxsolve: options must be name-value pairs', {fun, 1, 0, 1, 'Tol'}
    'boxsolve: options must be name-value pairs', {fun, 1, 0, 1, 3, 4}
    'boxsolve: unknown option Tolerance', {fun, 1, 0, 1, 'Tolerance', 1}
    'boxsolve: Form must be ''minmax'' or ''smooth''', {fun, 1, 0, 1, 'Form', 'fb'}
    'boxsolve: Tol must be a positive scalar', {fun, 1, 0, 1, 'Tol', 0}
    'boxsolve: Tol must be a positive scalar', {fun, 1, 0, 1, 'Tol', NaN}
    'boxsolve: MaxIter must be a non-negative whole number', {fun, 1, 0, 1, 'MaxIter', 1.5}
    'boxsolve: MaxIter must be a non-negative whole number', {fun, 1, 0, 1, 'MaxIter', -1}
    'boxsolve: FUN must return F with m*n elements and J with m*n*n', {@(x) deal(1, 1), [1; 2], 0, 1}
    'boxsolve: FUN must return F with m*n elements and J with m*n*n', {@(x) deal(x, [1 1]), [1 2], 0, 1}
  };
  for k = 1:rows(bad)
    expect_error(bad{k, 1}, 1, 'boxsolve', bad{k, 2}{:});
  end
end

function [Q, c, xl, xu] = qp_batch(m, n, pinf)
  % m random convex quadratic programs in batch layout, Q(i, :, :) = R*R' + 0.5*I and
  % c(i, :) = 3*randn, bounds 0 and 1 of which a share pinf (each side) is infinite.
  Q = zeros(m, n, n);
  for i = 1:m
    R = randn(n);
    Q(i, :, :) = R * R' + 0.5 * eye(n);
  end
  c = 3 * randn(m, n);
  xl = zeros(m, n);
  xu = ones(m, n);
  xl(rand(m, n) < pinf) = -Inf;
  xu(rand(m, n) < pinf) = Inf;
end
