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

%!demo
%! % PHI is zero exactly where a component solves its box-constrained condition: inside
%! % the bounds with f = 0, at the lower bound with f <= 0, at the upper bound with f >= 0.
%! x  = [0.5  0   0   1   1    0.5];
%! fx = [0   -2   2   2  -2    1  ];
%! phi = boxsmooth(x, 0, 1, fx)       % zero, zero, nonzero, zero, nonzero, nonzero

%!demo
%! % Semismooth Newton on one problem, x in [0, 1]^2,
%! % f(x) = [-1 - x1 - x1^3 + 0.5*x2, 1 - 2*x2 + x1*x2 - 0.2*x1].
%! f  = @(x) [-1 - x(1) - x(1)^3 + 0.5*x(2), 1 - 2*x(2) + x(1)*x(2) - 0.2*x(1)];
%! Jf = @(x) [-1 - 3*x(1)^2, 0.5; x(2) - 0.2, -2 + x(1)];
%! x = [0.5 0.5];
%! for it = 1:8
%!   [phi, g, h] = boxsmooth(x, 0, 1, f(x));
%!   printf('iteration %d: norm(phi) %.1e\n', it, norm(phi));
%!   x = x - ((diag(g) * Jf(x) - diag(h)) \ phi')';
%! end
%! x

%!test
%! % The example of the help text: the same solution as boxstep finds.
%! f  = @(x) [-1 - x(1) - x(1)^3 + 0.5*x(2), 1 - 2*x(2) + x(1)*x(2) - 0.2*x(1)];
%! Jf = @(x) [-1 - 3*x(1)^2, 0.5; x(2) - 0.2, -2 + x(1)];
%! x = [0.5 0.5];
%! for it = 1:8
%!   [phi, g, h] = boxsmooth(x, 0, 1, f(x));
%!   x = x - ((diag(g) * Jf(x) - diag(h)) \ phi')';
%! end
%! assert(x, [0 0.5], 1e-15);
%! y = [0.5 0.5];
%! for it = 1:5
%!   y = y - boxstep(f(y), reshape(Jf(y), 1, 4), y, [0 0], [1 1]);
%! end
%! assert(x, y, 1e-15);

%!test
%! % Outputs 2 and 3 against central differences of output 1, away from the kinks (the
%! % zero pairs): with respect to f, to both bounds together, and to x (which is minus the
%! % bound derivative). Some bounds infinite, and one-element bounds.
%! rand('state', 5);  randn('state', 5);
%! N = 400;
%! x = randn(N, 1);
%! f = randn(N, 1);
%! xl = x - 0.3 - rand(N, 1);
%! xu = x + 0.3 + rand(N, 1);
%! xl(1:7:end) = -Inf;
%! xu(1:5:end) = Inf;
%! h = 1e-6;
%! for bounds = {{xl, xu}, {-1.5, 1.5}, {-Inf, 2}, {-2, Inf}}
%!   l = bounds{1}{1};
%!   u = bounds{1}{2};
%!   [P, G, H] = boxsmooth(x, l, u, f);
%!   dfdf = (boxsmooth(x, l, u, f + h) - boxsmooth(x, l, u, f - h)) / (2 * h);
%!   dfdb = (boxsmooth(x, l + h, u + h, f) - boxsmooth(x, l - h, u - h, f)) / (2 * h);
%!   dfdx = (boxsmooth(x + h, l, u, f) - boxsmooth(x - h, l, u, f)) / (2 * h);
%!   assert(G, dfdf, 1e-7);
%!   assert(H, dfdb, 1e-7);
%!   assert(-H, dfdx, 1e-7);
%!   assert(boxsmooth(x, l, u, f), P);
%! end

%!test
%! % Worked examples: inner stage alone, outer stage alone, both stages.
%! [p, g, q] = boxsmooth(0, -1, Inf, 0.5);
%! assert([p g q], [sqrt(1.25) - 0.5, 1 + 1/sqrt(5), 1 - 2/sqrt(5)], 4 * eps);
%! [p, g, q] = boxsmooth(0, -Inf, 1, 0.5);
%! assert([p g q], [1.5 - sqrt(1.25), 1 - 1/sqrt(5), 1 - 2/sqrt(5)], 4 * eps);
%! t = sqrt(1.25) - 0.5;
%! w = sqrt(t^2 + 1);
%! [p, g, q] = boxsmooth(0, -1, 1, 0.5);
%! assert([p g q], [t + 1 - w, (1 - t/w) * (1 + 1/sqrt(5)), (1 - t/w) * (1 - 2/sqrt(5)) + (1 - 1/w)], 4 * eps);

%!test
%! % Infinite bounds are absent, +Inf for xl and -Inf for xu included; zero pairs give NaN;
%! % squares of large magnitudes would overflow, the scaled evaluation does not.
%! [p, g, q] = boxsmooth([1 2], [-Inf Inf], [Inf -Inf], [0.1 -3]);
%! assert(isequal(p, [0.1 -3]) && isequal(g, [1 1]) && isequal(q, [0 0]));
%! [p, g, q] = boxsmooth([2 2], [2 1], [5 2], [0 0]);    % zero inner pair, zero outer pair
%! assert(all(isnan([p g q])));
%! assert(boxsmooth(0, -1e200, Inf, 1e200), sqrt(2) * 1e200, 1e186);

%!test
%! % Outputs have the shape of fx and are made on request only; a complex fx is read by
%! % its real part and gives real outputs; a call with no output still sets ans.
%! [p, g, q] = boxsmooth(zeros(2, 3), -1, ones(1, 6), 0.5 * ones(3, 2));
%! assert(size(p), [3 2]);
%! assert(size(g), [3 2]);
%! assert(size(q), [3 2]);
%! assert(size(boxsmooth([], 1, 1, zeros(0, 3))), [0 3]);
%! [p1, g1, h1] = boxsmooth(0, -1, 1, complex(0.5, 2));
%! [p2, g2, h2] = boxsmooth(0, -1, 1, 0.5);
%! assert(isreal(p1) && isreal(g1) && isreal(h1));
%! assert([p1 g1 h1], [p2 g2 h2]);
%! clear ans;
%! boxsmooth(0, -Inf, Inf, 0.25);
%! assert(ans, 0.25);

%  Messages, in the order the checks run.
%!shared a
%! a = ones(2, 2);
%!error <^boxsmooth: 4 input arguments must be passed$> p = boxsmooth(a, a, a)
%!error <^boxsmooth: 4 input arguments must be passed$> p = boxsmooth(a, a, a, a, a)
%!error <^boxsmooth: All inputs must be full matrices$> p = boxsmooth('ab', a, a, a)
%!error <^boxsmooth: All inputs must be full matrices$> p = boxsmooth(a, sparse(a), a, a)
%!error <^boxsmooth: All inputs must be full matrices$> p = boxsmooth(a, a, single(a), a)
%!error <^boxsmooth: All inputs must be full matrices$> [p, g, h, k] = boxsmooth(a, a, a, true(2))
%!error <^boxsmooth: Only three output arguments are produced$> [p, g, h, k] = boxsmooth(a, a, a, a)
%!error <^boxsmooth: Lower bound matrix is improperly specified$> p = boxsmooth(a, [1 2], a, a)
%!error <^boxsmooth: Lower bound matrix is improperly specified$> p = boxsmooth(a, [], a, a)
%!error <^boxsmooth: Upper bound matrix is improperly specified$> p = boxsmooth(a, a, ones(5, 1), a)
%!error <^boxsmooth: Function value matrix is improperly specified$> p = boxsmooth(a, a, a, 1)
