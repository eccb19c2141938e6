// Y = gaussquant(X): the normal quantile (inverse distribution function), element by element.
#include "host/checks.h"
#include "plugins/gaussquant/quanteval.h"

using namespace numplug;

namespace {
enum { IN_X };
enum { OUT_Y };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 1) mexErrMsgTxt("Not enough input arguments.");
  if (nrhs > 1) mexErrMsgTxt("Too many input arguments.");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments.");
  fullreal(prhs[IN_X], "Function not defined for variables of input class", "X must be real.");

  // Every element of the duplicate is replaced in place by the quantile of the probability
  // it held.
  plhs[OUT_Y] = mxDuplicateArray(prhs[IN_X]);
  double* y = mxGetPr(plhs[OUT_Y]);
  quanteval(y, y, mxGetNumberOfElements(prhs[IN_X]));
}
