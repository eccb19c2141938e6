function package_check(step, archive, work, root)
  % The Octave package, from its archive alone, in a package prefix under work (its own
  % package lists too, so nothing of the user's is read or written). Two steps, each in a
  % new octave-cli, so that tests/package_test.cmake can read the installed binaries in
  % between:
  %   'install'    pkg install (no warning), pkg load, every listed function with its help
  %                and smoke call, what ships beside them, the tests in the installed help
  %                files (all must pass), pkg unload;
  %   'uninstall'  pkg uninstall, and nothing of the package is left.
  names = numplug_plugins(root);
  functions = regexprep({dir(fullfile(root, 'toolbox', '*.m')).name}, '\.m$', '');
  expected_version = strtrim(fileread(fullfile(root, 'VERSION')));
  prefix = fullfile(work, 'prefix');
  pkg('prefix', prefix, prefix);
  pkg('local_list', fullfile(work, 'local_list'));
  pkg('global_list', fullfile(work, 'global_list'));

  switch step
    case 'install'
      assert(isempty(pkg('list')));
      % Any warning while installing or loading (a help file Octave cannot read, a function
      % that shadows another) fails the test. -verbose shows the compiler's output, which
      % tests/package_test.cmake reads for warnings and notes.
      lastwarn('');
      pkg('install', '-local', '-verbose', archive);
      assert(lastwarn(), '');
      p = installed_package(prefix, expected_version);

      pkg('load', 'numplug');
      assert(lastwarn(), '');
      described = pkg('describe', 'numplug');
      provided = cellfun(@(c) c.functions, described{1}.provides, 'UniformOutput', false);
      assert(sort([provided{:}]), sort([names, functions]));
      check_functions(root, p.dir);
      check_shipped(root, p.dir, fullfile(canonicalize_file_name(p.dir), 'numplug', 'Contents.m'));
      news = evalc('news numplug');
      assert(! isempty(strfind(news, ['changes for numplug ' expected_version])), news);

      % The tests of every installed function (the %! blocks of its help file), as
      % pkg test numplug runs them; a failure fails this test.
      for name = [names, functions]
        file = fullfile(p.dir, [name{1} '.m']);
        [npass, ntests] = test(file, 'quiet', stdout);
        if npass != ntests
          error('test %s: %d of %d tests passed', file, npass, ntests);
        end
        printf('test %s: %d of %d passed\n', name{1}, npass, ntests);
      end

      pkg('unload', 'numplug');
      for name = [names, functions]
        assert(which(name{1}), '');
      end

    case 'uninstall'
      p = installed_package(prefix, expected_version);
      pkg('uninstall', '-local', 'numplug');
      assert(isempty(pkg('list')));
      assert(! exist(p.dir, 'dir'));

    otherwise
      error('package_check: no step %s', step);
  end
end

function p = installed_package(prefix, version)
  installed = pkg('list');
  assert(numel(installed), 1);
  p = installed{1};
  assert(p.name, 'numplug');
  assert(p.version, version);
  assert(strncmp(p.dir, prefix, numel(prefix)), p.dir);
end
