// [Y1, ..., Yk] = nullplug(X) or nullplug(X, M, N): a plug-in that does nothing but create
// the outputs a real call creates, so that timing it beside a plug-in shows what the host
// itself costs for that call (taking the arguments, allocating and handing back results).
//
//   nullplug(X)        each output a duplicate of X, as gaussprob, gaussquant and
//                      boxsmooth make their results;
//   nullplug(X, M, N)  each output a new M-by-N real matrix with every element written
//                      once, as the other plug-ins make and fill theirs.
//
// Built only for timing in Octave (build/bench/octave/nullplug.mex); it is not one of the
// library's plug-ins and is never installed.
#include <mex.h>

#include <cstddef>

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1 && nrhs != 3) mexErrMsgTxt("nullplug(X) or nullplug(X, M, N)");
  const int nout = nlhs < 1 ? 1 : nlhs;
  if (nrhs == 1) {
    for (int k = 0; k < nout; ++k) plhs[k] = mxDuplicateArray(prhs[0]);
    return;
  }
  const double m = mxGetScalar(prhs[1]), n = mxGetScalar(prhs[2]);
  if (!(m >= 0 && n >= 0 && m * n < 1e12)) mexErrMsgTxt("M and N must be sizes");
  const std::size_t rows = static_cast<std::size_t>(m), cols = static_cast<std::size_t>(n);
  for (int k = 0; k < nout; ++k) {
    plhs[k] = mxCreateDoubleMatrix(rows, cols, mxREAL);
    double* p = mxGetPr(plhs[k]);
    for (std::size_t t = 0; t < rows * cols; ++t) p[t] = 1.0;
  }
}
