function [fx, J, x, xl, xu] = box_batch(m, n)
%BOX_BATCH  A random batch of m box-constrained problems of dimension n for the tests:
%  bounds around x, some of them infinite, and Jacobians made regular by a shifted diagonal.
  x = randn(m, n);
  xl = x - 1.5 * rand(m, n);
  xu = x + 1.5 * rand(m, n);
  xl(rand(m, n) < 0.15) = -Inf;
  xu(rand(m, n) < 0.15) = Inf;
  fx = 2 * randn(m, n);
  J = randn(m, n, n);
  for i = 1:m
    J(i, :, :) = reshape(J(i, :, :), n, n) + n * eye(n);
  end
end
