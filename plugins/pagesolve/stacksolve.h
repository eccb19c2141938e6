#ifndef NUMPLUG_PAGESOLVE_STACKSOLVE_H
#define NUMPLUG_PAGESOLVE_STACKSOLVE_H

#include <cstddef>

namespace numplug {

// Solves the m systems A_i·X_i = B_i of order n with k right-hand sides each, held as
// stacks of pages: A_i(r, c) at a[r + c·n + i·n·n], B_i(r, q) at b[r + q·n + i·n·k], or,
// when `shared`, one page B(r, q) at b[r + q·n] for every i. X_i(r, q) is written to
// x[r + q·n + i·n·k]. The stacks are read where they are; nothing is copied first.
//
// The scratch comes from the host allocator and is released before the return: n·n and n·k
// doubles for a page solved alone, and what the group solver takes for its groups
// (groupsolve.h).
//
// Every page gets exactly the arithmetic of pivotsolvework on A_i with its k columns, so
// each column of X_i is, to the last bit, what pivotsolvework (and batchsolve on the
// same system) gives for that column alone. The pages are solved side by side by the
// group solver, up to three right-hand sides per elimination; a page that the group
// solver hands back to be solved alone (its group holds a singular page, or it is left
// over) is solved with all k columns at once, so a singular page warns once, in page
// order, and its page of X is +Inf throughout.
void stacksolve(const double* a, const double* b, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
                std::ptrdiff_t k, bool shared);

// stacksolve at the vector width `width` (as for lanedispatch, lanewidth.h: 0 the widest
// available, which stacksolve uses). Every width gives the same bits.
void stacksolvewith(int width, const double* a, const double* b, double* x, std::ptrdiff_t m,
                    std::ptrdiff_t n, std::ptrdiff_t k, bool shared);

}  // namespace numplug

#endif
