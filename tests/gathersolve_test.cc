// batchsolve's kernel against a plain transcription of the solver, on random batches, to
// the last bit. The kernel eliminates several problems side by side and falls back to one
// problem at a time around singular matrices; neither may change a result bit or the
// number of warnings.
#include <cmath>
#include <random>
#include <string>

#include "plugins/batchsolve/gathersolve.h"
#include "shared/lanewidth.h"
#include "shared/pivotsolve.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

using batch::Kind;
using batch::draw;
using tu::inf;
using tu::nan;

// The solver, one problem, written as plainly as possible (equilibrate the rows, eliminate
// with partial pivoting, substitute back, in that order of operations): s is A
// (column-major, overwritten), b the right-hand side. Returns false for a singular matrix,
// whose solution is all +Inf.
bool reference(double* s, double* b, std::ptrdiff_t n) {
  auto S = [&](std::ptrdiff_t r, std::ptrdiff_t c) -> double& { return s[r + c * n]; };
  for (std::ptrdiff_t r = 0; r < n; ++r) {
    double w = 0.0;
    for (std::ptrdiff_t c = 0; c < n; ++c)
      if (std::fabs(S(r, c)) > w) w = std::fabs(S(r, c));
    for (std::ptrdiff_t c = 0; c < n; ++c) S(r, c) = S(r, c) / w;
    b[r] = b[r] / w;
  }
  for (std::ptrdiff_t j = 0; j + 1 < n; ++j) {
    double w = 0.0;
    std::ptrdiff_t p = j;
    for (std::ptrdiff_t r = j; r < n; ++r)
      if (std::fabs(S(r, j)) > w) {
        w = std::fabs(S(r, j));
        p = r;
      }
    if (w == 0.0) {
      for (std::ptrdiff_t r = 0; r < n; ++r) b[r] = inf;
      return false;
    }
    if (p > j) {
      for (std::ptrdiff_t c = 0; c < n; ++c) std::swap(S(p, c), S(j, c));
      std::swap(b[p], b[j]);
    }
    for (std::ptrdiff_t l = j + 1; l < n; ++l) {
      const double m = S(l, j) / S(j, j);
      for (std::ptrdiff_t c = j + 1; c < n; ++c) S(l, c) = S(l, c) - m * S(j, c);
      b[l] = b[l] - m * b[j];
    }
  }
  for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
    double acc = b[i];
    for (std::ptrdiff_t c = i + 1; c < n; ++c) acc = acc - S(i, c) * b[c];
    b[i] = acc / S(i, i);
  }
  return true;
}

// One test per vector width of the kernel (0: the widest this build and processor have). A
// width that does not run here is reported as skipped, naming it: the narrower form that
// would run in its place proves nothing of it.
class GatherSolve : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const int w = GetParam();
    if (w != 0 && !numplug::laneoffered(w))
      GTEST_SKIP() << "width " << w << " does not run on this build and processor";
  }
};
INSTANTIATE_TEST_SUITE_P(Width, GatherSolve, ::testing::Values(0, 1, 2, 4, 8),
                         [](const ::testing::TestParamInfo<int>& i) { return "width" + std::to_string(i.param); });

TEST_P(GatherSolve, SameBitsAndWarningsAsThePlainSolver) {
  const int width = GetParam();
  std::mt19937_64 gen(20261222);
  const std::ptrdiff_t orders[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33};
  const std::ptrdiff_t counts[] = {1, 15, 16, 49, 61};
  for (Kind kind : {Kind::Uniform, Kind::Small, Kind::Special, Kind::Scaled}) {
    for (std::ptrdiff_t n : orders) {
      for (std::ptrdiff_t m : counts) {
        if (m < 1) continue;
        const std::vector<double> b = draw(kind, m * n, gen), a = draw(kind, m * n * n, gen);
        std::vector<double> want(m * n);
        std::size_t singular = 0;
        batch::solveeach(b.data(), a.data(), want.data(), m, n,
                         [&](double* s, double* v, std::ptrdiff_t n) { singular += !reference(s, v, n); });

        const std::string where = "kind " + std::to_string(int(kind)) + " n=" + std::to_string(n) +
                                  " m=" + std::to_string(m);
        {
          std::vector<double> x(m * n, -7.0);
          gathersolvewith(width, b.data(), a.data(), x.data(), m, n);
          EXPECT_TRUE(tu::sameBits(x, want)) << where << " width " << width;
          EXPECT_EQ(th::takeLooseWarnings().size(), singular) << where << " width " << width;
          EXPECT_EQ(th::looseAllocations(), 0u) << where;
        }

        // pivotsolve, problem by problem, agrees with the same transcription.
        std::vector<double> each(m * n);
        batch::solveeach(b.data(), a.data(), each.data(), m, n,
                         [](double* s, double* v, std::ptrdiff_t n) { pivotsolve(s, v, v, n, 1); });
        EXPECT_TRUE(tu::sameBits(each, want)) << where;
        EXPECT_EQ(th::takeLooseWarnings().size(), singular) << where;
      }
    }
  }
}

}  // namespace
