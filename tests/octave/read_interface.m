function f = read_interface(root, name)
%READ_INTERFACE  The interface of plug-in NAME as plugins/NAME/interface.txt describes it.
%  f = read_interface(ROOT, NAME) reads the file under the source tree ROOT and returns a
%  struct: name, maxin and maxout (the most inputs and outputs), sizeargs (positions of the
%  size and mode arguments), messages (in check order), warnings, smoke and result (a call
%  and the Octave text of its exact result), and program, the generator of valid calls
%  compiled for generate_call. docs/testing.md gives the grammar; tests/interface.h reads
%  the same files for the C++ driver.
  file = fullfile(root, 'plugins', name, 'interface.txt');
  [fid, msg] = fopen(file, 'r');
  if fid < 0
    error('read_interface: cannot read %s: %s', file, msg);
  end
  text = fread(fid, Inf, 'char=>char').';
  fclose(fid);
  f = struct('name', name, 'maxin', 0, 'maxout', 0, 'sizeargs', [], 'messages', {{}}, ...
             'warnings', {{}}, 'smoke', '', 'result', '', 'program', {{}});
  lines = strsplit(text, "\n");
  for i = 1:numel(lines)
    line = lines{i};
    w = regexp(line, '\S+', 'match');
    if isempty(w) || w{1}(1) == '#', continue; end
    rest = regexprep(line, '^\s*\S+ ?', '', 'once');
    try
      switch w{1}
        case 'inputs', f.maxin = str2double(w{2});
        case 'outputs', f.maxout = str2double(w{2});
        case 'sizeargs', f.sizeargs = str2double(w(2:end));
        case 'message', f.messages{end + 1} = rest;
        case 'warning', f.warnings{end + 1} = rest;
        case 'smoke', f.smoke = rest;
        case 'result', f.result = rest;
        case 'large'  % the bounds of the C++ seeded-call record's large calls, not used here
        otherwise, f.program{end + 1} = statement(w);
      end
    catch err
      error('read_interface: %s:%d: %s', file, i, err.message);
    end
  end
  if ! (f.maxin > 0 && f.maxout > 0 && ! isempty(f.messages))
    error('read_interface: %s: inputs, outputs and messages are required', file);
  end
end

% One generator statement, its expressions compiled to functions of the variables.
function s = statement(w)
  s = struct('op', w{1}, 'text', strjoin(w, ' '), 'var', '', 'e', {{}}, 'shape', [], ...
             'list', [], 'kind', '', 'then', []);
  need = @(n) assert(numel(w) >= n, 'too few words');
  switch w{1}
    case 'when'
      need(3);
      s.e = {expr(w{2})};
      s.then = statement(w(3:end));
    case {'draw', 'chance', 'datum', 'let'}
      need(2);
      s.var = w{2};
      s.e = cellfun(@expr, w(3:end), 'UniformOutput', false);
    case 'pick'
      need(3);
      s.var = w{2};
      s.list = str2double(w(3:end));
    case 'arg'
      need(3);
      s.kind = w{2};
      switch w{2}
        case 'data', s.shape = shape(w(3:end));
        case 'value', need(4); s.e = {expr(w{3})}; s.shape = shape(w(4:end));
        otherwise, error('unknown argument kind %s', w{2});
      end
    case 'dims'
      need(3);
      s.e = {expr(w{2})};
      s.shape = shape(w(3:end));
    case 'poke'
      need(4);
      s.e = cellfun(@expr, w(2:4), 'UniformOutput', false);
    case 'complex'
      need(2);
      s.e = {expr(w{2})};
    case 'out'
      need(2);
      s.shape = shape(w(2:end));
    otherwise
      error('unknown statement %s', w{1});
  end
end

function s = shape(w)
  s = struct('kind', w{1}, 'e', {{}});
  if w{1}(1) == '['
    t = strtrim(regexprep(strjoin(w, ' '), '[\[\]]', ' '));
    s.kind = '[';
    s.e = cellfun(@expr, strsplit(t, ' '), 'UniformOutput', false);
  elseif any(strcmp(w{1}, {'any', 'flat', 'vec', 'like', 'rows'}))
    s.e = cellfun(@expr, w(2:end), 'UniformOutput', false);
    assert(numel(s.e) == 1 + strcmp(w{1}, 'rows'), 'shape %s takes %d size(s)', w{1}, 1 + strcmp(w{1}, 'rows'));
  else
    error('unknown shape %s', w{1});
  end
end

% An expression of the file as a function of the struct of variables, element by element.
function h = expr(e)
  t = strrep(strrep(strrep(e, '*', '.*'), '/', './'), '^', '.^');
  t = regexprep(t, '(?<![\w.])(?!(?:NaN|Inf|prod)(?!\w))([A-Za-z_]\w*)', 'v.$1');
  h = str2func(['@(v) ' t]);
end
