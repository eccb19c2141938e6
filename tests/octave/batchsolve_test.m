function batchsolve_test()
  rand('seed', 1); randn('seed', 1);

  % Against Octave's own backslash on well-conditioned batches.
  for n = [1 2 3 5 8]
    m = 40;
    A = randn(m, n, n);
    for i = 1:m
      A(i, :, :) = squeeze(A(i, :, :)) + n * eye(n);
    end
    B = randn(m, n);
    X = batchsolve(B, A);
    assert(size(X), [m n]);
    for i = 1:m
      x = squeeze(A(i, :, :)) \ B(i, :)';
      assert(X(i, :)', x, 1e-12 * max(1, norm(x)));
    end
    assert(batchsolve(B, reshape(A, m, n * n)), X);   % any shape with m*n*n elements
  end

  % Messages, in the order the checks run, with Octave's prefix.
  expect_error('batchsolve: Two arguments must be passed', 1, 'batchsolve');
  expect_error('batchsolve: Two arguments must be passed', 1, 'batchsolve', 1, 2, 3);
  expect_error('batchsolve: BatchSolve produces only one output', 2, 'batchsolve', 1, 1);
  expect_error('batchsolve: Input arguments of inproper type', 1, 'batchsolve', 'a', 1);
  expect_error('batchsolve: Input arguments of inproper type', 1, 'batchsolve', 1, single(1));
  expect_error('batchsolve: Input arguments of inproper type', 1, 'batchsolve', 1, int32(1));
  expect_error('batchsolve: Input arguments of inproper type', 1, 'batchsolve', sparse(1), 1);
  expect_error('batchsolve: Inputs are not compatible', 1, 'batchsolve', ones(3, 2), ones(3, 7));
  % 1*65536*65536 wraps to 0 in 32-bit arithmetic; it must not pass with an empty A.
  expect_error('batchsolve: Inputs are not compatible', 1, 'batchsolve', zeros(1, 65536), []);

  % One warning per singular problem; the row is +Inf and the others are solved.
  A = zeros(2, 2, 2);
  A(1, :, :) = [0 1; 0 2];                % a zero first column
  A(2, :, :) = [2 1; 1 3];
  B = [1 1; 3 4];
  lastwarn('');
  out = evalc('X = batchsolve(B, A);');
  assert(numel(strfind(out, 'warning: Backslash: Matrix is singular to working precision.')), 1);
  assert(X(1, :), [Inf Inf]);
  assert(X(2, :), ([2 1; 1 3] \ [3; 4])', 1e-15);
  out = evalc('batchsolve(zeros(3, 2), zeros(3, 4));');
  assert(numel(strfind(out, 'warning: Backslash')), 3);

  % Edge results: a = 0 gives NaN without a warning; empty batches keep their shape.
  out = evalc('x = batchsolve(2, 0);');
  assert(isnan(x));
  assert(isempty(strfind(out, 'warning')));
  assert(size(batchsolve(zeros(0, 3), [])), [0 3]);
  assert(size(batchsolve(zeros(4, 0), [])), [4 0]);
  assert(size(batchsolve(zeros(0, 2^40), [])), [0 2^40]);

  % Complex inputs are accepted; only the real parts are read.
  assert(batchsolve(complex(3, 7), complex(2, 9)), 1.5);

  % A call with no output still sets ans.
  clear ans;
  batchsolve(6, 3);
  assert(ans, 2);
end
