function see_also_test()
  % Every help text of the library (plugins/NAME/NAME.m of each plug-in of plugins/LIST, and
  % toolbox/*.m) ends its help with a "See also" paragraph that names every other function
  % of the library, and not itself, so that each help text leads to the others.
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  plugins = listed_plugins(root);
  functions = regexprep({dir(fullfile(root, 'toolbox', '*.m')).name}, '\.m$', '');
  functions(strcmp(functions, 'Contents')) = [];
  names = [plugins, functions];
  files = [strcat(fullfile(root, 'plugins', plugins, plugins), '.m'), ...
           strcat(fullfile(root, 'toolbox', functions), '.m')];
  assert(numel(names) > 1);
  for k = 1:numel(names)
    named = see_also(files{k});
    if any(strcmp(named, names{k}))
      error('%s: its See also names %s itself', files{k}, upper(names{k}));
    end
    missing = setdiff(names, [named, names(k)]);
    if ! isempty(missing)
      error('%s: its See also does not name %s', files{k}, strjoin(upper(missing), ', '));
    end
  end
end

% The names (lower case) of the "See also" paragraph of the help text of FILE: from the line
% that starts with "See also" to the next empty comment line or the end of the help text
% (the first comment block).
function named = see_also(file)
  lines = regexp(fileread(file), "\n", "split");
  help = {};
  for l = lines
    if isempty(regexp(l{1}, '^\s*%', 'once'))
      if ! isempty(help)
        break;
      end
      continue;
    end
    help{end + 1} = regexprep(l{1}, '^\s*%+', '');
  end
  at = find(! cellfun(@isempty, regexp(help, '^\s*See also\s', 'once')));
  if numel(at) != 1
    error('%s: %d lines of its help text start with "See also", expected one', file, numel(at));
  end
  para = {};
  for j = at:numel(help)
    if isempty(strtrim(help{j}))
      break;
    end
    para{end + 1} = help{j};
  end
  named = lower(regexp(strjoin(para, ' '), '\<[A-Z][A-Z0-9_]+\>', 'match'));
end
