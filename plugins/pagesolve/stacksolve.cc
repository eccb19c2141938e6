#include "stacksolve.h"

#include <cstring>

#include "lanesolve.h"
#include "pivotsolve.h"

namespace {

using namespace numplug;

static_assert(stacklanes == lanegroupmax, "the scratch holds the largest group");

// The stacks of one call, and the right-hand side being solved.
struct stack {
  const double* a;
  const double* b;
  double* x;
  std::ptrdiff_t m, n, k;
  std::ptrdiff_t bpage;  // from one page of B to the next: n·k, or 0 for a shared page
};

// The group of pages i … i+G−1 with their right-hand sides q, filled into the group layout
// of lanesolve.h, each row equilibrated on its way in, and solved. Returns false when some
// page of the group is singular.
//
// The G pages of a group follow each other in the stack, G·n·n contiguous doubles: they are
// first transposed into the group (entry e of page l to s[e·G + l]), reading each page in
// order, and each right-hand side likewise into v; the rows are then equilibrated in place
// with whole-vector reads, laneequilibrate rewriting each entry after reading it.
// (Assembling each vector from G scalar reads instead would make every vector read wait on
// the scalar writes before it.)
template <int W, int G, int N>
NUMPLUG_INLINE bool pagegroup(const stack& p, std::ptrdiff_t norder, std::ptrdiff_t i, std::ptrdiff_t q,
                              double* s, double* v) {
  const std::ptrdiff_t n = N > 0 ? N : norder;
  const std::ptrdiff_t nn = n * n, bpage = p.bpage;
  const double* const page = p.a + i * nn;
  const double* const bq = p.b + i * bpage + q * n;
  return lanesolvegroup<W, G, N>(s, v, n, [=](double* sw, double* vw) {
    if (n <= 5) {
      for (std::ptrdiff_t l = 0; l < G; ++l) {
        const double* const pl = page + l * nn;
#pragma GCC unroll 16
        for (std::ptrdiff_t e = 0; e < nn; ++e) sw[e * G + l] = pl[e];
      }
    } else {
      for (std::ptrdiff_t e = 0; e < nn; ++e)
#pragma GCC unroll 16
        for (std::ptrdiff_t l = 0; l < G; ++l) sw[e * G + l] = page[l * nn + e];
    }
    for (std::ptrdiff_t l = 0; l < G; ++l)
#pragma GCC unroll 16
      for (std::ptrdiff_t r = 0; r < n; ++r) vw[r * G + l] = bq[l * bpage + r];
#pragma GCC unroll 16
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      laneequilibrate<W, G, N>(sw, vw, n, r, [=](std::ptrdiff_t c) { return load<W, G>(sw + (r + c * n) * G); },
                               load<W, G>(vw + r * G));
    }
  });
}

typedef bool (*groupsolver)(const stack&, std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t, double*, double*);

// The forms, by vector width, as batchsolve has them: index N = 1 … selectexchange has
// the order fixed at compile time, index 0 takes it at run time; the wide forms take
// groups of 4 for the orders above lanegroupsmall.
bool plain(const stack& p, std::ptrdiff_t n, std::ptrdiff_t i, std::ptrdiff_t q, double* s, double* v) {
  return pagegroup<1, 8, 0>(p, n, i, q, s, v);
}
bool plainwide(const stack& p, std::ptrdiff_t n, std::ptrdiff_t i, std::ptrdiff_t q, double* s, double* v) {
  return pagegroup<1, 4, 0>(p, n, i, q, s, v);
}
#if NUMPLUG_LANES_VECTOR
template <int N>
bool pair(const stack& p, std::ptrdiff_t n, std::ptrdiff_t i, std::ptrdiff_t q, double* s, double* v) {
  return pagegroup<2, 8, N>(p, n, i, q, s, v);
}
bool pairwide(const stack& p, std::ptrdiff_t n, std::ptrdiff_t i, std::ptrdiff_t q, double* s, double* v) {
  return pagegroup<2, 4, 0>(p, n, i, q, s, v);
}
const groupsolver pairforms[] = {pair<0>, pair<1>, pair<2>, pair<3>, pair<4>, pair<5>, pair<6>, pair<7>, pair<8>};
#endif
#if NUMPLUG_LANES_AVX
template <int N>
__attribute__((target("avx"))) bool quad(const stack& p, std::ptrdiff_t n, std::ptrdiff_t i, std::ptrdiff_t q,
                                         double* s, double* v) {
  return pagegroup<4, 8, N>(p, n, i, q, s, v);
}
__attribute__((target("avx"))) bool quadwide(const stack& p, std::ptrdiff_t n, std::ptrdiff_t i,
                                             std::ptrdiff_t q, double* s, double* v) {
  return pagegroup<4, 4, 0>(p, n, i, q, s, v);
}
const groupsolver quadforms[] = {quad<0>, quad<1>, quad<2>, quad<3>, quad<4>, quad<5>, quad<6>, quad<7>, quad<8>};
#endif
#if NUMPLUG_LANES_AVX512
template <int N>
__attribute__((target("avx512f"), flatten)) bool octa(const stack& p, std::ptrdiff_t n, std::ptrdiff_t i,
                                                      std::ptrdiff_t q, double* s, double* v) {
  return pagegroup<8, octagroup(N), N>(p, n, i, q, s, v);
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

// Page i alone with all k right-hand sides, through pivotsolvework on the scratch g and w.
void solveone(const stack& p, std::ptrdiff_t i, double* g, double* w) {
  const std::ptrdiff_t nn = p.n * p.n, nk = p.n * p.k;
  std::memcpy(g, p.a + i * nn, nn * sizeof(double));
  if (nk > 0) std::memcpy(w, p.b + i * p.bpage, nk * sizeof(double));
  pivotsolvework(g, w, p.n, p.k);
  if (nk > 0) std::memcpy(p.x + i * nk, w, nk * sizeof(double));
}

}  // namespace

void stacksolve(const double* a, const double* b, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
                std::ptrdiff_t k, bool shared, double* s, double* v, double* g, double* w) {
  stacksolvewith(0, a, b, x, m, n, k, shared, s, v, g, w);
}

void stacksolvewith(int width, const double* a, const double* b, double* x, std::ptrdiff_t m,
                    std::ptrdiff_t n, std::ptrdiff_t k, bool shared, double* s, double* v, double* g,
                    double* w) {
  const stack p{a, b, x, m, n, k, shared ? 0 : n * k};
  std::ptrdiff_t group;
  const groupsolver solve = choose(width, n, &group);
  const std::ptrdiff_t nk = n * k;
  std::ptrdiff_t i = 0;
  // Without right-hand sides every page goes alone: it is still eliminated, and warns
  // when singular, as pivotsolvework does.
  if (k > 0) {
    for (; i + group <= m; i += group) {
      bool ok = true;
      for (std::ptrdiff_t q = 0; q < k && ok; ++q) {
        ok = solve(p, n, i, q, s, v);
        if (ok)
          for (std::ptrdiff_t l = 0; l < group; ++l)
            for (std::ptrdiff_t r = 0; r < n; ++r) x[(i + l) * nk + q * n + r] = v[r * group + l];
      }
      // Singularity depends on the pages alone, so it shows with the first right-hand side.
      if (!ok)
        for (std::ptrdiff_t l = 0; l < group; ++l) solveone(p, i + l, g, w);
    }
  }
  for (; i < m; ++i) solveone(p, i, g, w);
}
