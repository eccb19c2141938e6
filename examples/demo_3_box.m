% boxclip, boxstep and boxsmooth: Newton's method for box-constrained problems.
% Three small complementarity problems at once, one per row: find x in [0, 1]^2 with
%   f_j(x) = 0 where x_j is strictly inside, f_j(x) <= 0 at x_j = 0, f_j(x) >= 0 at x_j = 1,
% for f(x) = [a - x1 - x1^3 + 0.5*x2, 1 - 2*x2 + x1*x2 - 0.2*x1] and a = -1, 0.5, 3.
a = [-1; 0.5; 3];
m = numel(a);
f = @(x) [a - x(:, 1) - x(:, 1).^3 + 0.5 * x(:, 2), 1 - 2 * x(:, 2) + x(:, 1) .* x(:, 2) - 0.2 * x(:, 1)];
% Jacobians in batch layout: J(i, j, k) is the derivative of f_j with respect to x_k.
Jf = @(x) reshape([-1 - 3 * x(:, 1).^2, x(:, 2) - 0.2, 0.5 * ones(m, 1), x(:, 1) - 2], m, 2, 2);
xl = zeros(m, 2);
xu = ones(m, 2);

printf('Bounded Newton (boxclip): the residual max|phi| of all three problems\n');
x = 0.5 * ones(m, 2);
for it = 0:5
  [phi, s] = boxclip(x, xl, xu, f(x), Jf(x));
  printf('  iteration %d: %.2e\n', it, max(abs(phi(:))));
  x = x + s;
end
xclip = x;
printf('Solutions [x1 x2 f1 f2], one problem per row:\n');
disp([x, f(x)]);
printf('Problem 1 sits at x1 = 0 with f1 < 0, problem 3 at x1 = 1 with f1 > 0.\n');
x0 = 0.5 * ones(m, 2);
[~, s] = boxclip(x0, xl, xu, f(x0), Jf(x0));
printf('boxstep gives the first step with the opposite sign: max|s + d| = %g\n', ...
       max(max(abs(s + boxstep(f(x0), Jf(x0), x0, xl, xu)))));

printf('\nSemismooth Newton (boxsmooth, steps solved at once with batchsolve):\n');
x = 0.5 * ones(m, 2);
for it = 0:7
  [phi, g, h] = boxsmooth(x, 0, 1, f(x));
  printf('  iteration %d: %.2e\n', it, max(abs(phi(:))));
  % Jacobian of phi in batch layout: diag(g_i) * J_i - diag(h_i) for every problem i.
  A = g .* Jf(x);
  for j = 1:2
    A(:, j, j) -= h(:, j);
  end
  x = x - batchsolve(phi, A);
end
printf('Same solutions as the bounded Newton method: max difference %.1g\n', max(max(abs(x - xclip))));
