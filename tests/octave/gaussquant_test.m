function gaussquant_test()
  % Messages, in the order the checks run, with Octave's prefix.
  cls = 'gaussquant: Function not defined for variables of input class';
  expect_error('gaussquant: Not enough input arguments.', 1, 'gaussquant');
  expect_error('gaussquant: Too many input arguments.', 1, 'gaussquant', 0.5, 0.5);
  expect_error('gaussquant: Too many input arguments.', 2, 'gaussquant', 'a', 'b');
  expect_error('gaussquant: Too many output arguments.', 2, 'gaussquant', 'a');
  expect_error(cls, 1, 'gaussquant', 'abc');
  expect_error(cls, 1, 'gaussquant', single(0.5));
  expect_error(cls, 1, 'gaussquant', uint8(1));
  expect_error(cls, 1, 'gaussquant', false);
  expect_error(cls, 1, 'gaussquant', struct('p', 0.5));
  expect_error(cls, 1, 'gaussquant', sparse(0.5));
  expect_error('gaussquant: X must be real.', 1, 'gaussquant', complex(0.5, 0));

  % Shapes; ordinary and special probabilities side by side.
  assert(size(gaussquant(zeros(0, 3))), [0 3]);
  assert(size(gaussquant(zeros(3, 0, 2))), [3 0 2]);
  assert(size(gaussquant(zeros(2, 3, 4))), [2 3 4]);
  y = gaussquant([0 0.5 1 2 0.975; -0 -1 NaN Inf 0.025]);
  assert(y(1, 1:3), [-Inf 0 Inf]);
  assert(isnan(y(1, 4)) && all(isnan(y(2, 2:4))));
  assert(y(2, 1), -Inf);
  assert(y(:, 5), [1; -1] * 1.959963984540054, 2e-15);
  assert(gaussquant(0.25), -gaussquant(0.75));
  assert(gaussquant(0.15), -gaussquant(0.85));

  % The same results to the bit as the test host's build; just above 2^-55 the result is
  % only as precise as 2p - 1 (the quantile of 1e-16 is -8.2221).
  assert(gaussquant([1e-16 1e-10 0.3 0.85 0.9999999999]), ...
         [-8.210026891227178 -6.361340883946548 -0.5244005127080407 1.0364333894937894 6.361340883946548]);

  % Against Octave's -sqrt(2)*erfcinv(2*p) over dense grids, with the documented bounds:
  % about 1e-15 for 0.01 <= p <= 0.99, falling off towards both tails.
  bands = {linspace(0.01, 0.99, 40001), 3e-15
           logspace(-6, -2, 20000), 6e-12
           1 - logspace(-6, -2, 20000), 6e-12
           logspace(-10, -6, 20000), 5e-8
           1 - logspace(-10, -6, 20000), 5e-8};
  for k = 1:rows(bands)
    p = bands{k, 1};
    p = p(p ~= 0.5);
    ref = -sqrt(2) * erfcinv(2 * p);
    rel = abs(gaussquant(p) - ref) ./ abs(ref);
    [worst, j] = max(rel);
    assert(worst <= bands{k, 2}, sprintf('relative error %.3g at p = %.17g', worst, p(j)));
  end

  % Positive p at or below 2^-55, where 2p - 1 rounds to -1, give their finite quantile, not
  % -Inf: against 40-digit values, and over a grid against erfcinv, which is itself only good
  % to about 1e-9 there. Negative p whose 2p - 1 also rounds to -1 give NaN like any p < 0.
  tiny = 2^-55;
  assert(2 * tiny - 1 == -1 && 2 * (tiny * (1 + eps)) - 1 > -1);
  p = [realmin * eps, realmin, 1e-300, 1e-100, 1e-20, tiny];
  ref = [-38.46740561714434625 -37.51937934714449982 -37.04709629936119924 -21.27345356096532429 ...
         -9.262340089798407580 -8.374388923067456451];
  assert(gaussquant(p), ref, -2e-15);
  p = logspace(-300, log10(2.7e-17), 5000);
  assert(gaussquant(p), -sqrt(2) * erfcinv(2 * p), -2e-9);
  assert(all(diff(gaussquant(2 .^ (-1074:-55))) > 0));
  assert(gaussquant(tiny) < gaussquant(tiny * (1 + eps)));
  assert(all(isnan(gaussquant([-realmin * eps, -1e-20, -2^-54, -2^-54 * (1 + eps)]))));
  assert(gaussquant(-0), -Inf);

  % A call with no output still sets ans.
  clear ans;
  gaussquant(0.5);
  assert(ans, 0);
end
