// P = grampack(X, m, n): for every row of X, read as an m-by-n matrix A, the lower triangle
// of A·Aᵀ with its diagonal halved, packed column by column into the matching row of P.
#include <cstdint>

#include "host/checks.h"
#include "plugins/grampack/gramrows.h"

using namespace numplug;

namespace {
enum { IN_X, IN_M, IN_N };
enum { OUT_P };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) mexErrMsgTxt("Three arguments must be passed");
  if (nlhs > 1) mexErrMsgTxt("GRAMPACK produce only on  output");
  fulldoubles(prhs, IN_X, IN_N, "Inputs must be full double matrices");
  const double mvalue = scalarvalue(prhs[IN_M], "m must be a scalar");
  const double nvalue = scalarvalue(prhs[IN_N], "n must be a scalar");
  const std::int32_t m32 = sizevalue(mvalue, "m");
  const std::int32_t n32 = sizevalue(nvalue, "n");
  // m·n is taken exactly (two 32-bit factors always fit in 64 bits), so a product that
  // would wrap in 32 bits cannot match the columns of X by accident. A negative product
  // matches no column count; m and n both negative are refused just below.
  const std::int64_t mn = std::int64_t(m32) * std::int64_t(n32);
  if (mn < 0 || static_cast<std::uint64_t>(mn) != mxGetN(prhs[IN_X])) mexErrMsgTxt("Inputs are incompatible");
  notnegative(m32, "m");
  notnegative(n32, "n");
  const std::size_t l = mxGetM(prhs[IN_X]);
  const std::size_t m = static_cast<std::size_t>(m32), n = static_cast<std::size_t>(n32);
  const std::size_t h = m * (m + 1) / 2;  // below 2^61 for any 32-bit m
  const std::size_t lh = outputcount(l, h);

  // No rows or an empty triangle: nothing to compute, and no scratch is taken (X may be
  // 0-by-m·n with an m whose m-by-m Gram matrix could not be allocated).
  if (l == 0 || h == 0) {
    plhs[OUT_P] = mxCreateDoubleMatrix(l, h, mxREAL);
    return;
  }
  // The kernel's packed rows are made first and the output only once the kernel has
  // released its working copies, so that at most the packed rows and the output are held
  // together; the output is their transpose.
  double* packed = scratch<double>(lh);
  gramrows(mxGetPr(prhs[IN_X]), packed, extent(l), extent(m), extent(n));
  plhs[OUT_P] = mxCreateDoubleMatrix(l, h, mxREAL);
  transposecopy(packed, mxGetPr(plhs[OUT_P]), extent(h), extent(l));
  mxFree(packed);
}
