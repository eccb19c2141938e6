function [x, res, flag, iter] = boxsolve(fun, x0, xl, xu, varargin)
%BOXSOLVE  placeholder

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

  sigma = 1e-4;                 % sufficient decrease of the merit
  rho = 1e-8;                   % descent test on the Newton direction
  newtonhalvings = 10;          % halvings of a Newton step before the gradient takes over
  tmin = 2^-40;                 % shortest gradient step tried

  x = min(max(x0, xl), xu);
  xall = x;
  flag = zeros(m, 1);
  iter = zeros(m, 1);
  res = NaN(m, 1);
  r = (1:m)';
  [f, J, ok] = evaluate(fun, x, r, byrow, xall, n, []);
  if m == 0
    res = zeros(0, 1);
    return;
  end
  flag(~ok) = -2;
  res(r) = residual(x, xl, xu, f, J);
  % The fixed row scales of the merit: the largest Jacobian entry of each row at the
  % start, so that multiplying f and J by a constant changes no step.
  D = rowscale(f, J);

  for k = 0:maxit
    r = r(flag(r) == 0);
    if isempty(r)
      break;
    end
    % The stopping rule: RES at most Tol*max(1, largest |x|), and the min/max Newton step
    % of the row-scaled problem short (at most sqrt(Tol)*max(1, largest |x|)), not
    % finite (a singular system), or leading to a point that passes the residual test
    % too (as on a set of solutions that is not isolated).
    done = res(r) <= tol * max(1, max(abs(x(r, :)), [], 2));
    if any(done)
      c = r(done);
      [xd, long] = checkstep(x(c, :), xl(c, :), xu(c, :), f(c, :), J(c, :, :), tol);
      if any(long)
        e = c(long);
        [fd, Jd, fin] = evaluate(fun, xd(long, :), e, byrow, xall, n, f);
        resd = residual(xd(long, :), xl(e, :), xu(e, :), fd, Jd);
        long(long) = ~(fin & resd <= tol * max(1, max(abs(xd(long, :)), [], 2)));
      end
      done(done) = ~long;
    end
    flag(r(done)) = 1;
    r = r(~done);
    if isempty(r) || k == maxit
      break;
    end

    % Merit psi = 0.5*norm(phi)^2 of the row-scaled Fischer-Burmeister transform and its
    % gradient g. Directions, tried in turn per problem while each fails: the Newton
    % direction of the form (in the min/max form that of boxstep, then that of the
    % transform), kept only where finite and a descent direction of the merit, and
    % last the steepest descent direction -g.
    q = f(r, :) ./ D(r, :);
    Jq = J(r, :, :) ./ D(r, :);
    [phi, A, psi, g] = merit(x(r, :), xl(r, :), xu(r, :), q, Jq);
    mode = ones(numel(r), 1) + smooth;
    d = zeros(numel(r), n);
    if smooth
      d = newtondir(phi, A, [], [], [], [], [], g, rho);
    else
      d = newtondir([], [], q, Jq, x(r, :), xl(r, :), xu(r, :), g, rho);
      mode(~isfinite(d(:, 1))) = 2;
      w = mode == 2;
      d(w, :) = newtondir(phi(w, :), A(w, :, :), [], [], [], [], [], g(w, :), rho);
    end
    mode(~isfinite(d(:, 1))) = 3;
    d(mode == 3, :) = -g(mode == 3, :);

    % Projected backtracking: trial points are kept in the box; a Newton direction
    % halved newtonhalvings times without enough decrease gives way to the next one.
    t = ones(numel(r), 1);
    a = r;
    while ~isempty(a)
      xt = min(max(x(a, :) + t .* d, xl(a, :)), xu(a, :));
      [ft, Jt, fin] = evaluate(fun, xt, a, byrow, xall, n, f);
      pred = sum(g .* (xt - x(a, :)), 2);
      psit = Inf(numel(a), 1);
      psit(fin) = meritvalue(xt(fin, :), xl(a(fin), :), xu(a(fin), :), ft(fin, :) ./ D(a(fin), :));
      take = fin & pred < 0 & psit <= psi + sigma * pred & (mode > 1 | psit <= 0.1 * psi);
      b = a(take);
      x(b, :) = xt(take, :);
      xall(b, :) = xt(take, :);
      f(b, :) = ft(take, :);
      J(b, :, :) = Jt(take, :, :);
      iter(b) = iter(b) + 1;
      res(b) = residual(x(b, :), xl(b, :), xu(b, :), f(b, :), J(b, :, :));
      t = t / 2;
      swap = ~take & ((mode == 1 & t < 2^-0) | (mode == 2 & t < 2^-newtonhalvings));
      if any(swap)
        t(swap) = 1;
        mode(swap) = mode(swap) + 1;
        w = swap & mode == 2;
        if any(w)
          d(w, :) = newtondir(phi(w, :), A(w, :, :), [], [], [], [], [], g(w, :), rho);
          mode(w & ~isfinite(d(:, 1))) = 3;
        end
        w = swap & mode == 3;
        d(w, :) = -g(w, :);
      end
      fail = ~take & mode == 3 & t < tmin;
      if any(fail)
        % The steepest descent step found no decrease: a stationary point of the merit
        % over the box where its projected gradient vanishes, else a failed search.
        pg = x(a(fail), :) - min(max(x(a(fail), :) - g(fail, :), xl(a(fail), :)), xu(a(fail), :));
        size_g = max(max(abs(A(fail, :, :)), [], 3), [], 2) .* max(abs(phi(fail, :)), [], 2);
        stationary = max(abs(pg), [], 2) <= 1e-6 * size_g;
        flag(a(fail)) = -1 - 2 * stationary;
      end
      keep = ~take & ~fail;
      a = a(keep);
      d = d(keep, :);
      g = g(keep, :);
      t = t(keep);
      mode = mode(keep);
      psi = psi(keep);
      phi = phi(keep, :);
      A = A(keep, :, :);
    end
  end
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
    [f, J] = fun(x, rows);
    checkoutput(f, J, k, n);
  else
    xall(rows, :) = x;
    [f, J] = fun(xall);
    checkoutput(f, J, size(xall, 1), n);
    if ~isempty(fall)
      other = true(size(xall, 1), 1);
      other(rows) = false;
      if ~isequaln(f(other, :), fall(other, :))
        error('boxsolve: row i of F must depend on row i of X alone');
      end
    end
    J = reshape(J, size(xall, 1), n, n);
    f = f(rows, :);
    J = J(rows, :, :);
  end
  J = reshape(J, k, n, n);
  ok = all(isfinite(f), 2) & all(all(isfinite(J), 3), 2);
end

function checkoutput(f, J, k, n)
  if ~isa(f, 'double') || ~isreal(f) || issparse(f) || ~isequal(size(f), [k n])
    error('boxsolve: FUN must return F as a real full double matrix of the size of X');
  end
  if ~isa(J, 'double') || ~isreal(J) || issparse(J) || numel(J) ~= k * n * n
    error('boxsolve: FUN must return J as a real full double array of m*n*n elements');
  end
end

function res = residual(x, xl, xu, f, J)
  % The largest component of the natural residual of the row-scaled problem,
  % mid(xl - x, xu - x, f./s) with s the largest Jacobian entry of each row (a row of
  % zeros with f = 0 counts as solved). NaN where f or J is not finite.
  s = max(abs(J), [], 3);
  q = f ./ s;
  q(f == 0) = 0;
  res = max(abs(min(max(q, xl - x), xu - x)), [], 2);
  if isempty(res)
    return;
  end
  res(~(all(isfinite(f), 2) & all(isfinite(s), 2))) = NaN;
end

function D = rowscale(f, J)
  % Largest Jacobian entry of each row; a zero row takes the largest of its problem,
  % and a problem with a zero Jacobian the largest value of f (or 1).
  D = max(abs(J), [], 3);
  big = max(D, [], 2);
  zero = big == 0;
  big(zero) = max(abs(f(zero, :)), [], 2);
  big(~(big > 0) | ~isfinite(big)) = 1;
  D(~(D > 0) | ~isfinite(D)) = 0;
  D = D + (D == 0) .* big;
end

function psi = meritvalue(x, xl, xu, q)
  phi = boxsmooth(x, xl, xu, q);
  phi(isnan(phi) & boxclip(x, xl, xu, q) == 0) = 0;
  psi = 0.5 * sum(phi .^ 2, 2);
end

function [phi, A, psi, g] = merit(x, xl, xu, q, Jq)
  % The transform phi, its Jacobian A = diag(G)*Jq - diag(H), the merit and its gradient
  % A'*phi. At a zero pair (f = 0 at a bound, or a fixed variable) the transform's
  % derivative has no value; G = 0, H = 1 there, the row of the bound, is an element of
  % its generalised Jacobian.
  [m, n] = size(x);
  [phi, G, H] = boxsmooth(x, xl, xu, q);
  pair = isnan(phi) | isnan(G) | isnan(H);
  phi(pair & boxclip(x, xl, xu, q) == 0) = 0;
  G(pair) = 0;
  H(pair) = 1;
  A = G .* Jq;
  diagonal = repmat((1:m)', 1, n) + repmat((0:n - 1) * (m + m * n), m, 1);
  A(diagonal) = A(diagonal) - H;
  psi = 0.5 * sum(phi .^ 2, 2);
  g = reshape(sum(A .* phi, 2), m, n);
end

function d = newtondir(phi, A, q, Jq, x, xl, xu, g, rho)
  % A Newton direction, of the transform (from phi and A) or else of the min/max form
  % (boxstep on q, Jq), with singular-matrix warnings held back. Rows where it is not
  % finite or fails the descent test g'*d <= -rho*norm(d)^2.1 come back as NaN.
  state = warning('off', 'all');
  restore = onCleanup(@() warning(state));
  if ~isempty(phi) || isempty(q)
    d = -batchsolve(phi, A);
  else
    d = -boxstep(q, Jq, x, xl, xu);
  end
  nd = sqrt(sum(d .^ 2, 2));
  bad = ~(all(isfinite(d), 2) & sum(g .* d, 2) <= -rho * nd .^ 2.1);
  d(bad, :) = NaN;
end

function [xd, long] = checkstep(x, xl, xu, f, J, tol)
  % The min/max Newton step of the row-scaled problem from each x, the point in the box
  % it leads to, and whether it is finite and longer than sqrt(Tol)*max(1, largest |x|).
  s = max(abs(J), [], 3);
  s(s == 0) = 1;
  state = warning('off', 'all');
  restore = onCleanup(@() warning(state));
  d = boxstep(f ./ s, J ./ s, x, xl, xu);
  xd = min(max(x - d, xl), xu);
  big = max(abs(d), [], 2);
  long = isfinite(big) & big > sqrt(tol) * max(1, max(abs(x), [], 2));
end
