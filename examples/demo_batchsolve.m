% batchsolve: many small linear systems in one call.
% Three 2-by-2 systems, one per row of B; A(i,:,:) is the matrix of system i.
A = zeros(3, 2, 2);
A(1, :, :) = [4 1; 2 3];
A(2, :, :) = [1 2; 3 4];
A(3, :, :) = [0 1; 0 2];     % singular: its first column is zero
B = [1 2; 5 6; 1 1];
printf('Solving %d systems of order %d at once:\n', size(B, 1), size(B, 2));
X = batchsolve(B, A)
printf('Residual of system 1: %g\n', norm(squeeze(A(1, :, :)) * X(1, :)' - B(1, :)'));
printf('System 3 is singular: one warning, and its row is +Inf.\n');

% A larger batch, checked against a loop of backslash.
m = 10000; n = 4;
A = randn(m, n, n); B = randn(m, n);
for i = 1:m, A(i, :, :) = squeeze(A(i, :, :)) + n * eye(n); end
tic; X = batchsolve(B, A); t1 = toc;
tic; Y = zeros(m, n); for i = 1:m, Y(i, :) = (squeeze(A(i, :, :)) \ B(i, :)')'; end; t2 = toc;
printf('%d systems of order %d: batchsolve %.4f s, a loop of backslash %.4f s (%.0fx), max difference %.2g\n', ...
       m, n, t1, t2, t2 / t1, max(abs(X(:) - Y(:))));
