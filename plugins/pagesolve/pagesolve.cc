// X = pagesolve(A, B): the pages of an n-by-n-by-m stack solved against the pages of B.
#include "host/checks.h"
#include "plugins/pagesolve/stacksolve.h"

using namespace numplug;

namespace {
enum { IN_A, IN_B };
enum { OUT_X };

// Dimension d (0-based) of a, 1 beyond its last.
std::size_t dimension(const mxArray* a, mwSize d) {
  return d < mxGetNumberOfDimensions(a) ? static_cast<std::size_t>(mxGetDimensions(a)[d]) : 1;
}
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 2) mexErrMsgTxt("Not enough input arguments.");
  if (nrhs > 2) mexErrMsgTxt("Too many input arguments.");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments.");
  const double* a = fullreal(prhs[IN_A], "A must be a full double array", "A must be real");
  const double* b = fullreal(prhs[IN_B], "B must be a full double array", "B must be real");
  const mxArray* A = prhs[IN_A];
  const mxArray* B = prhs[IN_B];
  if (mxGetNumberOfDimensions(A) > 3) mexErrMsgTxt("A must have at most 3 dimensions: n-by-n-by-m");
  const std::size_t n = dimension(A, 0), m = dimension(A, 2);
  if (dimension(A, 1) != n) mexErrMsgTxt("A must be n-by-n-by-m: its pages must be square");
  if (mxGetNumberOfDimensions(B) > 3) mexErrMsgTxt("B must have at most 3 dimensions: n-by-k-by-m or n-by-k");
  if (dimension(B, 0) != n) mexErrMsgTxt("B must have n rows, as the pages of A have");
  const std::size_t k = dimension(B, 1), pages = dimension(B, 2);
  // One page of B serves every page of A; m pages go one to each (with m = 1 both hold).
  if (pages != m && pages != 1) mexErrMsgTxt("B must have m pages, as A has, or one page for all of them");
  std::size_t nk = 0, count = 0;
  if (!mulsize(n, k, &nk) || !mulsize(nk, m, &count) || count > maxcount)
    mexErrMsgTxt("Output would have too many elements.");

  const mwSize dims[3] = {static_cast<mwSize>(n), static_cast<mwSize>(k), static_cast<mwSize>(m)};
  plhs[OUT_X] = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
  // With no pages, or pages of order 0, there is nothing to solve, and the other
  // dimensions may be huge: return before any loop or scratch.
  if (m == 0 || n == 0) return;
  stacksolve(a, b, mxGetPr(plhs[OUT_X]), extent(m), extent(n), extent(k), pages == 1 && m > 1);
}
