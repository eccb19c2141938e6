#ifndef NUMPLUG_GRAMPACK_GRAMROWS_H
#define NUMPLUG_GRAMPACK_GRAMROWS_H

#include <cstddef>

namespace numplug {

// src holds a rows-by-cols matrix in column-major order; dst receives it in row-major
// order, dst[r·cols + c] = src[r + c·rows] (the cols-by-rows transpose, column-major).
void transposecopy(const double* src, double* dst, std::ptrdiff_t rows, std::ptrdiff_t cols);

// v holds one row of X, read as the column-major m-by-n matrix A (A(j, t) = v[j + t·m]).
// G (m·m, column-major) receives the lower triangle of A·Aᵀ, diagonal included: for
// k ≥ p, G[p·m + k] is the sum over t = 0, 1, …, n−1, in that order and starting at +0,
// of v[p + t·m]·v[k + t·m]. The entries above the diagonal are not written.
void rowgram(const double* v, double* G, std::ptrdiff_t m, std::ptrdiff_t n);

// The lower triangle of the column-major m-by-m G, diagonal included, column by column
// into out[0 … m(m+1)/2 − 1]: G(0,0), G(1,0), …, G(m−1,0), G(1,1), …, G(m−1,m−1).
void packlower(const double* G, double* out, std::ptrdiff_t m);

// Every row of X (l-by-m·n, column-major) made into its packed Gram row: the rows are
// first copied into row-major order, then for each row i the Gram matrix is formed, its
// diagonal halved, and its lower triangle packed into packed[i·h … i·h + h − 1],
// h = m(m+1)/2. The row-major copy (l·m·n values) and the Gram matrix (m·m) are scratch
// from the host allocator, released before the return; l·m·n is the element count of X and
// m·m fits (m is a 32-bit count).
void gramrows(const double* x, double* packed, std::ptrdiff_t l, std::ptrdiff_t m, std::ptrdiff_t n);

}  // namespace numplug

#endif
