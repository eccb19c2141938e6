#ifndef NUMPLUG_BOXSTEP_BOUNDSTEP_H
#define NUMPLUG_BOXSTEP_BOUNDSTEP_H

#include "shared/boundsystem.h"

namespace numplug {

// For each of the m problems of the batch b (boundsystem.h), builds the bounded Newton
// system M_i·d_i = phi_i and solves it; row i of the m-by-n d receives d_i = M_i⁻¹·phi_i
// (not negated). A singular M_i gives one warning and a row of +Inf; the other problems are
// solved.
void boundstep(const boundbatch& b, double* d);

}  // namespace numplug

#endif
