// The vector width as a test parameter. A test of a lane kernel is a TEST_P of a suite
// derived from tu::WidthTest, instantiated over tu::widths (1, 2, 4, 8) and named by
// tu::widthname, so that each width is a test of its own ("width4" in the test's name).
// A width that this build or processor does not offer reports the test skipped, naming the
// width: the narrower form that would run in its place proves nothing of it. tu::widest (0,
// "widest") is the width the plug-ins ask for, the widest offered; it always runs.
#ifndef NUMPLUG_TESTS_WIDTHS_H
#define NUMPLUG_TESTS_WIDTHS_H

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "shared/lanewidth.h"

namespace tu {

// The widths a lane kernel has (lanewidth.h), and the width value that means the widest offered.
inline const int widths[] = {1, 2, 4, 8};
inline constexpr int widest = 0;

// The width of a parameter: the parameter itself, or the first member of a tuple.
inline int widthof(int p) { return p; }
template <class... T>
int widthof(const std::tuple<int, T...>& p) {
  return std::get<0>(p);
}

inline std::string widthname(int w) { return w == widest ? "widest" : "width" + std::to_string(w); }

// Names the instances of a suite over widths: width1, width2, width4, width8, widest.
struct ByWidth {
  std::string operator()(const ::testing::TestParamInfo<int>& info) const { return widthname(info.param); }
};

// A suite whose parameter is a width, or a tuple whose first member is one.
template <class P = int>
class WidthTest : public ::testing::TestWithParam<P> {
 protected:
  int width() const { return widthof(this->GetParam()); }
  void SetUp() override {
    if (width() != widest && !numplug::laneoffered(width()))
      GTEST_SKIP() << "width " << width() << " is not offered by this build and processor";
  }
};

}  // namespace tu

#endif
