function cases = gauss_timing()
%GAUSS_TIMING  The cases of gaussprob and gaussquant for perf.m, 10^7 elements each, against
%   the built-in expressions: 0.5*erfc(-x/sqrt(2)) for x uniform over [-12, 12], and
%   -sqrt(2)*erfcinv(2*p) for p uniform over (0, 1).
%   Called without an output it times its cases itself, 3 repetitions, and prints them:
%     octave-cli --eval "addpath build/octave build/bench/octave bench/octave; gauss_timing"
  n = 1e7;
  rand('seed', 5);
  x = (rand(n, 1) - 0.5) * 24;
  p = rand(n, 1);
  cases = [timingcase('gaussprob', 'x in [-12, 12], 10^7', 1, 1, @() gaussprob(x), ...
                      @() 0.5 * erfc(-x / sqrt(2)), @() nullplug(x)), ...
           timingcase('gaussquant', 'p in (0, 1), 10^7', 1, 1, @() gaussquant(p), ...
                      @() -sqrt(2) * erfcinv(2 * p), @() nullplug(p))];
  if nargout == 0, perf('', 3, false, cases); clear cases; end
end
