#include "plugins/seriesmatrix/seriesbasis.h"

#include <algorithm>

namespace numplug {

namespace {

// Rows are independent of one another, so the matrix is filled one block of rows at a time,
// column by column inside the block. Each entry is formed by exactly the operations of its
// own row's recurrence, reading the two previous terms back from the result; only the order
// in which rows take their turns changes. A block's columns stay in cache while the next
// column is formed, and the writes run down the columns instead of striding across them.
constexpr std::ptrdiff_t kRows = 512;

}  // namespace

void seriesbasis(const double* x, std::ptrdiff_t m, std::ptrdiff_t n, double a, double b, double* B) {
  if (n < 1) return;
  if (n == 1) {
    for (std::ptrdiff_t i = 0; i < m; ++i) B[i] = 1.0;
    return;
  }

  const double mid = (a + b) * 0.5;
  const double width = b - a;
  const double scale = 2.0 / width;
  double* const col0 = B;
  double* const col1 = B + m;
  for (std::ptrdiff_t i0 = 0; i0 < m; i0 += kRows) {
    const std::ptrdiff_t i1 = std::min(m, i0 + kRows);
    for (std::ptrdiff_t i = i0; i < i1; ++i) {
      col0[i] = 1.0;
      col1[i] = (x[i] - mid) * scale;
    }
    for (std::ptrdiff_t j = 1; j + 1 < n; ++j) {
      const double* prev = B + (j - 1) * m;
      const double* cur = B + j * m;
      double* next = B + (j + 1) * m;
      // t = 2·z is exact, so it is taken afresh from column 1 rather than kept aside.
      for (std::ptrdiff_t i = i0; i < i1; ++i) next[i] = ((2.0 * col1[i]) * cur[i]) - prev[i];
    }
  }
}

}  // namespace numplug
