function [names, shared] = numplug_plugins(root)
%NUMPLUG_PLUGINS  The plug-ins of plugins/LIST, in its order, with their shared sources.
%
%   [NAMES, SHARED] = numplug_plugins(ROOT) reads ROOT/plugins/LIST (ROOT: the source folder,
%   by default the folder of this file): one line per plug-in, its name (its folder under
%   plugins/) followed by the sources of shared/ it is compiled with; lines that do not start
%   with a lower-case letter are comments. NAMES is a cell row of the names; SHARED{k} is a
%   cell row of the shared sources of NAMES{k}, without '.cc'.
%
%   The one reader of plugins/LIST in the host language: build_plugins and the Octave tests
%   use it. Runs in MATLAB and Octave.
  if nargin < 1
    root = fileparts(mfilename('fullpath'));
  end
  file = fullfile(root, 'plugins', 'LIST');
  fid = fopen(file, 'r');
  if fid < 0
    error('numplug_plugins: cannot read %s', file);
  end
  text = fread(fid, [1, Inf], '*char');
  fclose(fid);
  names = {};
  shared = {};
  for l = regexp(text, '[^\r\n]*', 'match')
    if isempty(regexp(l{1}, '^[a-z]', 'once'))
      continue;
    end
    words = regexp(l{1}, '\S+', 'match');
    if isempty(regexp(words{1}, '^[a-z][a-z0-9_]*$', 'once'))
      error('numplug_plugins: %s: ''%s'' is not a plug-in name', file, words{1});
    end
    names{end + 1} = words{1};
    shared{end + 1} = words(2:end);
  end
  if isempty(names)
    error('numplug_plugins: %s names no plug-in', file);
  end
end
