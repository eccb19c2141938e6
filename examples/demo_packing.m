% grampack and trifill: Gram matrices of many rows, packed, and expanded again.
% Each row of X is read as a 2-by-3 matrix A; grampack packs A*A' with its diagonal halved.
X = [1 2 3 4 5 6; 0 1 0 1 0 1];
printf('Row 1 of X read as a 2-by-3 matrix:\n');
A = reshape(X(1, :), 2, 3)
P = grampack(X, 2, 3)
printf('Packed order is the lower triangle column by column: G(1,1), G(2,1), G(2,2).\n');
printf('trifill expands row 1 back into the square (symmetric by default):\n');
G = trifill(P(1, :))
printf('Against A*A'' with its diagonal halved: max difference %g\n', ...
       max(max(abs(G - (A * A' - diag(diag(A * A')) / 2)))));

% The three modes on the packed numbers 1..10 (a 4-by-4 triangle).
printf('\ntrifill(1:10) (symmetric), trifill(1:10, 1) (upper), trifill(1:10, 2) (lower):\n');
disp(trifill(1:10)); printf('\n'); disp(trifill(1:10, 1)); printf('\n'); disp(trifill(1:10, 2));

% A larger batch, against the loop an Octave user would write.
l = 10000; m = 4; n = 5;
randn('state', 1);                % the same rows, and the same figures, in every run
X = randn(l, m * n);
P = grampack(X, m, n);
low = tril(true(m)); Q = zeros(l, m * (m + 1) / 2);
for i = 1:l
  A = reshape(X(i, :), m, n); G = A * A'; G(1:m + 1:end) = G(1:m + 1:end) / 2;
  Q(i, :) = G(low)';
end
printf('%d rows of %d-by-%d: grampack against a loop of A*A'', max difference %.2g\n', ...
       l, m, n, max(abs(P(:) - Q(:))));
