% Demo of the library: runs every demo_*.m beside this file, in name order.
warning("off", "backtrace");
here = fileparts(mfilename('fullpath'));
if isempty(here), here = pwd; end
parts = dir(fullfile(here, 'demo_*.m'));
for k = 1:numel(parts)
  [~, name] = fileparts(parts(k).name);
  printf('\n==== %s ====\n', strrep(name, 'demo_', ''));
  run(fullfile(here, parts(k).name));
end
