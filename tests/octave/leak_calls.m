function leak_calls(name, ncalls, seed)
%LEAK_CALLS  Calls one plug-in through every kind of argument list, for a leak check.
%   leak_calls(NAME, NCALLS, SEED) calls the plug-in NAME of plugins/LIST: its smoke call
%   (plugins/NAME/interface.txt) with every output, the same call with each input complex
%   and with all of them complex, with one input too few and one too many, with one output
%   too many, and with each input single and sparse in turn; then NCALLS generated calls of
%   hostile_test with SEED, valid ones (real and complex) and ones that end with a message.
%   The fixed calls may end with a message or return; the generated ones are checked as
%   hostile_test checks them. tests/octave_leak_test.cmake runs this under valgrind and
%   fails on any block lost, or any memory error, inside the plug-in call.
  f = read_interface(fileparts(fileparts(fileparts(mfilename('fullpath')))), name);
  head = [name '('];
  if ! (strncmp(f.smoke, head, numel(head)) && f.smoke(end) == ')')
    error('leak_calls: the smoke call of %s is not of the form %s(...)', name, name);
  end
  args = eval(['{' f.smoke(numel(head) + 1:end - 1) '}']);

  calls = {{args, f.maxout}, {args(1:end - 1), 1}, {[args, {1}], 1}, {args, f.maxout + 1}};
  every = args;
  for k = 1:numel(args)
    z = args;
    z{k} = complex(args{k}, 1 + args{k});
    every{k} = z{k};
    calls(end + 1:end + 3) = {{z, f.maxout}, {with(args, k, single(args{k})), 1}, ...
                              {with(args, k, sparse(args{k})), 1}};
  end
  calls{end + 1} = {every, f.maxout};

  nerr = 0;
  for c = calls
    [a, nout] = deal(c{1}{:});
    out = cell(1, nout);
    try
      [out{:}] = feval(name, a{:});
    catch
      nerr += 1;
    end
  end
  printf('%s: %d fixed calls (%d ended with a message)\n', name, numel(calls), nerr);
  hostile_test(ncalls, seed, {name});
end

function a = with(a, k, v)
  a{k} = v;
end
