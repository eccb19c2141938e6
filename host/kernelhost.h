// The few host operations a kernel may call, and nothing else: scratch from the host
// allocator (mxCalloc, mxFree; a refused request ends the call through mexErrMsgTxt), the
// warning of a singular system (mexWarnMsgTxt), and the special values (mxGetInf, mxGetNaN,
// mxIsInf). A kernel takes these itself: its scratch through numplug::scratch below, every
// infinity or NaN it writes from mxGetInf and mxGetNaN, so no caller passes them in.
// Kernels include this header, never plugin.h, and name in their include line what they
// take from it.
//
// Built for the project's own test host (NUMPLUG_TEST_HOST defined) it declares exactly these
// operations, so a kernel that reaches for any other host operation does not compile in the
// test build. Built for a real host it takes the host's own mex.h, which alone knows how that
// host names and links its operations.
//
// The CMake build compiles each kernel once, with the test host's declarations, and links
// the same object into the test-host plug-in and the Octave plug-in: Octave's mex.h declares
// these operations with C linkage under the same names (the test octave.kernelhost compares
// the symbols), and its mexErrMsgTxt does not return either (it raises the error in the
// interpreter), so the [[noreturn]] below, which only Octave's header lacks, holds there too.
#ifndef NUMPLUG_HOST_KERNELHOST_H
#define NUMPLUG_HOST_KERNELHOST_H

#include <cstddef>

#if defined(NUMPLUG_TEST_HOST)

extern "C" {

// Errors end the call and never return.
[[noreturn]] void mexErrMsgTxt(const char* text);
void mexWarnMsgTxt(const char* text);

void* mxCalloc(std::size_t count, std::size_t size);
void mxFree(void* p);

bool mxIsInf(double x);
double mxGetInf(void);
double mxGetNaN(void);

}  // extern "C"

#else  // a real host

#include "mex.h"

#endif

namespace numplug {

// Scratch of `count` elements of type T, released with mxFree. The byte count is checked
// before the host multiplies it, and a null answer (a host that returns one instead of
// ending the call) ends the call here: either way with "Out of memory.".
template <typename T>
T* scratch(std::size_t count) {
  if (count > static_cast<std::size_t>(-1) / sizeof(T)) mexErrMsgTxt("Out of memory.");
  void* p = mxCalloc(count != 0 ? count : 1, sizeof(T));
  if (p == nullptr) mexErrMsgTxt("Out of memory.");
  return static_cast<T*>(p);
}

// Scratch of a·b elements of type T, the product taken without wrap: one that does not fit
// ends the call with "Out of memory.".
template <typename T>
T* scratch(std::size_t a, std::size_t b) {
  if (a != 0 && b > static_cast<std::size_t>(-1) / a) mexErrMsgTxt("Out of memory.");
  return scratch<T>(a * b);
}

}  // namespace numplug

#endif
