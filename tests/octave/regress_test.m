function regress_test()
%REGRESS_TEST  Batches of many empty problems return their empty results at once.
%   A plug-in that loops over a huge empty dimension, or takes scratch once per empty
%   problem, needs hours where the answer needs no arithmetic; the time limits are far
%   above what the calls take.

  % batchsolve: 2^40 systems of order 0 give the 2^40-by-0 result without solving any.
  tic;
  X = batchsolve(zeros(2^40, 0), []);
  assert(size(X), [2^40 0]);
  assert(toc < 10);

  % boxstep, and boxclip with the step requested: 2^31 problems of dimension 0 give their
  % empty results without building any system.
  tic;
  D = boxstep(zeros(2^31, 0), [], [], [], []);
  [P, S] = boxclip(zeros(2^31, 0), [], [], zeros(0, 1), []);
  assert(size(D), [2^31 0]);
  assert(size(P), [0 1]);
  assert(size(S), [2^31 0]);
  assert(toc < 10);
end
