%BOXCLIP  Function values clipped to their bounds, and the bounded Newton step.
%
%   PHI = boxclip(X, XL, XU, FX) clips the function values FX of a batch of
%   box-constrained problems against their bounds:  PHI = min(max(FX, XL - X), XU - X),
%   element by element (see the rule below for ties, NaN and crossed bounds).
%   PHI = boxclip(X, XL, XU, FX, J) does the same; J is not read.
%   [PHI, S] = boxclip(X, XL, XU, FX, J) also returns the Newton step S of every problem
%   for the equation PHI = 0:  X = X + S  is one iteration of Newton's method.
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
%   pivot and NaN or Inf entries are not reported: they show as Inf or NaN in S.
%
%   Complex X and XL are accepted and only their real parts are read. A complex FX is
%   read by its real part too; PHI holds real results (its imaginary part is zero).
%
%   Memory. In step mode one call takes two blocks of scratch from the host allocator,
%   8*n*n and 8*n doubles, and frees them before it returns; every problem reuses them, so
%   no allocation happens per problem. Up to 8 systems are built and solved side by side,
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
%   Example: three problems at once (one per row), x in [0, 1]^2,
%   f(x) = [a - x1 - x1^3 + 0.5*x2, 1 - 2*x2 + x1*x2 - 0.2*x1] with a = -1, 0.5, 3.
%     a  = [-1; 0.5; 3];
%     f  = @(x) [a - x(:,1) - x(:,1).^3 + 0.5*x(:,2), 1 - 2*x(:,2) + x(:,1).*x(:,2) - 0.2*x(:,1)];
%     Jf = @(x) reshape([-1 - 3*x(:,1).^2, x(:,2) - 0.2, 0.5*ones(3,1), x(:,1) - 2], 3, 2, 2);
%     x = 0.5 * ones(3, 2);  xl = zeros(3, 2);  xu = ones(3, 2);
%     for it = 1:6
%       [phi, s] = boxclip(x, xl, xu, f(x), Jf(x));
%       fprintf('%d  %.1e\n', it, max(abs(phi(:))));  % the residual falls to 1e-16
%       x = x + s;
%     end
%
%   See also BOXSTEP, BOXSMOOTH, BATCHSOLVE.
