#include "plugins/trifill/unpacktriangle.h"

#include <cmath>
#include <cstdint>

namespace numplug {

namespace {

// l(l+1)/2 into *out; false when it does not fit in size_t.
bool trianglecount(std::size_t l, std::size_t* out) {
  // One of l and l+1 is even: halve that one first so that only the true result must fit.
  if (l == static_cast<std::size_t>(-1)) return false;
  const std::size_t a = l % 2 == 0 ? l / 2 : l;
  const std::size_t b = l % 2 == 0 ? l + 1 : (l + 1) / 2;
  if (a != 0 && b > static_cast<std::size_t>(-1) / a) return false;
  *out = a * b;
  return true;
}

}  // namespace

bool triangleside(std::size_t count, std::size_t* side) {
  std::size_t l;
  if (count <= static_cast<std::size_t>((INT32_MAX - 1) / 8)) {
    // 8·count + 1 fits in 32 bits. For count = L(L+1)/2 it is the perfect square (2L+1)²,
    // its root is exact and y = L + 0.75, so rounding down gives L.
    const std::int32_t x = 8 * static_cast<std::int32_t>(count) + 1;
    const double y = (std::sqrt(static_cast<double>(x)) + (-0.5)) * 0.5 + 0.5;
    l = static_cast<std::size_t>(std::floor(y));
  } else {
    // 8·count + 1 is no longer exact in a double: estimate, then settle on the largest l
    // with l(l+1)/2 <= count by exact comparison (a step or two at most).
    l = static_cast<std::size_t>(std::floor((std::sqrt(8.0 * static_cast<double>(count) + 1.0) - 1.0) * 0.5));
    std::size_t t;
    while (l > 0 && (!trianglecount(l, &t) || t > count)) --l;
    while (trianglecount(l + 1, &t) && t <= count) ++l;
  }
  std::size_t t;
  if (!trianglecount(l, &t) || t != count) return false;
  *side = l;
  return true;
}

void unpacktriangle(const double* src, double* dst, std::ptrdiff_t l, int mode) {
  if (mode != 0)
    for (std::ptrdiff_t c = 0; c < l * l; ++c) dst[c] = 0.0;
  std::ptrdiff_t k = 0;
  for (std::ptrdiff_t j = 0; j < l; ++j) {
    double* col = dst + j * l;  // column j: (i, j) for i >= j
    double* row = dst + j;      // row j: (j, i) at row[i·l]
    if (mode == 0) {
      for (std::ptrdiff_t i = j; i < l; ++i, ++k) {
        col[i] = src[k];
        row[i * l] = src[k];
      }
    } else if (mode == 1) {
      for (std::ptrdiff_t i = j; i < l; ++i, ++k) row[i * l] = src[k];
    } else {
      for (std::ptrdiff_t i = j; i < l; ++i, ++k) col[i] = src[k];
    }
  }
}

}  // namespace numplug
