// The scaled pivoting solve of pivotsolvework for a group of G problems at once, one
// problem per vector lane, for the kernels that solve many small systems: batchsolve's and
// the bounded Newton systems of boxstep and boxclip.
//
// Group layout: entry (r, c) of the matrix of lane q at s[(r + c·n)·G + q], component r
// of its right-hand side k at v[(r + k·n)·G + q]. Each operation is, lane by lane, the operation
// pivotsolvework does for one problem, in the same order, so every lane gets the same
// result bits as that problem solved alone.
//
// A caller fills the group already equilibrated (each row and its right-hand side divided
// by the row's largest magnitude, as pivotsolvework does first, laneequilibrate), reading
// its problems straight from where they live; lanesolvegroup does the rest.
#ifndef NUMPLUG_SHARED_LANESOLVE_H
#define NUMPLUG_SHARED_LANESOLVE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shared/compiler.h"
#include "shared/formrule.h"  // fixedexchange, blockedwidth
#include "shared/laneblock.h"
#include "shared/lanes.h"
#include "shared/lanewidth.h"

namespace numplug {

// Row r of a group equilibrated on its way in: entry c of the row is src(c), right-hand
// side q (0 … K−1) is rhs(q); the row's largest magnitude (strictly larger replaces, from +0,
// so a NaN never counts) divides every entry into s and every right-hand side into v. src
// is called once per entry, rhs once per right-hand side.
template <int W, int G, int N, int K, class Src, class Rhs>
NUMPLUG_INLINE void laneequilibrate(double* s, double* v, std::ptrdiff_t norder, std::ptrdiff_t r, Src src,
                                    Rhs rhs) {
  const std::ptrdiff_t n = N > 0 ? N : norder;
  lanes<W, G> w = splat<W, G>(0.0);
  NUMPLUG_UNROLL16
  for (std::ptrdiff_t c = 0; c < n; ++c) {
    const lanes<W, G> e = src(c);
    store(s + (r + c * n) * G, e);
    w = larger(magnitude(e), w);
  }
  NUMPLUG_UNROLL16
  for (std::ptrdiff_t c = 0; c < n; ++c) store(s + (r + c * n) * G, load<W, G>(s + (r + c * n) * G) / w);
  for (int q = 0; q < K; ++q) store(v + (r + q * n) * G, rhs(q) / w);
}

// Forward elimination with partial pivoting and back substitution on an equilibrated
// group with K right-hand sides. N > 0 fixes the order at compile time (the loops then
// unroll); N = 0 takes it from norder. Returns false, leaving s and v partly worked, when
// some lane's matrix is singular (a pivot column with no nonzero candidate); the caller then
// solves the group's problems one at a time, which warns for each singular one in problem
// order.
//
// Row exchanges move only the columns c ≥ j: the entries left of column j in rows j and
// p* lie below the diagonal of columns already eliminated, which nothing reads again.
template <int W, int G, int N = 0, int K = 1>
NUMPLUG_INLINE bool laneeliminate(double* s, double* v, std::ptrdiff_t norder) {
  const std::ptrdiff_t n = N > 0 ? N : norder;
  const std::ptrdiff_t cs = n * G;  // from one column to the next
  auto at = [=](std::ptrdiff_t r, std::ptrdiff_t c) { return s + r * G + c * cs; };
  // Component r of right-hand side k.
  auto rhs = [=](std::ptrdiff_t r, int k) { return v + (r + k * n) * G; };
  // Entry (r, c) of the matrix, and for c = n + k component r of right-hand side k.
  auto cell = [=](std::ptrdiff_t r, std::ptrdiff_t c) { return c < n ? at(r, c) : rhs(r, int(c - n)); };
  // How the rows are exchanged (formrule.h); every order taken at run time lane by lane.
  constexpr rowexchange how = N > 0 ? fixedexchange(N) : rowexchange::lanes;
  constexpr bool selecting = how == rowexchange::selects, blending = how == rowexchange::blends;
  // Row j as it was before the exchange, columns j … n−1 and then its right-hand sides:
  // selecting, it moves into the pivot row's place on the way through the elimination.
  double keep[(selecting ? N + K : 1) * G];

  NUMPLUG_UNROLL16
  for (std::ptrdiff_t j = 0; j + 1 < n; ++j) {
    lanes<W, G> w = splat<W, G>(0.0), p = splat<W, G>(double(j));
    NUMPLUG_UNROLL16
    for (std::ptrdiff_t r = j; r < n; ++r) {
      const lanes<W, G> a = magnitude(load<W, G>(at(r, j)));
      p = pickgreater(a, w, splat<W, G>(double(r)), p);
      w = larger(a, w);
    }
    if (anyzero(w)) return false;

    if (selecting) {
      // Row j receives each lane's pivot row, picked out of the rows below it (every lane
      // picks, row j itself where it already holds the pivot).
      NUMPLUG_UNROLL16
      for (std::ptrdiff_t c = j; c < n + K; ++c) {
        double* row = cell(j, c);
        lanes<W, G> e = load<W, G>(row);
        store(keep + (c - j) * G, e);
        NUMPLUG_UNROLL16
        for (std::ptrdiff_t r = j + 1; r < n; ++r)
          e = pickequal(p, splat<W, G>(double(r)), load<W, G>(cell(r, c)), e);
        store(row, e);
      }
    } else if (blending) {
      // The lanes exchange by blends, whole vectors at a time: each row below j that is some
      // lane's pivot row gives its entries to row j in the lanes whose pivot it is and takes
      // row j's there, column by column; a row that no lane picked is skipped, and so are
      // the lanes whose pivot is row j itself. At most G rows move, each once.
      static_assert(!blending || N <= 64, "the rows below j as bits of one word");
      double pd[G];
      std::memcpy(pd, p.e, sizeof pd);
      std::uint64_t seen = 0;  // bit r − j: row r is some lane's pivot row
      for (int q = 0; q < G; ++q) seen |= std::uint64_t{1} << (static_cast<std::ptrdiff_t>(pd[q]) - j);
      for (std::ptrdiff_t r = j + 1; r < n; ++r) {
        if ((seen >> (r - j) & 1) == 0) continue;
        const lanes<W, G> here = splat<W, G>(double(r));
        auto swap = [&](double* hi, double* lo) {
          const lanes<W, G> e = load<W, G>(lo), f = load<W, G>(hi);
          store(hi, pickequal(p, here, e, f));
          store(lo, pickequal(p, here, f, e));
        };
        for (std::ptrdiff_t c = j; c < n; ++c) swap(at(j, c), at(r, c));
        for (int k = 0; k < K; ++k) swap(rhs(j, k), rhs(r, k));
      }
    } else {
      // Where some lane's pivot is below row j, every lane exchanges, row j with itself where
      // it already holds the pivot: that changes nothing and keeps the loop free of branches
      // that random data mispredicts. At a fixed order, where every lane's pivot is row j (as
      // in diagonally dominant systems), nothing moves; the barrier before that branch keeps
      // the compiler from carrying the group's entries past it in registers on one path and
      // in memory on the other, which spills most of them.
      double pd[G];
      std::memcpy(pd, p.e, sizeof pd);
      bool moves = how == rowexchange::lanes;
      if constexpr (how == rowexchange::lanesmoved) {
        NUMPLUG_REGISTERBARRIER;
        for (int k = 0; k < lanes<W, G>::K; ++k)
          moves |= lanemask<W>::any(lanemask<W>::gt(p.e[k], double(j)));
      }
      if (moves) {
        for (std::ptrdiff_t q = 0; q < G; ++q) {
          const std::ptrdiff_t pq = static_cast<std::ptrdiff_t>(pd[q]);
          for (std::ptrdiff_t c = j; c < n; ++c) {
            double* hi = at(j, c) + q;
            double* lo = at(pq, c) + q;
            const double t = *lo;
            *lo = *hi;
            *hi = t;
          }
          for (int k = 0; k < K; ++k) {
            const double t = rhs(pq, k)[q];
            rhs(pq, k)[q] = rhs(j, k)[q];
            rhs(j, k)[q] = t;
          }
        }
      }
    }

    const lanes<W, G> pivot = load<W, G>(at(j, j));
    NUMPLUG_UNROLL16
    for (std::ptrdiff_t l = j + 1; l < n; ++l) {
      // Entry c of row l after the exchange, held at `here` before it (c ≥ n: its
      // right-hand sides).
      auto entry = [&](std::ptrdiff_t c, const double* here) {
        const lanes<W, G> e = load<W, G>(here);
        return selecting ? pickequal(p, splat<W, G>(double(l)), load<W, G>(keep + (c - j) * G), e) : e;
      };
      const lanes<W, G> mult = entry(j, at(l, j)) / pivot;
      NUMPLUG_UNROLL16
      for (std::ptrdiff_t c = j + 1; c < n; ++c)
        store(at(l, c), entry(c, at(l, c)) - mult * load<W, G>(at(j, c)));
      for (int k = 0; k < K; ++k) store(rhs(l, k), entry(n + k, rhs(l, k)) - mult * load<W, G>(rhs(j, k)));
    }
  }

  for (int k = 0; k < K; ++k) {
    double* const x = rhs(0, k);
    NUMPLUG_UNROLL16
    for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
      lanes<W, G> acc = load<W, G>(x + i * G);
      NUMPLUG_UNROLL16
      for (std::ptrdiff_t c = i + 1; c < n; ++c) acc = acc - load<W, G>(at(i, c)) * load<W, G>(x + c * G);
      store(x + i * G, acc / load<W, G>(at(i, i)));
    }
  }
  return true;
}

// Solves one group: fill(sw, vw) writes the equilibrated group (laneequilibrate for every
// row) into sw and vw, laneeliminate does the rest, and the solutions end in v (n·K·G
// doubles).
//
// With the order fixed at compile time the group is worked in arrays of this frame, which
// the compiler keeps largely in registers once the loops unroll; the scratch s is then
// not touched (it may be null). Returns false when some lane's matrix is singular.
template <int W, int G, int N, int K, class Fill>
NUMPLUG_INLINE bool lanesolvegroup(double* s, double* v, std::ptrdiff_t norder, Fill fill) {
  double sl[N > 0 ? N * N * G : 1];
  double vl[N > 0 ? N * K * G : 1];
  double* const sw = N > 0 ? sl : s;
  double* const vw = N > 0 ? vl : v;
  fill(sw, vw);
  bool ok;
  if constexpr (N == 0 && blockedwidth(W)) {
    ok = norder > blockfrom ? laneblockeliminate<W, G, K>(sw, vw, norder)
                            : laneeliminate<W, G, 0, K>(sw, vw, norder);
  } else {
    ok = laneeliminate<W, G, N, K>(sw, vw, norder);
  }
  if (N > 0) std::memcpy(v, vl, sizeof vl);
  return ok;
}

// A hint that p will be read soon; nothing where the compiler has no such hint.
inline void prefetch(const double* p) {
#if defined(__GNUC__) || defined(__clang__)
  NUMPLUG_PREFETCH(p);
#else
  (void)p;
#endif
}

}  // namespace numplug

#endif
