%PAGESOLVE  Solve the pages of a stack of matrices in one call.
%
%   X = pagesolve(A, B) solves A(:,:,i) * X(:,:,i) = B(:,:,i) for every page i of the
%   n-by-n-by-m stack A.
%
%   A is n-by-n-by-m: page A(:,:,i) is the matrix of problem i (an n-by-n matrix is one
%   page, m = 1).
%   B is n-by-k-by-m, page B(:,:,i) the k right-hand sides of problem i, or one n-by-k
%   page that serves every page of A.
%   X is n-by-k-by-m: X(:,:,i) holds the solutions of problem i, column q solving for
%   B(:,q,i).
%   This is the layout of stacks and of right-hand sides held as columns, as pagemtimes
%   uses it; nothing is permuted or copied first, the stacks are read where they are.
%
%   Each page is solved by batchsolve's solver: Gaussian elimination with row
%   equilibration (every row divided by its largest magnitude) and partial pivoting,
%   then back substitution, with the same operations in the same order. Every column
%   of X is, to the last bit, what batchsolve gives for that system:
%     x = batchsolve(B(:,q,i).', reshape(A(:,:,i), 1, n, n)).'
%   and for the whole stack with k = 1
%     X(:,1,:) = reshape(batchsolve(squeeze(B).', permute(A, [3 1 2])).', n, 1, m)
%   (squeeze(B) as n-by-m), without the permuted copy that recipe makes.
%
%   Singular pages. When a pivot column has no candidate that is nonzero and not NaN
%   (a first column of zeros, of NaN, or of both), the warning
%     Backslash: Matrix is singular to working precision.
%   is issued once for that page, whatever k is, and its page of X is +Inf; the other
%   pages are solved as usual. A zero last pivot (as in ones(2)), zero rows and other NaN
%   or Inf entries are not reported: they show as Inf or NaN in X. The warning has no
%   identifier; to silence it around one call and restore every warning afterwards:
%     ws = warning('off', 'all');  X = pagesolve(A, B);  warning(ws);
%   and find the pages that failed with squeeze(any(any(~isfinite(X), 1), 2)).
%
%   Memory. One call takes scratch from the host allocator, never more than about
%   34*n*(n+1) + n*k doubles at once whatever m is, and frees it before it returns. Up to
%   16 pages are solved side by side (vector lanes), up to three right-hand sides per
%   elimination, with the same operations in the same order as one page alone, so results
%   do not depend on the processor, the grouping, k or the position of a page in the stack.
%
%   Errors (in the order they are checked):
%     Not enough input arguments.        fewer than two inputs
%     Too many input arguments.          more than two inputs
%     Too many output arguments.         more than one output requested
%     A must be a full double array      A not double, or sparse
%     A must be real                     A complex
%     B must be a full double array      B not double, or sparse
%     B must be real                     B complex
%     A must have at most 3 dimensions: n-by-n-by-m
%     A must be n-by-n-by-m: its pages must be square
%                                        size(A, 1) differs from size(A, 2)
%     B must have at most 3 dimensions: n-by-k-by-m or n-by-k
%     B must have n rows, as the pages of A have
%                                        size(B, 1) differs from size(A, 1)
%     B must have m pages, as A has, or one page for all of them
%                                        size(B, 3) neither size(A, 3) nor 1
%     Output would have too many elements.
%                                        n*k*m beyond what can be addressed
%
%   Example:
%     A = cat(3, [2 1; 1 3], [1 1; 1 4]);   % two problems, one per page
%     B = [3 2; 4 5];                       % column i: the right-hand side of problem i
%     X = pagesolve(A, reshape(B, 2, 1, 2)) % X(:,:,i) = A(:,:,i) \ B(:,i)
%
%   See also BATCHSOLVE, MLDIVIDE, PAGEMTIMES.
%   Also in numplug: BOXSTEP, BOXCLIP, BOXSMOOTH, GAUSSPROB, GAUSSQUANT, SERIESMATRIX,
%   SERIESSUM, GRAMPACK, TRIFILL, BOXSOLVE, SERIESFIT, SERIESNODES; help numplug lists them
%   all.

%!demo
%! % 20000 systems of order 4 kept as a stack, right-hand sides as the columns of b:
%! % pagesolve takes them as they are, against a loop over backslash.
%! m = 20000;  n = 4;
%! S = randn(n, n, m) + repmat(n * eye(n), 1, 1, m);
%! b = randn(n, m);
%! X = squeeze(pagesolve(S, reshape(b, n, 1, m)));   % n-by-m, column i solves page i
%! Y = zeros(n, m);
%! for i = 1:m
%!   Y(:, i) = S(:, :, i) \ b(:, i);
%! end
%! printf('largest difference to the loop, relative to the solution: %.1e\n', ...
%!        max(sqrt(sumsq(X - Y, 1) ./ sumsq(Y, 1))));

%!demo
%! % One page of right-hand sides for every page; a singular page warns once and is +Inf.
%! A = cat(3, [4 1; 1 3], [0 1; 0 2], [2 0; 0 5]);   % the second has a zero first column
%! X = pagesolve(A, [1 0; 0 1])                      % the inverses of the pages
%! bad = find(squeeze(any(any(!isfinite(X), 1), 2)))'

%!test
%! % The example of the help text, and B as one shared page.
%! A = cat(3, [2 1; 1 3], [1 1; 1 4]);
%! B = [3 2; 4 5];
%! X = pagesolve(A, reshape(B, 2, 1, 2));
%! assert(size(X), [2 1 2]);
%! assert(X(:, :, 1), [2 1; 1 3] \ [3; 4], 4 * eps);
%! assert(X(:, :, 2), [1 1; 1 4] \ [2; 5], 4 * eps);
%! Y = pagesolve(A, B);
%! assert(size(Y), [2 2 2]);
%! assert(Y(:, :, 2), [1 1; 1 4] \ B, 4 * eps);

%!test
%! % The same bits as batchsolve on the permuted stack, column by column, for shared and
%! % paged right-hand sides, across orders that take different forms.
%! randn('state', 3);
%! for n = [1 2 3 5 8 9 17 24]
%!   m = 37;  k = 3 + 2 * any(n == [9 24]);   % five: a pass of three, then one of two
%!   A = randn(n, n, m);
%!   B = randn(n, k, m);
%!   X = pagesolve(A, B);
%!   Xs = pagesolve(A, B(:, :, 1));
%!   P = permute(A, [3 1 2]);
%!   for q = 1:k
%!     want = batchsolve(reshape(B(:, q, :), n, m).', P).';
%!     assert(isequal(reshape(X(:, q, :), n, m), want));
%!     want = batchsolve(repmat(B(:, q, 1).', m, 1), P).';
%!     assert(isequal(reshape(Xs(:, q, :), n, m), want));
%!   end
%! end

%!test
%! % Hostile stacks (ties, zero pivots, NaN, +-Inf, singular pages): the same bits and the
%! % same singular pages as batchsolve, with one warning per singular page.
%! rand('state', 5);
%! warning('on', 'all', 'local');  warning('off', 'quiet', 'local');
%! special = [0 -0 NaN Inf -Inf 1e300 1e-310];
%! for n = [1 2 3 4 7 12]
%!   m = 33;  k = 2;
%!   A = round(4 * rand(n, n, m)) - 2;
%!   hit = rand(size(A)) < 0.05;
%!   A(hit) = special(ceil(numel(special) * rand(nnz(hit), 1)));
%!   B = round(4 * rand(n, k, m)) - 2;
%!   out = evalc('X = pagesolve(A, B);');
%!   P = permute(A, [3 1 2]);
%!   for q = 1:k
%!     outq = evalc('want = batchsolve(reshape(B(:, q, :), n, m).'', P).'';');
%!     assert(typecast(reshape(X(:, q, :), [], 1), 'uint64'), typecast(want(:), 'uint64'));
%!   end
%!   assert(numel(strfind(out, 'warning: Backslash')), numel(strfind(outq, 'warning: Backslash')));
%! end

%!test
%! % One warning per singular page whatever k is; its page is +Inf, the others solved.
%! warning('on', 'all', 'local');  warning('off', 'quiet', 'local');   % shown, whatever the settings
%! A = repmat([2 1; 1 3], 1, 1, 20);
%! A(:, :, [3 17]) = cat(3, [0 1; 0 2], [NaN 1; NaN 2]);
%! out = evalc('X = pagesolve(A, ones(2, 3));');
%! assert(numel(strfind(out, 'warning: Backslash: Matrix is singular to working precision.')), 2);
%! assert(all(isinf(X(:, :, [3 17]))(:)));
%! assert(X(:, :, 1), [2 1; 1 3] \ ones(2, 3), 4 * eps);
%! out = evalc('pagesolve(zeros(2, 2, 5), zeros(2, 0, 5));');
%! assert(numel(strfind(out, 'warning: Backslash')), 5);

%!test
%! % Empty stacks keep their shape; a 1-by-1 page with a = 0 gives NaN and no warning.
%! assert(size(pagesolve(zeros(3, 3, 0), zeros(3, 2))), [3 2 0]);
%! assert(size(pagesolve(zeros(0, 0, 4), zeros(0, 2, 4))), [0 2 4]);
%! assert(size(pagesolve(zeros(3, 3, 2), zeros(3, 0, 2))), [3 0 2]);
%! warning('on', 'all', 'local');  warning('off', 'quiet', 'local');
%! out = evalc('x = pagesolve(0, 2);');
%! assert(isnan(x));
%! assert(isempty(strfind(out, 'warning')));

%!error <Not enough input arguments> pagesolve(1)
%!error <Too many input arguments> pagesolve(1, 2, 3)
%!error <A must be a full double array> pagesolve(single(1), 1)
%!error <A must be real> pagesolve(1i, 1)
%!error <B must be a full double array> pagesolve(1, sparse(1))
%!error <A must have at most 3 dimensions> pagesolve(ones(1, 1, 1, 2), 1)
%!error <A must be n-by-n-by-m: its pages must be square> pagesolve(ones(2, 3), ones(2, 1))
%!error <B must have n rows> pagesolve(ones(2, 2, 3), ones(3, 1, 3))
%!error <B must have m pages> pagesolve(ones(2, 2, 3), ones(2, 1, 2))
