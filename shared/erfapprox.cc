#include "erfapprox.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

// Each table holds one polynomial, the constant term first. The denominators are monic:
// their leading coefficient 1 is not stored. Every value is the shortest decimal that reads
// back as the stored double.

// erfsmall, variable z = x·x: numerator A(z), degree 4.
constexpr std::array<double, 5> erfsmallnum = {
    3209.37758913847, 377.485237685302, 113.8641541510502, 3.161123743870566, 0.1857777061846032};
// erfsmall: denominator B(z) = b0 + b1·z + b2·z² + b3·z³ + z⁴.
constexpr std::array<double, 4> erfsmallden = {
    2844.236833439171, 1282.616526077372, 244.0246379344442, 23.60129095234412};

// erfcmid, variable y: numerator C(y), degree 8.
constexpr std::array<double, 9> erfcmidnum = {
    1230.339354797997, 2051.078377826072, 1712.047612634071, 881.9522212417692, 298.6351381974001,
    66.11919063714163, 8.883149794388377, 0.5641884969886701, 2.1531153547440383e-08};
// erfcmid: denominator D(y) = d0 + d1·y + … + d7·y⁷ + y⁸.
constexpr std::array<double, 8> erfcmidden = {
    1230.339354803749, 3439.367674143722, 4362.619090143248, 3290.79923573346, 1621.38957456669,
    537.1811018620099, 117.6939508913125, 15.74492611070983};

// erfctail, variable r = 1/(y·y): numerator P(r), degree 5.
constexpr std::array<double, 6> erfctailnum = {
    0.0006587491615298378, 0.01608378514874228, 0.1257817261112292, 0.3603448999498044,
    0.3053266349612324, 0.0163153871373021};
// erfctail: denominator Q(r) = q0 + q1·r + … + q4·r⁴ + r⁵.
constexpr std::array<double, 5> erfctailden = {
    0.002335204976268692, 0.06051834131244132, 0.5279051029514285, 1.87295284992346,
    2.568520192289822};

// The double nearest 1/√π.
constexpr double rsqrtpi = 0.5641895835477563;

// N/M for the numerator num (degree D) and the monic denominator den at t: N starts at the
// highest numerator coefficient and M at 1, and both advance one Horner step per degree.
template <std::size_t D>
double ratio(const std::array<double, D + 1>& num, const std::array<double, D>& den, double t) {
  double n = num[D];
  double m = 1.0;
  for (std::size_t i = D; i-- > 0;) {
    n = n * t + num[i];
    m = m * t + den[i];
  }
  return n / m;
}

}  // namespace

double erfsmall(double x) {
  const double z = x * x;
  return x * ratio<4>(erfsmallnum, erfsmallden, z);
}

double erfcmid(double y) {
  return std::exp(-(y * y)) * ratio<8>(erfcmidnum, erfcmidden, y);
}

double erfctail(double y) {
  const double r = 1.0 / (y * y);
  return std::exp(-(y * y)) * (rsqrtpi - r * ratio<5>(erfctailnum, erfctailden, r)) / y;
}

double erfcxtail(double y) {
  const double r = 1.0 / (y * y);
  return (rsqrtpi - r * ratio<5>(erfctailnum, erfctailden, r)) / y;
}
