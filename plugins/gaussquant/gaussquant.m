%GAUSSQUANT  Normal quantile (inverse of the normal distribution function), element by element.
%
%   Y = gaussquant(X) returns, for every probability p = X(k), the y = Y(k) with
%   gaussprob(y) = p, that is sqrt(2)*erfinv(2*p - 1). Y has the dimensions of X (any number
%   of dimensions; an empty X gives an empty Y).
%
%   X is a real, full double array. Each element is computed on u = 2*p - 1: a rational
%   initial approximation of erfinv(u), refined by exactly two Newton steps on an error
%   function built from the approximations that gaussprob uses. Results are fixed to the last
%   bit by that order of operations.
%
%   Special values (each in its own element only):
%     gaussquant(0) (and -0) is -Inf, gaussquant(1) is +Inf, gaussquant(0.5) is exactly 0.
%     p > 1, every p < 0 and NaN give NaN.
%     Positive p so small that 2*p - 1 rounds to -1 (p <= 2^-55, about 2.8e-17) are computed
%     from p itself and give the finite quantile (gaussquant(1e-20) is about -9.2623), down to
%     the smallest positive double (about -38.47). All other p depend on 2*p - 1 alone.
%
%   Accuracy (largest relative error found against 40-digit values on dense grids, with
%   Octave's -sqrt(2)*erfcinv(2*p) on the same points in brackets):
%     p in (0, 2^-55]                 3e-16     (2.1, at p = 2^-55)
%     p in (2^-55, 1e-14]             9.8e-3    (1.1e-9)
%     p in (1e-14, 1e-10]             9.1e-5    (4.5e-6)
%     p in (1e-10, 1e-6]              1.6e-8    (1.3e-8)
%     p in (1e-6, 0.01)               2.9e-12   (2.2e-12)
%     p in [0.01, 0.99]               1.2e-15   (9.8e-16)
%     p in (0.99, 1-1e-6]             1.8e-12   (1.2e-12)
%     p in (1-1e-6, 1-1e-10]          1.1e-8    (4.6e-10)
%     p in (1-1e-10, 1-1e-12]         8.2e-7    (1.1e-9)
%     p in (1-1e-12, 1)               6e-5      (1.2e-9)
%   The error grows outside [0.01, 0.99] because the method works on 2*p - 1 and on
%   error-function values near -1 or 1: just above p = 2^-55 the result is only as precise
%   as 2*p - 1 (gaussquant(1e-16) is -8.2100 where the quantile is -8.2221).
%   docs/accuracy.md has the points where they occur and the command that measures them.
%
%   When to keep using erfcinv. Outside [1e-6, 1 - 1e-6] (except p <= 2^-55),
%   -sqrt(2)*erfcinv(2*p) is more accurate, by nearly five decades beyond 1 - 1e-12. In the
%   lower tail gaussquant depends on p only through 2*p - 1 and is not monotone: on the
%   probabilities k*2^-54 below 1e-9 it decreases 2.3 million times, by up to 2.5e-7, where
%   erfcinv never does. Round trips gaussquant(gaussprob(x)) give -Inf for
%   x <= -11.737972567696689, where gaussprob is exactly 0.
%
%   Errors (in the order they are checked):
%     Not enough input arguments.                        no input
%     Too many input arguments.                          more than one input
%     Too many output arguments.                         more than one output
%     Function not defined for variables of input class  X not double, or sparse
%     X must be real.                                    X complex
%
%   Example:
%     y = gaussquant([0 0.5 1 2 0.975])   % -Inf  0  Inf  NaN  1.9600
%
%   See also GAUSSPROB, ERFCINV, ERFINV.
%   Also in numplug: BATCHSOLVE, PAGESOLVE, BOXSTEP, BOXCLIP, BOXSMOOTH, SERIESMATRIX,
%   SERIESSUM, GRAMPACK, TRIFILL, BOXSOLVE, SERIESFIT, SERIESNODES; help numplug lists them
%   all.

%!demo
%! % Two-sided critical values: the quantiles of 1 - alpha/2 for common levels alpha.
%! alpha = [0.1 0.05 0.01 0.001]';
%! printf('%6s  %s\n', 'alpha', 'gaussquant(1 - alpha/2)');
%! printf('%6g  %.6f\n', [alpha, gaussquant(1 - alpha / 2)]');

%!demo
%! % A round trip through gaussprob: good to about 1e-16 in the middle, less in the far
%! % lower tail, where gaussquant works on 2*p - 1 (see the accuracy in the help). Then
%! % the special values: 0 and 1 give -Inf and Inf, probabilities outside [0, 1] NaN.
%! p = [1e-12 1e-6 0.01 0.3 0.5 0.9];
%! roundtrip_error = gaussprob(gaussquant(p)) ./ p - 1
%! y = gaussquant([0 1 -0.5 1.5])

%!test
%! % The example and the special values of the help text.
%! y = gaussquant([0 0.5 1 2 0.975]);
%! assert(y(1:4), [-Inf 0 Inf NaN]);
%! assert(y(5), 1.96, 5e-5);
%! assert(gaussquant(-0), -Inf);
%! assert(isnan(gaussquant([1 + eps, -realmin, NaN])));
%! assert(gaussquant(1e-20), -9.2623, 5e-5);
%! assert(gaussquant(realmin * eps), -38.47, 0.005);
%! assert(gaussquant(1e-16), -8.2100, 5e-5);

%!test
%! % Shapes; ordinary and special probabilities side by side; odd in 2p - 1.
%! assert(size(gaussquant(zeros(0, 3))), [0 3]);
%! assert(size(gaussquant(zeros(3, 0, 2))), [3 0 2]);
%! assert(size(gaussquant(zeros(2, 3, 4))), [2 3 4]);
%! y = gaussquant([0 0.5 1 2 0.975; -0 -1 NaN Inf 0.025]);
%! assert(y(1, 1:3), [-Inf 0 Inf]);
%! assert(isnan(y(1, 4)) && all(isnan(y(2, 2:4))));
%! assert(y(2, 1), -Inf);
%! assert(y(:, 5), [1; -1] * 1.959963984540054, 2e-15);
%! assert(gaussquant(0.25), -gaussquant(0.75));
%! assert(gaussquant(0.15), -gaussquant(0.85));

%!test
%! % The same results to the bit as the test host's build; just above 2^-55 the result is
%! % only as precise as 2p - 1 (the quantile of 1e-16 is -8.2221).
%! assert(gaussquant([1e-16 1e-10 0.3 0.85 0.9999999999]), ...
%!        [-8.210026891227178 -6.361340883946548 -0.5244005127080407 1.0364333894937894 6.361340883946548]);

%!test
%! % Against Octave's -sqrt(2)*erfcinv(2*p) over dense grids: about 1e-15 for
%! % 0.01 <= p <= 0.99, falling off towards both tails.
%! bands = {linspace(0.01, 0.99, 40001), 3e-15
%!          logspace(-6, -2, 20000), 6e-12
%!          1 - logspace(-6, -2, 20000), 6e-12
%!          logspace(-10, -6, 20000), 5e-8
%!          1 - logspace(-10, -6, 20000), 5e-8};
%! for k = 1:rows(bands)
%!   p = bands{k, 1};
%!   p = p(p != 0.5);
%!   ref = -sqrt(2) * erfcinv(2 * p);
%!   rel = abs(gaussquant(p) - ref) ./ abs(ref);
%!   [worst, j] = max(rel);
%!   assert(worst <= bands{k, 2}, sprintf('relative error %.3g at p = %.17g', worst, p(j)));
%! end

%!test
%! % Positive p at or below 2^-55, where 2p - 1 rounds to -1, give their finite quantile,
%! % not -Inf: against 40-digit values, and over a grid against erfcinv, which is itself
%! % only good to about 1e-9 there. Negative p whose 2p - 1 also rounds to -1 give NaN
%! % like any p < 0.
%! tiny = 2^-55;
%! assert(2 * tiny - 1 == -1 && 2 * (tiny * (1 + eps)) - 1 > -1);
%! p = [realmin * eps, realmin, 1e-300, 1e-100, 1e-20, tiny];
%! ref = [-38.46740561714434625 -37.51937934714449982 -37.04709629936119924 -21.27345356096532429 ...
%!        -9.262340089798407580 -8.374388923067456451];
%! assert(gaussquant(p), ref, -2e-15);
%! p = logspace(-300, log10(2.7e-17), 5000);
%! assert(gaussquant(p), -sqrt(2) * erfcinv(2 * p), -2e-9);
%! assert(all(diff(gaussquant(2 .^ (-1074:-55))) > 0));
%! assert(gaussquant(tiny) < gaussquant(tiny * (1 + eps)));
%! assert(all(isnan(gaussquant([-realmin * eps, -1e-20, -2^-54, -2^-54 * (1 + eps)]))));
%! assert(gaussquant(-0), -Inf);

%!test
%! % A call with no output still sets ans.
%! clear ans;
%! gaussquant(0.5);
%! assert(ans, 0);

%  Messages, in the order the checks run.
%!error <^gaussquant: Not enough input arguments\.$> y = gaussquant()
%!error <^gaussquant: Too many input arguments\.$> y = gaussquant(0.5, 0.5)
%!error <^gaussquant: Too many input arguments\.$> [y, z] = gaussquant('a', 'b')
%!error <^gaussquant: Too many output arguments\.$> [y, z] = gaussquant('a')
%!error <^gaussquant: Function not defined for variables of input class$> y = gaussquant('abc')
%!error <^gaussquant: Function not defined for variables of input class$> y = gaussquant(single(0.5))
%!error <^gaussquant: Function not defined for variables of input class$> y = gaussquant(uint8(1))
%!error <^gaussquant: Function not defined for variables of input class$> y = gaussquant(false)
%!error <^gaussquant: Function not defined for variables of input class$> y = gaussquant(struct('p', 0.5))
%!error <^gaussquant: Function not defined for variables of input class$> y = gaussquant(sparse(0.5))
%!error <^gaussquant: X must be real\.$> y = gaussquant(complex(0.5, 0))
