// Rational approximations of erf and erfc, shared by gaussprob and gaussquant.
//
// Three approximations, each a quotient of two polynomials of equal degree evaluated together
// by Horner's rule (W. J. Cody's rational Chebyshev coefficients, the tables below):
//   erfsmall(x) = x · A(x·x)/B(x·x)                         erf(x) for |x| up to 0.46875
//   erfcmid(y)  = exp(−y·y) · C(y)/D(y)                     erfc(y) for y above 0.46875
//   erfctail(y) = exp(−y·y) · (1/√π − r · P(r)/Q(r)) / y     erfc(y) for large y, r = 1/(y·y)
// Each quotient N/M is formed first and then multiplied: x · (A/B), exp(−y·y) · (C/D), and in
// erfctail r · (P/Q), subtracted from 1/√π, multiplied by exp(−y·y), divided by y. The factor
// exp(−y·y) is taken directly from y. The results are fixed to the last bit by that order.
//
// Both plug-ins use erfsmall up to 0.46875 and erfcmid above it; each has its own boundary
// for the switch to erfctail and for saturation (phieval.h, quanteval.h).
//
// The parts without the exponential (erfsmallratio, erfcmidratio, erfctailpart) are written
// once over a value type V, a double or a vector of doubles (lanes.h): every lane takes the
// operations of the scalar form in the same order, so a kernel that evaluates many arguments
// side by side, and calls the C library's exp once per lane, gets the scalar bits.
//
// Accuracy: largest relative errors measured against the C library's long double erf and
// erfc on dense grids (tests/erfapprox_test.cc checks them, with some margin):
//   erfsmall on |x| ≤ 0.46875                    4e-16
//   erfcmid on (0.46875, 4]                      2e-15
//   erfcmid on (4, 4·√2], past its fitted range  2.4e-13
//   erfctail on (4, 26.5]                        7e-15 at 8.3, 6e-14 at 24
//   erfcxtail on (4, 27.3]                       2.3e-16
// erfctail's error grows with y·y because the rounding of y·y reaches exp(−y·y) multiplied by
// y·y. bench/octave/gauss_accuracy.m measures the two plug-ins built on these.
#ifndef NUMPLUG_SHARED_ERFAPPROX_H
#define NUMPLUG_SHARED_ERFAPPROX_H

#include <array>
#include <cstddef>

#include "shared/lanes.h"

namespace numplug {

// erfsmall is used for arguments of magnitude up to and including this (both plug-ins).
constexpr double erfsmallmax = 0.46875;

// The double nearest 1/√2: both plug-ins take erf and erfc at x/√2 as x times it.
constexpr double rsqrt2 = 0.7071067811865476;

// erf(x) for |x| ≤ 0.46875; odd in x (−0 gives −0, NaN gives NaN).
double erfsmall(double x);

// erfc(y) for y > 0.46875.
double erfcmid(double y);

// erfc(y) for large y (above 4 or 4·√2 in the plug-ins).
double erfctail(double y);

// exp(y·y) · erfc(y) for large y: erfctail's approximation without its exponential factor,
// (1/√π − r · P(r)/Q(r)) / y, for arguments where exp(−y·y) would lose precision or underflow.
double erfcxtail(double y);

// Polynomials in Horner form, over a value type V (a double, or a vector of doubles whose
// every lane takes the same steps). A table holds the coefficients from the constant term
// up. Every step is acc·t + c[i], the product rounded before the sum.

// Σ c[i]·t^i over the whole table, starting at the highest coefficient.
template <class V, std::size_t N>
NUMPLUG_INLINE V poly(const std::array<double, N>& c, V t) {
  V acc = c[N - 1] - V{};  // c[N−1] in every lane
  for (std::size_t i = N - 1; i-- > 0;) acc = acc * t + c[i];
  return acc;
}

// t^N + Σ c[i]·t^i: a monic polynomial whose leading 1 is not stored; it starts at 1.
template <class V, std::size_t N>
NUMPLUG_INLINE V monicpoly(const std::array<double, N>& c, V t) {
  V acc = 1.0 - V{};
  for (std::size_t i = N; i-- > 0;) acc = acc * t + c[i];
  return acc;
}

// 1 + Σ c[i]·t^(i+1): a polynomial whose constant term 1 is not stored, so that its table
// begins at the first-degree coefficient; the 1 is added by a last Horner step.
template <class V, std::size_t N>
NUMPLUG_INLINE V unitpoly(const std::array<double, N>& c, V t) {
  return poly(c, t) * t + 1.0;
}

// The quotient num(t)/den(t) of a full numerator and a monic denominator of the same degree.
template <class V, std::size_t N, std::size_t D>
NUMPLUG_INLINE V monicratio(const std::array<double, N>& num, const std::array<double, D>& den, V t) {
  static_assert(N == D + 1, "numerator and monic denominator of one degree");
  return poly(num, t) / monicpoly(den, t);
}

namespace erftables {

// Each table holds one polynomial, the constant term first. The denominators are monic:
// their leading coefficient 1 is not stored. Every value is the shortest decimal that reads
// back as the stored double.

// erfsmall, variable z = x·x: numerator A(z), degree 4.
constexpr std::array<double, 5> smallnum = {3209.37758913847, 377.485237685302, 113.8641541510502,
                                            3.161123743870566, 0.1857777061846032};
// erfsmall: denominator B(z) = b0 + b1·z + b2·z² + b3·z³ + z⁴.
constexpr std::array<double, 4> smallden = {2844.236833439171, 1282.616526077372, 244.0246379344442,
                                            23.60129095234412};

// erfcmid, variable y: numerator C(y), degree 8.
constexpr std::array<double, 9> midnum = {1230.339354797997, 2051.078377826072,  1712.047612634071,
                                          881.9522212417692, 298.6351381974001,  66.11919063714163,
                                          8.883149794388377, 0.5641884969886701, 2.1531153547440383e-08};
// erfcmid: denominator D(y) = d0 + d1·y + … + d7·y⁷ + y⁸.
constexpr std::array<double, 8> midden = {1230.339354803749, 3439.367674143722, 4362.619090143248,
                                          3290.79923573346,  1621.38957456669,  537.1811018620099,
                                          117.6939508913125, 15.74492611070983};

// erfctail, variable r = 1/(y·y): numerator P(r), degree 5.
constexpr std::array<double, 6> tailnum = {0.0006587491615298378, 0.01608378514874228, 0.1257817261112292,
                                           0.3603448999498044,    0.3053266349612324,  0.0163153871373021};
// erfctail: denominator Q(r) = q0 + q1·r + … + q4·r⁴ + r⁵.
constexpr std::array<double, 5> tailden = {0.002335204976268692, 0.06051834131244132, 0.5279051029514285,
                                           1.87295284992346, 2.568520192289822};

// The double nearest 1/√π.
constexpr double rsqrtpi = 0.5641895835477563;

}  // namespace erftables

// The numerators and denominators on their own, for kernels that choose each lane's pair
// by its range and then divide once for all lanes: the quotient is the same bits as the
// range's own ratio below.
template <class V>
NUMPLUG_INLINE void erfsmallterms(V z, V* num, V* den) {
  *num = poly(erftables::smallnum, z);
  *den = monicpoly(erftables::smallden, z);
}
template <class V>
NUMPLUG_INLINE void erfcmidterms(V y, V* num, V* den) {
  *num = poly(erftables::midnum, y);
  *den = monicpoly(erftables::midden, y);
}
// At r = 1/(y·y); erfctailpart(y) is 1/√π − r · num/den.
template <class V>
NUMPLUG_INLINE void erfctailterms(V r, V* num, V* den) {
  *num = poly(erftables::tailnum, r);
  *den = monicpoly(erftables::tailden, r);
}

// A(z)/B(z): erfsmall(x) is x times this at z = x·x.
template <class V>
NUMPLUG_INLINE V erfsmallratio(V z) {
  return monicratio(erftables::smallnum, erftables::smallden, z);
}

// C(y)/D(y): erfcmid(y) is exp(−y·y) times this.
template <class V>
NUMPLUG_INLINE V erfcmidratio(V y) {
  return monicratio(erftables::midnum, erftables::midden, y);
}

// 1/√π − r·P(r)/Q(r) with r = 1/(y·y): erfctail(y) is exp(−y·y) times this, divided by y.
template <class V>
NUMPLUG_INLINE V erfctailpart(V y) {
  const V r = 1.0 / (y * y);
  return erftables::rsqrtpi - r * monicratio(erftables::tailnum, erftables::tailden, r);
}

}  // namespace numplug

#endif
