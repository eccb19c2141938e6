function check_shipped(root, folder, contents)
%CHECK_SHIPPED  What ships beside the plug-ins in folder: every function of toolbox/ is
%  folder/NAME.m with its help, the examples are in folder/examples and run from there,
%  and `help numplug` (whose text must come from the file contents) lists every plug-in and
%  every toolbox function with the summary of its H1 line, and the library's version.
  folder = canonicalize_file_name(folder);
  names = numplug_plugins(root);
  functions = regexprep({dir(fullfile(root, 'toolbox', '*.m')).name}, '\.m$', '');
  for k = 1:numel(functions)
    name = functions{k};
    where = which(name);
    assert(where, fullfile(folder, [name '.m']));
    assert(fileread(where), fileread(fullfile(root, 'toolbox', [name '.m'])));
    assert(strtrim(strsplit(get_help_text(name), "\n"){1}), h1_line(fullfile(root, 'toolbox', [name '.m'])));
  end

  check_contents(root, contents);

  % The examples: the same files as examples/, each running without error from where users
  % find them.
  shipped = sort({dir(fullfile(folder, 'examples', '*.m')).name});
  expected = sort({dir(fullfile(root, 'examples', '*.m')).name});
  assert(shipped, expected);
  assert(fullfile(fileparts(which(names{1})), 'examples'), fullfile(folder, 'examples'));
  for k = 1:numel(shipped)
    file = fullfile(folder, 'examples', shipped{k});
    assert(fileread(file), fileread(fullfile(root, 'examples', shipped{k})));
    try
      evalc('run_example(file)');
    catch err
      error('example %s fails: %s', file, err.message);
    end
  end
end

function run_example(file)
  % In a workspace of its own, as a user runs it.
  run(file);
end

function l = h1_line(file)
  % The first comment line of file, without its %.
  l = strtrim(regexp(fileread(file), '(?m)^\s*%([^\n]*)', 'tokens', 'once'){1});
end
