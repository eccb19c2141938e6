// grampack and trifill: the kernels on plain arrays and the plug-ins called through the test
// host, each beside a baseline measured in the same run.
//
// grampack, l = 10^4 rows of (m, n) = (3, 4), (10, 10), (30, 30): time per row, beside
// BM_muladd, which does the same m²·n multiply-adds per row (m² sums of n products, each in
// order from +0, as the Gram sums are) on unit-stride data in cache, with no copying or
// packing.
//
// trifill, l = 10, 100, 1000: time per call, beside BM_copy, a copy of the same l·l doubles
// (std::memcpy between two buffers of that size), its memory floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "plugins/grampack/gramrows.h"
#include "testhost/testhost.h"
#include "plugins/trifill/unpacktriangle.h"

using namespace numplug;

#if defined(NUMPLUG_PEER_LAPACK)
extern "C" void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* beta, double* c, const int* ldc);
#endif

namespace {

constexpr std::ptrdiff_t kRows = 10000;

std::vector<double> randomValues(std::size_t count, unsigned seed) { return bu::uniform(count, seed); }

// Time per row, in case "m = M, n = N".
void perRow(benchmark::State& st, std::ptrdiff_t m, std::ptrdiff_t n, const char* role) {
  bu::record(st, double(kRows), "grampack", bu::order("m", m) + ", " + bu::order("n", n), role);
  st.counters["muladds_per_row"] = double(m * m * n);
}

// The kernel work of one call: every row's packed Gram row, then the transposing copy into
// the column-major result.
void BM_gramrows(benchmark::State& st) {
  const std::ptrdiff_t m = st.range(0), n = st.range(1), h = m * (m + 1) / 2;
  const std::vector<double> x = randomValues(kRows * m * n, 42);
  std::vector<double> packed(kRows * h), p(kRows * h);
  for (auto _ : st) {
    gramrows(x.data(), packed.data(), kRows, m, n);
    transposecopy(packed.data(), p.data(), h, kRows);
    benchmark::DoNotOptimize(p.data());
  }
  perRow(st, m, n, "ours");
}

void BM_grampack_testhost(benchmark::State& st) {
  static th::Plugin plugin("grampack");
  const std::ptrdiff_t m = st.range(0), n = st.range(1);
  const th::Array X = th::Array::matrix(kRows, m * n, randomValues(kRows * m * n, 42));
  const th::Array M = th::Array::scalar(double(m)), N = th::Array::scalar(double(n));
  for (auto _ : st) {
    auto r = plugin.call(1, {&X, &M, &N});
    benchmark::DoNotOptimize(r.out.data());
  }
  perRow(st, m, n, "plugin");
}

// m²·n multiply-adds per row, as m² ordered sums of n products of unit-stride vectors.
void BM_muladd(benchmark::State& st) {
  const std::ptrdiff_t m = st.range(0), n = st.range(1);
  const std::vector<double> a = randomValues(m * n, 7);
  std::vector<double> g(m * m);
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < kRows; ++i) {
      for (std::ptrdiff_t p = 0; p < m; ++p)
        for (std::ptrdiff_t k = 0; k < m; ++k) {
          const double* u = a.data() + p * n;
          const double* w = a.data() + k * n;
          double s = 0.0;
          for (std::ptrdiff_t t = 0; t < n; ++t) s += u[t] * w[t];
          g[p * m + k] = s;
        }
      benchmark::DoNotOptimize(g.data());
      benchmark::ClobberMemory();
    }
  }
  perRow(st, m, n, "floor_muladd");
}

#if defined(NUMPLUG_PEER_LAPACK)
// The same job with BLAS: each row gathered into a contiguous m-by-n block, its Gram matrix
// from one dsyrk call (OpenBLAS, one thread), the diagonal halved and the lower triangle
// packed into the row of the l-by-h result.
void BM_dsyrkrows(benchmark::State& st) {
  const std::ptrdiff_t m = st.range(0), n = st.range(1), h = m * (m + 1) / 2;
  const std::vector<double> x = randomValues(kRows * m * n, 42);
  std::vector<double> a(m * n), g(m * m), p(kRows * h);
  const int im = int(m), in = int(n);
  const double one = 1.0, zero = 0.0;
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < kRows; ++i) {
      for (std::ptrdiff_t t = 0; t < m * n; ++t) a[t] = x[i + t * kRows];
      dsyrk_("L", "N", &im, &in, &one, a.data(), &im, &zero, g.data(), &im);
      std::ptrdiff_t k = 0;
      for (std::ptrdiff_t c = 0; c < m; ++c)
        for (std::ptrdiff_t r = c; r < m; ++r, ++k)
          p[i + k * kRows] = r == c ? 0.5 * g[r + c * m] : g[r + c * m];
    }
    benchmark::DoNotOptimize(p.data());
    benchmark::ClobberMemory();
  }
  perRow(st, m, n, "dsyrk");
}
#endif

const char* const modes[] = {"symmetric", "upper", "lower"};

// Time per call, in case "l = L"; the role names the triangle's mode where there is one.
void perCall(benchmark::State& st, std::ptrdiff_t l, const std::string& role) {
  bu::record(st, 1.0, "trifill", bu::order("l", l), role.c_str());
}

void BM_unpacktriangle(benchmark::State& st) {
  const std::ptrdiff_t l = st.range(0);
  const int mode = int(st.range(1));
  const std::vector<double> v = randomValues(l * (l + 1) / 2, 3);
  std::vector<double> w(l * l);
  for (auto _ : st) {
    unpacktriangle(v.data(), w.data(), l, mode);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  perCall(st, l, modes[mode]);
}

void BM_trifill_testhost(benchmark::State& st) {
  static th::Plugin plugin("trifill");
  const std::ptrdiff_t l = st.range(0);
  const th::Array V = th::Array::row(randomValues(l * (l + 1) / 2, 3));
  const th::Array mode = th::Array::scalar(double(st.range(1)));
  for (auto _ : st) {
    auto r = plugin.call(1, {&V, &mode});
    benchmark::DoNotOptimize(r.out.data());
  }
  perCall(st, l, std::string("plugin ") + modes[st.range(1)]);
}

void BM_copy(benchmark::State& st) {
  const std::ptrdiff_t l = st.range(0);
  const std::vector<double> src = randomValues(l * l, 3);
  std::vector<double> dst(l * l);
  for (auto _ : st) {
    std::memcpy(dst.data(), src.data(), sizeof(double) * l * l);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  perCall(st, l, "floor_copy");
}

}  // namespace

BENCHMARK(BM_muladd)->Args({3, 4})->Args({10, 10})->Args({30, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gramrows)->Args({3, 4})->Args({10, 10})->Args({30, 30})->Unit(benchmark::kMillisecond);
#if defined(NUMPLUG_PEER_LAPACK)
BENCHMARK(BM_dsyrkrows)->Args({3, 4})->Args({10, 10})->Args({30, 30})->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_grampack_testhost)->Args({3, 4})->Args({10, 10})->Args({30, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copy)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_unpacktriangle)->ArgsProduct({{10, 100, 1000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_trifill_testhost)->ArgsProduct({{10, 100, 1000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
