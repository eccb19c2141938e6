#include "smoothbox.h"

#include <cmath>

#include "kernelhost.h"  // mxIsInf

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

void smoothbox(const double* x, const double* xl, const double* xu, const double* fx, std::size_t count,
               bool xlone, bool xuone, int nout, double* phi, double* dphi, double* dbound) {
  const bool derivs = nout >= 2;
  const bool both = nout >= 3;
  for (std::size_t p = 0; p < count; ++p) {
    const double f = fx[p];
    const double a = xl[xlone ? 0 : p];
    const double b = xu[xuone ? 0 : p];
    const bool haslower = !mxIsInf(a);
    const bool hasupper = !mxIsInf(b);

    // Inner stage against the lower bound, outer stage against the upper one.
    double gf = 1.0, gd = 0.0;
    double t = f;
    if (haslower) {
      const double d = a - x[p];
      t = derivs ? fbplus(f, d, &gf, &gd) : fbplus(f, d, nullptr, nullptr);
    }
    double dt = 1.0, de = 0.0;
    double v = t;
    if (hasupper) {
      const double e = b - x[p];
      v = derivs ? fbminus(t, e, &dt, &de) : fbminus(t, e, nullptr, nullptr);
    }
    phi[p] = v;

    if (!derivs) continue;
    if (!haslower) {
      dphi[p] = dt;
      if (both) dbound[p] = de;
    } else {
      dphi[p] = dt * gf;
      if (both) dbound[p] = dt * gd + de;
    }
  }
}
