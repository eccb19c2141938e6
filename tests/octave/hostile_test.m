function hostile_test(ncalls, seed, names, index)
%HOSTILE_TEST  Call every plug-in with generated argument lists, valid and hostile.
%   hostile_test runs a bounded number of calls per plug-in with a fixed seed.
%   hostile_test(NCALLS, SEED, NAMES, INDEX) runs NCALLS calls per plug-in (default 3000,
%   or the environment variable NUMPLUG_HOSTILE_CALLS), with SEED (NUMPLUG_HOSTILE_SEED),
%   for the plug-ins in the cell array NAMES (NUMPLUG_HOSTILE_NAMES, blank-separated; all by
%   default); with INDEX (NUMPLUG_HOSTILE_INDEX) only the call of that index is made.
%   With NUMPLUG_HOSTILE_VERBOSE=1 every call is printed before it is made.
%
%   Every call must return outputs of double class, one per output requested (with none
%   requested, ans), of the documented sizes when the arguments are valid, or end with one
%   of the function's own messages; nothing but the documented warning may be printed. A
%   failure prints the seed, the index and the call itself so that it can be replayed.
  if nargin < 1 || isempty(ncalls), ncalls = envnum('NUMPLUG_HOSTILE_CALLS', 3000); end
  if nargin < 2 || isempty(seed), seed = envnum('NUMPLUG_HOSTILE_SEED', 20261222); end
  if nargin < 3 || isempty(names)
    names = strsplit(strtrim(getenv('NUMPLUG_HOSTILE_NAMES')));
    names = names(! cellfun(@isempty, names));
  end
  if nargin < 4 || isempty(index), index = envnum('NUMPLUG_HOSTILE_INDEX', []); end
  verbose = strcmp(getenv('NUMPLUG_HOSTILE_VERBOSE'), '1');

  fns = functions_table();
  % Every plug-in that is built must be described here.
  built = plugins_built();
  missing = setdiff(built, {fns.name});
  if ! isempty(missing)
    error('hostile_test: no description for %s', strjoin(missing, ', '));
  end
  fns = fns(ismember({fns.name}, built));
  if ! isempty(names)
    fns = fns(ismember({fns.name}, names));
  end

  % Warnings are compared line by line, without the backtrace Octave adds to them.
  saved = warning('query', 'backtrace');
  warning('off', 'backtrace');
  unwind_protect
    nfail = run(fns, ncalls, seed, index, verbose);
  unwind_protect_cleanup
    warning(saved.state, 'backtrace');
  end_unwind_protect
  if nfail > 0
    error('hostile_test: %d call(s) failed', nfail);
  end
end

function nfail = run(fns, ncalls, seed, index, verbose)
  nfail = 0;
  for f = fns
    if isempty(index), calls = 0:ncalls - 1; else, calls = index; end
    nvalid = 0; nerr = 0; tic;
    for i = calls
      rand('twister', [seed; i; double(f.name(:))]);
      try
        [args, nout, dims] = f.valid();
        if rand() >= 0.25
          for k = 1:randi(3)
            [args, nout] = mutate(f, args, nout);
          end
          dims = [];
        end
      catch err
        error('hostile_test: generating call %d of %s with seed %d: %s', i, f.name, seed, err.message);
      end
      if verbose
        printf('%s %d: %s\n', f.name, i, show_call(f.name, args, nout));
        fflush(stdout);
      end
      [wrong, failed] = try_call(f, args, nout, dims);
      nvalid += ! isempty(dims);
      nerr += failed;
      if ! isempty(wrong)
        nfail += 1;
        printf('FAILED %s\n  replay: hostile_test([], %d, {''%s''}, %d)\n  call: %s\n', ...
               wrong, seed, f.name, i, show_call(f.name, args, nout));
        if nfail >= 20, break; end
      end
    end
    printf('%s: %d calls (%d valid, %d ended with a message) in %.1f s, seed %d\n', ...
           f.name, numel(calls), nvalid, nerr, toc, seed);
  end
end

% ---- One call -----------------------------------------------------------------------------

function [wrong, failed] = try_call(f, args, nout, dims)
  wrong = '';
  failed = false;
  out = cell(1, nout);
  t0 = tic;
  try
    if nout == 0
      % A call with no output requested still fills the first slot, which becomes ans.
      clear ans;
      text = evalc('feval(f.name, args{:});');
      if ! exist('ans', 'var')
        wrong = 'no output in ans for a call with no output requested';
        return;
      end
      out = {ans};
    else
      text = evalc('[out{:}] = feval(f.name, args{:});');
    end
  catch err
    failed = true;
    msg = err.message;
    prefix = [f.name ': '];
    if strncmp(msg, prefix, numel(prefix)) && any(strcmp(msg(numel(prefix) + 1:end), f.messages))
      if ! isempty(dims)
        wrong = sprintf('valid call ended with "%s"', msg);
      end
    elseif ! isempty(regexp(msg, ['^' f.name ': failed to allocate \d+ bytes of memory$'], 'once')) ...
           || strcmp(msg, 'out of memory or dimension too large for Octave''s index type')
      % The host's allocator refused a result or scratch of many gigabytes.
    else
      wrong = sprintf('message "%s" is not one of the function''s own', msg);
    end
    return;
  end
  % Every generated call needs at most a few million operations; one that takes seconds
  % loops over a huge empty dimension.
  if toc(t0) > 5
    wrong = sprintf('the call took %.1f s', toc(t0));
    return;
  end
  % Only the documented warning may appear, once per line.
  lines = strsplit(text, "\n");
  lines = lines(! cellfun(@isempty, lines));
  for k = 1:numel(lines)
    if ! any(strcmp(lines{k}, f.output_lines))
      wrong = sprintf('the call printed "%s"', lines{k});
      return;
    end
  end
  for k = 1:numel(out)
    if ! isa(out{k}, 'double')
      wrong = sprintf('output %d is of class %s', k, class(out{k}));
      return;
    end
    if ! isempty(dims) && ! isequal(size(out{k}), dims{k})
      wrong = sprintf('output %d is %s where the call documents %s', k, ...
                      mat2str(size(out{k})), mat2str(dims{k}));
      return;
    end
  end
end

% ---- The functions ------------------------------------------------------------------------

% One entry per plug-in: its name, the most inputs it takes, the positions of its size and
% mode arguments, every message it may end with, and a generator of valid calls that returns
% the arguments, the outputs requested and the documented size of each output.
function fns = functions_table()
  singular = {'warning: Backslash: Matrix is singular to working precision.'};
  counts = {'Not enough input arguments.', 'Too many input arguments.', 'Too many output arguments.'};
  oom = 'Out of memory.';
  fns = struct('name', {}, 'maxin', {}, 'sizeargs', {}, 'messages', {}, 'output_lines', {}, 'valid', {});
  fns(end + 1) = describe('batchsolve', 2, [], ...
    {'Two arguments must be passed', 'BatchSolve produces only one output', ...
     'Input arguments of inproper type', 'Inputs are not compatible', oom}, singular, @valid_batchsolve);
  fns(end + 1) = describe('boxstep', 5, [], ...
    {'Five arguments must be passed', 'BatchSolve produces only one output', ...
     'Input arguments of inproper type', 'Inputs are not compatible', 'x is of improper size', ...
     'xl is of improper size', 'xu is of improper size', oom}, singular, @valid_boxstep);
  fns(end + 1) = describe('boxclip', 5, [], ...
    {'Four or five arguments must be passed', 'BatchSolve produces at most two outputs', ...
     'Input arguments of inproper type', 'Must pass a Jacobian to compute the newton step', ...
     'xl is of improper size', 'xu is of improper size', 'fx is of improper size', ...
     'Inputs are not compatible', oom}, singular, @valid_boxclip);
  fns(end + 1) = describe('boxsmooth', 4, [], ...
    {'4 input arguments must be passed', 'All inputs must be full matrices', ...
     'Only three output arguments are produced', 'Lower bound matrix is improperly specified', ...
     'Upper bound matrix is improperly specified', ...
     'Function value matrix is improperly specified', oom}, {}, @valid_boxsmooth);
  fns(end + 1) = describe('gaussprob', 1, [], ...
    [counts, {'Function not defined for variables of input class', 'X must be real.', oom}], {}, ...
    @valid_elementwise);
  fns(end + 1) = describe('gaussquant', 1, [], ...
    [counts, {'Function not defined for variables of input class', 'X must be real.', oom}], {}, ...
    @valid_elementwise);
  fns(end + 1) = describe('seriesmatrix', 4, 1, ...
    {'Four arguments must be passed', 'seriesmatrix produces only one output', ...
     'Input arguments of inproper type', 'n, a and b must be scalars', 'n must not be NaN', ...
     'n must lie in the 32-bit integer range', 'n must not be negative', ...
     'x has rows but no column of points', 'Output would have too many elements.', oom}, {}, ...
    @valid_seriesmatrix);
  fns(end + 1) = describe('seriessum', 5, 3, ...
    [counts, {'Function not defined for variables of input class', 'Arguments must be real.', ...
     'n has improper dimension', 'each element of n must not be NaN', ...
     'each element of n must lie in the 32-bit integer range', 'each element of n must be 1 or more', ...
     'a has improper dimension', 'b has improper dimension', ...
     'c has improper number of rows', 'c has more than 2147483647 elements', ...
     'Output would have too many elements.', oom}], {}, ...
    @valid_seriessum);
  fns(end + 1) = describe('grampack', 3, [2 3], ...
    {'Three arguments must be passed', 'GRAMPACK produce only on  output', ...
     'Inputs must be full double matrices', 'm must be a scalar', 'n must be a scalar', ...
     'm must not be NaN', 'm must lie in the 32-bit integer range', 'n must not be NaN', ...
     'n must lie in the 32-bit integer range', 'Inputs are incompatible', ...
     'm must not be negative', 'n must not be negative', 'Output would have too many elements.', ...
     oom}, {}, @valid_grampack);
  fns(end + 1) = describe('trifill', 2, 2, ...
    [counts, {'Function ''trifill'' not defined for variables of input class', ...
     'Input vector must be full, not sparse.', 'Input arguments must be 2-D.', ...
     'Input vector is of improper size.', 'Output would have too many elements.', ...
     'Mode must be of class double.', 'Mode must be full, not sparse.', 'Mode must not be empty.', ...
     oom}], {}, @valid_trifill);
end

function f = describe(name, maxin, sizeargs, messages, output_lines, valid)
  f = struct('name', name, 'maxin', maxin, 'sizeargs', sizeargs, 'messages', {messages}, ...
             'output_lines', {output_lines}, 'valid', valid);
end

function [args, nout, dims] = valid_batchsolve()
  m = randi([0 4]); n = randi([0 4]);
  B = data([m n]);
  if m == 0 && rand() < 0.3, B = zeros(0, 2^40); end
  args = {B, data(shape_of(m * n * n))};
  nout = randi([0 1]);
  dims = {size(B)};
end

function [args, nout, dims] = valid_boxstep()
  m = randi([0 4]); n = randi([0 4]);
  args = {data([m n]), data(shape_of(m * n * n)), data(shape_of(m * n)), ...
          data(shape_of(m * n)), data(shape_of(m * n))};
  nout = randi([0 1]);
  dims = {[m n]};
end

function [args, nout, dims] = valid_boxclip()
  m = randi([0 4]); n = randi([0 4]);
  args = {data([m n]), data(shape_of(m * n)), data(shape_of(m * n)), data(shape_of(m * n))};
  dims = {size(args{4})};
  if rand() < 0.6
    args{5} = data(shape_of(m * n * n));
    nout = randi([0 2]);
    if nout == 2, dims{2} = [m n]; end
  else
    nout = randi([0 1]);
  end
end

function [args, nout, dims] = valid_boxsmooth()
  n = randi([0 8]);
  bound = @() data(ifelse_shape(rand() < 0.3, [1 1], shape_of(n)));
  args = {data(shape_of(n)), bound(), bound(), data(shape_of(n))};
  if n == 0 && rand() < 0.3, args{1} = zeros(2^40, 0); args{4} = zeros(2^40, 0); end
  nout = randi([0 3]);
  dims = repmat({size(args{4})}, 1, max(nout, 1));
end

function d = ifelse_shape(c, a, b)
  if c, d = a; else, d = b; end
end

function [args, nout, dims] = valid_elementwise()
  n = randi([0 12]);
  X = data(shape_of(n));
  if n == 0 && rand() < 0.3, X = zeros(2^40, 0); end
  args = {X};
  nout = randi([0 1]);
  dims = {size(X)};
end

function [args, nout, dims] = valid_seriesmatrix()
  m = randi([0 5]); n = randi([0 6]);
  nv = n + 0.7 * (rand() < 0.3);
  if m == 0, k = randi([0 2]); else, k = randi([1 3]); end
  args = {nv, data([1 1]), data([1 1]), data(rows_shape(m, k))};
  nout = randi([0 1]);
  dims = {[m n]};
  if m == 0 && rand() < 0.2            % no points, the most columns
    args{1} = 2^31 - 1;
    dims = {[0, 2^31 - 1]};
  end
end

function [args, nout, dims] = valid_seriessum()
  d = randi([0 3]); M = randi([0 4]); K = randi([0 3]);
  nk = randi([1 4], 1, d);
  a = data([1 d]);
  b = a + 1.5;
  if rand() < 0.1, b = data([1 d]); end
  n = nk + 0.5 * (rand(1, d) < 0.2);
  if rand() < 0.5, n = n.'; a = a.'; b = b.'; end
  if d == 0, n = zeros(0, 1); a = n; b = n; end
  args = {data(rows_shape(prod(nk), K)), data([M d]), n, a, b};
  if K == 0 && d == 2 && rand() < 0.5  % no series, with more coefficients than 32 bits count
    args{3}(:) = 65536;
    args{1} = zeros(2^32, 0);
  end
  nout = randi([0 1]);
  dims = {[M K]};
end

function [args, nout, dims] = valid_grampack()
  l = randi([0 4]); m = randi([0 4]); n = randi([0 4]);
  args = {data(rows_shape(l, m * n)), m + 0.9 * (rand() < 0.2), n + 0.2 * (rand() < 0.2)};
  nout = randi([0 1]);
  dims = {[l, m * (m + 1) / 2]};
  if l == 0 && rand() < 0.3            % no rows, with a Gram matrix too large to allocate
    args = {zeros(0, 2^32), 65536, 65536};
    dims = {[0, 65536 * 65537 / 2]};
  end
end

function [args, nout, dims] = valid_trifill()
  l = randi([0 5]);
  d = shape_of(l * (l + 1) / 2);
  if numel(d) > 2, d = [prod(d) 1]; end
  V = data(d);
  if rand() < 0.3, V = complex(V, data(d)); end
  args = {V};
  if rand() < 0.6
    modes = [0, 1, 2, 1.7, 2.5, 0.9, 3, -1, NaN, Inf, 1e300];
    mode = modes(randi(numel(modes)));
    if rand() < 0.2, mode = [randi(2), data([1 2])]; end
    args{2} = mode;
  end
  nout = randi([0 1]);
  dims = {[l l]};
end

% ---- Mutations ----------------------------------------------------------------------------

% Changes the call in one way a user could get wrong.
function [args, nout] = mutate(f, args, nout)
  k = randi(max(numel(args), 1));
  have = ! isempty(args);
  switch randi(11)
    case 1
      nout = randi([0 4]);
    case 2                                  % one input dropped
      if have, args(k) = []; end
    case 3                                  % one input more, anywhere
      p = randi(numel(args) + 1);
      args = [args(1:p - 1), {any_arg()}, args(p:end)];
    case 4                                  % another class, same dimensions
      if have, args{k} = to_class(args{k}, random_class()); end
    case 5
      if have && (isnumeric(args{k}) || islogical(args{k})) && ! isinteger(args{k})
        v = args{k};
        if ndims(v) > 2, v = reshape(v, size(v, 1), []); end
        if isa(v, 'single'), v = double(v); end
        % Octave's sparse storage holds one entry per column: no huge empty ones.
        if columns(v) < 1e6, args{k} = sparse(v); end
      end
    case 6
      if have && isfloat(args{k}) && isreal(args{k}) && ! issparse(args{k})
        args{k} = complex(args{k}, data(size(args{k})));
      end
    case 7                                  % the same elements in more dimensions
      if have && ! issparse(args{k}) && ! isa(args{k}, 'function_handle')
        v = args{k};
        args{k} = reshape(v, [size(v, 1), 1, numel(v) / max(size(v, 1), 1), 1, 1]);
        if size(v, 1) == 0, args{k} = reshape(v, [0, 1, size(v)(2:end)]); end
      end
    case 8                                  % one element more or less
      if have
        n = numel(args{k});
        if n == 0 || rand() < 0.5, n += 1; else, n -= 1; end
        if rand() < 0.5, d = [n 1]; else, d = shape_of(n); end
        args{k} = like(args{k}, data(d));
      end
    case 9                                  % empty, with a huge other dimension
      if have
        huge = [2^31, 2^32 + 1, 2^40];
        d = [0, huge(randi(3))];
        if rand() < 0.5, d = fliplr(d); end
        if rand() < 0.3, d = [0, huge(randi(3)), 2]; end
        args{k} = like(args{k}, zeros(d));
      end
    case 10                                 % empty
      if have
        shapes = {[0 0], [1 0], [0 1], [0 3]};
        args{k} = like(args{k}, zeros(shapes{randi(4)}));
      end
    otherwise                               % a size or mode argument set to a special value
      if ! isempty(f.sizeargs) && rand() < 0.8
        k = f.sizeargs(randi(numel(f.sizeargs)));
      end
      if k <= numel(args) && isa(args{k}, 'double') && ! isempty(args{k}) && ! issparse(args{k})
        args{k}(randi(numel(args{k}))) = size_value();
      end
  end
end

% The value v in the class and storage of the argument it replaces.
function v = like(old, v)
  if isa(old, 'double') && ! issparse(old)
    if iscomplex(old), v = complex(v, v); end
  elseif isnumeric(old) || ischar(old) || islogical(old) || iscell(old) || isstruct(old)
    if issparse(old) && ndims(v) == 2 && columns(v) < 1e6
      v = sparse(v);
    else
      v = to_class(v, class(old));
    end
  end
end

function c = random_class()
  classes = {'single', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', 'int64', ...
             'uint64', 'logical', 'char', 'cell', 'struct', 'function_handle'};
  c = classes{randi(numel(classes))};
end

% The same dimensions in another class.
function v = to_class(v, cls)
  if issparse(v), v = full(v); end
  d = size(v);
  switch cls
    case 'function_handle'
      v = @sin;
    case 'cell'
      v = num2cell(zeros(d));
    case 'struct'
      v = struct('v', num2cell(zeros(d)));
    case 'char'
      v = char(randi([97 122], d));
    case 'logical'
      v = rand(d) < 0.5;
    otherwise
      v = cast(randi([0 9], d), cls);
  end
end

function v = any_arg()
  shapes = {[1 1], [0 0], [1 3], [3 1], [2 2], [2 1 2], [0 5]};
  v = data(shapes{randi(numel(shapes))});
  if rand() < 0.3, v = to_class(v, random_class()); end
end

% ---- Random pieces ------------------------------------------------------------------------

% Data values: mostly ordinary, sometimes the values where arithmetic goes special.
function v = data(d)
  v = 6 * rand(d) - 3;
  special = [0, -0, NaN, Inf, -Inf, 1e300, -1e300, 1e-310, 1, -1];
  hit = rand(d) < 0.1;
  v(hit) = special(randi(numel(special), nnz(hit), 1));
end

% A size or mode value as a careless or hostile caller passes it.
function v = size_value()
  values = [0.5, 2.9, -0.7, -1, -3, 0, -0, NaN, Inf, -Inf, 2^31 - 1, 2^31, 2^32, 2^32 + 1, ...
            1e300, -2^31, -2^31 - 1, 65536, 46341, 1e10];
  v = values(randi(numel(values)));
end

% A shape whose first dimension is m, with m*k elements in all.
function d = rows_shape(m, k)
  if k > 0 && mod(k, 2) == 0 && rand() < 0.3, d = [m, 2, k / 2]; else, d = [m, k]; end
end

% A shape with exactly n elements: a row, a column, or a matrix or 3-d array that divides n.
function d = shape_of(n)
  switch randi(4)
    case 1, d = [1 n];
    case 2, d = [n 1];
    case 3
      d = [n 1];
      for r = randi([2 4]):-1:2
        if mod(n, r) == 0, d = [r, n / r]; break; end
      end
    otherwise
      if n == 0
        shapes = {[0 0], [0 3], [2 0 2]};
        d = shapes{randi(3)};
        return;
      end
      d = [1 n];
      for r = 2:3
        if mod(n, r) == 0 && mod(n / r, 2) == 0, d = [r, 2, n / r / 2]; break; end
      end
  end
end

% ---- Printing a call ----------------------------------------------------------------------

function s = show_call(name, args, nout)
  parts = cellfun(@show, args, 'UniformOutput', false);
  call = sprintf('%s(%s)', name, strjoin(parts, ', '));
  if nout == 0
    s = call;
  else
    s = sprintf('[%s] = %s', strjoin(arrayfun(@(k) sprintf('o%d', k), 1:nout, 'UniformOutput', false), ', '), call);
  end
end

% Octave code that rebuilds the value.
function s = show(v)
  d = size(v);
  if isa(v, 'function_handle')
    s = func2str(v);
    if s(1) != '@', s = ['@' s]; end
  elseif iscell(v)
    s = sprintf('cell(%s)', mat2str(d));
  elseif isstruct(v)
    s = sprintf('repmat(struct(''v'', 0), %s)', mat2str(d));
  elseif issparse(v)
    s = sprintf('sparse(%s)', show(full(v)));
  elseif isempty(v)
    if ischar(v), s = sprintf('char(zeros(%s))', mat2str(d));
    elseif islogical(v), s = sprintf('false(%s)', mat2str(d));
    else, s = sprintf('zeros(%s, ''%s'')', mat2str(d), class(v)); end
  else
    s = mat2str(v(:).', 17, 'class');
    if ! isrow(v), s = sprintf('reshape(%s, %s)', s, mat2str(d)); end
  end
end

% ---- Setup --------------------------------------------------------------------------------

function v = envnum(name, fallback)
  t = getenv(name);
  if isempty(t), v = fallback; else, v = str2double(t); end
end

% The plug-ins on the path: every name in plugins/LIST whose binary Octave can call.
function names = plugins_built()
  here = fileparts(mfilename('fullpath'));
  text = fileread(fullfile(here, '..', '..', 'plugins', 'LIST'));
  names = {};
  for line = strsplit(text, "\n")
    w = strsplit(strtrim(line{1}));
    if ! isempty(w{1}) && w{1}(1) != '#'
      names{end + 1} = w{1};
    end
  end
end
