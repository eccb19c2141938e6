// Size arithmetic shared by the entry routines.
//
// Hosts hand over dimensions as 64-bit counts, and a size argument passed as a double can
// hold anything. Every count, product and position here is computed in 64 bits and checked,
// so nothing wraps: a product that does not fit cannot equal the element count of a real
// array, and a size argument outside the 32-bit range is reported to the caller as such.
#ifndef NUMPLUG_SHARED_SIZES_H
#define NUMPLUG_SHARED_SIZES_H

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace numplug {

// a·b into *out; false when the product does not fit in size_t.
inline bool mulsize(std::size_t a, std::size_t b, std::size_t* out) {
  if (a != 0 && b > static_cast<std::size_t>(-1) / a) return false;
  *out = a * b;
  return true;
}

// True when count equals a·b (or a·b·c), products taken exactly.
inline bool counteq(std::size_t count, std::size_t a, std::size_t b) {
  std::size_t p;
  return mulsize(a, b, &p) && p == count;
}
inline bool counteq(std::size_t count, std::size_t a, std::size_t b, std::size_t c) {
  std::size_t p;
  return mulsize(a, b, &p) && mulsize(p, c, &p) && p == count;
}

// The largest element count any kernel indexes with std::ptrdiff_t.
constexpr std::size_t maxcount = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double);

// A size or mode passed as a double, truncated toward zero to a 32-bit signed integer.
// False for NaN and for values whose truncation lies outside the 32-bit range.
inline bool toint32(double v, std::int32_t* out) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  *out = static_cast<std::int32_t>(v);  // conversion truncates toward zero
  return true;
}

}  // namespace numplug

#endif
