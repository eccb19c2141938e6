function [x, res, flag, iter] = boxsolve(fun, x0, xl, xu, varargin)
%BOXSOLVE  Solve many box-constrained problems at once by safeguarded Newton steps.
%
%   X = boxsolve(FUN, X0, XL, XU) solves the m box-constrained problems of dimension n
%   whose starting points are the rows of the m-by-n matrix X0: for each problem i it
%   looks for x with XL <= x <= XU such that every component j satisfies one of
%     XL(j) < x(j) < XU(j)  and  f(j) = 0,
%     x(j) = XL(j)          and  f(j) <= 0,
%     x(j) = XU(j)          and  f(j) >= 0
%   (the box conditions). [X, RES, FLAG, ITER] = boxsolve(...) also returns, per
%   problem, the residual, a flag that says how the problem ended and the number of
%   steps it took. [...] = boxsolve(FUN, X0, XL, XU, NAME, VALUE, ...) sets options.
%
%   What it finds. A point where the box conditions hold, nothing more. To minimise q(x)
%   over the box, pass f = -grad q(x): the box conditions are then the first-order
%   conditions, which every local minimiser satisfies, but so do saddle points and
%   maximisers of a non-convex q. For a convex q (J = -Hessian, symmetric negative
%   semidefinite) every such point is a minimiser. For q = 0.5*x'*Q*x - c'*x the
%   function is f = c - Q*x, with the Jacobian -Q. Passing +grad q instead solves the
%   conditions of maximising q over the box: wrong answers without any warning.
%
%   Inputs:
%     FUN  function handle (or name) returning  [F, J]  for a batch of points, problem
%          i in row i of the point. F is k-by-n (as many rows as the points given),
%          F(i,j) = f_j of problem i; J holds the Jacobians in batch layout, k*n*n
%          elements of any shape with the derivative of f_j with respect to x_k of
%          problem i at J(i,j,k). Both must be real, full and of class double.
%          A FUN declared with one input is called as FUN(X) with all m rows, the rows
%          of finished problems at their last points; row i of F must depend on row i
%          of X alone (a change in the row of a problem not moved is an error). A FUN
%          declared with two or more named inputs is called as FUN(X, I) with only the
%          rows still running, I a column of their row numbers in the batch, so that
%          its cost follows the problems still running: use it for large batches (with
%          one input every call costs all m rows for as long as any problem runs).
%     X0   m-by-n real finite double: the starting points, moved into the box first.
%          With n = 0 there is nothing to solve: X is m-by-0, FLAG 1, RES and ITER 0,
%          and FUN is not called.
%     XL   lower bounds: m-by-n, 1-by-n (for every problem) or a scalar; -Inf for none.
%     XU   upper bounds, likewise; Inf for none. No bound may be NaN, XL must not
%          exceed XU, XL must be below Inf and XU above -Inf.
%   Options, as name-value pairs:
%     'Form'     'minmax' (default) or 'smooth', the Newton direction tried first (below).
%     'Tol'      the tolerance of the stopping rule, 0 < Tol < 1 (default 1e-12).
%     'MaxIter'  most steps per problem, a non-negative whole number (default 500).
%   Outputs:
%     X     m-by-n: the last point of every problem, always inside the box.
%     RES   m-by-1: the residual of the box conditions at X, each component in its own
%           scale (the stopping rule, below): the largest over j of
%             |min(max(f(j)/s(j), (XL(j) - x(j))/w(j)), (XU(j) - x(j))/w(j))|,
%           NaN where f or J is not finite at X.
%     FLAG  m-by-1:  1  solved: f and J finite at X and RES <= Tol there;
%                    0  MaxIter steps taken without that;
%                   -1  the line search failed: no step along the steepest descent
%                       direction of the merit (down to the shortest, below)
%                       decreased it;
%                   -2  f or J is not finite at the starting point (after the move
%                       into the box), where nothing can be done;
%                   -3  a stationary point of the merit that is no solution: its
%                       projected gradient vanishes (relative to its terms), as at a
%                       local minimum of the merit on a problem with no solution near.
%     ITER  m-by-1: the steps each problem took.
%   Problems with FLAG other than 1 keep the last point reached; nothing is raised for
%   them, and the singular-matrix warnings of the plug-ins are not shown. Test FLAG
%   (all(FLAG == 1)) before using X.
%
%   Stopping rule. Problem i is solved at X(i,:) when f and J are finite there and
%   RES(i) <= Tol, each component j judged in its own scale:
%     w(j) = min(|x(j)|, XU(j) - XL(j)), at least b = eps times the largest |x0(k)|
%            (X0 moved into the box), finite |XL(k)| and |XU(k)| of the problem (k not
%            fixed);
%     s(j) = the largest |J(j,k)|*w(k) over the components k that are not fixed,
%   so f(j)/s(j) is f(j) relative to the size of the terms of its row, and
%   (XL(j) - x(j))/w(j) the distance to the bound relative to x(j) itself. A fixed
%   component (XL(j) = XU(j)) counts 0, as does f(j) = 0; a zero row of J with f(j) not
%   0 makes f(j)/s(j) infinite. Why: a tolerance relative to the largest |x| let one
%   large component (a variable fixed or bounded at 1e9, or in small units) loosen the
%   test on all the others; in its own scale a component passes only where its own
%   residual is small, and RES does not change when any one variable is measured in
%   other units (x(j), XL(j), XU(j) times c, column j of J divided by c) or any one row
%   of f and J is multiplied by a positive constant (down to the floor b: a component
%   smaller than eps times the largest magnitude of the start and the bounds is judged
%   in units of b). The rule is checked at every point reached, whatever the step
%   that reached it: no flag 1 without it at X.
%
%   Method. The merit is psi = 0.5*norm(phi)^2 of the Fischer-Burmeister transform phi
%   (BOXSMOOTH) of the problem in one of two sets of units: those of x as given, with
%   the rows of f divided by their largest |J(j,k)| at X0 (fixed k left out), or those
%   of the variables, y = x./W with W the magnitude of each variable (|x(j)|, at least
%   its smallest finite bound that is not 0; its last magnitude that was not 0 where
%   x(j) = 0) and row j of f divided by the largest |J(j,k)|*W(k), both set anew at
%   every step, which no rescaling of one variable or one row of f changes. The
%   'minmax' form starts in the first, the 'smooth' form in the second; a problem whose
%   steepest descent search fails (below) or whose RES has not halved in 25 steps goes
%   on, once, in the other. At each step every running problem tries in turn, until
%   one is taken:
%     1. the full min/max Newton step (BOXSTEP on the rows of f and J divided by their
%        largest |J(j,k)| at X; a zero row makes f(j) infinite there, so that a
%        constant f(j) sends x(j) to its bound in one projected step): in the 'minmax'
%        form taken if it halves psi or reaches a point that passes the stopping rule,
%        in the 'smooth' form only in the second case until the problem has gone on
%        in the other units (below), in both cases after that;
%     2. the Newton direction of phi (BATCHSOLVE on diag(G)*J - diag(H)), kept if it is
%        finite and a descent direction of psi (g'*d <= -1e-8*norm(d)^2.1, g the
%        gradient of psi), with backtracking: the step is halved, up to 10 times, until
%        psi falls by 1e-4 times the decrease g'*(step) predicts;
%     3. the regularised Gauss-Newton direction (A'*A + norm(phi)*I)*d = -g, A the
%        Jacobian of phi: a descent direction also where A is singular or rank
%        deficient, as on a set of solutions that is not isolated; the same
%        backtracking, up to 20 halvings;
%     4. the steepest descent direction -g, with the same backtracking down to 2^-40
%        or to a step below 1e-14 times the magnitude of every component (W, or 1 in
%        the units of x as given), whichever comes first.
%   Where phi has no derivative (f = 0 exactly at a finite bound, or a fixed variable
%   XL = XU) the row of the bound (G = 0, H = 1) is used, an element of the generalised
%   Jacobian; a zero row where phi is 0 keeps its component. A singular Newton system
%   passes on to the next direction. Every trial point is projected into the box, so
%   FUN is only called at points of the box, and a trial point where f or J is not
%   finite counts as no decrease.
%
%   Limits. On random convex quadratic programs (n = 3 and 6, a fifth of the bounds
%   infinite on each side), with f and J multiplied by 1e-12 to 1e12 and X0 moved by up
%   to 1e9, both forms solve every problem and agree with qp to 1e-6 relative
%   (boxsolve_scale_test of the source tree); both do so too with one row of f times
%   1e-9 to 1e9 or one variable in units 1e-9 to 1e9 times the others, from starts
%   near and far (boxsolve_faults_test, 200 problems of n = 4 per case), and solve the
%   equilibrium problem of that test with one firm's output in units of 1e-6 or 1e6.
%   On ill-conditioned convex QPs (n = 6, condition 1e8, 1e10 and 1e12, 100 each) the
%   minmax form leaves 1, 2 and 4 unsolved, the smooth form 1, 4 and 6 (flag 0, never
%   a wrong flag 1): their solutions lie far out (1e6 and more from the start) along a
%   valley where the merit hardly falls. A convex QP of two variables of boxsolve_test,
%   started at 0 with one variable in units 1e-9 or 1e9 times the other, ends with flag
%   -3 or 0 in the smooth form (the minmax form solves it). The published
%   complementarity problems of boxsolve_classics_test are solved from each start
%   tried, also with one row of F multiplied by 1e-9 or 1e9. That is what to expect of
%   a monotone problem (J + J' negative semidefinite), but no proof. On a non-monotone
%   problem there may be several solutions or none, and the one found depends on X0;
%   FLAG -1 or -3 then marks a point to restart from elsewhere: with one variable in
%   units 1e9 times larger or smaller, Kojima and Shindo's and Josephy's problems end
%   with flag 0 or -3 from some of the starts of that test (it prints which), never
%   with a wrong flag 1. Where f is not defined or not smooth near a point that
%   satisfies the box conditions to Tol, that point can be reported solved.
%
%   Errors:
%     boxsolve: FUN, X0, XL and XU must be given
%     boxsolve: FUN must be a function handle or name
%     boxsolve: FUN must name a function on the path (no function 'NAME')
%     boxsolve: X0 must be a real double m-by-n matrix
%     boxsolve: X0 must be finite
%     boxsolve: XL must be a scalar, 1-by-n or m-by-n      (likewise XU)
%     boxsolve: XL must not be NaN                         (likewise XU)
%     boxsolve: XL must be below Inf and XU above -Inf
%     boxsolve: XL must not exceed XU
%     boxsolve: options must be name-value pairs
%     boxsolve: unknown option NAME
%     boxsolve: Form must be 'minmax' or 'smooth'
%     boxsolve: Tol must be a positive scalar below 1
%     boxsolve: MaxIter must be a non-negative whole number
%     boxsolve: FUN must return two outputs, F and J (the values and the Jacobians)
%     boxsolve: FUN must return F as a real full double matrix of the size of X
%     boxsolve: FUN must return J as a real full double array of m*n*n elements
%     boxsolve: row i of F must depend on row i of X alone
%
%   Example: minimise 0.5*x'*Q*x - c'*x over 0 <= x <= 1 for three problems at once.
%     Q = [2 1; 1 2];  c = [3 -1; 1 1; -2 4];       % one c per row
%     fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));
%     [x, res, flag] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1)
%     % x = [1 0; 1/3 1/3; 0 1], flag = [1; 1; 1]
%     % The same with FUN given only the rows still running:
%     fun2 = @(x, i) deal(c(i, :) - x * Q, repmat(reshape(-Q, 1, 2, 2), numel(i), 1));
%     x2 = boxsolve(fun2, 0.5 * ones(3, 2), 0, 1)          % the same x
%
%   See also BOXSTEP, BOXCLIP, BOXSMOOTH, BATCHSOLVE, QP.
%   Also in numplug: PAGESOLVE, GAUSSPROB, GAUSSQUANT, SERIESMATRIX, SERIESSUM, GRAMPACK,
%   TRIFILL, SERIESFIT, SERIESNODES; help numplug lists them all.

  if nargin < 4
    error('boxsolve: FUN, X0, XL and XU must be given');
  end
  if ischar(fun)
    if isempty(fun) || ~any(exist(fun) == [2 3 5 103])
      error('boxsolve: FUN must name a function on the path (no function ''%s'')', fun);
    end
    fun = str2func(fun);
  end
  if ~isa(fun, 'function_handle')
    error('boxsolve: FUN must be a function handle or name');
  end
  if ~isa(x0, 'double') || ~isreal(x0) || issparse(x0) || ndims(x0) ~= 2
    error('boxsolve: X0 must be a real double m-by-n matrix');
  end
  if ~all(isfinite(x0(:)))
    error('boxsolve: X0 must be finite');
  end
  [m, n] = size(x0);
  xl = expandbound(xl, m, n, 'XL');
  xu = expandbound(xu, m, n, 'XU');
  if any(xl(:) == Inf) || any(xu(:) == -Inf)
    error('boxsolve: XL must be below Inf and XU above -Inf');
  end
  if any(xl(:) > xu(:))
    error('boxsolve: XL must not exceed XU');
  end
  [form, tol, maxit] = readoptions(varargin);
  smooth = strcmp(form, 'smooth');
  % A FUN declared with a second input is given only the rows still running, with their
  % row numbers; any other FUN is given the whole batch.
  byrow = false;
  try
    byrow = nargin(fun) >= 2;
  catch
  end
  if n == 0
    % Problems without unknowns: nothing to solve, every one solved as it is.
    x = x0;
    res = zeros(m, 1);
    flag = ones(m, 1);
    iter = zeros(m, 1);
    return;
  end

  % The plug-ins' singular-matrix warnings are held back for the whole call: a singular
  % system gives a direction that is not finite, which the solver replaces.
  state = warning('off', 'all');
  restore = onCleanup(@() warning(state));

  sigma = 1e-4;                 % sufficient decrease of the merit along a direction
  kappa = 0.5;                  % decrease of the merit a full min/max step must give
  rho = 1e-8;                   % descent test on the Newton direction of the transform
  halvings = 10;                % halvings of that direction, and of the regularised one
  tmin = 2^-40;                 % shortest gradient step tried, relative to -g
  shortest = 1e-14;             % and relative to the scale of each component

  x = min(max(x0, xl), xu);
  xs = abs(x);                  % the last magnitude of each variable that was not 0
  xall = x;
  flag = zeros(m, 1);
  iter = zeros(m, 1);
  r = (1:m)';
  fixed = xl == xu;
  [f, J, ok] = evaluate(fun, x, r, byrow, xall, n, []);
  if m == 0
    res = zeros(0, 1);
    return;
  end
  flag(~ok) = -2;
  % The smallest scale a component is judged in: eps times the largest magnitude among the
  % start and the finite bounds of its problem (fixed components left out), not of the
  % points reached, so that no component running away loosens the test on the others.
  base = eps * max(abs([x, bounded(xl), bounded(xu)]) .* ~[fixed, fixed, fixed], [], 2);
  res = residual(x, xl, xu, f, J, fixed, base, ok);
  % The scales of the method. In the units of x as given (W = 1) the rows of f are
  % divided by S0, their largest |J(j,k)| at the start (fixed components left out), so
  % that multiplying f and J by a constant changes no step. In the units of the
  % variables (SCALED) the method works on y = x./W and f./S, W the magnitude of each
  % variable (VARSCALE) and S the largest |J(j,k)|*W(k) of each row, both set anew at
  % every step, so that rescaling one variable or one row of f changes no step. The
  % minmax form starts in the units as given, the smooth form in those of the
  % variables; a problem that ends its search in one (a failed steepest descent
  % search) or whose residual does not halve in 25 steps goes on once in the other.
  W = ones(m, n);
  S0 = rowscale(f, J, W, fixed);
  S = S0;
  psi = meritvalue(x, xl, xu, f ./ S);
  scaled = smooth(ones(m, 1));
  switched = false(m, 1);
  best = Inf(m, 1);
  fresh = false(m, 1);          % problems whose units changed: their merit made anew
  since = zeros(m, 1);

  for k = 0:maxit
    r = r(flag(r) == 0);
    % The stopping rule, at the point reached, whatever the step that reached it: f and J
    % finite and every component's residual in its own scale at most Tol.
    done = res(r) <= tol;
    flag(r(done)) = 1;
    r = r(~done);
    if isempty(r) || k == maxit
      break;
    end

    % The directions, tried in turn by each problem while they fail (MODE): 1, the full
    % min/max step, taken when it halves the merit or reaches a point that passes the
    % stopping rule (in the smooth form, a probe, only then until the problem changed
    % units); 2, the Newton direction of the transform, taken where finite and a
    % descent direction of the merit, with backtracking; 3, the regularised
    % Gauss-Newton direction of the merit, with backtracking; 4, the steepest descent
    % direction -g, with backtracking. The merit psi = 0.5*norm(phi)^2, its gradient g
    % and the transform's Jacobian A (in the units of the method) are made only for the
    % problems that need them.

    % A problem whose residual has not halved in 25 steps goes on in the other units.
    gain = res(r) < 0.5 * best(r);
    best(r(gain)) = res(r(gain));
    since(r) = (since(r) + 1) .* ~gain;
    stuck = r(since(r) >= 25 & ~switched(r));
    scaled(stuck) = ~scaled(stuck);
    switched(stuck) = true;
    fresh(stuck) = true;
    nr = numel(r);
    xr = x(r, :);
    u = r(scaled(r));
    v = r(~scaled(r));
    if ~isempty(u)
      seen = abs(x(u, :));
      last = xs(u, :);
      last(seen > base(u)) = seen(seen > base(u));
      xs(u, :) = last;
      W(u, :) = varscale(x(u, :), xl(u, :), xu(u, :), base(u), last);
      S(u, :) = rowscale(f(u, :), J(u, :, :), W(u, :), fixed(u, :));
    end
    W(v, :) = 1;
    S(v, :) = S0(v, :);
    u = r(scaled(r) | fresh(r));
    fresh(r) = false;
    if ~isempty(u)
      psi(u) = meritvalue(x(u, :) ./ W(u, :), xl(u, :) ./ W(u, :), xu(u, :) ./ W(u, :), ...
                          f(u, :) ./ S(u, :));
    end
    d = minmaxstep(f(r, :), J(r, :, :), xr, xl(r, :), xu(r, :), fixed(r, :));
    probe = false(nr, 1);
    if smooth
      probe = true(nr, 1);
      w = ~all(isfinite(d), 2);
    else
      w = ~all(isfinite(d), 2);
    end
    mode = ones(nr, 1);
    g = zeros(nr, n);
    phi = zeros(nr, n);
    A = [];
    have = false(nr, 1);
    if any(w)
      [d, g, phi, A, have, mode] = nextdirection(w, d, g, phi, A, have, mode, r, x, xl, xu, ...
                                                 f, J, W, S, rho);
    end

    % Projected backtracking: trial points are kept in the box, so FUN is only called
    % there; a trial point where f or J is not finite counts as no decrease.
    t = ones(nr, 1);
    a = (1:nr)';                % the problems still searching, as positions in r
    while ~isempty(a)
      ra = r(a);
      xa = x(ra, :);
      la = xl(ra, :);
      ua = xu(ra, :);
      Wa = W(ra, :);
      xt = min(max(xa + t(a) .* d(a, :), la), ua);
      static = all(xt == xa, 2);
      [ft, Jt, fin] = evaluate(fun, xt, ra, byrow, xall, n, f);
      psit = Inf(numel(a), 1);
      if any(scaled(ra))
        psit(fin) = meritvalue(xt(fin, :) ./ Wa(fin, :), la(fin, :) ./ Wa(fin, :), ...
                               ua(fin, :) ./ Wa(fin, :), ft(fin, :) ./ S(ra(fin), :));
      else
        psit(fin) = meritvalue(xt(fin, :), la(fin, :), ua(fin, :), ft(fin, :) ./ S(ra(fin), :));
      end
      rest = residual(xt, la, ua, ft, Jt, fixed(ra, :), base(ra), fin);
      full = mode(a) == 1;
      solved = fin & rest <= tol;
      take = full & (solved | (fin & (~probe(a) | switched(ra)) & psit <= kappa * psi(ra)));
      if ~all(full)
        pred = sum(g(a, :) .* (xt - xa) ./ Wa, 2);
        take = take | (fin & ~full & pred < 0 & psit < psi(ra) & psit <= psi(ra) + sigma * pred);
      end
      b = ra(take);
      x(b, :) = xt(take, :);
      f(b, :) = ft(take, :);
      J(b, :, :) = Jt(take, :, :);
      if ~byrow
        xall(b, :) = x(b, :);
      end
      psi(b) = psit(take);
      res(b) = rest(take);
      iter(b) = iter(b) + 1;
      % A trial point that is the current point ends its direction at once: its Newton
      % direction is zero, or its gradient step stays where it is.
      t(a(static & ~take)) = 0;
      a = a(~take);
      t(a) = t(a) / 2;
      swap = false(nr, 1);
      swap(a) = mode(a) == 1 | (mode(a) == 2 & t(a) < 2^-halvings) | ...
                (mode(a) == 3 & t(a) < 2^-(2 * halvings));
      if any(swap)
        t(swap) = 1;
        [d, g, phi, A, have, mode] = nextdirection(swap, d, g, phi, A, have, mode, r, x, xl, xu, ...
                                                   f, J, W, S, rho);
      end
      fail = false(nr, 1);
      if ~isempty(a)
        fail(a) = mode(a) == 4 & (t(a) < tmin | all(abs(t(a) .* d(a, :)) < shortest * W(r(a), :), 2));
      end
      if any(fail)
        % The steepest descent step found no decrease: a stationary point of the merit
        % over the box where its projected gradient vanishes, else a failed search.
        rf = r(fail);
        y = x(rf, :) ./ W(rf, :);
        pg = y - min(max(y - g(fail, :), xl(rf, :) ./ W(rf, :)), xu(rf, :) ./ W(rf, :));
        scale = max(max(abs(A(fail, :, :)), [], 3), [], 2) .* max(abs(phi(fail, :)), [], 2);
        stationary = max(abs(pg), [], 2) <= 1e-6 * scale;
        again = ~switched(rf);
        scaled(rf(again)) = ~scaled(rf(again));
        switched(rf(again)) = true;
        fresh(rf(again)) = true;
        flag(rf(~again)) = -1 - 2 * stationary(~again);
        a = a(~fail(a));
      end
    end
  end
end

function b = bounded(b)
  % The finite bounds, 0 for an infinite one.
  b(~isfinite(b)) = 0;
  b = abs(b);
end

function W = varscale(x, xl, xu, base, xs)
  % The magnitude of each variable for the method: |x|, at least its smallest finite
  % bound that is not 0; for a variable at 0 without such a bound, its last magnitude
  % that was not 0 (XS), else the largest magnitude of its problem (1 where that is 0).
  lo = abs(xl);
  lo(~(isfinite(lo) & lo > 0)) = Inf;
  hi = abs(xu);
  hi(~(isfinite(hi) & hi > 0)) = Inf;
  b = min(lo, hi);
  b(~isfinite(b)) = 0;
  W = max(abs(x), b);
  W(W <= base) = 0;
  start = abs(xs);
  start(start <= base) = 0;
  W(W == 0) = start(W == 0);
  big = max(W, [], 2);
  big(big == 0) = 1;
  W = W + (W == 0) .* big;
end

function d = minmaxstep(f, J, x, xl, xu, fixed)
  % The min/max Newton step (BOXSTEP) of the problem with its rows divided by s(j), the
  % largest |J(j,k)| over the components k that are not fixed. A row of J that is zero
  % makes that f(j) infinite, so that a constant f(j) sends x(j) to its bound in one
  % step (f(j) = 0 there keeps x(j)).
  [m, n] = size(x);
  if any(fixed(:))
    s = max(abs(J) .* reshape(~fixed, m, 1, n), [], 3);
  else
    s = max(abs(J), [], 3);
  end
  zero = s == 0;
  if ~any(zero(:))
    d = -boxstep(f ./ s, J ./ s, x, xl, xu);
    return;
  end
  c = 1 ./ s;
  c(zero) = 1;
  q = f .* c;
  q(zero) = Inf * sign(f(zero));
  Jq = J .* c;
  % Rows of zeros: their own diagonal (the step keeps x(j) where f(j) = 0; a bound
  % row replaces it where f(j) is not).
  [i, j] = find(zero);
  Jq(i + (j - 1) * m + (j - 1) * m * n) = 1;
  d = -boxstep(q, Jq, x, xl, xu);
end

function [d, g, phi, A, have, mode] = nextdirection(w, d, g, phi, A, have, mode, r, x, xl, xu, ...
                                                    f, J, W, S, rho)
  % Moves the problems W (positions in r) on to their next direction: from the full
  % min/max step to the Newton direction of the transform (where that is finite and a
  % descent direction), from that to the regularised Gauss-Newton direction, from that
  % to -g; each made in the units of the method, returned in those of x. The transform,
  % its Jacobian and the merit's gradient are made once per problem and iteration (HAVE).
  mode(w) = mode(w) + 1;
  n = size(x, 2);
  fresh = w & ~have;
  if any(fresh)
    rw = r(fresh);
    if isempty(A)
      A = zeros(numel(r), n, n);
    end
    Wf = W(rw, :);
    Jy = J(rw, :, :) .* reshape(Wf, numel(rw), 1, n) ./ S(rw, :);
    [phi(fresh, :), A(fresh, :, :), g(fresh, :)] = merit(x(rw, :) ./ Wf, xl(rw, :) ./ Wf, ...
                                                        xu(rw, :) ./ Wf, f(rw, :) ./ S(rw, :), Jy);
    have(fresh) = true;
  end
  two = w & mode == 2;
  if any(two)
    d(two, :) = newtondir(phi(two, :), A(two, :, :), g(two, :), rho);
    mode(two & ~all(isfinite(d), 2)) = 3;
  end
  three = w & mode == 3;
  if any(three)
    d(three, :) = gaussnewton(phi(three, :), A(three, :, :), g(three, :));
    mode(three & ~all(isfinite(d), 2)) = 4;
  end
  four = w & mode == 4;
  d(four, :) = -g(four, :);
  d(w, :) = d(w, :) .* W(r(w), :);
end

function b = expandbound(b, m, n, name)
  % A bound for every problem: m-by-n as given, or one row or one value for all.
  if ~isa(b, 'double') || ~isreal(b) || issparse(b)
    error('boxsolve: %s must be a scalar, 1-by-n or m-by-n', name);
  end
  if any(isnan(b(:)))
    error('boxsolve: %s must not be NaN', name);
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
  maxit = 500;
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
        if ~isnumeric(value) || ~isscalar(value) || ~isreal(value) || ~(value > 0 && value < 1)
          error('boxsolve: Tol must be a positive scalar below 1');
        end
        tol = double(value);
      case 'maxiter'
        if ~isnumeric(value) || ~isscalar(value) || ~isreal(value) || ~(value >= 0) ...
            || ~isfinite(value) || value ~= floor(value)
          error('boxsolve: MaxIter must be a non-negative whole number');
        end
        maxit = double(value);
      otherwise
        error('boxsolve: unknown option %s', name);
    end
  end
end

function [f, J, ok] = evaluate(fun, x, rows, byrow, xall, n, fall)
  % FUN at the rows given of the batch: called with those rows alone and their numbers,
  % or with the whole batch, the other rows at their current points, where F must come
  % out as it did there before (FALL): else a row of F depends on other rows of X, and no
  % flag could be trusted. OK is false where f or J has an entry that is not finite.
  k = numel(rows);
  if byrow
    [f, J] = call(fun, x, rows);
    checkoutput(f, J, k, n);
  else
    xall(rows, :) = x;
    [f, J] = call(fun, xall);
    checkoutput(f, J, size(xall, 1), n);
    if ~isempty(fall)
      other = true(size(xall, 1), 1);
      other(rows) = false;
      if any(other)
        now = f(other, :);
        before = fall(other, :);
        if any(now(:) ~= before(:) & ~(isnan(now(:)) & isnan(before(:))))
          error('boxsolve: row i of F must depend on row i of X alone');
        end
      end
    end
    J = reshape(J, size(xall, 1), n, n);
    if k < size(xall, 1)
      f = f(rows, :);
      J = J(rows, :, :);
    end
  end
  J = reshape(J, k, n, n);
  if isfinite(sum(f(:)) + sum(J(:)))
    ok = true(k, 1);
  else
    ok = all(isfinite(f), 2) & all(all(isfinite(J), 3), 2);
  end
end

function [f, J] = call(fun, varargin)
  % FUN called for its two outputs; a FUN that returns only one, or a handle to no
  % function, is a wrong call of boxsolve, reported as such.
  try
    [f, J] = fun(varargin{:});
  catch err
    if ~isempty(strfind(err.message, 'element number 2 undefined in return list')) ...
        || ~isempty(strfind(err.message, 'called with too many outputs'))
      error('boxsolve: FUN must return two outputs, F and J (the values and the Jacobians)');
    end
    if ~isempty(strfind(err.message, 'invalid function handle'))
      error('boxsolve: FUN must name a function on the path (no function ''%s'')', func2str(fun));
    end
    rethrow(err);
  end
end

function checkoutput(f, J, k, n)
  if ~isa(f, 'double') || ~isreal(f) || issparse(f) || ndims(f) ~= 2 || size(f, 1) ~= k ...
      || size(f, 2) ~= n
    error('boxsolve: FUN must return F as a real full double matrix of the size of X');
  end
  if ~isa(J, 'double') || ~isreal(J) || issparse(J) || numel(J) ~= k * n * n
    error('boxsolve: FUN must return J as a real full double array of m*n*n elements');
  end
end

function res = residual(x, xl, xu, f, J, fixed, base, ok)
  % The stopping rule's residual: the largest over the components j of
  %   |mid((XL(j) - x(j))/w(j), (XU(j) - x(j))/w(j), f(j)/s(j))|,
  % each component in its own scale: w(j) = min(|x(j)|, XU(j) - XL(j)), at least BASE
  % (eps times the largest magnitude of the start and the bounds), and s(j)
  % the largest |J(j,k)|*w(k) over the components k that are not fixed. A fixed
  % component counts 0 (x is in the box, so both bound terms are 0), as does f(j) = 0;
  % a zero row of J with f(j) not 0 makes f(j)/s(j) infinite. NaN where f or J is not
  % finite (OK false).
  [m, n] = size(x);
  if any(fixed(:))
    free = ~fixed;
  else
    free = 1;
  end
  w = max(min(abs(x), xu - xl), base);
  s = max(abs(J) .* reshape(w .* free, m, 1, n), [], 3);
  q = f ./ s;
  q(f == 0) = 0;
  % Where w is 0 (x(j) = 0, and the start and bounds of the problem all 0 or infinite)
  % the bound terms are 0 or infinite whatever it is divided by.
  w(w == 0) = 1;
  res = max(abs(min(max(q, (xl - x) ./ w), (xu - x) ./ w)), [], 2);
  res(~ok) = NaN;
end

function S = rowscale(f, J, W, fixed)
  % The row scales of the method: the largest |J(j,k)|*W(k) over the components k that
  % are not fixed, where positive and finite; a zero row takes the largest of its
  % problem, and a problem with a zero Jacobian the largest value of f (or 1).
  [m, n] = size(f);
  S = max(abs(J) .* reshape(W .* ~fixed, m, 1, n), [], 3);
  S(~isfinite(S)) = 0;
  big = max(S, [], 2);
  zero = big == 0;
  big(zero) = max(abs(f(zero, :)), [], 2);
  big(~(big > 0) | ~isfinite(big)) = 1;
  S = S + (S == 0) .* big;
end

function psi = meritvalue(x, xl, xu, q)
  phi = boxsmooth(x, xl, xu, q);
  pair = isnan(phi);
  if any(pair(:))
    phi(pair & boxclip(x, xl, xu, q) == 0) = 0;
  end
  psi = 0.5 * sum(phi .^ 2, 2);
end

function [phi, A, g] = merit(x, xl, xu, q, Jq)
  % The transform phi, its Jacobian A = diag(G)*Jq - diag(H), and the merit's
  % gradient A'*phi. At a zero pair (f = 0 at a bound, or a fixed variable) the transform's
  % derivative has no value; G = 0, H = 1 there, the row of the bound, is an element of
  % its generalised Jacobian.
  [m, n] = size(x);
  [phi, G, H] = boxsmooth(x, xl, xu, q);
  pair = isnan(phi) | isnan(G) | isnan(H);
  if any(pair(:))
    phi(pair & boxclip(x, xl, xu, q) == 0) = 0;
    G(pair) = 0;
    H(pair) = 1;
  end
  A = G .* Jq;
  diagonal = (1:m)' + (0:n - 1) * (m + m * n);
  A(diagonal) = A(diagonal) - H;
  g = reshape(sum(A .* phi, 2), m, n);
end

function d = newtondir(phi, A, g, rho)
  % The Newton direction of the transform; rows where it is not finite or fails the
  % descent test g'*d <= -rho*norm(d)^2.1 come back as NaN.
  % A row of A that is zero where phi is 0 (f = 0 with a zero Jacobian row, away from
  % its bounds) asks for no move of its component: its diagonal is made 1.
  [m, n] = size(phi);
  zero = reshape(all(A == 0, 3), m, n) & phi == 0;
  if any(zero(:))
    [i, j] = find(zero);
    A(i + (j - 1) * m + (j - 1) * m * n) = 1;
  end
  d = -batchsolve(phi, A);
  nd = sqrt(sum(d .^ 2, 2));
  bad = ~(all(isfinite(d), 2) & sum(g .* d, 2) <= -rho * nd .^ 2.1);
  d(bad, :) = NaN;
end

function d = gaussnewton(phi, A, g)
  % The regularised Gauss-Newton (Levenberg-Marquardt) direction of the merit,
  % (A'*A + mu*I)*d = -g with mu = norm(phi): a descent direction wherever g is not
  % zero, also where A is singular, and one that still converges to a point of a set
  % of solutions that is not isolated. Rows where it is not finite come back as NaN.
  [m, n] = size(phi);
  AA = zeros(m, n, n);
  for j = 1:n
    aj = reshape(A(:, j, :), m, n);
    AA = AA + aj .* reshape(aj, m, 1, n);
  end
  diagonal = (1:m)' + (0:n - 1) * (m + m * n);
  mu = sqrt(sum(phi .^ 2, 2));
  AA(diagonal) = AA(diagonal) + mu;
  d = -batchsolve(g, AA);
  d(~all(isfinite(d), 2), :) = NaN;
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
%! % Minimising 0.5*x'*Q*x - c'*x: the answer agrees with qp, also with FUN given only
%! % the rows still running.
%! fun2 = @(x, i) deal(c(i, :) - x * Q, repmat(reshape(-Q, 1, 2, 2), numel(i), 1));
%! x2 = boxsolve(fun2, 0.5 * ones(3, 2), 0, 1);
%! for i = 1:3
%!   want = qp([0; 0], Q, -c(i, :)', [], [], [0; 0], [1; 1]);
%!   assert(boxsolve(@(x) deal(c(i, :) - x * Q, -Q), [0.5 0.5], 0, 1), want', 1e-12);
%!   assert(x2(i, :), want', 1e-12);
%! end
%!error <FUN, X0, XL and XU must be given> boxsolve(fun, 1, 0)
%!error <Form must be 'minmax' or 'smooth'> boxsolve(fun, 0.5 * ones(3, 2), 0, 1, 'Form', 'fb')
%!error <XL must not exceed XU> boxsolve(fun, 0.5 * ones(3, 2), 1, 0)
%!demo
%! % Three bound-constrained quadratic programs, min 0.5*x'*Q*x - c'*x over [0, 1]^2,
%! % one per row of c, solved at once.
%! Q = [2 1; 1 2];  c = [3 -1; 1 1; -2 4];
%! fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));
%! [x, res, flag] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1)
