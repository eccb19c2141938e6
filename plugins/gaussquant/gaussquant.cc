// Y = gaussquant(X): the normal quantile (inverse distribution function), element by element.
#include "plugin.h"
#include "quanteval.h"

namespace {
enum { IN_X };
enum { OUT_Y };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 1) mexErrMsgTxt("Not enough input arguments.");
  if (nrhs > 1) mexErrMsgTxt("Too many input arguments.");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments.");
  if (!mxIsDouble(prhs[IN_X]) || mxIsSparse(prhs[IN_X]))
    mexErrMsgTxt("Function not defined for variables of input class");
  if (mxIsComplex(prhs[IN_X])) mexErrMsgTxt("X must be real.");

  const std::size_t n = mxGetNumberOfElements(prhs[IN_X]);
  plhs[OUT_Y] = mxDuplicateArray(prhs[IN_X]);
  double* y = mxGetPr(plhs[OUT_Y]);
  quanteval(y, n, mxGetInf(), mxGetNaN());
}
