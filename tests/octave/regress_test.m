function regress_test()
%REGRESS_TEST  Calls the hostile-call driver found mishandled; each must end as stated here.
%   The faults were loops over a huge empty dimension, hours of work where the answer needs
%   none; the time limits are far above what the calls take.

  % batchsolve with m huge and n = 0 solved m empty systems, one allocation each: it now
  % returns the m-by-0 result at once.
  tic;
  X = batchsolve(zeros(2^40, 0), []);
  assert(size(X), [2^40 0]);
  assert(toc < 10);

  % boxstep and boxclip (two outputs) with m huge and n = 0 did the same.
  tic;
  D = boxstep(zeros(2^31, 0), [], [], [], []);
  [P, S] = boxclip(zeros(2^31, 0), [], [], zeros(0, 1), []);
  assert(size(D), [2^31 0]);
  assert(size(P), [0 1]);
  assert(size(S), [2^31 0]);
  assert(toc < 10);
end
