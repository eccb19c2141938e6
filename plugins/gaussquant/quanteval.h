#ifndef NUMPLUG_GAUSSQUANT_QUANTEVAL_H
#define NUMPLUG_GAUSSQUANT_QUANTEVAL_H

#include <cstddef>

namespace numplug {

// The error function that the Newton steps use: erfsmall for |x| ≤ 0.46875, erfcmid up to
// 4, erfctail below 10, and exactly ±1 from there on. Exactly odd in x.
double quanterf(double x);

// quanterf's boundaries on |x| beyond erfsmall's (erfapprox.h): erfcmid up to and including
// 4, erfctail above it, exactly ±1 from 10 on.
constexpr double quantmidmax = 4.0;
constexpr double quantsatmin = 10.0;

// The boundary between the initial approximation's central range and its tails, on
// |2p − 1|, the central range including it.
constexpr double centralmax = 0.7;

// The quantile of a probability p with 0 < p and 2p − 1 rounding to −1 (p ≤ 2^−55), from p
// itself: Newton steps on ln Φ(x) = ln p with erfctail's approximation, started from
// −√(−2 ln p). Accurate to a few units in the last place down to the smallest subnormal.
double quanttiny(double p);

// The normal quantile √2 · erfinv(2p − 1) of one probability p: a rational initial
// approximation on u = 2p − 1 refined by exactly two Newton steps with quanterf. p = 0 gives
// −Inf, p = 1 gives +Inf, p outside [0, 1] and NaN give NaN, the host's own values
// (mxGetInf, mxGetNaN). A positive p too small for 2p − 1 to differ from −1 goes to
// quanttiny; every other p depends on u alone.
double quantval(double p);

// y[k] = quantval(p[k]) for k = 0, …, n−1 (y may be p itself): a block at a time, every
// step in vector lanes, with the same bits as quantval element by element.
void quanteval(const double* p, double* y, std::size_t n);

// quanteval at the vector width `width` (lanewidth.h; 1: quantval element by element), for
// the tests that compare the forms.
void quantevalwith(int width, const double* p, double* y, std::size_t n);

}  // namespace numplug

#endif
