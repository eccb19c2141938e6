%BATCHSOLVE  Solve many small dense linear systems in one call.
%
%   X = batchsolve(B, A) solves the m independent systems A_i * x_i = b_i of order n.
%
%   B is m-by-n: row i holds the right-hand side b_i, so B(i, j) is b_i(j).
%   A holds the m matrices in batch layout, m*n*n elements of any shape (an m-by-n-by-n
%   array or an m-by-(n*n) matrix alike): entry (j, k) of A_i is A(i, j, k), that is
%   element i + j*m + k*m*n (0-based) of A(:).
%   X is m-by-n: row i holds the solution x_i.
%
%   Each system is solved by Gaussian elimination with row equilibration (every row divided
%   by its largest magnitude) and partial pivoting, then back substitution. Results are
%   fixed to the last bit by that order of operations.
%
%   Singular systems. When a pivot column has no nonzero candidate, the warning
%     Backslash: Matrix is singular to working precision.
%   is issued once for that problem and row i of X is +Inf; the other problems are solved
%   as usual. A zero last pivot, zero rows and NaN or Inf entries are not reported: they
%   show as Inf or NaN in the solution (a 1-by-1 system with a = 0 gives NaN).
%
%   Complex inputs are accepted; only their real parts are read.
%
%   Memory. One call takes two blocks of scratch from the host allocator, 8*n*n and 8*n
%   doubles, and frees them before it returns; every problem reuses them, so no allocation
%   happens per problem. Up to 8 problems are read from the batch and eliminated side
%   by side (vector lanes, 4-wide where the processor has AVX, 8-wide with AVX-512), with
%   the same operations in the same order as one problem alone, so results do not depend
%   on the processor, the grouping or the position of a problem in the batch.
%
%   Errors (in the order they are checked):
%     Two arguments must be passed           not exactly two inputs
%     BatchSolve produces only one output    more than one output requested
%     Input arguments of inproper type       an input that is not double, or is sparse
%     Inputs are not compatible              numel(A) differs from m*n*n
%
%   Example:
%     A = cat(3, [2 1; 1 1], [1 3; 1 4]);   % problem 1 is [2 1; 1 3], problem 2 [1 1; 1 4]
%     B = [3 4; 2 5];
%     X = batchsolve(B, A)                  % X(1,:) = ([2 1; 1 3] \ [3; 4])'
%
%   See also MLDIVIDE, BOXSTEP.
