#ifndef NUMPLUG_BOXCLIP_CLIPNEWTON_H
#define NUMPLUG_BOXCLIP_CLIPNEWTON_H

#include <cstddef>

namespace numplug {

// Clips each of the count function values in phi (which holds them on entry) against its
// bounds by the min/max bound rule, in linear order: phi[p] becomes
// min(max(phi[p], xl[p] - x[p]), xu[p] - x[p]), ties and NaN going to the bound.
void clipvalues(const double* x, const double* xl, const double* xu, double* phi, std::ptrdiff_t count);

// For each of the m problems of dimension n in batch layout (component j of problem i at
// i + j·m; Jacobian entry (j, k) at i + j·m + k·m·n): clips the function values held in
// phi in place, as clipvalues does, builds the bounded Newton system M_i·d_i = phi_i from
// them and jac, solves it and stores the Newton step -d_i in row i of the m-by-n s.
// A singular M_i gives one warning and a row of -Inf; its clipped values are complete.
void clipnewton(const double* x, const double* xl, const double* xu, double* phi, const double* jac, double* s,
                std::ptrdiff_t m, std::ptrdiff_t n);

}  // namespace numplug

#endif
