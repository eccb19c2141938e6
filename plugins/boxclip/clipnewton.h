#ifndef NUMPLUG_BOXCLIP_CLIPNEWTON_H
#define NUMPLUG_BOXCLIP_CLIPNEWTON_H

#include <cstddef>

#include "shared/boundsystem.h"

namespace numplug {

// Clips each of the count function values in phi (which holds them on entry) against its
// bounds by the min/max bound rule, in linear order: phi[p] becomes
// min(max(phi[p], xl[p] - x[p]), xu[p] - x[p]), ties and NaN going to the bound.
void clipvalues(const double* x, const double* xl, const double* xu, double* phi, std::ptrdiff_t count);

// For each of the m problems of the batch b (boundsystem.h): clips its function values
// b.fx as clipvalues does into phi (m·n elements, which may be b.fx itself), builds the
// bounded Newton system M_i·d_i = phi_i from them and b.jac, solves it and stores the
// Newton step -d_i in row i of the m-by-n s. A singular M_i gives one warning and a row of
// -Inf; its clipped values are complete.
void clipnewton(const boundbatch& b, double* phi, double* s);

}  // namespace numplug

#endif
