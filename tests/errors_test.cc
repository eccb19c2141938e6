// The one test that every plug-in's table of failing calls runs through (the tables stand in
// each plug-in's own test file, instantiated on tu::Errors). A case names its message by its
// place in plugins/NAME/interface.txt, so the texts stand there alone and the cases check
// that the file lists them in check order.
#include "tests/test_util.h"

namespace {

using tu::Errors;

TEST_P(Errors, EndWithTheirMessage) {
  const tu::ErrorCase& c = GetParam();
  const th::CallResult r = tu::plugin(c.plugin).call(c.nlhs, c.inputs());
  EXPECT_TRUE(tu::failsWith(r, tu::message(c.plugin, c.message.k))) << c.plugin << ": " << c.what;
  EXPECT_EQ(r.errorViaMx, c.viaMx) << c.plugin << ": " << c.what;
}

}  // namespace
