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
%   Stacks of matrices. An n-by-n-by-m stack S, with S(:,:,i) the matrix of problem i,
%   is not batch layout, and batchsolve(B, S) takes it without a word (the element count
%   matches) and solves other systems. Put the problem index first:
%     X = batchsolve(B, permute(S, [3 1 2]));   % X(i,:) = (S(:,:,i) \ B(i,:)')'
%   Right-hand sides held as the columns of an n-by-m matrix b go in as B = b.', and
%   X.' gives the solutions as columns again.
%
%   Each system is solved by Gaussian elimination with row equilibration (every row divided
%   by its largest magnitude) and partial pivoting, then back substitution. Results are
%   fixed to the last bit by that order of operations.
%
%   Singular systems. When a pivot column has no nonzero candidate, the warning
%     Backslash: Matrix is singular to working precision.
%   is issued once for that problem and row i of X is +Inf; the other problems are solved
%   as usual. Not reported: a zero last pivot (as in ones(2)), zero rows and NaN or Inf
%   entries show as Inf or NaN in the solution (a 1-by-1 system with a = 0 gives NaN),
%   and a nearly singular matrix gives a large, inaccurate solution with no warning at
%   all. To find such rows after a call:
%     bad = any(~isfinite(X), 2);           % every singular row and every Inf or NaN
%     A3 = reshape(A, size(X, 1), size(X, 2), size(X, 2));
%     R = B - sum(A3 .* permute(X, [1 3 2]), 3);   % residual B(i,:)' - A_i * X(i,:)'
%     big = max(abs(X), [], 2) .* max(abs(A3(:, :)), [], 2) > 1e8 * max(abs(B), [], 2);
%   The residual R of a finite row is small even for a nearly singular matrix (the
%   elimination is backward stable), so it confirms that each system was solved, not
%   that the answer is accurate. big marks the rows whose solution is large against the
%   data: their matrices have a condition number (infinity norm) of at least 1e8, so the
%   answer may have lost 8 digits or more. Rows not marked can still be ill-conditioned;
%   rcond(squeeze(A3(i, :, :))) tells for row i.
%
%   Silencing the warning. It has no identifier of its own; to silence it around one
%   call (a batch with many singular systems warns once for each) and restore every
%   warning as it was afterwards:
%     ws = warning('off', 'all');
%     X = batchsolve(B, A);
%     warning(ws);
%   and find the singular rows with any(~isfinite(X), 2).
%
%   Complex inputs are accepted without a word; only their real parts are read.
%
%   Memory. One call takes two blocks of scratch from the host allocator, 16*n*n and 16*n
%   doubles, and frees them before it returns; every problem reuses them, so no allocation
%   happens per problem. Up to 16 problems are read from the batch and eliminated side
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
%   See also MLDIVIDE, PERMUTE, BOXSTEP, BOXSOLVE.
