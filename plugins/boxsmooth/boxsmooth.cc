// [PHI, G, H] = boxsmooth(x, xl, xu, fx): the semismooth transform of box-constrained
// function values, element by element, with its derivative factors on request.
#include "host/checks.h"
#include "plugins/boxsmooth/smoothbox.h"

using namespace numplug;

namespace {
enum { IN_X, IN_XL, IN_XU, IN_FX };
enum { OUT_PHI, OUT_G, OUT_H };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 4) mexErrMsgTxt("4 input arguments must be passed");
  fulldoubles(prhs, IN_X, IN_FX, "All inputs must be full matrices");
  if (nlhs > 3) mexErrMsgTxt("Only three output arguments are produced");
  // Each bound holds one value for every element of x, or a single value for all of them.
  const std::size_t count = mxGetNumberOfElements(prhs[IN_X]);
  const std::size_t nl = mxGetNumberOfElements(prhs[IN_XL]);
  const std::size_t nu = mxGetNumberOfElements(prhs[IN_XU]);
  if (nl != count && nl != 1) mexErrMsgTxt("Lower bound matrix is improperly specified");
  if (nu != count && nu != 1) mexErrMsgTxt("Upper bound matrix is improperly specified");
  if (mxGetNumberOfElements(prhs[IN_FX]) != count)
    mexErrMsgTxt("Function value matrix is improperly specified");

  plhs[OUT_PHI] = realcopy(prhs[IN_FX]);
  double* g = nullptr;
  double* h = nullptr;
  if (nlhs > 1) {
    plhs[OUT_G] = realcopy(prhs[IN_FX]);
    g = mxGetPr(plhs[OUT_G]);
  }
  if (nlhs > 2) {
    plhs[OUT_H] = realcopy(prhs[IN_FX]);
    h = mxGetPr(plhs[OUT_H]);
  }
  smoothbox(smoothinputs{mxGetPr(prhs[IN_X]), mxGetPr(prhs[IN_XL]), mxGetPr(prhs[IN_XU]),
                         mxGetPr(prhs[IN_FX]), count, nl == 1, nu == 1},
            smoothoutputs{mxGetPr(plhs[OUT_PHI]), g, h});
}
