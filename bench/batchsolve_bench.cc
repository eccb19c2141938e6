// batchsolve: the kernel on plain arrays and the plug-in through the test host, beside a
// loop of LAPACK dgesv (OpenBLAS, one thread), Eigen's PartialPivLU (fixed-size and
// dynamic) and the two floors, all on the same batch. Time is reported per problem.
//
// Every contender does the whole job from the batch layout: gather problem i from its
// stride-m positions, solve, scatter the solution into row i of the result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/bench_util.h"
#include "plugins/batchsolve/gathersolve.h"
#include "shared/pivotsolve.h"
#include "testhost/testhost.h"

#if defined(NUMPLUG_PEER_LAPACK)
#include <lapack.h>
extern "C" void openblas_set_num_threads(int);
extern "C" char* openblas_get_corename(void);
#endif
#if defined(NUMPLUG_PEER_EIGEN)
#include <Eigen/Dense>
#endif

using namespace numplug;

namespace {

const int sizes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 24, 32, 40};

std::ptrdiff_t problems(std::ptrdiff_t n) { return n >= 32 ? 5000 : n >= 16 ? 20000 : 100000; }

// A random batch: entries uniform in [-1, 1), so that pivoting exchanges rows as it would
// on general data (a diagonally dominant batch would never exchange).
struct Batch {
  std::ptrdiff_t m, n;
  std::vector<double> b, a, x;
  explicit Batch(std::ptrdiff_t n_)
      : m(problems(n_)), n(n_), b(bu::uniform(m * n, 1000 + n)), a(bu::uniform(m * n * n, 2000 + n)),
        x(m * n) {}
};

// One batch per order, made on first use and kept for every contender.
const Batch& batch(std::ptrdiff_t n) {
  static std::vector<Batch*> made(64, nullptr);
  if (!made[n]) made[n] = new Batch(n);
  return *made[n];
}

// The kernel with its vector width capped at W doubles (0: the widest available).
template <int W>
void numplug(benchmark::State& st) {
  const Batch& p = batch(st.range(0));
  std::vector<double> x(p.m * p.n);
  for (auto _ : st) {
    gathersolvewith(W, p.b.data(), p.a.data(), x.data(), p.m, p.n);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(p.m), "batchsolve", bu::order("n", p.n),
             W == 0   ? "ours"
             : W == 1 ? "scalar"
             : W == 2 ? "sse2"
                      : "avx");
}

// A batch of 10 problems, the first 10 of the order's batch (b and A taken in batch layout
// of m = 10): the small-batch case, whose time per problem is set against the large batch's
// (batchsolve/numplug) in the goal rows.
void smallbatch(benchmark::State& st) {
  const Batch& p = batch(st.range(0));
  const std::ptrdiff_t m = 10, n = p.n;
  std::vector<double> b(m * n), a(m * n * n), x(m * n);
  for (std::ptrdiff_t t = 0; t < n; ++t) std::memcpy(&b[t * m], &p.b[t * p.m], m * sizeof(double));
  for (std::ptrdiff_t t = 0; t < n * n; ++t) std::memcpy(&a[t * m], &p.a[t * p.m], m * sizeof(double));
  for (auto _ : st) {
    gathersolve(b.data(), a.data(), x.data(), m, n);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(m), "batchsolve", bu::order("n", n), "m10");
}

// A batch of m problems of order n (arguments n, m) made for this benchmark alone: the sweep
// of batch sizes around powers of two (2^k − 1, 2^k, 2^k + 1, 2^k + 64), where a column
// stride of a multiple of 4 KiB sends the n·n streams of a group to the same sets of the
// first-level cache. Time per problem, to be set against the neighbouring sizes.
void sweep(benchmark::State& st) {
  const std::ptrdiff_t n = st.range(0), m = st.range(1);
  const std::vector<double> b = bu::uniform(m * n, 5000 + n), a = bu::uniform(m * n * n, 6000 + n);
  std::vector<double> x(m * n);
  for (auto _ : st) {
    gathersolve(b.data(), a.data(), x.data(), m, n);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(m), "batchsolve", bu::order("n", n) + ", " + bu::order("m", m), "sweep");
}

// One large system (m = 1), the case set against backslash in Octave.
void single(benchmark::State& st) {
  const std::ptrdiff_t n = st.range(0);
  const std::vector<double> b = bu::uniform(n, 3000 + n), a = bu::uniform(n * n, 4000 + n);
  std::vector<double> x(n);
  for (auto _ : st) {
    gathersolve(b.data(), a.data(), x.data(), 1, n);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, 1.0, "batchsolve", bu::order("n", n), "single");
}

// The per-problem baseline: each problem gathered on its own and solved by pivotsolve,
// which takes and frees a working copy of the matrix from the (test) host allocator for
// every problem. It shows what solving side by side with one scratch per call buys.
void perproblem(benchmark::State& st) {
  const Batch& p = batch(st.range(0));
  const std::ptrdiff_t m = p.m, n = p.n, nn = n * n;
  std::vector<double> x(m * n), g(nn), v(n);
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < m; ++i) {
      for (std::ptrdiff_t j = 0; j < n; ++j) v[j] = p.b[i + j * m];
      for (std::ptrdiff_t t = 0; t < nn; ++t) g[t] = p.a[i + t * m];
      pivotsolve(g.data(), v.data(), v.data(), n, 1);
      for (std::ptrdiff_t j = 0; j < n; ++j) x[i + j * m] = v[j];
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(m), "batchsolve", bu::order("n", n), "per_problem");
}

void plugin(benchmark::State& st) {
  static th::Plugin plug("batchsolve");
  const Batch& p = batch(st.range(0));
  const th::Array B = th::Array::matrix(p.m, p.n, p.b);
  const th::Array A = th::Array::matrix(p.m, p.n * p.n, p.a);
  for (auto _ : st) {
    auto r = plug.call(1, {&B, &A});
    benchmark::DoNotOptimize(r.out.data());
  }
  bu::record(st, double(p.m), "batchsolve", bu::order("n", p.n), "plugin");
}

// The memory floor: A read once and B copied into X, the bytes every solver must move.
void memoryfloor(benchmark::State& st) {
  const Batch& p = batch(st.range(0));
  std::vector<double> x(p.m * p.n);
  for (auto _ : st) bu::copyfloor(p.a.data(), p.a.size(), p.b.data(), x.data(), x.size());
  bu::record(st, double(p.m), "batchsolve", bu::order("n", p.n), "floor_memory");
}

// The division floor: the (3n²+3n)/2 true divisions a system needs (n² + n to equilibrate,
// n(n-1)/2 multipliers, n in back substitution), m systems' worth, timed as a loop of
// independent divisions over a block that stays in the first-level cache, in the widest
// vectors the processor has: a divider may take a wider vector in the same time, so a
// narrower loop would be no floor.
typedef double div2 __attribute__((vector_size(16)));
typedef double div4 __attribute__((vector_size(32)));
typedef double div8 __attribute__((vector_size(64)));
constexpr std::size_t divblock = 4096;
template <class V>
inline __attribute__((always_inline)) void divide(const double* num, const double* den, double* out,
                                                  std::size_t count) {
  for (std::size_t k = 0; k < count; k += sizeof(V) / sizeof(double)) {
    V a, b;
    std::memcpy(&a, num + k, sizeof a);
    std::memcpy(&b, den + k, sizeof b);
    a = a / b;
    std::memcpy(out + k, &a, sizeof a);
  }
}
void divide2(const double* num, const double* den, double* out, std::size_t count) {
  divide<div2>(num, den, out, count);
}
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void divide4(const double* num, const double* den, double* out,
                                            std::size_t count) {
  divide<div4>(num, den, out, count);
}
__attribute__((target("avx512f"))) void divide8(const double* num, const double* den, double* out,
                                                std::size_t count) {
  divide<div8>(num, den, out, count);
}
#endif

void divisionfloor(benchmark::State& st) {
  const std::ptrdiff_t n = st.range(0), m = problems(n);
  const std::size_t total = static_cast<std::size_t>(m) * static_cast<std::size_t>((3 * n * n + 3 * n) / 2);
  const std::vector<double> num = bu::uniform(divblock, 3000 + n, 1.0, 2.0),
                            den = bu::uniform(divblock, 4000 + n, 1.0, 2.0);
  std::vector<double> out(divblock);
  void (*divide)(const double*, const double*, double*, std::size_t) = divide2;
  const char* label = "2-wide divisions";
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx512f")) {
    divide = divide8;
    label = "8-wide divisions";
  } else if (__builtin_cpu_supports("avx")) {
    divide = divide4;
    label = "4-wide divisions";
  }
#endif
  for (auto _ : st) {
    for (std::size_t done = 0; done < total; done += divblock) {
      // Whole vectors: the count rounded up to a multiple of 8, less than 8 divisions over.
      divide(num.data(), den.data(), out.data(), std::min(divblock, (total - done + 7) / 8 * 8));
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  bu::record(st, double(m), "batchsolve", bu::order("n", n), "floor_division", label);
}

#if defined(NUMPLUG_PEER_LAPACK)
void dgesv(benchmark::State& st) {
  openblas_set_num_threads(1);
  const Batch& p = batch(st.range(0));
  const std::ptrdiff_t m = p.m, n = p.n, nn = n * n;
  std::vector<double> x(m * n), g(nn), v(n);
  std::vector<lapack_int> piv(n);
  const lapack_int ln = static_cast<lapack_int>(n), one = 1;
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < m; ++i) {
      for (std::ptrdiff_t j = 0; j < n; ++j) v[j] = p.b[i + j * m];
      for (std::ptrdiff_t t = 0; t < nn; ++t) g[t] = p.a[i + t * m];
      lapack_int info;
      LAPACK_dgesv(&ln, &one, g.data(), &ln, piv.data(), v.data(), &ln, &info);
      for (std::ptrdiff_t j = 0; j < n; ++j) x[i + j * m] = v[j];
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(m), "batchsolve", bu::order("n", n), "dgesv",
             std::string("OpenBLAS ") + openblas_get_corename() + ", 1 thread");
}
#endif

#if defined(NUMPLUG_PEER_EIGEN)
template <int N>
void eigenfixed(benchmark::State& st) {
  const Batch& p = batch(N);
  const std::ptrdiff_t m = p.m;
  std::vector<double> x(m * N);
  Eigen::Matrix<double, N, N> g;
  Eigen::Matrix<double, N, 1> v, s;
  Eigen::PartialPivLU<Eigen::Matrix<double, N, N>> lu;
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < m; ++i) {
      for (int j = 0; j < N; ++j) v(j) = p.b[i + j * m];
      for (int t = 0; t < N * N; ++t) g.data()[t] = p.a[i + t * m];
      lu.compute(g);
      s = lu.solve(v);
      for (int j = 0; j < N; ++j) x[i + j * m] = s(j);
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(m), "batchsolve", bu::order("n", N), "eigen_fixed");
}

void eigendynamic(benchmark::State& st) {
  const Batch& p = batch(st.range(0));
  const std::ptrdiff_t m = p.m, n = p.n, nn = n * n;
  std::vector<double> x(m * n);
  Eigen::MatrixXd g(n, n);
  Eigen::VectorXd v(n), s(n);
  Eigen::PartialPivLU<Eigen::MatrixXd> lu(n);
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < m; ++i) {
      for (std::ptrdiff_t j = 0; j < n; ++j) v(j) = p.b[i + j * m];
      for (std::ptrdiff_t t = 0; t < nn; ++t) g.data()[t] = p.a[i + t * m];
      lu.compute(g);
      s = lu.solve(v);
      for (std::ptrdiff_t j = 0; j < n; ++j) x[i + j * m] = s(j);
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  bu::record(st, double(m), "batchsolve", bu::order("n", n), "eigen_dynamic");
}

template <int N>
void addeigenfixed() {
  benchmark::RegisterBenchmark(("batchsolve/eigen_fixed/n:" + std::to_string(N)).c_str(), eigenfixed<N>)
      ->Unit(benchmark::kMicrosecond);
}
#endif

void family(const char* name, void (*fn)(benchmark::State&)) {
  auto* b = benchmark::RegisterBenchmark((std::string("batchsolve/") + name).c_str(), fn);
  b->ArgName("n")->Unit(benchmark::kMicrosecond);
  for (int n : sizes) b->Arg(n);
}

const bool registered = [] {
#if defined(NUMPLUG_PEER_LAPACK)
  openblas_set_num_threads(1);
#endif
  family("numplug", numplug<0>);
  {
    // n = 1 too for the kernel and the batch of 10, whose goal takes every n up to 8.
    benchmark::RegisterBenchmark("batchsolve/numplug", numplug<0>)
        ->ArgName("n")
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond);
    auto* b = benchmark::RegisterBenchmark("batchsolve/numplug_m10", smallbatch);
    b->ArgName("n")->Unit(benchmark::kMicrosecond)->Arg(1);
    for (int n : sizes)
      if (n <= 8) b->Arg(n);
    benchmark::RegisterBenchmark("batchsolve/numplug_single", single)
        ->ArgName("n")
        ->Arg(500)
        ->Arg(1000)
        ->Arg(2000)
        ->Unit(benchmark::kMillisecond);
  }
  {
    // The sweep of batch sizes: n = 4, 8, 16, 32, the powers 2^k from about 2 MB of A to
    // 256 MB, and their neighbours (scripts/perf_goals.py lists the same sizes).
    auto* b = benchmark::RegisterBenchmark("batchsolve/sweep", sweep);
    b->ArgNames({"n", "m"})->Unit(benchmark::kMicrosecond);
    for (int n : {4, 8, 12, 16, 24, 32})
      for (int k = 12; k <= 17; ++k) {
        const std::int64_t p = std::int64_t(1) << k;
        if (p * n * n * 8 < (std::int64_t(1) << 21) || p * n * n * 8 > (std::int64_t(1) << 28)) continue;
        for (std::int64_t m : {p - 1, p, p + 1, p + 64}) b->Args({n, m});
      }
  }
  family("per_problem", perproblem);
  family("numplug_scalar", numplug<1>);
  family("numplug_sse2", numplug<2>);
  family("numplug_avx", numplug<4>);
  family("plugin", plugin);
  family("floor_memory", memoryfloor);
  family("floor_division", divisionfloor);
#if defined(NUMPLUG_PEER_LAPACK)
  family("dgesv", dgesv);
#endif
#if defined(NUMPLUG_PEER_EIGEN)
  [](auto... order) { (addeigenfixed<decltype(order)::value>(), ...); }(
      std::integral_constant<int, 2>{}, std::integral_constant<int, 3>{}, std::integral_constant<int, 4>{},
      std::integral_constant<int, 5>{}, std::integral_constant<int, 6>{}, std::integral_constant<int, 7>{},
      std::integral_constant<int, 8>{}, std::integral_constant<int, 9>{}, std::integral_constant<int, 10>{},
      std::integral_constant<int, 11>{}, std::integral_constant<int, 12>{}, std::integral_constant<int, 13>{},
      std::integral_constant<int, 14>{}, std::integral_constant<int, 15>{}, std::integral_constant<int, 16>{},
      std::integral_constant<int, 32>{});
  family("eigen_dynamic", eigendynamic);
#endif
  return true;
}();

}  // namespace
