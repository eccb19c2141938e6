#ifndef NUMPLUG_SERIESSUM_SERIESEVAL_H
#define NUMPLUG_SERIESSUM_SERIESEVAL_H

#include <cstddef>

namespace numplug {

// K tensor-product Chebyshev series in d variables and the M points to evaluate them at.
//   c  P-by-K, column-major: row r = j_0 + n_0·j_1 + … + n_0·…·n_{d-2}·j_{d-1} holds the
//      coefficient of T_{j_0}(z_0)·…·T_{j_{d-1}}(z_{d-1}) for series col in column col;
//   x  M-by-d, column-major: row i is point i, column k its coordinate in variable k;
//   n  the d counts n_k (each 1 or more, with product P); a, b the d interval ends, variable
//      k mapped by z = ((2.0·x - a_k) - b_k) / (b_k - a_k).
struct seriesbatch {
  const double* c;
  std::ptrdiff_t P, K;
  const double* x;
  std::ptrdiff_t M, d;
  const int* n;
  const double* a;
  const double* b;
};

// Evaluates the series of `series` at its points by nested Clenshaw recurrences, first
// variable first, into the M-by-K column-major v: v[i + col·M] is series col at point i.
// With d = 0 every row of v is the single row of c. P·K must lie in the 32-bit range of
// the strides of the work block. The scratch, taken from the host allocator and released
// before the return, is the d strides s[d-1] = K, s[k-1] = s[k]·n_k and a work block of
// P·K doubles: for every point, stage k writes its s[k] sums to the top s[k] positions, the
// first stage reading c, every later one the stage before it (reduced in place, from the
// top down).
void serieseval(const seriesbatch& series, double* v);

// serieseval with the one-variable path at the vector width `width` (lanewidth.h; 1: plain
// scalar code), for the tests that compare the forms. Every width gives the same bits.
void seriesevalwith(int width, const seriesbatch& series, double* v);

}  // namespace numplug

#endif
