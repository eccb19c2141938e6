%BOXSMOOTH  Fischer-Burmeister transform of box-constrained function values.
%
%   PHI = boxsmooth(X, XL, XU, FX) transforms the function values FX of a box-constrained
%   problem at the point X, element by element, into
%     PHI = fbminus(fbplus(FX, XL - X), XU - X),
%   with the pair functions  fbplus(u, v) = u + v + sqrt(u^2 + v^2)  and
%   fbminus(u, v) = u + v - sqrt(u^2 + v^2). An infinite lower bound drops the inner
%   stage (its result is FX itself), an infinite upper bound the outer stage.
%   [PHI, G] = boxsmooth(...) also returns G = dPHI/dFX.
%   [PHI, G, H] = boxsmooth(...) also returns H = dPHI/dXL + dPHI/dXU, which is minus the
%   derivative of PHI with respect to X through the bound differences.
%
%   What it is for. A box-constrained (or mixed complementarity) problem asks for x with
%   XL <= x <= XU such that every component j satisfies one of
%     XL(j) < x(j) < XU(j)  and  f(j) = 0,
%     x(j) = XL(j)          and  f(j) <= 0,
%     x(j) = XU(j)          and  f(j) >= 0.
%   These are exactly the zeros of PHI. Unlike the min/max form of BOXCLIP, PHI is smooth
%   except where a pair is (0, 0), so Newton's method applies to it (semismooth Newton):
%   the Jacobian of PHI along f(x) with Jacobian Jf is
%     diag(G) * Jf - diag(H),
%   and the step solves that system for -PHI (BATCHSOLVE solves it for a whole batch).
%   Taken in full, step after step, it need not converge: damp it with a line search on
%   norm(PHI), or call BOXSOLVE with 'Form', 'smooth', which does that for a whole batch.
%
%   Sign of f. To minimise q(x) over the box, pass f = -grad q(x) (for
%   q = 0.5*x'*Q*x - c'*x, f = c - Q*x): the conditions above are then those of a
%   minimiser. With +grad q the zeros of PHI are wrong answers, and nothing says so.
%
%   Inputs, read by linear position p:
%     X   double array of any shape, N = numel(X) elements: the point.
%     XL  N elements, or one element that serves every position: lower bounds (-Inf for
%         none).
%     XU  N elements, or one element: upper bounds (Inf for none).
%     FX  N elements: function values.
%   Outputs, each in the shape of FX, made only when requested: PHI, G, H as above.
%
%   Each pair is evaluated in scaled form, divided by its argument of larger magnitude,
%   so no square is formed and the cancelling sign loses no digits. Results are fixed to
%   the last bit by the order of operations. Nothing is reported: a zero pair (FX = 0 at
%   X = XL, or a zero inner result at X = XU) gives NaN in every output of that element,
%   and NaN or Inf inputs give NaN or Inf. Any infinite bound is absent, +Inf for XL and
%   -Inf for XU included.
%
%   Range. PHI is within a few units in the last place of the exact transform (measured:
%   relative error below 1e-15 on random elements) while every nonzero |X|, |FX|,
%   |XL - X| and |XU - X| lies between 1e-154 and 1e154. Outside that range two things
%   go wrong, without a word:
%     - a bound difference XL - X or XU - X that overflows gives NaN:
%       boxsmooth(-1e308, -Inf, 1e308, 1) is NaN, where the transform is 1;
%     - in a pair whose smaller magnitude is below realmin (2.2e-308) times the larger,
%       the smaller one loses its digits: boxsmooth(0, -1e300, Inf, 1e-30) is 0, where
%       the transform is 1e-30 (the absolute error stays below realmin times the larger).
%   Scale the problem (x, the bounds and f) into the range where that matters.
%
%   A complex input is accepted without a word and read by its real part; the outputs
%   hold real results.
%
%   Errors (in the order they are checked):
%     4 input arguments must be passed                 not exactly four inputs
%     All inputs must be full matrices                 an input not double, or sparse
%     Only three output arguments are produced         more than three outputs requested
%     Lower bound matrix is improperly specified       numel(XL) neither N nor 1
%     Upper bound matrix is improperly specified       numel(XU) neither N nor 1
%     Function value matrix is improperly specified    numel(FX) differs from N
%
%   Example: the transform near a solution, and semismooth Newton by BOXSOLVE.
%     [phi, g, h] = boxsmooth([0 0.5 1], 0, 1, [-2 0 3])   % three solutions: phi = 0
%     % minimise q(x) = 0.5*x'*Q*x - c'*x over 0 <= x <= 1, three problems (rows of c):
%     Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];
%     fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));  % f = -grad q, J
%     [x, res, flag] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1, 'Form', 'smooth')
%     % x = [0 0.2; 1 0.1; 0.5 0] to within 1e-12, flag = [1; 1; 1]
%
%   See also BOXSOLVE, BOXCLIP, BOXSTEP, BATCHSOLVE.
