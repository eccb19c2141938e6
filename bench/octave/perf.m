function perf(outfile, reps, quick, cases)
%PERF  Every plug-in in Octave beside the Octave code it replaces and a null plug-in.
%
%   From the checkout, after building (scripts/perf.sh does both and writes the report):
%     octave-cli --eval "addpath build/octave build/bench/octave bench/octave; perf"
%
%   The cases come from solve_timing, box_timing, gauss_timing, series_timing and
%   packing_timing. Each case has three contenders: the plug-in call; the Octave code a
%   user would otherwise write; and the null plug-in (build/bench/octave/nullplug.mex),
%   which only creates the same outputs, so that its time is what the host itself takes
%   for such a call. The contenders of a case run back to back, REPS rounds (5 by
%   default), their order rotated by one place from round to round (as scripts/pairs.py
%   does for the benchmark program), so that a change in the machine's load reaches all of
%   them alike. Then the fixed cost of one call with 1-by-1 inputs is timed the same way, and
%   the process's resident memory is read once every case's data is cleared.
%
%   perf(OUTFILE, ...) writes every timing to OUTFILE as tab-separated lines:
%     time <TAB> function <TAB> case <TAB> contender <TAB> repetition <TAB> seconds per call
%     diff <TAB> function <TAB> case <TAB> largest difference, plug-in against Octave code
%     call <TAB> call <TAB> repetition <TAB> seconds per call
%     memory <TAB> VmRSS kB <TAB> VmHWM kB
%   perf(OUTFILE, REPS, QUICK, CASES) times only the given cases (each *_timing script
%   does so when called without an output: gauss_timing prints its own table).
%   perf(OUTFILE, REPS, true) leaves out the Octave code that loops over problems (the
%   loops of backslash) and the fixed cost of a call, as the runs that only measure the
%   allocator setting do.
  if nargin < 1, outfile = ''; end
  if nargin < 2, reps = 5; end
  if nargin < 3, quick = false; end
  rand('state', 11);
  lines = {};
  names = {'plugin', 'octave', 'null'};

  some = nargin >= 4;
  if ~some
    cases = [solve_timing(), box_timing(), gauss_timing(), series_timing(), packing_timing()];
  end
  for c = cases                                     % load every plug-in, check the results
    out1 = run(c.plugin, c.nout);
    run(c.null, c.nout);
    d = NaN;
    if ~(quick && c.slow)
      out2 = run(c.octave, c.nout);
      d = 0;
      for k = 1:c.nout
        d = max(d, max(abs(out1{k}(:) - out2{k}(:)) ./ max(1, abs(out2{k}(:)))));
      end
    end
    lines{end + 1} = sprintf('diff\t%s\t%s\t%.3g', c.name, c.kase, d);
    clear out1 out2;
  end

  printf('%-12s %-32s %12s %12s %12s\n', 'function', 'case', 'plug-in ms', 'Octave ms', 'null ms');
  t = nan(numel(cases), 3, reps);
  for r = 1:reps
    for i = 1:numel(cases)
      c = cases(i);
      for k = circshift(1:3, [0, 1 - r])               % the order rotated by one each round
        if k == 2 && quick && c.slow, continue; end
        f = c.(names{k});
        t(i, k, r) = clocked(f, c.nout, c.calls);
        lines{end + 1} = sprintf('time\t%s\t%s\t%s\t%d\t%.6g', c.name, c.kase, names{k}, r, t(i, k, r));
      end
    end
  end
  for i = 1:numel(cases)
    printf('%-12s %-32s %12.3f %12.3f %12.3f\n', cases(i).name, cases(i).kase, 1e3 * median(reshape(t(i, :, :), 3, reps), 2));
  end
  clear cases;

  N = 1e5;
  if quick || some, N = 0; end
  calls = {
    'empty loop',               @(N) emptyloop(N)
    'abs(x) (built-in)',        @(N) callabs(N)
    'nullplug(x)',              @(N) callnull(N)
    'batchsolve(b, a)',         @(N) callbatchsolve(N)
    'boxstep(f, J, x, l, u)',   @(N) callboxstep(N)
    'boxclip(x, l, u, f)',      @(N) callboxclip(N)
    'boxsmooth(x, l, u, f)',    @(N) callboxsmooth(N)
    'gaussprob(x)',             @(N) callgaussprob(N)
    'gaussquant(p)',            @(N) callgaussquant(N)
    'seriesmatrix(3, a, b, x)', @(N) callseriesmatrix(N)
    'seriessum(c, x, 3, a, b)', @(N) callseriessum(N)
    'grampack(x, 1, 1)',        @(N) callgrampack(N)
    'trifill(v)',               @(N) calltrifill(N)
  };
  for k = 1:rows(calls)
    calls{k, 2}(10);
  end
  s = nan(rows(calls), reps);
  for r = 1:reps * (N > 0)
    for k = circshift(1:rows(calls), [0, 1 - r])
      tic; calls{k, 2}(N); s(k, r) = toc / N;
    end
  end
  for k = 1:rows(calls) * (N > 0)
    for r = 1:reps
      lines{end + 1} = sprintf('call\t%s\t%d\t%.6g', calls{k, 1}, r, s(k, r));
    end
  end

  [rss, hwm] = memory();
  lines{end + 1} = sprintf('memory\t%d\t%d', rss, hwm);
  printf('resident memory after clearing every case: %d MB (peak %d MB)\n', round(rss / 1024), round(hwm / 1024));

  if ~isempty(outfile)
    fid = fopen(outfile, 'w');
    fprintf(fid, '%s\n', lines{:});
    fclose(fid);
  end
end

% The nout outputs of f(), in a cell.
function out = run(f, nout)
  out = cell(1, nout);
  [out{:}] = f();
end

% Seconds per call of `calls` calls of f() asking for nout outputs, each result freed before
% the next call as in a loop that reassigns it.
function s = clocked(f, nout, calls)
  out = cell(1, nout);
  tic;
  for k = 1:calls
    [out{:}] = f();
  end
  s = toc / calls;
end

function [rss, hwm] = memory()
  rss = NaN; hwm = NaN;
  text = fileread('/proc/self/status');
  m = regexp(text, 'VmRSS:\s*(\d+)', 'tokens', 'once');
  if ~isempty(m), rss = str2double(m{1}); end
  m = regexp(text, 'VmHWM:\s*(\d+)', 'tokens', 'once');
  if ~isempty(m), hwm = str2double(m{1}); end
end

function emptyloop(N)
  x = 0.5;
  for k = 1:N, y = x; end
end
function callabs(N)
  x = 0.5;
  for k = 1:N, y = abs(x); end
end
function callnull(N)
  x = 0.5;
  for k = 1:N, y = nullplug(x); end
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
