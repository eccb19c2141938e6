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

  % help numplug: the title line, the version, one line "NAME - summary" per function.
  text = evalc('help numplug');
  assert(! isempty(strfind(text, contents)), 'help numplug shows no %s:\n%s', contents, text);
  version = strtrim(fileread(fullfile(root, 'VERSION')));
  assert(! isempty(regexp(text, ['\n *Version ' regexptranslate('escape', version) ' \S+\n'], 'once')), text);
  files = [strcat(fullfile(root, 'plugins', names, names), '.m'), ...
           strcat(fullfile(root, 'toolbox', functions), '.m')];
  listed = [names, functions];
  for k = 1:numel(listed)
    summary = strtrim(regexprep(h1_line(files{k}), '^\S+', ''));
    line = ['\n *' listed{k} ' +- ' regexptranslate('escape', summary) '\n'];
    assert(! isempty(regexp(text, line, 'once')), 'help numplug: no line "%s - %s"', listed{k}, summary);
  end
  % The two groups under their headings, plug-ins first.
  headings = regexp(text, '\n *(Compiled plug-ins|M-file functions)\n', 'tokens');
  assert(cellfun(@(t) t{1}, headings, 'UniformOutput', false), {'Compiled plug-ins', 'M-file functions'});
  assert(isempty(strfind(text, 'is a script')), 'help numplug introduces a script:\n%s', text);
  listed_lines = regexp(text, '\n *[a-z]\w* +- ', 'match');
  assert(numel(listed_lines) == numel(listed), 'help numplug lists other functions:\n%s', text);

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
