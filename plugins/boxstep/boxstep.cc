// D = boxstep(fx, J, x, xl, xu): the bounded Newton systems of m box-constrained problems,
// built and solved in one call.
#include "host/checks.h"
#include "plugins/boxstep/boundstep.h"

using namespace numplug;

namespace {
enum { IN_FX, IN_J, IN_X, IN_XL, IN_XU };
enum { OUT_D };
const char* const kType = "Input arguments of inproper type";
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 5) mexErrMsgTxt("Five arguments must be passed");
  if (nlhs > 1) mexErrMsgTxt("BatchSolve produces only one output");
  const double* fx = fulldouble(prhs[IN_FX], kType);
  const double* jac = fulldouble(prhs[IN_J], kType);
  const std::size_t m = mxGetM(prhs[IN_FX]);
  const std::size_t n = mxGetN(prhs[IN_FX]);
  needcount(prhs[IN_J], m, n, n, "Inputs are not compatible");
  needcount(prhs[IN_X], m, n, "x is of improper size");
  needcount(prhs[IN_XL], m, n, "xl is of improper size");
  needcount(prhs[IN_XU], m, n, "xu is of improper size");
  // The kernel reads m·n doubles from each of x, xl and xu: other classes and sparse
  // storage do not hold them, so they are refused like the first two inputs.
  const double* x = fulldouble(prhs[IN_X], kType);
  const double* xl = fulldouble(prhs[IN_XL], kType);
  const double* xu = fulldouble(prhs[IN_XU], kType);

  plhs[OUT_D] = mxCreateDoubleMatrix(m, n, mxREAL);
  // With no problems, or problems of dimension 0, there is nothing to solve, and the other
  // dimension of fx may be huge (0-by-n, or m-by-0): the call ends before the kernel.
  if (m == 0 || n == 0) return;
  boundstep(boundbatch{fx, jac, x, xl, xu, extent(m), extent(n)}, mxGetPr(plhs[OUT_D]));
}
