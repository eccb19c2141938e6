function seeded_calls(file, ncalls, seed)
%SEEDED_CALLS  Records what every plug-in returns, raises and prints on a seeded batch of calls.
%
%   seeded_calls(FILE) makes 400 calls of each of the ten functions (seeded_calls(FILE, N,
%   SEED) sets both) with random data full of the values that decide results bit by bit (ties,
%   zeros, singular systems, NaN, +-Inf, subnormals, huge and tiny scales, empty and odd
%   sizes), and some calls that must fail, and saves every output, error message and printed
%   text to FILE. Two builds give the same results, messages and warnings when the files they
%   write hold the same data:
%     octave-cli --eval "addpath OLD/build/octave tests/octave; seeded_calls('/tmp/old.mat')"
%     octave-cli --eval "addpath NEW/build/octave tests/octave; seeded_calls('/tmp/new.mat')"
%     octave-cli --eval "a = load('/tmp/old.mat'); b = load('/tmp/new.mat'); isequaln(a, b)"
  if nargin < 2, ncalls = 400; end
  if nargin < 3, seed = 1; end
  rand('seed', seed); randn('seed', seed);
  names = {'batchsolve', 'boxstep', 'boxclip', 'boxsmooth', 'gaussprob', 'gaussquant', ...
           'seriesmatrix', 'seriessum', 'grampack', 'trifill'};
  rec = struct();
  for f = names
    name = f{1};
    out = cell(ncalls, 1);
    for k = 1:ncalls
      [args, nout] = makecall(name, k);
      out{k} = record(name, args, nout);
    end
    rec.(name) = out;
  end
  save('-binary', file, '-struct', 'rec');
end

function r = record(name, args, nout)
  r = struct('outputs', {{}}, 'err', '', 'text', '');
  outs = cell(1, max(nout, 1));
  try
    if nout == 0
      r.text = evalc('feval(name, args{:});');
    else
      r.text = evalc('[outs{1:nout}] = feval(name, args{:});');
      r.outputs = outs;
    end
  catch e
    r.err = e.message;
  end
end

function v = hostile(m, n)
  % Random values with a share of the special ones.
  v = randn(m, n) .* 10 .^ round(4 * randn(m, n));
  specials = [0 -0 1 -1 NaN Inf -Inf realmin / 8 1e300 -1e-300 0.5 2];
  pick = rand(m, n) < 0.15;
  v(pick) = specials(randi(numel(specials), nnz(pick), 1));
end

function [args, nout] = makecall(name, k)
  m = randi([0 9]); n = randi([0 5]);
  nout = randi([0 2]);
  switch name
    case 'batchsolve'
      A = randn(m, n, n);
      if rand() < 0.3, A = round(A); end            % ties and singular matrices
      if rand() < 0.2, A = hostile(m, n * n); end
      args = {hostile(m, n), A};
      if rand() < 0.05, args = {hostile(m, n), zeros(m, n + 1)}; end
      nout = min(nout, 1);
    case 'boxstep'
      args = {hostile(m, n), round(randn(m, n * n)), randn(m, n), -abs(randn(m, n)), abs(randn(m, n))};
      if rand() < 0.3, args{4}(rand(m, n) < 0.3) = -Inf; args{5}(rand(m, n) < 0.3) = Inf; end
      nout = min(nout, 1);
    case 'boxclip'
      args = {randn(m, n), -abs(randn(m, n)), abs(randn(m, n)), hostile(m, n), round(randn(m, n, n))};
      if rand() < 0.3, args = args(1:4); nout = min(nout, 1); end
    case 'boxsmooth'
      N = randi([0 12]);
      xl = -abs(hostile(N, 1)); xu = abs(hostile(N, 1));
      if rand() < 0.3, xl = -Inf; end
      if rand() < 0.3, xu = Inf; end
      args = {hostile(N, 1), xl, xu, hostile(N, 1)};
      nout = randi([0 3]);
    case 'gaussprob'
      args = {[hostile(m, n), 12 * randn(m, 1)]};
      nout = min(nout, 1);
    case 'gaussquant'
      p = rand(m, n + 1);
      p(rand(m, n + 1) < 0.2) = 10 .^ (-20 * rand());
      p(rand(m, n + 1) < 0.1) = 1 - 10 .^ (-15 * rand());
      p(rand(m, n + 1) < 0.05) = -1;
      args = {p};
      nout = min(nout, 1);
    case 'seriesmatrix'
      args = {randi([0 12]), -1 - rand(), 1 + rand(), [hostile(m, 1); 2 * rand(m, 1) - 1]};
      if rand() < 0.1, args{1} = NaN; end
      nout = min(nout, 1);
    case 'seriessum'
      d = randi([0 3]);
      nn = randi([1 4], 1, d);
      P = prod(nn);
      args = {randn(P, randi([0 3])), 2 * rand(m, d) - 1, nn, -ones(1, d), ones(1, d)};
      if rand() < 0.1, args{3}(end + 1) = 2; end
      nout = min(nout, 1);
    case 'grampack'
      mm = randi([0 4]); nn = randi([0 4]);
      args = {hostile(m, mm * nn), mm, nn};
      if rand() < 0.1, args{2} = -mm; args{3} = -nn; end
      nout = min(nout, 1);
    case 'trifill'
      l = randi([0 6]);
      V = hostile(1, l * (l + 1) / 2);
      if rand() < 0.2, V = complex(V, hostile(1, numel(V))); end
      args = {V, randi([0 3]) - 0.5 * rand()};
      if rand() < 0.2, args = args(1); end
      if rand() < 0.05, args{1} = ones(1, 4); end
      nout = min(nout, 1);
  end
end
