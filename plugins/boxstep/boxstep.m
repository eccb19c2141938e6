%BOXSTEP  Bounded Newton systems of many box-constrained problems, solved in one call.
%
%   D = boxstep(FX, J, X, XL, XU) builds and solves, for each of m problems of dimension
%   n, the Newton system of the box-constrained equation at the point X. The Newton step
%   is -D. Taken in full, step after step (X = X - boxstep(...)), it can cycle between
%   active sets for ever, even on a convex quadratic program: damp it with a line search
%   on norm(phi), as in the example below, or call BOXSOLVE, which safeguards it for a whole
%   batch and says which problems it solved.
%
%   What it is for. A box-constrained (or mixed complementarity) problem asks for x with
%   XL <= x <= XU such that every component j satisfies one of
%     XL(j) < x(j) < XU(j)  and  f(j) = 0,
%     x(j) = XL(j)          and  f(j) <= 0,
%     x(j) = XU(j)          and  f(j) >= 0.
%   These are exactly the zeros of  phi = min(max(f, XL - x), XU - x), component by
%   component. Where f lies between the bound differences phi is f, and the Newton row is
%   the Jacobian row of f; where it is clipped, phi is the bound difference XL - x or
%   XU - x, and the Newton row is that of a bound (-1 on the diagonal). boxstep solves
%   M * d = phi with that matrix M for every problem. Infinite bounds are never active,
%   so with XL = -Inf and XU = Inf it solves J * d = f: a plain Newton step.
%
%   Sign of f. To minimise q(x) over the box, pass f = -grad q(x) and its Jacobian (for
%   q = 0.5*x'*Q*x - c'*x, f = c - Q*x and J = -Q): the conditions above are then those
%   of a minimiser. With +grad q the same steps lead to wrong answers without a warning.
%
%   Inputs, in batch layout (row i belongs to problem i):
%     FX  m-by-n   function values: FX(i, j) is f_j at the point of problem i.
%                  m and n are taken from FX.
%     J   m*n*n elements of any shape: the Jacobians, entry (j, k) of problem i (the
%                  derivative of f_j with respect to x_k) at J(i, j, k), that is element
%                  i + j*m + k*m*n (0-based) of J(:). An m-by-n-by-n array and an
%                  m-by-(n*n) matrix with the same elements are the same batch.
%     X   m*n elements read as an m-by-n batch (element i + j*m of X(:)): the points.
%     XL  as X: the lower bounds (-Inf for none).
%     XU  as X: the upper bounds (Inf for none).
%   Output:
%     D   m-by-n: row i is d_i = M_i \ phi_i for problem i (the Newton step is -D).
%
%   The rule, component by component with dl = XL - x and du = XU - x: f <= dl (or f or
%   dl is NaN) clips to the lower bound, phi = dl; otherwise f >= du clips to the upper
%   bound, phi = du; otherwise phi = f. Ties go to the bound. With crossed bounds
%   (XL > XU) every f above dl clips to the upper bound. The Jacobian rows of clipped
%   components are not read. Each system is solved by Gaussian elimination with row
%   equilibration and partial pivoting; results are fixed to the last bit by the order of
%   operations.
%
%   Singular systems. When a pivot column has no candidate that is nonzero and not NaN
%   (a first column of zeros, of NaN, or of both), the warning
%     Backslash: Matrix is singular to working precision.
%   is issued once for that problem and row i of D is +Inf; the other problems are solved
%   as usual. A zero last pivot and other NaN or Inf entries are not reported: they show as Inf
%   or NaN in D, so any(~isfinite(D), 2) finds every problem whose system failed. The
%   warning has no identifier; to silence it around one call and restore every warning
%   as it was afterwards:
%     ws = warning('off', 'all');  D = boxstep(FX, J, X, XL, XU);  warning(ws);
%
%   Complex inputs are accepted without a word; only their real parts are read.
%
%   Memory. Up to 16 systems are built and solved side by side, as in batchsolve, with the
%   same operations in the same order as one problem alone, and with the same scratch: sized
%   by what the call uses, taken once per call and freed before it returns.
%
%   Errors (in the order they are checked):
%     Five arguments must be passed          not exactly five inputs
%     BatchSolve produces only one output    more than one output requested
%     Input arguments of inproper type       FX or J not double, or sparse
%     Inputs are not compatible              numel(J) differs from m*n*n
%     x is of improper size                  numel(X) differs from m*n
%     xl is of improper size                 numel(XL) differs from m*n
%     xu is of improper size                 numel(XU) differs from m*n
%     Input arguments of inproper type       X, XL or XU not double, or sparse
%
%   Example: minimise q(x) = 0.5*x'*Q*x - c'*x over 0 <= x <= 1 for three problems at
%   once, one per row of c, by Newton steps halved per problem until norm(phi) falls.
%     Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];  m = 3;
%     f = @(x) c - x * Q;                        % f = -grad q, one problem per row
%     J = repmat(reshape(-Q, 1, 2, 2), m, 1);   % its Jacobian -Q, in batch layout
%     xl = zeros(m, 2);  xu = ones(m, 2);
%     res = @(x) sqrt(sum(boxclip(x, xl, xu, f(x)) .^ 2, 2));  % norm(phi) per problem
%     x = 0.5 * ones(m, 2);
%     for it = 1:30
%       s = -boxstep(f(x), J, x, xl, xu);
%       t = ones(m, 1);
%       while true
%         k = res(x + t .* s) > (1 - 1e-4 * t) .* res(x);
%         if ~any(k), break; end
%         t(k) = t(k) / 2;
%       end
%       x = x + t .* s;
%     end
%     x        % [0 0.2; 1 0.1; 0.5 0]
%   Without the halving (t = 1 throughout) problems 1 and 2 never converge: their x2
%   jumps between 0 and 1 for ever. BOXSOLVE takes safeguarded steps of this kind:
%     xs = boxsolve(@(x) deal(f(x), J), 0.5 * ones(m, 2), 0, 1)     % the same x
%
%   See also BOXSOLVE, BOXCLIP, BOXSMOOTH, BATCHSOLVE.
%   Also in numplug: PAGESOLVE, GAUSSPROB, GAUSSQUANT, SERIESMATRIX, SERIESSUM, GRAMPACK,
%   TRIFILL, SERIESFIT, SERIESNODES; help numplug lists them all.

%!demo
%! % One call, three problems of dimension 1 (x = 0 in [-1, 1], f(x) = f0 + 2*x): below,
%! % inside and above the bounds. x - D is the Newton point of each.
%! f0 = [-5; 0.6; 5];
%! D = boxstep(f0, [2; 2; 2], zeros(3, 1), -ones(3, 1), ones(3, 1));
%! x_new = 0 - D                      % -1 (lower bound), -0.3 (zero of f), 1 (upper bound)

%!demo
%! % Full Newton steps can cycle for ever, even on convex quadratic programs: three of
%! % them, minimise 0.5*x'*Q*x - c'*x over [0, 1]^2 (f = c - x*Q). x2 of problems 1 and 2
%! % jumps between 0 and 1; boxsolve damps the steps and converges on all three.
%! Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];  m = 3;
%! f = @(x) c - x * Q;
%! J = repmat(reshape(-Q, 1, 2, 2), m, 1);
%! x = 0.5 * ones(m, 2);
%! for it = 1:6
%!   x = x - boxstep(f(x), J, x, zeros(m, 2), ones(m, 2));
%!   printf('full step %d: x2 = %s\n', it, mat2str(x(:, 2)', 2));
%! end
%! [x, res, flag] = boxsolve(@(x) deal(f(x), J), 0.5 * ones(m, 2), 0, 1)

%!test
%! % The example of the help text: the halved steps reach the minimisers, boxsolve finds
%! % them too, and without the halving problems 1 and 2 never converge, their x2 jumping
%! % between 0 and 1.
%! Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];  m = 3;
%! f = @(x) c - x * Q;
%! J = repmat(reshape(-Q, 1, 2, 2), m, 1);
%! xl = zeros(m, 2);  xu = ones(m, 2);
%! res = @(x) sqrt(sum(boxclip(x, xl, xu, f(x)) .^ 2, 2));
%! x = 0.5 * ones(m, 2);
%! for it = 1:30
%!   s = -boxstep(f(x), J, x, xl, xu);
%!   t = ones(m, 1);
%!   while true
%!     k = res(x + t .* s) > (1 - 1e-4 * t) .* res(x);
%!     if ~any(k), break; end
%!     t(k) = t(k) / 2;
%!   end
%!   x = x + t .* s;
%! end
%! want = [0 0.2; 1 0.1; 0.5 0];
%! assert(x, want, 1e-15);
%! xs = boxsolve(@(x) deal(f(x), J), 0.5 * ones(m, 2), 0, 1);
%! assert(xs, want, 1e-12);
%! x = 0.5 * ones(m, 2);
%! for it = 1:40
%!   x = x - boxstep(f(x), J, x, xl, xu);
%!   x2(it, :) = x(:, 2)';
%! end
%! assert(x(3, :), want(3, :));
%! tail = x2(end-9:end, 1:2);
%! assert(all(tail(:) == 0 | tail(:) == 1) && all(any(tail == 0) & any(tail == 1)));

%!function [fx, J, x, xl, xu] = box_batch(m, n)
%!  % A random batch of m problems of dimension n: bounds around x, some of them
%!  % infinite, and Jacobians made regular by a shifted diagonal.
%!  x = randn(m, n);
%!  xl = x - 1.5 * rand(m, n);
%!  xu = x + 1.5 * rand(m, n);
%!  xl(rand(m, n) < 0.15) = -Inf;
%!  xu(rand(m, n) < 0.15) = Inf;
%!  fx = 2 * randn(m, n);
%!  J = randn(m, n, n);
%!  for i = 1:m
%!    J(i, :, :) = reshape(J(i, :, :), n, n) + n * eye(n);
%!  end
%!endfunction

%!test
%! % Against Octave's own backslash on the clipped systems built here: components below,
%! % inside and above their bounds, some bounds infinite. Inputs 2 to 5 are read by
%! % position whatever their shape.
%! rand('state', 3);  randn('state', 3);
%! for n = [1 2 3 5]
%!   m = 30;
%!   [fx, J, x, xl, xu] = box_batch(m, n);
%!   D = boxstep(fx, J, x, xl, xu);
%!   assert(size(D), [m n]);
%!   lo = xl - x;
%!   hi = xu - x;
%!   phi = min(max(fx, lo), hi);
%!   atbound = fx <= lo | fx >= hi;
%!   assert(any(atbound(:)) && any(!atbound(:)));
%!   for i = 1:m
%!     M = reshape(J(i, :, :), n, n);
%!     b = atbound(i, :);
%!     M(b, :) = 0;
%!     M(b, b) = -eye(nnz(b));
%!     d = M \ phi(i, :)';
%!     assert(D(i, :)', d, 1e-12 * max(1, norm(d)));
%!   end
%!   assert(boxstep(fx, reshape(J, m, n * n), x(:), xl(:)', reshape(xu, n, m)), D);
%! end

%!test
%! % Worked examples: below the lower bound d = 1; ties go to the bound; a NaN f is the
%! % lower case; with every component at a bound d = -phi.
%! assert(boxstep(-5, 3, 0, -1, 1), 1);
%! assert(boxstep([-1 1 NaN], nan(1, 9), [0 0 0.5], [-1 -1 -1], [1 1 1]), [1 -1 1.5]);
%! assert(boxstep(0.5, 2, 0, -Inf, Inf), 0.25);
%! assert(boxstep(2, 7, 0, 1, -1), 1);             % crossed bounds: upper case, phi = -1

%!test
%! % A singular system: one warning, its row +Inf, the other problem solved.
%! J = zeros(2, 2, 2);
%! J(1, :, :) = [0 1; 0 2];
%! warning('on', 'all', 'local');  warning('off', 'quiet', 'local');   % shown, whatever the settings
%! out = evalc('D = boxstep([1 1; -5 -5], J, zeros(2), [-Inf -Inf; -1 -2], [Inf Inf; 1 1]);');
%! assert(numel(strfind(out, 'warning: Backslash: Matrix is singular to working precision.')), 1);
%! assert(D, [Inf Inf; 1 2]);

%!test
%! % Empty batches keep their shape; complex inputs are read by their real parts.
%! assert(size(boxstep(zeros(0, 3), [], zeros(0, 3), zeros(0, 3), zeros(0, 3))), [0 3]);
%! assert(size(boxstep(zeros(4, 0), [], zeros(4, 0), zeros(4, 0), zeros(4, 0))), [4 0]);
%! assert(size(boxstep(zeros(0, 2^40), [], [], [], [])), [0 2^40]);
%! assert(boxstep(complex(-5, 9), complex(3, 1), complex(0, 4), -1, 1), 1);

%!test
%! % A call with no output still sets ans.
%! clear ans;
%! boxstep(0.5, 2, 0, -1, 1);
%! assert(ans, 0.25);

%  Messages, in the order the checks run.
%!shared a, j
%! a = ones(2, 2);  j = ones(2, 2, 2);
%!error <^boxstep: Five arguments must be passed$> d = boxstep()
%!error <^boxstep: Five arguments must be passed$> d = boxstep(a, j, a, a)
%!error <^boxstep: BatchSolve produces only one output$> [d, e] = boxstep(a, j, a, a, a)
%!error <^boxstep: Input arguments of inproper type$> d = boxstep('ab', j, a, a, a)
%!error <^boxstep: Input arguments of inproper type$> d = boxstep(a, single(j), a, a, a)
%!error <^boxstep: Input arguments of inproper type$> d = boxstep(a, sparse(ones(2, 4)), a, a, a)
%!error <^boxstep: Inputs are not compatible$> d = boxstep(a, ones(2, 3), a, a, a)
%!error <^boxstep: Inputs are not compatible$> d = boxstep(zeros(1, 65536), [], 0, 0, 0)  % 65536^2 is 0 in 32 bits
%!error <^boxstep: x is of improper size$> d = boxstep(a, j, ones(1, 3), a, a)
%!error <^boxstep: xl is of improper size$> d = boxstep(a, j, a, 1, a)
%!error <^boxstep: xu is of improper size$> d = boxstep(a, j, a, a, [])
%  Inputs 3 to 5 must be full double arrays as well.
%!error <^boxstep: Input arguments of inproper type$> d = boxstep(a, j, int32(a), a, a)
%!error <^boxstep: Input arguments of inproper type$> d = boxstep(a, j, a, true(2), a)
%!error <^boxstep: Input arguments of inproper type$> d = boxstep(a, j, a, a, sparse(a))
%!error <^boxstep: Input arguments of inproper type$> d = boxstep(a, j, a, a, single(a))
