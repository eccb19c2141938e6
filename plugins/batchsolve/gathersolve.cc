#include "plugins/batchsolve/gathersolve.h"

#include <cstring>

#include "shared/groupsolve.h"
#include "shared/pivotsolve.h"

namespace numplug {

namespace {

// batchsolve's problems for the group solver: problem i is A_i·x_i = b_i in batch layout.
struct gathered {
  const double* b;
  const double* a;
  double* x;
  std::ptrdiff_t m;

  static constexpr int rhs = 1;
  static constexpr int side = 0;
  // The groups of its fixed orders: formrule.h.
  static constexpr solverclass form{solverkind::gathered, rhs};
  static constexpr bool panels = true;

  // Each matrix entry is read from the batch and divided by its row's scale on its way
  // into the group, each right-hand side likewise.
  template <int W, int G, int N>
  NUMPLUG_INLINE void fill(double* s, double* v, double*, std::ptrdiff_t norder, std::ptrdiff_t i) const {
    const std::ptrdiff_t n = N > 0 ? N : norder;
    const std::ptrdiff_t step = m * n;  // from one column of A_i to the next
    const double* const a = this->a;
    const double* const b = this->b;
    const std::ptrdiff_t m = this->m;
    NUMPLUG_UNROLL16
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      const double* row = a + i + r * m;
      const lanes<W, G> rhs = load<W, G>(b + i + r * m);
      laneequilibrate<W, G, N, 1>(
          s, v, n, r, [=](std::ptrdiff_t c) { return load<W, G>(row + c * step); }, [=](int) { return rhs; });
    }
  }

  void accept(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t lane, std::ptrdiff_t n, const double* v,
              const double*, std::ptrdiff_t g) const {
    for (std::ptrdiff_t j = 0; j < n; ++j)
      std::memcpy(x + i + j * m, v + j * g + lane, count * sizeof(double));
  }

  void solveone(std::ptrdiff_t i, std::ptrdiff_t n, double* g, double* v) const {
    const std::ptrdiff_t nn = n * n;
    for (std::ptrdiff_t j = 0; j < n; ++j) v[j] = b[i + j * m];
    for (std::ptrdiff_t t = 0; t < nn; ++t) g[t] = a[i + t * m];
    pivotsolvework(g, v, n, 1);
    for (std::ptrdiff_t j = 0; j < n; ++j) x[i + j * m] = v[j];
  }

  NUMPLUG_INLINE void prefetch(std::ptrdiff_t i, std::ptrdiff_t n) const {
    for (std::ptrdiff_t t = 0; t < n * n; ++t) numplug::prefetch(a + i + t * m);
    for (std::ptrdiff_t j = 0; j < n; ++j) numplug::prefetch(b + i + j * m);
    for (std::ptrdiff_t j = 0; j < n; ++j) numplug::prefetch(x + i + j * m);
  }

  static std::size_t padsize(std::ptrdiff_t n, std::ptrdiff_t g) { return g * n * (n + 1); }
  // Problems i … i+count−1 as a batch of g, the rest identity systems with b = 0.
  gathered pad(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t g,
               double* room) const {
    double* pa = room;
    double* pb = room + g * n * n;
    padmatrix(pa, a, m, i, count, n, g);
    padvalues(pb, b, m, i, count, n, g, 0.0);
    return gathered{pb, pa, nullptr, g};
  }
  // Problems i … i+count−1 in groups of g, group k a batch of g as pad makes it, from
  // room + k·padsize(n, g): read there as problem k·padsize(n, g) of a batch of g.
  gathered panel(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t g,
                 double* room) const {
    const std::ptrdiff_t block = static_cast<std::ptrdiff_t>(padsize(n, g));
    double* pa = room;
    double* pb = room + g * n * n;
    padmatrix<true, true>(pa, a, m, i, count, n, g, block);
    padvalues<true>(pb, b, m, i, count, n, g, 0.0, block);
    return gathered{pb, pa, nullptr, g};
  }
};

}  // namespace

void gathersolve(const double* b, const double* a, double* x, std::ptrdiff_t m, std::ptrdiff_t n) {
  gathersolvewith(0, b, a, x, m, n);
}

void gathersolvewith(int width, const double* b, const double* a, double* x, std::ptrdiff_t m,
                     std::ptrdiff_t n) {
  groupsolve(width, gathered{b, a, x, m}, m, n);
}

}  // namespace numplug
