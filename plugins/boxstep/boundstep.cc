#include "boundstep.h"

#include "boundsystem.h"
#include "pivotsolve.h"

void boundstep(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
               double* d, std::ptrdiff_t m, std::ptrdiff_t n, double* msys, double* v) {
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    boundsystem(i, m, n, fx, jac, x, xl, xu, msys, v);
    pivotsolve(msys, v, v, n, 1);
    for (std::ptrdiff_t j = 0; j < n; ++j) d[i + j * m] = v[j];
  }
}
