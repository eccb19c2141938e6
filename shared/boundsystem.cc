#include "boundsystem.h"

#include <cstring>

#include "lanesolve.h"
#include "pivotsolve.h"

void boundsystem(std::ptrdiff_t i, std::ptrdiff_t m, std::ptrdiff_t n, const double* fx, const double* jac,
                 const double* x, const double* xl, const double* xu, double* msys, double* v) {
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

using namespace numplug;

static_assert(boundlanes == lanegroupmax, "the scratch holds the largest group");

// The systems of problems i … i+G−1 built and solved side by side. Row r of each lane's
// system is what boundsystem makes of it: the Jacobian row r for a free component, −1 on
// the diagonal and 0 elsewhere for one at a bound; the rows are equilibrated on their way
// into the group as pivotsolvework does, a bound row by its scale 1. Every lane reads its
// Jacobian row, also where the component sits at a bound and the row is then dropped by
// the select: the read is within the batch and no value of it reaches a result.
// When phiout is given, the clipped values are also stored there, in batch layout.
template <int W, int G, int N>
NUMPLUG_INLINE bool groupsolve(const double* fx, const double* jac, const double* x, const double* xl,
                               const double* xu, double* phiout, std::ptrdiff_t m, std::ptrdiff_t norder,
                               std::ptrdiff_t i, double* s, double* v) {
  const std::ptrdiff_t n = N > 0 ? N : norder;
  return lanesolvegroup<W, G, N>(s, v, n, [=](double* sw, double* vw) {
    const std::ptrdiff_t step = m * n;  // from one column of a Jacobian to the next
#pragma GCC unroll 16
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      const std::ptrdiff_t p = i + r * m;
      const lanes<W, G> f = load<W, G>(fx + p), at = load<W, G>(x + p);
      const lanes<W, G> dl = load<W, G>(xl + p) - at, du = load<W, G>(xu + p) - at;
      // boundclip lane by lane: lower where f > xl − x fails (NaN included), else upper
      // where f ≥ xu − x, else free.
      const lanes<W, G> phi = pickbetween(f, dl, du, f, pickgreater(f, dl, du, dl));
      if (phiout) store(phiout + p, phi);
      const double* row = jac + p;
      laneequilibrate<W, G, N>(sw, vw, n, r,
                               [=](std::ptrdiff_t c) {
                                 const lanes<W, G> bound = splat<W, G>(c == r ? -1.0 : 0.0);
                                 return pickbetween(f, dl, du, load<W, G>(row + c * step), bound);
                               },
                               phi);
    }
  });
}

typedef bool (*groupsolver)(const double*, const double*, const double*, const double*, const double*,
                            double*, std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t, double*, double*);

// The forms, by vector width, as in gathersolve: index N = 1 … selectexchange has the
// order fixed at compile time, index 0 takes it at run time; the wide forms take groups of
// 4 for the orders above lanegroupsmall.
// Scalar code, where the compiler has no vectors: one form for every order, which keeps
// the build small; it exchanges rows lane by lane.
bool plain(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
           double* phiout, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<1, 8, 0>(fx, jac, x, xl, xu, phiout, m, n, i, s, v);
}
bool plainwide(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
               double* phiout, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<1, 4, 0>(fx, jac, x, xl, xu, phiout, m, n, i, s, v);
}
#if NUMPLUG_LANES_VECTOR
template <int N>
bool pair(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
          double* phiout, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<2, 8, N>(fx, jac, x, xl, xu, phiout, m, n, i, s, v);
}
bool pairwide(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
              double* phiout, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<2, 4, 0>(fx, jac, x, xl, xu, phiout, m, n, i, s, v);
}
const groupsolver pairforms[] = {pair<0>, pair<1>, pair<2>, pair<3>, pair<4>, pair<5>, pair<6>, pair<7>, pair<8>};
#endif
#if NUMPLUG_LANES_AVX
template <int N>
__attribute__((target("avx"))) bool quad(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
          double* phiout, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<4, 8, N>(fx, jac, x, xl, xu, phiout, m, n, i, s, v);
}
__attribute__((target("avx"))) bool quadwide(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
              double* phiout, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<4, 4, 0>(fx, jac, x, xl, xu, phiout, m, n, i, s, v);
}
const groupsolver quadforms[] = {quad<0>, quad<1>, quad<2>, quad<3>, quad<4>, quad<5>, quad<6>, quad<7>, quad<8>};
#endif
// In 8-wide lanes the groups of 16 gain only up to order 3 here: building the bounded
// rows takes registers that the elimination of a larger group of 16 then lacks.
constexpr int boxgroup(int n) { return n >= 1 && n <= 3 ? 16 : 8; }
#if NUMPLUG_LANES_AVX512
template <int N>
__attribute__((target("avx512f"), flatten)) bool octa(const double* fx, const double* jac, const double* x,
                                                      const double* xl, const double* xu, double* phiout,
                                                      std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i, double* s, double* v) {
  return groupsolve<8, boxgroup(N), N>(fx, jac, x, xl, xu, phiout, m, n, i, s, v);
}
const groupsolver octaforms[] = {octa<0>, octa<1>, octa<2>, octa<3>, octa<4>, octa<5>, octa<6>, octa<7>, octa<8>};
#endif

groupsolver choose(int width, std::ptrdiff_t n, std::ptrdiff_t* group) {
  const bool small = n <= lanegroupsmall;
  const std::ptrdiff_t fixed = n <= selectexchange ? n : 0;
  const int w = lanewidth(width);
  *group = w == 8 && small ? boxgroup(static_cast<int>(n)) : lanegroup(w, n);
  switch (w) {
#if NUMPLUG_LANES_AVX512
    case 8: return small ? octaforms[fixed] : quadwide;
#endif
#if NUMPLUG_LANES_AVX
    case 4: return small ? quadforms[fixed] : quadwide;
#endif
#if NUMPLUG_LANES_VECTOR
    case 2: return small ? pairforms[fixed] : pairwide;
#endif
    default: return small ? plain : plainwide;
  }
}

// Problem i alone: boundsystem, then pivotsolvework on the scratch.
void solveone(const double* fx, const double* jac, const double* x, const double* xl, const double* xu,
              double* clipped, double* out, bool negate, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t i,
              double* msys, double* v) {
  boundsystem(i, m, n, fx, jac, x, xl, xu, msys, v);
  // v holds the clipped values; a free component's is its own function value, so storing
  // all of them changes only the components at a bound.
  if (clipped)
    for (std::ptrdiff_t j = 0; j < n; ++j) clipped[i + j * m] = v[j];
  pivotsolvework(msys, v, n, 1);
  for (std::ptrdiff_t j = 0; j < n; ++j) out[i + j * m] = negate ? -v[j] : v[j];
}

}  // namespace

void boundsolve(int width, const double* fx, const double* jac, const double* x, const double* xl,
                const double* xu, double* clipped, double* out, bool negate, std::ptrdiff_t m, std::ptrdiff_t n,
                double* msys, double* v) {
  std::ptrdiff_t group;
  const groupsolver solve = choose(width, n, &group);
  const std::ptrdiff_t nn = n * n, ahead = 4 * group;
  std::ptrdiff_t i = 0;
  for (; i + group <= m; i += group) {
    // As in gathersolve: the entries of a group a few groups ahead are requested while
    // this one is solved, the Jacobian's n·n streams being more than the hardware follows.
    if (i + ahead < m) {
      for (std::ptrdiff_t t = 0; t < nn; ++t) prefetch(jac + i + ahead + t * m);
      for (std::ptrdiff_t j = 0; j < n; ++j) {
        const std::ptrdiff_t p = i + ahead + j * m;
        prefetch(fx + p);
        prefetch(x + p);
        prefetch(xl + p);
        prefetch(xu + p);
        prefetch(out + p);
      }
    }
    // The clipped values of the group are parked in its rows of out until the solve has
    // succeeded: clipped may be fx itself, which a group solved again problem by problem
    // must still find unclipped.
    if (solve(fx, jac, x, xl, xu, clipped ? out : nullptr, m, n, i, msys, v)) {
      for (std::ptrdiff_t j = 0; j < n; ++j) {
        const std::ptrdiff_t p = i + j * m;
        const double* d = v + j * group;
        if (clipped) std::memcpy(clipped + p, out + p, group * sizeof(double));
        if (negate) {
          for (std::ptrdiff_t q = 0; q < group; ++q) out[p + q] = -d[q];
        } else {
          std::memcpy(out + p, d, group * sizeof(double));
        }
      }
    } else {
      for (std::ptrdiff_t q = 0; q < group; ++q)
        solveone(fx, jac, x, xl, xu, clipped, out, negate, m, n, i + q, msys, v);
    }
  }
  for (; i < m; ++i) solveone(fx, jac, x, xl, xu, clipped, out, negate, m, n, i, msys, v);
}
