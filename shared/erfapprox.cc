/*
 * Evaluates erf and erfc for single doubles through the header's ratio templates.
 */
#include "shared/erfapprox.h"

#include <cmath>

namespace numplug {

double erfsmall(double x) { return x * erfsmallratio(x * x); }

double erfcmid(double y) { return std::exp(-(y * y)) * erfcmidratio(y); }

// Past y ≈ 27.3 the exponential underflows, giving 0.
double erfctail(double y) { return std::exp(-(y * y)) * erfctailpart(y) / y; }

double erfcxtail(double y) { return erfctailpart(y) / y; }

}  // namespace numplug
