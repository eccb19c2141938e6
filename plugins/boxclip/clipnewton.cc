#include "plugins/boxclip/clipnewton.h"

#include "shared/boundsystem.h"

namespace numplug {

void clipvalues(const double* x, const double* xl, const double* xu, double* phi, std::ptrdiff_t count) {
  for (std::ptrdiff_t p = 0; p < count; ++p) boundclip(phi[p], x[p], xl[p], xu[p], &phi[p]);
}

void clipnewton(const double* x, const double* xl, const double* xu, double* phi, const double* jac, double* s,
                std::ptrdiff_t m, std::ptrdiff_t n) {
  boundsolve(0, phi, jac, x, xl, xu, phi, s, true, m, n);
}

}  // namespace numplug
