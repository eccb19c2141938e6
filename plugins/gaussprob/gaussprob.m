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
