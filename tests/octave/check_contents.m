function check_contents(root, contents)
%CHECK_CONTENTS  `help numplug` on the current path shows the file contents and lists, under
%  the headings of the two groups, every plug-in and every toolbox function with the
%  summary of its H1 line, and the library's version and the date of the build; it
%  introduces no script.
  names = numplug_plugins(root);
  functions = regexprep({dir(fullfile(root, 'toolbox', '*.m')).name}, '\.m$', '');
  text = evalc('help numplug');
  assert(! isempty(strfind(text, contents)), 'help numplug shows no %s:\n%s', contents, text);
  version = strtrim(fileread(fullfile(root, 'VERSION')));
  % The version, then the date of the build in one format, ISO 8601 (2027-01-04), wherever
  % the text was written.
  assert(! isempty(regexp(text, ['\n *Version ' regexptranslate('escape', version) ' \d{4}-\d\d-\d\d\n'], 'once')), text);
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
end

function l = h1_line(file)
  % The first comment line of file, without its %.
  l = strtrim(regexp(fileread(file), '(?m)^\s*%([^\n]*)', 'tokens', 'once'){1});
end
