// Batches of many empty problems: a call whose answer needs no arithmetic must return its
// empty result at once and cleanly, however large the empty dimension.
#include <chrono>

#include "tests/test_util.h"

namespace {

using th::Array;

// Runs the call and checks that it came back in time: a plug-in that loops over the empty
// dimension, or takes scratch once per empty problem, needs hours. The limit is far above the
// microseconds the call takes, so a slow or loaded machine cannot trip it.
th::CallResult quick(const char* name, int nlhs, std::vector<const Array*> in) {
  const th::Plugin p(name);
  const auto t0 = std::chrono::steady_clock::now();
  th::CallResult r = p.call(nlhs, in);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 10.0) << name;
  return r;
}

// batchsolve: 2^40 systems of order 0 give the 2^40-by-0 result without solving any.
TEST(ManyEmptyProblems, BatchsolveReturnsAtOnce) {
  const Array B = Array::matrix(std::size_t(1) << 40, 0), A = Array::matrix(0, 0);
  const auto r = quick("batchsolve", 1, {&B, &A});
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{std::size_t(1) << 40, 0}));
}

// boxstep, and boxclip with the step requested: 2^31 problems of dimension 0 give their
// empty results without building any system.
TEST(ManyEmptyProblems, BoxstepAndBoxclipReturnAtOnce) {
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
