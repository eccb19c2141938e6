// The element-wise kernels at every vector width give their oracle's bits (oracles.h, signs
// of zero included): gaussprob, gaussquant, boxsmooth and seriessum's one-variable path, on
// dense grids of every range, every range boundary and a few ulps around it, special values,
// lengths that are not a multiple of the lane width or of the kernels' blocks, and starts
// that are not aligned. A NaN matches any NaN: where two NaNs meet in one operation, which
// payload survives depends on the operand order the compiler picks for a commutative
// operation, in the scalar form as much as in the lanes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plugins/boxsmooth/smoothbox.h"
#include "plugins/gaussprob/phieval.h"
#include "plugins/gaussquant/quanteval.h"
#include "plugins/seriessum/serieseval.h"
#include "tests/oracles.h"
#include "tests/test_util.h"
#include "tests/widths.h"

using namespace numplug;

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double dmin = std::numeric_limits<double>::min();
const double dmax = std::numeric_limits<double>::max();
const double dtrue_min = std::numeric_limits<double>::denorm_min();

// ---- Inputs ----------------------------------------------------------------------------------

// v and the k doubles on each side of it.
void around(std::vector<double>& out, double v, int k) {
  double lo = v, hi = v;
  out.push_back(v);
  for (int i = 0; i < k; ++i) {
    lo = std::nextafter(lo, -inf);
    hi = std::nextafter(hi, inf);
    out.push_back(lo);
    out.push_back(hi);
  }
}

// n points spread evenly over [lo, hi].
void grid(std::vector<double>& out, double lo, double hi, int n) {
  for (int i = 0; i < n; ++i) out.push_back(lo + (hi - lo) * i / (n - 1));
}

// n points spread evenly in the logarithm over [lo, hi], lo > 0.
void loggrid(std::vector<double>& out, double lo, double hi, int n) {
  const double a = std::log(lo), b = std::log(hi);
  for (int i = 0; i < n; ++i) out.push_back(std::exp(a + (b - a) * i / (n - 1)));
}

double withbits(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// Values no range formula expects: zeros of both signs, infinities, NaNs of both signs and
// two payloads, subnormals, the extremes of the normal doubles.
std::vector<double> specials() {
  return {0.0,
          -0.0,
          inf,
          -inf,
          qnan,
          -qnan,
          withbits(0x7ff8000000000123ULL),
          withbits(0xfff0000000000456ULL | 0x8000000000000ULL),
          dtrue_min,
          -dtrue_min,
          1e-310,
          -1e-310,
          dmin,
          -dmin,
          dmax,
          -dmax,
          1e300,
          -1e300};
}

// The input in a seeded shuffle, so that the ranges alternate as on mixed data.
void shuffle(std::vector<double>& v, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::shuffle(v.begin(), v.end(), gen);
}

class LaneKernels : public tu::WidthTest<> {};
INSTANTIATE_TEST_SUITE_P(Width, LaneKernels, ::testing::ValuesIn(tu::widths), tu::ByWidth());

// Compares the kernel's output at width w with the oracle's, element by element and bit for
// bit, over the whole input and over pieces of many lengths at unaligned starts.
template <class Kernel, class Oracle>
void comparewidth(int w, const std::vector<double>& in, Kernel kernel, Oracle oracle) {
  std::vector<double> want(in.size());
  for (std::size_t k = 0; k < in.size(); ++k) want[k] = oracle(in[k]);
  // Pieces: every length up to a few blocks, then a few large ones, each at starts 0 to 3
  // doubles past a 32-byte boundary.
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {511, 512, 513, 1023, 1029}) lengths.push_back(n);
  lengths.push_back(in.size());
  {
    std::vector<double> got(in.size());
    kernel(w, in.data(), got.data(), in.size());
    for (std::size_t k = 0; k < in.size(); ++k)
      ASSERT_TRUE(tu::sameBit(got[k], want[k]))
          << "width " << w << ", x = " << in[k] << " (element " << k << "): " << got[k] << " != " << want[k];
    std::size_t from = 0;
    for (std::size_t n : lengths) {
      if (n > in.size()) continue;
      for (std::size_t shift = 0; shift < 4; ++shift) {
        // A buffer of n + 4 doubles, the piece at `shift`, guarded on both sides.
        std::vector<double> buf(n + 8, -12345.0);
        double* at = buf.data() + 4 + shift - (reinterpret_cast<std::uintptr_t>(buf.data() + 4) % 32) / 8 % 4;
        if (at < buf.data()) at += 4;
        from = (from + 977) % (in.size() - n + 1);
        std::vector<double> src(in.begin() + from, in.begin() + from + n);
        kernel(w, src.data(), at, n);
        for (std::size_t k = 0; k < n; ++k)
          ASSERT_TRUE(tu::sameBit(at[k], want[from + k]))
              << "width " << w << ", length " << n << ", shift " << shift << ", x = " << src[k];
        for (double* g = buf.data(); g < at; ++g) ASSERT_EQ(*g, -12345.0) << "written before the output";
        for (double* g = at + n; g < buf.data() + buf.size(); ++g)
          ASSERT_EQ(*g, -12345.0) << "written past the output";
      }
    }
  }
}

// ---- gaussprob -------------------------------------------------------------------------------

// x > 0 whose scaled argument x·0.7071067811865476 is the boundary b or nearest it.
double xfory(double b) {
  double x = b / 0.7071067811865476;
  while (x * 0.7071067811865476 > b) x = std::nextafter(x, 0.0);
  while (x * 0.7071067811865476 < b) x = std::nextafter(x, inf);
  return x;
}

TEST_P(LaneKernels, GaussProbGivesTheOraclesBits) {
  std::vector<double> in = specials();
  for (double b : {0.46875, 5.656854249492381, 8.3}) {
    around(in, xfory(b), 6);
    around(in, -xfory(b), 6);
  }
  grid(in, -0.67, 0.67, 20001);  // erfsmall
  grid(in, 0.66, 8.01, 20001);   // erfcmid
  grid(in, -8.01, -0.66, 20001);
  grid(in, 8.0, 11.8, 10001);  // erfctail, to saturation
  grid(in, -11.8, -8.0, 10001);
  grid(in, -40.0, 40.0, 2001);     // everything, saturated ends included
  loggrid(in, 1e-320, 0.5, 2001);  // tiny arguments, subnormal ones included
  // In the order built, whole blocks lie in one range and others change range part way;
  // shuffled, nearly every block mixes the ranges.
  comparewidth(width(), in, phievalwith, oracle::phival);
  shuffle(in, 1);
  comparewidth(width(), in, phievalwith, oracle::phival);
}

// ---- gaussquant ------------------------------------------------------------------------------

void quantwith(int w, const double* p, double* y, std::size_t n) { quantevalwith(w, p, y, n); }
double quantoracle(double p) { return oracle::quantval(p, inf, qnan); }

TEST_P(LaneKernels, GaussQuantGivesTheOraclesBits) {
  std::vector<double> in = specials();
  // The start's boundaries |u| = 0.7 (p = 0.15 and 0.85), both ends of [0, 1], the
  // smallest p that 2p − 1 resolves, and the p whose quantile starts its Newton steps at the
  // error function's boundaries 0.46875 and 4 (in erfinv terms).
  for (double p : {0.15, 0.85, 0.0, 1.0, 0.5, 2.7755575615628914e-17, 5.551115123125783e-17})
    around(in, p, 40);
  for (double x : {0.46875, 4.0}) {
    const double u = oracle::quanterf(x);
    around(in, (1.0 + u) * 0.5, 3000);
    around(in, (1.0 - u) * 0.5, 3000);
  }
  grid(in, 0.15, 0.85, 20001);       // central
  loggrid(in, 1e-300, 0.15, 20001);  // lower tail, down to where 2p − 1 is −1
  for (std::size_t k = 0, n = in.size(); k < n; ++k)
    if (in[k] > 0.0 && in[k] < 0.15) in.push_back(1.0 - in[k]);  // upper tail
  grid(in, -0.5, 1.5, 2001);                                     // outside [0, 1] as well
  shuffle(in, 2);
  comparewidth(width(), in, quantwith, quantoracle);
}

// ---- boxsmooth -------------------------------------------------------------------------------

TEST_P(LaneKernels, BoxSmoothGivesTheOraclesBits) {
  // Each quantity drawn from a mixture: ordinary values of either sign over many scales,
  // and with some probability a special value or one of a few values that make zero pairs
  // (x = xl or x = xu with fx = 0) and ties of magnitude (|fx| = |xl − x|).
  std::mt19937_64 gen(3);
  const std::vector<double> sp = specials();
  std::uniform_real_distribution<double> mant(-4.0, 4.0), expo(-30.0, 30.0), unit(0.0, 1.0);
  auto draw = [&]() {
    const double c = unit(gen);
    if (c < 0.1) return sp[gen() % sp.size()];
    if (c < 0.25) return double(int(mant(gen)));  // small integers: zero pairs and ties
    return mant(gen) * std::pow(2.0, expo(gen));
  };
  const std::size_t n = 40000;
  std::vector<double> x(n), xl(n), xu(n), fx(n);
  for (std::size_t k = 0; k < n; ++k) {
    x[k] = draw(), xl[k] = draw(), xu[k] = draw(), fx[k] = draw();
    const double c = unit(gen);
    if (c < 0.05) xl[k] = x[k], fx[k] = 0.0;                    // the zero inner pair
    else if (c < 0.1) xu[k] = x[k], xl[k] = -inf, fx[k] = 0.0;  // the zero outer pair
    else if (c < 0.15) fx[k] = xl[k] - x[k];                    // a tie in magnitude
    else if (c < 0.2) xl[k] = -inf;
    else if (c < 0.25) xu[k] = inf;
  }
  struct Form {
    bool xlone, xuone;
  };
  const double onelower[] = {-1.0, -inf, inf, 0.0}, oneupper[] = {1.0, inf, -inf, qnan};
  for (Form form : {Form{false, false}, Form{true, false}, Form{false, true}, Form{true, true}})
    for (int one = 0; one < 4; ++one) {
      if (one > 0 && !form.xlone && !form.xuone) break;
      std::vector<double> l = xl, u = xu;
      if (form.xlone) l.assign(1, onelower[one]);
      if (form.xuone) u.assign(1, oneupper[one]);
      for (int nout = 1; nout <= 3; ++nout) {
        std::vector<double> want[3] = {std::vector<double>(n), std::vector<double>(n),
                                       std::vector<double>(n)};
        oracle::smoothbox(x.data(), l.data(), u.data(), fx.data(), n, form.xlone, form.xuone, nout,
                          want[0].data(), want[1].data(), want[2].data());
        const int w = width();
        for (std::size_t from : {std::size_t(0), std::size_t(1), std::size_t(3)})
          for (std::size_t len : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(7), n - from}) {
            std::vector<double> got[3] = {std::vector<double>(len + 1, 7.0),
                                          std::vector<double>(len + 1, 7.0),
                                          std::vector<double>(len + 1, 7.0)};
            smoothboxwith(w,
                          smoothinputs{x.data() + from, form.xlone ? l.data() : l.data() + from,
                                       form.xuone ? u.data() : u.data() + from, fx.data() + from, len,
                                       form.xlone, form.xuone},
                          smoothoutputs{got[0].data(), nout >= 2 ? got[1].data() : nullptr,
                                        nout >= 3 ? got[2].data() : nullptr});
            for (int o = 0; o < 3; ++o) {
              for (std::size_t k = 0; k < len; ++k)
                if (o < nout)
                  ASSERT_TRUE(tu::sameBit(got[o][k], want[o][from + k]))
                      << "output " << o + 1 << " of " << nout << ", width " << w << ", element " << from + k
                      << ": x " << x[from + k] << " xl " << l[form.xlone ? 0 : from + k] << " xu "
                      << u[form.xuone ? 0 : from + k] << " fx " << fx[from + k] << ": " << got[o][k]
                      << " != " << want[o][from + k];
                else
                  ASSERT_EQ(got[o][k], 7.0) << "output " << o + 1 << " written with " << nout << " requested";
              ASSERT_EQ(got[o][len], 7.0) << "written past the end";
            }
          }
      }
    }
}

// ---- seriessum, one variable --------------------------------------------------------------

TEST_P(LaneKernels, SeriesSumOneVariableGivesTheOraclesBits) {
  // Points inside and outside the interval, its ends, and special coordinates; every count
  // of points up to a few blocks of the widest form, several coefficient counts and series,
  // and intervals with a > b and a = b.
  std::mt19937_64 gen(4);
  std::uniform_real_distribution<double> d(-3.0, 3.0);
  std::vector<double> xs = specials();
  for (double e : {-1.0, 2.0}) around(xs, e, 3);
  while (xs.size() < 200) xs.push_back(d(gen));
  shuffle(xs, 5);
  struct Interval {
    double a, b;
  };
  for (Interval iv : {Interval{-1.0, 2.0}, Interval{2.0, -1.0}, Interval{0.5, 0.5}})
    for (std::ptrdiff_t N : {1, 2, 3, 8, 17})
      for (std::ptrdiff_t K : {1, 3}) {
        std::vector<double> c(N * K);
        for (double& e : c) e = d(gen);
        for (std::ptrdiff_t M = 0; M <= 40; ++M)
          for (std::ptrdiff_t from : {0, 1, 3}) {
            const std::vector<double> want =
                oracle::seriessum(c, K, xs.data() + from, M, {int(N)}, {iv.a}, {iv.b});
            const int n[1] = {int(N)};
            std::vector<double> got(M * K + 1, 7.0);
            seriesevalwith(width(), seriesbatch{c.data(), N, K, xs.data() + from, M, 1, n, &iv.a, &iv.b},
                           got.data());
            for (std::ptrdiff_t k = 0; k < M * K; ++k)
              ASSERT_TRUE(tu::sameBit(got[k], want[k]))
                  << "width " << width() << ", N " << N << ", K " << K << ", M " << M << ", entry " << k
                  << ": " << got[k] << " != " << want[k];
            ASSERT_EQ(got[M * K], 7.0) << "written past the end";
          }
      }
}

// The widths this build and processor run as asked, on one line that scripts/test.sh shows
// for each target ("[ widths   ] widths run: 1 2 4 8"), and the width the plug-ins take (0)
// is the widest of them.
TEST(LaneWidths, PluginsTakeTheWidestOffered) {
  std::string run;
  int widest = 0;
  for (int w : tu::widths) {
    if (!laneoffered(w)) continue;
    run += " " + std::to_string(w);
    widest = w;
  }
  std::cout << "[ widths   ] widths run:" << run << "\n";
  EXPECT_TRUE(laneoffered(1));
  EXPECT_EQ(lanewidth(tu::widest), widest);
}

}  // namespace
