// P = gaussprob(X): the standard normal distribution function, element by element.
#include "host/checks.h"
#include "plugins/gaussprob/phieval.h"

using namespace numplug;

namespace {
enum { IN_X };
enum { OUT_P };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // mexErrMsgTxt does not return, so prhs[IN_X] below is read only when exactly one argument was
  // passed.
  if (nrhs < 1) mexErrMsgTxt("Not enough input arguments.");
  if (nrhs > 1) mexErrMsgTxt("Too many input arguments.");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments.");
  const double* x =
      fullreal(prhs[IN_X], "Function not defined for variables of input class", "X must be real.");

  // Duplicating X gives P the same dimensions; the copied values are then overwritten by phieval,
  // which reads from X itself.
  plhs[OUT_P] = mxDuplicateArray(prhs[IN_X]);
  phieval(x, mxGetPr(plhs[OUT_P]), mxGetNumberOfElements(prhs[IN_X]));
}
