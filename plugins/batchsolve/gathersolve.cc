#include "gathersolve.h"

#include "pivotsolve.h"

void gathersolve(const double* b, const double* a, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
                 double* g, double* v) {
  const std::ptrdiff_t nn = n * n;
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    for (std::ptrdiff_t j = 0; j < n; ++j) v[j] = b[i + j * m];
    for (std::ptrdiff_t t = 0; t < nn; ++t) g[t] = a[i + t * m];
    pivotsolve(g, v, v, n, 1);
    for (std::ptrdiff_t j = 0; j < n; ++j) x[i + j * m] = v[j];
  }
}
