// P = grampack(X, m, n): for every row of X, read as an m-by-n matrix A, the lower triangle
// of A·Aᵀ with its diagonal halved, packed column by column into the matching row of P.
#include <cmath>
#include <cstdint>

#include "gramrows.h"
#include "plugin.h"
#include "sizes.h"

namespace {
enum { IN_X, IN_M, IN_N };
enum { OUT_P };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) mexErrMsgTxt("Three arguments must be passed");
  if (nlhs > 1) mexErrMsgTxt("GRAMPACK produce only on  output");
  for (int a = IN_X; a <= IN_N; ++a)
    if (!mxIsDouble(prhs[a]) || mxIsSparse(prhs[a])) mexErrMsgTxt("Inputs must be full double matrices");
  if (mxGetNumberOfElements(prhs[IN_M]) != 1) mexErrMsgTxt("m must be a scalar");
  if (mxGetNumberOfElements(prhs[IN_N]) != 1) mexErrMsgTxt("n must be a scalar");

  std::int32_t m32 = 0, n32 = 0;
  const double mvalue = mxGetPr(prhs[IN_M])[0];
  const double nvalue = mxGetPr(prhs[IN_N])[0];
  if (std::isnan(mvalue)) mexErrMsgTxt("m must not be NaN");
  if (!numplug::toint32(mvalue, &m32)) mexErrMsgTxt("m must lie in the 32-bit integer range");
  if (std::isnan(nvalue)) mexErrMsgTxt("n must not be NaN");
  if (!numplug::toint32(nvalue, &n32)) mexErrMsgTxt("n must lie in the 32-bit integer range");

  // m·n is taken exactly (two 32-bit factors always fit in 64 bits), so a product that
  // would wrap in 32 bits cannot match the columns of X by accident. A negative product
  // matches no column count; m and n both negative are refused just below.
  const std::int64_t mn = std::int64_t(m32) * std::int64_t(n32);
  if (mn < 0 || static_cast<std::uint64_t>(mn) != mxGetN(prhs[IN_X])) mexErrMsgTxt("Inputs are incompatible");
  if (m32 < 0) mexErrMsgTxt("m must not be negative");
  if (n32 < 0) mexErrMsgTxt("n must not be negative");

  const std::size_t l = mxGetM(prhs[IN_X]);
  const std::size_t m = static_cast<std::size_t>(m32), n = static_cast<std::size_t>(n32);
  const std::size_t h = m * (m + 1) / 2;  // below 2^61 for any 32-bit m
  std::size_t lh = 0;
  if (!numplug::mulsize(l, h, &lh) || lh > numplug::maxcount) mexErrMsgTxt("Output would have too many elements.");

  // No rows or an empty triangle: nothing to compute, and no scratch is taken (X may be
  // 0-by-m·n with an m whose m-by-m Gram matrix could not be allocated).
  if (l == 0 || h == 0) {
    plhs[OUT_P] = mxCreateDoubleMatrix(l, h, mxREAL);
    return;
  }

  double* packed = numplug_scratch(lh);
  double* copy = numplug_scratch(mxGetNumberOfElements(prhs[IN_X]));  // l·m·n
  double* gram = numplug_scratch(m * m);                               // below 2^62
  gramrows(mxGetPr(prhs[IN_X]), copy, gram, packed, static_cast<std::ptrdiff_t>(l),
           static_cast<std::ptrdiff_t>(m), static_cast<std::ptrdiff_t>(n));
  mxFree(gram);
  mxFree(copy);
  plhs[OUT_P] = mxCreateDoubleMatrix(l, h, mxREAL);
  transposecopy(packed, mxGetPr(plhs[OUT_P]), static_cast<std::ptrdiff_t>(h), static_cast<std::ptrdiff_t>(l));
  mxFree(packed);
}
