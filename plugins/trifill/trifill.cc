// W = trifill(V) or trifill(V, mode): the packed triangle V expanded into a square matrix,
// symmetric (mode 0, the default), upper triangular (mode 1) or lower triangular (mode 2).
#include <cstdint>

#include "host/checks.h"
#include "plugins/trifill/unpacktriangle.h"

using namespace numplug;

namespace {
enum { IN_V, IN_MODE };
enum { OUT_W };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 1) mexErrMsgTxt("Not enough input arguments.");
  if (nrhs > 2) mexErrMsgTxt("Too many input arguments.");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments.");
  const mxArray* v = prhs[IN_V];
  if (!mxIsDouble(v)) mexErrMsgTxt("Function 'trifill' not defined for variables of input class");
  if (mxIsSparse(v)) mexErrMsgTxt("Input vector must be full, not sparse.");
  // V's data pointers are taken before its dimensions are asked for: Octave 7 converts a
  // complex array's storage when its data is first asked for and loses the dimension block
  // it handed out before, a leak on every call.
  const bool cplx = mxIsComplex(v);
  const double* vr = mxGetPr(v);
  const double* vi = cplx ? mxGetPi(v) : nullptr;
  if (mxGetNumberOfDimensions(v) > 2) mexErrMsgTxt("Input arguments must be 2-D.");
  // V is 2-D here, so its element count is rows × columns.
  std::size_t l = 0;
  if (!triangleside(mxGetNumberOfElements(v), &l)) mexErrMsgTxt("Input vector is of improper size.");
  outputcount(l, l);
  // 1 and 2 select the triangular modes; every other value, NaN and Inf included, mode 0.
  int mode = 0;
  if (nrhs == 2) {
    const mxArray* md = prhs[IN_MODE];
    if (!mxIsDouble(md)) mexErrMsgTxt("Mode must be of class double.");
    if (mxIsSparse(md)) mexErrMsgTxt("Mode must be full, not sparse.");
    if (mxGetNumberOfElements(md) == 0) mexErrMsgTxt("Mode must not be empty.");
    std::int32_t t = 0;
    if (toint32(mxGetPr(md)[0], &t) && (t == 1 || t == 2)) mode = t;
  }

  // A complex V gives a complex W, both parts unpacked alike.
  plhs[OUT_W] = mxCreateDoubleMatrix(l, l, cplx ? mxCOMPLEX : mxREAL);
  unpacktriangle(vr, mxGetPr(plhs[OUT_W]), extent(l), mode);
  if (cplx) unpacktriangle(vi, mxGetPi(plhs[OUT_W]), extent(l), mode);
}
