function rc = runtest(name, varargin)
%RUNTEST  Run one Octave test function (with the arguments given after its name); 0 when
%  it passes, 1 when it fails.
  try
    feval(name, varargin{:});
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
