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
  const double* x =
      fullreal(prhs[IN_X], "Function not defined for variables of input class", "X must be real.");

  plhs[OUT_Y] = mxDuplicateArray(prhs[IN_X]);
  quanteval(x, mxGetPr(plhs[OUT_Y]), mxGetNumberOfElements(prhs[IN_X]));
}
