#include "gathersolve.h"

#include <cmath>
#include <cstring>

#include "lanes.h"
#include "pivotsolve.h"

namespace {

using namespace numplug;

// pivotsolvework for G problems at once, lane q being problem q of the group: entry (r, c)
// of matrix q at s[(r + c·n)·G + q], component r of its right-hand side at v[r·G + q].
// Each operation below is, lane by lane, the operation pivotsolvework does for one
// problem, in the same order, so every lane gets the same result bits.
//
// One difference that no result can show: a row exchange at pivot column j moves only the
// columns c ≥ j. The entries left of column j in rows j and p* lie below the diagonal of
// columns already eliminated, which nothing reads again.
//
// N > 0 fixes the order at compile time (the loops then unroll); N = 0 takes it from norder.
// Returns false, leaving s and v partly worked, when some lane's matrix is singular.
template <int W, int G, int N = 0>
NUMPLUG_INLINE bool lanesolve(double* s, double* v, std::ptrdiff_t norder) {
  const std::ptrdiff_t n = N > 0 ? N : norder;
  const std::ptrdiff_t cs = n * G;  // from one column to the next
  auto at = [=](std::ptrdiff_t r, std::ptrdiff_t c) { return s + r * G + c * cs; };

  for (std::ptrdiff_t r = 0; r < n; ++r) {
    lanes<W, G> w = splat<W, G>(0.0);
    for (std::ptrdiff_t c = 0; c < n; ++c) w = larger(magnitude(load<W, G>(at(r, c))), w);
    for (std::ptrdiff_t c = 0; c < n; ++c) store(at(r, c), load<W, G>(at(r, c)) / w);
    store(v + r * G, load<W, G>(v + r * G) / w);
  }

  for (std::ptrdiff_t j = 0; j + 1 < n; ++j) {
    lanes<W, G> w = splat<W, G>(0.0), p = splat<W, G>(double(j));
    for (std::ptrdiff_t r = j; r < n; ++r) {
      const lanes<W, G> a = magnitude(load<W, G>(at(r, j)));
      p = pickgreater(a, w, splat<W, G>(double(r)), p);
      w = larger(a, w);
    }
    if (anyzero(w)) return false;
    // Every lane exchanges, row j with itself where it already holds the pivot: that
    // changes nothing and keeps the loop free of branches that random data mispredicts.
    double pd[G];
    std::memcpy(pd, p.e, sizeof pd);
    for (std::ptrdiff_t q = 0; q < G; ++q) {
      const std::ptrdiff_t pq = static_cast<std::ptrdiff_t>(pd[q]);
      for (std::ptrdiff_t c = j; c < n; ++c) {
        double* hi = at(j, c) + q;
        double* lo = at(pq, c) + q;
        const double t = *lo;
        *lo = *hi;
        *hi = t;
      }
      const double t = v[pq * G + q];
      v[pq * G + q] = v[j * G + q];
      v[j * G + q] = t;
    }
    const lanes<W, G> pivot = load<W, G>(at(j, j));
    const lanes<W, G> vj = load<W, G>(v + j * G);
    for (std::ptrdiff_t l = j + 1; l < n; ++l) {
      const lanes<W, G> mult = load<W, G>(at(l, j)) / pivot;
      for (std::ptrdiff_t c = j + 1; c < n; ++c)
        store(at(l, c), load<W, G>(at(l, c)) - mult * load<W, G>(at(j, c)));
      store(v + l * G, load<W, G>(v + l * G) - mult * vj);
    }
  }

  for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
    lanes<W, G> acc = load<W, G>(v + i * G);
    for (std::ptrdiff_t c = i + 1; c < n; ++c) acc = acc - load<W, G>(at(i, c)) * load<W, G>(v + c * G);
    store(v + i * G, acc / load<W, G>(at(i, i)));
  }
  return true;
}

// The instantiations: a group of 8 problems keeps 8·n·n doubles of scratch in the first
// level cache up to n = 16; larger orders move 4 at a time.
typedef bool (*lanesolver)(double*, double*, std::ptrdiff_t);
bool plain8(double* s, double* v, std::ptrdiff_t n) { return lanesolve<1, 8>(s, v, n); }
bool plain4(double* s, double* v, std::ptrdiff_t n) { return lanesolve<1, 4>(s, v, n); }
#if NUMPLUG_LANES_VECTOR
// The smallest orders, where loop overhead would weigh most, also come with the order fixed.
bool pair8n2(double* s, double* v, std::ptrdiff_t n) { return lanesolve<2, 8, 2>(s, v, n); }
bool pair8n3(double* s, double* v, std::ptrdiff_t n) { return lanesolve<2, 8, 3>(s, v, n); }
bool pair8n4(double* s, double* v, std::ptrdiff_t n) { return lanesolve<2, 8, 4>(s, v, n); }
bool pair8(double* s, double* v, std::ptrdiff_t n) { return lanesolve<2, 8>(s, v, n); }
bool pair4(double* s, double* v, std::ptrdiff_t n) { return lanesolve<2, 4>(s, v, n); }
#endif
#if NUMPLUG_LANES_AVX
__attribute__((target("avx"))) bool quad8(double* s, double* v, std::ptrdiff_t n) {
  return lanesolve<4, 8>(s, v, n);
}
__attribute__((target("avx"))) bool quad8n2(double* s, double* v, std::ptrdiff_t n) {
  return lanesolve<4, 8, 2>(s, v, n);
}
__attribute__((target("avx"))) bool quad8n3(double* s, double* v, std::ptrdiff_t n) {
  return lanesolve<4, 8, 3>(s, v, n);
}
__attribute__((target("avx"))) bool quad8n4(double* s, double* v, std::ptrdiff_t n) {
  return lanesolve<4, 8, 4>(s, v, n);
}
__attribute__((target("avx"))) bool quad4(double* s, double* v, std::ptrdiff_t n) {
  return lanesolve<4, 4>(s, v, n);
}
#endif

constexpr std::ptrdiff_t smallorder = 16;

// The widest form allowed by `width` (0: any) that this build and processor have.
lanesolver choose(int width, std::ptrdiff_t n, std::ptrdiff_t* group) {
  const bool small = n <= smallorder;
  *group = small ? 8 : 4;
#if NUMPLUG_LANES_AVX
  if ((width == 0 || width >= 4) && __builtin_cpu_supports("avx")) {
    const lanesolver fixed[] = {quad8n2, quad8n3, quad8n4};
    return n >= 2 && n <= 4 ? fixed[n - 2] : small ? quad8 : quad4;
  }
#endif
#if NUMPLUG_LANES_VECTOR
  if (width == 0 || width >= 2) {
    const lanesolver fixed[] = {pair8n2, pair8n3, pair8n4};
    return n >= 2 && n <= 4 ? fixed[n - 2] : small ? pair8 : pair4;
  }
#endif
  return small ? plain8 : plain4;
}

// A hint that p will be read soon; nothing where the compiler has no such hint.
inline void prefetch(const double* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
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
  const lanesolver solve = choose(width, n, &group);
  const std::ptrdiff_t nn = n * n, ahead = 4 * group;
  const std::size_t row = group * sizeof(double);
  std::ptrdiff_t i = 0;
  for (; i + group <= m; i += group) {
    // The n·n entries of a group lie in n·n different places of A, one per stride m: far
    // more streams than the hardware prefetcher follows, so the entries of a group a few
    // groups ahead are requested here, while this one is solved.
    if (i + ahead < m)
      for (std::ptrdiff_t t = 0; t < nn; ++t) prefetch(a + i + ahead + t * m);
    for (std::ptrdiff_t t = 0; t < nn; ++t) std::memcpy(g + t * group, a + i + t * m, row);
    for (std::ptrdiff_t j = 0; j < n; ++j) std::memcpy(v + j * group, b + i + j * m, row);
    if (solve(g, v, n)) {
      for (std::ptrdiff_t j = 0; j < n; ++j) std::memcpy(x + i + j * m, v + j * group, row);
    } else {
      for (std::ptrdiff_t q = 0; q < group; ++q) solveone(b, a, x, m, n, i + q, g, v);
    }
  }
  for (; i < m; ++i) solveone(b, a, x, m, n, i, g, v);
}
