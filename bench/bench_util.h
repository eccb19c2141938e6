// Helpers shared by the benchmark files: seeded data, the per-item counter the report reads,
// and a few peer-library details kept in one place.
#ifndef NUMPLUG_BENCH_UTIL_H
#define NUMPLUG_BENCH_UTIL_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace bu {

// count doubles drawn uniformly from [lo, hi), the same for every run with the same seed.
inline std::vector<double> uniform(std::size_t count, std::uint64_t seed, double lo = -1.0,
                                   double hi = 1.0) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(count);
  for (double& x : v) x = d(gen);
  return v;
}

// Records that one iteration handles `items` items (problems or elements): the console
// then shows the time per item as "per_item", and scripts/perf_report.py reads it from the
// JSON output to form the ratios between benchmarks of the same run.
inline void peritem(benchmark::State& st, double items) {
  st.SetItemsProcessed(static_cast<std::int64_t>(items * static_cast<double>(st.iterations())));
  st.counters["per_item"] = benchmark::Counter(items * static_cast<double>(st.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The memory floor of a kernel that reads `in` doubles and writes `out` doubles: one pass
// that reads every input word and writes every output word, with no arithmetic on doubles
// (an integer xor, which the compiler vectorises freely).
inline void streamfloor(const double* in, std::size_t nin, double* out, std::size_t nout) {
  const std::uint64_t* src = reinterpret_cast<const std::uint64_t*>(in);
  std::uint64_t* dst = reinterpret_cast<std::uint64_t*>(out);
  std::uint64_t acc = 0;
  for (std::size_t k = 0; k < nin; ++k) acc ^= src[k];
  for (std::size_t k = 0; k < nout; ++k) dst[k] = acc + k;
  benchmark::DoNotOptimize(acc);
  benchmark::ClobberMemory();
}

}  // namespace bu

#endif
