function cases = solve_timing()
%SOLVE_TIMING  The cases of batchsolve for perf.m: m random systems of order n against the
%   loop of backslash a user writes, X(i,:) = (reshape(A(i,:), n, n) \ B(i,:)')'.
%   Called without an output it times its cases itself, 3 repetitions, and prints them:
%     octave-cli --eval "addpath build/octave build/bench/octave bench/octave; solve_timing"
  randn('seed', 8);
  cases = [];
  for n = [2 3 4 6 8 16 32]
    m = 20000;
    if n >= 16, m = 5000; end
    A = randn(m, n * n);
    B = randn(m, n);
    cases = [cases, timingcase('batchsolve', sprintf('n = %d, m = %d', n, m), 1, 1, ...
                               @() batchsolve(B, A), @() loopsolve(B, A), @() nullplug(B, m, n), true)];
  end
  if nargout == 0, perf('', 3, false, cases); clear cases; end
end

function X = loopsolve(B, A)
  [m, n] = size(B);
  X = zeros(m, n);
  for i = 1:m
    X(i, :) = (reshape(A(i, :), n, n) \ B(i, :)')';
  end
end
