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
