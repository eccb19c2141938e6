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
%   norm(PHI), or call BOXSOLVE with 'Form', 'smooth', which safeguards it for a batch.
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
%   Also in numplug: PAGESOLVE, GAUSSPROB, GAUSSQUANT, SERIESMATRIX, SERIESSUM, GRAMPACK,
%   TRIFILL, SERIESFIT, SERIESNODES; help numplug lists them all.

%!demo
%! % PHI is zero exactly where a component solves its box-constrained condition: inside
%! % the bounds with f = 0, at the lower bound with f <= 0, at the upper bound with f >= 0.
%! x  = [0.5  0   0   1   1    0.5];
%! fx = [0   -2   2   2  -2    1  ];
%! phi = boxsmooth(x, 0, 1, fx)       % zero, zero, nonzero, zero, nonzero, nonzero

%!demo
%! % Semismooth Newton on a batch, with batchsolve for the systems: three convex quadratic
%! % programs, minimise 0.5*x'*Q*x - c'*x over [0, 1]^2 (f = c - x*Q, Jacobian -Q). The
%! % Jacobian of PHI, diag(G)*Jf - diag(H) per problem, is formed in batch layout, and
%! % each step is halved per problem until norm(PHI) falls.
%! Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];  m = 3;  n = 2;
%! f = @(x) c - x * Q;
%! J = repmat(reshape(-Q, 1, n, n), m, 1);
%! res = @(x) sqrt(sum(boxsmooth(x, 0, 1, f(x)) .^ 2, 2));
%! x = 0.5 * ones(m, n);
%! for it = 1:7
%!   [phi, g, h] = boxsmooth(x, 0, 1, f(x));
%!   M = reshape(g .* J, m, n * n);        % row j of problem i scaled by g(i, j)
%!   M(:, 1:n+1:end) -= h;                 % minus h on the diagonals
%!   s = -batchsolve(phi, M);
%!   t = ones(m, 1);
%!   while true
%!     k = res(x + t .* s) > (1 - 1e-4 * t) .* res(x);
%!     if ~any(k), break; end
%!     t(k) = t(k) / 2;
%!   end
%!   x = x + t .* s;
%!   printf('iteration %d: norm(PHI) per problem %s\n', it, mat2str(res(x)', 2));
%! end
%! x

%!test
%! % The examples of the help text: three solutions give phi = 0; boxsolve's semismooth
%! % form finds the minimisers to within 1e-12 with a flag of 1 for every problem.
%! [phi, g, h] = boxsmooth([0 0.5 1], 0, 1, [-2 0 3]);
%! assert(phi, [0 0 0]);
%! assert([g; h], [0 1 0; 1 0 1]);
%! Q = [1 0; 0 10];  c = [-1 2; 3 1; 0.5 -4];
%! fun = @(x) deal(c - x * Q, repmat(reshape(-Q, 1, 2, 2), 3, 1));
%! [x, res, flag] = boxsolve(fun, 0.5 * ones(3, 2), 0, 1, 'Form', 'smooth');
%! assert(x, [0 0.2; 1 0.1; 0.5 0], 1e-12);
%! assert(flag, [1; 1; 1]);

%!test
%! % The limits of the range the help text states: an overflowing bound difference gives
%! % NaN, and a pair too far apart in magnitude loses its smaller member.
%! assert(isnan(boxsmooth(-1e308, -Inf, 1e308, 1)));
%! assert(boxsmooth(0, -1e300, Inf, 1e-30), 0);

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
