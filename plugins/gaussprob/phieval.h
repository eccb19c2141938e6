#ifndef NUMPLUG_GAUSSPROB_PHIEVAL_H
#define NUMPLUG_GAUSSPROB_PHIEVAL_H

#include <cstddef>

namespace numplug {

// The standard normal distribution function Φ(x) = (1 + erf(x/√2))/2. With y = |x|/√2:
// erfsmall for y ≤ 0.46875, erfcmid up to 4·√2, erfctail below 8.3, and exactly 0 or 1
// from there on. Negative x in the erfc ranges return the lower-tail value itself, so small
// probabilities keep their relative precision. NaN gives NaN, −0 gives 0.5.
double phival(double x);

// phival's boundaries on y = |x|/√2 beyond erfsmall's (erfapprox.h): erfcmid up to and
// including 4·√2, erfctail above it, saturated from 8.3 on.
constexpr double probmidmax = 5.656854249492381;
constexpr double probsatmin = 8.3;

// p[k] = phival(x[k]) for k = 0, …, n−1: a block at a time in vector lanes, each range the
// block holds evaluated in every lane and its lanes taken by mask, with the same bits as
// phival element by element.
void phieval(const double* x, double* p, std::size_t n);

// phieval at the vector width `width` (lanewidth.h; 1: phival element by element), for the
// tests that compare the forms.
void phievalwith(int width, const double* x, double* p, std::size_t n);

}  // namespace numplug

#endif
