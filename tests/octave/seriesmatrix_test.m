function seriesmatrix_test()
  rand('seed', 3);

  % Against cos(j*acos(z)) for points inside the interval, several intervals and sizes.
  for iv = [0 2; -1 1; -3.5 0.25; 5 1]'
    a = iv(1); b = iv(2);
    for n = [1 2 3 8 30]
      x = a + (b - a) * rand(200, 1);
      B = seriesmatrix(n, a, b, x);
      assert(size(B), [200 n]);
      z = (2 * x - (a + b)) / (b - a);
      assert(B, cos(acos(z) * (0:n-1)), 1e-12 * n^2);
    end
  end

  % The worked value, to the bit; n is truncated toward zero.
  assert(seriesmatrix(4, 0, 2, 0.5), [1 -0.5 -0.5 1]);
  assert(size(seriesmatrix(3.7, 0, 1, [0.1; 0.2])), [2 3]);
  assert(seriesmatrix(1.9, 1, 1, [NaN; 2]), [1; 1]);
  % Only the first column of the points is read; a row of points is one point.
  assert(seriesmatrix(3, 0, 4, [1 9; 3 9]), seriesmatrix(3, 0, 4, [1; 3]));
  assert(seriesmatrix(3, 0, 4, [3 1 1]), [1 0.5 -0.5]);
  % a = b and a NaN point follow IEEE arithmetic.
  assert(seriesmatrix(4, 1, 1, [1; 2]), [1 NaN NaN NaN; 1 Inf Inf NaN]);
  assert(seriesmatrix(3, 0, 1, NaN), [1 NaN NaN]);
  % Complex inputs: only the real parts are read.
  assert(seriesmatrix(complex(3, 1), complex(0, 5), 2, complex(0.5, 3)), [1 -0.5 -0.5]);

  % Empty sizes.
  assert(size(seriesmatrix(4, 0, 1, zeros(0, 1))), [0 4]);
  assert(size(seriesmatrix(4, 0, 1, [])), [0 4]);
  assert(size(seriesmatrix(0, 0, 1, (1:5)')), [5 0]);
  assert(size(seriesmatrix(-0.5, 0, 1, (1:5)')), [5 0]);
  assert(size(seriesmatrix(2^31 - 1, 0, 1, zeros(0, 1))), [0 2^31-1]);

  % Messages, in the order the checks run, with Octave's prefix.
  p = 'seriesmatrix: ';
  expect_error([p 'Four arguments must be passed'], 1, 'seriesmatrix', 1, 0, 1);
  expect_error([p 'Four arguments must be passed'], 1, 'seriesmatrix', 1, 0, 1, 2, 3);
  expect_error([p 'seriesmatrix produces only one output'], 2, 'seriesmatrix', 2, 0, 1, 0.5);
  expect_error([p 'Input arguments of inproper type'], 1, 'seriesmatrix', '2', 0, 1, 0.5);
  expect_error([p 'Input arguments of inproper type'], 1, 'seriesmatrix', [2 3], 0, 1, single(0.5));
  expect_error([p 'Input arguments of inproper type'], 1, 'seriesmatrix', 2, 0, 1, sparse(0.5));
  expect_error([p 'Input arguments of inproper type'], 1, 'seriesmatrix', 2, true, 1, 0.5);
  expect_error([p 'n, a and b must be scalars'], 1, 'seriesmatrix', [2 3], 0, 1, 0.5);
  expect_error([p 'n, a and b must be scalars'], 1, 'seriesmatrix', 2, [], 1, 0.5);
  expect_error([p 'n must not be NaN'], 1, 'seriesmatrix', NaN, 0, 1, 0.5);
  expect_error([p 'n must lie in the 32-bit integer range'], 1, 'seriesmatrix', Inf, 0, 1, 0.5);
  expect_error([p 'n must lie in the 32-bit integer range'], 1, 'seriesmatrix', 2^31, 0, 1, 0.5);
  expect_error([p 'n must not be negative'], 1, 'seriesmatrix', -1, 0, 1, 0.5);
  expect_error([p 'x has rows but no column of points'], 1, 'seriesmatrix', 3, 0, 1, zeros(5, 0));

  % A call with no output still sets ans.
  clear ans;
  seriesmatrix(2, -1, 1, 0.25);
  assert(ans, [1 0.25]);
end
