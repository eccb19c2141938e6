// PHI = boxclip(x, xl, xu, fx) and [PHI, S] = boxclip(x, xl, xu, fx, J): function values
// clipped to their bounds and, given Jacobians, the bounded Newton steps.
#include "clipnewton.h"
#include "boundsystem.h"
#include "plugin.h"
#include "sizes.h"

namespace {
enum { IN_X, IN_XL, IN_XU, IN_FX, IN_J };
enum { OUT_PHI, OUT_S };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 4 || nrhs > 5) mexErrMsgTxt("Four or five arguments must be passed");
  if (nlhs > 2) mexErrMsgTxt("BatchSolve produces at most two outputs");
  if (!mxIsDouble(prhs[IN_X]) || !mxIsDouble(prhs[IN_XL]))
    mexErrMsgTxt("Input arguments of inproper type");
  if (mxIsSparse(prhs[IN_X]) || mxIsSparse(prhs[IN_XL]))
    mexErrMsgTxt("Input arguments of inproper type");
  if (nlhs == 2 && nrhs < 5) mexErrMsgTxt("Must pass a Jacobian to compute the newton step");
  const bool stepmode = nlhs == 2;

  // Products are taken exactly: one that does not fit cannot match a real array.
  const std::size_t m = mxGetM(prhs[IN_X]);
  const std::size_t n = mxGetN(prhs[IN_X]);
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_XL]), m, n)) mexErrMsgTxt("xl is of improper size");
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_XU]), m, n)) mexErrMsgTxt("xu is of improper size");
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_FX]), m, n)) mexErrMsgTxt("fx is of improper size");
  // The kernels read m·n doubles from xu and from the copy of fx, and write m·n doubles
  // into that copy: other classes and sparse storage do not hold them, so they are refused
  // like the first two inputs.
  for (int k = IN_XU; k <= IN_FX; ++k)
    if (!mxIsDouble(prhs[k]) || mxIsSparse(prhs[k])) mexErrMsgTxt("Input arguments of inproper type");

  const double* x = mxGetPr(prhs[IN_X]);
  const double* xl = mxGetPr(prhs[IN_XL]);
  const double* xu = mxGetPr(prhs[IN_XU]);
  plhs[OUT_PHI] = numplug_realcopy(prhs[IN_FX]);
  double* phi = mxGetPr(plhs[OUT_PHI]);

  if (!stepmode) {
    clipvalues(x, xl, xu, phi, static_cast<std::ptrdiff_t>(m * n));
    return;
  }

  // The Jacobian is checked only now, with output 1 already in its slot; the host
  // reclaims it when the call ends with the error. J must be full double for the same
  // reason as xu and fx; in values mode it is never read and so never checked.
  if (!numplug::counteq(mxGetNumberOfElements(prhs[IN_J]), m, n, n)) mexErrMsgTxt("Inputs are not compatible");
  if (!mxIsDouble(prhs[IN_J]) || mxIsSparse(prhs[IN_J])) mexErrMsgTxt("Input arguments of inproper type");

  const double* jac = mxGetPr(prhs[IN_J]);
  plhs[OUT_S] = mxCreateDoubleMatrix(m, n, mxREAL);
  double* s = mxGetPr(plhs[OUT_S]);

  // With no problems, or problems of dimension 0, there is nothing to solve, and the other
  // dimension of x may be huge (0-by-n, or m-by-0: m empty systems would still cost one
  // allocation each).
  if (m == 0 || n == 0) return;
  // The scratch of the whole call, reused for every problem: room for a group of up to
  // boundlanes systems side by side. n·n fits: m·n·n is the element count of J and m > 0.
  std::size_t mcount = 0, vcount = 0;
  if (!numplug::mulsize(n * n, boundlanes, &mcount) || !numplug::mulsize(n, boundlanes, &vcount))
    mexErrMsgTxt("Out of memory.");
  double* msys = numplug_scratch(mcount);
  double* v = numplug_scratch(vcount);
  clipnewton(x, xl, xu, phi, jac, s, static_cast<std::ptrdiff_t>(m), static_cast<std::ptrdiff_t>(n), msys, v);
  mxFree(v);
  mxFree(msys);
}
