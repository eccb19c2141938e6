function names = listed_plugins(root)
%LISTED_PLUGINS  The names of the plug-ins in plugins/LIST, in its order, as
%  numplug_plugins (beside build_plugins.m, the one reader of plugins/LIST in Octave) reads
%  them.
  if ! exist('numplug_plugins', 'file')
    addpath(root);
  end
  names = numplug_plugins(root);
end
