#include "pivotsolve.h"

#include <cmath>
#include <cstring>

#include "kernelhost.h"  // scratch (mxCalloc, mxFree), mexWarnMsgTxt, mxGetInf

double* pivotsolve(const double* a, const double* bsrc, double* bdst, std::ptrdiff_t n,
                   std::ptrdiff_t k) {
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  double* s = numplug::scratch<double>(nn);
  if (nn != 0) std::memcpy(s, a, nn * sizeof(double));
  if (bdst != bsrc && n != 0 && k != 0)
    std::memcpy(bdst, bsrc, static_cast<std::size_t>(n) * static_cast<std::size_t>(k) * sizeof(double));
  pivotsolvework(s, bdst, n, k);
  mxFree(s);
  return bdst;
}

void pivotsolvework(double* s, double* b, std::ptrdiff_t n, std::ptrdiff_t k) {
  // Row equilibration: each row divided by its largest magnitude. A NaN never wins the
  // comparison, and a row with nothing nonzero is divided by zero on purpose.
  for (std::ptrdiff_t r = 0; r < n; ++r) {
    double w = 0.0;
    for (std::ptrdiff_t c = 0; c < n; ++c) {
      const double v = std::fabs(s[r + c * n]);
      if (v > w) w = v;
    }
    for (std::ptrdiff_t c = 0; c < n; ++c) s[r + c * n] = s[r + c * n] / w;
    for (std::ptrdiff_t q = 0; q < k; ++q) b[r + q * n] = b[r + q * n] / w;
  }

  // Forward elimination; the last column gets no step of its own.
  for (std::ptrdiff_t j = 0; j + 1 < n; ++j) {
    double w = 0.0;
    std::ptrdiff_t p = j;
    for (std::ptrdiff_t r = j; r < n; ++r) {
      const double v = std::fabs(s[r + j * n]);
      if (v > w) {
        w = v;
        p = r;
      }
    }
    if (w == 0.0) {
      mexWarnMsgTxt("Backslash: Matrix is singular to working precision.");
      const double inf = mxGetInf();
      for (std::ptrdiff_t t = 0; t < n * k; ++t) b[t] = inf;
      return;
    }
    if (p > j) {
      for (std::ptrdiff_t c = 0; c < n; ++c) {
        const double t = s[p + c * n];
        s[p + c * n] = s[j + c * n];
        s[j + c * n] = t;
      }
      for (std::ptrdiff_t q = 0; q < k; ++q) {
        const double t = b[p + q * n];
        b[p + q * n] = b[j + q * n];
        b[j + q * n] = t;
      }
    }
    const double pivot = s[j + j * n];
    for (std::ptrdiff_t l = j + 1; l < n; ++l) {
      const double m = s[l + j * n] / pivot;
      for (std::ptrdiff_t c = j + 1; c < n; ++c) s[l + c * n] = s[l + c * n] - m * s[j + c * n];
      for (std::ptrdiff_t q = 0; q < k; ++q) b[l + q * n] = b[l + q * n] - m * b[j + q * n];
    }
  }

  // Back substitution; the last diagonal entry is never tested for zero.
  for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
    for (std::ptrdiff_t q = 0; q < k; ++q) {
      double acc = b[i + q * n];
      for (std::ptrdiff_t c = i + 1; c < n; ++c) acc = acc - s[i + c * n] * b[c + q * n];
      b[i + q * n] = acc / s[i + i * n];
    }
  }
}
