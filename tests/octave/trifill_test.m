function trifill_test()
  rand('seed', 3); randn('seed', 3);

  % Worked examples.
  assert(trifill([1 2 3]), [1 2; 2 3]);
  assert(trifill([1 2 3], 1), [1 2; 0 3]);
  assert(trifill([1 2 3], 2), [1 0; 2 3]);
  assert(trifill(1:6), [1 2 3; 2 4 5; 3 5 6]);
  assert(trifill(1:6, 1), [1 2 3; 0 4 5; 0 0 6]);
  assert(trifill(1:6, 2), [1 0 0; 2 4 0; 3 5 6]);
  for mode = 0:2
    assert(trifill(7, mode), 7);
    assert(size(trifill([], mode)), [0 0]);
    assert(size(trifill(zeros(1, 0), mode)), [0 0]);
    assert(size(trifill(zeros(0, 1), mode)), [0 0]);
  end
  assert(trifill(reshape(1:6, 2, 3)), trifill((1:6)'));     % any shape, column-major

  % Against triu, tril and indexing into a square, on random symmetric matrices.
  for l = [2 5 17 60]
    S = randn(l); S = S + S';
    V = S(tril(true(l)));
    assert(trifill(V), S);
    assert(trifill(V', 1), triu(S));
    assert(trifill(V, 2), tril(S));
  end

  % Mode values: 1 and 2 after truncation, everything else 0; first element only.
  V = 1:3;
  assert(trifill(V, 1.7), [1 2; 0 3]);
  assert(trifill(V, 2.5), [1 0; 2 3]);
  for mode = {0.9, 3, -1, NaN, Inf, 2^32 + 1}
    assert(trifill(V, mode{1}), [1 2; 2 3]);
  end
  assert(trifill(V, [2 1]), [1 0; 2 3]);
  assert(trifill(V, complex(1, 5)), [1 2; 0 3]);

  % Complex V: both parts expanded alike; mode 0 is symmetric, not Hermitian.
  S = complex(randn(6), randn(6)); S = S + S.';
  V = S(tril(true(6)));
  W = trifill(V);
  assert(iscomplex(W));
  assert(W, S);
  assert(W.', W);
  assert(trifill(V, 1), triu(S));
  assert(trifill(V, 2), tril(S));
  assert(imag(trifill(V, 2)), tril(imag(S)));

  % NaN and Inf pass through unchanged.
  assert(trifill([NaN -Inf 0]), [NaN -Inf; -Inf 0]);

  % Messages, in the order the checks run.
  expect_error('trifill: Not enough input arguments.', 1, 'trifill');
  expect_error('trifill: Too many input arguments.', 1, 'trifill', 1, 1, 1);
  expect_error('trifill: Too many output arguments.', 2, 'trifill', 1);
  expect_error('trifill: Function ''trifill'' not defined for variables of input class', 1, 'trifill', 'abc');
  expect_error('trifill: Function ''trifill'' not defined for variables of input class', 1, 'trifill', single(1));
  expect_error('trifill: Function ''trifill'' not defined for variables of input class', 1, 'trifill', true);
  expect_error('trifill: Input vector must be full, not sparse.', 1, 'trifill', sparse([1 2 3]));
  expect_error('trifill: Input arguments must be 2-D.', 1, 'trifill', ones(1, 3, 2));
  for n = [2 4 5 7]
    expect_error('trifill: Input vector is of improper size.', 1, 'trifill', 1:n);
  end
  expect_error('trifill: Input vector is of improper size.', 1, 'trifill', 1:2, []);
  expect_error('trifill: Mode must be of class double.', 1, 'trifill', 1:3, int8(1));
  expect_error('trifill: Mode must be of class double.', 1, 'trifill', 1:3, true);
  expect_error('trifill: Mode must be of class double.', 1, 'trifill', 1:3, '1');
  expect_error('trifill: Mode must be full, not sparse.', 1, 'trifill', 1:3, sparse(1));
  expect_error('trifill: Mode must not be empty.', 1, 'trifill', 1:3, []);
  expect_error('trifill: Mode must not be empty.', 1, 'trifill', 1:3, zeros(1, 0));

  % A call with no output still sets ans.
  clear ans;
  trifill(4);
  assert(ans, 4);
end
