function names = listed_plugins(root)
%LISTED_PLUGINS  The names of the plug-ins in plugins/LIST, in its order.
  names = {};
  for l = strsplit(fileread(fullfile(root, 'plugins', 'LIST')), "\n")
    t = regexp(l{1}, '^[a-z][a-z0-9_]*', 'match', 'once');
    if ! isempty(t)
      names{end + 1} = t;
    end
  end
end
