function build_plugins(outdir)
%BUILD_PLUGINS  Build every plug-in of the library with the host's own mex command.
%
%   build_plugins() builds into the folder 'mex' beside this file; build_plugins(DIR)
%   builds into DIR. Each plug-in is compiled from its folder under plugins/ and the shared
%   sources that plugins/LIST names, and its help file is copied beside the binary. Add the
%   folder to the path afterwards:  addpath(DIR)
%
%   Works in Octave (mkoctfile --mex) and in MATLAB (mex with a configured C++ compiler).
%   Floating-point contraction is turned off so that results match the CMake build bit for
%   bit.
  root = fileparts(mfilename('fullpath'));
  if nargin < 1
    outdir = fullfile(root, 'mex');
  end
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  is_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;

  fid = fopen(fullfile(root, 'plugins', 'LIST'), 'r');
  lines = {};
  while true
    l = fgetl(fid);
    if ~ischar(l), break; end
    l = strtrim(l);
    if ~isempty(l) && l(1) ~= '#'
      lines{end + 1} = l;
    end
  end
  fclose(fid);

  incs = {['-I' fullfile(root, 'host')], ['-I' fullfile(root, 'shared')]};
  for k = 1:numel(lines)
    words = strsplit(lines{k});
    name = words{1};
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
end
