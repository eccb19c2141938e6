#include "clipnewton.h"

#include "boundsystem.h"
#include "pivotsolve.h"

void clipvalues(const double* x, const double* xl, const double* xu, double* phi, std::ptrdiff_t count) {
  for (std::ptrdiff_t p = 0; p < count; ++p) boundclip(phi[p], x[p], xl[p], xu[p], &phi[p]);
}

void clipnewton(const double* x, const double* xl, const double* xu, double* phi, const double* jac, double* s,
                std::ptrdiff_t m, std::ptrdiff_t n, double* msys, double* v) {
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    boundsystem(i, m, n, phi, jac, x, xl, xu, msys, v);
    // v holds the clipped values of problem i; a free component's is its own function
    // value, so storing all of them back changes only the components at a bound.
    for (std::ptrdiff_t j = 0; j < n; ++j) phi[i + j * m] = v[j];
    // boundsystem rebuilds all of msys for every problem, so the solve may work on it in
    // place: no working copy, no allocation per problem.
    pivotsolvework(msys, v, n, 1);
    for (std::ptrdiff_t j = 0; j < n; ++j) s[i + j * m] = -v[j];
  }
}
