// The one header every plug-in entry routine includes.
//
// Built for a real host (Octave through CMake or `mkoctfile --mex`, MATLAB through its
// `mex` command) it takes that host's own mex.h and fills in what the host lacks.
// Built for the project's own test host (NUMPLUG_TEST_HOST defined) it declares the
// host operations itself; testhost/ implements them over plain arrays.
#ifndef NUMPLUG_HOST_PLUGIN_H
#define NUMPLUG_HOST_PLUGIN_H

#include <cstddef>

#if defined(NUMPLUG_TEST_HOST)

extern "C" {

typedef struct mxArray_tag mxArray;
typedef std::size_t mwSize;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

// Errors end the call and never return.
[[noreturn]] void mexErrMsgTxt(const char* text);
[[noreturn]] void mxErrMsgTxt(const char* text);
void mexWarnMsgTxt(const char* text);

void* mxCalloc(std::size_t count, std::size_t size);
void mxFree(void* p);

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag);
mxArray* mxDuplicateArray(const mxArray* a);

double* mxGetPr(const mxArray* a);
double* mxGetPi(const mxArray* a);
std::size_t mxGetM(const mxArray* a);
std::size_t mxGetN(const mxArray* a);
std::size_t mxGetNumberOfElements(const mxArray* a);
mwSize mxGetNumberOfDimensions(const mxArray* a);

bool mxIsDouble(const mxArray* a);
bool mxIsSparse(const mxArray* a);
bool mxIsComplex(const mxArray* a);
bool mxIsInf(double x);
double mxGetInf(void);
double mxGetNaN(void);

}  // extern "C"

#define NUMPLUG_ENTRY extern "C" __attribute__((visibility("default")))

#else  // a real host

#include "mex.h"

// Octave has no mxErrMsgTxt and MATLAB does not document it; both have mexErrMsgTxt with
// the contract we need (report, reclaim scratch, end the call), so the name is mapped to it.
inline void numplug_mxerrmsgtxt(const char* text) { mexErrMsgTxt(text); }
#define mxErrMsgTxt numplug_mxerrmsgtxt

#if defined(_WIN32)
#define NUMPLUG_ENTRY extern "C" __declspec(dllexport)
#else
#define NUMPLUG_ENTRY extern "C" __attribute__((visibility("default")))
#endif

#endif

// Scratch of `count` doubles. The byte count is checked before the host multiplies it, and a
// null answer (a host that returns one instead of ending the call) ends the call here.
inline double* numplug_scratch(std::size_t count) {
  if (count > static_cast<std::size_t>(-1) / sizeof(double)) mexErrMsgTxt("Out of memory.");
  void* p = mxCalloc(count != 0 ? count : 1, sizeof(double));
  if (p == nullptr) mexErrMsgTxt("Out of memory.");
  return static_cast<double*>(p);
}

// A copy of input a that an output starts from and that receives real results only: the
// imaginary part a complex input brings along is cleared, so that it cannot pose as part of
// the result.
inline mxArray* numplug_realcopy(const mxArray* a) {
  mxArray* d = mxDuplicateArray(a);
  if (mxIsComplex(d)) {
    double* im = mxGetPi(d);
    const std::size_t n = mxGetNumberOfElements(d);
    for (std::size_t k = 0; k < n; ++k) im[k] = 0.0;
  }
  return d;
}

// Scratch of `count` 32-bit integers, checked the same way.
inline int* numplug_scratch_int(std::size_t count) {
  if (count > static_cast<std::size_t>(-1) / sizeof(int)) mexErrMsgTxt("Out of memory.");
  void* p = mxCalloc(count != 0 ? count : 1, sizeof(int));
  if (p == nullptr) mexErrMsgTxt("Out of memory.");
  return static_cast<int*>(p);
}

#endif
