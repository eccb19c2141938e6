#include "shared/boundsystem.h"

#include <cstring>

#include "host/kernelhost.h"  // mxGetInf

#include "shared/groupsolve.h"
#include "shared/pivotsolve.h"

namespace numplug {

void boundsystem(const boundbatch& b, std::ptrdiff_t i, double* msys, double* v) {
  const std::ptrdiff_t m = b.m, n = b.n;
  const double *fx = b.fx, *jac = b.jac, *x = b.x, *xl = b.xl, *xu = b.xu;
  const std::ptrdiff_t nn = n * n;
  const std::ptrdiff_t mn = m * n;
  for (std::ptrdiff_t t = 0; t < nn; ++t) msys[t] = 0.0;
  for (std::ptrdiff_t j = 0; j < n; ++j) {
    const std::ptrdiff_t p = i + j * m;
    if (boundclip(fx[p], x[p], xl[p], xu[p], &v[j]) != boundfree) {
      msys[j + j * n] = -1.0;
    } else {
      for (std::ptrdiff_t k = 0; k < n; ++k) msys[j + k * n] = jac[p + k * mn];
    }
  }
}

namespace {

// boxstep's and boxclip's problems for the group solver: problem i is the bounded Newton
// system of boundsystem, solved into row i of out (negated when `negate`); when clipped
// is given, the clipped values go there too.
struct bounded {
  const double* fx;
  const double* jac;
  const double* x;
  const double* xl;
  const double* xu;
  double* clipped;
  double* out;
  bool negate;
  std::ptrdiff_t m;

  static constexpr int rhs = 1;
  static constexpr int side = 1;  // the clipped values, for clipped
  // The groups of its fixed orders: formrule.h.
  static constexpr solverclass form{solverkind::bounded, rhs};
  static constexpr bool panels = true;

  // Row r of each lane's system is what boundsystem makes of it: the Jacobian row r for a
  // free component, −1 on the diagonal and 0 elsewhere for one at a bound; the rows are
  // equilibrated on their way into the group as pivotsolvework does, a bound row by its
  // scale 1. Every lane reads its Jacobian row, also where the component sits at a bound:
  // the read is within the batch and no value of it reaches a result.
  //
  // Up to order 4 and at the orders of run time the row is read and its largest magnitude
  // taken as for a free row in every lane, and the bound rows are picked only once the
  // entries are divided: a bound row's entries over its scale 1 are themselves, so every
  // lane gets laneequilibrate's bits from plain loads. Selected as they are read (the
  // fixed orders 5 to 16, where the late pick measured 1.4 to 1.8 times slower), GCC makes
  // each entry a masked load, which at order 20 measured 1.06 to 1.14 times slower. When
  // clipped is given, the clipped values are kept beside the solutions until the solve has
  // succeeded: clipped may be fx itself, which a group solved again problem by problem
  // must still find unclipped.
  //
  // Up to order 4 the rows are built from a copy of the description held in this frame:
  // GCC then keeps the arrays in registers (from the members it reads them again after
  // every store). Above it that form keeps more alive than the registers hold and spills.
  template <int W, int G, int N>
  NUMPLUG_INLINE void fill(double* s, double* v, double* kept, std::ptrdiff_t norder,
                           std::ptrdiff_t i) const {
    if (N > 0 && N <= 4) {
      const bounded held = *this;
      held.rows<W, G, N>(s, v, kept, norder, i);
    } else {
      rows<W, G, N>(s, v, kept, norder, i);
    }
  }
  template <int W, int G, int N>
  NUMPLUG_INLINE void rows(double* s, double* v, double* kept, std::ptrdiff_t norder,
                           std::ptrdiff_t i) const {
    const std::ptrdiff_t n = N > 0 ? N : norder;
    const std::ptrdiff_t m = this->m;
    const std::ptrdiff_t step = m * n;  // from one column of a Jacobian to the next
    double* const park = clipped ? kept : nullptr;
    NUMPLUG_UNROLL16
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      const std::ptrdiff_t p = i + r * m;
      const lanes<W, G> f = load<W, G>(fx + p), at = load<W, G>(x + p);
      const lanes<W, G> dl = load<W, G>(xl + p) - at, du = load<W, G>(xu + p) - at;
      // boundclip lane by lane: lower where f > xl − x fails (NaN included), else upper
      // where f ≥ xu − x, else free.
      const lanes<W, G> phi = pickbetween(f, dl, du, f, pickgreater(f, dl, du, dl));
      if (park) store(park + r * G, phi);
      const double* row = jac + p;
      if (N == 0 || N <= 4) {
        lanes<W, G> w = splat<W, G>(0.0);
        NUMPLUG_UNROLL16
        for (std::ptrdiff_t c = 0; c < n; ++c) {
          const lanes<W, G> e = load<W, G>(row + c * step);
          store(s + (r + c * n) * G, e);
          w = larger(magnitude(e), w);
        }
        w = pickbetween(f, dl, du, w, splat<W, G>(1.0));
        NUMPLUG_UNROLL16
        for (std::ptrdiff_t c = 0; c < n; ++c) {
          double* const to = s + (r + c * n) * G;
          store(to, pickbetween(f, dl, du, load<W, G>(to) / w, splat<W, G>(c == r ? -1.0 : 0.0)));
        }
        store(v + r * G, phi / w);
      } else {
        laneequilibrate<W, G, N, 1>(
            s, v, n, r,
            [=](std::ptrdiff_t c) {
              const lanes<W, G> bound = splat<W, G>(c == r ? -1.0 : 0.0);
              return pickbetween(f, dl, du, load<W, G>(row + c * step), bound);
            },
            [=](int) { return phi; });
      }
    }
  }

  void accept(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t lane, std::ptrdiff_t n, const double* v,
              const double* kept, std::ptrdiff_t g) const {
    for (std::ptrdiff_t j = 0; j < n; ++j) {
      const std::ptrdiff_t p = i + j * m;
      const double* d = v + j * g + lane;
      if (clipped) std::memcpy(clipped + p, kept + j * g + lane, count * sizeof(double));
      if (negate) {
        for (std::ptrdiff_t q = 0; q < count; ++q) out[p + q] = -d[q];
      } else {
        std::memcpy(out + p, d, count * sizeof(double));
      }
    }
  }

  // Problem i alone: boundsystem, then pivotsolvework on the scratch.
  void solveone(std::ptrdiff_t i, std::ptrdiff_t n, double* msys, double* v) const {
    boundsystem(boundbatch{fx, jac, x, xl, xu, m, n}, i, msys, v);
    // v holds the clipped values; a free component's is its own function value, so storing
    // all of them changes only the components at a bound.
    if (clipped)
      for (std::ptrdiff_t j = 0; j < n; ++j) clipped[i + j * m] = v[j];
    pivotsolvework(msys, v, n, 1);
    for (std::ptrdiff_t j = 0; j < n; ++j) out[i + j * m] = negate ? -v[j] : v[j];
  }

  // The Jacobian's n·n streams being more than the hardware follows, the entries of the
  // problems from i on are asked for ahead of their group.
  NUMPLUG_INLINE void prefetch(std::ptrdiff_t i, std::ptrdiff_t n) const {
    for (std::ptrdiff_t t = 0; t < n * n; ++t) numplug::prefetch(jac + i + t * m);
    for (std::ptrdiff_t j = 0; j < n; ++j) {
      const std::ptrdiff_t p = i + j * m;
      numplug::prefetch(fx + p);
      numplug::prefetch(x + p);
      numplug::prefetch(xl + p);
      numplug::prefetch(xu + p);
      numplug::prefetch(out + p);
    }
  }

  // Problems i … i+count−1 as a batch of g; the others have every component free with
  // function value 0 (bounds ∓Inf, x = 0) and the identity as Jacobian.
  static std::size_t padsize(std::ptrdiff_t n, std::ptrdiff_t g) { return g * n * (n + 4); }
  bounded pad(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t g,
              double* room) const {
    return panel(i, count, n, g, room);
  }
  // Problems i … i+count−1 in groups of g, group k a batch of g as pad makes it, from
  // room + k·padsize(n, g): read there as problem k·padsize(n, g) of a batch of g.
  bounded panel(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t g,
                double* room) const {
    const double inf = mxGetInf();
    const std::ptrdiff_t block = static_cast<std::ptrdiff_t>(padsize(n, g));
    double* pj = room;
    double* pv = room + g * n * n;  // fx, x, xl, xu, g·n each
    padmatrix<true>(pj, jac, m, i, count, n, g, block);
    const double* from[] = {fx, x, xl, xu};
    const double fillers[] = {0.0, 0.0, -inf, inf};
    for (int k = 0; k < 4; ++k) padvalues(pv + k * n * g, from[k], m, i, count, n, g, fillers[k], block);
    const std::ptrdiff_t gn = g * n;
    return bounded{pv, pj, pv + gn, pv + 2 * gn, pv + 3 * gn, clipped ? pv : nullptr, nullptr, negate, g};
  }
};

}  // namespace

void boundsolve(int width, const boundbatch& b, double* d) {
  groupsolve(width, bounded{b.fx, b.jac, b.x, b.xl, b.xu, nullptr, d, false, b.m}, b.m, b.n);
}

void boundnewton(int width, const boundbatch& b, double* clipped, double* s) {
  groupsolve(width, bounded{b.fx, b.jac, b.x, b.xl, b.xu, clipped, s, true, b.m}, b.m, b.n);
}

}  // namespace numplug
