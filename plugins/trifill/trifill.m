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
