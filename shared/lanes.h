// Lane arithmetic: groups of doubles moved through vector registers, one IEEE operation
// per lane, shared by every kernel that works on many independent values side by side.
//
// Sections: build configuration; types (vec<W>, lanes<W, G>); memory (loads, stores,
// splat); arithmetic; selects; masks (lanemask<W>, anyzero); processor-specific forms (the
// same operations written with x86 instructions where the generic form falls short).
#ifndef NUMPLUG_SHARED_LANES_H
#define NUMPLUG_SHARED_LANES_H

#include <cmath>
#include <cstddef>
#include <cstring>

// The lane arithmetic below is written once over a vector width W and instantiated for
// the widths the compiler offers. Every lane of a vector operation is its own IEEE
// operation, rounded exactly as the scalar one (contraction into fused multiply-adds is
// off for the whole build), so the width decides how many problems move at once and never
// a result bit.
//
// A compiler without GNU vector extensions (MSVC) gets the one-lane forms only. Defining
// NUMPLUG_NO_VECTOR (CMake: -DNUMPLUG_VECTOR=OFF) takes that path with GCC or Clang too,
// so that it is built and tested where those compilers are.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(NUMPLUG_NO_VECTOR)
#define NUMPLUG_LANES_VECTOR 1
#define NUMPLUG_INLINE inline __attribute__((always_inline))
// Everything that passes a wide vector by value is inlined into a caller built for it
// (why GCC's ABI note for such vectors does not apply is in flags.mk).
#else
#define NUMPLUG_LANES_VECTOR 0
#define NUMPLUG_INLINE inline
#endif
// Which wider forms a plug-in may dispatch to at run time (lanewidth.h), each taken only
// where the processor has the feature: 4 lanes with AVX, 8 lanes with AVX-512F. The plug-in
// itself is built for the baseline processor; these say what it can switch to, not what it
// is built for.
#if NUMPLUG_LANES_VECTOR && (defined(__x86_64__) || defined(__i386__))
#define NUMPLUG_DISPATCH_AVX 1
#define NUMPLUG_DISPATCH_AVX512 1
#include <immintrin.h>
#else
#define NUMPLUG_DISPATCH_AVX 0
#define NUMPLUG_DISPATCH_AVX512 0
#endif

namespace numplug {

// ==========================================================================================
// Types: vec<W>, W doubles in one vector, and lanes<W, G>, one double per problem of a
// group of G.
// ==========================================================================================

// vec<W>: W doubles operated on together; vec<1> is a plain double.
template <int W>
struct vectype;
template <>
struct vectype<1> {
  typedef double type;
};
#if NUMPLUG_LANES_VECTOR
template <>
struct vectype<2> {
  typedef double type __attribute__((vector_size(16)));
  typedef long long bits __attribute__((vector_size(16)));
  typedef double at __attribute__((vector_size(16), aligned(8), may_alias));  // unaligned
};
template <>
struct vectype<4> {
  typedef double type __attribute__((vector_size(32)));
  typedef long long bits __attribute__((vector_size(32)));
  typedef double at __attribute__((vector_size(32), aligned(8), may_alias));
};
#endif
template <int W>
using vec = typename vectype<W>::type;

// An 8-wide form, chosen at run time where the processor has AVX-512: on processors
// whose divider is as wide as the vector, it takes a group of 8 problems' divisions in
// one instruction.
#if NUMPLUG_DISPATCH_AVX512
template <>
struct vectype<8> {
  typedef double type __attribute__((vector_size(64)));
  typedef long long bits __attribute__((vector_size(64)));
  typedef double at __attribute__((vector_size(64), aligned(8), may_alias));
};
#endif

// One value per problem of a group of G problems, G a multiple of W; for the element-wise
// kernels, G/W vectors taken as one value, each step taken for all side by side: independent
// chains in one instruction stream, lane by lane the same operations as on one vector.
template <int W, int G>
struct lanes {
  static constexpr int K = G / W;
  vec<W> e[K];
};

// ==========================================================================================
// Memory: vectors and groups loaded from and stored to arrays of doubles (no alignment
// asked for), and one value in every lane.
// ==========================================================================================

template <int W>
NUMPLUG_INLINE vec<W> loadvec(const double* p) {
  return *reinterpret_cast<const typename vectype<W>::at*>(p);
}
template <>
NUMPLUG_INLINE double loadvec<1>(const double* p) {
  return *p;
}
template <int W>
NUMPLUG_INLINE void storevec(double* p, vec<W> v) {
  *reinterpret_cast<typename vectype<W>::at*>(p) = v;
}
template <>
NUMPLUG_INLINE void storevec<1>(double* p, double v) {
  *p = v;
}
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> load(const double* p) {
  lanes<W, G> v;
  for (int k = 0; k < lanes<W, G>::K; ++k) v.e[k] = loadvec<W>(p + k * W);
  return v;
}
template <int W, int G>
NUMPLUG_INLINE void store(double* p, const lanes<W, G>& v) {
  for (int k = 0; k < lanes<W, G>::K; ++k) storevec<W>(p + k * W, v.e[k]);
}
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> splat(double x) {
  lanes<W, G> v;
  for (int k = 0; k < lanes<W, G>::K; ++k) v.e[k] = x - vec<W>{};  // x in every lane (x - +0 is x)
  return v;
}

// ==========================================================================================
// Arithmetic: one IEEE operation per lane.
// ==========================================================================================

// |v| lane by lane: the sign bit cleared, as fabs does.
template <int W>
NUMPLUG_INLINE vec<W> absvec(vec<W> v) {
  typedef typename vectype<W>::bits bits;
  return (vec<W>)((bits)v & (bits{} + 0x7fffffffffffffffLL));
}
template <>
NUMPLUG_INLINE double absvec<1>(double v) {
  return std::fabs(v);
}

// √v lane by lane, correctly rounded in every lane as the scalar square root is.
template <int W>
NUMPLUG_INLINE vec<W> sqrtvec(vec<W> v) {
  for (int q = 0; q < W; ++q) v[q] = std::sqrt(v[q]);
  return v;
}
template <>
NUMPLUG_INLINE double sqrtvec<1>(double v) {
  return std::sqrt(v);
}

template <int W, int G>
NUMPLUG_INLINE lanes<W, G> operator-(lanes<W, G> a, const lanes<W, G>& b) {
  for (int k = 0; k < lanes<W, G>::K; ++k) a.e[k] = a.e[k] - b.e[k];
  return a;
}
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> operator*(lanes<W, G> a, const lanes<W, G>& b) {
  for (int k = 0; k < lanes<W, G>::K; ++k) a.e[k] = a.e[k] * b.e[k];
  return a;
}
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> operator/(lanes<W, G> a, const lanes<W, G>& b) {
  for (int k = 0; k < lanes<W, G>::K; ++k) a.e[k] = a.e[k] / b.e[k];
  return a;
}
// v + c and c − v lane by lane, for the Horner steps of erfapprox.h.
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> operator+(lanes<W, G> v, double c) {
  for (int k = 0; k < lanes<W, G>::K; ++k) v.e[k] = v.e[k] + c;
  return v;
}
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> operator-(double c, lanes<W, G> v) {
  for (int k = 0; k < lanes<W, G>::K; ++k) v.e[k] = c - v.e[k];
  return v;
}
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> magnitude(lanes<W, G> v) {
  for (int k = 0; k < lanes<W, G>::K; ++k) v.e[k] = absvec<W>(v.e[k]);
  return v;
}

// ==========================================================================================
// Selects: each lane of a result taken from one of two groups by a comparison of two
// others. Every comparison is the IEEE one, false where a NaN takes part.
// ==========================================================================================

// a where a > b, else b. The strict comparison is false for a NaN, so a NaN never wins
// (this is also exactly the definition of the x86 maximum, which the compiler uses).
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> larger(const lanes<W, G>& a, lanes<W, G> b) {
  for (int k = 0; k < lanes<W, G>::K; ++k) b.e[k] = a.e[k] > b.e[k] ? a.e[k] : b.e[k];
  return b;
}
// where a > b: x, else y.
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> pickgreater(const lanes<W, G>& a, const lanes<W, G>& b, const lanes<W, G>& x,
                                       lanes<W, G> y) {
  for (int k = 0; k < lanes<W, G>::K; ++k) y.e[k] = a.e[k] > b.e[k] ? x.e[k] : y.e[k];
  return y;
}
// where a > lo and not a >= hi: x, else y (a NaN a, lo or hi counts as not greater and
// not at least, as the comparisons themselves do).
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> pickbetween(const lanes<W, G>& a, const lanes<W, G>& lo, const lanes<W, G>& hi,
                                       const lanes<W, G>& x, lanes<W, G> y) {
  for (int k = 0; k < lanes<W, G>::K; ++k)
    y.e[k] = ((a.e[k] > lo.e[k]) & ((a.e[k] >= hi.e[k]) == 0)) ? x.e[k] : y.e[k];
  return y;
}
// where a == b: x, else y.
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> pickequal(const lanes<W, G>& a, const lanes<W, G>& b, const lanes<W, G>& x,
                                     lanes<W, G> y) {
  for (int k = 0; k < lanes<W, G>::K; ++k) y.e[k] = a.e[k] == b.e[k] ? x.e[k] : y.e[k];
  return y;
}

// ==========================================================================================
// Masks: what the element-wise kernels do with the lanes a comparison picks, and whether
// a group holds a zero.
// ==========================================================================================

// lanemask<W> is everything the element-wise kernels do with the lanes a comparison picks:
// a vector compared with a constant, the results combined, each lane of a value taken from
// one of two vectors by a mask, and whether or how many lanes a mask holds. A kernel written
// over these is its own scalar form at width 1, where a mask is a bool. Every comparison is
// the IEEE one of the scalar code: a NaN is not greater, not at least and not less than
// anything, so ngt (not greater) holds for it. pick copies bits, so a select never turns
// the sign of a zero or a NaN.
//
// tally counts the set lanes of many masks, add() by add(), total() at the end.
template <int W>
struct lanemask;

template <>
struct lanemask<1> {
  typedef bool type;
  typedef std::ptrdiff_t tally;
  static NUMPLUG_INLINE type gt(double a, double b) { return a > b; }
  static NUMPLUG_INLINE type ge(double a, double b) { return a >= b; }
  static NUMPLUG_INLINE type lt(double a, double b) { return a < b; }
  static NUMPLUG_INLINE type ngt(double a, double b) { return !(a > b); }
  static NUMPLUG_INLINE type both(type a, type b) { return a & b; }
  static NUMPLUG_INLINE type butnot(type a, type b) { return a & !b; }
  static NUMPLUG_INLINE type either(type a, type b) { return a | b; }
  static NUMPLUG_INLINE double pick(type m, double a, double b) { return m ? a : b; }
  static NUMPLUG_INLINE bool any(type m) { return m; }
  static NUMPLUG_INLINE void add(tally& t, type m) { t += m; }
  static NUMPLUG_INLINE std::ptrdiff_t total(tally t) { return t; }
};

#if NUMPLUG_LANES_VECTOR
// GNU vectors: a mask is what their comparison gives, all bits set in the lanes where it
// holds and none elsewhere, and m ? a : b takes each lane by it. A tally counts down by one
// per set lane in each lane of its own.
template <int W>
struct lanemask {
  typedef typename vectype<W>::bits type;
  typedef type tally;
  static NUMPLUG_INLINE type gt(vec<W> a, double b) { return (type)(a > b); }
  static NUMPLUG_INLINE type ge(vec<W> a, double b) { return (type)(a >= b); }
  static NUMPLUG_INLINE type lt(vec<W> a, double b) { return (type)(a < b); }
  static NUMPLUG_INLINE type ngt(vec<W> a, double b) { return ~(type)(a > b); }
  static NUMPLUG_INLINE type both(type a, type b) { return a & b; }
  static NUMPLUG_INLINE type butnot(type a, type b) { return a & ~b; }
  static NUMPLUG_INLINE type either(type a, type b) { return a | b; }
  static NUMPLUG_INLINE vec<W> pick(type m, vec<W> a, vec<W> b) { return m ? a : b; }
  static NUMPLUG_INLINE bool any(type m) {
    bool any = false;
    for (int q = 0; q < W; ++q) any |= m[q] != 0;
    return any;
  }
  static NUMPLUG_INLINE void add(tally& t, type m) { t -= m; }
  static NUMPLUG_INLINE std::ptrdiff_t total(tally t) {
    std::ptrdiff_t n = 0;
    for (int q = 0; q < W; ++q) n += t[q];
    return n;
  }
};
#endif

// Whether some lane of v is zero (either sign): a group solver's test for a pivot column
// with no nonzero candidate in some lane.
template <int W, int G>
NUMPLUG_INLINE bool anyzero(const lanes<W, G>& v) {
  double d[G];
  std::memcpy(d, v.e, sizeof d);
  bool any = false;
  for (std::ptrdiff_t q = 0; q < G; ++q) any |= d[q] == 0.0;
  return any;
}

// ==========================================================================================
// Processor-specific forms: the same operations, lane for lane, written with x86
// instructions where the generic form would leave the vectors or demand a target of its own.
// ==========================================================================================

#if NUMPLUG_LANES_VECTOR && defined(__SSE2__)
// The 16-byte instructions, which every processor with these lanes has, so that no function
// that uses them needs a target of its own. The same values, fewer steps.
template <>
NUMPLUG_INLINE vec<2> sqrtvec<2>(vec<2> v) {
  return __builtin_ia32_sqrtpd(v);
}
// A 32-byte vector only ever lives in a function built for AVX, where the one instruction
// takes all four lanes. It is written as an instruction since the compiler's own name for
// it would demand that every function it is inlined through be built for AVX too; a
// compiler that checks the operand size before inlining takes the 16-byte form per half.
template <>
NUMPLUG_INLINE vec<4> sqrtvec<4>(vec<4> v) {
#if defined(__clang__)
  const vec<2> lo = __builtin_ia32_sqrtpd(vec<2>{v[0], v[1]});
  const vec<2> hi = __builtin_ia32_sqrtpd(vec<2>{v[2], v[3]});
  return vec<4>{lo[0], lo[1], hi[0], hi[1]};
#else
  vec<4> r;
  __asm__("vsqrtpd %1, %0" : "=x"(r) : "x"(v));
  return r;
#endif
}
#if NUMPLUG_DISPATCH_AVX512
// Likewise the 64-byte square root, which lives only in a function built for AVX-512.
template <>
NUMPLUG_INLINE vec<8> sqrtvec<8>(vec<8> v) {
#if defined(__clang__)
  for (int h = 0; h < 8; h += 2) {
    const vec<2> r = __builtin_ia32_sqrtpd(vec<2>{v[h], v[h + 1]});
    v[h] = r[0];
    v[h + 1] = r[1];
  }
  return v;
#else
  vec<8> r;
  __asm__("vsqrtpd %1, %0" : "=v"(r) : "v"(v));
  return r;
#endif
}
#endif
#endif

#if NUMPLUG_LANES_VECTOR && defined(__SSE2__)
// Whether any lane is set, from the sign bits in one instruction: the 16-byte form, which
// every processor with these lanes has, so that no function that uses it needs a target
// of its own; a 32-byte mask is taken as its two halves.
template <>
NUMPLUG_INLINE bool lanemask<2>::any(type m) {
  return __builtin_ia32_movmskpd((vec<2>)m) != 0;
}
template <>
NUMPLUG_INLINE bool lanemask<4>::any(type m) {
  typedef vectype<2>::bits half;
  return __builtin_ia32_movmskpd((vec<2>)(half{m[0], m[1]} | half{m[2], m[3]})) != 0;
}
#endif

#if NUMPLUG_DISPATCH_AVX512
// The selects of 8-wide lanes through the mask registers: the compiler's own lowering of
// these conditionals leaves the vectors for scalar code in places, the intrinsics never
// do. Same comparisons, same lanes picked. Not forced inline: a form built for AVX-512
// takes them in by flattening (the helpers between it and them have no target of their own).
template <int G>
__attribute__((target("avx512f"))) inline lanes<8, G> pickgreater(const lanes<8, G>& a, const lanes<8, G>& b,
                                                                  const lanes<8, G>& x, lanes<8, G> y) {
  for (int k = 0; k < lanes<8, G>::K; ++k)
    y.e[k] = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(a.e[k], b.e[k], _CMP_GT_OQ), y.e[k], x.e[k]);
  return y;
}
template <int G>
__attribute__((target("avx512f"))) inline lanes<8, G> pickbetween(const lanes<8, G>& a, const lanes<8, G>& lo,
                                                                  const lanes<8, G>& hi, const lanes<8, G>& x,
                                                                  lanes<8, G> y) {
  for (int k = 0; k < lanes<8, G>::K; ++k) {
    const __mmask8 between = _mm512_cmp_pd_mask(a.e[k], lo.e[k], _CMP_GT_OQ) &
                             static_cast<__mmask8>(~_mm512_cmp_pd_mask(a.e[k], hi.e[k], _CMP_GE_OQ));
    y.e[k] = _mm512_mask_blend_pd(between, y.e[k], x.e[k]);
  }
  return y;
}
#endif

#if NUMPLUG_DISPATCH_AVX512 && !defined(__clang__)
// 8-wide masks in the mask registers, one bit per lane. GCC's own lowering of 8-wide
// comparisons combined as vectors, in code inlined from outside the AVX-512 function, takes
// them apart lane by lane in scalar code; the intrinsics keep every comparison and select
// one instruction. Same comparisons, same lanes picked. Not forced inline: the 8-wide form,
// built for AVX-512, takes them in by flattening (as the group solvers' selects above).
// Clang lowers the generic form inside the AVX-512 function and refuses 64-byte vectors
// passed to or returned from a function built for another target, so it takes the generic
// form.
template <>
struct lanemask<8> {
  typedef __mmask8 type;
  typedef int tally;
  __attribute__((target("avx512f"))) static inline type gt(const vec<8>& a, double b) {
    return _mm512_cmp_pd_mask(a, _mm512_set1_pd(b), _CMP_GT_OQ);
  }
  __attribute__((target("avx512f"))) static inline type ge(const vec<8>& a, double b) {
    return _mm512_cmp_pd_mask(a, _mm512_set1_pd(b), _CMP_GE_OQ);
  }
  __attribute__((target("avx512f"))) static inline type lt(const vec<8>& a, double b) {
    return _mm512_cmp_pd_mask(a, _mm512_set1_pd(b), _CMP_LT_OQ);
  }
  __attribute__((target("avx512f"))) static inline type ngt(const vec<8>& a, double b) {
    return _mm512_cmp_pd_mask(a, _mm512_set1_pd(b), _CMP_NGT_UQ);
  }
  static NUMPLUG_INLINE type both(type a, type b) { return a & b; }
  static NUMPLUG_INLINE type butnot(type a, type b) { return static_cast<type>(a & ~b); }
  static NUMPLUG_INLINE type either(type a, type b) { return a | b; }
  __attribute__((target("avx512f"))) static inline vec<8> pick(type m, const vec<8>& a, const vec<8>& b) {
    return _mm512_mask_blend_pd(m, b, a);
  }
  static NUMPLUG_INLINE bool any(type m) { return m != 0; }
  static NUMPLUG_INLINE void add(tally& t, type m) { t += __builtin_popcount(m); }
  static NUMPLUG_INLINE std::ptrdiff_t total(tally t) { return t; }
};
#endif

}  // namespace numplug

#endif
