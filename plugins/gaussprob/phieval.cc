#include "plugins/gaussprob/phieval.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "shared/erfapprox.h"
#include "shared/lanes.h"
#include "shared/lanewidth.h"

namespace numplug {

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

// Elements are taken a block at a time, every step over the whole block in vector lanes.
// The C library's exp is called in a plain loop for exactly the elements whose range needs
// it (their positions gathered first), and a range's rational function is evaluated only
// in a block that holds an element of that range.
constexpr std::ptrdiff_t phiblocklen = 256;

template <int W>
struct phiblock {
  alignas(64) double y[phiblocklen + 2 * W];  // |x|/√2, as scaled forms it
  alignas(64) double e[phiblocklen + 2 * W];  // exp(−y·y) where the range needs it
  alignas(64) double r[phiblocklen + 2 * W];  // 1/(y·y), for the tail
  std::int32_t at[phiblocklen];               // the positions that need the exponential
};

template <int W>
NUMPLUG_INLINE vec<W> loadpart(const double* x, std::ptrdiff_t k, std::ptrdiff_t n) {
  if (k + W <= n) return numplug::loadvec<W>(x + k);
  vec<W> v = 0.0 - vec<W>{};  // lanes past the end hold 0, in the first range
  for (std::ptrdiff_t q = 0; k + q < n; ++q) v[q] = x[k + q];
  return v;
}

// y = |x|/√2 lane by lane, as phival forms it. The factor is chosen first and then
// multiplied: written as a choice of two products, the compiler may form one from the other
// by a change of sign, which would turn the sign of a NaN.
template <int W>
NUMPLUG_INLINE vec<W> scaled(vec<W> x) {
  typedef numplug::lanemask<W> M;
  return x * M::pick(M::lt(x, 0.0), -rsqrt2 - vec<W>{}, rsqrt2 - vec<W>{});
}

// phival's value in each lane from y, the sign of x, its range's quotient q, exp(−y·y) and
// r = 1/(y·y) (the last two read only where the block holds a lane of their ranges).
template <int W>
NUMPLUG_INLINE vec<W> phifinish(typename numplug::lanemask<W>::type neg, vec<W> y, vec<W> q, const double* ex,
                                const double* r, bool anymid, bool anytail, bool anysmall) {
  typedef numplug::lanemask<W> M;
  const auto issmall = M::ngt(y, erfsmallmax);  // also NaN, which propagates
  const auto ismid = M::butnot(M::ngt(y, probmidmax), issmall);
  const auto issat = M::ge(y, probsatmin);
  const auto istail = M::butnot(M::butnot(M::gt(y, erfsmallmax), ismid), issat);
  vec<W> v = M::pick(neg, 0.0 - vec<W>{}, 1.0 - vec<W>{});
  if (anymid || anytail) {
    const vec<W> e = numplug::loadvec<W>(ex);
    vec<W> w = 0.0 - vec<W>{};
    if (anymid) w = 0.5 * (e * q);
    if (anytail) {
      const vec<W> rv = numplug::loadvec<W>(r);
      w = M::pick(istail, 0.5 * (e * (numplug::erftables::rsqrtpi - rv * q) / y), w);
    }
    v = M::pick(M::either(ismid, istail), M::pick(neg, w, 1.0 - w), v);
  }
  if (anysmall) {
    const vec<W> e = y * q;
    v = M::pick(issmall, M::pick(neg, 0.5 * (1.0 - e), 0.5 * (1.0 + e)), v);
  }
  return v;
}

// One block of n ≤ phiblocklen elements.
template <int W>
NUMPLUG_INLINE void phirun(phiblock<W>& b, const double* x, double* p, std::ptrdiff_t n) {
  // Which ranges the block holds, lane by lane. The block is taken in whole pairs of
  // vectors (the last pass takes two at a time); the lanes past n hold 0.
  typedef numplug::lanemask<W> M;
  const std::ptrdiff_t nw = (n + 2 * W - 1) / (2 * W) * (2 * W);
  typename M::type insmall{}, inmid{}, intail{};
  typename M::tally needed{};  // the elements that need exp
  for (std::ptrdiff_t k = 0; k < nw; k += W) {
    // The middle and tail ranges, 0.46875 < y < 8.3, need the exponential of −y·y (which is
    // negative there); every other lane holds 1 and is left alone.
    const vec<W> y = scaled<W>(loadpart<W>(x, k, n));
    const auto issmall = M::ngt(y, erfsmallmax);
    const auto ismid = M::butnot(M::ngt(y, probmidmax), issmall);
    const auto istail = M::butnot(M::butnot(M::lt(y, probsatmin), issmall), ismid);
    const auto needsexp = M::either(ismid, istail);
    insmall = M::either(insmall, issmall);
    inmid = M::either(inmid, ismid);
    intail = M::either(intail, istail);
    M::add(needed, needsexp);
    numplug::storevec<W>(b.y + k, y);
    numplug::storevec<W>(b.e + k, M::pick(needsexp, -(y * y), 1.0 - vec<W>{}));
  }
  // Where nearly every element needs the exponential, it is cheaper to call it for all of
  // the block (the others' values are never read) than to gather the positions first.
  const std::ptrdiff_t need = M::total(needed);
  if (8 * need >= 7 * n) {
    for (std::ptrdiff_t k = 0; k < n; ++k) b.e[k] = std::exp(b.e[k]);
  } else if (need > 0) {
    std::ptrdiff_t m = 0;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
      b.at[m] = static_cast<std::int32_t>(k);
      m += b.e[k] < 0.0;
    }
    for (std::ptrdiff_t j = 0; j < m; ++j) b.e[b.at[j]] = std::exp(b.e[b.at[j]]);
  }

  // Each range the block holds is evaluated in every vector, its lanes taken by mask: on
  // data that mixes the ranges a test per vector would be mispredicted often.
  const bool anysmall = M::any(insmall);
  const bool anymid = M::any(inmid);
  const bool anytail = M::any(intail);
  //
  // The tail's reciprocals are taken in a pass of their own, so that the divisions of one
  // vector, which depend on each other, overlap those of the next ones instead of waiting
  // in one long chain.
  if (anytail) {
    for (std::ptrdiff_t k = 0; k < nw; k += W) {
      const vec<W> y = numplug::loadvec<W>(b.y + k);
      numplug::storevec<W>(b.r + k, 1.0 / (y * y));
    }
  }
  // Two vectors at a time, each Horner step taken for both side by side: two independent
  // chains per instruction stream.
  typedef numplug::lanes<W, 2 * W> pair;
  for (std::ptrdiff_t k = 0; k < nw; k += 2 * W) {
    // Each lane's numerator and denominator by its range, then one division for all.
    const pair y = numplug::load<W, 2 * W>(b.y + k);
    pair num = numplug::splat<W, 2 * W>(1.0), den = num;
    if (anymid) numplug::erfcmidterms(y, &num, &den);
    if (anytail) {
      pair tn, td;
      numplug::erfctailterms(numplug::load<W, 2 * W>(b.r + k), &tn, &td);
      for (int h = 0; h < 2; ++h) {
        const auto t = M::both(M::gt(y.e[h], probmidmax), M::lt(y.e[h], probsatmin));
        num.e[h] = M::pick(t, tn.e[h], num.e[h]);
        den.e[h] = M::pick(t, td.e[h], den.e[h]);
      }
    }
    if (anysmall) {
      pair sn, sd;
      numplug::erfsmallterms(y * y, &sn, &sd);
      for (int h = 0; h < 2; ++h) {
        const auto s = M::ngt(y.e[h], erfsmallmax);
        num.e[h] = M::pick(s, sn.e[h], num.e[h]);
        den.e[h] = M::pick(s, sd.e[h], den.e[h]);
      }
    }
    const pair q = num / den;
    for (int h = 0; h < 2; ++h) {
      const std::ptrdiff_t at = k + h * W;
      if (at >= n) break;
      const vec<W> xv = loadpart<W>(x, at, n);
      const vec<W> v = phifinish<W>(M::lt(xv, 0.0), y.e[h], q.e[h], b.e + at, b.r + at, anymid, anytail, anysmall);
      if (at + W <= n) {
        numplug::storevec<W>(p + at, v);
      } else {
        for (std::ptrdiff_t l = 0; at + l < n; ++l) p[at + l] = v[l];
      }
    }
  }
}

template <int W>
NUMPLUG_INLINE void phiwide(const double* x, double* p, std::size_t n) {
  phiblock<W> b;
  for (std::size_t k = 0; k < n; k += phiblocklen) {
    const std::ptrdiff_t m = n - k < std::size_t(phiblocklen) ? std::ptrdiff_t(n - k) : phiblocklen;
    phirun<W>(b, x + k, p + k, m);
  }
}

// The forms by width (lanewidth.h): element by element, or in vectors of W lanes (at 8,
// masks in the mask registers, lanes.h).
struct phiforms {
  template <int W>
  static NUMPLUG_INLINE void run(const double* x, double* p, std::size_t n) {
    if constexpr (W == 1) {
      for (std::size_t k = 0; k < n; ++k) p[k] = phival(x[k]);
    } else {
      phiwide<W>(x, p, n);
    }
  }
};

}  // namespace

double phival(double x) {
  // y = |x|/√2 by the double nearest 1/√2; −0 and NaN take the positive branch.
  const bool neg = x < 0.0;
  const double y = pick(neg, x * -rsqrt2, x * rsqrt2);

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

void phievalwith(int width, const double* x, double* p, std::size_t n) {
  numplug::lanedispatch<phiforms>(width, x, p, n);
}

void phieval(const double* x, double* p, std::size_t n) { phievalwith(0, x, p, n); }

}  // namespace numplug
