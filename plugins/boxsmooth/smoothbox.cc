#include "plugins/boxsmooth/smoothbox.h"

#include <cmath>

#include "shared/lanes.h"
#include "shared/lanewidth.h"

namespace numplug {

// Scaled evaluation of a pair (u, v). With B the argument of larger magnitude (v on a tie,
// u when a magnitude is NaN) and S the other one, r = S/B and s = sqrt(1 + r²):
//   u + v ± sqrt(u² + v²) = B·(1 + r) ± |B|·s.
// The sign of B decides which form avoids cancellation: ((1 + s) + r)·B when the two terms
// add, (r - c)·B with c = ((1 - s)² + r²)/s·0.5 (which is s - 1 without its cancellation)
// when they subtract. The derivative factors are 1 ± 1/σ for B and 1 ± r/σ for S, with
// σ = s·sign(B). A zero pair gives r = 0/0 and NaN throughout.
namespace {

struct scaled {
  double big, r, q, s;
  bool vbig;  // v was the larger argument
};

inline scaled scale(double u, double v) {
  scaled z;
  if (std::fabs(v) >= std::fabs(u)) {
    z.big = v;
    z.r = u / v;
    z.vbig = true;
  } else {
    z.big = u;
    z.r = v / u;
    z.vbig = false;
  }
  z.q = z.r * z.r;
  z.s = std::sqrt(1.0 + z.q);
  return z;
}

inline double adding(const scaled& z) { return ((1.0 + z.s) + z.r) * z.big; }

inline double cancelling(const scaled& z) {
  const double t = 1.0 - z.s;
  const double c = (t * t + z.q) / z.s * 0.5;
  return (z.r - c) * z.big;
}

// Factors 1 ± 1/σ and 1 ± r/σ (+ for fbplus), handed back to u and v by which one was B.
inline void factors(const scaled& z, bool plus, double* du, double* dv) {
  const double sigma = z.big < 0.0 ? -z.s : z.s;
  const double fbig = plus ? 1.0 + 1.0 / sigma : 1.0 - 1.0 / sigma;
  const double fsmall = plus ? 1.0 + z.r / sigma : 1.0 - z.r / sigma;
  if (z.vbig) {
    *du = fsmall;
    *dv = fbig;
  } else {
    *du = fbig;
    *dv = fsmall;
  }
}

}  // namespace

double fbplus(double u, double v, double* du, double* dv) {
  const scaled z = scale(u, v);
  if (du != nullptr) factors(z, true, du, dv);
  return z.big <= 0.0 ? cancelling(z) : adding(z);  // NaN B adds
}

double fbminus(double u, double v, double* du, double* dv) {
  const scaled z = scale(u, v);
  if (du != nullptr) factors(z, false, du, dv);
  return z.big < 0.0 ? adding(z) : cancelling(z);  // NaN B cancels
}

namespace {

constexpr double inf = HUGE_VAL;

// One element, as the scalar pair functions give it.
inline void smoothone(double x, double a, double b, double f, bool derivs, bool both, double* phi,
                      double* dphi, double* dbound) {
  const bool haslower = std::fabs(a) != inf;
  const bool hasupper = std::fabs(b) != inf;

  // Inner stage against the lower bound, outer stage against the upper one.
  double gf = 1.0, gd = 0.0;
  double t = f;
  if (haslower) {
    const double d = a - x;
    t = derivs ? fbplus(f, d, &gf, &gd) : fbplus(f, d, nullptr, nullptr);
  }
  double dt = 1.0, de = 0.0;
  double v = t;
  if (hasupper) {
    const double e = b - x;
    v = derivs ? fbminus(t, e, &dt, &de) : fbminus(t, e, nullptr, nullptr);
  }
  *phi = v;

  if (!derivs) return;
  if (!haslower) {
    *dphi = dt;
    if (both) *dbound = de;
  } else {
    *dphi = dt * gf;
    if (both) *dbound = dt * gd + de;
  }
}

// The scaled evaluation in W lanes: each lane takes the scalar form's operations in the
// same order; where the scalar form branches, both sides are formed and each lane takes
// its own.
template <int W>
struct lanepair {
  typedef decltype(vec<W>{} < vec<W>{}) mask;
  vec<W> big, r, q, s;
  mask vbig;  // v was the larger argument
};

template <int W>
NUMPLUG_INLINE lanepair<W> scalelanes(vec<W> u, vec<W> v) {
  lanepair<W> z;
  z.vbig = numplug::absvec<W>(v) >= numplug::absvec<W>(u);
  z.big = z.vbig ? v : u;
  z.r = (z.vbig ? u : v) / z.big;
  z.q = z.r * z.r;
  z.s = numplug::sqrtvec<W>(1.0 + z.q);
  return z;
}

template <int W>
NUMPLUG_INLINE vec<W> addinglanes(const lanepair<W>& z) {
  return ((1.0 + z.s) + z.r) * z.big;
}

template <int W>
NUMPLUG_INLINE vec<W> cancellinglanes(const lanepair<W>& z) {
  const vec<W> t = 1.0 - z.s;
  const vec<W> c = (t * t + z.q) / z.s * 0.5;
  return (z.r - c) * z.big;
}

// The factors of u and of v, as factors() hands them back.
template <int W, bool plus>
NUMPLUG_INLINE void factorlanes(const lanepair<W>& z, vec<W>* du, vec<W>* dv) {
  const vec<W> sigma = z.big < 0.0 ? -z.s : z.s;
  const vec<W> fbig = plus ? 1.0 + 1.0 / sigma : 1.0 - 1.0 / sigma;
  const vec<W> fsmall = plus ? 1.0 + z.r / sigma : 1.0 - z.r / sigma;
  *du = z.vbig ? fsmall : fbig;
  *dv = z.vbig ? fbig : fsmall;
}

template <int W>
NUMPLUG_INLINE vec<W> loadbound(const double* a, bool one) {
  return one ? a[0] - vec<W>{} : numplug::loadvec<W>(a);
}

// The lanes of a bound that are not infinite (a NaN bound counts as there): all bits set
// there.
template <int W>
NUMPLUG_INLINE typename lanepair<W>::mask finitelanes(vec<W> a) {
  return numplug::absvec<W>(a) != inf;
}

template <int W, int nout>
NUMPLUG_INLINE void smoothlanes(const double* x, const double* xl, const double* xu, const double* fx,
                                std::size_t count, bool xlone, bool xuone, double* phi, double* dphi,
                                double* dbound) {
  std::size_t p = 0;
  for (; p + W <= count; p += W) {
    const vec<W> xv = numplug::loadvec<W>(x + p);
    const vec<W> f = numplug::loadvec<W>(fx + p);
    const vec<W> a = loadbound<W>(xlone ? xl : xl + p, xlone);
    const vec<W> b = loadbound<W>(xuone ? xu : xu + p, xuone);
    const auto haslower = finitelanes<W>(a);
    const auto hasupper = finitelanes<W>(b);

    const lanepair<W> inner = scalelanes<W>(f, a - xv);
    const vec<W> t = haslower ? (inner.big <= 0.0 ? cancellinglanes<W>(inner) : addinglanes<W>(inner)) : f;
    const lanepair<W> outer = scalelanes<W>(t, b - xv);
    const vec<W> v = hasupper ? (outer.big < 0.0 ? addinglanes<W>(outer) : cancellinglanes<W>(outer)) : t;
    numplug::storevec<W>(phi + p, v);
    if (nout < 2) continue;

    vec<W> gf, gd, dt, de;
    factorlanes<W, true>(inner, &gf, &gd);
    factorlanes<W, false>(outer, &dt, &de);
    dt = hasupper ? dt : 1.0 - vec<W>{};
    de = hasupper ? de : 0.0 - vec<W>{};
    numplug::storevec<W>(dphi + p, haslower ? dt * gf : dt);
    if (nout >= 3) numplug::storevec<W>(dbound + p, haslower ? dt * gd + de : de);
  }
  for (; p < count; ++p)
    smoothone(x[p], xl[xlone ? 0 : p], xu[xuone ? 0 : p], fx[p], nout >= 2, nout >= 3, phi + p, dphi + p,
              dbound + p);
}

template <int W>
NUMPLUG_INLINE void smoothwide(const double* x, const double* xl, const double* xu, const double* fx,
                               std::size_t count, bool xlone, bool xuone, int nout, double* phi, double* dphi,
                               double* dbound) {
  if (nout >= 3) return smoothlanes<W, 3>(x, xl, xu, fx, count, xlone, xuone, phi, dphi, dbound);
  if (nout == 2) return smoothlanes<W, 2>(x, xl, xu, fx, count, xlone, xuone, phi, dphi, dbound);
  smoothlanes<W, 1>(x, xl, xu, fx, count, xlone, xuone, phi, dphi, dbound);
}

// The forms by width (lanewidth.h): element by element, or in vectors of W lanes.
struct smoothforms {
  template <int W>
  static NUMPLUG_INLINE void run(const double* x, const double* xl, const double* xu, const double* fx,
                                 std::size_t count, bool xlone, bool xuone, int nout, double* phi,
                                 double* dphi, double* dbound) {
    if constexpr (W == 1) {
      for (std::size_t p = 0; p < count; ++p)
        smoothone(x[p], xl[xlone ? 0 : p], xu[xuone ? 0 : p], fx[p], nout >= 2, nout >= 3, phi + p, dphi + p,
                  dbound + p);
    } else {
      smoothwide<W>(x, xl, xu, fx, count, xlone, xuone, nout, phi, dphi, dbound);
    }
  }
};

}  // namespace

void smoothboxwith(int width, const smoothinputs& in, const smoothoutputs& out) {
  const int nout = out.dphi == nullptr ? 1 : out.dbound == nullptr ? 2 : 3;
  numplug::lanedispatch<smoothforms>(width, in.x, in.xl, in.xu, in.fx, in.count, in.xlone, in.xuone, nout,
                                     out.phi, out.dphi, out.dbound);
}

void smoothbox(const smoothinputs& in, const smoothoutputs& out) { smoothboxwith(0, in, out); }

}  // namespace numplug
