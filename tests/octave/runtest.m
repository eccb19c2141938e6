function rc = runtest(name)
%RUNTEST  Run one Octave test function; 0 when it passes, 1 when it fails.
  try
    feval(name);
    printf('%s: passed\n', name);
    rc = 0;
  catch err
    printf('%s: FAILED\n  %s\n', name, err.message);
    for s = err.stack'
      printf('    at %s line %d\n', s.name, s.line);
    end
    rc = 1;
  end
end
