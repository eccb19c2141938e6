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
%   Singular systems. When a pivot column has no candidate that is nonzero and not NaN
%   (a first column of zeros, of NaN, or of both), the warning
%     Backslash: Matrix is singular to working precision.
%   is issued once for that problem and row i of S is -Inf; PHI is complete. A zero last
%   pivot and other NaN or Inf entries are not reported: they show as Inf or NaN in S, so
%   any(~isfinite(S), 2) finds every problem whose system failed. The warning has no
%   identifier; to silence it around one call and restore every warning afterwards:
%     ws = warning('off', 'all');  [PHI, S] = boxclip(X, XL, XU, FX, J);  warning(ws);
%
%   Complex inputs are accepted without a word and only their real parts are read; PHI
%   and S hold real results.
%
%   Memory. In step mode up to 16 systems are built and solved side by side, as in
%   batchsolve, with the same operations in the same order as one problem alone, and with
%   the same scratch: sized by what the call uses, taken once per call and freed before it
%   returns.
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
%   BOXSOLVE takes safeguarded steps of this kind, with a flag per problem:
%     [xs, ~, flag] = boxsolve(@(x) deal(f(x), J), 0.5 * ones(m, 2), 0, 1)  % the same x
%
%   See also BOXSOLVE, BOXSTEP, BOXSMOOTH, BATCHSOLVE.
%   Also in numplug: PAGESOLVE, GAUSSPROB, GAUSSQUANT, SERIESMATRIX, SERIESSUM, GRAMPACK,
%   TRIFILL, SERIESFIT, SERIESNODES; help numplug lists them all.

%!demo
%! % The clipping rule on one problem of dimension 4, x = 0 in [-1, 1]^4: function values
%! % below, inside, at and above the bounds (ties go to the bound).
%! fx = [-5 0.25 1 5];
%! phi = boxclip(zeros(1, 4), -ones(1, 4), ones(1, 4), fx)   % [-1 0.25 1 1]

%!demo
%! % Step mode on three problems of dimension 1 (x = 0 in [-1, 1], f(x) = f0 + 2*x):
%! % below, inside and above the bounds. x + S is the Newton point of each, the same
%! % as x - boxstep(...) on the same data.
%! f0 = [-5; 0.6; 5];
%! [phi, S] = boxclip(zeros(3, 1), -ones(3, 1), ones(3, 1), f0, [2; 2; 2]);
%! phi                                % the clipped values: -1, 0.6, 1
%! x_new = 0 + S                      % -1 (lower bound), -0.3 (zero of f), 1 (upper bound)

%!test
%! % The example of the help text: the halved steps reach the minimisers, and boxsolve
%! % finds them with a flag of 1 for every problem; the full step alone makes problems 1
%! % and 2 cycle.
%! Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];  m = 3;
%! f = @(x) c - x * Q;
%! J = repmat(reshape(-Q, 1, 2, 2), m, 1);
%! xl = zeros(m, 2);  xu = ones(m, 2);
%! res = @(x) sqrt(sum(boxclip(x, xl, xu, f(x)) .^ 2, 2));
%! x = 0.5 * ones(m, 2);
%! for it = 1:30
%!   [phi, s] = boxclip(x, xl, xu, f(x), J);
%!   r = sqrt(sum(phi .^ 2, 2));
%!   t = ones(m, 1);
%!   while true
%!     k = res(x + t .* s) > (1 - 1e-4 * t) .* r;
%!     if ~any(k), break; end
%!     t(k) = t(k) / 2;
%!   end
%!   x = x + t .* s;
%! end
%! want = [0 0.2; 1 0.1; 0.5 0];
%! assert(x, want, 1e-15);
%! [xs, ~, flag] = boxsolve(@(x) deal(f(x), J), 0.5 * ones(m, 2), 0, 1);
%! assert(xs, want, 1e-12);
%! assert(flag, [1; 1; 1]);
%! x = 0.5 * ones(m, 2);
%! for it = 1:40
%!   [phi, s] = boxclip(x, xl, xu, f(x), J);
%!   x = x + s;
%!   plain(it, :) = sqrt(sum(phi .^ 2, 2))';
%! end
%! assert(all(min(plain(end-9:end, 1:2)) > 0.1) && plain(end, 3) == 0);

%!test
%! % The step is minus boxstep's result on the same data, and the clipped values are the
%! % same in both modes and equal to the min/max rule; random batches with some bounds
%! % infinite.
%! rand('state', 4);  randn('state', 4);
%! m = 25;
%! for n = [1 2 4]
%!   x = randn(m, n);
%!   xl = x - 1.5 * rand(m, n);
%!   xu = x + 1.5 * rand(m, n);
%!   xl(rand(m, n) < 0.15) = -Inf;
%!   xu(rand(m, n) < 0.15) = Inf;
%!   fx = 2 * randn(m, n);
%!   J = randn(m, n * n);
%!   J(:, 1:n+1:end) += n;
%!   [P, S] = boxclip(x, xl, xu, fx, J);
%!   assert(S, -boxstep(fx, J, x, xl, xu));
%!   assert(P, min(max(fx, xl - x), xu - x));
%!   assert(boxclip(x, xl, xu, fx), P);
%!   assert(boxclip(x, xl, xu, fx, J), P);
%! end

%!test
%! % Worked examples, and the rule's ties, NaN and crossed bounds in both modes.
%! [p, s] = boxclip(0, -1, 1, 0.5, 2);
%! assert([p s], [0.5 -0.25]);
%! [p, s] = boxclip(0, -1, 1, -5, 2);
%! assert([p s], [-1 -1]);
%! want = [-1 1 -1.25 -1e300 1e300 -1];
%! args = {[0 0 0.25 0 0 0], [-1 -1 -1 -Inf -1 1], [1 1 1 1 Inf -1], [-1 1 NaN -1e300 1e300 2]};
%! assert(boxclip(args{:}), want);
%! [p, s] = boxclip(args{:}, eye(6)(:)');
%! assert(p, want);
%! assert(s, [-1 1 -1.25 1e300 -1e300 -1]);

%!test
%! % Output 1 has the shape of fx, output 2 the shape of x.
%! J = repmat(reshape(eye(3), 1, 3, 3), 2, 1, 1);
%! [p, s] = boxclip(zeros(2, 3), -ones(6, 1), ones(1, 6), [-5 0.25; 0.5 -0.25; 5 1], J);
%! assert(size(p), [3 2]);
%! assert(p, [-1 0.25; 0.5 -0.25; 1 1]);
%! assert(s, [-1 1 0.25; -0.5 -0.25 1]);

%!test
%! % In values mode the fifth input is ignored, whatever it is.
%! a = ones(2, 2);
%! assert(boxclip(0 * a, -2 * a, 2 * a, a, 'x'), a);
%! assert(boxclip(0 * a, -2 * a, 2 * a, a, sparse(7)), a);

%!test
%! % A singular system: one warning and a row of -Inf; output 1 complete.
%! J = zeros(2, 2, 2);
%! J(1, :, :) = [0 1; 0 2];
%! warning('on', 'all', 'local');  warning('off', 'quiet', 'local');   % shown, whatever the settings
%! out = evalc('[p, s] = boxclip(zeros(2), [-Inf -Inf; -1 -1], [Inf Inf; 1 1], [3 4; -5 5], J);');
%! assert(numel(strfind(out, 'warning: Backslash: Matrix is singular to working precision.')), 1);
%! assert(p, [3 4; -1 1]);
%! assert(s, [-Inf -Inf; -1 1]);

%!test
%! % A complex fx is read by its real part and gives real clipped values.
%! [p, s] = boxclip([0 0], [-1 -1], [1 1], complex([0.5 -5], [3 3]), [2 0 0 2]);
%! assert(isreal(p));
%! assert(p, [0.5 -1]);
%! assert(s, [-0.25 -1]);

%!test
%! % Empty batches keep their shape.
%! [p, s] = boxclip(zeros(0, 2^40), [], [], [], []);
%! assert(size(p), [0 0]);
%! assert(size(s), [0 2^40]);
%! [p, s] = boxclip(zeros(4, 0), [], [], zeros(4, 0), []);
%! assert(size(p), [4 0]);
%! assert(size(s), [4 0]);

%  Messages, in the order the checks run.
%!shared a, j
%! a = ones(2, 2);  j = ones(2, 2, 2);
%!error <^boxclip: Four or five arguments must be passed$> p = boxclip(a, a, a)
%!error <^boxclip: Four or five arguments must be passed$> p = boxclip(a, a, a, a, j, j)
%!error <^boxclip: BatchSolve produces at most two outputs$> [p, s, t] = boxclip(a, a, a, a, j)
%!error <^boxclip: Input arguments of inproper type$> p = boxclip(single(a), a, a, a)
%!error <^boxclip: Input arguments of inproper type$> p = boxclip(a, sparse(a), a, a)
%!error <^boxclip: Must pass a Jacobian to compute the newton step$> [p, s] = boxclip(a, a, a, a)
%!error <^boxclip: xl is of improper size$> p = boxclip(a, 1, a, a)
%!error <^boxclip: xu is of improper size$> [p, s] = boxclip(a, a, ones(1, 5), a, j)
%!error <^boxclip: fx is of improper size$> p = boxclip(a, a, a, [])
%  Inputs 3 to 5 must be full double arrays as well (the Jacobian only where it is read).
%!error <^boxclip: Input arguments of inproper type$> p = boxclip(a, a, ['ab'; 'cd'], a)
%!error <^boxclip: Input arguments of inproper type$> p = boxclip(a, a, a, int8(a))
%!error <^boxclip: Input arguments of inproper type$> [p, s] = boxclip(a, a, a, sparse(a), j)
%!error <^boxclip: Input arguments of inproper type$> [p, s] = boxclip(a, a, a, a, single(j))
%!error <^boxclip: Input arguments of inproper type$> [p, s] = boxclip(a, a, a, a, sparse(ones(2, 4)))
%  The Jacobian's element count is checked after output 1 exists.
%!error <^boxclip: Inputs are not compatible$> [p, s] = boxclip(a, a, a, a, ones(2, 3))
%!error <^boxclip: Inputs are not compatible$> [p, s] = boxclip(zeros(1, 65536), zeros(1, 65536), zeros(1, 65536), zeros(1, 65536), [])
