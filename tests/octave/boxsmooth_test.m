function boxsmooth_test()
  rand('seed', 5); randn('seed', 5);

  % Outputs 2 and 3 against central differences of output 1, away from the kinks (the
  % zero pairs): with respect to f, to both bounds together, and to x (which is minus the
  % bound derivative). Some bounds infinite, and one-element bounds.
  N = 400;
  x = randn(N, 1);
  f = randn(N, 1);
  xl = x - 0.3 - rand(N, 1);
  xu = x + 0.3 + rand(N, 1);
  xl(1:7:end) = -Inf;
  xu(1:5:end) = Inf;
  h = 1e-6;
  for bounds = {{xl, xu}, {-1.5, 1.5}, {-Inf, 2}, {-2, Inf}}
    l = bounds{1}{1};
    u = bounds{1}{2};
    [P, G, H] = boxsmooth(x, l, u, f);
    dfdf = (boxsmooth(x, l, u, f + h) - boxsmooth(x, l, u, f - h)) / (2 * h);
    dfdb = (boxsmooth(x, l + h, u + h, f) - boxsmooth(x, l - h, u - h, f)) / (2 * h);
    dfdx = (boxsmooth(x + h, l, u, f) - boxsmooth(x - h, l, u, f)) / (2 * h);
    assert(G, dfdf, 1e-7);
    assert(H, dfdb, 1e-7);
    assert(-H, dfdx, 1e-7);
    assert(boxsmooth(x, l, u, f), P);
  end

  % Worked examples.
  [p, g, q] = boxsmooth(0, -1, Inf, 0.5);
  assert([p g q], [sqrt(1.25) - 0.5, 1 + 1/sqrt(5), 1 - 2/sqrt(5)], 4 * eps);
  [p, g, q] = boxsmooth(0, -Inf, 1, 0.5);
  assert([p g q], [1.5 - sqrt(1.25), 1 - 1/sqrt(5), 1 - 2/sqrt(5)], 4 * eps);
  t = sqrt(1.25) - 0.5;
  w = sqrt(t^2 + 1);
  [p, g, q] = boxsmooth(0, -1, 1, 0.5);
  assert([p g q], [t + 1 - w, (1 - t/w) * (1 + 1/sqrt(5)), (1 - t/w) * (1 - 2/sqrt(5)) + (1 - 1/w)], 4 * eps);
  [p, g, q] = boxsmooth([1 2], [-Inf Inf], [Inf -Inf], [0.1 -3]);
  assert(isequal(p, [0.1 -3]) && isequal(g, [1 1]) && isequal(q, [0 0]));
  [p, g, q] = boxsmooth([2 2], [2 1], [5 2], [0 0]);    % zero inner pair, zero outer pair
  assert(all(isnan([p g q])));
  % Large magnitudes: squares would overflow, the scaled evaluation does not.
  assert(boxsmooth(0, -1e200, Inf, 1e200), sqrt(2) * 1e200, 1e186);

  % Outputs have the shape of fx and are made on request only.
  [p, g, q] = boxsmooth(zeros(2, 3), -1, ones(1, 6), 0.5 * ones(3, 2));
  assert(size(p), [3 2]);
  assert(size(g), [3 2]);
  assert(size(q), [3 2]);
  assert(size(boxsmooth([], 1, 1, zeros(0, 3))), [0 3]);
  % A complex fx is read by its real part and gives real outputs.
  [p1, g1, h1] = boxsmooth(0, -1, 1, complex(0.5, 2));
  [p2, g2, h2] = boxsmooth(0, -1, 1, 0.5);
  assert(isreal(p1) && isreal(g1) && isreal(h1));
  assert([p1 g1 h1], [p2 g2 h2]);
  clear ans;
  boxsmooth(0, -Inf, Inf, 0.25);
  assert(ans, 0.25);

  % Messages, in the order the checks run.
  a = ones(2, 2);
  expect_error('boxsmooth: 4 input arguments must be passed', 1, 'boxsmooth', a, a, a);
  expect_error('boxsmooth: 4 input arguments must be passed', 1, 'boxsmooth', a, a, a, a, a);
  expect_error('boxsmooth: All inputs must be full matrices', 1, 'boxsmooth', 'ab', a, a, a);
  expect_error('boxsmooth: All inputs must be full matrices', 1, 'boxsmooth', a, sparse(a), a, a);
  expect_error('boxsmooth: All inputs must be full matrices', 1, 'boxsmooth', a, a, single(a), a);
  expect_error('boxsmooth: All inputs must be full matrices', 4, 'boxsmooth', a, a, a, true(2));
  expect_error('boxsmooth: Only three output arguments are produced', 4, 'boxsmooth', a, a, a, a);
  expect_error('boxsmooth: Lower bound matrix is improperly specified', 1, 'boxsmooth', a, [1 2], a, a);
  expect_error('boxsmooth: Lower bound matrix is improperly specified', 1, 'boxsmooth', a, [], a, a);
  expect_error('boxsmooth: Upper bound matrix is improperly specified', 1, 'boxsmooth', a, a, ones(5, 1), a);
  expect_error('boxsmooth: Function value matrix is improperly specified', 1, 'boxsmooth', a, a, a, 1);
end
