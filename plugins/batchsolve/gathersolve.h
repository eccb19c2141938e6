#ifndef NUMPLUG_BATCHSOLVE_GATHERSOLVE_H
#define NUMPLUG_BATCHSOLVE_GATHERSOLVE_H

#include <cstddef>

// Problems solved side by side, at most: the batch layout keeps problems i and i+1 next
// to each other in every entry, so a group of problems is gathered with contiguous reads
// and eliminated with one stream of vector operations whose lanes are the problems
// (groups of 8 up to order 16, of 4 above, where 8 would no longer fit the first-level
// cache; of 16 for the smallest orders in 8-wide lanes). The problems left over at the end of the batch are solved one at a time.
constexpr std::ptrdiff_t gatherlanes = 16;

// Solves the m systems A_i·x_i = b_i of order n held in batch layout: b_i(j) at
// b[i + j·m], A_i(j, k) at a[i + j·m + k·m·n]. Row i of the m-by-n x receives x_i.
// g (gatherlanes·n·n doubles) and v (gatherlanes·n doubles) are scratch, reused for every
// group of problems; nothing else is allocated.
//
// Every problem gets exactly the arithmetic of pivotsolve, operation for operation, so the
// results are the same to the last bit. A group in which some matrix turns out singular is
// solved again problem by problem with pivotsolvework, which issues the warning for each
// singular one in problem order.
void gathersolve(const double* b, const double* a, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
                 double* g, double* v);

// gathersolve with the vector width capped at `width` doubles (1: plain scalar code, 2: the
// 16-byte vectors every target has, 4: 32-byte vectors where the processor has AVX,
// 8: 64-byte vectors where it has AVX-512; 0: the widest available, which gathersolve
// uses). Every form gives the same bits; tests
// compare them and the benchmark times them.
void gathersolvewith(int width, const double* b, const double* a, double* x, std::ptrdiff_t m,
                     std::ptrdiff_t n, double* g, double* v);

#endif
