#include "gathersolve.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pivotsolve.h"

namespace {

constexpr std::ptrdiff_t L = gatherlanes;

// One value per problem of a group. With GCC and Clang this is a vector of the target's
// own (an SSE2 register pair on a plain x86-64 build); elsewhere an array with the same
// element-wise operations. Either way every lane gets its own IEEE operation, rounded
// exactly as the scalar one: the vector form changes how many problems move at once, not
// any result bit.
#if defined(__GNUC__) || defined(__clang__)
// Native 16-byte vectors (SSE2 on x86-64, NEON on 64-bit ARM), K of them per group.
typedef double pair __attribute__((vector_size(16)));
typedef long long pairmask __attribute__((vector_size(16)));
static_assert(sizeof(long long) == sizeof(double), "lane masks are 64-bit");
constexpr std::ptrdiff_t K = L / 2;
static_assert(L % 2 == 0, "lanes come in pairs");

struct lanes {
  pair e[K];
  double operator[](std::ptrdiff_t q) const { return e[q / 2][q % 2]; }
};
struct lanemask {
  pairmask e[K];
};
// Unaligned access to a pair of doubles, allowed to alias them.
typedef double pairat __attribute__((vector_size(16), aligned(8), may_alias));

inline lanes load(const double* p) {
  lanes v;
  for (std::ptrdiff_t k = 0; k < K; ++k) v.e[k] = *reinterpret_cast<const pairat*>(p + 2 * k);
  return v;
}
inline void store(double* p, const lanes& v) {
  for (std::ptrdiff_t k = 0; k < K; ++k) *reinterpret_cast<pairat*>(p + 2 * k) = v.e[k];
}
inline lanes splat(double x) {
  lanes v;
  for (std::ptrdiff_t k = 0; k < K; ++k) v.e[k] = pair{x, x};
  return v;
}
inline lanes operator-(lanes a, const lanes& b) {
  for (std::ptrdiff_t k = 0; k < K; ++k) a.e[k] = a.e[k] - b.e[k];
  return a;
}
inline lanes operator*(lanes a, const lanes& b) {
  for (std::ptrdiff_t k = 0; k < K; ++k) a.e[k] = a.e[k] * b.e[k];
  return a;
}
inline lanes operator/(lanes a, const lanes& b) {
  for (std::ptrdiff_t k = 0; k < K; ++k) a.e[k] = a.e[k] / b.e[k];
  return a;
}
inline lanes magnitude(lanes v) {
  const pairmask bits = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};  // all but the sign: fabs
  for (std::ptrdiff_t k = 0; k < K; ++k) v.e[k] = (pair)((pairmask)v.e[k] & bits);
  return v;
}
// True where a > b: the strict comparison is false for a NaN, so a NaN never wins.
inline lanemask greater(const lanes& a, const lanes& b) {
  lanemask m;
  for (std::ptrdiff_t k = 0; k < K; ++k) m.e[k] = a.e[k] > b.e[k];
  return m;
}
inline lanes pick(const lanemask& m, const lanes& a, lanes b) {
  for (std::ptrdiff_t k = 0; k < K; ++k)
    b.e[k] = (pair)(((pairmask)a.e[k] & m.e[k]) | ((pairmask)b.e[k] & ~m.e[k]));
  return b;
}
// pick(greater(a, b), a, b): the SSE2 maximum is defined as exactly that (the second
// operand whenever the comparison is false, NaN included).
inline lanes larger(const lanes& a, lanes b) {
#if defined(__SSE2__)
  for (std::ptrdiff_t k = 0; k < K; ++k) b.e[k] = _mm_max_pd(a.e[k], b.e[k]);
  return b;
#else
  return pick(greater(a, b), a, b);
#endif
}
inline bool anyzero(const lanes& v) {
  pairmask z = v.e[0] == pair{0.0, 0.0};
  for (std::ptrdiff_t k = 1; k < K; ++k) z |= v.e[k] == pair{0.0, 0.0};
  return (z[0] | z[1]) != 0;
}
#else
struct lanes {
  double e[L];
  double operator[](std::ptrdiff_t q) const { return e[q]; }
};
struct lanemask {
  bool e[L];
};
inline lanes load(const double* p) {
  lanes v;
  std::memcpy(v.e, p, sizeof v.e);
  return v;
}
inline void store(double* p, lanes v) { std::memcpy(p, v.e, sizeof v.e); }
inline lanes splat(double x) {
  lanes v;
  for (std::ptrdiff_t q = 0; q < L; ++q) v.e[q] = x;
  return v;
}
inline lanes operator-(lanes a, lanes b) {
  for (std::ptrdiff_t q = 0; q < L; ++q) a.e[q] = a.e[q] - b.e[q];
  return a;
}
inline lanes operator*(lanes a, lanes b) {
  for (std::ptrdiff_t q = 0; q < L; ++q) a.e[q] = a.e[q] * b.e[q];
  return a;
}
inline lanes operator/(lanes a, lanes b) {
  for (std::ptrdiff_t q = 0; q < L; ++q) a.e[q] = a.e[q] / b.e[q];
  return a;
}
inline lanes magnitude(lanes v) {
  for (std::ptrdiff_t q = 0; q < L; ++q) v.e[q] = std::fabs(v.e[q]);
  return v;
}
inline lanemask greater(lanes a, lanes b) {
  lanemask m;
  for (std::ptrdiff_t q = 0; q < L; ++q) m.e[q] = a.e[q] > b.e[q];
  return m;
}
inline lanes pick(lanemask m, lanes a, lanes b) {
  for (std::ptrdiff_t q = 0; q < L; ++q) a.e[q] = m.e[q] ? a.e[q] : b.e[q];
  return a;
}
inline lanes larger(const lanes& a, const lanes& b) { return pick(greater(a, b), a, b); }
inline bool anyzero(lanes v) {
  bool any = false;
  for (std::ptrdiff_t q = 0; q < L; ++q) any |= v.e[q] == 0.0;
  return any;
}
#endif

// pivotsolvework for L problems at once, lane q being problem q of the group: entry (r, c)
// of matrix q at s[(r + c·n)·L + q], component r of its right-hand side at v[r·L + q].
// Each operation below is, lane by lane, the operation pivotsolvework does for one
// problem, in the same order, so every lane gets the same result bits.
//
// One difference that no result can show: a row exchange at pivot column j moves only the
// columns c ≥ j. The entries left of column j in rows j and p* lie below the diagonal of
// columns already eliminated, which nothing reads again.
//
// Returns false, leaving s and v partly worked, when some lane's matrix is singular.
bool lanesolve(double* s, double* v, std::ptrdiff_t n) {
  const std::ptrdiff_t cs = n * L;  // from one column to the next
  auto at = [s, cs](std::ptrdiff_t r, std::ptrdiff_t c) { return s + r * L + c * cs; };

  for (std::ptrdiff_t r = 0; r < n; ++r) {
    lanes w = splat(0.0);
    for (std::ptrdiff_t c = 0; c < n; ++c) w = larger(magnitude(load(at(r, c))), w);
    for (std::ptrdiff_t c = 0; c < n; ++c) store(at(r, c), load(at(r, c)) / w);
    store(v + r * L, load(v + r * L) / w);
  }

  for (std::ptrdiff_t j = 0; j + 1 < n; ++j) {
    lanes w = splat(0.0), p = splat(double(j));
    for (std::ptrdiff_t r = j; r < n; ++r) {
      const lanes a = magnitude(load(at(r, j)));
      const lanemask g = greater(a, w);
      p = pick(g, splat(double(r)), p);
      w = pick(g, a, w);
    }
    if (anyzero(w)) return false;
    // Every lane exchanges, row j with itself where it already holds the pivot: that
    // changes nothing and keeps the loop free of branches that random data mispredicts.
    for (std::ptrdiff_t q = 0; q < L; ++q) {
      const std::ptrdiff_t pq = static_cast<std::ptrdiff_t>(p[q]);
      for (std::ptrdiff_t c = j; c < n; ++c) {
        double* hi = at(j, c) + q;
        double* lo = at(pq, c) + q;
        const double t = *lo;
        *lo = *hi;
        *hi = t;
      }
      const double t = v[pq * L + q];
      v[pq * L + q] = v[j * L + q];
      v[j * L + q] = t;
    }
    const lanes pivot = load(at(j, j));
    const lanes vj = load(v + j * L);
    for (std::ptrdiff_t l = j + 1; l < n; ++l) {
      const lanes mult = load(at(l, j)) / pivot;
      for (std::ptrdiff_t c = j + 1; c < n; ++c)
        store(at(l, c), load(at(l, c)) - mult * load(at(j, c)));
      store(v + l * L, load(v + l * L) - mult * vj);
    }
  }

  for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
    lanes acc = load(v + i * L);
    for (std::ptrdiff_t c = i + 1; c < n; ++c) acc = acc - load(at(i, c)) * load(v + c * L);
    store(v + i * L, acc / load(at(i, i)));
  }
  return true;
}

// A hint that p will be read soon; nothing where the compiler has no such hint.
inline void prefetch(const double* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// How many problems ahead the gather requests its entries.
constexpr std::ptrdiff_t ahead = 4 * L;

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
  const std::ptrdiff_t nn = n * n;
  std::ptrdiff_t i = 0;
  for (; i + L <= m; i += L) {
    // The n·n entries of a group lie in n·n different places of A, one per stride m: far
    // more streams than the hardware prefetcher follows, so the entries of a group a few
    // groups ahead are requested here, while this one is solved.
    if (i + ahead < m)
      for (std::ptrdiff_t t = 0; t < nn; ++t) prefetch(a + i + ahead + t * m);
    for (std::ptrdiff_t t = 0; t < nn; ++t) std::memcpy(g + t * L, a + i + t * m, L * sizeof(double));
    for (std::ptrdiff_t j = 0; j < n; ++j) std::memcpy(v + j * L, b + i + j * m, L * sizeof(double));
    if (lanesolve(g, v, n)) {
      for (std::ptrdiff_t j = 0; j < n; ++j) std::memcpy(x + i + j * m, v + j * L, L * sizeof(double));
    } else {
      for (std::ptrdiff_t q = 0; q < L; ++q) solveone(b, a, x, m, n, i + q, g, v);
    }
  }
  for (; i < m; ++i) solveone(b, a, x, m, n, i, g, v);
}
