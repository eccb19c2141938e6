// B = seriesmatrix(n, a, b, x): the Chebyshev polynomials T_0 … T_{n-1} at the points x,
// carried from [a, b] onto [-1, 1]; row i is the basis at point i.
#include <cstdint>

#include "host/checks.h"
#include "plugins/seriesmatrix/seriesbasis.h"

using namespace numplug;

namespace {
enum { IN_N, IN_A, IN_B, IN_X, NUM_IN };
enum { OUT_B };
const char* const kScalars = "n, a and b must be scalars";
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != NUM_IN) mexErrMsgTxt("Four arguments must be passed");
  if (nlhs > 1) mexErrMsgTxt("seriesmatrix produces only one output");
  fulldoubles(prhs, IN_N, IN_X, "Input arguments of inproper type");
  const double nvalue = scalarvalue(prhs[IN_N], kScalars);
  const double a = scalarvalue(prhs[IN_A], kScalars);
  const double b = scalarvalue(prhs[IN_B], kScalars);
  // n is a count of columns: truncated toward zero, and 0 or more (0 gives an m-by-0 result).
  const std::int32_t n = sizevalue(nvalue, "n");
  notnegative(n, "n");
  // Row i is built from element i of x; rows without an element to read are refused.
  const std::size_t m = mxGetM(prhs[IN_X]);
  if (m > 0 && mxGetNumberOfElements(prhs[IN_X]) == 0) mexErrMsgTxt("x has rows but no column of points");
  outputcount(m, static_cast<std::size_t>(n));

  plhs[OUT_B] = mxCreateDoubleMatrix(m, static_cast<std::size_t>(n), mxREAL);
  seriesbasis(mxGetPr(prhs[IN_X]), extent(m), n, a, b, mxGetPr(plhs[OUT_B]));
}
