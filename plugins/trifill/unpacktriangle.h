#ifndef NUMPLUG_TRIFILL_UNPACKTRIANGLE_H
#define NUMPLUG_TRIFILL_UNPACKTRIANGLE_H

#include <cstddef>

namespace numplug {

// The side l of a triangle of count cells: true when count = l(l+1)/2 for some l, which is
// then stored in *side. Counts whose 8·count + 1 fits in 32 bits take l from the square
// root of that integer, (√(8·count + 1) − 0.5)·0.5 + 0.5 rounded down, exact for every
// triangular count; larger ones take a floating-point estimate settled by exact integer
// comparison. Either way the answer is confirmed in integers.
bool triangleside(std::size_t count, std::size_t* side);

// src holds l(l+1)/2 values in packed triangle order: the lower triangle of an l-by-l
// matrix, diagonal included, column by column, (0,0), (1,0), …, (l−1,0), (1,1), …, (l−1,l−1).
// dst (l·l values, column-major) receives, with (i, j) the k-th cell of that order:
//   mode 0: src[k] at (i, j) and (j, i), the symmetric matrix (every cell written);
//   mode 1: src[k] at (j, i), the upper triangle filled row by row, the rest 0;
//   mode 2: src[k] at (i, j), the lower triangle filled column by column, the rest 0.
void unpacktriangle(const double* src, double* dst, std::ptrdiff_t l, int mode);

}  // namespace numplug

#endif
