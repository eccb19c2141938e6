// Packing the chosen lanes of 8-wide vectors into a dense list, and back (AVX-512's compress
// and expand). A kernel whose elements take different operations by their value (gaussprob's
// ranges, gaussquant's tails) packs the arguments of each kind into a list of its own, runs
// each list over its own elements only, and unpacks the results into their lanes. The lanes
// are chosen by the 8-wide masks of lanes.h (lanemask<8>), so this is there only where
// those are the mask registers: NUMPLUG_LANEPACK is 1 then (GCC with the 8-lane forms), else
// 0, and the kernels take their forms of the other widths.
#ifndef NUMPLUG_SHARED_LANEPACK_H
#define NUMPLUG_SHARED_LANEPACK_H

#include <cstddef>

#include "shared/compiler.h"
#include "shared/lanes.h"

#if NUMPLUG_DISPATCH_AVX512 && !defined(__clang__)
#define NUMPLUG_LANEPACK 1

namespace numplug {

// One bit per lane of a vec<8>.
typedef lanemask<8>::type packmask;

// The number of lanes m chooses.
inline std::ptrdiff_t lanecount(packmask m) { return __builtin_popcount(m); }

// Writes the lanes of v that m chooses, in lane order, to list[0], list[1], ..., and zeros
// after them up to list[7] (all 8 doubles at list are written); returns how many it chose.
NUMPLUG_TARGET("avx512f") inline std::ptrdiff_t packlanes(double* list, packmask m, const vec<8>& v) {
  _mm512_storeu_pd(list, _mm512_maskz_compress_pd(m, v));
  return lanecount(m);
}

// v with the lanes that m chooses replaced, in lane order, by list[0], list[1], ... (8
// doubles are read at list).
NUMPLUG_TARGET("avx512f") inline vec<8> unpacklanes(const vec<8>& v, packmask m, const double* list) {
  return _mm512_mask_expand_pd(v, m, _mm512_loadu_pd(list));
}

}  // namespace numplug

#else
#define NUMPLUG_LANEPACK 0
#endif

#endif
