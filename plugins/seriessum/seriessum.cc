// V = seriessum(c, x, n, a, b): K tensor-product Chebyshev series in d variables, with n_k
// coefficients in variable k and that variable's interval [a_k, b_k], evaluated at the M
// points of x (one per row).
#include <cstdint>

#include "host/checks.h"
#include "plugins/seriessum/serieseval.h"

using namespace numplug;

namespace {
enum { IN_C, IN_X, IN_N, IN_A, IN_B, NUM_IN };
enum { OUT_V };
}  // namespace

NUMPLUG_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < NUM_IN) mexErrMsgTxt("Not enough input arguments.");
  if (nrhs > NUM_IN) mexErrMsgTxt("Too many input arguments.");
  if (nlhs > 1) mexErrMsgTxt("Too many output arguments.");
  for (int k = 0; k < NUM_IN; ++k)
    fullreal(prhs[k], "Function not defined for variables of input class", "Arguments must be real.");
  const std::size_t K = mxGetN(prhs[IN_C]);
  const std::size_t M = mxGetM(prhs[IN_X]);
  const std::size_t d = mxGetN(prhs[IN_X]);

  // The size errors end the call through mxErrMsgTxt; those after the truncated n is taken
  // leave it to the host to reclaim.
  if (mxGetNumberOfElements(prhs[IN_N]) != d) mxErrMsgTxt("n has improper dimension");
  int* nk = scratch<int>(d);
  const double* nvalues = mxGetPr(prhs[IN_N]);
  for (std::size_t k = 0; k < d; ++k) {
    nk[k] = sizevalue(nvalues[k], "each element of n");
    atleastone(nk[k], "each element of n");
  }
  if (mxGetNumberOfElements(prhs[IN_A]) != d) mxErrMsgTxt("a has improper dimension");
  if (mxGetNumberOfElements(prhs[IN_B]) != d) mxErrMsgTxt("b has improper dimension");
  // P is formed exactly; one that does not fit in 64 bits matches no array's row count.
  std::size_t P = 1;
  bool fits = true;
  for (std::size_t k = 0; k < d && fits; ++k) fits = mulsize(P, static_cast<std::size_t>(nk[k]), &P);
  if (!fits || mxGetM(prhs[IN_C]) != P) mxErrMsgTxt("c has improper number of rows");
  // With points and series to evaluate, the work block of P·K values is indexed through
  // strides that are 32-bit integers: P·K beyond their range is refused. Without, nothing is
  // read and the strides are never formed.
  const bool work = M > 0 && K > 0;
  std::size_t PK = 0;
  if (work && (!mulsize(P, K, &PK) || PK > static_cast<std::size_t>(INT32_MAX)))
    mexErrMsgTxt("c has more than 2147483647 elements");
  outputcount(M, K);

  plhs[OUT_V] = mxCreateDoubleMatrix(M, K, mxREAL);
  if (work) {
    serieseval(seriesbatch{mxGetPr(prhs[IN_C]), extent(P), extent(K), mxGetPr(prhs[IN_X]), extent(M),
                           extent(d), nk, mxGetPr(prhs[IN_A]), mxGetPr(prhs[IN_B])},
               mxGetPr(plhs[OUT_V]));
  }
  mxFree(nk);
}
