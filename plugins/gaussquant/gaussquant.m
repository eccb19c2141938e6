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
