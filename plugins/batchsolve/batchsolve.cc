// X = batchsolve(B, A): m dense n-by-n systems solved in one call.
#include "host/checks.h"
#include "plugins/batchsolve/gathersolve.h"

using namespace numplug;

namespace {
enum { IN_B, IN_A };
enum { OUT_X };
const char* const kType = "Input arguments of inproper type";
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2) mexErrMsgTxt("Two arguments must be passed");
  if (nlhs > 1) mexErrMsgTxt("BatchSolve produces only one output");
  const double* b = fulldouble(prhs[IN_B], kType);
  const double* a = fulldouble(prhs[IN_A], kType);
  const std::size_t m = mxGetM(prhs[IN_B]);
  const std::size_t n = mxGetN(prhs[IN_B]);
  needcount(prhs[IN_A], m, n, n, "Inputs are not compatible");

  plhs[OUT_X] = mxCreateDoubleMatrix(m, n, mxREAL);
  // With no problems, or problems of order 0, there is nothing to solve, and the other
  // dimension of B may be huge (0-by-n, or m-by-0): return before any loop or scratch.
  if (m == 0 || n == 0) return;
  gathersolve(b, a, mxGetPr(plhs[OUT_X]), extent(m), extent(n));
}
