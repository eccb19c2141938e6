// PHI = boxclip(x, xl, xu, fx) and [PHI, S] = boxclip(x, xl, xu, fx, J): function values
// clipped to their bounds and, given Jacobians, the bounded Newton steps.
#include "host/checks.h"
#include "plugins/boxclip/clipnewton.h"

using namespace numplug;

namespace {
enum { IN_X, IN_XL, IN_XU, IN_FX, IN_J };
enum { OUT_PHI, OUT_S };
const char* const kType = "Input arguments of inproper type";
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 4 || nrhs > 5) mexErrMsgTxt("Four or five arguments must be passed");
  if (nlhs > 2) mexErrMsgTxt("BatchSolve produces at most two outputs");
  const double* x = fulldouble(prhs[IN_X], kType);
  const double* xl = fulldouble(prhs[IN_XL], kType);
  if (nlhs == 2 && nrhs < 5) mexErrMsgTxt("Must pass a Jacobian to compute the newton step");
  const bool stepmode = nlhs == 2;
  const std::size_t m = mxGetM(prhs[IN_X]);
  const std::size_t n = mxGetN(prhs[IN_X]);
  needcount(prhs[IN_XL], m, n, "xl is of improper size");
  needcount(prhs[IN_XU], m, n, "xu is of improper size");
  needcount(prhs[IN_FX], m, n, "fx is of improper size");
  // The kernels read m·n doubles from xu and from the copy of fx, and write m·n doubles
  // into that copy: other classes and sparse storage do not hold them, so they are refused
  // like the first two inputs.
  const double* xu = fulldouble(prhs[IN_XU], kType);
  fulldouble(prhs[IN_FX], kType);

  plhs[OUT_PHI] = realcopy(prhs[IN_FX]);
  double* phi = mxGetPr(plhs[OUT_PHI]);
  if (!stepmode) {
    clipvalues(x, xl, xu, phi, extent(m * n));
    return;
  }

  // The Jacobian is checked only now, with output 1 already in its slot; the host
  // reclaims it when the call ends with the error. J must be full double for the same
  // reason as xu and fx; in values mode it is never read and so never checked.
  needcount(prhs[IN_J], m, n, n, "Inputs are not compatible");
  const double* jac = fulldouble(prhs[IN_J], kType);

  plhs[OUT_S] = mxCreateDoubleMatrix(m, n, mxREAL);
  // With no problems, or problems of dimension 0, there is nothing to solve, and the other
  // dimension of x may be huge (0-by-n, or m-by-0): the call ends before the kernel.
  if (m == 0 || n == 0) return;
  clipnewton(boundbatch{phi, jac, x, xl, xu, extent(m), extent(n)}, phi, mxGetPr(plhs[OUT_S]));
}
