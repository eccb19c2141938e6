#include "plugins/pagesolve/stacksolve.h"

#include <cstring>

#include "host/kernelhost.h"  // scratch (mxCalloc, mxFree)
#include "shared/groupsolve.h"
#include "shared/pivotsolve.h"

namespace numplug {

namespace {

// pagesolve's problems for the group solver, one right-hand side q at a time: problem i is
// A_i·x = column q of B_i.
struct paged {
  const double* a;
  const double* b;
  double* x;
  std::ptrdiff_t k;      // right-hand sides per page (columns of B and of X)
  std::ptrdiff_t bpage;  // from one page of B to the next: n·k, or 0 for a page shared by all
  std::ptrdiff_t q;      // the right-hand side of this pass
  double* g;             // n·n and
  double* w;             // n·k of scratch for a page solved alone

  static constexpr int rhs = 1;
  static constexpr int side = 0;
  static constexpr int group(int w, int n) { return w == 8 && n <= 5 ? 16 : 8; }

  // The G pages of a group follow each other in the stack, G·n·n contiguous doubles. They
  // are first transposed into the group (entry e of page l to s[e·G + l]), and each
  // right-hand side likewise into v; the rows are then equilibrated in place with
  // whole-vector reads, laneequilibrate rewriting each entry after reading it. (Assembling
  // each vector from G scalar reads instead would make every vector read wait on the
  // scalar writes before it.) Small pages are read one after the other, larger ones entry
  // by entry across the group, which measured faster for each.
  template <int W, int G, int N>
  NUMPLUG_INLINE void fill(double* s, double* v, double*, std::ptrdiff_t norder, std::ptrdiff_t i) const {
    const std::ptrdiff_t n = N > 0 ? N : norder;
    const std::ptrdiff_t nn = n * n;
    const double* const page = a + i * nn;
    const double* const bq = b + i * bpage + q * n;
    if (n <= 5) {
      for (std::ptrdiff_t l = 0; l < G; ++l) {
        const double* const pl = page + l * nn;
#pragma GCC unroll 16
        for (std::ptrdiff_t e = 0; e < nn; ++e) s[e * G + l] = pl[e];
      }
    } else {
      for (std::ptrdiff_t e = 0; e < nn; ++e)
#pragma GCC unroll 16
        for (std::ptrdiff_t l = 0; l < G; ++l) s[e * G + l] = page[l * nn + e];
    }
    for (std::ptrdiff_t l = 0; l < G; ++l)
#pragma GCC unroll 16
      for (std::ptrdiff_t r = 0; r < n; ++r) v[r * G + l] = bq[l * bpage + r];
#pragma GCC unroll 16
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      const lanes<W, G> rhs = load<W, G>(v + r * G);
      laneequilibrate<W, G, N, 1>(s, v, n, r, [=](std::ptrdiff_t c) { return load<W, G>(s + (r + c * n) * G); },
                                  [=](int) { return rhs; });
    }
  }

  void accept(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t lane, std::ptrdiff_t n, const double* v,
              const double*, std::ptrdiff_t gl) const {
    const std::ptrdiff_t nk = n * k;
    for (std::ptrdiff_t l = 0; l < count; ++l)
      for (std::ptrdiff_t r = 0; r < n; ++r) x[(i + l) * nk + q * n + r] = v[r * gl + lane + l];
  }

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

  // The pages are read in order, which the hardware prefetcher follows.
  void prefetch(std::ptrdiff_t, std::ptrdiff_t) const {}

  static std::size_t padsize(std::ptrdiff_t n, std::ptrdiff_t gl) { return gl * n * (n + 1); }
  // Pages i … i+count−1 with their right-hand sides q as a stack of gl pages, the rest
  // identity pages with right-hand side 0.
  paged pad(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t gl, double* room) const {
    const std::ptrdiff_t nn = n * n;
    double* pa = room;
    double* pb = room + gl * nn;
    std::memcpy(pa, a + i * nn, count * nn * sizeof(double));
    for (std::ptrdiff_t l = count; l < gl; ++l)
      for (std::ptrdiff_t e = 0; e < nn; ++e) pa[l * nn + e] = e % (n + 1) == 0 ? 1.0 : 0.0;
    for (std::ptrdiff_t l = 0; l < gl; ++l)
      for (std::ptrdiff_t r = 0; r < n; ++r) pb[l * n + r] = l < count ? b[(i + l) * bpage + q * n + r] : 0.0;
    return paged{pa, pb, nullptr, 1, n, 0, nullptr, nullptr};
  }
};

}  // namespace

void stacksolve(const double* a, const double* b, double* x, std::ptrdiff_t m, std::ptrdiff_t n,
                std::ptrdiff_t k, bool shared) {
  stacksolvewith(0, a, b, x, m, n, k, shared);
}

void stacksolvewith(int width, const double* a, const double* b, double* x, std::ptrdiff_t m,
                    std::ptrdiff_t n, std::ptrdiff_t k, bool shared) {
  const std::ptrdiff_t bpage = shared ? 0 : n * k;
  // The scratch of a page solved alone. n·n and n·k fit: they are the element counts of a
  // page of A and of B.
  double* g = scratch<double>(n * n);
  double* w = scratch<double>(n * k);
  if (k == 0) {
    // Without right-hand sides every page goes alone: it is still eliminated, and warns when
    // singular, as pivotsolvework does.
    const paged p{a, b, x, 0, bpage, 0, g, w};
    for (std::ptrdiff_t i = 0; i < m; ++i) p.solvepage(i, n);
  } else {
    for (std::ptrdiff_t q = 0; q < k; ++q) groupsolve(width, paged{a, b, x, k, bpage, q, g, w}, m, n);
  }
  mxFree(w);
  mxFree(g);
}

}  // namespace numplug
