// gaussprob and gaussquant: the element functions over 10^7 elements, each beside its floor
// of calls on the same array (the exponentials and logarithms it must call and the
// divisions and square roots it must take, nothing else) and the memory floor (reading the
// arguments, writing the results), all in the same run; a kernel's floor is the larger of
// the two (scripts/perf_goals.py). Time is reported per element.
//
// Each array is drawn uniformly from one interval: the whole domain, where the ranges of the
// algorithm alternate at random, and each range on its own, with a sign drawn at random.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "shared/erfapprox.h"
#include "plugins/gaussprob/phieval.h"
#include "plugins/gaussquant/quanteval.h"

#if defined(NUMPLUG_PEER_BOOST)
#include <boost/math/distributions/normal.hpp>
#endif

using namespace numplug;

namespace {

constexpr std::size_t count = 10000000;

struct Interval {
  double lo, hi;  // drawn uniformly from [lo, hi)
  bool mirror;    // and negated (for probabilities: p -> 1 - p) with probability 1/2
};

// gaussprob, in x: everything (both saturated ends included), then by y = |x|/sqrt(2):
// erfsmall (y <= 0.46875), erfcmid (y <= 4*sqrt(2)), erfctail (y < 8.3).
constexpr Interval probcases[] = {
    {-12.0, 12.0, false}, {0.0, 0.66, true}, {0.67, 8.0, true}, {8.01, 11.73, true}};
// gaussquant, in p: everything, then by u = 2p - 1: central |u| <= 0.7, tails beyond.
constexpr Interval quantcases[] = {{0.0, 1.0, false}, {0.15, 0.5, true}, {1e-12, 0.15, true}};
const char* const probnames[] = {"mixed", "erfsmall", "erfcmid", "erfctail"};
const char* const quantnames[] = {"mixed", "central", "tails"};

std::vector<double> draw(const Interval& c, bool probability, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(c.lo, c.hi);
  std::bernoulli_distribution flip(0.5);
  std::vector<double> v(count);
  for (double& e : v) {
    e = d(gen);
    if (c.mirror && flip(gen)) e = probability ? 1.0 - e : -e;
  }
  return v;
}

void perelement(benchmark::State& st, const char* group, const char* role) {
  const char* const* names = std::string(group) == "gaussprob" ? probnames : quantnames;
  bu::record(st, double(count), group, names[st.range(0)], role);
}

// gaussprob's floor of calls, by the range of y = |x|/√2: erfsmall one division; erfcmid
// exp(-y·y) and one division; erfctail exp(-y·y) and three (1/(y·y), the quotient, the
// division by y); nothing where the result saturates.
void BM_probcalls(benchmark::State& st) {
  const std::vector<double> x = draw(probcases[st.range(0)], false, 10 + st.range(0));
  bu::Calls calls;
  for (double e : x) {
    const double y = std::fabs(e) * rsqrt2;
    if (!(y > erfsmallmax)) {
      calls.divs += 1;
    } else if (!(y > probmidmax)) {
      calls.expargs.push_back(-(y * y));
      calls.divs += 1;
    } else if (y < probsatmin) {
      calls.expargs.push_back(-(y * y));
      calls.divs += 3;
    }
  }
  calls.ready();
  for (auto _ : st) calls.run();
  perelement(st, "gaussprob", "floor_calls");
}

void BM_gaussprob(benchmark::State& st) {
  const std::vector<double> x = draw(probcases[st.range(0)], false, 10 + st.range(0));
  std::vector<double> p(count);
  for (auto _ : st) {
    phieval(x.data(), p.data(), count);
    benchmark::DoNotOptimize(p.data());
    benchmark::ClobberMemory();
  }
  perelement(st, "gaussprob", "ours");
}

void BM_gaussquant(benchmark::State& st) {
  const std::vector<double> p = draw(quantcases[st.range(0)], true, 20 + st.range(0));
  std::vector<double> y(count);
  for (auto _ : st) {
    st.PauseTiming();
    y = p;  // the kernel works in place
    st.ResumeTiming();
    quanteval(y.data(), y.data(), count);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  perelement(st, "gaussquant", "ours");
}

// gaussquant's floor of calls: the start takes one division (central) or a logarithm, a
// square root and one division (tails); each of the two Newton steps one exp(-x·x), which
// the error function inside the step can share (its y·y is x·x), its division and the
// error function's divisions by the range of |x| (one, one, three, none when saturated).
// The steps' x is taken as the root itself, which lies in the same ranges.
void BM_quantcalls(benchmark::State& st) {
  const std::vector<double> p = draw(quantcases[st.range(0)], true, 20 + st.range(0));
  std::vector<double> root(p);
  quanteval(root.data(), root.data(), count);
  bu::Calls calls;
  for (std::size_t k = 0; k < count; ++k) {
    const double u = p[k] * 2.0 + (-1.0), a = std::fabs(u);
    if (!(a < 1.0)) continue;
    if (a > centralmax) {
      calls.logargs.push_back((1.0 - a) * 0.5);
      calls.roots += 1;
    }
    calls.divs += 1;
    const double x = root[k] * rsqrt2, y = std::fabs(x);
    for (int step = 0; step < 2; ++step) {
      calls.expargs.push_back(-(x * x));
      calls.divs += 1 + (!(y > quantmidmax) ? 1 : y < quantsatmin ? 3 : 0);
    }
  }
  calls.ready();
  for (auto _ : st) calls.run();
  perelement(st, "gaussquant", "floor_calls");
}

// The memory floor of both plug-ins: a copy of the same 10^7 doubles (Arg 0 gaussprob,
// 1 gaussquant; one case stands beside every case of its group).
void BM_copyfloor(benchmark::State& st) {
  const std::vector<double> x = bu::uniform(count, 30);
  std::vector<double> y(count);
  for (auto _ : st) bu::copyfloor(nullptr, 0, x.data(), y.data(), count);
  bu::record(st, double(count), st.range(0) == 0 ? "gaussprob" : "gaussquant", "*", "floor_copy");
}

#if defined(NUMPLUG_PEER_BOOST)
// Boost.Math's normal distribution on the same data; errors become values, as ours are.
using quiet =
    boost::math::policies::policy<boost::math::policies::domain_error<boost::math::policies::ignore_error>,
                                  boost::math::policies::overflow_error<boost::math::policies::ignore_error>>;

void BM_boost_cdf(benchmark::State& st) {
  const std::vector<double> x = draw(probcases[st.range(0)], false, 10 + st.range(0));
  const boost::math::normal_distribution<double, quiet> normal;
  std::vector<double> p(count);
  for (auto _ : st) {
    for (std::size_t k = 0; k < count; ++k) p[k] = boost::math::cdf(normal, x[k]);
    benchmark::DoNotOptimize(p.data());
    benchmark::ClobberMemory();
  }
  perelement(st, "gaussprob", "boost");
}

void BM_boost_quantile(benchmark::State& st) {
  const std::vector<double> p = draw(quantcases[st.range(0)], true, 20 + st.range(0));
  const boost::math::normal_distribution<double, quiet> normal;
  std::vector<double> y(count);
  for (auto _ : st) {
    for (std::size_t k = 0; k < count; ++k) y[k] = boost::math::quantile(normal, p[k]);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  perelement(st, "gaussquant", "boost");
}
#endif

}  // namespace

// Arg: 0 all of x in [-12, 12], 1 erfsmall, 2 erfcmid, 3 erfctail.
BENCHMARK(BM_probcalls)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gaussprob)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Arg: 0 all of p in (0, 1), 1 central, 2 tails.
BENCHMARK(BM_gaussquant)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_quantcalls)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copyfloor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
#if defined(NUMPLUG_PEER_BOOST)
BENCHMARK(BM_boost_cdf)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_boost_quantile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif
