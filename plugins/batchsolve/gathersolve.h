#ifndef NUMPLUG_BATCHSOLVE_GATHERSOLVE_H
#define NUMPLUG_BATCHSOLVE_GATHERSOLVE_H

#include <cstddef>

// Solves the m systems A_i·x_i = b_i of order n held in batch layout: b_i(j) at
// b[i + j·m], A_i(j, k) at a[i + j·m + k·m·n]. Row i of the m-by-n x receives x_i.
// g (n·n doubles) and v (n doubles) are scratch, reused for every problem.
void gathersolve(const double* b, const double* a, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
                 double* g, double* v);

#endif
