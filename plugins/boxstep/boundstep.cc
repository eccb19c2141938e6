/*
 * Forwards the batch to boundsolve, which writes the solutions un-negated into d.
 */
#include "plugins/boxstep/boundstep.h"

namespace numplug {

void boundstep(const boundbatch& b, double* d) { boundsolve(0, b, d); }

}  // namespace numplug
