// gaussprob's and gaussquant's kernels against the results of an independent transcription of
// their element functions (tests/data/gauss_reference.py, which writes gauss_pinned.inc), to the
// bit: on a grid over every range, and at witnesses, arguments found by searching grids of a
// quarter million points per range for the results that a change of one unit in the last place
// of each coefficient or constant alters. So every such change that alters a result there
// fails here.
//
// What this pins, besides the coefficients: the results that pass through exp and log (and the
// grid points formed with exp) carry the last bits of the C library, which the table takes from
// glibc's variant of exp and log for AVX2 and FMA (aarch64's glibc gives the same bits here).
// glibc on x86-64 without AVX2 and FMA (Nehalem, SandyBridge) chooses another variant, under
// which the transcription itself gives other bits at two grid points of prob_mid_neg and one
// witness of gaussquant: such a difference is the C library's, not this code's.
// tests/data/gauss_libm.inc lists the variants the results are known under, each with its
// results of exp and log at a few probe arguments where they differ, and the pinned results
// the transcription gives otherwise under it. The test tells the variant in use by those probe
// results and checks every result to the bit against what the transcription gives under that
// variant. Under a C library that is none of them (MinGW's on Windows) both tests count the
// results that differ from the table and report themselves skipped, naming the count,
// instead of failing.
//
// Regenerate the tables after a deliberate change of the arithmetic (the second on a processor
// with AVX2 and FMA, which reaches both variants):
//   python3 tests/data/gauss_reference.py pinned > tests/data/gauss_pinned.inc
//   python3 tests/data/gauss_reference.py libm > tests/data/gauss_libm.inc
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

// A pinned result that the transcription gives otherwise under a C library variant: point
// `index` of the grid named, or witness `index` where grid is nullptr.
struct GaussDifference {
  const char* grid;
  int index;
  std::uint64_t bits;
};

// A C library variant: its results of exp at gausslibmexpat and of log at gausslibmlogat, and
// the pinned results that differ under it.
struct GaussLibm {
  const char* name;
  std::uint64_t exp[4];
  std::uint64_t log[4];
  std::vector<GaussDifference> differences;
};

#include "tests/data/gauss_libm.inc"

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

// The known variant whose exp and log this process runs, told by their results at the probe
// arguments; nullptr under any other C library.
const GaussLibm* libminuse() {
  for (const GaussLibm& l : gausslibms) {
    bool same = true;
    for (int i = 0; i < 4; ++i) {
      // Read through volatile, so that the compiler cannot evaluate the calls itself.
      volatile double e = gausslibmexpat[i], g = gausslibmlogat[i];
      same = same && bitsof(std::exp(e)) == l.exp[i];
      same = same && bitsof(std::log(g)) == l.log[i];
    }
    if (same) return &l;
  }
  return nullptr;
}

// The bits the transcription gives for a pinned result under the variant `libm`: those of
// the table unless the variant lists the result among its differences.
std::uint64_t pinnedbits(const GaussLibm* libm, const char* grid, int index, std::uint64_t table) {
  if (libm == nullptr) return table;
  for (const GaussDifference& d : libm->differences) {
    if (d.index != index || (d.grid == nullptr) != (grid == nullptr)) continue;
    if (grid == nullptr || std::strcmp(d.grid, grid) == 0) return d.bits;
  }
  return table;
}

TEST(GaussPinned, KernelsGiveTheTranscriptionsBits) {
  const GaussLibm* libm = libminuse();
  const bool tableLibrary = libm != nullptr;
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
      const std::uint64_t wantbits = pinnedbits(libm, g.name, k, g.bits[k]);
      if (bitsof(y[k]) == wantbits) continue;
      ++differing;
      if (!tableLibrary) continue;
      if (++wrong <= 3) {
        double want;
        std::memcpy(&want, &wantbits, sizeof want);
        ADD_FAILURE() << g.name << ": at " << x[k] << " (point " << k << ") got " << y[k]
                      << ", the transcription gives " << want << " under " << libm->name;
      }
    }
    EXPECT_EQ(wrong, 0) << g.name << ": results that differ from the transcription";
  }
  if (!tableLibrary && differing > 0)
    GTEST_SKIP() << differing << " of " << total
                 << " results differ from the table made with glibc's exp and log";
}

TEST(GaussPinned, EveryCoefficientHasItsWitnesses) {
  const GaussLibm* libm = libminuse();
  int differing = 0, total = 0;
  for (const GaussWitness& w : gausswitnesses) {
    double y = w.x;
    if (w.prob) phieval(&w.x, &y, 1);
    else quanteval(&w.x, &y, 1);
    const std::uint64_t wantbits = pinnedbits(libm, nullptr, total, w.bits);
    ++total;
    if (libm == nullptr) {
      differing += bitsof(y) != w.bits;
      continue;
    }
    double want;
    std::memcpy(&want, &wantbits, sizeof want);
    EXPECT_EQ(bitsof(y), wantbits) << (w.prob ? "gaussprob" : "gaussquant") << " at " << w.x
                                   << " (the witness of " << w.change << ") gives " << y
                                   << ", the transcription " << want << " under " << libm->name;
  }
  if (libm == nullptr && differing > 0)
    GTEST_SKIP() << differing << " of " << total
                 << " witnesses differ from the table made with glibc's exp and log";
}

}  // namespace
