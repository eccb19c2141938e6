// Rational approximations of erf and erfc, shared by gaussprob and gaussquant.
//
// Three approximations, each a quotient of two polynomials of equal degree evaluated together
// by Horner's rule (W. J. Cody's rational Chebyshev coefficients, erfapprox.cc):
//   erfsmall(x) = x · A(x·x)/B(x·x)                         erf(x) for |x| up to 0.46875
//   erfcmid(y)  = exp(−y·y) · C(y)/D(y)                     erfc(y) for y above 0.46875
//   erfctail(y) = exp(−y·y) · (1/√π − r · P(r)/Q(r)) / y     erfc(y) for large y, r = 1/(y·y)
// Each quotient N/M is formed first and then multiplied: x · (A/B), exp(−y·y) · (C/D), and in
// erfctail r · (P/Q), subtracted from 1/√π, multiplied by exp(−y·y), divided by y. The factor
// exp(−y·y) is taken directly from y. The results are fixed to the last bit by that order.
//
// Both plug-ins use erfsmall up to 0.46875 and erfcmid above it; each has its own boundary
// for the switch to erfctail and for saturation (below).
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

// erfsmall is used for arguments of magnitude up to and including this (both plug-ins).
constexpr double erfsmallmax = 0.46875;

// gaussprob, on y = |x|/√2: erfcmid up to and including 4·√2, erfctail above it, and the
// distribution function saturated to exactly 0 or 1 from 8.3 on.
constexpr double probmidmax = 5.656854249492381;
constexpr double probsatmin = 8.3;

// gaussquant's error function, on |x|: erfcmid up to and including 4, erfctail above it,
// and exactly ±1 from 10 on.
constexpr double quantmidmax = 4.0;
constexpr double quantsatmin = 10.0;

// erf(x) for |x| ≤ 0.46875; odd in x (−0 gives −0, NaN gives NaN).
double erfsmall(double x);

// erfc(y) for y > 0.46875.
double erfcmid(double y);

// erfc(y) for large y (above 4 or 4·√2 in the plug-ins).
double erfctail(double y);

// exp(y·y) · erfc(y) for large y: erfctail's approximation without its exponential factor,
// (1/√π − r · P(r)/Q(r)) / y, for arguments where exp(−y·y) would lose precision or underflow.
double erfcxtail(double y);

#endif
