function grampack_test()
  rand('seed', 2); randn('seed', 2);

  % Worked rows with exact values: row (a, b, c, d) read as A = [a c; b d].
  X = [1 2 3 4; 0 1 0 1; -2 0.5 4 -1];
  assert(grampack(X, 2, 2), [5 14 10; 0 0 1; 10 -5 0.625]);
  assert(grampack([1 2 3], 1, 3), 7);                       % half the sum of squares
  assert(grampack([3 4], 2, 1), [4.5 12 8]);                % (a^2/2, a*b, b^2/2)
  assert(grampack([1 2 3], 3, 1), [0.5 2 3 2 6 4.5]);
  assert(grampack(ones(2, 6), 2.9, 3.2), [1.5 3 1.5; 1.5 3 1.5]);   % acts as m = 2, n = 3

  % Against the loop a user would write: A*A' per row, diagonal halved, lower triangle.
  for mn = [1 1; 1 4; 2 3; 3 1; 4 4; 7 5]'
    m = mn(1); n = mn(2);
    X = randn(25, m * n);
    P = grampack(X, m, n);
    assert(size(P), [25 m * (m + 1) / 2]);
    low = tril(true(m));
    for i = 1:25
      A = reshape(X(i, :), m, n);
      G = A * A';
      G(1:m + 1:end) = G(1:m + 1:end) / 2;
      assert(P(i, :), G(low)', 1e-13 * max(1, max(abs(G(:)))));
      % The round trip: trifill gives back the whole matrix.
      assert(trifill(P(i, :)), G, 1e-13 * max(1, max(abs(G(:)))));
    end
  end

  % Empty sizes keep their shape; an empty batch takes no scratch, whatever m.
  assert(grampack(zeros(3, 0), 4, 0), zeros(3, 10));
  assert(size(grampack(zeros(4, 0), 0, 5)), [4 0]);
  assert(size(grampack(zeros(0, 6), 2, 3)), [0 3]);
  assert(size(grampack(zeros(0, 2^32), 65536, 65536)), [0 2147516416]);

  % Complex X: only the real part is read. NaN and Inf propagate.
  Z = complex(randn(3, 6), randn(3, 6));
  assert(grampack(Z, 3, 2), grampack(real(Z), 3, 2));
  assert(grampack([Inf 0], 2, 1), [Inf NaN 0]);

  % Messages, in the order the checks run.
  expect_error('grampack: Three arguments must be passed', 1, 'grampack');
  expect_error('grampack: Three arguments must be passed', 1, 'grampack', 1, 1);
  expect_error('grampack: GRAMPACK produce only on  output', 2, 'grampack', 1, 1, 1);
  expect_error('grampack: Inputs must be full double matrices', 1, 'grampack', 'a', 1, 1);
  expect_error('grampack: Inputs must be full double matrices', 1, 'grampack', 1, single(1), 1);
  expect_error('grampack: Inputs must be full double matrices', 1, 'grampack', 1, 1, int32(1));
  expect_error('grampack: Inputs must be full double matrices', 1, 'grampack', sparse(1), 1, 1);
  expect_error('grampack: m must be a scalar', 1, 'grampack', 1, [1 1], [1 1]);
  expect_error('grampack: m must be a scalar', 1, 'grampack', 1, [], 1);
  expect_error('grampack: n must be a scalar', 1, 'grampack', 1, 1, [1; 1]);
  expect_error('grampack: m must not be NaN', 1, 'grampack', 1, NaN, 1);
  expect_error('grampack: m must lie in the 32-bit integer range', 1, 'grampack', 1, 2^31, 1);
  expect_error('grampack: n must lie in the 32-bit integer range', 1, 'grampack', 1, 1, -Inf);
  expect_error('grampack: Inputs are incompatible', 1, 'grampack', ones(2, 5), 3, 2);
  % 65536*65536 wraps to 0 in 32-bit arithmetic; it must not pass with X of no columns.
  expect_error('grampack: Inputs are incompatible', 1, 'grampack', zeros(1, 0), 65536, 65536);
  expect_error('grampack: Inputs are incompatible', 1, 'grampack', ones(1, 6), -2, 3);
  expect_error('grampack: m must not be negative', 1, 'grampack', ones(1, 6), -2, -3);
  expect_error('grampack: n must not be negative', 1, 'grampack', zeros(2, 0), 0, -5);
  expect_error('grampack: Output would have too many elements.', 1, 'grampack', zeros(1, 0), 2^31 - 1, 0);

  % A call with no output still sets ans.
  clear ans;
  grampack([3 4], 1, 2);
  assert(ans, 12.5);
end
