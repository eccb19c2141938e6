function order_timing(rounds, m, orders)
%ORDER_TIMING  batchsolve in Octave as the order grows, at one batch size: the time of a
%  call at each order over its time at the first order, and the time per problem.
%
%    octave-cli --eval "addpath build-package/octave bench/octave; order_timing"
%
%  build-package/octave holds the plug-ins compiled as the package compiles them
%  (scripts/perf.sh goals builds it); build/octave those of the CMake Release build.
%  Defaults: 7 rounds, m = 1e5 problems, orders [8 16]. Every round times each order (as
%  many calls as take about 0.2 s, the time per call their mean), the orders in a sequence
%  that turns by one place from round to round; each
%  ratio is formed within a round, and the figures are the median (smallest-largest) over
%  the rounds. The arithmetic of a problem grows as n^3 and its memory as n^2, so from
%  n = 8 to 16 they grow 8 and 4 times. The machine's load average is printed before and
%  after. Each order's data takes 8*m*(n*n + 2*n) bytes (n = 16, m = 1e5: 230 MB).
  if nargin < 1, rounds = 7; end
  if nargin < 2, m = 1e5; end
  if nargin < 3, orders = [8 16]; end
  printf('batchsolve from %s\n', which('batchsolve'));
  printf('load average before: %s', fileread('/proc/loadavg'));
  randn('state', 16);
  A = cell(size(orders));
  B = cell(size(orders));
  calls = zeros(size(orders));
  for j = 1:numel(orders)
    n = orders(j);
    A{j} = randn(m, n * n);
    B{j} = randn(m, n);
    tic; X = batchsolve(B{j}, A{j}); t1 = toc;  % the plug-in loaded and the pages touched once
    calls(j) = max(1, ceil(0.2 / t1));          % enough calls for about 0.2 s per timing
  end
  t = zeros(rounds, numel(orders));
  for r = 1:rounds
    for j = circshift(1:numel(orders), [0, 1 - r])
      tic;
      for c = 1:calls(j)
        X = batchsolve(B{j}, A{j});
      end
      t(r, j) = toc / calls(j);
      clear X;
    end
  end
  printf('m = %d, %d rounds\n', m, rounds);
  printf('%4s %16s %24s\n', 'n', 'ns per problem', sprintf('t(n) / t(n = %d)', orders(1)));
  for j = 1:numel(orders)
    ratio = t(:, j) ./ t(:, 1);
    printf('%4d %16.1f %24s\n', orders(j), 1e9 * median(t(:, j)) / m, ...
           sprintf('%.2f (%.2f-%.2f)', median(ratio), min(ratio), max(ratio)));
  end
  printf('load average after: %s', fileread('/proc/loadavg'));
end
