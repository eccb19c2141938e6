// The scaled pivoting solve of pivotsolvework for a group of G problems at once, one
// problem per vector lane, for the kernels that solve many small systems: batchsolve's and
// the bounded Newton systems of boxstep and boxclip.
//
// Group layout: entry (r, c) of the matrix of lane q at s[(r + c·n)·G + q], component r
// of its right-hand side at v[r·G + q]. Each operation is, lane by lane, the operation
// pivotsolvework does for one problem, in the same order, so every lane gets the same
// result bits as that problem solved alone.
//
// A caller fills the group already equilibrated (each row and its right-hand side divided
// by the row's largest magnitude, as pivotsolvework does first, laneequilibrate), reading
// its problems straight from where they live; lanesolvegroup does the rest.
#ifndef NUMPLUG_SHARED_LANESOLVE_H
#define NUMPLUG_SHARED_LANESOLVE_H

#include <cstddef>
#include <cstring>

#include "lanes.h"
#include "lanewidth.h"

namespace numplug {

// Up to this order (where the order is fixed at compile time) the pivot rows are
// exchanged by selects fused into the elimination; above it each lane exchanges its own two
// rows, which then costs less than selecting over the whole trailing block for every pivot
// column.
constexpr std::ptrdiff_t selectexchange = 8;

// Row r of a group equilibrated on its way in: entry c of the row is src(c), the
// right-hand side rhs; the row's largest magnitude (strictly larger replaces, from +0, so a
// NaN never counts) divides every entry into s and the right-hand side into v. src is
// called once per entry.
template <int W, int G, int N, class Src>
NUMPLUG_INLINE void laneequilibrate(double* s, double* v, std::ptrdiff_t norder, std::ptrdiff_t r, Src src,
                                    lanes<W, G> rhs) {
  const std::ptrdiff_t n = N > 0 ? N : norder;
  lanes<W, G> w = splat<W, G>(0.0);
#pragma GCC unroll 16
  for (std::ptrdiff_t c = 0; c < n; ++c) {
    const lanes<W, G> e = src(c);
    store(s + (r + c * n) * G, e);
    w = larger(magnitude(e), w);
  }
#pragma GCC unroll 16
  for (std::ptrdiff_t c = 0; c < n; ++c) store(s + (r + c * n) * G, load<W, G>(s + (r + c * n) * G) / w);
  store(v + r * G, rhs / w);
}

// Forward elimination with partial pivoting and back substitution on an equilibrated
// group. N > 0 fixes the order at compile time (the loops then unroll); N = 0 takes it
// from norder. Returns false, leaving s and v partly worked, when some lane's matrix is
// singular (a pivot column with no nonzero candidate); the caller then solves the group's
// problems one at a time, which warns for each singular one in problem order.
//
// Row exchanges move only the columns c ≥ j: the entries left of column j in rows j and
// p* lie below the diagonal of columns already eliminated, which nothing reads again.
template <int W, int G, int N = 0>
NUMPLUG_INLINE bool laneeliminate(double* s, double* v, std::ptrdiff_t norder) {
  const std::ptrdiff_t n = N > 0 ? N : norder;
  const std::ptrdiff_t cs = n * G;  // from one column to the next
  auto at = [=](std::ptrdiff_t r, std::ptrdiff_t c) { return s + r * G + c * cs; };
  constexpr bool selecting = N > 0 && N <= selectexchange;
  // Row j as it was before the exchange, columns j … n−1 and then its right-hand side:
  // selecting, it moves into the pivot row's place on the way through the elimination.
  double keep[(selecting ? N + 1 : 1) * G];

#pragma GCC unroll 16
  for (std::ptrdiff_t j = 0; j + 1 < n; ++j) {
    lanes<W, G> w = splat<W, G>(0.0), p = splat<W, G>(double(j));
  #pragma GCC unroll 16
    for (std::ptrdiff_t r = j; r < n; ++r) {
      const lanes<W, G> a = magnitude(load<W, G>(at(r, j)));
      p = pickgreater(a, w, splat<W, G>(double(r)), p);
      w = larger(a, w);
    }
    if (anyzero(w)) return false;

    if (selecting) {
      // Row j receives each lane's pivot row, picked out of the rows below it (every lane
      // picks, row j itself where it already holds the pivot).
#pragma GCC unroll 16
      for (std::ptrdiff_t c = j; c <= n; ++c) {
        double* row = c < n ? at(j, c) : v + j * G;
        lanes<W, G> e = load<W, G>(row);
        store(keep + (c - j) * G, e);
  #pragma GCC unroll 16
        for (std::ptrdiff_t r = j + 1; r < n; ++r)
          e = pickequal(p, splat<W, G>(double(r)), load<W, G>(c < n ? at(r, c) : v + r * G), e);
        store(row, e);
      }
    } else {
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
    }

    const lanes<W, G> pivot = load<W, G>(at(j, j));
    const lanes<W, G> vj = load<W, G>(v + j * G);
  #pragma GCC unroll 16
    for (std::ptrdiff_t l = j + 1; l < n; ++l) {
      // Entry c of row l after the exchange (c = n: its right-hand side).
      auto entry = [&](std::ptrdiff_t c) {
        const lanes<W, G> e = load<W, G>(c < n ? at(l, c) : v + l * G);
        return selecting ? pickequal(p, splat<W, G>(double(l)), load<W, G>(keep + (c - j) * G), e) : e;
      };
      const lanes<W, G> mult = entry(j) / pivot;
#pragma GCC unroll 16
      for (std::ptrdiff_t c = j + 1; c < n; ++c) store(at(l, c), entry(c) - mult * load<W, G>(at(j, c)));
      store(v + l * G, entry(n) - mult * vj);
    }
  }

#pragma GCC unroll 16
  for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
    lanes<W, G> acc = load<W, G>(v + i * G);
  #pragma GCC unroll 16
    for (std::ptrdiff_t c = i + 1; c < n; ++c) acc = acc - load<W, G>(at(i, c)) * load<W, G>(v + c * G);
    store(v + i * G, acc / load<W, G>(at(i, i)));
  }
  return true;
}

// Problems side by side in each group: 8 up to order 16, where 8·n·n doubles still fit the
// first-level cache, 4 above; in 8-wide lanes, 16 (two vectors per entry, two independent
// chains of operations) for the orders up to octadouble, where the group still fits the
// registers well enough to gain from it.
constexpr std::ptrdiff_t lanegroupmax = 16;
constexpr std::ptrdiff_t lanegroupsmall = 16;
constexpr std::ptrdiff_t octadouble = 5;
constexpr int octagroup(int n) { return n >= 1 && n <= octadouble ? 16 : 8; }
inline std::ptrdiff_t lanegroup(int width, std::ptrdiff_t n) {
  return n > lanegroupsmall ? 4 : width == 8 ? octagroup(static_cast<int>(n)) : 8;
}

// Solves one group: fill(sw, vw) writes the equilibrated group (laneequilibrate for every
// row) into sw and vw, laneeliminate does the rest, and the solutions end in v.
//
// With the order fixed at compile time the group is worked in arrays of this frame, which
// the compiler keeps largely in registers once the loops unroll; the scratch s then stays
// untouched. Returns false when some lane's matrix is singular.
template <int W, int G, int N, class Fill>
NUMPLUG_INLINE bool lanesolvegroup(double* s, double* v, std::ptrdiff_t norder, Fill fill) {
  double sl[N > 0 ? N * N * G : 1], vl[N > 0 ? N * G : 1];
  double* const sw = N > 0 ? sl : s;
  double* const vw = N > 0 ? vl : v;
  fill(sw, vw);
  const bool ok = laneeliminate<W, G, N>(sw, vw, norder);
  if (N > 0) std::memcpy(v, vl, sizeof vl);
  return ok;
}

// A hint that p will be read soon; nothing where the compiler has no such hint.
inline void prefetch(const double* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace numplug

#endif
