%BOXSTEP  Bounded Newton systems of many box-constrained problems, solved in one call.
%
%   D = boxstep(FX, J, X, XL, XU) builds and solves, for each of m problems of dimension
%   n, the Newton system of the box-constrained equation at the point X. The Newton step
%   is -D. Taken in full, step after step (X = X - boxstep(...)), it can cycle between
%   active sets for ever, even on a convex quadratic program: damp it with a line search
%   on norm(phi), as in the example below, or call BOXSOLVE, which does that for a whole
%   batch and says which problems converged.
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
%   Singular systems. When a pivot column has no nonzero candidate, the warning
%     Backslash: Matrix is singular to working precision.
%   is issued once for that problem and row i of D is +Inf; the other problems are solved
%   as usual. A zero last pivot and NaN or Inf entries are not reported: they show as Inf
%   or NaN in D, so any(~isfinite(D), 2) finds every problem whose system failed. The
%   warning has no identifier; to silence it around one call and restore every warning
%   as it was afterwards:
%     ws = warning('off', 'all');  D = boxstep(FX, J, X, XL, XU);  warning(ws);
%
%   Complex inputs are accepted without a word; only their real parts are read.
%
%   Memory. One call takes two blocks of scratch from the host allocator, 16*n*n and 16*n
%   doubles, and frees them before it returns; every problem reuses them, so no allocation
%   happens per problem. Up to 16 systems are built and solved side by side, as in
%   batchsolve, with the same operations in the same order as one problem alone.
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
%   jumps between 0 and 1 for ever. BOXSOLVE runs the same method with stopping tests:
%     xs = boxsolve(@(x) deal(f(x), J), 0.5 * ones(m, 2), 0, 1)     % the same x
%
%   See also BOXSOLVE, BOXCLIP, BOXSMOOTH, BATCHSOLVE.
