#include "plugins/boxstep/boundstep.h"

#include "shared/boundsystem.h"

namespace numplug {

void boundstep(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
               double* d, std::ptrdiff_t m, std::ptrdiff_t n) {
  boundsolve(0, fx, jac, x, xl, xu, nullptr, d, false, m, n);
}

}  // namespace numplug
