#include "phieval.h"

#include <cstdint>
#include <cstring>

#include "erfapprox.h"

namespace {

// c ? a : b on the bits, so that the compiler keeps it free of branches: the sign of x is
// as likely either way on most data, and a branch on it would be mispredicted about every
// other element. Both a and b are cheap to form, and the value is exactly one of them.
inline double pick(bool c, double a, double b) {
  std::uint64_t u, v;
  std::memcpy(&u, &a, sizeof u);
  std::memcpy(&v, &b, sizeof v);
  const std::uint64_t m = 0 - static_cast<std::uint64_t>(c);
  const std::uint64_t r = (u & m) | (v & ~m);
  double d;
  std::memcpy(&d, &r, sizeof d);
  return d;
}

}  // namespace

double phival(double x) {
  // y = |x|/√2 by the double nearest 1/√2; −0 and NaN take the positive branch.
  const bool neg = x < 0.0;
  const double y = pick(neg, x * -0.7071067811865476, x * 0.7071067811865476);

  if (!(y > erfsmallmax)) {  // also NaN, which propagates
    const double e = erfsmall(y);
    return pick(neg, 0.5 * (1.0 - e), 0.5 * (1.0 + e));
  }
  if (!(y > probmidmax)) {
    const double w = 0.5 * erfcmid(y);
    return pick(neg, w, 1.0 - w);
  }
  if (y >= probsatmin) return pick(neg, 0.0, 1.0);
  const double w = 0.5 * erfctail(y);
  return pick(neg, w, 1.0 - w);
}

void phieval(const double* x, double* p, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) p[k] = phival(x[k]);
}
