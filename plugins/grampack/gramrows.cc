#include "plugins/grampack/gramrows.h"

#include <cstring>

#include "host/kernelhost.h"  // scratch (mxCalloc, mxFree)

namespace numplug {

void transposecopy(const double* src, double* dst, std::ptrdiff_t rows, std::ptrdiff_t cols) {
  if (rows == 1 || cols == 1) {
    // A single row or column reads the same in both orders.
    if (rows > 0 && cols > 0) std::memcpy(dst, src, sizeof(double) * rows * cols);
    return;
  }
  // Read src in storage order, write dst with stride cols.
  for (std::ptrdiff_t c = 0; c < cols; ++c) {
    const double* s = src + c * rows;
    double* d = dst + c;
    for (std::ptrdiff_t r = 0; r < rows; ++r) d[r * cols] = s[r];
  }
}

void rowgram(const double* v, double* G, std::ptrdiff_t m, std::ptrdiff_t n) {
  // Column p of G, entries k = p … m−1 (the lower triangle, all that is packed; the entries
  // above the diagonal are left alone). The sums run side by side over k, each still
  // adding its products in the order t = 0, 1, …, n−1 from +0, so every sum is the same to
  // the bit as one taken alone; the inner loop runs over contiguous k, so it vectorises.
  // Short columns (small m) gain nothing from running side by side: one sum at a time.
  if (m < 8) {
    for (std::ptrdiff_t p = 0; p < m; ++p)
      for (std::ptrdiff_t k = p; k < m; ++k) {
        double s = 0.0;
        for (std::ptrdiff_t t = 0; t < n; ++t) s += v[p + t * m] * v[k + t * m];
        G[p * m + k] = s;
      }
    return;
  }
  for (std::ptrdiff_t p = 0; p < m; ++p) {
    double* g = G + p * m;
    for (std::ptrdiff_t k = p; k < m; ++k) g[k] = 0.0;
    for (std::ptrdiff_t t = 0; t < n; ++t) {
      const double* col = v + t * m;
      const double vp = col[p];
      for (std::ptrdiff_t k = p; k < m; ++k) g[k] = g[k] + vp * col[k];
    }
  }
}

void packlower(const double* G, double* out, std::ptrdiff_t m) {
  std::ptrdiff_t k = 0;
  for (std::ptrdiff_t j = 0; j < m; ++j)
    for (std::ptrdiff_t i = j; i < m; ++i) out[k++] = G[i + j * m];
}

void gramrows(const double* x, double* packed, std::ptrdiff_t l, std::ptrdiff_t m, std::ptrdiff_t n) {
  const std::ptrdiff_t mn = m * n;
  const std::ptrdiff_t h = m * (m + 1) / 2;
  double* copy = scratch<double>(l * mn);
  double* G = scratch<double>(m * m);
  transposecopy(x, copy, l, mn);
  for (std::ptrdiff_t i = 0; i < l; ++i) {
    rowgram(copy + i * mn, G, m, n);
    for (std::ptrdiff_t d = 0; d < m; ++d) G[d * (m + 1)] *= 0.5;
    packlower(G, packed + i * h, m);
  }
  mxFree(G);
  mxFree(copy);
}

}  // namespace numplug
