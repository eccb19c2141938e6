// What the library asks of the compiler beyond standard C++, in one place: attributes,
// builtins and pragmas, each as a macro that GCC and Clang take in their own spelling and
// any other compiler (MSVC) in its own or as nothing. None of them changes a result: they
// steer inlining, code generation for a processor feature, unrolling and prefetching, or
// mark what a binary exports. Every other source of the plug-ins is standard C++, or GNU
// vector code behind NUMPLUG_LANES_VECTOR (shared/lanes.h); the test gnu_only checks it.
#ifndef NUMPLUG_SHARED_COMPILER_H
#define NUMPLUG_SHARED_COMPILER_H

#if defined(__GNUC__) || defined(__clang__)
// A function kept out of line.
#define NUMPLUG_NOINLINE __attribute__((noinline))
// A function always inlined into its callers.
#define NUMPLUG_ALWAYSINLINE inline __attribute__((always_inline))
// A function compiled for the processor feature named ("avx", "avx512f"); the caller checks
// that the processor has it before calling.
#define NUMPLUG_TARGET(feature) __attribute__((target(feature)))
// A function compiled for the processor feature named, kept out of line, with everything it
// calls inlined into it (so that the helpers it calls are compiled for that feature too).
#define NUMPLUG_TARGETFLAT(feature) __attribute__((target(feature), flatten, noinline))
// A hint that the memory at p will be read soon.
#define NUMPLUG_PREFETCH(p) __builtin_prefetch(p)
// The loop that follows unrolled up to 16 times.
#define NUMPLUG_UNROLL16 _Pragma("GCC unroll 16")
// Every value the code holds in registers that lives in memory is stored before this point
// and read again after it (no instruction is emitted).
#define NUMPLUG_REGISTERBARRIER __asm__ volatile("" ::: "memory")
// The entry a plug-in exports, on systems whose symbols are exported by visibility.
#define NUMPLUG_VISIBLE __attribute__((visibility("default")))
// A constant kept in the named section of the binary although nothing refers to it, and
// not exported.
#define NUMPLUG_KEPTIN(name) __attribute__((section(name), used, visibility("hidden")))
#elif defined(_MSC_VER)
#define NUMPLUG_NOINLINE __declspec(noinline)
#define NUMPLUG_ALWAYSINLINE __forceinline
#define NUMPLUG_PREFETCH(p) ((void)(p))
#define NUMPLUG_UNROLL16
#define NUMPLUG_REGISTERBARRIER
#define NUMPLUG_VISIBLE
#else
#define NUMPLUG_NOINLINE
#define NUMPLUG_ALWAYSINLINE inline
#define NUMPLUG_PREFETCH(p) ((void)(p))
#define NUMPLUG_UNROLL16
#define NUMPLUG_REGISTERBARRIER
#define NUMPLUG_VISIBLE
#endif
// NUMPLUG_TARGET, NUMPLUG_TARGETFLAT and NUMPLUG_KEPTIN are used only where GCC or Clang
// compile (the wider lane forms; the string section of ELF and Mach-O binaries), so a
// compiler without them has no spelling of them here: a use elsewhere fails to compile.

#endif
