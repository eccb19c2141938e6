function t = smoke_calls()
%SMOKE_CALLS  One quick call per plug-in and its exact result, one line per plug-in.
%  check_functions runs every line for the installed package and the toolbox folder, and
%  fails for a plug-in of plugins/LIST that has no line here.
  t = {
  % name            call                                                     exact result
    'batchsolve',   'batchsolve([6; 8], [3; 2])',                            [2; 4]
    'boxstep',      'boxstep(-5, 3, 0, -1, 1)',                              1
    'boxclip',      'boxclip([0 0], [-1 -1], [1 1], [0.5 -5])',              [0.5 -1]
    'boxsmooth',    'boxsmooth(0, 4, 9, 3)',                                 6
    'gaussprob',    'gaussprob([0 -Inf Inf -0.63])',                         [0.5 0 1 0.26434729211567753]
    'gaussquant',   'gaussquant([0 0.5 1 0.975])',                           [-Inf 0 Inf 1.9599639845400538]
    'seriesmatrix', 'seriesmatrix(4, 0, 2, 0.5)',                            [1 -0.5 -0.5 1]
    'seriessum',    'seriessum([1; 2; 3; 4], [1.5 1], [2 2], [0 0], [2 4])', -0.5
    'grampack',     'grampack([1 2 3 4; 0 1 0 1], 2, 2)',                    [5 14 10; 0 0 1]
    'trifill',      'trifill(1:6)',                                          [1 2 3; 2 4 5; 3 5 6]
  };
end
