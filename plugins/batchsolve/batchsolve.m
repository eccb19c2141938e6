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
%   matches) and solves other systems. pagesolve solves such a stack where it is, with
%   the right-hand sides as pages (or one page for all), to the same bits as batchsolve:
%     X = pagesolve(S, reshape(b, n, 1, m));    % X(:,1,i) = S(:,:,i) \ b(:,i)
%   for right-hand sides held as the columns of an n-by-m matrix b. Through batchsolve,
%   put the problem index first, which copies the stack:
%     X = batchsolve(B, permute(S, [3 1 2]));   % X(i,:) = (S(:,:,i) \ B(i,:)')'
%   with B = b.', and X.' gives the solutions as columns again.
%
%   Each system is solved by Gaussian elimination with row equilibration (every row divided
%   by its largest magnitude) and partial pivoting, then back substitution. Results are
%   fixed to the last bit by that order of operations.
%
%   Singular systems. When a pivot column has no candidate that is nonzero and not NaN
%   (a first column of zeros, of NaN, or of both), the warning
%     Backslash: Matrix is singular to working precision.
%   is issued once for that problem and row i of X is +Inf; the other problems are solved
%   as usual. Not reported: a zero last pivot (as in ones(2)), zero rows and other NaN or
%   Inf entries show as Inf or NaN in the solution (a 1-by-1 system with a = 0 gives NaN),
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
%   Memory. Groups of up to 16 problems are read from the batch and eliminated side by
%   side (vector lanes, 4-wide where the processor has AVX, 8-wide with AVX-512), with the
%   same operations in the same order as one problem alone, so results do not depend on
%   the processor, the grouping or the position of a problem in the batch. The scratch is
%   taken from the host allocator once per call, sized by what the call uses, and freed
%   before it returns: nothing for small orders (up to 16 with AVX-512, up to 8 without),
%   else G*n*n + G*n doubles for a group of G = 4 or 8 problems when the batch has that
%   many; and n*n + n doubles once some problem is solved alone (a single system, the few
%   problems left over, or the problems of a group with a singular matrix). A single
%   system of order n thus needs about 8*n*n bytes besides its input.
%
%   A single large system (m = 1) is solved unblocked, element by element; A \ b, which
%   works in blocks, is faster for one large system (the timings are in the project's
%   docs/performance.md).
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
%   See also PAGESOLVE, BOXSTEP, BOXSOLVE, MLDIVIDE, PERMUTE.
%   Also in numplug: BOXCLIP, BOXSMOOTH, GAUSSPROB, GAUSSQUANT, SERIESMATRIX, SERIESSUM,
%   GRAMPACK, TRIFILL, SERIESFIT, SERIESNODES; help numplug lists them all.

%!demo
%! % Many small systems in one call: 10000 random systems of order 4 (A given as an
%! % m-by-(n*n) matrix, row i holding A_i(:)'), against a loop over backslash.
%! m = 10000;  n = 4;
%! A = randn(m, n * n);
%! A(:, 1:n+1:end) += n;              % the diagonals: every system well conditioned
%! B = randn(m, n);
%! tic;  X = batchsolve(B, A);  t_batch = toc;
%! tic;
%! Y = zeros(m, n);
%! for i = 1:m
%!   Y(i, :) = (reshape(A(i, :), n, n) \ B(i, :)')';
%! end
%! t_loop = toc;
%! printf('%d systems of order %d: batchsolve %.4f s, a loop over \\ %.4f s\n', m, n, t_batch, t_loop);
%! rel = max(sqrt(sumsq(X - Y, 2) ./ sumsq(Y, 2)));
%! printf('largest difference between the two, relative to the solution: %.1e\n', rel);

%!demo
%! % Matrices kept as an n-by-n-by-m stack S, S(:, :, i) being problem i: pagesolve takes
%! % the stack as it is, with the right-hand sides as pages; batchsolve takes it permuted,
%! % permute(S, [3 1 2]), with one right-hand side per row. Both give the same bits. A
%! % singular system gives one warning and +Inf.
%! S = cat(3, [4 1; 1 3], [0 1; 0 2], [2 0; 0 5]);   % the second has a zero first column
%! b = [5 1 4; 4 1 10];                             % column i: the right-hand side of problem i
%! P = pagesolve(S, reshape(b, 2, 1, 3));            % P(:, 1, i) = S(:, :, i) \ b(:, i)
%! X = batchsolve(b.', permute(S, [3 1 2]))         % X(i, :) = P(:, 1, i)'
%! same_bits = isequal(squeeze(P).', X)
%! bad = find(any(!isfinite(X), 2))'                % the problems that failed

%!test
%! % The example of the help text.
%! A = cat(3, [2 1; 1 1], [1 3; 1 4]);
%! B = [3 4; 2 5];
%! X = batchsolve(B, A);
%! assert(squeeze(A(1, :, :)), [2 1; 1 3]);
%! assert(squeeze(A(2, :, :)), [1 1; 1 4]);
%! assert(X(1, :), ([2 1; 1 3] \ [3; 4])', 4 * eps);
%! assert(X(2, :), ([1 1; 1 4] \ [2; 5])', 4 * eps);

%!test
%! % Against Octave's own backslash on well-conditioned batches; A of any shape with
%! % m*n*n elements is the same batch.
%! randn('state', 1);
%! for n = [1 2 3 5 8]
%!   m = 40;
%!   A = randn(m, n, n);
%!   for i = 1:m
%!     A(i, :, :) = squeeze(A(i, :, :)) + n * eye(n);
%!   end
%!   B = randn(m, n);
%!   X = batchsolve(B, A);
%!   assert(size(X), [m n]);
%!   for i = 1:m
%!     x = squeeze(A(i, :, :)) \ B(i, :)';
%!     assert(X(i, :)', x, 1e-12 * max(1, norm(x)));
%!   end
%!   assert(batchsolve(B, reshape(A, m, n * n)), X);
%! end

%!test
%! % One warning per singular problem; its row is +Inf and the others are solved.
%! A = zeros(2, 2, 2);
%! A(1, :, :) = [0 1; 0 2];                % a zero first column
%! A(2, :, :) = [2 1; 1 3];
%! warning('on', 'all', 'local');  warning('off', 'quiet', 'local');   % shown, whatever the settings
%! out = evalc('X = batchsolve([1 1; 3 4], A);');
%! assert(numel(strfind(out, 'warning: Backslash: Matrix is singular to working precision.')), 1);
%! assert(X(1, :), [Inf Inf]);
%! assert(X(2, :), ([2 1; 1 3] \ [3; 4])', 1e-15);
%! out = evalc('batchsolve(zeros(3, 2), zeros(3, 4));');
%! assert(numel(strfind(out, 'warning: Backslash')), 3);
%!warning <^Backslash: Matrix is singular to working precision\.$> batchsolve([1 1], [0 0 0 0]);

%!test
%! % NaN: a first column of NaN (or of NaN and zeros) has no pivot and warns, +Inf; a NaN
%! % elsewhere is not reported and gives NaN.
%! warning('on', 'all', 'local');  warning('off', 'quiet', 'local');
%! cases = {[NaN 1; NaN 2], Inf; [NaN 1; 0 2], Inf; [NaN 1; 3 2], NaN; [1 NaN; 3 2], NaN};
%! for c = 1:rows(cases)
%!   out = evalc('x = batchsolve([1 2], reshape(cases{c, 1}, 1, 2, 2));');
%!   assert(! isempty(strfind(out, 'warning: Backslash')), cases{c, 2} == Inf);
%!   assert(x, [cases{c, 2} cases{c, 2}]);
%! end

%!test
%! % Edge results: a = 0 gives NaN without a warning; empty batches keep their shape.
%! warning('on', 'all', 'local');  warning('off', 'quiet', 'local');   % shown, whatever the settings
%! out = evalc('x = batchsolve(2, 0);');
%! assert(isnan(x));
%! assert(isempty(strfind(out, 'warning')));
%! assert(size(batchsolve(zeros(0, 3), [])), [0 3]);
%! assert(size(batchsolve(zeros(4, 0), [])), [4 0]);
%! assert(size(batchsolve(zeros(0, 2^40), [])), [0 2^40]);

%!assert(batchsolve(complex(3, 7), complex(2, 9)), 1.5)     % only the real parts are read

%!test
%! % A call with no output still sets ans.
%! clear ans;
%! batchsolve(6, 3);
%! assert(ans, 2);

%  Messages, in the order the checks run.
%!error <^batchsolve: Two arguments must be passed$> x = batchsolve()
%!error <^batchsolve: Two arguments must be passed$> x = batchsolve(1, 2, 3)
%!error <^batchsolve: BatchSolve produces only one output$> [x, y] = batchsolve(1, 1)
%!error <^batchsolve: Input arguments of inproper type$> x = batchsolve('a', 1)
%!error <^batchsolve: Input arguments of inproper type$> x = batchsolve(1, single(1))
%!error <^batchsolve: Input arguments of inproper type$> x = batchsolve(1, int32(1))
%!error <^batchsolve: Input arguments of inproper type$> x = batchsolve(sparse(1), 1)
%!error <^batchsolve: Inputs are not compatible$> x = batchsolve(ones(3, 2), ones(3, 7))
%!error <^batchsolve: Inputs are not compatible$> x = batchsolve(zeros(1, 65536), [])  % 65536^2 is 0 in 32 bits
