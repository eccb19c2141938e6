function rc = check_blocks(file, mexdir)
%CHECK_BLOCKS  Run the test and demo blocks of one function file; 0 when all pass, 1 if not.
%   check_blocks(FILE) runs the %!test, %!assert, %!error and %!warning blocks of FILE with
%   Octave's test, then each %!demo block of FILE in a workspace of its own, with its output
%   captured and shown only when it fails (demo itself would wait for a key between them).
%   A file without test or demo blocks passes.
%   check_blocks(FILE, MEXDIR) is for the help file of a plug-in: the function must resolve
%   to MEXDIR/NAME.mex, and the file must have test blocks and at least one demo.
  rc = 1;
  [~, name] = fileparts(file);
  if nargin > 1
    where = which(name);
    if ! strcmp(where, fullfile(canonicalize_file_name(mexdir), [name '.mex']))
      printf('%s: resolves to "%s", not to the plug-in in %s\n', name, where, mexdir);
      return;
    end
  end

  [passed, total] = test(file, 'quiet', stdout);
  if total == 0 && nargin > 1
    printf('%s: no test blocks in %s\n', name, file);
    return;
  end

  [code, idx] = test(file, 'grabdemo');
  if numel(idx) < 2 && nargin > 1
    printf('%s: no demo block in %s\n', name, file);
    return;
  end
  demos_failed = 0;
  for k = 1:numel(idx) - 1
    block = code(idx(k):idx(k + 1) - 1);
    [ok, out] = run_demo(block);
    if ! ok
      printf('%s: demo %d failed\n%s\n%s\n', name, k, block, out);
      demos_failed++;
    end
  end

  printf('%s: %d of %d tests passed, %d of %d demos ran\n', name, passed, total, ...
         numel(idx) - 1 - demos_failed, numel(idx) - 1);
  if passed == total && demos_failed == 0
    rc = 0;
  end
end

function [ok, out] = run_demo(block)
% Runs one demo block as demo does, in a function of its own, and returns what it printed.
  out = '';
  ok = true;
  try
    eval(['function __demo__()' "\n" block "\n" 'endfunction']);
    out = evalc('__demo__();');
  catch err
    ok = false;
    out = [out err.message];
  end
  clear __demo__;
end
