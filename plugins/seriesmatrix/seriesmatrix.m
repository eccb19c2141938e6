%SERIESMATRIX  Chebyshev basis matrix T_0 ... T_{n-1} at points of an interval.
%
%   B = seriesmatrix(n, a, b, x) returns the m-by-n matrix B with
%     B(i, j+1) = T_j(z_i),   z_i = (x(i) - (a + b)*0.5) * (2 / (b - a)),
%   where T_j is the Chebyshev polynomial of the first kind of degree j and the map carries
%   [a, b] onto [-1, 1] (a to -1, b to +1, up to the rounding of the map; see "Intervals far
%   from 0" below). Row i is the whole basis at point i; column j+1 is T_j at every point.
%
%   n    number of basis functions (columns), a scalar; truncated toward zero (3.7 gives 3).
%        n = 0 gives the empty m-by-0 matrix.
%   a, b scalars, the ends of the interval. a > b is accepted; a = b is not rejected
%        (see below).
%   x    the points, one per row. m = size(x, 1), and only the first column x(:, 1) is
%        read: a 1-by-k row is a single point, x(1). linspace gives a row, so pass its
%        transpose: seriesmatrix(n, a, b, linspace(a, b, k)') has k rows.
%
%   The columns are formed by the recurrence
%     B(:, 1) = 1,   B(:, 2) = z,   B(:, j+2) = (2*z .* B(:, j+1)) - B(:, j),
%   in double precision in exactly that order, so results are fixed to the last bit. They
%   can differ in the last bits from cos(j*acos(z)) and from SERIESSUM, which maps points
%   with differently ordered arithmetic.
%
%   Intervals far from 0. When |a + b| is large against b - a, the map leaves z an error
%   of about eps*|a + b|/(b - a), and T_j multiplies an error in z by up to j^2 near the
%   ends: on [1e6+0.1, 1e6+1.3] the end b maps to 1.0000000000970128 and T_199 there is
%   1.0000038418 instead of 1. Shift the interval to start at 0 first:
%     B = seriesmatrix(n, 0, b - a, x - a);
%   x - a and b - a are exact when x and b lie within a factor of 2 of a, so the ends map
%   to -1 and +1 exactly (docs/accuracy.md shows the command that measures this).
%
%   Nothing is clipped: points outside [a, b] give the polynomials' values outside [-1, 1].
%   With a = b, column 1 stays 1; a row whose point equals a holds NaN from column 2 on,
%   any other row holds +-Inf in column 2, +Inf in column 3 and NaN after. A NaN point
%   gives NaN from column 2 on in its row. For n = 1 the result is a column of ones
%   whatever a, b and x hold. Complex inputs are accepted; only their real parts are read.
%
%   Errors (in the order they are checked):
%     Four arguments must be passed            not exactly four inputs
%     seriesmatrix produces only one output    more than one output requested
%     Input arguments of inproper type         an input that is not double, or is sparse
%     n, a and b must be scalars               n, a or b without exactly one element
%     n must not be NaN                        n is NaN
%     n must lie in the 32-bit integer range   n is infinite, or truncates outside
%                                              -2147483648 ... 2147483647
%     n must not be negative                   n truncates to a negative number
%     x has rows but no column of points       x has rows but no elements (say 5-by-0)
%     Output would have too many elements.     m*n beyond what can be addressed
%
%   Example:
%     B = seriesmatrix(4, 0, 2, 0.5)      % the point 0.5 maps to -0.5:
%                                         % B = [1 -0.5 -0.5 1]
%     z = linspace(-1, 1, 5)';
%     B = seriesmatrix(3, -1, 1, z);      % columns 1, z, 2*z.^2 - 1
%
%     % Least-squares fit of exp on [0, 2] with 8 basis functions:
%     x = linspace(0, 2, 50)';
%     c = seriesmatrix(8, 0, 2, x) \ exp(x);
%
%   See also SERIESSUM, SERIESNODES, SERIESFIT, ACOS, MLDIVIDE.
%   Also in numplug: BATCHSOLVE, PAGESOLVE, BOXSTEP, BOXCLIP, BOXSMOOTH, GAUSSPROB,
%   GAUSSQUANT, GRAMPACK, TRIFILL, BOXSOLVE; help numplug lists them all.

%!demo
%! % Least-squares fit of exp on [0, 2] with 8 basis functions, checked at 1001 points.
%! x = linspace(0, 2, 50)';             % a column: one point per row
%! c = seriesmatrix(8, 0, 2, x) \ exp(x);
%! t = linspace(0, 2, 1001)';
%! err = max(abs(seriesmatrix(8, 0, 2, t) * c - exp(t)));
%! printf('coefficients %s\nlargest error on [0, 2]: %.1e\n', mat2str(c', 3), err);

%!demo
%! % A row of the points is one point: pass points as a column.
%! z = linspace(-1, 1, 5);              % a row
%! size(seriesmatrix(3, -1, 1, z))      % 1-by-3: the basis at z(1) only
%! B = seriesmatrix(3, -1, 1, z')       % 5-by-3: columns 1, z, 2*z.^2 - 1

%!test
%! % The examples of the help text.
%! assert(seriesmatrix(4, 0, 2, 0.5), [1 -0.5 -0.5 1]);
%! z = linspace(-1, 1, 5)';
%! assert(seriesmatrix(3, -1, 1, z), [ones(5, 1), z, 2*z.^2 - 1], eps);
%! x = linspace(0, 2, 50)';
%! c = seriesmatrix(8, 0, 2, x) \ exp(x);
%! t = linspace(0, 2, 1001)';
%! assert(seriesmatrix(8, 0, 2, t) * c, exp(t), 1e-6);

%!test
%! % Against cos(j*acos(z)) for points inside the interval, several intervals and sizes.
%! rand('state', 3);
%! for iv = [0 2; -1 1; -3.5 0.25; 5 1]'
%!   a = iv(1);  b = iv(2);
%!   for n = [1 2 3 8 30]
%!     x = a + (b - a) * rand(200, 1);
%!     B = seriesmatrix(n, a, b, x);
%!     assert(size(B), [200 n]);
%!     z = (2 * x - (a + b)) / (b - a);
%!     assert(B, cos(acos(z) * (0:n-1)), 1e-12 * n^2);
%!   end
%! end

%!test
%! % The worked value, to the bit; n is truncated toward zero. Only the first column of
%! % the points is read; a row of points is one point.
%! assert(seriesmatrix(4, 0, 2, 0.5), [1 -0.5 -0.5 1]);
%! assert(size(seriesmatrix(3.7, 0, 1, [0.1; 0.2])), [2 3]);
%! assert(seriesmatrix(1.9, 1, 1, [NaN; 2]), [1; 1]);
%! assert(seriesmatrix(3, 0, 4, [1 9; 3 9]), seriesmatrix(3, 0, 4, [1; 3]));
%! assert(seriesmatrix(3, 0, 4, [3 1 1]), [1 0.5 -0.5]);

%!test
%! % a = b and a NaN point follow IEEE arithmetic; complex inputs are read by their real
%! % parts.
%! assert(seriesmatrix(4, 1, 1, [1; 2]), [1 NaN NaN NaN; 1 Inf Inf NaN]);
%! assert(seriesmatrix(3, 0, 1, NaN), [1 NaN NaN]);
%! assert(seriesmatrix(complex(3, 1), complex(0, 5), 2, complex(0.5, 3)), [1 -0.5 -0.5]);

%!test
%! % Empty sizes.
%! assert(size(seriesmatrix(4, 0, 1, zeros(0, 1))), [0 4]);
%! assert(size(seriesmatrix(4, 0, 1, [])), [0 4]);
%! assert(size(seriesmatrix(0, 0, 1, (1:5)')), [5 0]);
%! assert(size(seriesmatrix(-0.5, 0, 1, (1:5)')), [5 0]);
%! assert(size(seriesmatrix(2^31 - 1, 0, 1, zeros(0, 1))), [0 2^31-1]);

%!test
%! % A call with no output still sets ans.
%! clear ans;
%! seriesmatrix(2, -1, 1, 0.25);
%! assert(ans, [1 0.25]);

%  Messages, in the order the checks run.
%!error <^seriesmatrix: Four arguments must be passed$> B = seriesmatrix(1, 0, 1)
%!error <^seriesmatrix: Four arguments must be passed$> B = seriesmatrix(1, 0, 1, 2, 3)
%!error <^seriesmatrix: seriesmatrix produces only one output$> [B, C] = seriesmatrix(2, 0, 1, 0.5)
%!error <^seriesmatrix: Input arguments of inproper type$> B = seriesmatrix('2', 0, 1, 0.5)
%!error <^seriesmatrix: Input arguments of inproper type$> B = seriesmatrix([2 3], 0, 1, single(0.5))
%!error <^seriesmatrix: Input arguments of inproper type$> B = seriesmatrix(2, 0, 1, sparse(0.5))
%!error <^seriesmatrix: Input arguments of inproper type$> B = seriesmatrix(2, true, 1, 0.5)
%!error <^seriesmatrix: n, a and b must be scalars$> B = seriesmatrix([2 3], 0, 1, 0.5)
%!error <^seriesmatrix: n, a and b must be scalars$> B = seriesmatrix(2, [], 1, 0.5)
%!error <^seriesmatrix: n must not be NaN$> B = seriesmatrix(NaN, 0, 1, 0.5)
%!error <^seriesmatrix: n must lie in the 32-bit integer range$> B = seriesmatrix(Inf, 0, 1, 0.5)
%!error <^seriesmatrix: n must lie in the 32-bit integer range$> B = seriesmatrix(2^31, 0, 1, 0.5)
%!error <^seriesmatrix: n must not be negative$> B = seriesmatrix(-1, 0, 1, 0.5)
%!error <^seriesmatrix: x has rows but no column of points$> B = seriesmatrix(3, 0, 1, zeros(5, 0))
