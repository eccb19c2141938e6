function [Q, c, xl, xu] = qp_batch(m, n, pinf)
%QP_BATCH  m random convex quadratic programs in batch layout, Q(i, :, :) = R*R' + 0.5*I
%   and c(i, :) = 3*randn, bounds 0 and 1 of which a share pinf (each side) is infinite.
  Q = zeros(m, n, n);
  for i = 1:m
    R = randn(n);
    Q(i, :, :) = R * R' + 0.5 * eye(n);
  end
  c = 3 * randn(m, n);
  xl = zeros(m, n);
  xu = ones(m, n);
  xl(rand(m, n) < pinf) = -Inf;
  xu(rand(m, n) < pinf) = Inf;
end
