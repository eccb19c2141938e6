#include "phieval.h"

#include "erfapprox.h"

double phival(double x) {
  // y = |x|/√2 by the double nearest 1/√2; −0 and NaN take the positive branch.
  const bool neg = x < 0.0;
  const double y = neg ? x * -0.7071067811865476 : x * 0.7071067811865476;

  if (!(y > erfsmallmax)) {  // also NaN, which propagates
    const double e = erfsmall(y);
    return neg ? 0.5 * (1.0 - e) : 0.5 * (1.0 + e);
  }
  if (!(y > probmidmax)) {
    const double w = 0.5 * erfcmid(y);
    return neg ? w : 1.0 - w;
  }
  if (y >= probsatmin) return neg ? 0.0 : 1.0;
  const double w = 0.5 * erfctail(y);
  return neg ? w : 1.0 - w;
}

void phieval(const double* x, double* p, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) p[k] = phival(x[k]);
}
