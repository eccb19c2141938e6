#ifndef NUMPLUG_SERIESMATRIX_SERIESBASIS_H
#define NUMPLUG_SERIESMATRIX_SERIESBASIS_H

#include <cstddef>

namespace numplug {

// Fills the m-by-n column-major B (entry (i, j) at B[i + j·m]) with T_j(z_i), the Chebyshev
// polynomials of the first kind T_0 … T_{n-1} at the points x_0 … x_{m-1} carried from
// [a, b] onto [-1, 1] by z = (x - (a + b)·0.5) · (2.0 / (b - a)). Every entry is written;
// for n = 1 a, b and x are not read, and n below 1 writes nothing. Takes no scratch.
void seriesbasis(const double* x, std::ptrdiff_t m, std::ptrdiff_t n, double a, double b, double* B);

}  // namespace numplug

#endif
