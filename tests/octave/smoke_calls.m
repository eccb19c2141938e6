function t = smoke_calls(root, names)
%SMOKE_CALLS  One quick call per plug-in and its exact result.
%  t = smoke_calls(ROOT, NAMES) is a cell array with one row per name: the name, the call
%  and its exact result, read from the smoke and result lines of plugins/NAME/interface.txt
%  under the source tree ROOT. A plug-in whose file has no smoke call is an error.
  t = cell(numel(names), 3);
  for k = 1:numel(names)
    f = read_interface(root, names{k});
    if isempty(f.smoke) || isempty(f.result)
      error('no smoke call for %s: add smoke and result lines to plugins/%s/interface.txt', ...
            names{k}, names{k});
    end
    t(k, :) = {names{k}, f.smoke, eval(f.result)};
  end
end
