function seriessum_test()
  rand('seed', 4);

  % Against sums built from seriesmatrix bases: the basis of every point is the Kronecker
  % product of its per-variable bases (first variable fastest), times the coefficients.
  for n = {5, [3 4], [2 3 4], [4 1 3]}
    n = n{1};
    d = numel(n);
    M = 50; K = 3;
    a = -1 - rand(1, d); b = 1 + rand(1, d);
    x = a + (b - a) .* rand(M, d);
    c = rand(prod(n), K) - 0.5;
    V = seriessum(c, x, n, a, b);
    assert(size(V), [M K]);
    W = zeros(M, K);
    for i = 1:M
      row = 1;
      for k = 1:d
        row = kron(seriesmatrix(n(k), a(k), b(k), x(i, k)), row);
      end
      W(i, :) = row * c;
    end
    assert(V, W, 1e-12);
    % n, a and b may be columns as well as rows.
    assert(seriessum(c, x, n', a', b'), V);
  end

  % The worked values, to the bit.
  assert(seriessum([1; 2; 3], 0.5, 3, -1, 1), 0.5);
  assert(seriessum([1; 2; 3; 4], [1.5 1], [2 2], [0 0], [2 4]), -0.5);
  % n = (2.7, 3) is (2, 3): c has 6 rows.
  c = rand(6, 2);
  assert(seriessum(c, [0.1 0.2], [2.7 3], [0 0], [1 1]), seriessum(c, [0.1 0.2], [2 3], [0 0], [1 1]));
  % IEEE values: a = b gives NaN everywhere; a NaN coordinate makes its row NaN.
  assert(all(isnan(seriessum(c, [0.1 0.2; 0.3 0.4], [2 3], [0 1], [1 1])(:))));
  V = seriessum(c, [NaN 0.2; 0.3 0.4], [2 3], [0 0], [1 1]);
  assert(all(isnan(V(1, :))) && all(isfinite(V(2, :))));

  % Empty and degenerate sizes.
  assert(size(seriessum(rand(6, 3), zeros(0, 2), [2 3], [0 0], [1 1])), [0 3]);
  assert(size(seriessum(zeros(6, 0), rand(4, 2), [2 3], [0 0], [1 1])), [4 0]);
  assert(size(seriessum(zeros(2^32, 0), rand(4, 2), [65536 65536], [0 0], [1 1])), [4 0]);
  assert(seriessum([1 2 3], zeros(4, 0), [], [], []), repmat([1 2 3], 4, 1));

  % Messages, in the order the checks run, with Octave's prefix.
  p = 'seriessum: ';
  c = rand(6, 2); x = [0.5 0.5]; n = [2 3]; a = [0 0]; b = [1 1];
  expect_error([p 'Not enough input arguments.'], 1, 'seriessum', c, x, n, a);
  expect_error([p 'Too many input arguments.'], 1, 'seriessum', c, x, n, a, b, b);
  expect_error([p 'Too many output arguments.'], 2, 'seriessum', c, x, n, a, b);
  expect_error([p 'Function not defined for variables of input class'], 1, 'seriessum', single(c), x, n, a, b);
  expect_error([p 'Function not defined for variables of input class'], 1, 'seriessum', c, x, int8(n), a, b);
  expect_error([p 'Arguments must be real.'], 1, 'seriessum', complex(c), sparse(x), n, a, b);
  expect_error([p 'Arguments must be real.'], 1, 'seriessum', c, x, n, a, complex(b, 1));
  expect_error([p 'n has improper dimension'], 1, 'seriessum', c, x, [2 3 1], a, b);
  expect_error([p 'each element of n must not be NaN'], 1, 'seriessum', c, x, [2 NaN], a, b);
  expect_error([p 'each element of n must lie in the 32-bit integer range'], 1, 'seriessum', c, x, [Inf 3], a, b);
  expect_error([p 'each element of n must be 1 or more'], 1, 'seriessum', c, x, [0 3], a, b);
  expect_error([p 'each element of n must be 1 or more'], 1, 'seriessum', c, x, [2 -1], 0, b);
  expect_error([p 'a has improper dimension'], 1, 'seriessum', c, x, n, 0, b);
  expect_error([p 'b has improper dimension'], 1, 'seriessum', c, x, n, a, [1 1 1]);
  expect_error([p 'c has improper number of rows'], 1, 'seriessum', rand(7, 2), x, n, a, b);
  % 65536*65536 wraps to 0 in 32-bit arithmetic; it must not pass with a c without rows.
  expect_error([p 'c has improper number of rows'], 1, 'seriessum', zeros(0, 1), x, [65536 65536], a, b);

  % A call with no output still sets ans.
  clear ans;
  seriessum([1; 2; 3], 0.5, 3, -1, 1);
  assert(ans, 0.5);
end
