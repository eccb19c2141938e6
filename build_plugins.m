function build_plugins(outdir)
%BUILD_PLUGINS  Build the library's toolbox folder with the host's own mex command.
%
%   build_plugins() builds into the folder 'numplug' beside this file; build_plugins(DIR)
%   builds into DIR. The folder is ready to use and to hand on: every plug-in of
%   plugins/LIST compiled for this platform, its help file beside it, the functions of
%   toolbox/, the examples in DIR/examples, a Contents.m that lists the functions with the
%   library's version, and the licence (COPYING). Add it to the path afterwards:
%     addpath(DIR)
%   Then help with the folder's name (help numplug for the default) lists the functions.
%
%   Each plug-in is compiled from its folder under plugins/ and the shared sources that
%   plugins/LIST names, with the flags of flags.mk added to the host's own, and exports
%   mexFunction alone. Every source is compiled once, with mex -c, into an object that
%   serves each plug-in built from it (a shared source is compiled once for all that name
%   it), and each plug-in is then linked from its objects. In Octave on Unix systems the
%   sources are compiled in background processes, as many at once as nproc gives
%   (OMP_NUM_THREADS=N caps it at N); elsewhere one after the other. A line per file and
%   per plug-in shows the progress. Works
%   in Octave (mkoctfile --mex, with GCC or Clang on ELF systems and macOS, MinGW on
%   Windows) and in MATLAB (mex with a C++ compiler configured by mex -setup C++). Only
%   the Octave branch on Linux has been run; the README's platform table says what has
%   been built where and what the rest rests on.
  root = fileparts(mfilename('fullpath'));
  if nargin < 1
    outdir = fullfile(root, 'numplug');
  end
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  is_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
  [names, shared] = numplug_plugins(root);
  flags = read_flags(root);
  tool = toolchain(is_octave);

  scratch = tempname();
  mkdir(scratch);
  cleanup_scratch = onCleanup(@() remove_folder(scratch, is_octave));
  extra = {};
  if ispc
    extra = {string_table(root, tool, scratch)};
  end
  % The project's flags, and no debug information in what ships (NODEBUG, flags.mk).
  cxxflags = strtrim([flags.(['CXXFLAGS_' tool.compiler]) ' ' flags.(['NODEBUG_' tool.compiler])]);

  if is_octave
    % Octave's own compiler flags, then the project's; the linker flags make the plug-in
    % export mexFunction alone.
    old = getenv('CXXFLAGS');
    restore = onCleanup(@() setenv('CXXFLAGS', old));
    setenv('CXXFLAGS', [strtrim(mkoctfile('-p', 'CXXFLAGS')) ' ' cxxflags]);
    ldflags = strrep(split_words(flags.(['LDFLAGS_' tool.format])), '$(ROOT)', root);
    compile = {};
  elseif strcmp(tool.compiler, 'MSVC')
    compile = {['COMPFLAGS=$COMPFLAGS ' cxxflags]};
  else
    compile = {['CXXFLAGS=$CXXFLAGS ' cxxflags]};
  end

  % Every source names its headers by their path from the root ('shared/lanes.h').
  incs = {['-I' root]};
  srcs = cell(size(names));
  for k = 1:numel(names)
    pdir = fullfile(root, 'plugins', names{k});
    files = dir(fullfile(pdir, '*.cc'));
    srcs{k} = cellfun(@(f) fullfile(pdir, f), sort({files.name}), 'UniformOutput', false);
    for s = shared{k}
      srcs{k}{end + 1} = fullfile(root, 'shared', [s{1} '.cc']);
    end
    srcs{k}{end + 1} = fullfile(root, 'host', 'version.cc');
  end

  % Each source is compiled once: the shared sources and host/version.cc serve every
  % plug-in that names them. In Octave on a Unix system the files are compiled in
  % background jobs, as many at once as the machine has cores (nproc honours
  % OMP_NUM_THREADS, as pkg install does); elsewhere one after the other. Each plug-in is
  % then linked from the objects of its sources.
  every = [srcs{:}];
  sources = unique(every, 'stable');
  [~, at] = ismember(every, sources);
  % The sources flags.mk names in FULLOPT_SOURCES take its FULLOPT flags after all
  % others.
  slash = @(p) strrep(p, '\', '/');
  fullopt = cellfun(@(f) slash(fullfile(root, f)), split_words(flags.FULLOPT_SOURCES), ...
                    'UniformOutput', false);
  srcflags = repmat({''}, size(sources));
  srcflags(ismember(cellfun(slash, sources, 'UniformOutput', false), fullopt)) = ...
    {flags.(['FULLOPT_' tool.compiler])};
  first = cumsum([1, cellfun(@numel, srcs)]);
  if is_octave && isunix()
    made = compile_side_by_side(sources, srcflags, incs, scratch, nproc('overridable'));
  else
    made = compile_in_turn(sources, srcflags, is_octave, compile, incs, scratch);
  end
  for k = 1:numel(names)
    name = names{k};
    pdir = fullfile(root, 'plugins', name);
    objs = made(at(first(k):first(k + 1) - 1));
    if is_octave
      mex('-o', fullfile(outdir, [name '.mex']), ldflags{:}, objs{:}, extra{:});
    else
      mex('-outdir', outdir, '-output', name, objs{:}, extra{:});
    end
    copyfile(fullfile(pdir, [name '.m']), outdir);
    fprintf('built %s (%d of %d)\n', name, k, numel(names));
  end

  mfiles = dir(fullfile(root, 'toolbox', '*.m'));
  mfiles = sort({mfiles.name});
  for k = 1:numel(mfiles)
    copyfile(fullfile(root, 'toolbox', mfiles{k}), outdir);
  end
  examples = dir(fullfile(root, 'examples', '*.m'));
  if ~isempty(examples)
    if ~exist(fullfile(outdir, 'examples'), 'dir')
      mkdir(fullfile(outdir, 'examples'));
    end
    for k = 1:numel(examples)
      copyfile(fullfile(root, 'examples', examples(k).name), fullfile(outdir, 'examples'));
    end
  end
  copyfile(fullfile(root, 'COPYING'), outdir);
  write_contents(root, outdir, names, regexprep(mfiles, '\.m$', ''));
  fprintf('numplug %s built in %s\n', read_version(root), outdir);
end

function objs = compile_side_by_side(srcs, srcflags, incs, scratch, jobs)
% Compiles source j into objs{j} under scratch with mkoctfile --mex -c (srcflags{j} added
% to the CXXFLAGS of the environment), in up to jobs
% background processes at once (Octave's asynchronous system() on a Unix shell). Octave
% only, but written in the syntax MATLAB parses too, as is the rest of this file. Each job's
% compiler output is shown when it ends, after a line naming its file; when a job fails,
% nothing more is started and the build ends once the running jobs are done.
  tool = fullfile(feval('__octave_config_info__', 'bindir'), 'mkoctfile');
  quote = @(t) ['''' strrep(t, '''', '''\''''') ''''];
  tasks = cell(0, 3);     % shell command, source, log file
  objs = object_names(srcs, scratch);
  for j = 1:numel(srcs)
    words = cellfun(quote, [{tool, '--mex', '-c'}, incs, {'-o', objs{j}, srcs{j}}], 'UniformOutput', false);
    if ~isempty(srcflags{j})
      words = [{['CXXFLAGS=' quote([getenv('CXXFLAGS') ' ' srcflags{j}])]}, words];
    end
    tasks(end + 1, :) = {sprintf('%s >%s 2>&1', strjoin(words, ' '), quote([objs{j} '.log'])), ...
                         srcs{j}, [objs{j} '.log']};
  end
  jobs = max(1, jobs);
  fprintf('compiling %d files, %d at a time\n', size(tasks, 1), jobs);
  running = zeros(0, 2);     % pid, task
  next = 1;
  failed = '';
  shown = tic;               % a line at least every 20 s: a single file can take minutes
  while (next <= size(tasks, 1) && isempty(failed)) || ~isempty(running)
    while next <= size(tasks, 1) && isempty(failed) && size(running, 1) < jobs
      running(end + 1, :) = [system(tasks{next, 1}, false, 'async'), next];
      next = next + 1;
    end
    finished = 0;
    for r = 1:size(running, 1)
      [pid, status] = waitpid(running(r, 1), WNOHANG());
      if pid == running(r, 1)
        finished = r;
        break;
      end
    end
    if finished == 0
      if toc(shown) >= 20
        fprintf('still compiling %s\n', strjoin(tasks(running(:, 2), 2)', ', '));
        shown = tic;
      end
      pause(0.05);
      continue;
    end
    t = running(finished, 2);
    running(finished, :) = [];
    fprintf('compiled %s\n', tasks{t, 2});
    shown = tic;
    fprintf('%s', fileread(tasks{t, 3}));
    if ~(WIFEXITED(status) && WEXITSTATUS(status) == 0) && isempty(failed)
      failed = tasks{t, 2};
    end
  end
  if ~isempty(failed)
    error('build_plugins: compiling %s failed', failed);
  end
end

function objs = compile_in_turn(srcs, srcflags, is_octave, compile, incs, scratch)
% Compiles source j into objs{j} under scratch with mex -c, one file after the other, with
% srcflags{j} after the other compiler flags.
% MATLAB's mex documents C++ sources as .cpp and hands files of other extensions to the
% linker: it compiles copies of the sources under .cpp (the headers stay where they are,
% found from the root by their paths), each into a folder of its own, where the one file
% it writes is the object (.o or .obj, as the compiler names it).
  if is_octave
    objs = object_names(srcs, scratch);
  else
    cpps = cpp_copies(srcs, fullfile(scratch, 'cpp'));
    objs = cell(size(srcs));
  end
  for j = 1:numel(srcs)
    fprintf('compiling %s\n', srcs{j});
    if is_octave
      base = getenv('CXXFLAGS');
      setenv('CXXFLAGS', strtrim([base ' ' srcflags{j}]));
      mex('-c', incs{:}, '-o', objs{j}, srcs{j});
      setenv('CXXFLAGS', base);
    else
      folder = fullfile(scratch, 'obj', sprintf('%d', j));
      mkdir(folder);
      own = compile;
      if ~isempty(srcflags{j})
        own = {strtrim([compile{1} ' ' srcflags{j}])};
      end
      mex('-c', '-outdir', folder, own{:}, incs{:}, cpps{j});
      made = dir(folder);
      made = made(~[made.isdir]);
      if numel(made) ~= 1
        error('build_plugins: mex -c %s left %d files, not its one object', cpps{j}, numel(made));
      end
      objs{j} = fullfile(folder, made(1).name);
    end
  end
end

function objs = object_names(srcs, scratch)
% The object of source j: scratch/obj/BASE_j.o, sources of the same name from different
% folders kept apart by the number.
  folder = fullfile(scratch, 'obj');
  mkdir(folder);
  objs = cell(size(srcs));
  for j = 1:numel(srcs)
    [~, base] = fileparts(srcs{j});
    objs{j} = fullfile(folder, sprintf('%s_%d.o', base, j));
  end
end

function tool = toolchain(is_octave)
% The compiler family (GCC, CLANG or MSVC) and the binary format (ELF, MACHO, MINGW or
% MSVC) of this host's mex command, as flags.mk names them.
  if is_octave
    cxx = strtrim(mkoctfile('-p', 'CXX'));
    % CXX is a command line, run by mkoctfile as it stands: it may hold a launcher such
    % as ccache in front of the compiler.
    [status, version] = system([cxx ' --version']);
    if status == 0 && ~isempty(strfind(version, 'clang'))
      tool.compiler = 'CLANG';
    else
      tool.compiler = 'GCC';
    end
  else
    cc = mex.getCompilerConfigurations('C++', 'Selected');
    if isempty(cc)
      error('build_plugins: no C++ compiler is configured for mex: run mex -setup C++');
    end
    maker = [cc(1).Manufacturer ' ' cc(1).Name];
    if ~isempty(strfind(maker, 'Microsoft'))
      tool.compiler = 'MSVC';
    elseif ~isempty(strfind(maker, 'GNU')) || ~isempty(strfind(maker, 'MinGW'))
      tool.compiler = 'GCC';
    elseif ~isempty(strfind(maker, 'Apple')) || ~isempty(strfind(maker, 'Clang'))
      tool.compiler = 'CLANG';
    else
      error('build_plugins: flags.mk has no flags for the C++ compiler %s', maker);
    end
  end
  if ispc
    if strcmp(tool.compiler, 'MSVC')
      tool.format = 'MSVC';
    else
      tool.format = 'MINGW';
    end
  elseif ismac
    tool.format = 'MACHO';
  else
    tool.format = 'ELF';
  end
end

function obj = string_table(root, tool, scratch)
% The string table host/version.rc compiled into a resource file the linker takes, for
% Windows: version.res with MSVC's rc, version_rc.o with the GNU toolchain's windres.
  rc = fullfile(root, 'host', 'version.rc');
  if strcmp(tool.compiler, 'MSVC')
    obj = fullfile(scratch, 'version.res');
    command = sprintf('rc /nologo /fo "%s" "%s"', obj, rc);
  else
    windres = 'windres';
    mingw = getenv('MW_MINGW64_LOC');
    if ~isempty(mingw) && exist(fullfile(mingw, 'bin', 'windres.exe'), 'file')
      windres = fullfile(mingw, 'bin', 'windres.exe');
    end
    obj = fullfile(scratch, 'version_rc.o');
    command = sprintf('"%s" -O coff -i "%s" -o "%s"', windres, rc, obj);
  end
  [status, output] = system(command);
  if status ~= 0
    error('build_plugins: cannot compile the string table %s (%s):\n%s', rc, command, output);
  end
end

function cpps = cpp_copies(srcs, folder)
% Copies of the sources srcs in folder, named NAME.cpp; sources of the same name from
% different folders are kept apart by a number.
  mkdir(folder);
  cpps = cell(size(srcs));
  for k = 1:numel(srcs)
    [~, base] = fileparts(srcs{k});
    cpps{k} = fullfile(folder, sprintf('%s_%d.cpp', base, k));
    copyfile(srcs{k}, cpps{k});
  end
end

function flags = read_flags(root)
% The lines "NAME = value" of flags.mk as fields of a struct, with the $(NAME) of earlier
% lines replaced; $(ROOT), the source folder, is left for the caller to replace once the
% value is split into words, so that a folder with blanks stays one word.
  flags = struct();
  for l = read_lines(fullfile(root, 'flags.mk'))
    line = strtrim(l{1});
    if isempty(line) || line(1) == '#'
      continue;
    end
    t = regexp(l{1}, '^([A-Z][A-Z0-9_]*)\s*=\s*(.*)$', 'tokens', 'once');
    if isempty(t)
      error('build_plugins: flags.mk: not a line NAME = value: ''%s''', l{1});
    end
    value = strtrim(t{2});
    for f = fieldnames(flags)'
      value = strrep(value, ['$(' f{1} ')'], flags.(f{1}));
    end
    flags.(t{1}) = value;
  end
end

function remove_folder(folder, is_octave)
  if is_octave
    confirm_recursive_rmdir(false, 'local');
  end
  rmdir(folder, 's');
end

function words = split_words(text)
  words = regexp(text, '\S+', 'match');
end

function write_contents(root, outdir, names, mfiles)
% Contents.m: the title and version, then one line per function with the summary from the
% H1 line of its help file, as MATLAB's help and ver and Octave's help read it.
  title = '';
  for l = read_lines(fullfile(root, 'package', 'DESCRIPTION.in'))
    t = regexp(l{1}, '^Title:\s*(.*)$', 'tokens', 'once');
    if ~isempty(t)
      title = strtrim(t{1});
    end
  end
  width = max(cellfun(@numel, [names, mfiles]));
  fid = fopen(fullfile(outdir, 'Contents.m'), 'w');
  if fid < 0
    error('build_plugins: cannot write %s', fullfile(outdir, 'Contents.m'));
  end
  fprintf(fid, '%% numplug  %s.\n', title);
  fprintf(fid, '%% Version %s %s\n', read_version(root), datestr(now, 29));
  fprintf(fid, '%%\n%% Compiled plug-ins\n');
  for k = 1:numel(names)
    file = fullfile(root, 'plugins', names{k}, [names{k} '.m']);
    fprintf(fid, '%%   %-*s - %s\n', width, names{k}, h1_summary(file, names{k}));
  end
  if ~isempty(mfiles)
    fprintf(fid, '%%\n%% M-file functions\n');
    for k = 1:numel(mfiles)
      file = fullfile(root, 'toolbox', [mfiles{k} '.m']);
      fprintf(fid, '%%   %-*s - %s\n', width, mfiles{k}, h1_summary(file, mfiles{k}));
    end
  end
  fprintf(fid, '%%\n%% help NAME shows the full help of a function. The examples are in the folder\n');
  fprintf(fid, '%% fullfile(fileparts(which(''%s'')), ''examples'').\n', names{1});
  fclose(fid);
end

function s = h1_summary(file, name)
% The summary of the H1 line "%NAME  summary" (the first comment line) of the help file of
% function name.
  l = read_lines(file);
  l = l(~cellfun(@isempty, regexp(l, '^\s*%', 'once')));
  t = {};
  if ~isempty(l)
    t = regexp(l{1}, ['^\s*%\s*' upper(name) '\s+(\S.*)$'], 'tokens', 'once');
  end
  if isempty(t)
    error('build_plugins: %s: its first comment line is not the H1 line "%%%s  summary"', file, upper(name));
  end
  s = strtrim(t{1});
end

function v = read_version(root)
  l = read_lines(fullfile(root, 'VERSION'));
  v = strtrim(l{1});
end

function lines = read_lines(file)
  fid = fopen(file, 'r');
  if fid < 0
    error('build_plugins: cannot read %s', file);
  end
  lines = {};
  while true
    l = fgetl(fid);
    if ~ischar(l), break; end
    lines{end + 1} = l;
  end
  fclose(fid);
end
