// gaussprob and gaussquant: the element functions over 10^7 elements, each beside its floor
// of calls on the same array (the exponentials and logarithms it must call and the
// divisions and square roots it must take, nothing else), all in the same run. Time is
// reported per element.
//
// Each array is drawn uniformly from one interval: the whole domain, where the ranges of the
// algorithm alternate at random, and each range on its own, with a sign drawn at random.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "bench_util.h"
#include "erfapprox.h"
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
    const double y = std::fabs(e) * 0.7071067811865476;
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
  quanteval(root.data(), count, std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN());
  bu::Calls calls;
  for (std::size_t k = 0; k < count; ++k) {
    const double u = p[k] * 2.0 + (-1.0), a = std::fabs(u);
    if (!(a < 1.0)) continue;
    if (a > 0.7) {
      calls.logargs.push_back((1.0 - a) * 0.5);
      calls.roots += 1;
    }
    calls.divs += 1;
    const double x = root[k] / 1.414213562373095, y = std::fabs(x);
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


// ---- The floors of calls: what each element must do -----------------------------------------
//
// Each element's exponential and logarithm calls, with the arguments the kernel gives them,
// and the divisions its range takes, weighted by range as the data fall: a plain loop of the
// C library's calls over the arguments of every element that needs one, then a plain loop of
// as many divisions (which the compiler may run in vector lanes, as the kernels do). The
// arguments are prepared outside the timed loop.
//   gaussprob, by y = |x|/√2: erfsmall one division; erfcmid one exp(−y·y) and one division;
//     erfctail one exp and three divisions (1/(y·y), P/Q and the one by y); saturated nothing.
//   gaussquant, for 0 < p < 1: two exp(−x·x), one per Newton step, serving derivative and
//     error function alike; in the tails one log; one division for the start, and per step
//     one for the step and those of the error function's range (erfsmall and erfcmid one,
//     erfctail three); the special values nothing.
struct callfloor {
  std::vector<double> expargs, logargs, num, den;
};

void addfloordivisions(callfloor& f, int count, double a, double b) {
  for (int k = 0; k < count; ++k) {
    f.num.push_back(a + k);
    f.den.push_back(b);
  }
}

void runfloor(benchmark::State& st, const callfloor& f) {
  std::vector<double> e(f.expargs.size()), l(f.logargs.size()), q(f.num.size());
  for (auto _ : st) {
    for (std::size_t k = 0; k < e.size(); ++k) e[k] = std::exp(f.expargs[k]);
    for (std::size_t k = 0; k < l.size(); ++k) l[k] = std::log(f.logargs[k]);
    for (std::size_t k = 0; k < q.size(); ++k) q[k] = f.num[k] / f.den[k];
    benchmark::DoNotOptimize(e.data());
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(q.data());
    benchmark::ClobberMemory();
  }
  perelement(st);
}

void BM_gaussprob_floor(benchmark::State& st) {
  const std::vector<double> x = draw(probcases[st.range(0)], false, 10 + st.range(0));
  callfloor f;
  for (double v : x) {
    const double y = std::fabs(v) * 0.7071067811865476;
    if (!(y > 0.46875)) {
      addfloordivisions(f, 1, y, 1.0 + y * y);
    } else if (y < 8.3) {
      f.expargs.push_back(-(y * y));
      addfloordivisions(f, y > 5.656854249492381 ? 3 : 1, y, 1.0 + y);
    }
  }
  runfloor(st, f);
}

void BM_gaussquant_floor(benchmark::State& st) {
  const std::vector<double> p = draw(quantcases[st.range(0)], true, 20 + st.range(0));
  callfloor f;
  for (double v : p) {
    const double u = v * 2.0 + (-1.0);
    if (!(std::fabs(u) < 1.0)) continue;
    if (std::fabs(u) > 0.7) f.logargs.push_back((1.0 - std::fabs(u)) * 0.5);
    // The Newton iterates lie within rounding of erfinv(u), the quantile over √2.
    const double x = std::fabs(quantval(v, 0.0, 0.0)) * 0.7071067811865476;
    const int erfdivisions = !(x > 4.0) ? 1 : x < 10.0 ? 3 : 0;
    addfloordivisions(f, 1 + 2 * (1 + erfdivisions), x, 1.0 + x);
    f.expargs.push_back(-(x * x));
    f.expargs.push_back(-(x * x));
  }
  runfloor(st, f);
}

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
// The floors of calls, beside the kernels above.
BENCHMARK(BM_gaussprob_floor)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gaussquant_floor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
