function regress_test()
%REGRESS_TEST  Calls the hostile-call driver found mishandled; each must end as stated here.

  % batchsolve with m huge and n = 0 solved m empty systems, one allocation each: it now
  % returns the m-by-0 result at once.
  tic;
  X = batchsolve(zeros(2^40, 0), []);
  assert(size(X), [2^40 0]);
  assert(toc < 1);
end
