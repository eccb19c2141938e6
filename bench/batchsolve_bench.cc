// batchsolve: the kernel on plain arrays, and the plug-in called through the test host on
// the same data, so the cost of the entry routine shows. Time is reported per problem.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gathersolve.h"
#include "testhost.h"

namespace {

std::ptrdiff_t problems(std::ptrdiff_t n) { return n >= 50 ? 2000 : n >= 10 ? 20000 : 100000; }

struct Batch {
  std::vector<double> b, a;
  Batch(std::ptrdiff_t m, std::ptrdiff_t n) : b(m * n), a(m * n * n) {
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> d(-1, 1);
    for (double& v : b) v = d(gen);
    for (double& v : a) v = d(gen);
    for (std::ptrdiff_t i = 0; i < m; ++i)
      for (std::ptrdiff_t j = 0; j < n; ++j) a[i + j * m + j * m * n] += n;
  }
};

void BM_gathersolve(benchmark::State& st) {
  const std::ptrdiff_t n = st.range(0), m = problems(n);
  Batch p(m, n);
  std::vector<double> x(m * n), g(n * n), v(n);
  for (auto _ : st) {
    gathersolve(p.b.data(), p.a.data(), x.data(), m, n, g.data(), v.data());
    benchmark::DoNotOptimize(x.data());
  }
  st.SetItemsProcessed(st.iterations() * m);
  st.counters["ns_per_problem"] = benchmark::Counter(double(m) * st.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_batchsolve_testhost(benchmark::State& st) {
  static th::Plugin plugin("batchsolve");
  const std::ptrdiff_t n = st.range(0), m = problems(n);
  Batch p(m, n);
  const th::Array B = th::Array::matrix(m, n, p.b);
  const th::Array A = th::Array::matrix(m, n * n, p.a);
  for (auto _ : st) {
    auto r = plugin.call(1, {&B, &A});
    benchmark::DoNotOptimize(r.out.data());
  }
  st.SetItemsProcessed(st.iterations() * m);
  st.counters["ns_per_problem"] = benchmark::Counter(double(m) * st.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_gathersolve)->Arg(2)->Arg(3)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_batchsolve_testhost)->Arg(2)->Arg(3)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
