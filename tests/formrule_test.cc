// The group solver's choice of lanes, form and group (shared/formrule.h), pinned at every
// threshold: a row here changes only with a reviewed change of the rule.
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>

#include "shared/formrule.h"

using namespace numplug;

namespace {

constexpr solverclass gathered{solverkind::gathered, 1}, bounded{solverkind::bounded, 1};
constexpr solverclass paged1{solverkind::paged, 1}, paged2{solverkind::paged, 2},
    paged3{solverkind::paged, 3};
constexpr solverform fixed = solverform::fixed, split = solverform::split, runtime = solverform::runtime;
constexpr solverform blocked = solverform::blocked, alone = solverform::alone;

struct row {
  int width;
  std::ptrdiff_t m, n;
  solverclass problems;
  formchoice expect;
};

const row rows[] = {
    // The plain form: every order at run time, groups of 8 up to order 16, of 4 above; a
    // batch smaller than a group above order 24 goes alone.
    {1, 1000, 1, gathered, {1, runtime, 8}},
    {1, 1000, 16, bounded, {1, runtime, 8}},
    {1, 1000, 17, gathered, {1, runtime, 4}},
    {1, 3, 24, gathered, {1, runtime, 4}},
    {1, 3, 25, gathered, {1, alone, 4}},
    {1, 4, 25, gathered, {1, runtime, 4}},
    // 2 lanes: fixed orders to 8, the groups per class.
    {2, 1000, 3, gathered, {2, fixed, 8}},
    {2, 1000, 4, gathered, {2, fixed, 4}},
    {2, 1000, 8, gathered, {2, fixed, 4}},
    {2, 1000, 3, bounded, {2, fixed, 8}},
    {2, 1000, 4, bounded, {2, fixed, 4}},
    {2, 1000, 6, bounded, {2, fixed, 4}},
    {2, 1000, 7, bounded, {2, fixed, 2}},
    {2, 1000, 3, paged1, {2, fixed, 8}},
    {2, 1000, 4, paged1, {2, fixed, 4}},
    {2, 1000, 6, paged1, {2, fixed, 2}},
    {2, 1000, 6, paged2, {2, fixed, 4}},
    {2, 1000, 8, paged3, {2, fixed, 4}},
    {2, 3, 5, gathered, {2, fixed, 4}},  // padded
    {2, 1000, 9, gathered, {2, runtime, 8}},
    {2, 1000, 16, gathered, {2, runtime, 8}},
    {2, 1000, 17, gathered, {2, runtime, 4}},
    {2, 2, 40, bounded, {2, alone, 4}},
    // 4 lanes.
    {4, 1000, 4, gathered, {4, fixed, 8}},
    {4, 1000, 5, gathered, {4, fixed, 4}},
    {4, 1000, 4, bounded, {4, fixed, 8}},
    {4, 1000, 5, bounded, {4, fixed, 4}},
    {4, 1000, 8, paged1, {4, fixed, 8}},
    {4, 1000, 5, paged2, {4, fixed, 8}},
    {4, 1000, 6, paged2, {4, fixed, 4}},
    {4, 1000, 6, paged3, {4, fixed, 4}},
    {4, 1000, 9, paged1, {4, runtime, 8}},
    {4, 1000, 17, gathered, {4, runtime, 4}},
    {4, 1000, 33, gathered, {4, runtime, 4}},
    {4, 3, 25, gathered, {4, alone, 4}},
    // 8 lanes: fixed orders to 16, groups of 16 at the smallest; a small batch splits
    // (not the bounded systems).
    {8, 1000, 1, gathered, {8, fixed, 16}},
    {8, 1000, 5, gathered, {8, fixed, 16}},
    {8, 1000, 6, gathered, {8, fixed, 8}},
    {8, 1000, 4, bounded, {8, fixed, 16}},
    {8, 1000, 5, bounded, {8, fixed, 8}},
    {8, 1000, 5, paged3, {8, fixed, 16}},
    {8, 1000, 6, paged1, {8, fixed, 8}},
    {8, 1000, 16, gathered, {8, fixed, 8}},
    {8, 16, 3, gathered, {8, fixed, 16}},
    {8, 15, 3, gathered, {8, split, 16}},
    {8, 8, 5, paged2, {8, split, 16}},
    {8, 7, 5, gathered, {8, fixed, 8}},
    {8, 1, 2, paged1, {8, fixed, 8}},
    {8, 15, 3, bounded, {8, fixed, 16}},  // padded
    {8, 1, 4, bounded, {8, fixed, 16}},
    {8, 7, 6, gathered, {8, fixed, 8}},  // groups of 8: nothing to split
    // 8 lanes above the fixed orders.
    {8, 1000, 17, gathered, {8, runtime, 8}},
    {8, 1000, 24, bounded, {8, runtime, 8}},
    {8, 1000, 25, gathered, {4, runtime, 4}},
    {8, 1000, 32, paged1, {4, runtime, 4}},
    {8, 1000, 33, gathered, {8, blocked, 8}},
    {8, 8, 40, bounded, {8, blocked, 8}},
    {8, 3, 24, gathered, {8, runtime, 8}},  // padded
    {8, 7, 25, gathered, {4, runtime, 4}},
    {8, 3, 25, gathered, {4, alone, 4}},
    {8, 4, 32, gathered, {4, runtime, 4}},
    // Below a group of the panels the 4-wide groups.
    {8, 7, 33, gathered, {4, runtime, 4}},
    {8, 4, 64, paged1, {4, runtime, 4}},
    {8, 3, 33, gathered, {4, alone, 4}},
};

TEST(FormRule, PinnedRows) {
  for (const row& r : rows) {
    const formchoice f = formrule(r.width, r.m, r.n, r.problems);
    EXPECT_TRUE(f == r.expect) << "width " << r.width << ", m " << r.m << ", n " << r.n << ", class "
                               << int(r.problems.kind) << "/" << r.problems.rhs << ": got lanes " << f.lanes
                               << ", form " << int(f.form) << ", group " << f.group << "; expected lanes "
                               << r.expect.lanes << ", form " << int(r.expect.form) << ", group "
                               << r.expect.group;
  }
}

// How each fixed order exchanges its rows: selects up to order 8, blends at 9 to 12, lane by
// lane at 14, lane by lane where some lane moves at 13, 15 and 16.
TEST(FormRule, PinnedRowExchanges) {
  constexpr rowexchange selects = rowexchange::selects, blends = rowexchange::blends,
                        lanes = rowexchange::lanes, moved = rowexchange::lanesmoved;
  const rowexchange expect[] = {selects, selects, selects, selects, selects, selects, selects, selects,
                                blends,  blends,  blends,  blends,  moved,   lanes,   moved,   moved};
  for (std::ptrdiff_t n = 1; n <= 16; ++n)
    EXPECT_EQ(int(fixedexchange(n)), int(expect[n - 1])) << "order " << n;
}

// The forms' tables are built from the rule at compile time.
static_assert(formrule(8, 1000, 3, gathered) == formchoice{8, fixed, 16});

// Every group is a whole number of vectors of its lanes, and no form runs wider than asked.
TEST(FormRule, GroupsAreWholeVectors) {
  for (const solverclass p : {gathered, bounded, paged1, paged2, paged3})
    for (int w : {1, 2, 4, 8})
      for (std::ptrdiff_t m : {1, 7, 8, 15, 1000})
        for (std::ptrdiff_t n = 1; n <= 48; ++n) {
          const formchoice f = formrule(w, m, n, p);
          EXPECT_EQ(f.group % f.lanes, 0) << w << " " << m << " " << n;
          EXPECT_LE(f.lanes, w) << w << " " << m << " " << n;
        }
}

}  // namespace
