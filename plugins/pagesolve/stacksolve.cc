#include "plugins/pagesolve/stacksolve.h"

#include <algorithm>

#include "host/kernelhost.h"  // scratch (mxCalloc, mxFree)
#include "plugins/pagesolve/stackpaged.h"
#include "shared/lanewidth.h"

namespace numplug {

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
    const paged<1> p{{a, b, x, 0, bpage, 0, g, w, 0}};
    for (std::ptrdiff_t i = 0; i < m; ++i) p.solvepage(i, n);
  } else {
    // Up to three right-hand sides share one elimination of each page: passes of three
    // columns, the last pass the one or two left.
    const int lanes = lanewidth(width);
    for (std::ptrdiff_t q = 0; q < k; q += 3) {
      const stackpass p{a, b, x, k, bpage, q, g, w, lanes};
      switch (std::min<std::ptrdiff_t>(k - q, 3)) {
        case 1: solvepass<1>(p, m, n); break;
        case 2: solvetwo(p, m, n); break;
        default: solvethree(p, m, n); break;
      }
    }
  }
  mxFree(w);
  mxFree(g);
}

}  // namespace numplug
