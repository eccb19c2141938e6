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
%   Accuracy (largest relative error measured against 40-digit values): 1e-15 for
%   0.01 <= p <= 0.99, 3e-12 out to p = 1e-6 and 1 - 1e-6, 1.4e-8 out to 1e-10 and
%   1 - 1e-10, and less precise beyond, because the method works on 2*p - 1 and on
%   error-function values near -1 or 1: just above p = 2^-55 the result is only as precise
%   as 2*p - 1 (gaussquant(1e-16) is -8.2100 where the quantile is -8.2221), and near p = 1
%   the error reaches 6e-5. For 0 < p <= 2^-55 it is within 3e-16. The README has the table.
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
