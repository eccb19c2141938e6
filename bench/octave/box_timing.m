function box_timing()
%BOX_TIMING  Time boxstep, boxclip and boxsmooth against the Octave code they replace.
%
%   Run from Octave with the plug-ins on the path:
%     addpath build/octave; addpath bench/octave; box_timing
%   Each function is timed once on one batch beside the vectorised Octave code a user
%   would otherwise write (vectorised wherever Octave allows: the clipping and the
%   building of the systems are; the solves are a loop of backslash, as Octave has no
%   batched solve). The ratio is Octave's time over the plug-in's; the last column is the
%   largest difference between the two results.
  randn('seed', 1); rand('seed', 1);
  boxstep(1, 1, 0, -1, 1); boxclip(0, -1, 1, 1); boxsmooth(0, -1, 1, 1);  % load the plug-ins
  printf('%-34s %10s %10s %8s %10s\n', 'case', 'plug-in s', 'Octave s', 'ratio', 'max diff');

  for n = [2 5 10]
    if n >= 10, m = 20000; else m = 100000; end
    [fx, J, x, xl, xu] = batch(m, n);

    tic; D = boxstep(fx, J, x, xl, xu); t1 = toc;
    tic; E = octavestep(fx, J, x, xl, xu); t2 = toc;
    report(sprintf('boxstep   n = %2d, m = %d', n, m), t1, t2, D, E);

    tic; [P, S] = boxclip(x, xl, xu, fx, J); t1 = toc;
    tic; Q = min(max(fx, xl - x), xu - x); T = -octavestep(fx, J, x, xl, xu); t2 = toc;
    report(sprintf('boxclip   n = %2d, m = %d, step', n, m), t1, t2, [P S], [Q T]);
  end

  N = 1e7;
  x = randn(N, 1);
  xl = x - 1 + 0.5 * rand(N, 1);
  xu = x + 1 + 0.5 * rand(N, 1);
  fx = 2 * randn(N, 1);
  tic; P = boxclip(x, xl, xu, fx); t1 = toc;
  tic; Q = min(max(fx, xl - x), xu - x); t2 = toc;
  report('boxclip   values, N = 1e7', t1, t2, P, Q);

  tic; P = boxsmooth(x, xl, xu, fx); t1 = toc;
  tic; Q = octavesmooth(x, xl, xu, fx); t2 = toc;
  report('boxsmooth 1 output, N = 1e7', t1, t2, P, Q);

  tic; [P, G, H] = boxsmooth(x, xl, xu, fx); t1 = toc;
  tic; [Q, F, K] = octavesmooth(x, xl, xu, fx); t2 = toc;
  report('boxsmooth 3 outputs, N = 1e7', t1, t2, [P G H], [Q F K]);
end

function report(name, t1, t2, a, b)
  printf('%-34s %10.4f %10.4f %7.1fx %10.2g\n', name, t1, t2, t2 / t1, max(abs(a(:) - b(:))));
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
