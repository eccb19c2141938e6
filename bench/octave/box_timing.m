function cases = box_timing()
%BOX_TIMING  The cases of boxstep, boxclip and boxsmooth for perf.m, each beside the
%   vectorised Octave code a user would otherwise write (vectorised wherever Octave allows:
%   the clipping and the building of the systems are; the solves are a loop of backslash,
%   as Octave has no batched solve).
%   Called without an output it times its cases itself, 3 repetitions, and prints them:
%     octave-cli --eval "addpath build/octave build/bench/octave bench/octave; box_timing"
  randn('seed', 1); rand('seed', 1);
  cases = [];
  for n = [2 5 10]
    m = 20000;
    [fx, J, x, xl, xu] = batch(m, n);
    kase = sprintf('n = %d, m = %d', n, m);
    cases = [cases, timingcase('boxstep', kase, 1, 1, @() boxstep(fx, J, x, xl, xu), ...
                               @() octavestep(fx, J, x, xl, xu), @() nullplug(fx, m, n), true)];
    cases = [cases, timingcase('boxclip', [kase ', step'], 2, 1, @() boxclip(x, xl, xu, fx, J), ...
                               @() octaveclip(fx, J, x, xl, xu), @() nullplug(fx), true)];
  end

  N = 1e7;
  x = randn(N, 1);
  xl = x - 1 + 0.5 * rand(N, 1);
  xu = x + 1 + 0.5 * rand(N, 1);
  fx = 2 * randn(N, 1);
  cases = [cases, timingcase('boxclip', 'values, N = 10^7', 1, 1, @() boxclip(x, xl, xu, fx), ...
                             @() min(max(fx, xl - x), xu - x), @() nullplug(fx))];
  cases = [cases, timingcase('boxsmooth', '1 output, N = 10^7', 1, 1, @() boxsmooth(x, xl, xu, fx), ...
                             @() octavesmooth(x, xl, xu, fx), @() nullplug(fx))];
  cases = [cases, timingcase('boxsmooth', '3 outputs, N = 10^7', 3, 1, @() boxsmooth(x, xl, xu, fx), ...
                             @() octavesmooth(x, xl, xu, fx), @() nullplug(fx))];
  if nargout == 0, perf('', 3, false, cases); clear cases; end
end

function [fx, J, x, xl, xu] = batch(m, n)
  x = randn(m, n);
  xl = x - 0.5;
  xu = x + 0.5;
  fx = 1.5 * (2 * rand(m, n) - 1);
  J = 2 * rand(m, n, n) - 1;
  for k = 1:n
    J(:, k, k) += n;
  end
end

% The bounded Newton systems built for the whole batch at once, then solved one by one.
function D = octavestep(fx, J, x, xl, xu)
  [m, n] = size(fx);
  lo = xl - x;
  hi = xu - x;
  phi = min(max(fx, lo), hi);
  atbound = fx <= lo | fx >= hi;
  M = J;
  for k = 1:n
    M(atbound(:, k), k, :) = 0;
    M(atbound(:, k), k, k) = -1;
  end
  D = zeros(m, n);
  for i = 1:m
    D(i, :) = (reshape(M(i, :, :), n, n) \ phi(i, :)')';
  end
end

function [P, S] = octaveclip(fx, J, x, xl, xu)
  P = min(max(fx, xl - x), xu - x);
  S = -octavestep(fx, J, x, xl, xu);
end

% The Fischer-Burmeister transform written out with whole-array operations (finite bounds).
function [P, G, H] = octavesmooth(x, xl, xu, f)
  d = xl - x;
  e = xu - x;
  r1 = sqrt(f.^2 + d.^2);
  t = f + d + r1;
  r2 = sqrt(t.^2 + e.^2);
  P = t + e - r2;
  if nargout > 1
    dt = 1 - t ./ r2;
    G = dt .* (1 + f ./ r1);
    H = dt .* (1 + d ./ r1) + (1 - e ./ r2);
  end
end
