function boxstep_test()
  rand('seed', 3); randn('seed', 3);

  % Against Octave's own backslash on the clipped systems built here: components below,
  % inside and above their bounds, some bounds infinite.
  for n = [1 2 3 5]
    m = 30;
    [fx, J, x, xl, xu] = box_batch(m, n);
    D = boxstep(fx, J, x, xl, xu);
    assert(size(D), [m n]);
    lo = xl - x;
    hi = xu - x;
    phi = min(max(fx, lo), hi);
    atbound = fx <= lo | fx >= hi;
    assert(any(atbound(:)) && any(~atbound(:)));
    for i = 1:m
      M = reshape(J(i, :, :), n, n);
      b = atbound(i, :);
      M(b, :) = 0;
      M(b, b) = -eye(nnz(b));
      d = M \ phi(i, :)';
      assert(D(i, :)', d, 1e-12 * max(1, norm(d)));
    end
    % Inputs 2 to 5 are read by position whatever their shape.
    assert(boxstep(fx, reshape(J, m, n * n), x(:), xl(:)', reshape(xu, n, m)), D);
  end

  % Worked examples: below the lower bound d = 1; ties go to the bound; NaN f is the lower
  % case; every component at a bound gives d = -phi.
  assert(boxstep(-5, 3, 0, -1, 1), 1);
  assert(boxstep([-1 1 NaN], nan(1, 9), [0 0 0.5], [-1 -1 -1], [1 1 1]), [1 -1 1.5]);
  assert(boxstep(0.5, 2, 0, -Inf, Inf), 0.25);
  assert(boxstep(2, 7, 0, 1, -1), 1);             % crossed bounds: upper case, phi = -1

  % Messages, in the order the checks run, with Octave's prefix.
  a = ones(2, 2); j = ones(2, 2, 2);
  expect_error('boxstep: Five arguments must be passed', 1, 'boxstep');
  expect_error('boxstep: Five arguments must be passed', 1, 'boxstep', a, j, a, a);
  expect_error('boxstep: BatchSolve produces only one output', 2, 'boxstep', a, j, a, a, a);
  expect_error('boxstep: Input arguments of inproper type', 1, 'boxstep', 'ab', j, a, a, a);
  expect_error('boxstep: Input arguments of inproper type', 1, 'boxstep', a, single(j), a, a, a);
  expect_error('boxstep: Input arguments of inproper type', 1, 'boxstep', a, sparse(ones(2, 4)), a, a, a);
  expect_error('boxstep: Inputs are not compatible', 1, 'boxstep', a, ones(2, 3), a, a, a);
  expect_error('boxstep: Inputs are not compatible', 1, 'boxstep', zeros(1, 65536), [], 0, 0, 0);
  expect_error('boxstep: x is of improper size', 1, 'boxstep', a, j, ones(1, 3), a, a);
  expect_error('boxstep: xl is of improper size', 1, 'boxstep', a, j, a, 1, a);
  expect_error('boxstep: xu is of improper size', 1, 'boxstep', a, j, a, a, []);
  % Inputs 3 to 5 must be full double arrays as well.
  expect_error('boxstep: Input arguments of inproper type', 1, 'boxstep', a, j, int32(a), a, a);
  expect_error('boxstep: Input arguments of inproper type', 1, 'boxstep', a, j, a, true(2), a);
  expect_error('boxstep: Input arguments of inproper type', 1, 'boxstep', a, j, a, a, sparse(a));
  expect_error('boxstep: Input arguments of inproper type', 1, 'boxstep', a, j, a, a, single(a));

  % A singular system: one warning, its row +Inf, the other problem solved.
  J = zeros(2, 2, 2);
  J(1, :, :) = [0 1; 0 2];
  out = evalc('D = boxstep([1 1; -5 -5], J, zeros(2), [-Inf -Inf; -1 -2], [Inf Inf; 1 1]);');
  assert(numel(strfind(out, 'warning: Backslash: Matrix is singular to working precision.')), 1);
  assert(D, [Inf Inf; 1 2]);

  % Empty batches keep their shape; complex inputs use their real parts.
  assert(size(boxstep(zeros(0, 3), [], zeros(0, 3), zeros(0, 3), zeros(0, 3))), [0 3]);
  assert(size(boxstep(zeros(4, 0), [], zeros(4, 0), zeros(4, 0), zeros(4, 0))), [4 0]);
  assert(size(boxstep(zeros(0, 2^40), [], [], [], [])), [0 2^40]);
  assert(boxstep(complex(-5, 9), complex(3, 1), complex(0, 4), -1, 1), 1);

  % A call with no output still sets ans.
  clear ans;
  boxstep(0.5, 2, 0, -1, 1);
  assert(ans, 0.25);
end
