// [PHI, G, H] = boxsmooth(x, xl, xu, fx): the semismooth transform of box-constrained
// function values, element by element, with its derivative factors on request.
#include "plugin.h"
#include "smoothbox.h"

namespace {
enum { IN_X, IN_XL, IN_XU, IN_FX };
enum { OUT_PHI, OUT_G, OUT_H };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 4) mexErrMsgTxt("4 input arguments must be passed");
  for (int k = IN_X; k <= IN_FX; ++k)
    if (!mxIsDouble(prhs[k]) || mxIsSparse(prhs[k])) mexErrMsgTxt("All inputs must be full matrices");
  if (nlhs > 3) mexErrMsgTxt("Only three output arguments are produced");

  const std::size_t count = mxGetNumberOfElements(prhs[IN_X]);
  const std::size_t nl = mxGetNumberOfElements(prhs[IN_XL]);
  const std::size_t nu = mxGetNumberOfElements(prhs[IN_XU]);
  if (nl != count && nl != 1) mexErrMsgTxt("Lower bound matrix is improperly specified");
  if (nu != count && nu != 1) mexErrMsgTxt("Upper bound matrix is improperly specified");
  if (mxGetNumberOfElements(prhs[IN_FX]) != count) mexErrMsgTxt("Function value matrix is improperly specified");

  const double* x = mxGetPr(prhs[IN_X]);
  const double* xl = mxGetPr(prhs[IN_XL]);
  const double* xu = mxGetPr(prhs[IN_XU]);
  const double* fx = mxGetPr(prhs[IN_FX]);
  plhs[OUT_PHI] = numplug_realcopy(prhs[IN_FX]);
  double* phi = mxGetPr(plhs[OUT_PHI]);
  double* g = nullptr;
  double* h = nullptr;
  if (nlhs > 1) {
    plhs[OUT_G] = numplug_realcopy(prhs[IN_FX]);
    g = mxGetPr(plhs[OUT_G]);
  }
  if (nlhs > 2) {
    plhs[OUT_H] = numplug_realcopy(prhs[IN_FX]);
    h = mxGetPr(plhs[OUT_H]);
  }
  smoothbox(x, xl, xu, fx, count, nl == 1, nu == 1, nlhs, phi, g, h);
}
