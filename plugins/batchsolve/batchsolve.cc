// X = batchsolve(B, A): m dense n-by-n systems solved in one call.
#include "gathersolve.h"
#include "plugin.h"
#include "sizes.h"

namespace {
enum { IN_B, IN_A };
enum { OUT_X };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2) mexErrMsgTxt("Two arguments must be passed");
  if (nlhs > 1) mexErrMsgTxt("BatchSolve produces only one output");
  if (!mxIsDouble(prhs[IN_B]) || !mxIsDouble(prhs[IN_A]))
    mexErrMsgTxt("Input arguments of inproper type");
  if (mxIsSparse(prhs[IN_B]) || mxIsSparse(prhs[IN_A]))
    mexErrMsgTxt("Input arguments of inproper type");

  // The product is taken exactly: one that does not fit cannot match a real array.
  const std::size_t m = mxGetM(prhs[IN_B]);
  const std::size_t n = mxGetN(prhs[IN_B]);
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_A]), m, n, n))
    mexErrMsgTxt("Inputs are not compatible");

  const double* b = mxGetPr(prhs[IN_B]);
  const double* a = mxGetPr(prhs[IN_A]);
  plhs[OUT_X] = mxCreateDoubleMatrix(m, n, mxREAL);
  double* x = mxGetPr(plhs[OUT_X]);

  // With no problems, or problems of order 0, there is nothing to solve, and the other
  // dimension of B may be huge (0-by-n, or m-by-0): return before any loop or scratch.
  if (m == 0 || n == 0) return;
  // The scratch of the whole call, reused for every problem: room for a group of up to
  // gatherlanes problems side by side. n·n fits: m·n·n is the element count of A and m > 0.
  std::size_t gcount = 0, vcount = 0;
  if (!numplug::mulsize(n * n, gatherlanes, &gcount) || !numplug::mulsize(n, gatherlanes, &vcount))
    mexErrMsgTxt("Out of memory.");
  double* g = numplug_scratch(gcount);
  double* v = numplug_scratch(vcount);
  gathersolve(b, a, x, static_cast<std::ptrdiff_t>(m), static_cast<std::ptrdiff_t>(n), g, v);
  mxFree(v);
  mxFree(g);
}
