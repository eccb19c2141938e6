#include "boundstep.h"

#include "boundsystem.h"
#include "pivotsolve.h"

void boundstep(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
               double* d, std::ptrdiff_t m, std::ptrdiff_t n, double* msys, double* v) {
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    boundsystem(i, m, n, fx, jac, x, xl, xu, msys, v);
    // boundsystem rebuilds all of msys for every problem, so the solve may work on it in
    // place: no working copy, no allocation per problem.
    pivotsolvework(msys, v, n, 1);
    for (std::ptrdiff_t j = 0; j < n; ++j) d[i + j * m] = v[j];
  }
}
