#ifndef NUMPLUG_BATCHSOLVE_GATHERSOLVE_H
#define NUMPLUG_BATCHSOLVE_GATHERSOLVE_H

#include <cstddef>

namespace numplug {

// Solves the m systems A_i·x_i = b_i of order n held in batch layout: b_i(j) at
// b[i + j·m], A_i(j, k) at a[i + j·m + k·m·n]. Row i of the m-by-n x receives x_i.
// The batch layout keeps problems i and i+1 next to each other in every entry, so a group
// of problems is gathered with contiguous reads and eliminated with one stream of vector
// operations whose lanes are the problems (groupsolve.h). The scratch comes from the host
// allocator, sized by the groups the call forms, and is released before the return.
//
// Every problem gets exactly the arithmetic of pivotsolve, operation for operation, so the
// results are the same to the last bit. A group in which some matrix turns out singular is
// solved again problem by problem with pivotsolvework, which issues the warning for each
// singular one in problem order.
void gathersolve(const double* b, const double* a, double* x, std::ptrdiff_t m, std::ptrdiff_t n);

// gathersolve at the vector width `width` (as for lanedispatch, lanewidth.h: 0 the widest
// available, which gathersolve uses). Every width gives the same bits; tests compare them
// and the benchmark times them.
void gathersolvewith(int width, const double* b, const double* a, double* x, std::ptrdiff_t m,
                     std::ptrdiff_t n);

}  // namespace numplug

#endif
