function boxclip_test()
  rand('seed', 4); randn('seed', 4);

  % The step is minus boxstep's result on the same data, and the clipped values are the
  % same in both modes and equal to the min/max rule.
  for n = [1 2 4]
    m = 25;
    [fx, J, x, xl, xu] = box_batch(m, n);
    [P, S] = boxclip(x, xl, xu, fx, J);
    assert(S, -boxstep(fx, J, x, xl, xu));
    assert(P, min(max(fx, xl - x), xu - x));
    assert(boxclip(x, xl, xu, fx), P);
    assert(boxclip(x, xl, xu, fx, J), P);
  end

  % Worked examples, and the rule's ties, NaN and crossed bounds in both modes.
  [p, s] = boxclip(0, -1, 1, 0.5, 2);
  assert([p s], [0.5 -0.25]);
  [p, s] = boxclip(0, -1, 1, -5, 2);
  assert([p s], [-1 -1]);
  want = [-1 1 -1.25 -1e300 1e300 -1];
  args = {[0 0 0.25 0 0 0], [-1 -1 -1 -Inf -1 1], [1 1 1 1 Inf -1], [-1 1 NaN -1e300 1e300 2]};
  assert(boxclip(args{:}), want);
  [p, s] = boxclip(args{:}, eye(6)(:)');
  assert(p, want);
  assert(s, [-1 1 -1.25 1e300 -1e300 -1]);

  % Output 1 has the shape of fx, output 2 the shape of x.
  J = repmat(reshape(eye(3), 1, 3, 3), 2, 1, 1);
  [p, s] = boxclip(zeros(2, 3), -ones(6, 1), ones(1, 6), [-5 0.25; 0.5 -0.25; 5 1], J);
  assert(size(p), [3 2]);
  assert(p, [-1 0.25; 0.5 -0.25; 1 1]);
  assert(s, [-1 1 0.25; -0.5 -0.25 1]);

  % Messages, in the order the checks run.
  a = ones(2, 2); j = ones(2, 2, 2);
  expect_error('boxclip: Four or five arguments must be passed', 1, 'boxclip', a, a, a);
  expect_error('boxclip: Four or five arguments must be passed', 1, 'boxclip', a, a, a, a, j, j);
  expect_error('boxclip: BatchSolve produces at most two outputs', 3, 'boxclip', a, a, a, a, j);
  expect_error('boxclip: Input arguments of inproper type', 1, 'boxclip', single(a), a, a, a);
  expect_error('boxclip: Input arguments of inproper type', 1, 'boxclip', a, sparse(a), a, a);
  expect_error('boxclip: Must pass a Jacobian to compute the newton step', 2, 'boxclip', a, a, a, a);
  expect_error('boxclip: xl is of improper size', 1, 'boxclip', a, 1, a, a);
  expect_error('boxclip: xu is of improper size', 2, 'boxclip', a, a, ones(1, 5), a, j);
  expect_error('boxclip: fx is of improper size', 1, 'boxclip', a, a, a, []);
  % Inputs 3 to 5 must be full double arrays as well (the Jacobian only where it is read).
  expect_error('boxclip: Input arguments of inproper type', 1, 'boxclip', a, a, ['ab'; 'cd'], a);
  expect_error('boxclip: Input arguments of inproper type', 1, 'boxclip', a, a, a, int8(a));
  expect_error('boxclip: Input arguments of inproper type', 2, 'boxclip', a, a, a, sparse(a), j);
  expect_error('boxclip: Input arguments of inproper type', 2, 'boxclip', a, a, a, a, single(j));
  expect_error('boxclip: Input arguments of inproper type', 2, 'boxclip', a, a, a, a, sparse(ones(2, 4)));
  % The Jacobian's element count is checked after output 1 exists.
  expect_error('boxclip: Inputs are not compatible', 2, 'boxclip', a, a, a, a, ones(2, 3));
  expect_error('boxclip: Inputs are not compatible', 2, 'boxclip', zeros(1, 65536), zeros(1, 65536), ...
               zeros(1, 65536), zeros(1, 65536), []);
  % In values mode the fifth input is ignored, whatever it is.
  assert(boxclip(0 * a, -2 * a, 2 * a, a, 'x'), a);
  assert(boxclip(0 * a, -2 * a, 2 * a, a, sparse(7)), a);

  % A singular system: one warning and a row of -Inf; output 1 complete.
  J = zeros(2, 2, 2);
  J(1, :, :) = [0 1; 0 2];
  out = evalc('[p, s] = boxclip(zeros(2), [-Inf -Inf; -1 -1], [Inf Inf; 1 1], [3 4; -5 5], J);');
  assert(numel(strfind(out, 'warning: Backslash: Matrix is singular to working precision.')), 1);
  assert(p, [3 4; -1 1]);
  assert(s, [-Inf -Inf; -1 1]);

  % A complex fx is read by its real part and gives real clipped values.
  [p, s] = boxclip([0 0], [-1 -1], [1 1], complex([0.5 -5], [3 3]), [2 0 0 2]);
  assert(isreal(p));
  assert(p, [0.5 -1]);
  assert(s, [-0.25 -1]);

  % Empty batches keep their shape.
  [p, s] = boxclip(zeros(0, 2^40), [], [], [], []);
  assert(size(p), [0 0]);
  assert(size(s), [0 2^40]);
  [p, s] = boxclip(zeros(4, 0), [], [], zeros(4, 0), []);
  assert(size(p), [4 0]);
  assert(size(s), [4 0]);
end
