#include "boundsystem.h"

void boundsystem(std::ptrdiff_t i, std::ptrdiff_t m, std::ptrdiff_t n, const double* fx, const double* jac,
                 const double* x, const double* xl, const double* xu, double* msys, double* v) {
  const std::ptrdiff_t nn = n * n;
  const std::ptrdiff_t mn = m * n;
  for (std::ptrdiff_t t = 0; t < nn; ++t) msys[t] = 0.0;
  for (std::ptrdiff_t j = 0; j < n; ++j) {
    const std::ptrdiff_t p = i + j * m;
    if (boundclip(fx[p], x[p], xl[p], xu[p], &v[j]) != boundfree) {
      msys[j + j * n] = -1.0;
    } else {
      for (std::ptrdiff_t k = 0; k < n; ++k) msys[j + k * n] = jac[p + k * mn];
    }
  }
}
