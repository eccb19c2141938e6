#ifndef NUMPLUG_BOXSTEP_BOUNDSTEP_H
#define NUMPLUG_BOXSTEP_BOUNDSTEP_H

#include <cstddef>

namespace numplug {

// For each of the m box-constrained problems of dimension n held in batch layout (fx, x,
// xl, xu: m·n elements, component j of problem i at i + j·m; jac: m·n·n elements, entry
// (j, k) of problem i at i + j·m + k·m·n), builds the bounded Newton system M_i·d_i = phi_i
// and solves it; row i of the m-by-n d receives d_i = M_i⁻¹·phi_i (not negated).
// A singular M_i gives one warning and a row of +Inf; the other problems are solved.
void boundstep(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
               double* d, std::ptrdiff_t m, std::ptrdiff_t n);

}  // namespace numplug

#endif
