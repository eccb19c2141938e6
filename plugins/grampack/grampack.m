%GRAMPACK  Packed Gram matrices, with halved diagonal, of every row of a matrix.
%
%   P = grampack(X, m, n) reads each row of X as an m-by-n matrix A, forms the m-by-m
%   Gram matrix G = A*A', halves its diagonal, and stores the lower triangle of G in
%   packed triangle order as the matching row of P. All rows are done in one call.
%
%   X is l-by-(m*n), any number of rows l (0 included). Row i read as A means
%   A = reshape(X(i,:), m, n): columns 1..m of X form the first column of A, columns
%   m+1..2m the second, and so on. A stack S of l matrices, S(:,:,i) m-by-n, becomes X
%   with  X = reshape(S, m*n, l).'  (not reshape(S, l, m*n), which mixes the matrices).
%   A complex X is accepted without a word; only its real part is read, so the result
%   is that of real(A)*real(A)', not of A*A'.
%   m and n are double scalars, truncated toward zero (2.9 acts as 2).
%   P is l-by-h, h = m*(m+1)/2, real:
%     G(r,c) = sum over t of A(r,t)*A(c,t)  for r ~= c,
%     G(r,r) = 0.5 * sum over t of A(r,t)^2,
%   each sum taken over t = 1..n in that order. Results are fixed to the last bit by that
%   order of operations; NaN and Inf in X propagate by ordinary arithmetic.
%
%   Packed triangle order lists the lower triangle, diagonal included, column by column.
%   For m = 4 the numbers below are the columns of P that receive each element of G:
%
%         G(:,1) G(:,2) G(:,3) G(:,4)
%       [   1                         ]
%       [   2      5                  ]
%       [   3      6      8           ]
%       [   4      7      9     10    ]
%
%   Element G(r,c), r >= c, goes to column (c-1)*m - (c-1)*(c-2)/2 + (r-c) + 1 of P.
%   trifill(P(i,:)) turns row i back into the symmetric m-by-m matrix G.
%
%   Errors (in the order they are checked):
%     Three arguments must be passed         not exactly three inputs
%     GRAMPACK produce only on  output       more than one output requested
%     Inputs must be full double matrices    X, m or n not double, or sparse
%     m must be a scalar                     numel(m) is not 1
%     n must be a scalar                     numel(n) is not 1
%     m must not be NaN                      m is NaN
%     m must lie in the 32-bit integer range
%                                            m is infinite, or beyond -2^31 .. 2^31-1
%     n must not be NaN                      n is NaN
%     n must lie in the 32-bit integer range
%                                            likewise for n
%     Inputs are incompatible                size(X, 2) differs from m*n
%     m must not be negative                 m < 0 (with m*n matching size(X, 2))
%     n must not be negative                 n < 0 (likewise)
%     Output would have too many elements.   l*h beyond what can be addressed
%
%   Example:
%     X = [1 2 3 4; 0 1 0 1];        % row 1 is A = [1 3; 2 4], row 2 is [0 0; 1 1]
%     P = grampack(X, 2, 2)          % P(1,:) = [5 14 10], P(2,:) = [0 0 1]
%     trifill(P(1,:))                % [5 14; 14 10]: A*A' with its diagonal halved
%
%   See also TRIFILL, TRIL, MTIMES.
%   Also in numplug: BATCHSOLVE, PAGESOLVE, BOXSTEP, BOXCLIP, BOXSMOOTH, GAUSSPROB,
%   GAUSSQUANT, SERIESMATRIX, SERIESSUM, BOXSOLVE, SERIESFIT, SERIESNODES; help numplug
%   lists them all.

%!demo
%! % Each row of X is a 2-by-3 matrix A (read column by column); row i of P holds the
%! % lower triangle of A*A' with its diagonal halved, and trifill gives the matrix back.
%! X = [1 2 3 4 5 6; 1 0 0 1 1 1];
%! P = grampack(X, 2, 3)
%! A = reshape(X(1, :), 2, 3)
%! G = trifill(P(1, :))               % A*A' with its diagonal halved

%!demo
%! % 5000 rows at once against a loop over A*A'.
%! l = 5000;  m = 5;  n = 8;
%! X = randn(l, m * n);
%! tic;  P = grampack(X, m, n);  t_pack = toc;
%! tic;
%! Q = zeros(l, m * (m + 1) / 2);
%! low = tril(true(m));
%! for i = 1:l
%!   A = reshape(X(i, :), m, n);
%!   G = A * A';
%!   G(1:m+1:end) /= 2;
%!   Q(i, :) = G(low)';
%! end
%! t_loop = toc;
%! printf('%d rows, m = %d, n = %d: grampack %.4f s, a loop %.4f s, largest difference %.1e\n', ...
%!        l, m, n, t_pack, t_loop, max(abs(P(:) - Q(:))));

%!test
%! % The example of the help text.
%! X = [1 2 3 4; 0 1 0 1];
%! assert(reshape(X(1, :), 2, 2), [1 3; 2 4]);
%! assert(reshape(X(2, :), 2, 2), [0 0; 1 1]);
%! P = grampack(X, 2, 2);
%! assert(P, [5 14 10; 0 0 1]);
%! A = [1 3; 2 4];
%! assert(trifill(P(1, :)), [5 14; 14 10]);
%! assert(trifill(P(1, :)), A * A' - diag(diag(A * A')) / 2);

%!test
%! % The table of the help text for m = 4 and its formula: element G(r,c), r >= c, goes
%! % to column (c-1)*m - (c-1)*(c-2)/2 + (r-c) + 1 of P.
%! m = 4;
%! table = [1 0 0 0; 2 5 0 0; 3 6 8 0; 4 7 9 10];
%! randn('state', 7);
%! A = randn(m, 3);
%! G = A * A';
%! G(1:m+1:end) /= 2;
%! P = grampack(A(:)', m, 3);
%! for c = 1:m
%!   for r = c:m
%!     k = (c-1)*m - (c-1)*(c-2)/2 + (r-c) + 1;
%!     assert(k, table(r, c));
%!     assert(P(k), G(r, c), 1e-14);
%!   end
%! end

%!test
%! % Worked rows with exact values: row (a, b, c, d) read as A = [a c; b d]; m and n
%! % truncated toward zero.
%! X = [1 2 3 4; 0 1 0 1; -2 0.5 4 -1];
%! assert(grampack(X, 2, 2), [5 14 10; 0 0 1; 10 -5 0.625]);
%! assert(grampack([1 2 3], 1, 3), 7);                       % half the sum of squares
%! assert(grampack([3 4], 2, 1), [4.5 12 8]);                % (a^2/2, a*b, b^2/2)
%! assert(grampack([1 2 3], 3, 1), [0.5 2 3 2 6 4.5]);
%! assert(grampack(ones(2, 6), 2.9, 3.2), [1.5 3 1.5; 1.5 3 1.5]);   % acts as m = 2, n = 3

%!test
%! % Against the loop a user would write: A*A' per row, diagonal halved, lower triangle;
%! % and the round trip: trifill gives back the whole matrix.
%! randn('state', 2);
%! for mn = [1 1; 1 4; 2 3; 3 1; 4 4; 7 5]'
%!   m = mn(1);  n = mn(2);
%!   X = randn(25, m * n);
%!   P = grampack(X, m, n);
%!   assert(size(P), [25 m * (m + 1) / 2]);
%!   low = tril(true(m));
%!   for i = 1:25
%!     A = reshape(X(i, :), m, n);
%!     G = A * A';
%!     G(1:m + 1:end) = G(1:m + 1:end) / 2;
%!     assert(P(i, :), G(low)', 1e-13 * max(1, max(abs(G(:)))));
%!     assert(trifill(P(i, :)), G, 1e-13 * max(1, max(abs(G(:)))));
%!   end
%! end

%!test
%! % Empty sizes keep their shape; an empty batch takes no scratch, whatever m.
%! assert(grampack(zeros(3, 0), 4, 0), zeros(3, 10));
%! assert(size(grampack(zeros(4, 0), 0, 5)), [4 0]);
%! assert(size(grampack(zeros(0, 6), 2, 3)), [0 3]);
%! assert(size(grampack(zeros(0, 2^32), 65536, 65536)), [0 2147516416]);

%!test
%! % A complex X: only the real part is read. NaN and Inf propagate.
%! randn('state', 3);
%! Z = complex(randn(3, 6), randn(3, 6));
%! assert(grampack(Z, 3, 2), grampack(real(Z), 3, 2));
%! assert(grampack([Inf 0], 2, 1), [Inf NaN 0]);

%!test
%! % A call with no output still sets ans.
%! clear ans;
%! grampack([3 4], 1, 2);
%! assert(ans, 12.5);

%  Messages, in the order the checks run.
%!error <^grampack: Three arguments must be passed$> P = grampack()
%!error <^grampack: Three arguments must be passed$> P = grampack(1, 1)
%!error <^grampack: GRAMPACK produce only on  output$> [P, Q] = grampack(1, 1, 1)
%!error <^grampack: Inputs must be full double matrices$> P = grampack('a', 1, 1)
%!error <^grampack: Inputs must be full double matrices$> P = grampack(1, single(1), 1)
%!error <^grampack: Inputs must be full double matrices$> P = grampack(1, 1, int32(1))
%!error <^grampack: Inputs must be full double matrices$> P = grampack(sparse(1), 1, 1)
%!error <^grampack: m must be a scalar$> P = grampack(1, [1 1], [1 1])
%!error <^grampack: m must be a scalar$> P = grampack(1, [], 1)
%!error <^grampack: n must be a scalar$> P = grampack(1, 1, [1; 1])
%!error <^grampack: m must not be NaN$> P = grampack(1, NaN, 1)
%!error <^grampack: m must lie in the 32-bit integer range$> P = grampack(1, 2^31, 1)
%!error <^grampack: n must not be NaN$> P = grampack(1, 1, NaN)
%!error <^grampack: n must lie in the 32-bit integer range$> P = grampack(1, 1, -Inf)
%!error <^grampack: Inputs are incompatible$> P = grampack(ones(2, 5), 3, 2)
%!error <^grampack: Inputs are incompatible$> P = grampack(zeros(1, 0), 65536, 65536)  % 65536^2 is 0 in 32 bits
%!error <^grampack: Inputs are incompatible$> P = grampack(ones(1, 6), -2, 3)
%!error <^grampack: m must not be negative$> P = grampack(ones(1, 6), -2, -3)
%!error <^grampack: n must not be negative$> P = grampack(zeros(2, 0), 0, -5)
%!error <^grampack: Output would have too many elements\.$> P = grampack(zeros(1, 0), 2^31 - 1, 0)
