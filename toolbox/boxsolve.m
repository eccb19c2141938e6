function [x, res, flag, iter] = boxsolve(fun, x0, xl, xu, varargin)
%BOXSOLVE  Solve many box-constrained problems at once by damped Newton steps.
%
%   X = boxsolve(FUN, X0, XL, XU) solves the m box-constrained problems of dimension n
%   whose starting points are the rows of the m-by-n matrix X0: for each problem i it
%   finds x with XL <= x <= XU such that every component j satisfies one of
%     XL(j) < x(j) < XU(j)  and  f(j) = 0,
%     x(j) = XL(j)          and  f(j) <= 0,
%     x(j) = XU(j)          and  f(j) >= 0.
%   [X, RES, FLAG, ITER] = boxsolve(...) also returns, per problem, the residual, a flag
%   that says how the problem ended and the number of Newton steps it took.
%   [...] = boxsolve(FUN, X0, XL, XU, NAME, VALUE, ...) sets options (below).
%
%   Sign convention. To minimise q(x) over the box, pass f = -grad q(x): at a minimiser
%   the gradient points into the box at an active bound. For q = 0.5*x'*Q*x - c'*x this
%   is f = c - Q*x, with the Jacobian -Q. Passing +grad q instead solves the conditions
%   of maximising q over the box: wrong answers without any warning.
%
%   Method. Each iteration takes, for every problem still running, the Newton step of a
%   residual function phi whose zeros are the solutions, then halves the step until
%   norm(phi) falls by at least the factor 1 - 1e-4*t (t the step length taken, 1 at
%   first). A full Newton step alone can cycle for ever, even on a convex quadratic
%   program; the line search is what makes the method converge. Two forms of phi:
%     'minmax'  (default) phi = min(max(f, XL - x), XU - x), the step from BOXSTEP;
%     'smooth'  phi from BOXSMOOTH (Fischer-Burmeister), the step from BATCHSOLVE on
%               the Jacobian diag(G)*J - diag(H) of every problem.
%   Problem i stops with FLAG(i) = 1 as soon as
%     RES(i) <= Tol * max(1, norm of phi at X0(i,:)).
%
%   Inputs:
%     FUN  function handle (or name) called as  [F, J] = FUN(X)  with an m-by-n batch
%          X, problem i in row i. F is m-by-n, F(i,j) = f_j of problem i; J holds the
%          Jacobians in batch layout, m*n*n elements of any shape with the derivative
%          of f_j with respect to x_k of problem i at J(i,j,k). FUN is always given all
%          m rows (rows of finished problems stay where they are), so it may use data
%          of its own per row.
%     X0   m-by-n real double: the starting points, one problem per row.
%     XL   lower bounds: m-by-n, 1-by-n (for every problem) or a scalar; -Inf for none.
%     XU   upper bounds, likewise; Inf for none.
%   Options, as name-value pairs:
%     'Form'     'minmax' (default) or 'smooth', as above.
%     'Tol'      tolerance on the residual, relative as above (default 1e-12).
%     'MaxIter'  most Newton steps per problem (default 100).
%   Outputs:
%     X     m-by-n: the last point of every problem.
%     RES   m-by-1: norm of phi at X(i,:), in the form used.
%     FLAG  m-by-1:  1  converged;
%                    0  MaxIter steps taken without converging;
%                   -1  the line search found no decrease (step 2^-30 and below);
%                   -2  the Newton step was not finite (a singular or NaN system) or
%                       phi itself is not finite at X(i,:).
%     ITER  m-by-1: the Newton steps each problem took.
%   Problems with FLAG other than 1 keep the last point reached; nothing is raised for
%   them, and the singular-matrix warnings of the plug-ins are not shown (FLAG -2 says
%   it). Test FLAG (all(FLAG == 1)) before using X.
%
%   Limits. On thousands of random convex quadratic programs (n from 2 to 10, some
%   bounds infinite; the test boxsolve_test of the source tree) both forms converge on
%   every problem and agree with qp to 1e-10, the min/max form ending with the exact
%   active set and a residual at rounding level. That is what to expect of a monotone
%   problem (J + J' positive semidefinite) with regular Newton systems, but no proof.
%   On a non-monotone problem (say a non-convex q) there may be several solutions or
%   none: boxsolve then finds the one its starting point leads to, or stops with
%   FLAG = -1 at a point where norm(phi) cannot be decreased along the Newton step
%   (a local minimum of norm(phi) that is no solution), or with FLAG = -2 where a
%   Newton system is singular. Restarting such a problem from another X0 can help. In
%   the smooth form a point where f = 0 exactly at a finite bound has no derivative
%   (BOXSMOOTH gives NaN there): a problem solved there converges, but one whose
%   iterate lands there before it is solved stops with FLAG = -2. The
%   tolerance is relative to the starting residual: scale f so that its entries are of
%   order one, or set 'Tol'.
%
%   Errors:
%     boxsolve: FUN, X0, XL and XU must be given
%     boxsolve: FUN must be a function handle or name
%     boxsolve: X0 must be a real double m-by-n matrix
%     boxsolve: XL must be a scalar, 1-by-n or m-by-n      (likewise XU)
%     boxsolve: options must be name-value pairs
%     boxsolve: unknown option NAME
%     boxsolve: Form must be 'minmax' or 'smooth'
%     boxsolve: Tol must be a positive scalar
%     boxsolve: MaxIter must be a non-negative whole number
%     boxsolve: FUN must return F with m*n elements and J with m*n*n
%
%   Example: minimise 0.5*x'*Q*x - c'*x over 0 <= x <= 1 for three problems at once.
%     Q = [2 1; 1 2];  c = [3 -1; 1 1; -2 4];       % one c per row
%     fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));
%     [x, res, flag] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1)
%     % x = [1 0; 1/3 1/3; 0 1], flag = [1; 1; 1]
%
%   See also BOXSTEP, BOXCLIP, BOXSMOOTH, BATCHSOLVE, QP.

  if nargin < 4
    error('boxsolve: FUN, X0, XL and XU must be given');
  end
  if ischar(fun)
    fun = str2func(fun);
  end
  if ~isa(fun, 'function_handle')
    error('boxsolve: FUN must be a function handle or name');
  end
  if ~isa(x0, 'double') || ~isreal(x0) || issparse(x0) || ndims(x0) ~= 2
    error('boxsolve: X0 must be a real double m-by-n matrix');
  end
  [m, n] = size(x0);
  xl = expandbound(xl, m, n, 'XL');
  xu = expandbound(xu, m, n, 'XU');
  [form, tol, maxit] = readoptions(varargin);
  smooth = strcmp(form, 'smooth');

  x = x0;
  flag = zeros(m, 1);
  iter = zeros(m, 1);
  [f, J] = evaluate(fun, x, m, n);
  res = residual(smooth, x, xl, xu, f);
  limit = tol * max(1, res);
  running = true(m, 1);
  sigma = 1e-4;
  tmin = 2^-30;

  for k = 1:maxit
    flag(running & res <= limit) = 1;
    flag(running & ~isfinite(res)) = -2;
    running = running & flag == 0;
    if ~any(running)
      break;
    end

    r = find(running);
    s = newtonstep(smooth, x(r, :), xl(r, :), xu(r, :), f(r, :), J(r, :, :));
    bad = any(~isfinite(s), 2);
    flag(r(bad)) = -2;
    running(r(bad)) = false;
    r = r(~bad);
    s = s(~bad, :);

    % Backtracking, per problem: a problem whose trial point gives enough decrease takes
    % it; the others halve their step and try again.
    t = ones(numel(r), 1);
    while ~isempty(r)
      xt = x;
      xt(r, :) = x(r, :) + t .* s;
      [ft, Jt] = evaluate(fun, xt, m, n);
      rt = residual(smooth, xt(r, :), xl(r, :), xu(r, :), ft(r, :));
      ok = rt <= (1 - sigma * t) .* res(r);
      a = r(ok);
      x(a, :) = xt(a, :);
      f(a, :) = ft(a, :);
      J(a, :, :) = Jt(a, :, :);
      res(a) = rt(ok);
      iter(a) = iter(a) + 1;
      t = t / 2;
      stuck = ~ok & t < tmin;
      flag(r(stuck)) = -1;
      running(r(stuck)) = false;
      keep = ~ok & ~stuck;
      r = r(keep);
      s = s(keep, :);
      t = t(keep);
    end
  end
  flag(running & res <= limit) = 1;
  flag(running & ~isfinite(res)) = -2;
end

function b = expandbound(b, m, n, name)
  % A bound for every problem: m-by-n as given, or one row or one value for all.
  if ~isa(b, 'double') || ~isreal(b) || issparse(b)
    error('boxsolve: %s must be a scalar, 1-by-n or m-by-n', name);
  end
  if isequal(size(b), [m n])
    return;
  end
  if isscalar(b)
    b = repmat(b, m, n);
  elseif isequal(size(b), [1 n])
    b = repmat(b, m, 1);
  else
    error('boxsolve: %s must be a scalar, 1-by-n or m-by-n', name);
  end
end

function [form, tol, maxit] = readoptions(args)
  form = 'minmax';
  tol = 1e-12;
  maxit = 100;
  if mod(numel(args), 2) ~= 0
    error('boxsolve: options must be name-value pairs');
  end
  for k = 1:2:numel(args)
    name = args{k};
    value = args{k + 1};
    if ~ischar(name)
      error('boxsolve: options must be name-value pairs');
    end
    switch lower(name)
      case 'form'
        if ~ischar(value) || ~any(strcmpi(value, {'minmax', 'smooth'}))
          error('boxsolve: Form must be ''minmax'' or ''smooth''');
        end
        form = lower(value);
      case 'tol'
        if ~isnumeric(value) || ~isscalar(value) || ~isreal(value) || ~(value > 0)
          error('boxsolve: Tol must be a positive scalar');
        end
        tol = double(value);
      case 'maxiter'
        if ~isnumeric(value) || ~isscalar(value) || ~isreal(value) || ~(value >= 0) ...
            || value ~= floor(value)
          error('boxsolve: MaxIter must be a non-negative whole number');
        end
        maxit = double(value);
      otherwise
        error('boxsolve: unknown option %s', name);
    end
  end
end

function [f, J] = evaluate(fun, x, m, n)
  % FUN at the whole batch, checked for the element counts the plug-ins read.
  [f, J] = fun(x);
  if numel(f) ~= m * n || numel(J) ~= m * n * n
    error('boxsolve: FUN must return F with m*n elements and J with m*n*n');
  end
  f = reshape(double(f), m, n);
  J = reshape(double(J), m, n, n);
end

function res = residual(smooth, x, xl, xu, f)
  % Norm of phi for every row; NaN where phi has a NaN. The smooth transform is NaN at a
  % zero pair (f = 0 exactly at a finite bound), where the transform itself is 0: such a
  % component is solved, as the min/max value 0 shows, and counts as 0.
  clipped = boxclip(x, xl, xu, f);
  if smooth
    phi = boxsmooth(x, xl, xu, f);
    solved = isnan(phi) & clipped == 0;
    phi(solved) = 0;
  else
    phi = clipped;
  end
  res = sqrt(sum(phi .^ 2, 2));
end

function s = newtonstep(smooth, x, xl, xu, f, J)
  % The Newton step of phi for every row, singular-matrix warnings held back (the caller
  % flags rows whose step is not finite).
  state = warning('off', 'all');
  restore = onCleanup(@() warning(state));
  if smooth
    [phi, g, h] = boxsmooth(x, xl, xu, f);
    [m, n] = size(x);
    A = g .* J;
    diagonal = repmat((1:m)', 1, n) + repmat((0:n - 1) * (m + m * n), m, 1);
    A(diagonal) = A(diagonal) - h;
    s = -batchsolve(phi, A);
  else
    s = -boxstep(f, J, x, xl, xu);
  end
end

%!shared Q, c, fun
%! Q = [2 1; 1 2];  c = [3 -1; 1 1; -2 4];
%! fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));
%!test
%! [x, res, flag] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1);
%! assert(x, [1 0; 1/3 1/3; 0 1], 1e-15);
%! assert(flag, [1; 1; 1]);
%! assert(all(res < 1e-14));
%!test
%! [x, ~, flag] = boxsolve(fun, [5 -7; 9 9; -1 0.5], 0, 1, 'Form', 'smooth');
%! assert(x, [1 0; 1/3 1/3; 0 1], 1e-10);
%! assert(flag, [1; 1; 1]);
%!test
%! % Minimising 0.5*x'*Q*x - c'*x: the answer agrees with qp.
%! for i = 1:3
%!   want = qp([0; 0], Q, -c(i, :)', [], [], [0; 0], [1; 1]);
%!   assert(boxsolve(@(x) deal(c(i, :) - x * Q, -Q), [0.5 0.5], 0, 1), want', 1e-12);
%! end
%!error <FUN, X0, XL and XU must be given> boxsolve(fun, 1, 0)
%!error <Form must be 'minmax' or 'smooth'> boxsolve(fun, 0.5 * ones(3, 2), 0, 1, 'Form', 'fb')
%!demo
%! % Three bound-constrained quadratic programs, min 0.5*x'*Q*x - c'*x over [0, 1]^2,
%! % one per row of c, solved at once.
%! Q = [2 1; 1 2];  c = [3 -1; 1 1; -2 4];
%! fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));
%! [x, res, flag] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1)
