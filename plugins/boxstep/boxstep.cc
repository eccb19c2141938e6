// D = boxstep(fx, J, x, xl, xu): the bounded Newton systems of m box-constrained problems,
// built and solved in one call.
#include "boundstep.h"
#include "boundsystem.h"
#include "plugin.h"
#include "sizes.h"

namespace {
enum { IN_FX, IN_J, IN_X, IN_XL, IN_XU };
enum { OUT_D };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 5) mexErrMsgTxt("Five arguments must be passed");
  if (nlhs > 1) mexErrMsgTxt("BatchSolve produces only one output");
  if (!mxIsDouble(prhs[IN_FX]) || !mxIsDouble(prhs[IN_J]))
    mexErrMsgTxt("Input arguments of inproper type");
  if (mxIsSparse(prhs[IN_FX]) || mxIsSparse(prhs[IN_J]))
    mexErrMsgTxt("Input arguments of inproper type");

  // Products are taken exactly: one that does not fit cannot match a real array.
  const std::size_t m = mxGetM(prhs[IN_FX]);
  const std::size_t n = mxGetN(prhs[IN_FX]);
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_J]), m, n, n))
    mexErrMsgTxt("Inputs are not compatible");
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_X]), m, n)) mexErrMsgTxt("x is of improper size");
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_XL]), m, n)) mexErrMsgTxt("xl is of improper size");
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_XU]), m, n)) mexErrMsgTxt("xu is of improper size");
  // The kernel reads m·n doubles from each of x, xl and xu: other classes and sparse
  // storage do not hold them, so they are refused like the first two inputs.
  for (int k = IN_X; k <= IN_XU; ++k)
    if (!mxIsDouble(prhs[k]) || mxIsSparse(prhs[k])) mexErrMsgTxt("Input arguments of inproper type");

  const double* fx = mxGetPr(prhs[IN_FX]);
  const double* jac = mxGetPr(prhs[IN_J]);
  const double* x = mxGetPr(prhs[IN_X]);
  const double* xl = mxGetPr(prhs[IN_XL]);
  const double* xu = mxGetPr(prhs[IN_XU]);
  plhs[OUT_D] = mxCreateDoubleMatrix(m, n, mxREAL);
  double* d = mxGetPr(plhs[OUT_D]);

  // With no problems, or problems of dimension 0, there is nothing to solve, and the other
  // dimension of fx may be huge (0-by-n, or m-by-0: m empty systems would still cost one
  // allocation each).
  if (m == 0 || n == 0) return;
  // The scratch of the whole call, reused for every problem: room for a group of up to
  // boundlanes systems side by side. n·n fits: m·n·n is the element count of J and m > 0.
  std::size_t mcount = 0, vcount = 0;
  if (!numplug::mulsize(n * n, boundlanes, &mcount) || !numplug::mulsize(n, boundlanes, &vcount))
    mexErrMsgTxt("Out of memory.");
  double* msys = numplug_scratch(mcount);
  double* v = numplug_scratch(vcount);
  boundstep(fx, jac, x, xl, xu, d, static_cast<std::ptrdiff_t>(m), static_cast<std::ptrdiff_t>(n), msys, v);
  mxFree(v);
  mxFree(msys);
}
