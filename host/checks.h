// The checks an entry routine is made of, each named as the help texts list them, and the
// size arithmetic behind them. Every entry routine includes this header (it brings the host
// operations of plugin.h along) and reads as its checks in order, the creation of its
// outputs and one kernel call. The predicates and the arithmetic live here; the sequences
// stay in the entry routines, since order and message differ per function.
//
// Hosts hand over dimensions as 64-bit counts, and a size argument passed as a double can
// hold anything. Every count, product and position here is computed in 64 bits and checked,
// so nothing wraps: a product that does not fit cannot equal the element count of a real
// array, and a size argument outside the 32-bit range is reported to the caller as such.
//
// The library's own refusals of size arguments form one family, "SUBJECT must not be NaN",
// "SUBJECT must lie in the 32-bit integer range", "SUBJECT must not be negative" and
// "SUBJECT must be 1 or more", where SUBJECT is the argument's name ("n") or, for the
// elements of an array argument, "each element of n". An output too large to address ends
// the call with "Output would have too many elements."; "Out of memory." is kept for
// scratch (kernelhost.h).
#ifndef NUMPLUG_HOST_CHECKS_H
#define NUMPLUG_HOST_CHECKS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "host/kernelhost.h"
#include "host/plugin.h"

namespace numplug {

// ---- Size arithmetic ----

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

// A count or extent the kernels take as std::ptrdiff_t; every caller has checked it against
// an element count or maxcount first.
inline std::ptrdiff_t extent(std::size_t n) { return static_cast<std::ptrdiff_t>(n); }

// ---- Arrays ----

// A full (not sparse) array of class double: real data a kernel can read as doubles.
inline bool isfulldouble(const mxArray* a) { return mxIsDouble(a) && !mxIsSparse(a); }

// The real data of a; ends the call with message unless a is full double.
inline const double* fulldouble(const mxArray* a, const char* message) {
  if (!isfulldouble(a)) mexErrMsgTxt(message);
  return mxGetPr(a);
}

// Inputs first … last in turn, each full double, or the call ends with message.
inline void fulldoubles(const mxArray* const* in, int first, int last, const char* message) {
  for (int k = first; k <= last; ++k) fulldouble(in[k], message);
}

// The data of a full double array without an imaginary part: first not double or sparse
// (notdouble), then complex (complexmsg), both tested on a before any other input.
inline const double* fullreal(const mxArray* a, const char* notdouble, const char* complexmsg) {
  const double* d = fulldouble(a, notdouble);
  if (mxIsComplex(a)) mexErrMsgTxt(complexmsg);
  return d;
}

// Ends the call with message unless a has exactly a·b (or a·b·c) elements.
inline void needcount(const mxArray* x, std::size_t a, std::size_t b, const char* message) {
  if (!counteq(mxGetNumberOfElements(x), a, b)) mexErrMsgTxt(message);
}
inline void needcount(const mxArray* x, std::size_t a, std::size_t b, std::size_t c, const char* message) {
  if (!counteq(mxGetNumberOfElements(x), a, b, c)) mexErrMsgTxt(message);
}

// The one value of a (read from its real data), or the call ends with message unless a has
// exactly one element. a is full double: its class was checked first.
inline double scalarvalue(const mxArray* a, const char* message) {
  if (mxGetNumberOfElements(a) != 1) mexErrMsgTxt(message);
  return mxGetPr(a)[0];
}

// ---- Size arguments, with the family of messages above ----

// Ends the call with "SUBJECT PREDICATE". Subjects are short argument names; the text is
// cut at the buffer's end rather than overrun it.
inline void refuse(const char* subject, const char* predicate) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %s", subject, predicate);
  mexErrMsgTxt(text);
}

// A size passed as a double, truncated toward zero: NaN is refused first, then a value whose
// truncation lies outside -2^31 … 2^31-1 (±Inf included).
inline std::int32_t sizevalue(double v, const char* subject) {
  if (std::isnan(v)) refuse(subject, "must not be NaN");
  std::int32_t t = 0;
  if (!toint32(v, &t)) refuse(subject, "must lie in the 32-bit integer range");
  return t;
}

// A truncated size that must be 0 or more, and one that must be 1 or more.
inline void notnegative(std::int32_t v, const char* subject) {
  if (v < 0) refuse(subject, "must not be negative");
}
inline void atleastone(std::int32_t v, const char* subject) {
  if (v < 1) refuse(subject, "must be 1 or more");
}

// ---- Outputs ----

// The element count rows·cols of an output, or the call ends with "Output would have too
// many elements." when that product does not fit or lies beyond what a kernel can index.
inline std::size_t outputcount(std::size_t rows, std::size_t cols) {
  std::size_t n = 0;
  if (!mulsize(rows, cols, &n) || n > maxcount) mexErrMsgTxt("Output would have too many elements.");
  return n;
}

// A copy of input a that an output starts from and that receives real results only: the
// imaginary part a complex input brings along is cleared, so that it cannot pose as part of
// the result.
inline mxArray* realcopy(const mxArray* a) {
  mxArray* d = mxDuplicateArray(a);
  if (mxIsComplex(d)) {
    double* im = mxGetPi(d);
    const std::size_t n = mxGetNumberOfElements(d);
    for (std::size_t k = 0; k < n; ++k) im[k] = 0.0;
  }
  return d;
}

}  // namespace numplug

#endif
