// gaussprob and gaussquant through the test host: the checks and their messages in order,
// outputs shaped like the input, and every element the element function of its input.

#include "plugins/gaussprob/phieval.h"
#include "plugins/gaussquant/quanteval.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

using th::Array;
using tu::ErrorCase;
using tu::Errors;
using tu::msg;
using tu::inf;
using tu::ins;
using tu::nan;
using tu::plugin;

// The same checks and messages in both plug-ins; msg(k): message k of the plug-in's
// plugins/NAME/interface.txt, which lists them in check order.
const std::vector<ErrorCase> errorcases = {
    {"no input", 1, [] { return std::vector<Array>{}; }, msg(1)},
    {"no input, two outputs", 2, [] { return std::vector<Array>{}; }, msg(1)},
    {"two inputs", 1,
     [] {
       auto v = ins(Array::scalar(1));
       v.push_back(Array::scalar(2));
       return v;
     },
     msg(2)},
    {"two char inputs", 2,
     [] {
       auto v = ins(Array::of(th::Class::Char, {1, 1}));
       v.push_back(Array::scalar(2));
       return v;
     },
     msg(2)},
    {"two outputs", 2, [] { return ins(Array::scalar(0.5)); }, msg(3)},
    {"two outputs, char input", 2,
     [] {
       return ins(Array::of(th::Class::Char, {1, 3}));
     },
     msg(3)},
    {"char", 1,
     [] {
       return ins(Array::of(th::Class::Char, {1, 3}));
     },
     msg(4)},
    {"single", 1,
     [] {
       return ins(Array::of(th::Class::Single, {2, 2}));
     },
     msg(4)},
    {"logical", 1,
     [] {
       return ins(Array::of(th::Class::Logical, {1, 1}));
     },
     msg(4)},
    {"cell", 0,
     [] {
       return ins(Array::of(th::Class::Cell, {1, 1}));
     },
     msg(4)},
    {"sparse", 1, [] { return ins(Array::scalar(0.5).sparse()); }, msg(4)},
    {"sparse complex", 1,
     [] {
       return ins(Array::complex({1, 1}, {0.5}, {1}).sparse());
     },
     msg(4)},
    {"complex", 1,
     [] {
       return ins(Array::complex({1, 2}, {0.5, 0.2}, {0, 1}));
     },
     msg(5)},
};

INSTANTIATE_TEST_SUITE_P(GaussProb, Errors, ::testing::ValuesIn(tu::errorsOf("gaussprob", errorcases)),
                         tu::ByWhat());
INSTANTIATE_TEST_SUITE_P(GaussQuant, Errors, ::testing::ValuesIn(tu::errorsOf("gaussquant", errorcases)),
                         tu::ByWhat());

double quantelement(double p) { return quantval(p); }

struct Element {
  const char* name;
  double (*f)(double);
};

class GaussArrays : public ::testing::TestWithParam<Element> {};

// Every element is the element function of its own input, NaN and the special values
// included, in arrays of any dimensions; 0 outputs requested still fill the first slot.
TEST_P(GaussArrays, ElementByElementInAnyShape) {
  const Element& e = GetParam();
  std::vector<double> data = tu::uniform(24, 9, -0.5, 1.5);
  const double specials[] = {nan, 0.0, -0.0, 1.0, 0.5, inf, -inf, 1e-20, -12.0, 2.0};
  for (std::size_t k = 0; k < std::size(specials); ++k) data[2 * k + 1] = specials[k];
  std::vector<double> want(data.size());
  for (std::size_t k = 0; k < data.size(); ++k) want[k] = e.f(data[k]);

  const std::vector<std::vector<std::size_t>> shapes = {{2, 3, 4}, {24, 1}, {1, 24}, {2, 1, 3, 1, 4}};
  for (const auto& dims : shapes) {
    const Array x = Array::real(dims, data);
    for (int nlhs : {0, 1}) {
      const auto r = plugin(e.name).call(nlhs, {&x});
      ASSERT_TRUE(tu::clean(r)) << e.name;
      ASSERT_EQ(r.out.size(), 1u);
      EXPECT_EQ(r.out[0].dims(), dims);
      EXPECT_FALSE(r.out[0].isComplex());
      EXPECT_TRUE(tu::sameBits(r.out[0].re(), want)) << e.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Plugins, GaussArrays,
                         ::testing::Values(Element{"gaussprob", phival}, Element{"gaussquant", quantelement}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ordinary and special probabilities side by side, each in its own element.
TEST(GaussQuant, MixedRowGivesEachElementItsOwnResult) {
  const Array x = Array::row({0.0, 0.5, 1.0, 2.0, 0.975});
  const auto r = plugin("gaussquant").call(1, {&x});
  ASSERT_TRUE(tu::clean(r));
  const auto y = r.out[0].re();
  EXPECT_EQ(y[0], -inf);
  EXPECT_TRUE(tu::sameBits({y[1]}, {0.0}));
  EXPECT_EQ(y[2], inf);
  EXPECT_TRUE(std::isnan(y[3]));
  EXPECT_NEAR(y[4], 1.959963984540054, 1e-15);
}

}  // namespace
