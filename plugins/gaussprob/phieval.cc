#include "plugins/gaussprob/phieval.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "shared/compiler.h"
#include "shared/erfapprox.h"
#include "shared/lanepack.h"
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

// e[k] = exp(e[k]) for k < n, the C library's exp in a plain loop. Kept out of line (and
// out of the wide forms' targets): inside a kernel every call would have to save and reload
// the kernel's live registers and constants and clear the upper halves of its vectors;
// here the loop carries nothing but its pointer and count. Only the wide forms call it (a
// build with the one-lane form alone has none).
[[maybe_unused]] NUMPLUG_NOINLINE void expinplace(double* e, std::ptrdiff_t n) {
  for (std::ptrdiff_t k = 0; k < n; ++k) e[k] = std::exp(e[k]);
}

// Elements are taken a block at a time, every step over the whole block in vector lanes.
// The C library's exp is called in a plain loop for exactly the elements whose range needs
// it (their positions gathered first), and a range's rational function is evaluated only
// in a block that holds an element of that range.
constexpr std::ptrdiff_t phiblocklen = 256;

#if NUMPLUG_LANEPACK
// At 8 lanes the first pass packs each range's arguments into a list of their own (AVX-512's
// compress), so that every range's function runs over its own elements only and the C
// library's exp over exactly the elements that need it, in one plain loop as dense as its
// arguments; the results are then unpacked into place (expand). Each element takes the
// operations of its range in phival's order, so the bits are the same. (Clang, which takes
// the generic 8-lane masks of lanes.h, takes the form of the other widths.)
// The vectors each range's pass takes together: a range's chain (its polynomials, then its
// divisions) is long, and independent chains in one instruction stream overlap.
constexpr int sortvecs = 4;
struct phisorted {
  // Lists 0, 1, 2: the small, middle and tail ranges. Each is read in whole groups of
  // sortvecs vectors.
  alignas(64) double x[3][phiblocklen + 8 * sortvecs];  // the ranges' arguments, packed
  alignas(64) double v[3][phiblocklen + 8 * sortvecs];  // their results, in the same order
  alignas(64) double e[3][phiblocklen + 8 * sortvecs];  // exp(−y·y), for the middle and the tail
  packmask in[3][phiblocklen / 8];                      // each vector's lanes in each range
};
#endif

// What a block needs beyond phiblock at the widths that sort the ranges.
template <int W>
struct phiextra {};
#if NUMPLUG_LANEPACK
template <>
struct phiextra<8> {
  phisorted sorted;
};
#endif

template <int W>
struct phiblock : phiextra<W> {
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

#if NUMPLUG_LANEPACK
typedef numplug::lanemask<8> M8;
NUMPLUG_TARGET("avx512f") inline vec<8> pickneg(packmask neg, vec<8> a, vec<8> b) {
  return M8::pick(neg, a, b);
}
NUMPLUG_TARGET("avx512f") inline packmask negative(vec<8> x) { return M8::lt(x, 0.0); }

// One block of n ≤ phiblocklen elements, sorted by range.
NUMPLUG_TARGET("avx512f")
inline void phisortedrun(phisorted& b, const double* x, double* p, std::ptrdiff_t n) {
  typedef numplug::lanes<8, 8 * sortvecs> group;
  std::ptrdiff_t count[3] = {0, 0, 0};
  for (std::ptrdiff_t k = 0; k < n; k += 8) {
    const vec<8> xv = loadpart<8>(x, k, n);
    const vec<8> y = scaled<8>(xv);
    const packmask small = M8::ngt(y, erfsmallmax);
    const packmask mid = M8::butnot(M8::ngt(y, probmidmax), small);
    const packmask tail = M8::butnot(M8::lt(y, probsatmin), M8::either(small, mid));
    const packmask in[3] = {small, mid, tail};
    for (int l = 0; l < 3; ++l) {
      b.in[l][k / 8] = in[l];
      count[l] += packlanes(b.x[l] + count[l], in[l], xv);
    }
  }
  // Every list is read in whole groups of sortvecs vectors: what follows a list's last
  // element is zero (an argument in the first range), never a value left from before.
  std::ptrdiff_t whole[3];
  for (int l = 0; l < 3; ++l) {
    for (int h = 0; h < sortvecs; ++h) numplug::storevec<8>(b.x[l] + count[l] + 8 * h, vec<8>{});
    whole[l] = (count[l] + 8 * sortvecs - 1) / (8 * sortvecs) * (8 * sortvecs);
  }

  // The exponentials of the middle and tail ranges.
  for (int l = 1; l < 3; ++l) {
    for (std::ptrdiff_t j = 0; j < whole[l]; j += 8) {
      const vec<8> y = scaled<8>(numplug::loadvec<8>(b.x[l] + j));
      numplug::storevec<8>(b.e[l] + j, -(y * y));
    }
    expinplace(b.e[l], count[l]);
  }

  // Each range over its own list, sortvecs vectors at a time (independent chains side by side).
  for (std::ptrdiff_t j = 0; j < whole[0]; j += 8 * sortvecs) {
    const group xs = numplug::load<8, 8 * sortvecs>(b.x[0] + j);
    group y, num, den;
    for (int h = 0; h < sortvecs; ++h) y.e[h] = scaled<8>(xs.e[h]);
    numplug::erfsmallterms(y * y, &num, &den);
    const group q = num / den;
    for (int h = 0; h < sortvecs; ++h) {
      const vec<8> e = y.e[h] * q.e[h];
      numplug::storevec<8>(b.v[0] + j + 8 * h, pickneg(negative(xs.e[h]), 0.5 * (1.0 - e), 0.5 * (1.0 + e)));
    }
  }
  for (std::ptrdiff_t j = 0; j < whole[1]; j += 8 * sortvecs) {
    const group xs = numplug::load<8, 8 * sortvecs>(b.x[1] + j);
    group y, num, den;
    for (int h = 0; h < sortvecs; ++h) y.e[h] = scaled<8>(xs.e[h]);
    numplug::erfcmidterms(y, &num, &den);
    const group q = num / den;
    for (int h = 0; h < sortvecs; ++h) {
      const vec<8> w = 0.5 * (numplug::loadvec<8>(b.e[1] + j + 8 * h) * q.e[h]);
      numplug::storevec<8>(b.v[1] + j + 8 * h, pickneg(negative(xs.e[h]), w, 1.0 - w));
    }
  }
  for (std::ptrdiff_t j = 0; j < whole[2]; j += 8 * sortvecs) {
    const group xs = numplug::load<8, 8 * sortvecs>(b.x[2] + j);
    group y, num, den;
    for (int h = 0; h < sortvecs; ++h) y.e[h] = scaled<8>(xs.e[h]);
    const group r = numplug::splat<8, 8 * sortvecs>(1.0) / (y * y);
    numplug::erfctailterms(r, &num, &den);
    const group q = num / den;
    for (int h = 0; h < sortvecs; ++h) {
      const vec<8> ex = numplug::loadvec<8>(b.e[2] + j + 8 * h);
      const vec<8> w = 0.5 * (ex * (numplug::erftables::rsqrtpi - r.e[h] * q.e[h]) / y.e[h]);
      numplug::storevec<8>(b.v[2] + j + 8 * h, pickneg(negative(xs.e[h]), w, 1.0 - w));
    }
  }

  // The results unpacked into place; a lane in no list is saturated, 0 or 1 by its sign.
  std::ptrdiff_t at[3] = {0, 0, 0};
  for (std::ptrdiff_t k = 0; k < n; k += 8) {
    vec<8> v = pickneg(negative(loadpart<8>(x, k, n)), 0.0 - vec<8>{}, 1.0 - vec<8>{});
    for (int l = 0; l < 3; ++l) {
      const packmask in = b.in[l][k / 8];
      v = unpacklanes(v, in, b.v[l] + at[l]);
      at[l] += lanecount(in);
    }
    if (k + 8 <= n) {
      numplug::storevec<8>(p + k, v);
    } else {
      for (std::ptrdiff_t l = 0; k + l < n; ++l) p[k + l] = v[l];
    }
  }
}

#endif

// Data near the centre often fills whole blocks with the first range alone, which needs
// neither the exponential nor the passes that choose between ranges: from the start of a
// block, pairs of vectors whose every lane is in the first range are finished in one pass.
// Returns how many elements it finished (a multiple of 2·W, or n); at the first pair with a
// lane in another range it stops before storing anything of that pair.
template <int W>
NUMPLUG_INLINE std::ptrdiff_t phismallrun(const double* x, double* p, std::ptrdiff_t n) {
  typedef numplug::lanemask<W> M;
  typedef numplug::lanes<W, 2 * W> pair;
  std::ptrdiff_t k = 0;
  for (; k + 2 * W <= n; k += 2 * W) {
    const pair xs = numplug::load<W, 2 * W>(x + k);
    pair y;
    for (int h = 0; h < 2; ++h) y.e[h] = scaled<W>(xs.e[h]);
    if (M::any(M::either(M::gt(y.e[0], erfsmallmax), M::gt(y.e[1], erfsmallmax)))) break;
    pair num, den;
    numplug::erfsmallterms(y * y, &num, &den);
    const pair q = num / den;
    for (int h = 0; h < 2; ++h) {
      const vec<W> e = y.e[h] * q.e[h];
      numplug::storevec<W>(p + k + h * W, M::pick(M::lt(xs.e[h], 0.0), 0.5 * (1.0 - e), 0.5 * (1.0 + e)));
    }
  }
  return k;
}

// One block of n ≤ phiblocklen elements.
template <int W>
NUMPLUG_INLINE void phirun(phiblock<W>& b, const double* x, double* p, std::ptrdiff_t n) {
  const std::ptrdiff_t done = phismallrun<W>(x, p, n);
  if (done == n) return;
  x += done;
  p += done;
  n -= done;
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
#if NUMPLUG_LANEPACK
    // A block that mixes the ranges is sorted by them at 8 lanes (phisortedrun), as soon as
    // the mix shows.
    if constexpr (W == 8) {
      if (int(M::any(insmall)) + int(M::any(inmid)) + int(M::any(intail)) > 1) {
        phisortedrun(b.sorted, x, p, n);
        return;
      }
    }
#endif
    numplug::storevec<W>(b.y + k, y);
    numplug::storevec<W>(b.e + k, M::pick(needsexp, -(y * y), 1.0 - vec<W>{}));
  }
  // Where nearly every element needs the exponential, it is cheaper to call it for all of
  // the block (the others' values are never read) than to gather the positions first.
  const std::ptrdiff_t need = M::total(needed);
  if (8 * need >= 7 * n) {
    expinplace(b.e, n);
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
      const vec<W> v =
          phifinish<W>(M::lt(xv, 0.0), y.e[h], q.e[h], b.e + at, b.r + at, anymid, anytail, anysmall);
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
    if (n - k >= std::size_t(2 * phiblocklen)) {
      for (std::ptrdiff_t l = 0; l < phiblocklen; l += 8) NUMPLUG_PREFETCH(x + k + phiblocklen + l);
    }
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
