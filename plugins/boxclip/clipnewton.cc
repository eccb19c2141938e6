/*
 * Clips function values in place and hands the Newton steps to boundnewton.
 */
#include "plugins/boxclip/clipnewton.h"

namespace numplug {

void clipvalues(const double* x, const double* xl, const double* xu, double* phi, std::ptrdiff_t count) {
  // With phi 5, x 1, xl 0 and xu 3, the result is min(max(5, -1), 2) = 2.
  for (std::ptrdiff_t p = 0; p < count; ++p) boundclip(phi[p], x[p], xl[p], xu[p], &phi[p]);
}

void clipnewton(const boundbatch& b, double* phi, double* s) { boundnewton(0, b, phi, s); }

}  // namespace numplug
