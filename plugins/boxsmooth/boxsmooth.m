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
%   except where a pair is (0, 0), so Newton's method applies to it directly (semismooth
%   Newton): the Jacobian of PHI along f(x) with Jacobian Jf is
%     diag(G) * Jf - diag(H),
%   and the step solves that system for -PHI.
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
%   so no square is formed: large and tiny values neither overflow nor underflow, and the
%   cancelling sign loses no digits. Results are fixed to the last bit by the order of
%   operations. Nothing is reported: a zero pair (FX = 0 at X = XL, or a zero inner
%   result at X = XU) gives NaN in every output of that element, and NaN or Inf inputs
%   give NaN or Inf. Any infinite bound is absent, +Inf for XL and -Inf for XU included.
%
%   A complex input is read by its real part; the outputs hold real results (with a complex
%   FX their imaginary parts are zero).
%
%   Errors (in the order they are checked):
%     4 input arguments must be passed                 not exactly four inputs
%     All inputs must be full matrices                 an input not double, or sparse
%     Only three output arguments are produced         more than three outputs requested
%     Lower bound matrix is improperly specified       numel(XL) neither N nor 1
%     Upper bound matrix is improperly specified       numel(XU) neither N nor 1
%     Function value matrix is improperly specified    numel(FX) differs from N
%
%   Example: semismooth Newton on one problem, x in [0, 1]^2,
%   f(x) = [-1 - x1 - x1^3 + 0.5*x2, 1 - 2*x2 + x1*x2 - 0.2*x1].
%     f  = @(x) [-1 - x(1) - x(1)^3 + 0.5*x(2), 1 - 2*x(2) + x(1)*x(2) - 0.2*x(1)];
%     Jf = @(x) [-1 - 3*x(1)^2, 0.5; x(2) - 0.2, -2 + x(1)];
%     x = [0.5 0.5];
%     for it = 1:8
%       [phi, g, h] = boxsmooth(x, 0, 1, f(x));
%       x = x - ((diag(g) * Jf(x) - diag(h)) \ phi')';
%     end
%     x        % [0 0.5], as BOXSTEP finds it
%
%   See also BOXCLIP, BOXSTEP, BATCHSOLVE.
