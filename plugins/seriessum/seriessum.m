%SERIESSUM  Evaluate tensor-product Chebyshev series in several variables.
%
%   V = seriessum(c, x, n, a, b) evaluates K Chebyshev series in d variables at M points.
%   Variable k has n(k) coefficients (degrees 0 ... n(k)-1) and its own interval
%   [a(k), b(k)], carried onto [-1, 1] by
%     z_k = ((2*x(i, k) - a(k)) - b(k)) / (b(k) - a(k))
%   (a(k) to -1, b(k) to +1). The value of series col at point i is the sum over all
%   multi-indices (j_1, ..., j_d), 0 <= j_k < n(k), of its coefficient times
%   T_{j_1}(z_1) * ... * T_{j_d}(z_d), where T_j is the Chebyshev polynomial of the first
%   kind of degree j.
%
%   x    M-by-d: row i is point i, column k its coordinate in variable k.
%   n    d elements, any shape: coefficients per variable, each truncated toward zero
%        (2.7 gives 2) and 1 or more. P = prod(n) after truncation.
%   a, b d elements each, any shape: the interval ends per variable.
%   c    P-by-K: one column per series.
%   V    M-by-K: V(i, col) is series col at point i.
%
%   Coefficient layout. Column col of c is the n(1)-by-n(2)-by-...-by-n(d) array C of that
%   series' coefficients flattened in column-major order, C(:): element C(j_1+1, ..., j_d+1)
%   multiplies T_{j_1}(z_1) * ... * T_{j_d}(z_d), and it stands in row
%     r = 1 + j_1 + n(1)*j_2 + n(1)*n(2)*j_3 + ... + n(1)*...*n(d-1)*j_d
%   of c: the index of the first variable varies fastest. For d = 2, c(:, col) = C(:) with
%   C(p, q) the coefficient of T_{p-1}(z_1) * T_{q-1}(z_2).
%
%   The sum is evaluated by nested Clenshaw recurrences, the first variable reduced first,
%   in double precision in a fixed order of operations, so results are fixed to the last
%   bit. They can differ in the last bits from sums built from SERIESMATRIX bases, which
%   map points with differently ordered arithmetic. On intervals far from 0 against their
%   width the map above keeps z to about one rounding: on 20000 random intervals of width
%   0.5 to 10 between 1e5 and 1e7 it stays within 1.2e-16 of SERIESMATRIX's map shifted to
%   start at 0, while SERIESMATRIX's own map is off by up to 3.7e-9 there.
%
%   Nothing is clipped: coordinates outside [a(k), b(k)] are evaluated as they are. With
%   a(k) = b(k) for some variable every entry of V is NaN; a NaN or infinite coordinate in
%   row i of x makes row i of V NaN. a(k) > b(k) is accepted. With x without columns
%   (d = 0; n, a and b empty) P is 1, and every row of V is the single row of c.
%
%   Errors (in the order they are checked):
%     Not enough input arguments.          fewer than five inputs
%     Too many input arguments.            more than five inputs
%     Too many output arguments.           more than one output requested
%     Function not defined for variables of input class
%                                          an input that is not double, or is sparse
%     Arguments must be real.              an input that is complex (each input is tested
%                                          for both, in turn, before the next)
%     n has improper dimension             numel(n) differs from d = size(x, 2)
%     each element of n must not be NaN    an element of n is NaN
%     each element of n must lie in the 32-bit integer range
%                                          an element of n is infinite, or truncates
%                                          outside -2147483648 ... 2147483647
%     each element of n must be 1 or more  an element of n truncates to 0 or less
%     a has improper dimension             numel(a) differs from d
%     b has improper dimension             numel(b) differs from d
%     c has improper number of rows        size(c, 1) differs from P = prod(fix(n))
%     c has more than 2147483647 elements  with points and series to evaluate, P*K beyond
%                                          the 32-bit range
%     Output would have too many elements.
%                                          M*K beyond what can be addressed
%   The elements of n are checked one after another, the first offending one deciding.
%
%   Example:
%     % d = 2, one series: C(p, q) multiplies T_{p-1}(z_1)*T_{q-1}(z_2).
%     C = [1 3; 2 4];                     % 1 + 2*z_1 + 3*z_2 + 4*z_1*z_2
%     v = seriessum(C(:), [1.5 1], [2 2], [0 0], [2 4])
%     % z_1 = 0.5, z_2 = -0.5: v = 1 + 1 - 1.5 - 1 = -0.5
%
%     % The same sum from basis matrices, for M points and K series:
%     %   B1 = seriesmatrix(n(1), a(1), b(1), x(:, 1));
%     %   B2 = seriesmatrix(n(2), a(2), b(2), x(:, 2));
%     %   V  = reshape(B1 .* permute(B2, [1 3 2]), M, []) * c;   % equal up to rounding
%
%   See also SERIESMATRIX, SERIESNODES, SERIESFIT.
%   Also in numplug: BATCHSOLVE, PAGESOLVE, BOXSTEP, BOXCLIP, BOXSMOOTH, GAUSSPROB,
%   GAUSSQUANT, GRAMPACK, TRIFILL, BOXSOLVE; help numplug lists them all.

%!demo
%! % A function of two variables, f(x, y) = exp(x)*sin(y) on [0, 1] x [0, 2], from the
%! % outer product of two fitted one-variable series: C(p, q) multiplies
%! % T_{p-1}(z_1)*T_{q-1}(z_2), and c = C(:) puts the first variable fastest.
%! s = linspace(0, 1, 40)';  t = linspace(0, 2, 40)';
%! C = (seriesmatrix(12, 0, 1, s) \ exp(s)) * (seriesmatrix(12, 0, 2, t) \ sin(t))';
%! pts = [rand(1000, 1), 2 * rand(1000, 1)];
%! v = seriessum(C(:), pts, [12 12], [0 0], [1 2]);
%! printf('largest error at 1000 random points: %.1e\n', max(abs(v - exp(pts(:, 1)) .* sin(pts(:, 2)))));

%!demo
%! % Several series at once, one per column of c: the columns of eye(4) give the basis
%! % functions T_0 ... T_3 themselves, as seriesmatrix does.
%! x = [-1; -0.5; 0; 0.5; 1];
%! V = seriessum(eye(4), x, 4, -1, 1)
%! difference = max(max(abs(V - seriesmatrix(4, -1, 1, x))))

%!test
%! % The examples of the help text: the worked value, and the same sum from basis
%! % matrices for M points and K series.
%! C = [1 3; 2 4];
%! assert(seriessum(C(:), [1.5 1], [2 2], [0 0], [2 4]), -0.5);
%! rand('state', 6);
%! M = 30;  K = 3;  n = [4 5];  a = [-1 0];  b = [2 3];
%! x = a + (b - a) .* rand(M, 2);
%! c = rand(prod(n), K);
%! B1 = seriesmatrix(n(1), a(1), b(1), x(:, 1));
%! B2 = seriesmatrix(n(2), a(2), b(2), x(:, 2));
%! V  = reshape(B1 .* permute(B2, [1 3 2]), M, []) * c;
%! assert(seriessum(c, x, n, a, b), V, 1e-13);

%!test
%! % Against sums built from seriesmatrix bases: the basis of every point is the
%! % Kronecker product of its per-variable bases (first variable fastest), times the
%! % coefficients. n, a and b may be columns as well as rows.
%! rand('state', 4);
%! for n = {5, [3 4], [2 3 4], [4 1 3]}
%!   n = n{1};
%!   d = numel(n);
%!   M = 50;  K = 3;
%!   a = -1 - rand(1, d);  b = 1 + rand(1, d);
%!   x = a + (b - a) .* rand(M, d);
%!   c = rand(prod(n), K) - 0.5;
%!   V = seriessum(c, x, n, a, b);
%!   assert(size(V), [M K]);
%!   W = zeros(M, K);
%!   for i = 1:M
%!     row = 1;
%!     for k = 1:d
%!       row = kron(seriesmatrix(n(k), a(k), b(k), x(i, k)), row);
%!     end
%!     W(i, :) = row * c;
%!   end
%!   assert(V, W, 1e-12);
%!   assert(seriessum(c, x, n', a', b'), V);
%! end

%!test
%! % The worked values, to the bit; n = (2.7, 3) is (2, 3), so c has 6 rows.
%! assert(seriessum([1; 2; 3], 0.5, 3, -1, 1), 0.5);
%! assert(seriessum([1; 2; 3; 4], [1.5 1], [2 2], [0 0], [2 4]), -0.5);
%! c = rand(6, 2);
%! assert(seriessum(c, [0.1 0.2], [2.7 3], [0 0], [1 1]), seriessum(c, [0.1 0.2], [2 3], [0 0], [1 1]));

%!test
%! % IEEE values: a = b gives NaN everywhere; a NaN coordinate makes its row NaN.
%! c = rand(6, 2);
%! assert(all(isnan(seriessum(c, [0.1 0.2; 0.3 0.4], [2 3], [0 1], [1 1])(:))));
%! V = seriessum(c, [NaN 0.2; 0.3 0.4], [2 3], [0 0], [1 1]);
%! assert(all(isnan(V(1, :))) && all(isfinite(V(2, :))));

%!test
%! % Empty and degenerate sizes.
%! assert(size(seriessum(rand(6, 3), zeros(0, 2), [2 3], [0 0], [1 1])), [0 3]);
%! assert(size(seriessum(zeros(6, 0), rand(4, 2), [2 3], [0 0], [1 1])), [4 0]);
%! assert(size(seriessum(zeros(2^32, 0), rand(4, 2), [65536 65536], [0 0], [1 1])), [4 0]);
%! assert(seriessum([1 2 3], zeros(4, 0), [], [], []), repmat([1 2 3], 4, 1));

%!test
%! % A call with no output still sets ans.
%! clear ans;
%! seriessum([1; 2; 3], 0.5, 3, -1, 1);
%! assert(ans, 0.5);

%  Messages, in the order the checks run.
%!shared c, x, n, a, b
%! c = rand(6, 2);  x = [0.5 0.5];  n = [2 3];  a = [0 0];  b = [1 1];
%!error <^seriessum: Not enough input arguments\.$> v = seriessum(c, x, n, a)
%!error <^seriessum: Too many input arguments\.$> v = seriessum(c, x, n, a, b, b)
%!error <^seriessum: Too many output arguments\.$> [v, w] = seriessum(c, x, n, a, b)
%!error <^seriessum: Function not defined for variables of input class$> v = seriessum(single(c), x, n, a, b)
%!error <^seriessum: Function not defined for variables of input class$> v = seriessum(c, x, int8(n), a, b)
%!error <^seriessum: Arguments must be real\.$> v = seriessum(complex(c), sparse(x), n, a, b)
%!error <^seriessum: Arguments must be real\.$> v = seriessum(c, x, n, a, complex(b, 1))
%!error <^seriessum: n has improper dimension$> v = seriessum(c, x, [2 3 1], a, b)
%!error <^seriessum: each element of n must not be NaN$> v = seriessum(c, x, [2 NaN], a, b)
%!error <^seriessum: each element of n must lie in the 32-bit integer range$> v = seriessum(c, x, [Inf 3], a, b)
%!error <^seriessum: each element of n must be 1 or more$> v = seriessum(c, x, [0 3], a, b)
%!error <^seriessum: each element of n must be 1 or more$> v = seriessum(c, x, [2 -1], 0, b)
%!error <^seriessum: a has improper dimension$> v = seriessum(c, x, n, 0, b)
%!error <^seriessum: b has improper dimension$> v = seriessum(c, x, n, a, [1 1 1])
%!error <^seriessum: c has improper number of rows$> v = seriessum(rand(7, 2), x, n, a, b)
%!error <^seriessum: c has improper number of rows$> v = seriessum(zeros(0, 1), x, [65536 65536], a, b)  % 65536^2 is 0 in 32 bits
%!error <^seriessum: Output would have too many elements\.$> v = seriessum(zeros(1, 2^20), zeros(2^40, 0), [], [], [])  % M*K = 2^60
