function build_plugins(outdir)
%BUILD_PLUGINS  Build the library's toolbox folder with the host's own mex command.
%
%   build_plugins() builds into the folder 'numplug' beside this file; build_plugins(DIR)
%   builds into DIR. The folder is ready to use and to hand on: every plug-in of
%   plugins/LIST compiled for this platform, its help file beside it, a Contents.m that
%   lists the functions with the library's version, and the licence (COPYING). Add it to
%   the path afterwards:
%     addpath(DIR)
%   Then help with the folder's name (help numplug for the default) lists the functions.
%
%   Each plug-in is compiled from its folder under plugins/ and the shared sources that
%   plugins/LIST names. Works in Octave (mkoctfile --mex) and in MATLAB (mex with a
%   configured C++ compiler). Floating-point contraction is turned off so that results
%   match the CMake build bit for bit.
  root = fileparts(mfilename('fullpath'));
  if nargin < 1
    outdir = fullfile(root, 'numplug');
  end
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  is_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;

  lines = read_lines(fullfile(root, 'plugins', 'LIST'));
  lines = lines(~cellfun(@isempty, regexp(lines, '^[a-z]', 'once')));

  incs = {['-I' fullfile(root, 'host')], ['-I' fullfile(root, 'shared')]};
  names = cell(1, numel(lines));
  for k = 1:numel(lines)
    words = strsplit(strtrim(lines{k}));
    name = words{1};
    names{k} = name;
    pdir = fullfile(root, 'plugins', name);
    files = dir(fullfile(pdir, '*.cc'));
    srcs = cellfun(@(f) fullfile(pdir, f), {files.name}, 'UniformOutput', false);
    for s = words(2:end)
      srcs{end + 1} = fullfile(root, 'shared', [s{1} '.cc']);
    end
    srcs{end + 1} = fullfile(root, 'host', 'version.cc');
    args = [incs, {['-I' pdir]}, srcs];
    fprintf('building %s\n', name);
    if is_octave
      old = getenv('CXXFLAGS');
      setenv('CXXFLAGS', '-O2 -fPIC -std=c++17 -ffp-contract=off');
      cleanup = onCleanup(@() setenv('CXXFLAGS', old));
      mex('-o', fullfile(outdir, [name '.mex']), args{:});
      clear cleanup;
    elseif ispc
      mex('-outdir', outdir, '-output', name, 'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise', args{:});
    else
      mex('-outdir', outdir, '-output', name, 'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off', args{:});
    end
    copyfile(fullfile(pdir, [name '.m']), outdir);
  end

  copyfile(fullfile(root, 'COPYING'), outdir);
  write_contents(root, outdir, names);
  fprintf('numplug %s built in %s\n', read_version(root), outdir);
end

function write_contents(root, outdir, names)
% Contents.m: the title and version, then one line per function with the summary from the
% H1 line of its help file, as MATLAB's help and ver and Octave's help read it.
  title = '';
  for l = read_lines(fullfile(root, 'package', 'DESCRIPTION.in'))
    t = regexp(l{1}, '^Title:\s*(.*)$', 'tokens', 'once');
    if ~isempty(t)
      title = strtrim(t{1});
    end
  end
  width = max(cellfun(@numel, names));
  fid = fopen(fullfile(outdir, 'Contents.m'), 'w');
  if fid < 0
    error('build_plugins: cannot write %s', fullfile(outdir, 'Contents.m'));
  end
  fprintf(fid, '%% numplug  %s.\n', title);
  fprintf(fid, '%% Version %s %s\n', read_version(root), datestr(now, 1));
  fprintf(fid, '%%\n%% Functions\n');
  for k = 1:numel(names)
    fprintf(fid, '%%   %-*s - %s\n', width, names{k}, h1_summary(root, names{k}));
  end
  fprintf(fid, '%%\n%% help NAME shows the full help of a function.\n');
  fclose(fid);
end

function s = h1_summary(root, name)
% The summary of the H1 line "%NAME  summary" of plugins/NAME/NAME.m.
  file = fullfile(root, 'plugins', name, [name '.m']);
  l = read_lines(file);
  t = regexp(l{1}, ['^%\s*' upper(name) '\s+(\S.*)$'], 'tokens', 'once');
  if isempty(t)
    error('build_plugins: %s does not start with the H1 line "%%%s  summary"', file, upper(name));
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
