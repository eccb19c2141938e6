// P = gaussprob(X): the standard normal distribution function, element by element.
#include "phieval.h"
#include "plugin.h"

namespace {
enum { IN_X };
enum { OUT_P };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 1) mexErrMsgTxt("Not enough input arguments.");
  if (nrhs > 1) mexErrMsgTxt("Too many input arguments.");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments.");
  if (!mxIsDouble(prhs[IN_X]) || mxIsSparse(prhs[IN_X]))
    mexErrMsgTxt("Function not defined for variables of input class");
  if (mxIsComplex(prhs[IN_X])) mexErrMsgTxt("X must be real.");

  const double* x = mxGetPr(prhs[IN_X]);
  const std::size_t n = mxGetNumberOfElements(prhs[IN_X]);
  plhs[OUT_P] = mxDuplicateArray(prhs[IN_X]);
  double* p = mxGetPr(plhs[OUT_P]);
  phieval(x, p, n);
}
