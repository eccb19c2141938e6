function expect_error(msg, nout, fname, varargin)
%EXPECT_ERROR  Call fname(varargin{:}) with nout outputs; it must fail with message msg.
  out = cell(1, nout);
  try
    if nout == 0
      feval(fname, varargin{:});
    else
      [out{:}] = feval(fname, varargin{:});
    end
  catch err
    if ! strcmp(err.message, msg)
      error('%s: got error "%s", expected "%s"', fname, err.message, msg);
    end
    return;
  end
  error('%s: no error, expected "%s"', fname, msg);
end
