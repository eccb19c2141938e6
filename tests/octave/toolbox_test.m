function toolbox_test()
  % build_plugins assembles the toolbox folder; a user adds it with addpath and every
  % listed function works from there, with its help, and help on the folder lists them.
  root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
  names = listed_plugins(root);
  expected_version = strtrim(fileread(fullfile(root, 'VERSION')));
  top = tempname();
  folder = fullfile(top, 'numplug');
  cleanup = onCleanup(@() remove_folder(top, folder));

  build_plugins(folder);
  files = {dir(folder).name};
  expected = [{'.', '..', 'COPYING', 'Contents.m'}, strcat(names, '.m'), strcat(names, '.mex')];
  assert(sort(files), sort(expected));

  addpath(folder);
  check_functions(root, folder);

  % help on the folder shows Contents.m: the version, and each function with the summary
  % of its H1 line.
  text = evalc('help numplug');
  assert(! isempty(strfind(text, fullfile(canonicalize_file_name(folder), 'Contents.m'))), text);
  assert(! isempty(regexp(text, ['\n *Version ' regexptranslate('escape', expected_version) ' \d\d-\w\w\w-\d{4}\n'], 'once')), text);
  for k = 1:numel(names)
    src = strsplit(fileread(fullfile(root, 'plugins', names{k}, [names{k} '.m'])), "\n");
    summary = strtrim(regexprep(src{1}, '^%\S+', ''));
    line = ['\n *' names{k} ' +- ' regexptranslate('escape', summary) '\n'];
    assert(! isempty(regexp(text, line, 'once')), 'help numplug: no line "%s - %s"', names{k}, summary);
  end
end

function remove_folder(top, folder)
  if any(strcmp(folder, strsplit(path(), pathsep())))
    rmpath(folder);
  end
  confirm_recursive_rmdir(false, 'local');
  rmdir(top, 's');
end
