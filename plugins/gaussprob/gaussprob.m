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
%   Accuracy (largest relative error measured against 40-digit values): 5e-16 for
%   |x| <= 0.663, 5e-15 in the lower tail out to x = -5.66, 2.4e-13 from there to -8 (the
%   middle approximation past its fitted range) and 3e-14 from -8 to the saturation point;
%   for x > 0 within 2e-16. The README has the table.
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
