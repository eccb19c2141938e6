// The box-constrained kernels on plain arrays, each beside a baseline measured in the same
// run on the same data:
//  - boundstep (boxstep) and clipnewton (boxclip's step mode, including the copy of fx that
//    the entry routine makes) against gathersolve (batchsolve) on the same batches, so the
//    ratio shows what clipping and building the bounded systems add to the solves, and
//    their memory floors (the bytes each must move) against the same solves, which show
//    where a kernel cannot come closer to batchsolve than its extra bytes allow;
//  - smoothbox (boxsmooth) with one and with three outputs against its floors: the square
//    roots and divisions it takes, at the widest vectors, and reading its four arrays and
//    writing its outputs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "plugins/boxstep/boundstep.h"
#include "shared/boundsystem.h"
#include "shared/pivotsolve.h"
#include "plugins/boxclip/clipnewton.h"
#include "plugins/batchsolve/gathersolve.h"
#include "plugins/boxsmooth/smoothbox.h"

using namespace numplug;

namespace {

std::ptrdiff_t problems(std::ptrdiff_t n) { return n >= 10 ? 20000 : 100000; }

// m problems of dimension n: about a third of the components below their lower bound, a
// third above their upper bound, the rest free; diagonally dominant Jacobians.
struct Batch {
  std::ptrdiff_t m, n;
  std::vector<double> fx, j, x, xl, xu;
  Batch(std::ptrdiff_t m_, std::ptrdiff_t n_)
      : m(m_), n(n_), fx(m * n), j(m * n * n), x(m * n), xl(m * n), xu(m * n) {
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> d(-1, 1);
    for (std::ptrdiff_t p = 0; p < m * n; ++p) {
      x[p] = d(gen);
      xl[p] = x[p] - 0.5;
      xu[p] = x[p] + 0.5;
      fx[p] = 1.5 * d(gen);
    }
    for (double& v : j) v = d(gen);
    for (std::ptrdiff_t i = 0; i < m; ++i)
      for (std::ptrdiff_t r = 0; r < n; ++r) j[i + r * m + r * m * n] += n;
  }
};

// Time per problem; every contender of a given n shares the case "n = N" of group "box".
void perProblem(benchmark::State& st, std::ptrdiff_t m, const char* role) {
  bu::record(st, double(m), "box", bu::order("n", st.range(0)), role);
}

void BM_box_gathersolve(benchmark::State& st) {
  const Batch b(problems(st.range(0)), st.range(0));
  std::vector<double> out(b.m * b.n);
  for (auto _ : st) {
    gathersolve(b.fx.data(), b.j.data(), out.data(), b.m, b.n);
    benchmark::DoNotOptimize(out.data());
  }
  perProblem(st, b.m, "batchsolve");
}

void BM_boundstep(benchmark::State& st) {
  const Batch b(problems(st.range(0)), st.range(0));
  std::vector<double> d(b.m * b.n);
  for (auto _ : st) {
    boundstep(boundbatch{b.fx.data(), b.j.data(), b.x.data(), b.xl.data(), b.xu.data(), b.m, b.n}, d.data());
    benchmark::DoNotOptimize(d.data());
  }
  perProblem(st, b.m, "boxstep");
}

// The bounded solve alone (boxstep's without its own steps) at a vector width of W doubles:
// for the paired measurements of the group shapes at widths 2 and 4.
template <int W>
void BM_boundsolve_width(benchmark::State& st) {
  const Batch b(problems(st.range(0)), st.range(0));
  std::vector<double> d(b.m * b.n);
  for (auto _ : st) {
    boundsolve(W, boundbatch{b.fx.data(), b.j.data(), b.x.data(), b.xl.data(), b.xu.data(), b.m, b.n},
               d.data());
    benchmark::DoNotOptimize(d.data());
  }
  perProblem(st, b.m, W == 2 ? "boundsolve_sse2" : "boundsolve_avx");
}

// The copying baseline: the same systems, each solved by pivotsolve, which takes a working
// copy of msys from the (test) host allocator and frees it for every problem. It shows
// what solving the built systems without a copy per problem saves.
void BM_boundstep_copying(benchmark::State& st) {
  const Batch b(problems(st.range(0)), st.range(0));
  std::vector<double> d(b.m * b.n), msys(b.n * b.n), v(b.n);
  for (auto _ : st) {
    for (std::ptrdiff_t i = 0; i < b.m; ++i) {
      boundsystem(boundbatch{b.fx.data(), b.j.data(), b.x.data(), b.xl.data(), b.xu.data(), b.m, b.n}, i,
                  msys.data(), v.data());
      pivotsolve(msys.data(), v.data(), v.data(), b.n, 1);
      for (std::ptrdiff_t j = 0; j < b.n; ++j) d[i + j * b.m] = v[j];
    }
    benchmark::DoNotOptimize(d.data());
  }
  perProblem(st, b.m, "boxstep_copying");
}

void BM_clipnewton(benchmark::State& st) {
  const Batch b(problems(st.range(0)), st.range(0));
  std::vector<double> phi(b.m * b.n), s(b.m * b.n);
  for (auto _ : st) {
    std::memcpy(phi.data(), b.fx.data(), phi.size() * sizeof(double));
    clipnewton(boundbatch{phi.data(), b.j.data(), b.x.data(), b.xl.data(), b.xu.data(), b.m, b.n}, phi.data(),
               s.data());
    benchmark::DoNotOptimize(s.data());
    benchmark::DoNotOptimize(phi.data());
  }
  perProblem(st, b.m, "boxclip");
}

// The memory floors of the box kernels on the same batches: boxstep reads the Jacobians,
// fx, x, xl and xu and writes d (n per problem); boxclip as its benchmark runs it also
// copies fx into phi first, then reads phi with the others and writes both phi (the
// clipped values) and s. No arithmetic on doubles: integer xors over what is only read,
// copies for what is written.
void BM_box_stepmemory(benchmark::State& st) {
  const Batch b(problems(st.range(0)), st.range(0));
  std::vector<double> d(b.m * b.n);
  const std::size_t mn = b.fx.size();
  for (auto _ : st) {
    bu::copyfloor(b.j.data(), b.j.size(), b.fx.data(), d.data(), mn);
    bu::copyfloor(b.x.data(), mn, b.fx.data(), d.data(), 0);
    bu::copyfloor(b.xl.data(), mn, b.fx.data(), d.data(), 0);
    bu::copyfloor(b.xu.data(), mn, b.fx.data(), d.data(), 0);
  }
  perProblem(st, b.m, "floor_memory_boxstep");
}

void BM_box_clipmemory(benchmark::State& st) {
  const Batch b(problems(st.range(0)), st.range(0));
  std::vector<double> phi(b.m * b.n), s(b.m * b.n);
  const std::size_t mn = b.fx.size();
  for (auto _ : st) {
    std::memcpy(phi.data(), b.fx.data(), mn * sizeof(double));
    bu::copyfloor(b.j.data(), b.j.size(), b.fx.data(), s.data(), 0);
    bu::copyfloor(b.x.data(), mn, b.fx.data(), s.data(), 0);
    bu::copyfloor(b.xl.data(), mn, b.fx.data(), s.data(), 0);
    bu::copyfloor(b.xu.data(), mn, b.fx.data(), s.data(), 0);
    // phi read, written back and copied into s.
    std::uint64_t* w = reinterpret_cast<std::uint64_t*>(phi.data());
    std::uint64_t* o = reinterpret_cast<std::uint64_t*>(s.data());
    for (std::size_t k = 0; k < mn; ++k) {
      o[k] = w[k];
      w[k] ^= 1;
    }
    benchmark::DoNotOptimize(phi.data());
    benchmark::DoNotOptimize(s.data());
    benchmark::ClobberMemory();
  }
  perProblem(st, b.m, "floor_memory_boxclip");
}

constexpr std::size_t elements = 10000000;

// Finite bounds on both sides of every element, so both stages run everywhere.
struct Field {
  std::vector<double> x, xl, xu, fx;
  Field() : x(elements), xl(elements), xu(elements), fx(elements) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> d(-1, 1);
    for (std::size_t p = 0; p < elements; ++p) {
      x[p] = d(gen);
      xl[p] = x[p] - 1.0 + 0.5 * d(gen);
      xu[p] = x[p] + 1.0 + 0.5 * d(gen);
      fx[p] = 2.0 * d(gen);
    }
  }
};

const Field& field() {
  static const Field f;
  return f;
}

void perElement(benchmark::State& st, const std::string& kase, const char* role) {
  bu::record(st, double(elements), "boxsmooth", kase, role);
}

// boxsmooth's floor of operations: per stage (both bounds are finite everywhere here) the
// division of the smaller argument by the larger and one square root; one division more
// where the stage takes its cancelling form (the inner stage when its larger argument is
// not positive, the outer one when it is not negative); with derivatives, two divisions
// more per stage (1/σ and r/σ). Counted on the data, then done as independent operations
// at the widest vectors the processor has, in the first-level cache.
void BM_smoothops(benchmark::State& st) {
  const Field& f = field();
  const bool derivs = st.range(0) > 1;
  bu::Calls calls;
  for (std::size_t p = 0; p < elements; ++p) {
    double dt, de;
    const double d = f.xl[p] - f.x[p], e = f.xu[p] - f.x[p];
    const double inner = std::fabs(d) >= std::fabs(f.fx[p]) ? d : f.fx[p];
    const double t = fbplus(f.fx[p], d, &dt, &de);
    const double outer = std::fabs(e) >= std::fabs(t) ? e : t;
    calls.divs += 2 + (inner <= 0.0) + !(outer < 0.0) + (derivs ? 4 : 0);
    calls.roots += 2;
  }
  calls.ready();
  for (auto _ : st) calls.run();
  perElement(st, st.range(0) == 1 ? "1 output" : "3 outputs", "floor_ops");
}

// boxsmooth's floor of memory: reading its four arrays once and writing its outputs (fx
// copied into the first, the others written without reading).
void BM_smoothmemory(benchmark::State& st) {
  const Field& f = field();
  const int nout = static_cast<int>(st.range(0));
  std::vector<double> phi(elements), g(nout > 1 ? elements : 0), h(nout > 2 ? elements : 0);
  for (auto _ : st) {
    bu::copyfloor(f.x.data(), elements, f.fx.data(), phi.data(), elements);
    bu::copyfloor(f.xl.data(), elements, f.xu.data(), phi.data(), 0);
    bu::copyfloor(f.xu.data(), elements, f.xu.data(), phi.data(), 0);
    if (nout > 1) std::memset(g.data(), 0, elements * sizeof(double));
    if (nout > 2) std::memset(h.data(), 0, elements * sizeof(double));
    benchmark::DoNotOptimize(g.data());
    benchmark::DoNotOptimize(h.data());
    benchmark::ClobberMemory();
  }
  perElement(st, nout == 1 ? "1 output" : "3 outputs", "floor_memory");
}

void BM_smoothbox(benchmark::State& st) {
  const Field& f = field();
  const int nout = static_cast<int>(st.range(0));
  std::vector<double> phi(elements), g(nout > 1 ? elements : 0), h(nout > 2 ? elements : 0);
  for (auto _ : st) {
    smoothbox(smoothinputs{f.x.data(), f.xl.data(), f.xu.data(), f.fx.data(), elements, false, false},
              smoothoutputs{phi.data(), nout > 1 ? g.data() : nullptr, nout > 2 ? h.data() : nullptr});
    benchmark::DoNotOptimize(phi.data());
    benchmark::DoNotOptimize(g.data());
    benchmark::DoNotOptimize(h.data());
  }
  perElement(st, nout == 1 ? "1 output" : "3 outputs", "ours");
}

}  // namespace

// The orders of the solver comparisons: every order where the solver's form changes
// (fixed orders up to 8, groups of 8 up to 16), and one above.
void orders(benchmark::internal::Benchmark* b) {
  for (int n : {2, 3, 4, 5, 6, 8, 10, 12, 16, 20}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_box_gathersolve)->Apply(orders);
BENCHMARK(BM_boundstep)->Apply(orders);
BENCHMARK(BM_boundstep_copying)->Apply(orders);
BENCHMARK(BM_boundsolve_width<2>)->Apply(orders);
BENCHMARK(BM_boundsolve_width<4>)->Apply(orders);
BENCHMARK(BM_clipnewton)->Apply(orders);
BENCHMARK(BM_box_stepmemory)->Apply(orders);
BENCHMARK(BM_box_clipmemory)->Apply(orders);
BENCHMARK(BM_smoothops)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_smoothmemory)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_smoothbox)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
