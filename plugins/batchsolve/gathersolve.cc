#include "gathersolve.h"

#include <cmath>
#include <cstring>

#include "lanesolve.h"
#include "pivotsolve.h"

namespace {

using namespace numplug;

static_assert(gatherlanes == lanegroupmax, "the scratch holds the largest group");

// One group of G problems, i … i+G−1, gathered from the batch and solved side by side
// (group layout and arithmetic in lanesolve.h): each matrix entry is read from the batch
// and divided by its row's scale on its way into the scratch s, each right-hand side
// likewise into v. Returns false when some matrix of the group is singular.
template <int W, int G, int N>
NUMPLUG_INLINE bool groupsolve(const double* b, const double* a, std::ptrdiff_t m, std::ptrdiff_t norder,
                               std::ptrdiff_t i, double* s, double* v) {
  const std::ptrdiff_t n = N > 0 ? N : norder;
  return lanesolvegroup<W, G, N>(s, v, n, [=](double* sw, double* vw) {
#pragma GCC unroll 16
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      const double* row = a + i + r * m;
      const std::ptrdiff_t step = m * n;  // from one column of A_i to the next
      laneequilibrate<W, G, N>(sw, vw, n, r, [=](std::ptrdiff_t c) { return load<W, G>(row + c * step); },
                               load<W, G>(b + i + r * m));
    }
  });
}

typedef bool (*groupsolver)(const double*, const double*, std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t,
                            double*, double*);

// The forms, by vector width; index N = 1 … selectexchange has the order fixed at compile
// time, index 0 takes it at run time; the wide forms take groups of 4 for the orders above
// lanegroupsmall.
// Scalar code, where the compiler has no vectors: one form for every order, which keeps
// the build small; it exchanges rows lane by lane.
bool plain(const double* b, const double* a, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s,
           double* v) {
  return groupsolve<1, 8, 0>(b, a, m, n, i, s, v);
}
bool plainwide(const double* b, const double* a, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s,
               double* v) {
  return groupsolve<1, 4, 0>(b, a, m, n, i, s, v);
}
#if NUMPLUG_LANES_VECTOR
template <int N>
bool pair(const double* b, const double* a, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s,
          double* v) {
  return groupsolve<2, 8, N>(b, a, m, n, i, s, v);
}
bool pairwide(const double* b, const double* a, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s,
              double* v) {
  return groupsolve<2, 4, 0>(b, a, m, n, i, s, v);
}
const groupsolver pairforms[] = {pair<0>, pair<1>, pair<2>, pair<3>, pair<4>, pair<5>, pair<6>, pair<7>, pair<8>};
#endif
#if NUMPLUG_LANES_AVX
template <int N>
__attribute__((target("avx"))) bool quad(const double* b, const double* a, std::ptrdiff_t m, std::ptrdiff_t n,
                                         std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<4, 8, N>(b, a, m, n, i, s, v);
}
__attribute__((target("avx"))) bool quadwide(const double* b, const double* a, std::ptrdiff_t m,
                                             std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<4, 4, 0>(b, a, m, n, i, s, v);
}
const groupsolver quadforms[] = {quad<0>, quad<1>, quad<2>, quad<3>, quad<4>, quad<5>, quad<6>, quad<7>, quad<8>};
#endif

#if NUMPLUG_LANES_AVX512
template <int N>
__attribute__((target("avx512f"), flatten)) bool octa(const double* b, const double* a, std::ptrdiff_t m,
                                             std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<8, octagroup(N), N>(b, a, m, n, i, s, v);
}
const groupsolver octaforms[] = {octa<0>, octa<1>, octa<2>, octa<3>, octa<4>, octa<5>, octa<6>, octa<7>, octa<8>};
#endif

// The widest form allowed by `width` (0: any) that this build and processor have.
groupsolver choose(int width, std::ptrdiff_t n, std::ptrdiff_t* group) {
  const bool small = n <= lanegroupsmall;
  const std::ptrdiff_t fixed = n <= selectexchange ? n : 0;
  const int w = lanewidth(width);
  *group = lanegroup(w, n);
  switch (w) {
#if NUMPLUG_LANES_AVX512
    case 8: return small ? octaforms[fixed] : quadwide;
#endif
#if NUMPLUG_LANES_AVX
    case 4: return small ? quadforms[fixed] : quadwide;
#endif
#if NUMPLUG_LANES_VECTOR
    case 2: return small ? pairforms[fixed] : pairwide;
#endif
    default: return small ? plain : plainwide;
  }
}

// Problem i alone, through pivotsolvework on the scratch.
void solveone(const double* b, const double* a, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
              std::ptrdiff_t i, double* g, double* v) {
  const std::ptrdiff_t nn = n * n;
  for (std::ptrdiff_t j = 0; j < n; ++j) v[j] = b[i + j * m];
  for (std::ptrdiff_t t = 0; t < nn; ++t) g[t] = a[i + t * m];
  pivotsolvework(g, v, n, 1);
  for (std::ptrdiff_t j = 0; j < n; ++j) x[i + j * m] = v[j];
}

}  // namespace

void gathersolve(const double* b, const double* a, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
                 double* g, double* v) {
  gathersolvewith(0, b, a, x, m, n, g, v);
}

void gathersolvewith(int width, const double* b, const double* a, double* x, std::ptrdiff_t m,
                     std::ptrdiff_t n, double* g, double* v) {
  std::ptrdiff_t group;
  const groupsolver solve = choose(width, n, &group);
  const std::ptrdiff_t nn = n * n, ahead = 4 * group;
  const std::size_t row = group * sizeof(double);
  std::ptrdiff_t i = 0;
  for (; i + group <= m; i += group) {
    // The n·n entries of a group lie in n·n different places of A, one per stride m: far
    // more streams than the hardware prefetcher follows, so the entries of a group a few
    // groups ahead are requested here, while this one is solved.
    if (i + ahead < m) {
      for (std::ptrdiff_t t = 0; t < nn; ++t) prefetch(a + i + ahead + t * m);
      for (std::ptrdiff_t j = 0; j < n; ++j) prefetch(b + i + ahead + j * m);
      for (std::ptrdiff_t j = 0; j < n; ++j) prefetch(x + i + ahead + j * m);
    }
    if (solve(b, a, m, n, i, g, v)) {
      for (std::ptrdiff_t j = 0; j < n; ++j) std::memcpy(x + i + j * m, v + j * group, row);
    } else {
      for (std::ptrdiff_t q = 0; q < group; ++q) solveone(b, a, x, m, n, i + q, g, v);
    }
  }
  for (; i < m; ++i) solveone(b, a, x, m, n, i, g, v);
}
