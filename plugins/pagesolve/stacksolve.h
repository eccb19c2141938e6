#ifndef NUMPLUG_PAGESOLVE_STACKSOLVE_H
#define NUMPLUG_PAGESOLVE_STACKSOLVE_H

#include <cstddef>

// Pages solved side by side, at most: the scratch of a group holds this many systems.
constexpr std::ptrdiff_t stacklanes = 16;

// Solves the m systems A_i·X_i = B_i of order n with k right-hand sides each, held as
// stacks of pages: A_i(r, c) at a[r + c·n + i·n·n], B_i(r, q) at b[r + q·n + i·n·k], or,
// when `shared`, one page B(r, q) at b[r + q·n] for every i. X_i(r, q) is written to
// x[r + q·n + i·n·k]. The stacks are read where they are; nothing is copied first.
//
// s (stacklanes·n·n doubles) and v (stacklanes·n) are the scratch of a group of pages;
// g (n·n) and w (n·k) that of one page solved alone; nothing else is allocated.
//
// Every page gets exactly the arithmetic of pivotsolvework on A_i with its k columns, so
// each column of X_i is, to the last bit, what pivotsolvework (and batchsolve on the
// same system) gives for that column alone. Groups of pages are solved one right-hand side
// at a time; a group in which some page turns out singular is solved again page by page
// with all k columns at once, so a singular page warns once, in page order, and its page
// of X is +Inf throughout.
void stacksolve(const double* a, const double* b, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
                std::ptrdiff_t k, bool shared, double* s, double* v, double* g, double* w);

// stacksolve with the vector width capped at `width` doubles (as for gathersolvewith:
// 1 plain scalar code, 2, 4, 8; 0 the widest available, which stacksolve uses). Every
// form gives the same bits.
void stacksolvewith(int width, const double* a, const double* b, double* x, std::ptrdiff_t m,
                    std::ptrdiff_t n, std::ptrdiff_t k, bool shared, double* s, double* v, double* g,
                    double* w);

#endif
