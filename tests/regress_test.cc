// Calls the hostile-call drivers found mishandled, kept as ordinary cases: each one must end
// as stated here, quickly and cleanly.
#include <chrono>

#include "test_util.h"

namespace {

using th::Array;

// Runs the call and checks that it came back at all: the fault was a loop over a huge empty
// dimension, hours of work where the answer needs none. The limit is far above the
// microseconds the call takes, so a slow or loaded machine cannot trip it.
th::CallResult quick(const char* name, int nlhs, std::vector<const Array*> in) {
  const th::Plugin p(name);
  const auto t0 = std::chrono::steady_clock::now();
  th::CallResult r = p.call(nlhs, in);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 10.0) << name;
  return r;
}

// batchsolve with m huge and n = 0 solved m empty systems, one allocation each.
TEST(Regress, BatchsolveManyEmptySystems) {
  const Array B = Array::matrix(std::size_t(1) << 40, 0), A = Array::matrix(0, 0);
  const auto r = quick("batchsolve", 1, {&B, &A});
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{std::size_t(1) << 40, 0}));
}

// boxstep and boxclip (step mode) with m huge and n = 0 did the same.
TEST(Regress, BoxStepsOfManyEmptyProblems) {
  const Array fx = Array::matrix(std::size_t(1) << 31, 0), e = Array::matrix(0, 1);
  const auto d = quick("boxstep", 1, {&fx, &e, &e, &e, &e});
  ASSERT_TRUE(tu::clean(d));
  EXPECT_EQ(d.out[0].dims(), (std::vector<std::size_t>{std::size_t(1) << 31, 0}));

  const auto s = quick("boxclip", 2, {&fx, &e, &e, &e, &e});
  ASSERT_TRUE(tu::clean(s));
  EXPECT_EQ(s.out[0].dims(), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(s.out[1].dims(), (std::vector<std::size_t>{std::size_t(1) << 31, 0}));
}

}  // namespace
