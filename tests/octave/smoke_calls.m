function t = smoke_calls()
%SMOKE_CALLS  One quick call per plug-in and its exact result, one line per plug-in.
%  check_functions runs every line for the installed package and the toolbox folder, and
%  fails for a plug-in of plugins/LIST that has no line here.
  t = {
  % name          call                              exact result
    'batchsolve', 'batchsolve([6; 8], [3; 2])',     [2; 4]
  };
end
