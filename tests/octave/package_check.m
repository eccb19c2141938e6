function package_check(archive, work, root)
  % The Octave package, from its archive alone: pkg install into a package prefix under
  % work (its own package lists too, so nothing of the user's is read or written), pkg
  % load, every listed function with its help and smoke call, pkg unload, pkg uninstall.
  names = listed_plugins(root);
  expected_version = strtrim(fileread(fullfile(root, 'VERSION')));
  prefix = fullfile(work, 'prefix');
  pkg('prefix', prefix, prefix);
  pkg('local_list', fullfile(work, 'local_list'));
  pkg('global_list', fullfile(work, 'global_list'));
  assert(isempty(pkg('list')));

  % Any warning while installing or loading (a help file Octave cannot read, a function
  % that shadows another) fails the test.
  lastwarn('');
  pkg('install', '-local', archive);
  assert(lastwarn(), '');
  installed = pkg('list');
  assert(numel(installed), 1);
  p = installed{1};
  assert(p.name, 'numplug');
  assert(p.version, expected_version);
  assert(strncmp(p.dir, prefix, numel(prefix)), p.dir);

  pkg('load', 'numplug');
  assert(lastwarn(), '');
  described = pkg('describe', 'numplug');
  provided = cellfun(@(c) c.functions, described{1}.provides, 'UniformOutput', false);
  assert(sort([provided{:}]), sort(names));
  check_functions(root, p.dir);

  pkg('unload', 'numplug');
  for k = 1:numel(names)
    assert(which(names{k}), '');
  end
  pkg('uninstall', '-local', 'numplug');
  assert(isempty(pkg('list')));
  assert(! exist(p.dir, 'dir'));
end
