#include "serieseval.h"

#include <cstring>

void serieseval(const double* c, std::ptrdiff_t P, std::ptrdiff_t K, const double* x, std::ptrdiff_t M,
                std::ptrdiff_t d, const int* n, const double* a, const double* b, const int* s, double* w,
                double* v) {
  const std::ptrdiff_t T = P * K;
  for (std::ptrdiff_t i = 0; i < M; ++i) {
    if (T > 0) std::memcpy(w, c, static_cast<std::size_t>(T) * sizeof(double));
    for (std::ptrdiff_t k = 0; k < d; ++k) {
      const double z = ((2.0 * x[i + k * M] - a[k]) - b[k]) / (b[k] - a[k]);
      const double t = 2.0 * z;
      const std::ptrdiff_t N = n[k];
      const std::ptrdiff_t S = s[k];
      // The stage reads the top S·N values as S groups of N coefficients and writes the sum
      // of group g to w[T - S + g]. That position is never below the start of group g, so
      // working from the top group down, no value is overwritten before it has been read.
      const double* groups = w + (T - S * N);
      double* sums = w + (T - S);
      for (std::ptrdiff_t g = S - 1; g >= 0; --g) {
        const double* e = groups + g * N;
        double b1 = 0.0;
        double b2 = 0.0;
        for (std::ptrdiff_t j = N - 1; j >= 1; --j) {
          const double bj = ((t * b1) - b2) + e[j];
          b2 = b1;
          b1 = bj;
        }
        sums[g] = ((z * b1) - b2) + e[0];
      }
    }
    for (std::ptrdiff_t col = 0; col < K; ++col) v[i + col * M] = w[T - K + col];
  }
}
