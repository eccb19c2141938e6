// The vector width a lane kernel runs at, and the one place that turns a width value
// into a call of the kernel's form for it.
//
// A width value means the same for every kernel: 0 is the widest vector this build and
// processor have; 1, 2, 4 or 8 is that many doubles per vector. A width this build or
// processor does not offer runs at the widest one it offers below it (every width gives the
// same bits, so this changes the speed only); laneoffered tells which widths run as asked,
// for the tests that compare the widths.
//
// The widths, each where it is offered:
//   1  plain double arithmetic, every build;
//   2  16-byte GNU vectors, wherever the compiler has vector extensions (x86-64 SSE2,
//      aarch64 NEON);
//   4  32-byte vectors, x86 with AVX (chosen at run time);
//   8  64-byte vectors, x86 with AVX-512F (chosen at run time).
// aarch64 offers 1 and 2: its vector registers hold two doubles, and a wider GNU vector
// there would be split into pairs by the compiler, the same work as width 2 in more steps.
//
// A kernel hands its forms over as a class with a member template run<W>(args...), forced
// inline (NUMPLUG_INLINE) down to its lane arithmetic; lanedispatch<Form>(width, args...)
// calls the one for the width. The forms of the widths that need a processor feature are
// compiled inside a function built for that feature (lanetarget below), so the rest of a
// plug-in stays plain x86-64 code. Adding a width is its number in widthtable and its
// lanetarget entry (with its vectype in lanes.h).
#ifndef NUMPLUG_SHARED_LANEWIDTH_H
#define NUMPLUG_SHARED_LANEWIDTH_H

#include "shared/lanes.h"

namespace numplug {

// One entry per width: whether this build has it, whether the processor has what it needs,
// and the call of a form compiled for that. The primary template is a width this build does
// not have.
template <int W>
struct lanetarget {
  static constexpr bool built = false;
  static bool offered() { return false; }
};
template <>
struct lanetarget<1> {
  static constexpr bool built = true;
  static bool offered() { return true; }
  template <class Form, class... A>
  static NUMPLUG_INLINE auto run(A... a) {
    return Form::template run<1>(a...);
  }
};
#if NUMPLUG_LANES_VECTOR
template <>
struct lanetarget<2> {
  static constexpr bool built = true;
  static bool offered() { return true; }
  template <class Form, class... A>
  static NUMPLUG_INLINE auto run(A... a) {
    return Form::template run<2>(a...);
  }
};
#endif
#if NUMPLUG_DISPATCH_AVX
template <>
struct lanetarget<4> {
  static constexpr bool built = true;
  static bool offered() { return __builtin_cpu_supports("avx"); }
  template <class Form, class... A>
  __attribute__((target("avx"), noinline)) static auto run(A... a) {
    return Form::template run<4>(a...);
  }
};
#endif
#if NUMPLUG_DISPATCH_AVX512
// Flattened: the 8-wide selects of lanes.h are built for AVX-512 themselves, and only a
// caller built for it takes them in.
template <>
struct lanetarget<8> {
  static constexpr bool built = true;
  static bool offered() { return __builtin_cpu_supports("avx512f"); }
  template <class Form, class... A>
  __attribute__((target("avx512f"), flatten, noinline)) static auto run(A... a) {
    return Form::template run<8>(a...);
  }
};
#endif

// The widths there are, widest first.
template <int... W>
struct widthlist {};
typedef widthlist<8, 4, 2, 1> widthtable;

namespace lanedetail {
inline int widest(int, widthlist<>) { return 1; }
template <int W, int... R>
inline int widest(int width, widthlist<W, R...>) {
  if ((width == 0 || W <= width) && lanetarget<W>::built && lanetarget<W>::offered()) return W;
  return widest(width, widthlist<R...>{});
}
template <class Form, class... A>
inline auto dispatch(int, widthlist<1>, A... a) {
  return lanetarget<1>::run<Form>(a...);
}
template <class Form, int W, int... R, class... A>
inline auto dispatch(int w, widthlist<W, R...>, A... a) {
  if constexpr (lanetarget<W>::built) {
    if (w == W) return lanetarget<W>::template run<Form>(a...);
  }
  return dispatch<Form>(w, widthlist<R...>{}, a...);
}
}  // namespace lanedetail

// Whether width w runs as asked on this build and processor.
inline bool laneoffered(int w) { return w != 0 && lanedetail::widest(w, widthtable{}) == w; }

// The width `width` runs at: 0 the widest offered, else the widest offered not above it.
inline int lanewidth(int width) { return lanedetail::widest(width, widthtable{}); }

// Form::run<W>(a...) for W = lanewidth(width).
template <class Form, class... A>
inline auto lanedispatch(int width, A... a) {
  return lanedetail::dispatch<Form>(lanewidth(width), widthtable{}, a...);
}

}  // namespace numplug

#endif
