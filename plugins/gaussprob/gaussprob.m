%GAUSSPROB  Standard normal distribution function, element by element.
%
%   P = gaussprob(X) returns P(k) = Phi(X(k)) = (1 + erf(X(k)/sqrt(2)))/2 for every element
%   of X. P has the dimensions of X (any number of dimensions; an empty X gives an empty P).
%
%   X is a real, full double array. With y = |x|/sqrt(2), erf and erfc come from three
%   rational approximations (W. J. Cody's coefficients): one for y <= 0.46875, one up to
%   y = 4*sqrt(2) (|x| up to 8) and one for the tail. Results are fixed to the last bit by
%   that order of operations.
%
%   Special values:
%     gaussprob(0) and gaussprob(-0) are exactly 0.5.
%     For x < 0 the lower-tail probability is computed directly, so small probabilities keep
%     their relative precision (gaussprob(-8) is about 6.2e-16, not 0).
%     From |x|/sqrt(2) >= 8.3 (|x| >= about 11.74) on, and for +-Inf, the result is exactly
%     0 (x < 0) or exactly 1 (x > 0); gaussprob(-11.7) is still about 6.4e-32.
%     A NaN element gives NaN in its own place only.
%
%   Accuracy (largest relative error found against 40-digit values on dense grids, with
%   Octave's 0.5*erfc(-x/sqrt(2)) on the same points in brackets):
%     x in (0, 8]               2.5e-16   (1.6e-16)
%     x in [-0.663, 0]          5.1e-16   (2.4e-16)
%     x in (-5.66, -0.663)      5.1e-15   (4.4e-15)
%     x in [-8, -5.66]          2.4e-13   (9.8e-15)  the middle approximation past its
%                                                    fitted range
%     x in [-11.74, -8)         3.2e-14   (2.5e-14)
%   docs/accuracy.md has the points where they occur and the command that measures them.
%
%   When to keep using erfc. gaussprob is exactly 0 for x <= -11.737972567696689, where
%   0.5*erfc(-x/sqrt(2)) goes on to about -38.4, so gaussquant(gaussprob(x)) is -Inf there;
%   from -5.66 to -8 it is 25 times less accurate than erfc; and it is not monotone in the
%   last bits (between neighbouring doubles it can decrease by up to 4 ulp), which erfc is.
%
%   Errors (in the order they are checked):
%     Not enough input arguments.                        no input
%     Too many input arguments.                          more than one input
%     Too many output arguments.                         more than one output
%     Function not defined for variables of input class  X not double, or sparse
%     X must be real.                                    X complex
%
%   Example:
%     p = gaussprob([-1.96 0 1.96])     % 0.0250  0.5000  0.9750
%
%   See also GAUSSQUANT, ERFC, ERF.
%   Also in numplug: BATCHSOLVE, PAGESOLVE, BOXSTEP, BOXCLIP, BOXSMOOTH, SERIESMATRIX,
%   SERIESSUM, GRAMPACK, TRIFILL, BOXSOLVE, SERIESFIT, SERIESNODES; help numplug lists them
%   all.

%!demo
%! % Normal probabilities beside Octave's own expression 0.5*erfc(-x/sqrt(2)).
%! x = [-3 -1.96 -1 0 1 1.96 3]';
%! printf('%6s  %-22s  %-22s\n', 'x', 'gaussprob(x)', '0.5*erfc(-x/sqrt(2))');
%! printf('%6.2f  %-22.17g  %-22.17g\n', [x, gaussprob(x), 0.5 * erfc(-x / sqrt(2))]');

%!demo
%! % Lower-tail probabilities keep their relative precision; 1 - gaussprob(-x) loses
%! % them to cancellation, and from |x| of about 11.74 on the result is exactly 0 or 1.
%! x = [-6 -8 -10 -11.7 -11.8]';
%! printf('%7s  %-12s  %-12s\n', 'x', 'gaussprob(x)', '1 - gaussprob(-x)');
%! printf('%7.2f  %-12.5g  %-12.5g\n', [x, gaussprob(x), 1 - gaussprob(-x)]');

%!test
%! % The example and the special values of the help text.
%! assert(gaussprob([-1.96 0 1.96]), [0.025 0.5 0.975], 5e-5);
%! assert(gaussprob([0 -0]), [0.5 0.5]);
%! assert(gaussprob(-8), 6.2e-16, 0.05e-16);
%! assert(gaussprob(-11.7), 6.4e-32, 0.05e-32);
%! assert(gaussprob([-11.74 11.74 -Inf Inf]), [0 1 0 1]);

%!test
%! % Shapes; special values; a NaN in its own element only.
%! assert(size(gaussprob(zeros(0, 3))), [0 3]);
%! assert(size(gaussprob(zeros(3, 0, 2))), [3 0 2]);
%! assert(size(gaussprob(zeros(2, 3, 4))), [2 3 4]);
%! p = gaussprob([0 -0 Inf -Inf NaN; 1 -1 2 -2 NaN]);
%! assert(p(:, 1:4), [0.5 0.5 1 0; 0.841344746068543 0.158655253931457 0.977249868051821 0.0227501319481792], 1e-15);
%! assert(isnan(p(:, 5)));
%! assert(p(1, 1:2), [0.5 0.5]);
%! assert(p(1, 3:4), [1 0]);

%!test
%! % Saturation from |x|/sqrt(2) >= 8.3 on: exactly 0 and 1; just inside, still a tail.
%! assert(gaussprob([-11.74 11.74 -1e10 1e10 -12]), [0 1 0 1 0]);
%! assert(gaussprob(-11.7), 6.372674915686160537e-32, 5e-14 * 6.4e-32);
%! assert(gaussprob(-8), 6.220960574271784124e-16, 3e-13 * 6.3e-16);

%!test
%! % The same results to the bit as the test host's build of the same sources.
%! assert(gaussprob([-0.63 -3.33 -8.02 -11.63 8.02]), ...
%!        [0.26434729211567753 0.0004342299203816553 5.287258271431174e-16 1.4504878690951318e-31 0.9999999999999994]);

%!test
%! % Against Octave's own erfc over dense grids: the lower tail in relative terms down to
%! % the saturation point, the upper half in absolute terms. The rounding of x/sqrt(2)
%! % reaches both results multiplied by about x^2; the middle approximation is past its
%! % fitted range from |x| = 5.66 to 8.
%! sat = -8.3 * sqrt(2) * (1 - 2 * eps);
%! x = [linspace(sat, -8, 40000), linspace(-8, -0.5, 40000), linspace(-0.5, 0, 10000)];
%! ref = 0.5 * erfc(-x / sqrt(2));
%! rel = abs(gaussprob(x) - ref) ./ ref;
%! tol = 6e-16 * (4 + x .^ 2);
%! tol(x >= -8 & x <= -5.65) = 3e-13;
%! [worst, k] = max(rel ./ tol);
%! assert(worst <= 1, sprintf('relative error %.3g at x = %.17g', rel(k), x(k)));
%! up = gaussprob(-x);
%! assert(max(abs(up - (1 - ref))), 0, 3.4e-16);
%! assert(all(up <= 1 & gaussprob(x) >= 0));

%!test
%! % A call with no output still sets ans.
%! clear ans;
%! gaussprob(0);
%! assert(ans, 0.5);

%  Messages, in the order the checks run.
%!error <^gaussprob: Not enough input arguments\.$> p = gaussprob()
%!error <^gaussprob: Too many input arguments\.$> p = gaussprob(1, 2)
%!error <^gaussprob: Too many input arguments\.$> [p, q] = gaussprob('a', 'b')
%!error <^gaussprob: Too many output arguments\.$> [p, q] = gaussprob('a')
%!error <^gaussprob: Function not defined for variables of input class$> p = gaussprob('abc')
%!error <^gaussprob: Function not defined for variables of input class$> p = gaussprob(single(1))
%!error <^gaussprob: Function not defined for variables of input class$> p = gaussprob(int32(1))
%!error <^gaussprob: Function not defined for variables of input class$> p = gaussprob(true)
%!error <^gaussprob: Function not defined for variables of input class$> p = gaussprob({1})
%!error <^gaussprob: Function not defined for variables of input class$> p = gaussprob(sparse(1))
%!error <^gaussprob: Function not defined for variables of input class$> p = gaussprob(sparse(complex(1, 1)))
%!error <^gaussprob: X must be real\.$> p = gaussprob(complex(1, 0))
