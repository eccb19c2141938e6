function scaleout_timing(rounds)
%SCALEOUT_TIMING  The scale-out example's job in 1, 2, 4 and 8 processes, and what
%  shipping the inputs from the parent costs against solving them there.
%
%    octave-cli --eval "addpath build/octave examples bench/octave; scaleout_timing"
%
%  First, 32 chunks of 50000 systems of order 4 (examples/scaleout_chunk.m, each built
%  from its index inside the process that solves it): one process, then parcellfun on 2, 4
%  and 8 workers. Then, for orders n = 4 … 64, about 64 MB of systems built in the parent:
%  batchsolve there in one call, against parcellfun on 4 workers that are sent the chunks.
%  Every round times each contender once, in an order that turns from round to round; each
%  ratio is formed within a round, and the figures are the median (smallest-largest) over
%  the rounds. The machine's load average is printed before and after.
  if nargin < 1
    rounds = 5;
  end
  pkg load parallel
  printf('load average before: %s', fileread('/proc/loadavg'));
  job = struct('size', 50000, 'n', 4, 'seed', 1);
  chunks = 32;
  workers = [1 2 4 8];
  t = zeros(rounds, numel(workers));
  for r = 1:rounds
    for w = circshift(1:numel(workers), [0, r - 1])
      tic;
      if workers(w) == 1
        X = scaleout_chunk(1:chunks, job);
      else
        parts = parcellfun(workers(w), @(k) scaleout_chunk(k, job), num2cell(1:chunks), ...
                           'UniformOutput', false, 'VerboseLevel', 0);
        X = vertcat(parts{:});
      end
      t(r, w) = toc;
      clear X parts;
    end
  end
  printf('\n%d chunks of %d systems of order %d built and solved, %d rounds:\n', chunks, job.size, job.n, rounds);
  printf('%8s %22s %22s\n', 'workers', 'time (s)', 'speed-up over 1');
  for w = 1:numel(workers)
    s = t(:, 1) ./ t(:, w);
    printf('%8d %8.3f (%.3f-%.3f) %10.2f (%.2f-%.2f)\n', workers(w), median(t(:, w)), min(t(:, w)), ...
           max(t(:, w)), median(s), min(s), max(s));
  end

  printf('\nShipping the inputs: one batchsolve call in the parent against parcellfun on 4 workers\n');
  printf('that are sent 16 chunks of A and B built in the parent (about 64 MB in all):\n');
  printf('%4s %10s %16s %16s %22s\n', 'n', 'systems', 'parent (s)', 'shipped (s)', 'shipped / parent');
  for n = [4 8 16 32 64]
    m = 16 * round(8e6 / (n * n + n) / 16);
    randn('state', n);
    A = randn(m, n, n);
    B = randn(m, n);
    for j = 1:n
      A(:, j, j) = A(:, j, j) + n;
    end
    per = m / 16;
    Ac = arrayfun(@(c) A((c - 1) * per + 1:c * per, :, :), 1:16, 'UniformOutput', false);
    Bc = arrayfun(@(c) B((c - 1) * per + 1:c * per, :), 1:16, 'UniformOutput', false);
    ts = zeros(rounds, 2);
    for r = 1:rounds
      for c = circshift(1:2, [0, r - 1])
        tic;
        if c == 1
          X = batchsolve(B, A);
        else
          parts = parcellfun(4, @(a, b) batchsolve(b, a), Ac, Bc, 'UniformOutput', false, 'VerboseLevel', 0);
          X = vertcat(parts{:});
        end
        ts(r, c) = toc;
        clear X parts;
      end
    end
    q = ts(:, 2) ./ ts(:, 1);
    printf('%4d %10d %16.3f %16.3f %12.1f (%.1f-%.1f)\n', n, m, median(ts(:, 1)), median(ts(:, 2)), ...
           median(q), min(q), max(q));
    clear A B Ac Bc;
  end
  printf('\nload average after: %s', fileread('/proc/loadavg'));
end
