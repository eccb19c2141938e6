// Dense solver with row equilibration and partial pivoting, shared by the plug-ins that
// solve linear systems.
#ifndef NUMPLUG_SHARED_PIVOTSOLVE_H
#define NUMPLUG_SHARED_PIVOTSOLVE_H

#include <cstddef>

namespace numplug {

// Solves A·X = B for A of order n (column-major, read only) and k right-hand sides held
// n-by-k column-major in bsrc. The solutions overwrite bdst, which may be bsrc itself; when
// it is not, bsrc is copied into bdst first and left unchanged.
//
// Rows are equilibrated by their largest magnitude, columns are eliminated with partial
// pivoting (strictly larger magnitude wins, so ties keep the upper row), and the result is
// back-substituted. A pivot column with no nonzero candidate makes the matrix singular: the
// routine warns "Backslash: Matrix is singular to working precision." and fills all of bdst
// with +Inf. A zero last pivot, zero rows and non-finite entries are not reported; they
// show up as Inf or NaN in the solution.
//
// The working copy of A comes from the host allocator and is released on every way out.
double* pivotsolve(const double* a, const double* bsrc, double* bdst, std::ptrdiff_t n, std::ptrdiff_t k);

// The same solve on a working copy that the caller owns: s holds A (n·n doubles,
// column-major) and is overwritten by the elimination; b holds the k right-hand sides and
// receives the solutions. Same arithmetic, same warning, same +Inf fill as pivotsolve; it
// allocates only for orders above 256 (n doubles of row scales), so a caller that solves
// many small systems reuses one block for all of them. Large orders are eliminated a
// panel of columns at a time, each column read from memory once per panel, in vector
// lanes at the widest width the processor has; every entry still takes the steps in
// order, so the bits are those of the plain loop.
void pivotsolvework(double* s, double* b, std::ptrdiff_t n, std::ptrdiff_t k);

}  // namespace numplug

#endif
