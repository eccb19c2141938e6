// Every host operation the plug-ins use, and the entry's export attribute.
//
// Built for a real host (Octave through CMake or `mkoctfile --mex`, MATLAB through its
// `mex` command) it takes that host's own mex.h and fills in what the host lacks.
// Built for the project's own test host (NUMPLUG_TEST_HOST defined) it declares the
// host operations itself; testhost/ implements them over plain arrays. Entry routines reach
// it through checks.h; kernels never include it (kernelhost.h holds the few operations a
// kernel may call).
#ifndef NUMPLUG_HOST_PLUGIN_H
#define NUMPLUG_HOST_PLUGIN_H

#include <cstddef>

#include "host/kernelhost.h"  // mexErrMsgTxt, mexWarnMsgTxt, mxCalloc, mxFree, mxIsInf, mxGetInf, mxGetNaN
#include "shared/compiler.h"  // NUMPLUG_VISIBLE

#if defined(NUMPLUG_TEST_HOST)

extern "C" {

typedef struct mxArray_tag mxArray;
typedef std::size_t mwSize;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;
typedef enum { mxDOUBLE_CLASS = 6 } mxClassID;

// Ends the call and never returns, as mexErrMsgTxt does.
[[noreturn]] void mxErrMsgTxt(const char* text);

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag);
// An array of ndim dimensions; the test host makes class double only.
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid, mxComplexity flag);
mxArray* mxDuplicateArray(const mxArray* a);

double* mxGetPr(const mxArray* a);
double* mxGetPi(const mxArray* a);
std::size_t mxGetM(const mxArray* a);
std::size_t mxGetN(const mxArray* a);
std::size_t mxGetNumberOfElements(const mxArray* a);
mwSize mxGetNumberOfDimensions(const mxArray* a);
const mwSize* mxGetDimensions(const mxArray* a);

bool mxIsDouble(const mxArray* a);
bool mxIsSparse(const mxArray* a);
bool mxIsComplex(const mxArray* a);

}  // extern "C"

#else  // a real host

#include "mex.h"

// Octave has no mxErrMsgTxt and MATLAB does not document it; both have mexErrMsgTxt with
// the contract we need (report, reclaim scratch, end the call), so the name is mapped to it.
inline void numplug_mxerrmsgtxt(const char* text) { mexErrMsgTxt(text); }
#define mxErrMsgTxt numplug_mxerrmsgtxt

#endif

// The entry routine, the one symbol a plug-in exports.
#if defined(_WIN32)
#define NUMPLUG_ENTRY extern "C" __declspec(dllexport)
#else
#define NUMPLUG_ENTRY extern "C" NUMPLUG_VISIBLE
#endif

#endif
