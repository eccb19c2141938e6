// gaussprob's and gaussquant's kernels against the results of an independent transcription of
// their element functions (tests/data/gauss_reference.py, which writes gauss_pinned.inc), to the
// bit: on a grid over every range, and at witnesses, arguments found by searching grids of a
// quarter million points per range for the results that a change of one unit in the last place
// of each coefficient or constant alters. So every such change that alters a result there
// fails here.
//
// What this pins, besides the coefficients: the results that pass through exp (and the grid
// points formed with exp) carry the last bits of the C library that made the table, glibc on
// x86-64 with its AVX2 and FMA variant of exp and log (aarch64's glibc gives the same bits
// here). Under glibc's other variant (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA) two grid
// points of prob_mid_neg and one witness of gaussquant differ in the last place, and another
// C library may differ at others; such a difference is that library's, not this code's.
// Under another C library than glibc (MinGW's on Windows) both tests count the results that
// differ from the table and report themselves skipped, naming the count, instead of failing.
//
// Regenerate the table after a deliberate change of the arithmetic:
//   python3 tests/data/gauss_reference.py pinned > tests/data/gauss_pinned.inc
// tests/data/coefficient_sweep.py changes every coefficient by one ulp in turn and checks
// that this test fails for each change that alters a result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/gaussprob/phieval.h"
#include "plugins/gaussquant/quanteval.h"

using namespace numplug;

namespace {

struct GaussGrid {
  enum Map { Lin, Exp, OneMinusExp };
  const char* name;
  bool prob;  // gaussprob's kernel, else gaussquant's
  Map map;
  double lo, hi;
  const std::uint64_t* bits;
};

// An argument whose result changes when the coefficient or constant named changes by one unit
// in the last place.
struct GaussWitness {
  const char* change;
  bool prob;
  double x;
  std::uint64_t bits;
};

#include "tests/data/gauss_pinned.inc"

// Point k of n, formed as the generator forms it.
double gridpoint(const GaussGrid& g, int k, int n) {
  const double t = g.lo + ((g.hi - g.lo) * k) / n;
  switch (g.map) {
    case GaussGrid::Exp: return std::exp(t);
    case GaussGrid::OneMinusExp: return 1.0 - std::exp(t);
    default: return t;
  }
}

std::uint64_t bitsof(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Whether the C library is the one whose exp and log made the table.
#if defined(__GLIBC__)
constexpr bool tableLibrary = true;
#else
constexpr bool tableLibrary = false;
#endif

TEST(GaussPinned, KernelsGiveTheTranscriptionsBits) {
  int differing = 0, total = 0;
  for (const GaussGrid& g : gausspinned) {
    const int n = gausspinnedn;
    std::vector<double> x(n + 1), y(n + 1);
    for (int k = 0; k <= n; ++k) x[k] = gridpoint(g, k, n);
    if (g.prob) {
      phieval(x.data(), y.data(), y.size());
    } else {
      y = x;
      quanteval(y.data(), y.data(), y.size());
    }
    total += n + 1;
    int wrong = 0;
    for (int k = 0; k <= n; ++k) {
      if (bitsof(y[k]) == g.bits[k]) continue;
      ++differing;
      if (!tableLibrary) continue;
      if (++wrong <= 3) {
        double want;
        std::memcpy(&want, &g.bits[k], sizeof want);
        ADD_FAILURE() << g.name << ": at " << x[k] << " (point " << k << ") got " << y[k]
                      << ", the transcription gives " << want;
      }
    }
    EXPECT_EQ(wrong, 0) << g.name << ": results that differ from the transcription";
  }
  if (!tableLibrary && differing > 0)
    GTEST_SKIP() << differing << " of " << total
                 << " results differ from the table made with glibc's exp and log";
}

TEST(GaussPinned, EveryCoefficientHasItsWitnesses) {
  int differing = 0, total = 0;
  for (const GaussWitness& w : gausswitnesses) {
    double y = w.x;
    if (w.prob) phieval(&w.x, &y, 1);
    else quanteval(&w.x, &y, 1);
    ++total;
    if (!tableLibrary) {
      differing += bitsof(y) != w.bits;
      continue;
    }
    double want;
    std::memcpy(&want, &w.bits, sizeof want);
    EXPECT_EQ(bitsof(y), w.bits) << (w.prob ? "gaussprob" : "gaussquant") << " at " << w.x
                                 << " (the witness of " << w.change << ") gives " << y
                                 << ", the transcription " << want;
  }
  if (!tableLibrary && differing > 0)
    GTEST_SKIP() << differing << " of " << total
                 << " witnesses differ from the table made with glibc's exp and log";
}

}  // namespace
