// Helpers shared by every benchmark file: seeded data, the one counter the report reads,
// the label by which the report finds each benchmark, and the floors (loops that do only
// what a kernel cannot avoid: its divisions, square roots and library calls, or copies of
// the bytes it must move).
#ifndef NUMPLUG_BENCH_UTIL_H
#define NUMPLUG_BENCH_UTIL_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <random>
#include <string>
#include <vector>

#include "tests/batch_util.h"

namespace bu {

// count doubles drawn uniformly from [lo, hi), the same for every run with the same seed: the
// tests' generator.
using batch::uniform;

// Declares what one iteration did and who did it. `items` is the number of items (problems,
// elements, rows, points or calls) one iteration handles: the counter "per_item" gives the
// time per item, the only counter scripts/perf_report.py reads. The label
// "group|case|role" is how the report finds the benchmark: ratios are formed between roles
// of the same group and case (a role declared with case "*" stands beside every case of its
// group), so the report names no benchmark. `note` is free text shown with the peer.
inline void record(benchmark::State& st, double items, const char* group, const std::string& kase,
                   const char* role, const std::string& note = "") {
  const double total = items * static_cast<double>(st.iterations());
  st.SetItemsProcessed(static_cast<std::int64_t>(total));
  st.counters["per_item"] =
      benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::string label = std::string(group) + "|" + kase + "|" + role;
  if (!note.empty()) label += "|" + note;
  st.SetLabel(label);
}

// The case text "n = 4" (or "m = 3, n = 4"): the one way the benchmarks spell an order.
inline std::string order(const char* name, std::int64_t v) {
  return std::string(name) + " = " + std::to_string(v);
}

namespace detail {
// Plain loops of independent operations, compiled three times: for AVX-512 (8 lanes) and
// AVX (4), chosen at run time where the processor has them, and for the baseline target (2).
// Division and square root are correctly rounded in every lane, so these are the fastest
// forms a kernel could use for them. The 8-lane form matters even where the processor
// splits a 512-bit operation in two: there too a 512-bit division can take half the time
// per lane of a 256-bit one.
typedef double v2 __attribute__((vector_size(16)));
typedef double v4 __attribute__((vector_size(32)));
typedef double u2 __attribute__((vector_size(16), aligned(8), may_alias));
typedef double u4 __attribute__((vector_size(32), aligned(8), may_alias));
typedef double u8 __attribute__((vector_size(64), aligned(8), may_alias));

__attribute__((target("avx512f"))) inline void divide8(const double* a, const double* b, double* q,
                                                       std::size_t n) {
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8)
    *reinterpret_cast<u8*>(q + k) = *reinterpret_cast<const u8*>(a + k) / *reinterpret_cast<const u8*>(b + k);
  for (; k < n; ++k) q[k] = a[k] / b[k];
}
__attribute__((target("avx512f"))) inline void root8(const double* a, double* r, std::size_t n) {
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m512d x = _mm512_loadu_pd(a + k);
    _mm512_storeu_pd(r + k, _mm512_mask_sqrt_pd(x, 0xFF, x));  // every lane; no undefined source
  }
  for (; k < n; ++k) r[k] = __builtin_sqrt(a[k]);
}

__attribute__((target("avx"))) inline void divide4(const double* a, const double* b, double* q,
                                                   std::size_t n) {
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4)
    *reinterpret_cast<u4*>(q + k) = *reinterpret_cast<const u4*>(a + k) / *reinterpret_cast<const u4*>(b + k);
  for (; k < n; ++k) q[k] = a[k] / b[k];
}
inline void divide2(const double* a, const double* b, double* q, std::size_t n) {
  std::size_t k = 0;
  for (; k + 2 <= n; k += 2)
    *reinterpret_cast<u2*>(q + k) = *reinterpret_cast<const u2*>(a + k) / *reinterpret_cast<const u2*>(b + k);
  for (; k < n; ++k) q[k] = a[k] / b[k];
}
__attribute__((target("avx"))) inline void root4(const double* a, double* r, std::size_t n) {
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const v4 x = *reinterpret_cast<const u4*>(a + k);
    *reinterpret_cast<u4*>(r + k) = __builtin_ia32_sqrtpd256(x);
  }
  for (; k < n; ++k) r[k] = __builtin_sqrt(a[k]);
}
inline void root2(const double* a, double* r, std::size_t n) {
  std::size_t k = 0;
  for (; k + 2 <= n; k += 2) {
    const v2 x = *reinterpret_cast<const u2*>(a + k);
    *reinterpret_cast<u2*>(r + k) = __builtin_ia32_sqrtpd(x);
  }
  for (; k < n; ++k) r[k] = __builtin_sqrt(a[k]);
}
inline bool avx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}
inline bool avx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
}  // namespace detail

// q[k] = a[k] / b[k] for k < n, as wide as the processor allows.
inline void divisions(const double* a, const double* b, double* q, std::size_t n) {
  if (detail::avx512()) detail::divide8(a, b, q, n);
  else if (detail::avx()) detail::divide4(a, b, q, n);
  else detail::divide2(a, b, q, n);
}

// r[k] = √a[k] for k < n, as wide as the processor allows.
inline void squareroots(const double* a, double* r, std::size_t n) {
  if (detail::avx512()) detail::root8(a, r, n);
  else if (detail::avx()) detail::root4(a, r, n);
  else detail::root2(a, r, n);
}

// Division and square-root floors: `count` independent operations, as wide as the
// processor allows, on a block that stays in the first-level cache, so that they measure
// the arithmetic and not the memory.
class Ops {
 public:
  Ops() : a_(uniform(block, 91, 1.0, 2.0)), b_(uniform(block, 92, 1.0, 2.0)), q_(block) {}
  void divide(std::size_t count) {
    for (; count >= block; count -= block) pass(divisions, block);
    pass(divisions, count);
  }
  void root(std::size_t count) {
    for (; count >= block; count -= block) passroot(block);
    passroot(count);
  }

 private:
  static constexpr std::size_t block = 1024;
  void pass(void (*f)(const double*, const double*, double*, std::size_t), std::size_t n) {
    f(a_.data(), b_.data(), q_.data(), n);
    benchmark::DoNotOptimize(q_.data());
    benchmark::ClobberMemory();
  }
  void passroot(std::size_t n) {
    squareroots(a_.data(), q_.data(), n);
    benchmark::DoNotOptimize(q_.data());
    benchmark::ClobberMemory();
  }
  std::vector<double> a_, b_, q_;
};

// The floor of an element-wise kernel on given data: the C library's exp and log on exactly
// the arguments the kernel passes them (each a scalar call, as in the kernel), and as many
// divisions and square roots as it takes, in vector loops. What is left out is all that
// chooses, combines and stores.
struct Calls {
  std::vector<double> expargs, logargs;
  std::size_t divs = 0, roots = 0;

  // Sizes (and so touches) the output once the lists are filled, before the timing.
  void ready() { out_.assign(std::max(expargs.size(), logargs.size()), 0.0); }

  void run() {
    double* o = out_.data();
    for (std::size_t k = 0; k < expargs.size(); ++k) o[k] = std::exp(expargs[k]);
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
    for (std::size_t k = 0; k < logargs.size(); ++k) o[k] = std::log(logargs[k]);
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
    ops_.divide(divs);
    ops_.root(roots);
  }

 private:
  std::vector<double> out_;
  Ops ops_;
};

// The memory floor of a kernel that reads `nread` doubles besides `nout` doubles it turns
// into its `nout` results: a copy of those nout doubles into the result (memcpy), and one
// pass over the other nread without arithmetic on doubles (an integer xor, which the
// compiler vectorises freely).
inline void copyfloor(const double* read, std::size_t nread, const double* src, double* out,
                      std::size_t nout) {
  const std::uint64_t* w = reinterpret_cast<const std::uint64_t*>(read);
  std::uint64_t acc = 0;
  for (std::size_t k = 0; k < nread; ++k) acc ^= w[k];
  benchmark::DoNotOptimize(acc);
  std::memcpy(out, src, nout * sizeof(double));
  benchmark::ClobberMemory();
}

}  // namespace bu

#endif
