// seriesmatrix and seriessum kernels.
//
// seriesbasis fills an m-by-n matrix for m = 10^6 points; beside it, in the same run, the
// time to write (memset) and to copy the same m·n doubles, and a baseline: the same
// recurrence run one whole row at a time across the columns, which shows what the kernel's
// blocks of rows buy.
// serieseval evaluates K series in d variables with 8 coefficients each at 10^5 points;
// time is reported per point.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "plugins/seriesmatrix/seriesbasis.h"
#include "plugins/seriessum/serieseval.h"

#if defined(NUMPLUG_PEER_BOOST)
#include <boost/math/special_functions/chebyshev.hpp>
#endif

using namespace numplug;

namespace {

constexpr std::ptrdiff_t kPoints = 1000000;

using bu::uniform;

// Time per matrix entry; every contender of a given n shares the case "n = N".
void perEntry(benchmark::State& st, std::ptrdiff_t entries, const char* role) {
  bu::record(st, double(entries), "seriesmatrix", bu::order("n", st.range(0)), role);
}

// Time per point, in case "d = D, K = K".
void perPoint(benchmark::State& st, std::ptrdiff_t points, std::int64_t d, std::int64_t K, const char* role) {
  bu::record(st, double(points), "seriessum", bu::order("d", d) + ", " + bu::order("K", K), role);
}

void BM_seriesbasis(benchmark::State& st) {
  const std::ptrdiff_t m = kPoints, n = st.range(0);
  const std::vector<double> x = uniform(m, 1, 0.0, 2.0);
  std::vector<double> B(m * n);
  for (auto _ : st) {
    seriesbasis(x.data(), m, n, 0.0, 2.0, B.data());
    benchmark::DoNotOptimize(B.data());
    benchmark::ClobberMemory();
  }
  perEntry(st, m * n, "ours");
}

void BM_memset_same_doubles(benchmark::State& st) {
  const std::ptrdiff_t m = kPoints, n = st.range(0);
  std::vector<double> B(m * n, 1.0);
  for (auto _ : st) {
    std::memset(B.data(), 0, B.size() * sizeof(double));
    benchmark::DoNotOptimize(B.data());
    benchmark::ClobberMemory();
  }
  perEntry(st, m * n, "floor_memset");
}

void BM_copy_same_doubles(benchmark::State& st) {
  const std::ptrdiff_t m = kPoints, n = st.range(0);
  const std::vector<double> A(m * n, 1.0);
  std::vector<double> B(m * n);
  for (auto _ : st) {
    std::memcpy(B.data(), A.data(), B.size() * sizeof(double));
    benchmark::DoNotOptimize(B.data());
    benchmark::ClobberMemory();
  }
  perEntry(st, m * n, "memcpy");
}

// The recurrence one whole row at a time, each row striding across all n columns.
void rowAtATime(const double* x, std::ptrdiff_t m, std::ptrdiff_t n, double a, double b, double* B) {
  const double mid = (a + b) * 0.5;
  const double width = b - a;
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    B[i] = 1.0;
    const double z = (x[i] - mid) * (2.0 / width);
    B[i + m] = z;
    const double t = 2.0 * z;
    for (std::ptrdiff_t j = 1; j + 1 < n; ++j) B[i + (j + 1) * m] = (t * B[i + j * m]) - B[i + (j - 1) * m];
  }
}

void BM_rowattime(benchmark::State& st) {
  const std::ptrdiff_t m = kPoints, n = st.range(0);
  const std::vector<double> x = uniform(m, 1, 0.0, 2.0);
  std::vector<double> B(m * n);
  for (auto _ : st) {
    rowAtATime(x.data(), m, n, 0.0, 2.0, B.data());
    benchmark::DoNotOptimize(B.data());
    benchmark::ClobberMemory();
  }
  perEntry(st, m * n, "row_at_a_time");
}

void BM_serieseval(benchmark::State& st) {
  const std::ptrdiff_t d = st.range(0), K = st.range(1), M = 100000;
  std::vector<int> n(d, 8), s(d);
  std::ptrdiff_t P = 1;
  for (int nk : n) P *= nk;
  s[d - 1] = static_cast<int>(K);
  for (std::ptrdiff_t k = d - 1; k >= 1; --k) s[k - 1] = s[k] * n[k];
  const std::vector<double> c = uniform(P * K, 2, -1.0, 1.0);
  const std::vector<double> x = uniform(M * d, 3, -1.0, 2.0);
  const std::vector<double> a(d, -1.0), b(d, 2.0);
  std::vector<double> v(M * K);
  double steps = 0;  // recurrence steps per point: every value each stage reads
  for (std::ptrdiff_t k = 0; k < d; ++k) steps += double(s[k]) * n[k];
  for (auto _ : st) {
    serieseval(seriesbatch{c.data(), P, K, x.data(), M, d, n.data(), a.data(), b.data()}, v.data());
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  perPoint(st, M, d, K, "ours");
  st.counters["steps_per_point"] = steps;
}

// The same job as BM_serieseval with K = 1 written plainly: for every point, a Clenshaw
// recurrence over the 8 coefficients of the innermost variable for each combination of the
// outer ones, then over those results for the next variable out.
double clenshaw(const double* c, int n, double z) {
  double b1 = 0.0, b2 = 0.0;
  for (int j = n - 1; j >= 1; --j) {
    const double b0 = 2.0 * z * b1 - b2 + c[j];
    b2 = b1;
    b1 = b0;
  }
  return z * b1 - b2 + c[0];
}

void BM_nestedclenshaw(benchmark::State& st) {
  const std::ptrdiff_t d = st.range(0), M = 100000;
  std::ptrdiff_t P = 1;
  for (std::ptrdiff_t k = 0; k < d; ++k) P *= 8;
  const std::vector<double> c = uniform(P, 2, -1.0, 1.0);
  const std::vector<double> x = uniform(M * d, 3, -1.0, 2.0);
  std::vector<double> v(M), t1(64), t2(8);
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < M; ++i) {
      double z[3];
      for (std::ptrdiff_t k = 0; k < d; ++k) z[k] = ((2.0 * x[i + k * M] + 1.0) - 2.0) / 3.0;
      if (d == 1) {
        v[i] = clenshaw(c.data(), 8, z[0]);
      } else if (d == 2) {
        for (int j = 0; j < 8; ++j) t2[j] = clenshaw(c.data() + 8 * j, 8, z[0]);
        v[i] = clenshaw(t2.data(), 8, z[1]);
      } else {
        for (int j = 0; j < 64; ++j) t1[j] = clenshaw(c.data() + 8 * j, 8, z[0]);
        for (int j = 0; j < 8; ++j) t2[j] = clenshaw(t1.data() + 8 * j, 8, z[1]);
        v[i] = clenshaw(t2.data(), 8, z[2]);
      }
    }
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  perPoint(st, M, d, 1, "nested_clenshaw");
}

#if defined(NUMPLUG_PEER_BOOST)
// d = 1: Boost.Math's Clenshaw recurrence for one series of 8 coefficients per point.
void BM_boost_clenshaw(benchmark::State& st) {
  const std::ptrdiff_t M = 100000;
  const std::vector<double> c = uniform(8, 2, -1.0, 1.0);
  const std::vector<double> x = uniform(M, 3, -1.0, 2.0);
  std::vector<double> v(M);
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < M; ++i)
      v[i] = boost::math::chebyshev_clenshaw_recurrence(c.data(), 8, ((2.0 * x[i] + 1.0) - 2.0) / 3.0);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  perPoint(st, M, 1, 1, "boost");
}
#endif

}  // namespace

BENCHMARK(BM_nestedclenshaw)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
#if defined(NUMPLUG_PEER_BOOST)
BENCHMARK(BM_boost_clenshaw)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_seriesbasis)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memset_same_doubles)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copy_same_doubles)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rowattime)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_serieseval)->ArgsProduct({{1, 2, 3}, {1, 10}})->Unit(benchmark::kMillisecond);
