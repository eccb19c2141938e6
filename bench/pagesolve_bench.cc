// pagesolve's kernel on an n-by-n-by-m stack against batchsolve's kernel on the same systems
// already in batch layout (the solve alone, no permute), time per system: with one
// right-hand side per page, and with three against batchsolve called once per column.
//
// Besides the usual one-contender-at-a-time benchmarks, PageSolvePaired times both contenders
// in rounds, their order turning from round to round, forms the ratio within each round and
// reports the median and the extremes over the rounds as counters (ratio, ratio_min,
// ratio_max): the figure the goal of at most 1.2 is read from.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "plugins/batchsolve/gathersolve.h"
#include "plugins/pagesolve/stacksolve.h"

using namespace numplug;

namespace {

const int sizes[] = {2, 3, 4, 5, 6, 8, 12, 16, 24, 32, 40};

std::ptrdiff_t pages(std::ptrdiff_t n) { return n >= 32 ? 5000 : n >= 16 ? 20000 : 100000; }

// A random stack, each page with n added to its diagonal, k right-hand sides per page, and
// the same systems permuted into batch layout: the matrices, then for each right-hand side q
// its batch of m rows (pb from q·m·n on).
struct Stack {
  std::ptrdiff_t m, n, k;
  std::vector<double> a, b, pa, pb;
  Stack(std::ptrdiff_t n_, std::ptrdiff_t k_)
      : m(pages(n_)), n(n_), k(k_), a(bu::uniform(m * n * n, 3000 + n)),
        b(bu::uniform(m * n * k, 4000 + n + 64 * k)), pa(m * n * n), pb(m * n * k) {
    for (std::ptrdiff_t i = 0; i < m; ++i)
      for (std::ptrdiff_t j = 0; j < n; ++j) a[i * n * n + j + j * n] += double(n);
    for (std::ptrdiff_t i = 0; i < m; ++i)
      for (std::ptrdiff_t c = 0; c < n; ++c)
        for (std::ptrdiff_t j = 0; j < n; ++j) pa[i + j * m + c * m * n] = a[j + c * n + i * n * n];
    for (std::ptrdiff_t q = 0; q < k; ++q)
      for (std::ptrdiff_t i = 0; i < m; ++i)
        for (std::ptrdiff_t j = 0; j < n; ++j) pb[q * m * n + i + j * m] = b[j + q * n + i * n * k];
  }
};

// With one right-hand side the case is spelled "n = 4", with more "n = 4, k = 3".
std::string caseof(const Stack& p) {
  return bu::order("n", p.n) + (p.k > 1 ? ", " + bu::order("k", p.k) : std::string());
}

template <int K>
const Stack& stack(std::ptrdiff_t n) {
  static std::vector<Stack*> made(64, nullptr);
  if (!made[n]) made[n] = new Stack(n, K);
  return *made[n];
}

struct Scratch {
  std::vector<double> x;
  explicit Scratch(const Stack& p) : x(p.m * p.n * p.k) {}
};

void runpages(const Stack& p, Scratch& t) {
  stacksolve(p.a.data(), p.b.data(), t.x.data(), p.m, p.n, p.k, false);
}
// batchsolve once per right-hand side, as a caller with k columns calls it.
void runbatch(const Stack& p, Scratch& t) {
  for (std::ptrdiff_t q = 0; q < p.k; ++q)
    gathersolve(p.pb.data() + q * p.m * p.n, p.pa.data(), t.x.data() + q * p.m * p.n, p.m, p.n);
}

template <int K>
void pagesolvekernel(benchmark::State& st) {
  const Stack& p = stack<K>(st.range(0));
  Scratch t(p);
  for (auto _ : st) {
    runpages(p, t);
    benchmark::DoNotOptimize(t.x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(p.m), "pagesolve", caseof(p), "ours");
}

// The kernel at a vector width of W doubles, for the paired measurements of the group
// shapes at widths 2 and 4.
template <int K, int W>
void pagesolvewidth(benchmark::State& st) {
  const Stack& p = stack<K>(st.range(0));
  Scratch t(p);
  for (auto _ : st) {
    stacksolvewith(W, p.a.data(), p.b.data(), t.x.data(), p.m, p.n, p.k, false);
    benchmark::DoNotOptimize(t.x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(p.m), "pagesolve", caseof(p), W == 2 ? "sse2" : "avx");
}

template <int K>
void batchsolvekernel(benchmark::State& st) {
  const Stack& p = stack<K>(st.range(0));
  Scratch t(p);
  for (auto _ : st) {
    runbatch(p, t);
    benchmark::DoNotOptimize(t.x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(p.m), "pagesolve", caseof(p), "batchsolve");
}

// Both in rounds: 9 rounds per iteration, the order turning; the ratio pagesolve/batchsolve
// of each round, median and extremes.
template <int K>
void paired(benchmark::State& st) {
  const Stack& p = stack<K>(st.range(0));
  Scratch t(p);
  std::vector<double> ratios;
  for (auto _ : st) {
    for (int r = 0; r < 9; ++r) {
      double took[2];
      for (int k = 0; k < 2; ++k) {
        const int c = (k + r) % 2;
        const auto t0 = std::chrono::steady_clock::now();
        if (c == 0) runpages(p, t);
        else runbatch(p, t);
        benchmark::ClobberMemory();
        took[c] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      }
      ratios.push_back(took[0] / took[1]);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  st.counters["ratio"] = ratios[ratios.size() / 2];
  st.counters["ratio_min"] = ratios.front();
  st.counters["ratio_max"] = ratios.back();
}

void orders(benchmark::internal::Benchmark* b) {
  for (int n : sizes) b->Arg(n);
}

// One right-hand side, two, and three (against three calls of batchsolve).
BENCHMARK(pagesolvekernel<1>)->Name("PageSolve/kernel")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(batchsolvekernel<1>)->Name("PageSolve/batchsolve")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(paired<1>)->Name("PageSolvePaired")->Apply(orders)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(pagesolvekernel<2>)->Name("PageSolve/kernel2")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(pagesolvekernel<3>)->Name("PageSolve/kernel3")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(pagesolvewidth<1, 2>)->Name("PageSolve/sse2")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(pagesolvewidth<1, 4>)->Name("PageSolve/avx")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(pagesolvewidth<2, 2>)->Name("PageSolve/sse2_2")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(pagesolvewidth<2, 4>)->Name("PageSolve/avx2")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(pagesolvewidth<3, 2>)->Name("PageSolve/sse2_3")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(pagesolvewidth<3, 4>)->Name("PageSolve/avx3")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(batchsolvekernel<3>)->Name("PageSolve/batchsolve3")->Apply(orders)->Unit(benchmark::kMicrosecond);
BENCHMARK(paired<3>)->Name("PageSolvePaired3")->Apply(orders)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
