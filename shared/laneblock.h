// Blocked elimination of a group for the larger orders taken at run time: the arithmetic
// of laneeliminate (lanesolve.h), lane for lane and operation for operation, in an order
// that keeps the working set in registers and the first-level cache.
//
// The pivot steps go in panels of `blockpanel` columns. A panel is eliminated on its own
// columns first, its multipliers stored below the diagonal where the entries they
// eliminate were; the columns right of it and the right-hand sides then take the panel's
// row exchanges in order and its steps, a tile of rows and columns held in registers
// through all the steps of the panel. Every entry still receives the steps in the order of
// the pivot columns, each as the same product and difference with the same multiplier as
// in the elimination one step at a time: a row exchange only permutes rows that have taken
// the same steps, and the multipliers move with their rows. So every lane gets the same
// result bits.
#ifndef NUMPLUG_SHARED_LANEBLOCK_H
#define NUMPLUG_SHARED_LANEBLOCK_H

#include <cstddef>
#include <cstring>

#include "shared/formrule.h"  // which groups are eliminated here
#include "shared/lanes.h"

namespace numplug {

// Pivot steps per panel.
constexpr std::ptrdiff_t blockpanel = 4;

namespace blockdetail {

// Rows and columns of a tile of the trailing block held in registers: about 16 vectors of
// accumulators, whatever the number of vectors per lane group.
template <int W, int G>
struct tileshape {
  static constexpr int vectors = G / W;
  static constexpr int rows = vectors == 1 ? 4 : vectors == 2 ? 2 : 1;
  static constexpr int cols = vectors <= 2 ? 4 : vectors == 4 ? 4 : 2;
};

// The steps t0 … t1−1 on the tile of rows l0 … l0+R−1 and the columns whose first entries
// are at col[0 … C−1]: entry (l, c) −= multiplier (l, t) · entry (t, c), for t in order.
template <int W, int G, int R, int C>
NUMPLUG_INLINE void tilesteps(double* const* col, const double* const* mult, std::ptrdiff_t l0,
                              std::ptrdiff_t t0, std::ptrdiff_t t1) {
  lanes<W, G> acc[R][C];
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) acc[r][c] = load<W, G>(col[c] + (l0 + r) * G);
  for (std::ptrdiff_t t = t0; t < t1; ++t) {
    lanes<W, G> m[R], u[C];
    for (int r = 0; r < R; ++r) m[r] = load<W, G>(mult[t - t0] + (l0 + r) * G);
    for (int c = 0; c < C; ++c) u[c] = load<W, G>(col[c] + t * G);
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) acc[r][c] = acc[r][c] - m[r] * u[c];
  }
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) store(col[c] + (l0 + r) * G, acc[r][c]);
}

// The steps t0 … t1−1 on C columns (first entries at col[…]): the rows t0+1 … t1−1 (each
// taking the steps above it), then the rows from … n−1 in tiles of R, the rest one at a time.
template <int W, int G, int R, int C>
NUMPLUG_INLINE void columnsteps(double* const* col, const double* const* mult, std::ptrdiff_t from,
                                std::ptrdiff_t n, std::ptrdiff_t t0, std::ptrdiff_t t1) {
  if (t1 - t0 == blockpanel) {
    // A full panel: each column's rows of the panel in registers through its steps.
    for (int c = 0; c < C; ++c) {
      lanes<W, G> u[blockpanel];
      for (int l = 0; l < blockpanel; ++l) u[l] = load<W, G>(col[c] + (t0 + l) * G);
      for (int t = 0; t < blockpanel; ++t)
        for (int l = t + 1; l < blockpanel; ++l) u[l] = u[l] - load<W, G>(mult[t] + (t0 + l) * G) * u[t];
      for (int l = 1; l < blockpanel; ++l) store(col[c] + (t0 + l) * G, u[l]);
    }
  } else {
    for (std::ptrdiff_t t = t0; t < t1; ++t)
      for (std::ptrdiff_t l = t + 1; l < t1; ++l) {
        const lanes<W, G> m = load<W, G>(mult[t - t0] + l * G);
        for (int c = 0; c < C; ++c)
          store(col[c] + l * G, load<W, G>(col[c] + l * G) - m * load<W, G>(col[c] + t * G));
      }
  }
  std::ptrdiff_t l = from;
  for (; l + R <= n; l += R) tilesteps<W, G, R, C>(col, mult, l, t0, t1);
  for (; l < n; ++l) tilesteps<W, G, 1, C>(col, mult, l, t0, t1);
}

}  // namespace blockdetail

// Forward elimination with partial pivoting and back substitution of an equilibrated group
// (layout of lanesolve.h) of order n with K right-hand sides, in panels. Returns false,
// leaving s and v partly worked, when some lane's matrix is singular, as laneeliminate.
template <int W, int G, int K>
NUMPLUG_INLINE bool laneblockeliminate(double* s, double* v, std::ptrdiff_t n) {
  using namespace blockdetail;
  typedef tileshape<W, G> shape;
  const std::ptrdiff_t cs = n * G;  // from one column to the next
  // Column c of the matrix, and for c = n + k right-hand side k.
  auto col = [=](std::ptrdiff_t c) { return c < n ? s + c * cs : v + (c - n) * cs; };
  const std::ptrdiff_t columns = n + K;
  std::ptrdiff_t pivots[blockpanel][G];
  // The panel's exchanges t0 … t1−1, lane by lane in order, on the columns at cols[0 … cc−1].
  auto exchange = [&](double* const* cols, std::ptrdiff_t cc, std::ptrdiff_t j0, std::ptrdiff_t t0,
                      std::ptrdiff_t t1) {
    for (std::ptrdiff_t c = 0; c < cc; ++c) {
      double* const base = cols[c];
      for (std::ptrdiff_t t = t0; t < t1; ++t) {
        double* const hi = base + t * G;
        const std::ptrdiff_t* const pt = pivots[t - j0];
        for (int q = 0; q < G; ++q) {
          double* const lo = base + pt[q] * G + q;
          const double x = *lo;
          *lo = hi[q];
          hi[q] = x;
        }
      }
    }
  };

  for (std::ptrdiff_t j0 = 0; j0 + 1 < n; j0 += blockpanel) {
    const std::ptrdiff_t j1 = j0 + blockpanel < n - 1 ? j0 + blockpanel : n - 1;
    const double* mult[blockpanel];
    // The panel, column by column: column j takes the exchanges and steps of the panel's
    // earlier columns, then gives its own pivot step; the exchange of step j moves the
    // multipliers left of j with their rows.
    for (std::ptrdiff_t j = j0; j < j1; ++j) {
      double* const cj = col(j);
      mult[j - j0] = cj;
      {
        double* one[1] = {cj};
        exchange(one, 1, j0, j0, j);
        columnsteps<W, G, shape::rows * shape::cols / 2, 1>(one, mult, j, n, j0, j);
      }
      // The pivot of each lane, its magnitude and its row: the first largest magnitude (a
      // strictly larger one replaces, from +0, so a NaN never counts).
      lanes<W, G> w = splat<W, G>(0.0), p = splat<W, G>(double(j)), pivot = load<W, G>(cj + j * G);
      for (std::ptrdiff_t r = j; r < n; ++r) {
        const lanes<W, G> e = load<W, G>(cj + r * G), a = magnitude(e);
        p = pickgreater(a, w, splat<W, G>(double(r)), p);
        pivot = pickgreater(a, w, e, pivot);
        w = larger(a, w);
      }
      if (anyzero(w)) return false;
      // The multipliers, each entry below the pivot divided by it, taken before the exchange:
      // the pivot row's entry then receives row j's, and row j the pivot. An entry is the
      // same division either way; the pivot row's own quotient is dropped.
      const lanes<W, G> first = load<W, G>(cj + j * G) / pivot;
      for (std::ptrdiff_t l = j + 1; l < n; ++l) store(cj + l * G, load<W, G>(cj + l * G) / pivot);
      store(cj + j * G, pivot);
      double pd[G], fd[G];
      std::memcpy(pd, p.e, sizeof pd);
      std::memcpy(fd, first.e, sizeof fd);
      for (std::ptrdiff_t q = 0; q < G; ++q) {
        const std::ptrdiff_t pq = static_cast<std::ptrdiff_t>(pd[q]);
        pivots[j - j0][q] = pq;
        if (pq != j) cj[pq * G + q] = fd[q];
      }
      if (j > j0) {
        double* left[blockpanel];
        for (std::ptrdiff_t c = j0; c < j; ++c) left[c - j0] = col(c);
        exchange(left, j - j0, j0, j, j + 1);
      }
    }

    // The columns right of the panel and the right-hand sides, shape::cols at a time: the
    // panel's exchanges (one block ahead of its steps, so that the exchanged entries have
    // left the store queue when the steps read them), then its steps.
    double* cols[2][shape::cols];
    std::ptrdiff_t counts[2] = {0, 0};
    auto take = [&](int slot, std::ptrdiff_t c0) {
      const std::ptrdiff_t cc = c0 + shape::cols <= columns ? shape::cols : columns - c0;
      counts[slot] = cc > 0 ? cc : 0;
      for (std::ptrdiff_t c = 0; c < cc; ++c) cols[slot][c] = col(c0 + c);
      exchange(cols[slot], counts[slot], j0, j0, j1);
    };
    take(0, j1);
    int slot = 0;
    for (std::ptrdiff_t c0 = j1; c0 < columns; c0 += shape::cols, slot ^= 1) {
      take(slot ^ 1, c0 + shape::cols);
      const std::ptrdiff_t cc = counts[slot];
      if (cc == shape::cols) {
        columnsteps<W, G, shape::rows, shape::cols>(cols[slot], mult, j1, n, j0, j1);
      } else {
        for (std::ptrdiff_t c = 0; c < cc; ++c)
          columnsteps<W, G, shape::rows, 1>(cols[slot] + c, mult, j1, n, j0, j1);
      }
    }
  }

  for (int k = 0; k < K; ++k) {
    double* const x = v + k * cs;
    for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
      lanes<W, G> acc = load<W, G>(x + i * G);
      for (std::ptrdiff_t c = i + 1; c < n; ++c)
        acc = acc - load<W, G>(s + i * G + c * cs) * load<W, G>(x + c * G);
      store(x + i * G, acc / load<W, G>(s + i * G + i * cs));
    }
  }
  return true;
}

}  // namespace numplug

#endif
