function perf(csvfile)
%PERF  Every plug-in against the Octave code it replaces, in one Octave session.
%
%   From the checkout, after building (scripts/perf.sh does both and writes the report):
%     octave-cli --eval "addpath build/octave; addpath bench/octave; perf"
%
%   1. batchsolve(B, A) against the loop of backslash a user writes, on the same batch of
%      m random systems of order n; the solutions agree to rounding.
%   2. The fixed cost of one call: each plug-in called with 1-by-1 inputs, 10^5 times in a
%      loop, beside a trivial built-in (abs) and an empty loop, in microseconds per call.
%   3. The timing scripts of the other plug-ins (box_timing, gauss_timing, series_bench,
%      packing_timing), each against its vectorised Octave code.
%   Every ratio is the Octave code's time over the plug-in's (above 1: the plug-in is
%   faster). perf(CSVFILE) also writes parts 1 and 2 to CSVFILE, one line per result.
  if nargin < 1, csvfile = ''; end
  out = {};
  randn('seed', 8); rand('seed', 8);
  batchsolve(1, 2);                                   % load the plug-in before timing

  printf('batchsolve against a loop of backslash (best of 3)\n');
  printf('  %4s %7s %12s %12s %8s %10s\n', 'n', 'm', 'plug-in us', 'loop us', 'ratio', 'max diff');
  for n = [2 3 4 6 8 16 32]
    m = 20000;
    if n >= 16, m = 5000; end
    A = randn(m, n * n);
    B = randn(m, n);
    t1 = best(@() batchsolve(B, A));
    X = batchsolve(B, A);
    t2 = best(@() loopsolve(B, A), 3);
    Y = loopsolve(B, A);
    d = max(abs(X(:) - Y(:)) ./ max(1, abs(Y(:))));
    printf('  %4d %7d %12.3f %12.3f %8.1f %10.1e\n', n, m, 1e6 * t1 / m, 1e6 * t2 / m, t2 / t1, d);
    out{end + 1} = sprintf('batchsolve,%d,%d,%.6g,%.6g', n, m, t1 / m, t2 / m);
  end

  printf('\nfixed cost of one call with 1-by-1 inputs (10^5 calls, best of 3)\n');
  N = 1e5;
  calls = {
    'empty loop',            @(N) emptyloop(N)
    'abs(x) (built-in)',     @(N) callabs(N)
    'batchsolve(b, a)',      @(N) callbatchsolve(N)
    'boxstep(f, J, x, l, u)', @(N) callboxstep(N)
    'boxclip(x, l, u, f)',   @(N) callboxclip(N)
    'boxsmooth(x, l, u, f)', @(N) callboxsmooth(N)
    'gaussprob(x)',          @(N) callgaussprob(N)
    'gaussquant(p)',         @(N) callgaussquant(N)
    'seriesmatrix(3, a, b, x)', @(N) callseriesmatrix(N)
    'seriessum(c, x, 1, a, b)', @(N) callseriessum(N)
    'grampack(x, 1, 1)',     @(N) callgrampack(N)
    'trifill(v)',            @(N) calltrifill(N)
  };
  for k = 1:rows(calls)
    f = calls{k, 2};
    f(10);                                            % load the plug-in
    t = best(@() f(N));
    printf('  %-26s %8.3f us per call\n', calls{k, 1}, 1e6 * t / N);
    out{end + 1} = sprintf('call,%s,%.6g', strrep(calls{k, 1}, ',', ';'), t / N);
  end

  if ~isempty(csvfile)
    fid = fopen(csvfile, 'w');
    fprintf(fid, "%s\n", out{:});
    fclose(fid);
  end

  for s = {'box_timing', 'gauss_timing', 'series_bench', 'packing_timing'}
    if exist(s{1}, 'file')
      printf('\n== %s\n', s{1});
      feval(s{1});
    end
  end
end

% What a user writes without batchsolve: one backslash per problem.
function X = loopsolve(B, A)
  [m, n] = size(B);
  X = zeros(m, n);
  for i = 1:m
    X(i, :) = (reshape(A(i, :), n, n) \ B(i, :)')';
  end
end

% The best of `count` timings of f() (3 by default).
function t = best(f, count)
  if nargin < 2, count = 3; end
  t = inf;
  for k = 1:count
    tic; f(); t = min(t, toc);
  end
end

function emptyloop(N)
  x = 0.5;
  for k = 1:N, y = x; end
end
function callabs(N)
  x = 0.5;
  for k = 1:N, y = abs(x); end
end
function callbatchsolve(N)
  b = 1; a = 2;
  for k = 1:N, y = batchsolve(b, a); end
end
function callboxstep(N)
  f = 1; J = 2; x = 0; l = -1; u = 1;
  for k = 1:N, y = boxstep(f, J, x, l, u); end
end
function callboxclip(N)
  f = 1; x = 0; l = -1; u = 1;
  for k = 1:N, y = boxclip(x, l, u, f); end
end
function callboxsmooth(N)
  f = 1; x = 0; l = -1; u = 1;
  for k = 1:N, y = boxsmooth(x, l, u, f); end
end
function callgaussprob(N)
  x = 0.5;
  for k = 1:N, y = gaussprob(x); end
end
function callgaussquant(N)
  p = 0.3;
  for k = 1:N, y = gaussquant(p); end
end
function callseriesmatrix(N)
  x = 0.5;
  for k = 1:N, y = seriesmatrix(3, 0, 1, x); end
end
function callseriessum(N)
  c = [1 2 3]'; x = 0.5;
  for k = 1:N, y = seriessum(c, x, 3, 0, 1); end
end
function callgrampack(N)
  x = 0.5;
  for k = 1:N, y = grampack(x, 1, 1); end
end
function calltrifill(N)
  v = 0.5;
  for k = 1:N, y = trifill(v); end
end
