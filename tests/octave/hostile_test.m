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
%   requested, ans), of the sizes plugins/NAME/interface.txt gives when the arguments are
%   valid, or end with one of the function's own messages listed there; nothing but its own
%   warning may be printed. A failure prints the seed, the index and the call itself so that
%   it can be replayed. Every plug-in of plugins/LIST is called; docs/testing.md tells more.
  if nargin < 1 || isempty(ncalls), ncalls = envnum('NUMPLUG_HOSTILE_CALLS', 3000); end
  if nargin < 2 || isempty(seed), seed = envnum('NUMPLUG_HOSTILE_SEED', 20261222); end
  if nargin < 3 || isempty(names)
    names = strsplit(strtrim(getenv('NUMPLUG_HOSTILE_NAMES')));
    names = names(! cellfun(@isempty, names));
  end
  if nargin < 4 || isempty(index), index = envnum('NUMPLUG_HOSTILE_INDEX', []); end
  verbose = strcmp(getenv('NUMPLUG_HOSTILE_VERBOSE'), '1');

  % Every plug-in of plugins/LIST, described by its plugins/NAME/interface.txt.
  root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
  listed = listed_plugins(root);
  if ! isempty(names)
    unknown = setdiff(names, listed);
    if ! isempty(unknown)
      error('hostile_test: %s not in plugins/LIST', strjoin(unknown, ', '));
    end
    listed = listed(ismember(listed, names));
  end
  fns = cellfun(@(name) read_interface(root, name), listed);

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
        [args, nout, dims] = generate_call(f);
        if rand() >= 0.25
          for k = 1:pick(3)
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
  % Only the function's own warning may appear, once per line.
  lines = strsplit(text, "\n");
  lines = lines(! cellfun(@isempty, lines));
  for k = 1:numel(lines)
    if ! any(strcmp(lines{k}, cellfun(@(w) ['warning: ' w], f.warnings, 'UniformOutput', false)))
      wrong = sprintf('the call printed "%s"', lines{k});
      return;
    end
  end
  for k = 1:numel(out)
    if ! isa(out{k}, 'double')
      wrong = sprintf('output %d is of class %s', k, class(out{k}));
      return;
    end
    % The documented size as Octave keeps it: trailing singleton dimensions beyond the
    % second dropped (an n-by-k-by-1 result is n-by-k).
    want = [];
    if ! isempty(dims)
      want = dims{k};
      while numel(want) > 2 && want(end) == 1, want(end) = []; end
    end
    if ! isempty(dims) && ! isequal(size(out{k}), want)
      wrong = sprintf('output %d is %s where the call must give %s', k, ...
                      mat2str(size(out{k})), mat2str(want));
      return;
    end
  end
end

% ---- Valid calls --------------------------------------------------------------------------

% A valid call made by the generator of the function's interface file: the arguments, the
% outputs requested and the size each filled output must have.
function [args, nout, dims] = generate_call(f)
  st = struct('v', struct(), 'args', {{}}, 'dims', {{}});
  for k = 1:numel(f.program)
    try
      st = run_statement(f.program{k}, st);
    catch err
      error('%s/interface.txt: "%s": %s', f.name, f.program{k}.text, err.message);
    end
  end
  args = st.args;
  if isfield(st.v, 'nlhs'), nout = st.v.nlhs; else, nout = 1; end
  if numel(st.dims) < max(nout, 1)
    error('%s/interface.txt: fewer outputs described than requested', f.name);
  end
  dims = st.dims(1:max(nout, 1));
end

function st = run_statement(s, st)
  switch s.op
    case 'when'
      if s.e{1}(st.v), st = run_statement(s.then, st); end
    case 'draw'
      n = 1;
      if numel(s.e) > 2, n = s.e{3}(st.v); end
      lo = s.e{1}(st.v);
      st.v.(s.var) = lo + floor(rand(1, n) * (s.e{2}(st.v) - lo + 1));
    case 'chance'
      n = 1;
      if numel(s.e) > 1, n = s.e{2}(st.v); end
      st.v.(s.var) = double(rand(1, n) < s.e{1}(st.v));
    case 'datum'
      n = 1;
      if numel(s.e) > 0, n = s.e{1}(st.v); end
      st.v.(s.var) = data([1 n]);
    case 'pick'
      st.v.(s.var) = s.list(pick(numel(s.list)));
    case 'let'
      st.v.(s.var) = s.e{1}(st.v);
    case 'arg'
      d = make_shape(s.shape, st);
      if strcmp(s.kind, 'data')
        st.args{end + 1} = data(d);
      else
        v = s.e{1}(st.v);
        assert(numel(v) == prod(d), 'values do not fill the shape');
        st.args{end + 1} = reshape(double(v), d);
      end
    case 'dims'
      st.args{s.e{1}(st.v)} = data(make_shape(s.shape, st));
    case 'poke'
      st.args{s.e{1}(st.v)}(s.e{2}(st.v)) = s.e{3}(st.v);
    case 'complex'
      k = s.e{1}(st.v);
      st.args{k} = complex(st.args{k}, data(size(st.args{k})));
    case 'out'
      st.dims{end + 1} = make_shape(s.shape, st);
  end
end

function d = make_shape(s, st)
  e = cellfun(@(h) double(h(st.v)), s.e);
  switch s.kind
    case '[', d = e;
    case 'any', d = shape_of(e);
    case 'flat'
      d = shape_of(e);
      if numel(d) > 2, d = [e 1]; end
    case 'vec'
      if rand() < 0.5, d = [1 e]; else, d = [e 1]; end
    case 'rows', d = rows_shape(e(1), e(2));
    case 'like', d = size(st.args{e});
  end
end

% ---- Mutations ----------------------------------------------------------------------------

% Changes the call in one way a user could get wrong.
function [args, nout] = mutate(f, args, nout)
  k = pick(max(numel(args), 1));
  have = ! isempty(args);
  switch pick(11)
    case 1
      nout = pick(5) - 1;
    case 2                                  % one input dropped
      if have, args(k) = []; end
    case 3                                  % one input more, anywhere
      p = pick(numel(args) + 1);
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
        d = [0, huge(pick(3))];
        if rand() < 0.5, d = fliplr(d); end
        if rand() < 0.3, d = [0, huge(pick(3)), 2]; end
        args{k} = like(args{k}, zeros(d));
      end
    case 10                                 % empty
      if have
        shapes = {[0 0], [1 0], [0 1], [0 3]};
        args{k} = like(args{k}, zeros(shapes{pick(4)}));
      end
    otherwise                               % a size or mode argument set to a special value
      if ! isempty(f.sizeargs) && rand() < 0.8
        k = f.sizeargs(pick(numel(f.sizeargs)));
      end
      if k <= numel(args) && isa(args{k}, 'double') && ! isempty(args{k}) && ! issparse(args{k})
        args{k}(pick(numel(args{k}))) = size_value();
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
  c = classes{pick(numel(classes))};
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
      v = char(97 + floor(26 * rand(d)));
    case 'logical'
      v = rand(d) < 0.5;
    otherwise
      v = cast(floor(10 * rand(d)), cls);
  end
end

function v = any_arg()
  shapes = {[1 1], [0 0], [1 3], [3 1], [2 2], [2 1 2], [0 5]};
  v = data(shapes{pick(numel(shapes))});
  if rand() < 0.3, v = to_class(v, random_class()); end
end

% ---- Random pieces ------------------------------------------------------------------------

% n integers drawn from 1 … k (one by default); randi checks its arguments at a cost that
% would dominate the run.
function r = pick(k, n)
  if nargin < 2, n = 1; end
  r = 1 + floor(k * rand(n, 1));
end

% Data values: mostly ordinary, sometimes the values where arithmetic goes special.
function v = data(d)
  % (rand([0 0 0]) is 0-by-0: the shape is given again. Assigning nothing to an empty N-d
  % array would make it 2-D as well, so that is done only with a hit.)
  v = reshape(6 * rand(d) - 3, d);
  special = [0, -0, NaN, Inf, -Inf, 1e300, -1e300, 1e-310, 1, -1];
  hit = rand(d) < 0.1;
  if any(hit(:)), v(hit) = special(pick(numel(special), nnz(hit))); end
end

% A size or mode value as a careless or hostile caller passes it.
function v = size_value()
  values = [0.5, 2.9, -0.7, -1, -3, 0, -0, NaN, Inf, -Inf, 2^31 - 1, 2^31, 2^32, 2^32 + 1, ...
            1e300, -2^31, -2^31 - 1, 65536, 46341, 1e10];
  v = values(pick(numel(values)));
end

% A shape whose first dimension is m, with m*k elements in all.
function d = rows_shape(m, k)
  if k > 0 && mod(k, 2) == 0 && rand() < 0.3, d = [m, 2, k / 2]; else, d = [m, k]; end
end

% A shape with exactly n elements: a row, a column, or a matrix or 3-d array that divides n.
function d = shape_of(n)
  switch pick(4)
    case 1, d = [1 n];
    case 2, d = [n 1];
    case 3
      d = [n 1];
      for r = 1 + pick(3):-1:2
        if mod(n, r) == 0, d = [r, n / r]; break; end
      end
    otherwise
      if n == 0
        shapes = {[0 0], [0 3], [2 0 2]};
        d = shapes{pick(3)};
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
