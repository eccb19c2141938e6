// pagesolve's pages for the group solver (groupsolve.h): how a group of pages is read from
// the stack into vector lanes and its solutions written back, for R right-hand sides per pass.
#ifndef NUMPLUG_PAGESOLVE_STACKPAGED_H
#define NUMPLUG_PAGESOLVE_STACKPAGED_H

#include <cstddef>
#include <cstring>
#include <utility>

#include "shared/groupsolve.h"
#include "shared/laneshuffle.h"
#include "shared/pivotsolve.h"

namespace numplug {

// What one pass of the group solver over a stack reads and writes: right-hand sides
// q … q+R−1 of every page, R given by the pass.
struct stackpass {
  const double* a;
  const double* b;
  double* x;
  std::ptrdiff_t k;      // right-hand sides per page (columns of B and of X)
  std::ptrdiff_t bpage;  // from one page of B to the next: n·k, or 0 for a page shared by all
  std::ptrdiff_t q;      // the first right-hand side of this pass
  double* g;             // n·n and
  double* w;             // n·k of scratch for a page solved alone
  int width;             // the lane width the groups run at (lanewidth)
};

// The passes with two and with three right-hand sides, each built in a file of its own, so
// that the three forms compile side by side (stacksolve.cc builds the pass with one).
void solvetwo(const stackpass& p, std::ptrdiff_t m, std::ptrdiff_t n);
void solvethree(const stackpass& p, std::ptrdiff_t m, std::ptrdiff_t n);

// What follows has internal linkage in every file that builds a pass: the compiler then
// inlines the group solver's functions called once into their callers. With external
// linkage the same code measured 1.3 to 1.5 times slower at orders 5 to 8.
namespace {

// pagesolve's problems for the group solver, R right-hand sides at a time: problem i is
// A_i·X = columns q … q+R−1 of B_i, solved with one elimination of A_i for the R columns.
// Component r of column q + j is right-hand side j of the group (v[(r + j·n)·G + lane]), and
// the R columns of a page follow each other in B and in X: they are c = n·R doubles from
// b + i·bpage + q·n, a page of B whole where R = k.
template <int R>
struct paged : stackpass {
  static constexpr int rhs = R;
  static constexpr int side = 0;
  // The groups of its fixed orders: formrule.h.
  static constexpr solverclass form{solverkind::paged, R};
  static constexpr bool panels = false;  // a group's pages are one run of the stack already

  // Whether the fill at width w and order n puts the pages of a group into its lanes in the
  // crossed order of crossedfill (each lane is a problem of its own, so the order changes no
  // bit); accept then reads them back by slot. Else page p of a group is in lane p.
  static constexpr bool crossed(int w, int n) {
    return NUMPLUG_DISPATCH_AVX512 && w == 8 && n == 2 && R == 1;
  }
  static constexpr std::ptrdiff_t slot(std::ptrdiff_t p) { return (p & ~7) + (p & 3) * 2 + (p & 4) / 4; }

  // laneequilibrate's row r for the W lanes of pass l of the group (vector l of each
  // value): the row's largest magnitude (strictly larger replaces, from +0) divides each
  // entry into s and each right-hand side into v, lane for lane as there.
  template <int W, int G, int N>
  static NUMPLUG_INLINE void equilibratepass(double* s, double* v, int r, const lanes<W, G>* entry,
                                             const lanes<W, G>* right, int l) {
    lanes<W, W> w = splat<W, W>(0.0), e[N], rhs;
    for (int c = 0; c < N; ++c) {
      e[c].e[0] = entry[r + c * N].e[l];
      w = larger(magnitude(e[c]), w);
    }
    for (int c = 0; c < N; ++c) store(s + (r + c * N) * G, e[c] / w);
    for (int j = 0; j < R; ++j) {
      rhs.e[0] = right[r + j * N].e[l];
      store(v + (r + j * N) * G, rhs / w);
    }
  }

  // The G pages of a group follow each other in the stack, G·n·n contiguous doubles. They
  // are transposed into the group (entry e of page l to s[e·G + l]), and the right-hand
  // sides likewise into v; the rows are then equilibrated in place with whole-vector reads,
  // laneequilibrate rewriting each entry after reading it. With the order fixed and
  // vectors to hand, W pages at a time go through the shuffles above.
  template <int W, int G, int N>
  NUMPLUG_INLINE void fill(double* s, double* v, double*, std::ptrdiff_t norder, std::ptrdiff_t i) const {
    const std::ptrdiff_t n = N > 0 ? N : norder;
    const std::ptrdiff_t nn = n * n;
    const double* const page = a + i * nn;
    const double* const bq = b + i * bpage + q * n;
    if constexpr (N > 0 && W > 1 && NUMPLUG_LANES_VECTOR) {
#if NUMPLUG_LANES_VECTOR
      // The group's entries and right-hand sides held as values, W pages per pass, and
      // handed to laneequilibrate from there. Up to order 6 at 8 lanes each pass's rows are
      // equilibrated as soon as its pages are in (the same operations, lane for lane, one
      // vector of the group at a time), which keeps fewer of them in registers at once.
      constexpr int V = G / W;
      constexpr bool bypass = W == 8 && N <= 6;
      // right starts zeroed: every path below fills it, but not in a way the compiler can
      // follow across the cases of bpage.
      lanes<W, G> entry[N * N], right[N * R] = {};
      NUMPLUG_UNROLL16
      for (int l = 0; l < V; ++l) {
        if (bpage == 0)
          for (int e = 0; e < N * R; ++e) right[e].e[l] = bq[e] - vec<W>{};
#if NUMPLUG_DISPATCH_AVX512
        if constexpr (crossed(W, N)) {
          crossedfill(&entry[0].e[l], V, page + l * W * nn);
          if (bpage == N) {
            crossedright(&right[0].e[l], V, bq + l * W * bpage);
          } else if (bpage != 0) {
            for (int p = 0; p < W; ++p)
              for (int r = 0; r < N; ++r) right[r].e[l][slot(p)] = bq[(l * W + p) * bpage + r];
          }
        } else
#endif
        {
          gatherrows<W, N * N>(&entry[0].e[l], V, page + l * W * nn, nn);
          if (bpage != 0) gatherrows<W, N * R>(&right[0].e[l], V, bq + l * W * bpage, bpage);
        }
        if constexpr (bypass) {
          NUMPLUG_UNROLL16
          for (int r = 0; r < N; ++r) equilibratepass<W, G, N>(s + l * W, v + l * W, r, entry, right, l);
        }
      }
      if constexpr (!bypass) {
        NUMPLUG_UNROLL16
        for (int r = 0; r < N; ++r)
          laneequilibrate<W, G, N, R>(
              s, v, n, r, [&](std::ptrdiff_t c) { return entry[r + c * N]; },
              [&](int j) { return right[r + j * N]; });
      }
#endif
    } else {
      // Small pages are read one after the other, larger ones entry by entry across the
      // group, which measured faster for each.
      if (n <= 5) {
        for (std::ptrdiff_t l = 0; l < G; ++l) {
          const double* const pl = page + l * nn;
          NUMPLUG_UNROLL16
          for (std::ptrdiff_t e = 0; e < nn; ++e) s[e * G + l] = pl[e];
        }
      } else {
        for (std::ptrdiff_t e = 0; e < nn; ++e) NUMPLUG_UNROLL16
        for (std::ptrdiff_t l = 0; l < G; ++l) s[e * G + l] = page[l * nn + e];
      }
      for (std::ptrdiff_t l = 0; l < G; ++l) NUMPLUG_UNROLL16
      for (std::ptrdiff_t e = 0; e < n * R; ++e) v[e * G + l] = bq[l * bpage + e];
      NUMPLUG_UNROLL16
      for (std::ptrdiff_t r = 0; r < n; ++r)
        laneequilibrate<W, G, N, R>(
            s, v, n, r, [=](std::ptrdiff_t c) { return load<W, G>(s + (r + c * n) * G); },
            [=](int j) { return load<W, G>(v + (r + j * n) * G); });
    }
  }

  // Lane lane + l of row e of v (gl lanes) is entry e of the solutions of page i + l (its R
  // columns one after the other). With vectors, two pages at a time: their entries e and
  // e + 1 read as two pairs of lanes, crossed over, and written as a pair into each page.
  // (Read one lane at a time, shortly after the group solver wrote v with wide vectors, each
  // read waits on those writes.) The count fixed where it is small, so that the loop over
  // the entries unrolls.
  void accept(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t lane, std::ptrdiff_t n, const double* vg,
              const double*, std::ptrdiff_t gl) const {
    const std::ptrdiff_t c = n * R, nk = n * k;
    double* const xq = x + i * nk + q * n;
    const double* const v = vg + lane;
    std::ptrdiff_t l = 0;
#if NUMPLUG_DISPATCH_AVX512
    // Whole groups of 8 lanes only: a group of 4 (the orders the 4-wide form takes at 8 lanes)
    // has no 8 pages to store.
    if (width == 8 && gl % 8 == 0 && k == R && lane == 0 && count == gl && c >= 2 && (R > 1 || n <= 7)) {
      lanetarget<8>::run<scatterform>(xq, v, gl, c, crossed(width, n));
      return;
    }
#endif
    if (crossed(width, n)) {
      for (; l < count; ++l)
        for (std::ptrdiff_t r = 0; r < n; ++r) xq[l * nk + r] = vg[r * gl + slot(lane + l)];
      return;
    }
#if NUMPLUG_LANES_VECTOR
    switch (n) {
      case 2: l = acceptpairs<2 * R>(xq, count, v, gl, nk); break;
      case 3: l = acceptpairs<3 * R>(xq, count, v, gl, nk); break;
      case 4: l = acceptpairs<4 * R>(xq, count, v, gl, nk); break;
      default: l = acceptpairs<0>(xq, count, v, gl, nk, c); break;
    }
#endif
    for (; l < count; ++l)
      for (std::ptrdiff_t e = 0; e < c; ++e) xq[l * nk + e] = v[e * gl + l];
  }
#if NUMPLUG_LANES_VECTOR
  // The pages 0 … 2·⌊count/2⌋ − 1 of the group stored, C entries each (c where C = 0), from
  // one page to the next nk doubles; returns how many.
  template <int C>
  static NUMPLUG_INLINE std::ptrdiff_t acceptpairs(double* xq, std::ptrdiff_t count, const double* v,
                                                   std::ptrdiff_t gl, std::ptrdiff_t nk,
                                                   std::ptrdiff_t cr = C) {
    const std::ptrdiff_t c = C > 0 ? C : cr;
    std::ptrdiff_t l = 0;
    for (; l + 2 <= count; l += 2) {
      double* const p0 = xq + l * nk;
      double* const p1 = p0 + nk;
      std::ptrdiff_t e = 0;
      for (; e + 2 <= c; e += 2) {
        const vec<2> u = loadvec<2>(v + e * gl + l), w = loadvec<2>(v + (e + 1) * gl + l);
        storevec<2>(p0 + e, __builtin_shufflevector(u, w, 0, 2));
        storevec<2>(p1 + e, __builtin_shufflevector(u, w, 1, 3));
      }
      if (e < c) {
        p0[e] = v[e * gl + l];
        p1[e] = v[e * gl + l + 1];
      }
    }
    return l;
  }
#endif

  // Page i with all k right-hand sides, in the first pass; the later passes hand back the
  // same pages (which pages go alone depends on the matrices and the count alone), already
  // solved whole.
  void solveone(std::ptrdiff_t i, std::ptrdiff_t n, double*, double*) const {
    if (q == 0) solvepage(i, n);
  }

  void solvepage(std::ptrdiff_t i, std::ptrdiff_t n) const {
    const std::ptrdiff_t nn = n * n, nk = n * k;
    std::memcpy(g, a + i * nn, nn * sizeof(double));
    if (nk > 0) std::memcpy(w, b + i * bpage, nk * sizeof(double));
    pivotsolvework(g, w, n, k);
    if (nk > 0) std::memcpy(x + i * nk, w, nk * sizeof(double));
  }

  // The pages are read in order; the lines of the 8 pages from page i on are asked for all
  // the same, with their right-hand sides and solutions (a hint past the end of an array
  // reads nothing). At order 2 the processor's own prefetch keeps up with the few lines a
  // group reads, and the hints measured slower, in the cache and out of it.
  NUMPLUG_INLINE void prefetch(std::ptrdiff_t i, std::ptrdiff_t n) const {
    if (n <= 2) return;
    const std::ptrdiff_t nn = n * n;
    for (std::ptrdiff_t t = 0; t < 8 * nn; t += 8) numplug::prefetch(a + i * nn + t);
    if (bpage > 0)
      for (std::ptrdiff_t t = 0; t < 8 * bpage; t += 8) numplug::prefetch(b + i * bpage + t);
    for (std::ptrdiff_t t = 0; t < 8 * n * k; t += 8) numplug::prefetch(x + i * n * k + t);
  }

  static std::size_t padsize(std::ptrdiff_t n, std::ptrdiff_t gl) { return gl * n * (n + R); }
  // Pages i … i+count−1 with their right-hand sides q … q+R−1 as a stack of gl pages, the
  // rest identity pages with right-hand sides 0.
  paged pad(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t gl, double* room) const {
    const std::ptrdiff_t nn = n * n, c = n * R;
    double* pa = room;
    double* pb = room + gl * nn;
    std::memcpy(pa, a + i * nn, count * nn * sizeof(double));
    for (std::ptrdiff_t l = count; l < gl; ++l)
      for (std::ptrdiff_t e = 0; e < nn; ++e) pa[l * nn + e] = e % (n + 1) == 0 ? 1.0 : 0.0;
    for (std::ptrdiff_t l = 0; l < gl; ++l)
      for (std::ptrdiff_t e = 0; e < c; ++e) pb[l * c + e] = l < count ? b[(i + l) * bpage + q * n + e] : 0.0;
    return paged{{pa, pb, nullptr, R, c, 0, nullptr, nullptr, width}};
  }
};

// accept reads order 2 at 8 lanes in the crossed order, which only the fixed order's fill
// writes.
static_assert(!paged<1>::crossed(8, 2) || fixedorders(8) >= 2, "order 2 at 8 lanes is a fixed order");

// One pass over the stack with R right-hand sides per page.
template <int R>
void solvepass(const stackpass& p, std::ptrdiff_t m, std::ptrdiff_t n) {
  groupsolve(p.width, paged<R>{p}, m, n);
}

}  // namespace
}  // namespace numplug

#endif
