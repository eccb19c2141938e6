function gaussprob_test()
  % Messages, in the order the checks run, with Octave's prefix.
  cls = 'gaussprob: Function not defined for variables of input class';
  expect_error('gaussprob: Not enough input arguments.', 1, 'gaussprob');
  expect_error('gaussprob: Too many input arguments.', 1, 'gaussprob', 1, 2);
  expect_error('gaussprob: Too many input arguments.', 2, 'gaussprob', 'a', 'b');
  expect_error('gaussprob: Too many output arguments.', 2, 'gaussprob', 'a');
  expect_error(cls, 1, 'gaussprob', 'abc');
  expect_error(cls, 1, 'gaussprob', single(1));
  expect_error(cls, 1, 'gaussprob', int32(1));
  expect_error(cls, 1, 'gaussprob', true);
  expect_error(cls, 1, 'gaussprob', {1});
  expect_error(cls, 1, 'gaussprob', sparse(1));
  expect_error(cls, 1, 'gaussprob', sparse(complex(1, 1)));
  expect_error('gaussprob: X must be real.', 1, 'gaussprob', complex(1, 0));

  % Shapes, special values, NaN in its own element only.
  assert(size(gaussprob(zeros(0, 3))), [0 3]);
  assert(size(gaussprob(zeros(3, 0, 2))), [3 0 2]);
  assert(size(gaussprob(zeros(2, 3, 4))), [2 3 4]);
  p = gaussprob([0 -0 Inf -Inf NaN; 1 -1 2 -2 NaN]);
  assert(p(:, 1:4), [0.5 0.5 1 0; 0.841344746068543 0.158655253931457 0.977249868051821 0.0227501319481792], 1e-15);
  assert(isnan(p(:, 5)));
  assert(p(1, 1:2), [0.5 0.5]);
  assert(p(1, 3:4), [1 0]);

  % Saturation from |x|/sqrt(2) >= 8.3 on: exactly 0 and 1; just inside, still a tail.
  assert(gaussprob([-11.74 11.74 -1e10 1e10 -12]), [0 1 0 1 0]);
  assert(gaussprob(-11.7), 6.372674915686160537e-32, 5e-14 * 6.4e-32);
  assert(gaussprob(-8), 6.220960574271784124e-16, 3e-13 * 6.3e-16);

  % The same results to the bit as the test host's build of the same sources.
  assert(gaussprob([-0.63 -3.33 -8.02 -11.63 8.02]), ...
         [0.26434729211567753 0.0004342299203816553 5.287258271431174e-16 1.4504878690951318e-31 0.9999999999999994]);

  % Against Octave's own erfc over dense grids: the lower tail in relative terms down to the
  % saturation point, the upper half in absolute terms. The rounding of x/sqrt(2) reaches
  % both results multiplied by about x^2; the middle approximation is past its fitted range
  % from |x| = 5.66 to 8.
  sat = -8.3 * sqrt(2) * (1 - 2 * eps);
  x = [linspace(sat, -8, 40000), linspace(-8, -0.5, 40000), linspace(-0.5, 0, 10000)];
  ref = 0.5 * erfc(-x / sqrt(2));
  rel = abs(gaussprob(x) - ref) ./ ref;
  tol = 6e-16 * (4 + x .^ 2);
  tol(x >= -8 & x <= -5.65) = 3e-13;
  [worst, k] = max(rel ./ tol);
  assert(worst <= 1, sprintf('relative error %.3g at x = %.17g', rel(k), x(k)));
  up = gaussprob(-x);
  assert(max(abs(up - (1 - ref))), 0, 3.4e-16);
  assert(all(up <= 1 & gaussprob(x) >= 0));

  % A call with no output still sets ans.
  clear ans;
  gaussprob(0);
  assert(ans, 0.5);
end
