function toolbox_check(folder, root)
  % The toolbox folder that build_plugins made in folder (tests/toolbox_test.cmake builds
  % it): exactly the plug-ins, their help files, the toolbox functions, the examples,
  % Contents.m and the licence; a user adds it with addpath and every plug-in works from
  % there, with its help, as do the toolbox functions, the examples and help numplug.
  names = numplug_plugins(root);
  functions = {dir(fullfile(root, 'toolbox', '*.m')).name};
  files = {dir(folder).name};
  expected = [{'.', '..', 'COPYING', 'Contents.m', 'examples'}, strcat(names, '.m'), ...
              strcat(names, '.mex'), functions];
  assert(sort(files), sort(expected));

  addpath(folder);
  cleanup = onCleanup(@() rmpath(folder));
  check_functions(root, folder);
  check_shipped(root, folder, fullfile(canonicalize_file_name(folder), 'Contents.m'));
  % Contents.m carries the day it was built, as MATLAB's ver reads it, in the one format of
  % the build tree's and the package's help numplug: 2027-01-04.
  assert(! isempty(regexp(evalc('help numplug'), '\n *Version \S+ \d{4}-\d\d-\d\d\n', 'once')));
end
