// B = seriesmatrix(n, a, b, x): the Chebyshev polynomials T_0 … T_{n-1} at the points x,
// carried from [a, b] onto [-1, 1]; row i is the basis at point i.
#include <cmath>
#include <cstdint>

#include "plugin.h"
#include "seriesbasis.h"
#include "sizes.h"

namespace {
enum { IN_N, IN_A, IN_B, IN_X, NUM_IN };
enum { OUT_B };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != NUM_IN) mexErrMsgTxt("Four arguments must be passed");
  if (nlhs > 1) mexErrMsgTxt("seriesmatrix produces only one output");
  for (int k = 0; k < NUM_IN; ++k)
    if (!mxIsDouble(prhs[k]) || mxIsSparse(prhs[k])) mexErrMsgTxt("Input arguments of inproper type");
  for (int k = IN_N; k <= IN_B; ++k)
    if (mxGetNumberOfElements(prhs[k]) != 1) mexErrMsgTxt("n, a and b must be scalars");

  // n is a count of columns: truncated toward zero, and it must be 0 or more (0 gives an
  // m-by-0 result).
  const double nvalue = *mxGetPr(prhs[IN_N]);
  std::int32_t n = 0;
  if (std::isnan(nvalue)) mexErrMsgTxt("n must not be NaN");
  if (!numplug::toint32(nvalue, &n)) mexErrMsgTxt("n must lie in the 32-bit integer range");
  if (n < 0) mexErrMsgTxt("n must not be negative");

  // Row i is built from element i of x; rows without an element to read are refused.
  const std::size_t m = mxGetM(prhs[IN_X]);
  if (m > 0 && mxGetNumberOfElements(prhs[IN_X]) == 0) mexErrMsgTxt("x has rows but no column of points");
  std::size_t entries;
  if (!numplug::mulsize(m, static_cast<std::size_t>(n), &entries) || entries > numplug::maxcount)
    mexErrMsgTxt("Output would have too many elements.");

  const double a = *mxGetPr(prhs[IN_A]);
  const double b = *mxGetPr(prhs[IN_B]);
  const double* x = mxGetPr(prhs[IN_X]);
  plhs[OUT_B] = mxCreateDoubleMatrix(m, static_cast<std::size_t>(n), mxREAL);
  seriesbasis(x, static_cast<std::ptrdiff_t>(m), n, a, b, mxGetPr(plhs[OUT_B]));
}
