% boxsolve over boxstep, boxclip, boxsmooth and batchsolve: box-constrained problems.
% Minimise q(x) = 0.5*x'*Q*x - c'*x over 0 <= x <= 1, three problems at once (one per row
% of c). The function to pass is f = -grad q = c - Q*x, with the Jacobian -Q.
Q = [1 0; 0 10];
c = [-1 2; 3 1; 0.5 -4];
m = rows(c);
f = @(x) c - x * Q;
J = repmat(reshape(-Q, 1, 2, 2), m, 1);     % J(i, j, k): derivative of f_j by x_k
xl = zeros(m, 2);
xu = ones(m, 2);

printf('The full Newton step alone, x = x - boxstep(...), from x = 0.5: x2 of each problem\n');
x = 0.5 * ones(m, 2);
for it = 1:6
  x = x - boxstep(f(x), J, x, xl, xu);
  printf('  step %d: %s\n', it, mat2str(x(:, 2)', 3));
end
printf('Problems 1 and 2 jump between 0 and 1 for ever.\n');

printf('\nboxsolve (the same steps, safeguarded per problem, each answer verified):\n');
fun = @(x) deal(f(x), J);
[x, res, flag, iter] = boxsolve(fun, 0.5 * ones(m, 2), 0, 1);
disp([x, res, flag, iter]);
printf('Columns: x1 x2, residual, flag (1 = solved), steps.\n');
ref = zeros(m, 2);
for i = 1:m
  ref(i, :) = qp([0.5; 0.5], Q, -c(i, :)', [], [], [0; 0], [1; 1])';
end
printf('Largest difference to Octave''s qp: %g\n', max(abs(x(:) - ref(:))));
[xs, ~, flag] = boxsolve(fun, 0.5 * ones(m, 2), 0, 1, 'Form', 'smooth');
printf('The semismooth form (boxsmooth + batchsolve) agrees to %.1g, flags %s.\n', ...
       max(abs(xs(:) - x(:))), mat2str(flag'));

% A nonlinear problem: f(x) = [a - x1 - x1^3 + 0.5*x2, 1 - 2*x2 + x1*x2 - 0.2*x1] with
% a = -1, 0.5, 3, again one problem per row.
a = [-1; 0.5; 3];
fun = @(x) deal([a - x(:, 1) - x(:, 1).^3 + 0.5 * x(:, 2), 1 - 2 * x(:, 2) + x(:, 1) .* x(:, 2) - 0.2 * x(:, 1)], ...
                reshape([-1 - 3 * x(:, 1).^2, x(:, 2) - 0.2, 0.5 * ones(m, 1), x(:, 1) - 2], m, 2, 2));
[x, res, flag] = boxsolve(fun, 0.5 * ones(m, 2), 0, 1);
[fx, ~] = fun(x);
printf('\nA nonlinear problem, solutions [x1 x2 f1 f2], one per row (flags %s):\n', mat2str(flag'));
disp([x, fx]);
printf('Problem 1 sits at x1 = 0 with f1 < 0, problem 3 at x1 = 1 with f1 > 0.\n');

% Many random convex programs: the plain iteration against boxsolve, and qp.
randn('seed', 1);
m = 2000; n = 3;
Q = zeros(m, n, n);
for i = 1:m
  R = randn(n);
  Q(i, :, :) = R * R' + 0.5 * eye(n);
end
c = 3 * randn(m, n);
fun = @(x) deal(c - sum(Q .* permute(x, [1 3 2]), 3), -Q);
lo = zeros(m, n); hi = ones(m, n);
x = 0.5 * ones(m, n);
for it = 1:100
  [fx, Jx] = fun(x);
  x = x - boxstep(fx, Jx, x, lo, hi);
end
[fx, ~] = fun(x);
plain = sqrt(sum(boxclip(x, lo, hi, fx) .^ 2, 2));
[x, res, flag] = boxsolve(fun, 0.5 * ones(m, n), 0, 1);
ref = zeros(m, n);
for i = 1:m
  ref(i, :) = qp(0.5 * ones(n, 1), squeeze(Q(i, :, :)), -c(i, :)', [], [], zeros(n, 1), ones(n, 1))';
end
printf('\n%d random programs of dimension %d: the plain iteration leaves %d unsolved after 100 steps;\n', ...
       m, n, nnz(~(plain <= 1e-12)));
printf('boxsolve solves all %d (%d with flag 1); largest difference to a loop of qp %.1g.\n', ...
       m, nnz(flag == 1), max(abs(x(:) - ref(:))));
