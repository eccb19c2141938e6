// gaussprob and gaussquant: the element functions over 10^7 elements, each beside a plain
// loop of the C library's exp over the same array (the floor for one exponential per
// element), all in the same run. Time is reported per element (ns_per_element).
//
// Each array is drawn uniformly from one interval: the whole domain, where the ranges of the
// algorithm alternate at random, and each range on its own, with a sign drawn at random.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "phieval.h"
#include "quanteval.h"

#if defined(NUMPLUG_PEER_BOOST)
#include <boost/math/distributions/normal.hpp>
#endif

namespace {

constexpr std::size_t count = 10000000;

struct Interval {
  double lo, hi;  // drawn uniformly from [lo, hi)
  bool mirror;    // and negated (for probabilities: p -> 1 - p) with probability 1/2
};

// gaussprob, in x: everything (both saturated ends included), then by y = |x|/sqrt(2):
// erfsmall (y <= 0.46875), erfcmid (y <= 4*sqrt(2)), erfctail (y < 8.3).
constexpr Interval probcases[] = {{-12.0, 12.0, false}, {0.0, 0.66, true}, {0.67, 8.0, true}, {8.01, 11.73, true}};
// gaussquant, in p: everything, then by u = 2p - 1: central |u| <= 0.7, tails beyond.
constexpr Interval quantcases[] = {{0.0, 1.0, false}, {0.15, 0.5, true}, {1e-12, 0.15, true}};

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

void perelement(benchmark::State& st) {
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(count));
  st.counters["ns_per_element"] = benchmark::Counter(double(count) * double(st.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void exploop(benchmark::State& st, const std::vector<double>& x) {
  std::vector<double> y(count);
  for (auto _ : st) {
    for (std::size_t k = 0; k < count; ++k) y[k] = std::exp(x[k]);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  perelement(st);
}

void BM_exp_probargs(benchmark::State& st) {
  exploop(st, draw(probcases[st.range(0)], false, 10 + st.range(0)));
}

void BM_gaussprob(benchmark::State& st) {
  const std::vector<double> x = draw(probcases[st.range(0)], false, 10 + st.range(0));
  std::vector<double> p(count);
  for (auto _ : st) {
    phieval(x.data(), p.data(), count);
    benchmark::DoNotOptimize(p.data());
    benchmark::ClobberMemory();
  }
  perelement(st);
}

void BM_exp_quantargs(benchmark::State& st) {
  exploop(st, draw(quantcases[st.range(0)], true, 20 + st.range(0)));
}

void BM_gaussquant(benchmark::State& st) {
  const std::vector<double> p = draw(quantcases[st.range(0)], true, 20 + st.range(0));
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> y(count);
  for (auto _ : st) {
    st.PauseTiming();
    y = p;  // the kernel works in place
    st.ResumeTiming();
    quanteval(y.data(), count, inf, nan);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  perelement(st);
}

// The floor of gaussquant's tails: the transcendental calls one tail element makes (one
// log, one sqrt, four exp), in a plain loop over the same probabilities.
void BM_quantcalls(benchmark::State& st) {
  const std::vector<double> p = draw(quantcases[st.range(0)], true, 20 + st.range(0));
  std::vector<double> y(count);
  for (auto _ : st) {
    for (std::size_t k = 0; k < count; ++k) {
      const double l = std::log(p[k]);
      const double t = std::sqrt(-2.0 * l);
      y[k] = std::exp(-t) + std::exp(l) + std::exp(0.5 * l) + std::exp(-0.5 * t);
    }
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  perelement(st);
}

#if defined(NUMPLUG_PEER_BOOST)
// Boost.Math's normal distribution on the same data; errors become values, as ours are.
using quiet = boost::math::policies::policy<boost::math::policies::domain_error<boost::math::policies::ignore_error>,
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
  perelement(st);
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
  perelement(st);
}
#endif

}  // namespace

// Arg: 0 all of x in [-12, 12], 1 erfsmall, 2 erfcmid, 3 erfctail.
BENCHMARK(BM_exp_probargs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gaussprob)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Arg: 0 all of p in (0, 1), 1 central, 2 tails.
BENCHMARK(BM_exp_quantargs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gaussquant)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_quantcalls)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#if defined(NUMPLUG_PEER_BOOST)
BENCHMARK(BM_boost_cdf)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_boost_quantile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif
