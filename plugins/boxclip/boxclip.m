%BOXCLIP  Function values clipped to their bounds, and the bounded Newton step.
%
%   PHI = boxclip(X, XL, XU, FX) clips the function values FX of a batch of
%   box-constrained problems against their bounds:  PHI = min(max(FX, XL - X), XU - X),
%   element by element (see the rule below for ties, NaN and crossed bounds).
%   PHI = boxclip(X, XL, XU, FX, J) does the same; J is not read.
%   [PHI, S] = boxclip(X, XL, XU, FX, J) also returns the Newton step S of every problem
%   for the equation PHI = 0. Taken in full, step after step (X = X + S), it can cycle
%   between active sets for ever, even on a convex quadratic program: damp it with a
%   line search on norm(PHI), as in the example below, or call BOXSOLVE.
%
%   What it is for. A box-constrained (or mixed complementarity) problem asks for x with
%   XL <= x <= XU such that every component j satisfies one of
%     XL(j) < x(j) < XU(j)  and  f(j) = 0,
%     x(j) = XL(j)          and  f(j) <= 0,
%     x(j) = XU(j)          and  f(j) >= 0.
%   These are exactly the zeros of PHI, so norm(PHI) measures how far x is from a
%   solution, and S is the step of Newton's method on PHI: for a clipped component the
%   Newton row is that of its bound (-1 on the diagonal), for the others the Jacobian row
%   of f. S is minus the result of BOXSTEP on the same data.
%
%   Sign of f. To minimise q(x) over the box, pass f = -grad q(x) and its Jacobian (for
%   q = 0.5*x'*Q*x - c'*x, f = c - Q*x and J = -Q): the conditions above are then those
%   of a minimiser. With +grad q the same steps lead to wrong answers without a warning.
%
%   Inputs, in batch layout (row i belongs to problem i):
%     X   m-by-n   the points: X(i, j) is component j of problem i. m and n are taken
%                  from X.
%     XL  m*n elements of any shape, read by linear position as X is: lower bounds
%                  (-Inf for none).
%     XU  as XL: upper bounds (Inf for none).
%     FX  as XL: function values.
%     J   m*n*n elements of any shape: the Jacobians, entry (j, k) of problem i (the
%                  derivative of f_j with respect to x_k) at J(i, j, k), that is element
%                  i + j*m + k*m*n (0-based) of J(:).
%   Outputs:
%     PHI  the clipped values, in the shape of FX (element p matches element p of X,
%          XL and XU).
%     S    m-by-n: row i is the Newton step of problem i.
%
%   The rule, element by element with dl = XL - X and du = XU - X: FX <= dl (or FX or dl
%   is NaN) gives dl; otherwise FX >= du gives du; otherwise FX. Ties go to the bound.
%   With crossed bounds (XL > XU) every FX above dl gives du. Infinite bounds are never
%   active. The Jacobian rows of clipped components are not read. Each system is solved
%   by Gaussian elimination with row equilibration and partial pivoting; results are
%   fixed to the last bit by the order of operations.
%
%   Singular systems. When a pivot column has no nonzero candidate, the warning
%     Backslash: Matrix is singular to working precision.
%   is issued once for that problem and row i of S is -Inf; PHI is complete. A zero last
%   pivot and NaN or Inf entries are not reported: they show as Inf or NaN in S, so
%   any(~isfinite(S), 2) finds every problem whose system failed. The warning has no
%   identifier; to silence it around one call and restore every warning afterwards:
%     ws = warning('off', 'all');  [PHI, S] = boxclip(X, XL, XU, FX, J);  warning(ws);
%
%   Complex inputs are accepted without a word and only their real parts are read; PHI
%   and S hold real results.
%
%   Memory. In step mode one call takes two blocks of scratch from the host allocator,
%   16*n*n and 16*n doubles, and frees them before it returns; every problem reuses them, so
%   no allocation happens per problem. Up to 16 systems are built and solved side by side,
%   as in batchsolve, with the same operations in the same order as one problem alone.
%
%   Errors (in the order they are checked):
%     Four or five arguments must be passed             fewer than 4 or more than 5 inputs
%     BatchSolve produces at most two outputs           more than two outputs requested
%     Input arguments of inproper type                  X or XL not double, or sparse
%     Must pass a Jacobian to compute the newton step   two outputs but no J
%     xl is of improper size                            numel(XL) differs from m*n
%     xu is of improper size                            numel(XU) differs from m*n
%     fx is of improper size                            numel(FX) differs from m*n
%     Input arguments of inproper type                  XU or FX not double, or sparse
%   and, with two outputs only:
%     Inputs are not compatible                         numel(J) differs from m*n*n
%     Input arguments of inproper type                  J not double, or sparse
%
%   Example: minimise q(x) = 0.5*x'*Q*x - c'*x over 0 <= x <= 1 for three problems at
%   once, one per row of c. Each step is halved, per problem, until norm(PHI) falls by
%   the factor 1 - 1e-4*t; the full step alone makes problems 1 and 2 cycle for ever.
%     Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];  m = 3;
%     f = @(x) c - x * Q;                        % f = -grad q, one problem per row
%     J = repmat(reshape(-Q, 1, 2, 2), m, 1);   % its Jacobian -Q, in batch layout
%     xl = zeros(m, 2);  xu = ones(m, 2);
%     res = @(x) sqrt(sum(boxclip(x, xl, xu, f(x)) .^ 2, 2));  % norm(PHI) per problem
%     x = 0.5 * ones(m, 2);
%     for it = 1:30
%       [phi, s] = boxclip(x, xl, xu, f(x), J);
%       r = sqrt(sum(phi .^ 2, 2));
%       t = ones(m, 1);
%       while true
%         k = res(x + t .* s) > (1 - 1e-4 * t) .* r;
%         if ~any(k), break; end
%         t(k) = t(k) / 2;
%       end
%       x = x + t .* s;
%     end
%     x        % [0 0.2; 1 0.1; 0.5 0]
%   BOXSOLVE runs the same method with stopping tests and a flag per problem:
%     [xs, ~, flag] = boxsolve(@(x) deal(f(x), J), 0.5 * ones(m, 2), 0, 1)  % the same x
%
%   See also BOXSOLVE, BOXSTEP, BOXSMOOTH, BATCHSOLVE.
