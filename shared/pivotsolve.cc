#include "shared/pivotsolve.h"

#include <cmath>
#include <cstring>

#include "host/kernelhost.h"  // scratch (mxCalloc, mxFree), mexWarnMsgTxt, mxGetInf
#include "shared/lanewidth.h"

namespace numplug {

double* pivotsolve(const double* a, const double* bsrc, double* bdst, std::ptrdiff_t n, std::ptrdiff_t k) {
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  double* s = numplug::scratch<double>(nn);
  if (nn != 0) std::memcpy(s, a, nn * sizeof(double));
  if (bdst != bsrc && n != 0 && k != 0)
    std::memcpy(bdst, bsrc, static_cast<std::size_t>(n) * static_cast<std::size_t>(k) * sizeof(double));
  pivotsolvework(s, bdst, n, k);
  mxFree(s);
  return bdst;
}

namespace {

// s[l] = s[l] − m[l]·u for l in [0, count): one column of the trailing matrix through one
// elimination step. Every entry is its own IEEE product and difference, as in the plain
// loop; the width only decides how many move at once.
struct axpyform {
  template <int W>
  static NUMPLUG_INLINE void run(double* col, const double* mult, std::ptrdiff_t count, double u) {
    std::ptrdiff_t l = 0;
    if (W > 1) {
      const vec<W> uw = u - vec<W>{};
      for (; l + W <= count; l += W) storevec<W>(col + l, loadvec<W>(col + l) - loadvec<W>(mult + l) * uw);
    }
    for (; l < count; ++l) col[l] = col[l] - mult[l] * u;
  }
};

// The steps t = j0 … j1−1 applied to one column: col(l) −= s(l, t)·col(t) for the rows
// l > t, in the order of t, each with the multipliers stored in column t of s.
struct stepsform {
  template <int W>
  static NUMPLUG_INLINE void run(const double* s, double* col, std::ptrdiff_t n, std::ptrdiff_t j0,
                                 std::ptrdiff_t j1) {
    for (std::ptrdiff_t t = j0; t < j1; ++t)
      axpyform::run<W>(col + t + 1, s + t + 1 + t * n, n - t - 1, col[t]);
  }
};

// stepsform at the widest width for long columns; short ones take the plain loop, which
// costs less than choosing a width.
inline void steps(int width, const double* s, double* col, std::ptrdiff_t n, std::ptrdiff_t j0,
                  std::ptrdiff_t j1) {
  if (n < 64) {
    stepsform::run<1>(s, col, n, j0, j1);
  } else {
    lanedispatch<stepsform>(width, s, col, n, j0, j1);
  }
}

// Columns of a block of steps (panel), worked to the end before the columns right of it
// take the block's steps in one pass each: a column then stays in the cache through all
// the steps of a block instead of being read once per step.
constexpr std::ptrdiff_t panel = 32;

}  // namespace

void pivotsolvework(double* s, double* b, std::ptrdiff_t n, std::ptrdiff_t k) {
  // Row equilibration: each row divided by its largest magnitude. A NaN never wins the
  // comparison, and a row with nothing nonzero is divided by zero on purpose. The largest
  // magnitudes are found column by column (the order of the comparisons does not change
  // which value is largest), so the matrix is read along its columns.
  double wsmall[256];
  double* w = n <= 256 ? wsmall : scratch<double>(n);
  for (std::ptrdiff_t r = 0; r < n; ++r) w[r] = 0.0;
  for (std::ptrdiff_t c = 0; c < n; ++c)
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      const double v = std::fabs(s[r + c * n]);
      if (v > w[r]) w[r] = v;
    }
  for (std::ptrdiff_t c = 0; c < n; ++c)
    for (std::ptrdiff_t r = 0; r < n; ++r) s[r + c * n] = s[r + c * n] / w[r];
  for (std::ptrdiff_t q = 0; q < k; ++q)
    for (std::ptrdiff_t r = 0; r < n; ++r) b[r + q * n] = b[r + q * n] / w[r];
  if (w != wsmall) mxFree(w);

  // Forward elimination, a panel of steps at a time; the last column gets no step of its
  // own. Each entry takes the steps in the same order and with the same multipliers as
  // when every step updates the whole trailing matrix at once: a row exchange only permutes
  // rows that have taken the same steps, and the multipliers (stored below the diagonal,
  // where nothing else reads) move with their rows. The columns left of a panel are not
  // exchanged: nothing reads them again.
  const int width = n < 64 ? 1 : lanewidth(0);
  for (std::ptrdiff_t j0 = 0; j0 + 1 < n; j0 += panel) {
    const std::ptrdiff_t j1 = j0 + panel < n - 1 ? j0 + panel : n - 1;
    for (std::ptrdiff_t j = j0; j < j1; ++j) {
      double* const cj = s + j * n;
      steps(width, s, cj, n, j0, j);  // the panel's earlier steps, on column j
      double w = 0.0;
      std::ptrdiff_t p = j;
      for (std::ptrdiff_t r = j; r < n; ++r) {
        const double v = std::fabs(cj[r]);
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
        for (std::ptrdiff_t c = j0; c < n; ++c) {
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
      const double pivot = cj[j];
      for (std::ptrdiff_t l = j + 1; l < n; ++l) cj[l] = cj[l] / pivot;
    }
    // The columns right of the panel, and the right-hand sides, take its steps.
    for (std::ptrdiff_t c = j1; c < n; ++c) steps(width, s, s + c * n, n, j0, j1);
    for (std::ptrdiff_t q = 0; q < k; ++q) steps(width, s, b + q * n, n, j0, j1);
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

}  // namespace numplug
