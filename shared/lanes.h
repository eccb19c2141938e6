// Lane arithmetic: groups of doubles moved through vector registers, one IEEE operation
// per lane, shared by every kernel that works on many independent values side by side.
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
#if NUMPLUG_LANES_VECTOR && (defined(__x86_64__) || defined(__i386__))
#define NUMPLUG_LANES_AVX 1  // a 4-wide form, chosen at run time where the processor has AVX
#else
#define NUMPLUG_LANES_AVX 0
#endif

namespace numplug {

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

// One value per problem of a group of G problems, G a multiple of W.
template <int W, int G>
struct lanes {
  static constexpr int K = G / W;
  vec<W> e[K];
};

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
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> magnitude(lanes<W, G> v) {
  for (int k = 0; k < lanes<W, G>::K; ++k) v.e[k] = absvec<W>(v.e[k]);
  return v;
}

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

// --- Lanes for the group solvers (batchsolve, boxstep, boxclip) ---

// An 8-wide form, chosen at run time where the processor has AVX-512: on processors
// whose divider is as wide as the vector, it takes a group of 8 problems' divisions in
// one instruction.
#if NUMPLUG_LANES_AVX
#define NUMPLUG_LANES_AVX512 1
template <>
struct vectype<8> {
  typedef double type __attribute__((vector_size(64)));
  typedef long long bits __attribute__((vector_size(64)));
  typedef double at __attribute__((vector_size(64), aligned(8), may_alias));
};
#else
#define NUMPLUG_LANES_AVX512 0
#endif

// where a > lo and not a >= hi: x, else y (a NaN a, lo or hi counts as not greater and
// not at least, as the comparisons themselves do).
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> pickbetween(const lanes<W, G>& a, const lanes<W, G>& lo, const lanes<W, G>& hi,
                                    const lanes<W, G>& x, lanes<W, G> y) {
  for (int k = 0; k < lanes<W, G>::K; ++k) y.e[k] = (a.e[k] > lo.e[k]) & ((a.e[k] >= hi.e[k]) == 0) ? x.e[k] : y.e[k];
  return y;
}
// where a == b: x, else y.
template <int W, int G>
NUMPLUG_INLINE lanes<W, G> pickequal(const lanes<W, G>& a, const lanes<W, G>& b, const lanes<W, G>& x,
                                  lanes<W, G> y) {
  for (int k = 0; k < lanes<W, G>::K; ++k) y.e[k] = a.e[k] == b.e[k] ? x.e[k] : y.e[k];
  return y;
}

#if NUMPLUG_LANES_AVX512
// The selects of 8-wide lanes through the mask registers: the compiler's own lowering of
// these conditionals leaves the vectors for scalar code in places, the intrinsics never
// do. Same comparisons, same lanes picked. Not forced inline: a form built for AVX-512
// takes them in by flattening (the helpers between it and them have no target of their own).
}  // namespace numplug
#include <immintrin.h>
namespace numplug {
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

// --- end of the group solvers' lanes ---

template <int W, int G>
NUMPLUG_INLINE bool anyzero(const lanes<W, G>& v) {
  double d[G];
  std::memcpy(d, v.e, sizeof d);
  bool any = false;
  for (std::ptrdiff_t q = 0; q < G; ++q) any |= d[q] == 0.0;
  return any;
}

// ---- Element-wise kernels: square roots and lane masks ----
//
// A mask is what a comparison of two vectors gives: all bits set in the lanes where it
// holds, none elsewhere; m ? a : b takes each lane from a or from b by it.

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

// Two vectors taken as one value by the Horner evaluations (erfapprox.h), each step taken
// for both side by side: two independent chains in one instruction stream, lane by lane
// the same operations as on one vector.
template <int W>
struct two {
  vec<W> a, b;
};
template <int W>
NUMPLUG_INLINE two<W> operator*(two<W> u, two<W> v) { return {u.a * v.a, u.b * v.b}; }
template <int W>
NUMPLUG_INLINE two<W> operator+(two<W> u, double c) { return {u.a + c, u.b + c}; }
template <int W>
NUMPLUG_INLINE two<W> operator-(double c, two<W> u) { return {c - u.a, c - u.b}; }

// Whether any lane of the mask m, a comparison of vec<W> values, is set.
template <int W>
struct lanemask {
  template <class M>
  static NUMPLUG_INLINE bool any(M m) {
    bool any = false;
    for (int q = 0; q < W; ++q) any |= m[q] != 0;
    return any;
  }
};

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
template <>
struct lanemask<2> {
  template <class M>
  static NUMPLUG_INLINE bool any(M m) {
    return __builtin_ia32_movmskpd((vec<2>)m) != 0;
  }
};
template <>
struct lanemask<4> {
  template <class M>
  static NUMPLUG_INLINE bool any(M m) {
    typedef vectype<2>::bits half;
    return __builtin_ia32_movmskpd((vec<2>)(half{m[0], m[1]} | half{m[2], m[3]})) != 0;
  }
};
#endif

}  // namespace numplug

#endif
