%TRIFILL  Expand a packed triangle into a symmetric or triangular square matrix.
%
%   W = trifill(V) expands the N = l*(l+1)/2 elements of V, given in packed triangle
%   order, into the symmetric l-by-l matrix W.
%   W = trifill(V, mode) selects what is filled:
%     mode 0 (the default)  the symmetric matrix: each element goes to (r,c) and (c,r);
%     mode 1                the upper triangle, filled row by row; below it W is 0
%                           (the transpose of mode 2);
%     mode 2                the lower triangle, filled column by column; above it W is 0.
%   mode is read from its first element and truncated toward zero: 1.7 acts as 1 and 2.5
%   as 2; every other value, NaN and Inf included, selects mode 0. Its imaginary part, if
%   any, is ignored.
%
%   V is a real or complex double matrix of any shape (a row, a column or a matrix); its
%   elements are taken in column-major order, V(:). A complex V gives a complex W whose
%   real and imaginary parts are expanded alike, so mode 0 gives W.' == W (symmetric, not
%   Hermitian). Values are copied as they are, NaN and Inf included. An empty V gives a
%   0-by-0 W.
%
%   Packed triangle order lists the lower triangle of the l-by-l matrix, diagonal
%   included, column by column. For l = 4 the numbers are the positions in V:
%
%        mode 2 (lower)        mode 1 (upper)        mode 0 (symmetric)
%       [ 1  0  0  0 ]        [ 1  2  3  4 ]        [ 1  2  3  4 ]
%       [ 2  5  0  0 ]        [ 0  5  6  7 ]        [ 2  5  6  7 ]
%       [ 3  6  8  0 ]        [ 0  0  8  9 ]        [ 3  6  8  9 ]
%       [ 4  7  9 10 ]        [ 0  0  0 10 ]        [ 4  7  9 10 ]
%
%   This is the order in which grampack writes each row of its result, and the order of
%   G(tril(true(l))) for an l-by-l matrix G, so trifill(G(tril(true(l)))) gives G back
%   for a symmetric G.
%
%   Errors (in the order they are checked):
%     Not enough input arguments.            no input
%     Too many input arguments.              more than two inputs
%     Too many output arguments.             more than one output requested
%     Function 'trifill' not defined for variables of input class
%                                            V is not double
%     Input vector must be full, not sparse. V is sparse
%     Input arguments must be 2-D.           V has more than two dimensions
%     Input vector is of improper size.      numel(V) is not a triangular number
%     Output would have too many elements.   l*l beyond what can be addressed
%     Mode must be of class double.          mode is not double
%     Mode must be full, not sparse.         mode is sparse
%     Mode must not be empty.                mode has no elements
%
%   Example:
%     trifill(1:6)          % [1 2 3; 2 4 5; 3 5 6]
%     trifill(1:6, 1)       % [1 2 3; 0 4 5; 0 0 6]
%     trifill(1:6, 2)       % [1 0 0; 2 4 0; 3 5 6]
%
%   See also GRAMPACK, TRIL, TRIU.
%   Also in numplug: BATCHSOLVE, PAGESOLVE, BOXSTEP, BOXCLIP, BOXSMOOTH, GAUSSPROB,
%   GAUSSQUANT, SERIESMATRIX, SERIESSUM, BOXSOLVE, SERIESFIT, SERIESNODES; help numplug
%   lists them all.

%!demo
%! % The three modes on the packed triangle 1:6 (l = 3).
%! W0 = trifill(1:6)                    % symmetric
%! W1 = trifill(1:6, 1)                 % upper triangle, filled row by row
%! W2 = trifill(1:6, 2)                 % lower triangle, filled column by column

%!demo
%! % Packing and unpacking: the lower triangle of a symmetric matrix S, taken column by
%! % column, is the packed triangle; trifill gives S back.
%! S = magic(4);  S = S + S'
%! v = S(tril(true(4)))'
%! isequal(trifill(v), S)

%!test
%! % The examples and the table of positions (l = 4) of the help text.
%! assert(trifill(1:6), [1 2 3; 2 4 5; 3 5 6]);
%! assert(trifill(1:6, 1), [1 2 3; 0 4 5; 0 0 6]);
%! assert(trifill(1:6, 2), [1 0 0; 2 4 0; 3 5 6]);
%! lower = [1 0 0 0; 2 5 0 0; 3 6 8 0; 4 7 9 10];
%! assert(trifill(1:10, 2), lower);
%! assert(trifill(1:10, 1), lower');
%! assert(trifill(1:10), lower + lower' - diag(diag(lower)));

%!test
%! % Worked examples; N = 0 and N = 1 in every mode; any shape, taken column-major.
%! assert(trifill([1 2 3]), [1 2; 2 3]);
%! assert(trifill([1 2 3], 1), [1 2; 0 3]);
%! assert(trifill([1 2 3], 2), [1 0; 2 3]);
%! for mode = 0:2
%!   assert(trifill(7, mode), 7);
%!   assert(size(trifill([], mode)), [0 0]);
%!   assert(size(trifill(zeros(1, 0), mode)), [0 0]);
%!   assert(size(trifill(zeros(0, 1), mode)), [0 0]);
%! end
%! assert(trifill(reshape(1:6, 2, 3)), trifill((1:6)'));

%!test
%! % Against triu, tril and indexing into a square, on random symmetric matrices.
%! randn('state', 3);
%! for l = [2 5 17 60]
%!   S = randn(l);  S = S + S';
%!   V = S(tril(true(l)));
%!   assert(trifill(V), S);
%!   assert(trifill(V', 1), triu(S));
%!   assert(trifill(V, 2), tril(S));
%! end

%!test
%! % Mode values: 1 and 2 after truncation, everything else 0; first element only, real
%! % part only.
%! V = 1:3;
%! assert(trifill(V, 1.7), [1 2; 0 3]);
%! assert(trifill(V, 2.5), [1 0; 2 3]);
%! for mode = {0.9, 3, -1, NaN, Inf, 2^32 + 1}
%!   assert(trifill(V, mode{1}), [1 2; 2 3]);
%! end
%! assert(trifill(V, [2 1]), [1 0; 2 3]);
%! assert(trifill(V, complex(1, 5)), [1 2; 0 3]);

%!test
%! % A complex V: both parts expanded alike; mode 0 is symmetric, not Hermitian.
%! randn('state', 4);
%! S = complex(randn(6), randn(6));  S = S + S.';
%! V = S(tril(true(6)));
%! W = trifill(V);
%! assert(iscomplex(W));
%! assert(W, S);
%! assert(W.', W);
%! assert(trifill(V, 1), triu(S));
%! assert(trifill(V, 2), tril(S));
%! assert(imag(trifill(V, 2)), tril(imag(S)));

%!assert(trifill([NaN -Inf 0]), [NaN -Inf; -Inf 0])     % NaN and Inf pass through

%!test
%! % A call with no output still sets ans.
%! clear ans;
%! trifill(4);
%! assert(ans, 4);

%  Messages, in the order the checks run.
%!error <^trifill: Not enough input arguments\.$> W = trifill()
%!error <^trifill: Too many input arguments\.$> W = trifill(1, 1, 1)
%!error <^trifill: Too many output arguments\.$> [W, U] = trifill(1)
%!error <^trifill: Function 'trifill' not defined for variables of input class$> W = trifill('abc')
%!error <^trifill: Function 'trifill' not defined for variables of input class$> W = trifill(single(1))
%!error <^trifill: Function 'trifill' not defined for variables of input class$> W = trifill(true)
%!error <^trifill: Input vector must be full, not sparse\.$> W = trifill(sparse([1 2 3]))
%!error <^trifill: Input arguments must be 2-D\.$> W = trifill(ones(1, 3, 2))
%!error <^trifill: Input vector is of improper size\.$> W = trifill(1:2)
%!error <^trifill: Input vector is of improper size\.$> W = trifill(1:4)
%!error <^trifill: Input vector is of improper size\.$> W = trifill(1:5)
%!error <^trifill: Input vector is of improper size\.$> W = trifill(1:7)
%!error <^trifill: Input vector is of improper size\.$> W = trifill(1:2, [])
%!error <^trifill: Mode must be of class double\.$> W = trifill(1:3, int8(1))
%!error <^trifill: Mode must be of class double\.$> W = trifill(1:3, true)
%!error <^trifill: Mode must be of class double\.$> W = trifill(1:3, '1')
%!error <^trifill: Mode must be full, not sparse\.$> W = trifill(1:3, sparse(1))
%!error <^trifill: Mode must not be empty\.$> W = trifill(1:3, [])
%!error <^trifill: Mode must not be empty\.$> W = trifill(1:3, zeros(1, 0))
