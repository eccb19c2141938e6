#ifndef NUMPLUG_SERIESSUM_SERIESEVAL_H
#define NUMPLUG_SERIESSUM_SERIESEVAL_H

#include <cstddef>

namespace numplug {

// Evaluates K tensor-product Chebyshev series in d variables at M points by nested Clenshaw
// recurrences, first variable first.
//   c  P-by-K, column-major: row r = j_0 + n_0·j_1 + … + n_0·…·n_{d-2}·j_{d-1} holds the
//      coefficient of T_{j_0}(z_0)·…·T_{j_{d-1}}(z_{d-1}) for series col in column col;
//   x  M-by-d, column-major: row i is point i, column k its coordinate in variable k;
//   n  the d counts n_k (each 1 or more, with product P); a, b the d interval ends, variable
//      k mapped by z = ((2.0·x - a_k) - b_k) / (b_k - a_k);
//   s  the d strides s[d-1] = K, s[k-1] = s[k]·n_k;
//   w  work block of P·K doubles: for every point, stage k writes its s[k] sums to the top
//      s[k] positions, the first stage reading c, every later one the stage before it
//      (reduced in place, from the top down);
//   v  M-by-K result, column-major: v[i + col·M] is series col at point i.
// P·K must lie in the 32-bit range the strides are kept in. With d = 0 every row of v is
// the single row of c.
void serieseval(const double* c, std::ptrdiff_t P, std::ptrdiff_t K, const double* x, std::ptrdiff_t M,
                std::ptrdiff_t d, const int* n, const double* a, const double* b, const int* s, double* w,
                double* v);

// serieseval with the one-variable path at the vector width `width` (lanewidth.h; 1: plain
// scalar code), for the tests that compare the forms. Every width gives the same bits.
void seriesevalwith(int width, const double* c, std::ptrdiff_t P, std::ptrdiff_t K, const double* x,
                    std::ptrdiff_t M, std::ptrdiff_t d, const int* n, const double* a, const double* b, const int* s,
                    double* w, double* v);

}  // namespace numplug

#endif
