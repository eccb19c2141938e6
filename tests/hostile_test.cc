// Hostile calls through the test host: every plug-in is called many times with generated
// argument lists, some valid and most of them wrong in one or more ways (input and output
// counts, classes, sparse and complex storage, N-d shapes, element counts one off, empty
// arrays with huge other dimensions, size and mode arguments that are fractional, negative,
// NaN, infinite or outside the 32-bit range).
//
// Every call must return normally or end with one of the plug-in's own messages; a valid
// call must return outputs of the sizes its interface file gives. Any contract fault the test
// host sees (scratch left allocated, an input written, a slot written past those allowed, a
// read of non-double or sparse data) fails the test, and in the sanitizer build so does any
// read or write outside an array.
//
// Environment: NUMPLUG_HOSTILE_CALLS (calls per plug-in), NUMPLUG_HOSTILE_SEED,
// NUMPLUG_HOSTILE_TIMEOUT (seconds one call may take before the run is ended), and
// NUMPLUG_HOSTILE_INDEX to run one call only, as printed by a failure; NUMPLUG_HOSTILE_STATS=1
// also prints how many calls ended with each message.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/calls.h"
#include "tests/interface.h"
#include "tests/test_util.h"

namespace {

using namespace calls;
using th::Array;
using th::Class;

// What is wrong with the outcome of a call; empty when it is acceptable.
std::string judge(const Interface& f, const Call& c, const th::CallResult& r) {
  if (!r.faults.empty()) return "fault: " + r.faults[0];
  for (const std::string& w : r.warnings)
    if (std::find(f.warnings.begin(), f.warnings.end(), w) == f.warnings.end())
      return "warning \"" + w + "\"";
  if (!r.ok) {
    if (std::find(f.messages.begin(), f.messages.end(), r.error) == f.messages.end())
      return "message \"" + r.error + "\" is not one of the function's own";
    if (!c.out.empty() && r.error != kOutOfMemory) return "valid call ended with \"" + r.error + "\"";
    return "";
  }
  const std::size_t filled = std::max(c.nlhs, 1);
  if (r.out.size() != filled)
    return std::to_string(r.out.size()) + " slot(s) filled for nlhs=" + std::to_string(c.nlhs);
  for (std::size_t k = 0; k < r.out.size(); ++k) {
    if (r.out[k].cls() != Class::Double) return "output " + std::to_string(k + 1) + " is not double";
    if (!c.out.empty() && normal(r.out[k].dims()) != normal(c.out[k])) {
      std::ostringstream s;
      s << "output " << k + 1 << " is ";
      for (std::size_t d : r.out[k].dims()) s << d << " ";
      s << "where the call must give ";
      for (std::size_t d : c.out[k]) s << d << " ";
      return s.str();
    }
  }
  return "";
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// Ends the run when a call has not returned within the limit, printing the call: a plug-in
// that loops over a huge empty dimension would otherwise hang the test until CTest's timeout.
class Watchdog {
 public:
  explicit Watchdog(double seconds) : limit_(seconds), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void arm(std::string what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = std::move(what);
    start_ = std::chrono::steady_clock::now();
    armed_ = true;
  }
  void disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(100));
      if (armed_ &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() > limit_) {
        std::fprintf(stderr, "hostile call has not returned after %g s\n  %s\n", limit_, what_.c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  const double limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false, armed_ = false;
  std::string what_;
  std::chrono::steady_clock::time_point start_;
  std::thread thread_;  // last: started once the members it reads exist
};

class Hostile : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Hostile, EveryCallReturnsOrEndsWithItsOwnMessage) {
  const Interface& f = functions()[GetParam()];
  const th::Plugin plugin(f.name);
  const std::uint64_t calls = envNumber("NUMPLUG_HOSTILE_CALLS", 20000);
  const std::uint64_t seed = envNumber("NUMPLUG_HOSTILE_SEED", 20261222);
  const char* only = std::getenv("NUMPLUG_HOSTILE_INDEX");

  // A modest allocation limit: a size argument that asks for gigabytes ends the call with
  // the host's out-of-memory error instead of slowing the run down.
  const std::size_t limit = th::allocLimit();
  th::setAllocLimit(std::size_t(64) << 20);
  std::size_t failures = 0, valid = 0, errors = 0;
  Watchdog watchdog(double(envNumber("NUMPLUG_HOSTILE_TIMEOUT", 30)));
  std::map<std::string, std::size_t> endings;  // how the calls ended, for NUMPLUG_HOSTILE_STATS
  const std::uint64_t first = only && *only ? std::strtoull(only, nullptr, 10) : 0;
  const std::uint64_t last = only && *only ? first + 1 : calls;
  for (std::uint64_t i = first; i < last && failures < 10; ++i) {
    const Call c = generate(f, seed, i);
    std::vector<Array> arrays;
    for (const Arg& a : c.args) arrays.push_back(build(a));
    std::vector<const Array*> in;
    for (const Array& a : arrays) in.push_back(&a);
    const std::string replay = "replay: NUMPLUG_HOSTILE_SEED=" + std::to_string(seed) +
                               " NUMPLUG_HOSTILE_INDEX=" + std::to_string(i) +
                               " numplug_tests --gtest_filter='*Hostile*" + f.name + "*'";
    watchdog.arm(replay + "\n  call: " + describe(f, c));
    const auto t0 = std::chrono::steady_clock::now();
    const th::CallResult r = plugin.call(c.nlhs, in);
    watchdog.disarm();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    valid += !c.out.empty();
    errors += !r.ok;
    ++endings[r.ok ? "(returned)" : r.error];
    // Every generated call needs at most a few million operations; one that takes seconds
    // loops over a huge empty dimension.
    std::string wrong = judge(f, c, r);
    if (wrong.empty() && seconds > 5.0) wrong = "call took " + std::to_string(seconds) + " s";
    if (!wrong.empty()) {
      ++failures;
      ADD_FAILURE() << wrong << "\n  " << replay << "\n  call: " << describe(f, c)
                    << (r.ok ? "" : "\n  error: " + r.error);
    }
  }
  th::setAllocLimit(limit);
  if (std::getenv("NUMPLUG_HOSTILE_STATS"))
    for (const auto& [how, count] : endings) std::printf("  %7zu  %s\n", count, how.c_str());
  std::printf("%s: %llu calls (%zu valid, %zu ended with a message), seed %llu\n", f.name.c_str(),
              static_cast<unsigned long long>(last - first), valid, errors,
              static_cast<unsigned long long>(seed));
}

// Every plug-in of plugins/LIST has an interface file that reads, and its generator makes
// calls that the function takes: a valid call that ended with a message would fail above
// only when the generator happens to make it, so a few hundred are tried here.
TEST(Hostile, EveryPluginIsDescribed) {
  for (const std::string& p : described().problems) ADD_FAILURE() << p;
  EXPECT_EQ(functions().size(), iface::listedPlugins().size());
  std::istringstream built(NUMPLUG_PLUGIN_NAMES);
  std::string name;
  while (built >> name) {
    bool found = false;
    for (const Interface& f : functions()) found = found || name == f.name;
    EXPECT_TRUE(found) << name << " is built but has no readable plugins/" << name << "/interface.txt";
  }
  for (const Interface& f : functions())
    for (std::uint64_t i = 0; i < 200; ++i) {
      std::vector<std::uint32_t> words = {std::uint32_t(i)};
      std::seed_seq ss(words.begin(), words.end());
      Rng g(ss);
      try {
        const Call c = Generator(f, g).run();
        EXPECT_LE(c.args.size(), std::size_t(f.maxIn)) << f.name;
        EXPECT_LE(c.nlhs, f.maxOut) << f.name;
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        break;
      }
    }
}

std::vector<std::size_t> built() {
  std::vector<std::size_t> v;
  const std::string names = std::string(" ") + NUMPLUG_PLUGIN_NAMES + " ";
  for (std::size_t k = 0; k < functions().size(); ++k)
    if (names.find(" " + functions()[k].name + " ") != std::string::npos) v.push_back(k);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Plugins, Hostile, ::testing::ValuesIn(built()),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                           return functions()[i.param].name;
                         });

}  // namespace
