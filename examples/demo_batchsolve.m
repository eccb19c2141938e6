% batchsolve: many small linear systems in one call.
% Three 2-by-2 systems, one per row of B; A(i,:,:) is the matrix of system i.
A = zeros(3, 2, 2);
A(1, :, :) = [4 1; 2 3];
A(2, :, :) = [1 2; 3 4];
A(3, :, :) = [0 1; 0 2];
B = [1 2; 5 6; 1 1];
printf('Solving %d systems of order %d at once; the matrix of system 3 is\n', size(B, 1), size(B, 2));
disp(squeeze(A(3, :, :)));
printf('Its first column is zero: it is singular, so batchsolve warns once and gives +Inf.\n');
X = batchsolve(B, A)
printf('Residual of system 1: %g\n', norm(squeeze(A(1, :, :)) * X(1, :)' - B(1, :)'));

% A larger batch, checked against a loop of backslash. (How fast each is: the README's
% Performance section, from a paired benchmark.)
m = 10000; n = 4;
randn('state', 1);                % the same batch, and the same figures, in every run
A = randn(m, n, n); B = randn(m, n);
for i = 1:m, A(i, :, :) = squeeze(A(i, :, :)) + n * eye(n); end
X = batchsolve(B, A);
Y = zeros(m, n); for i = 1:m, Y(i, :) = (squeeze(A(i, :, :)) \ B(i, :)')'; end
printf('%d systems of order %d: batchsolve against a loop of backslash, max difference %.2g\n', ...
       m, n, max(abs(X(:) - Y(:))));
