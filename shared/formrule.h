// How the group solver (groupsolve.h) solves a batch of m systems of order n at a vector
// width: the vector lanes it runs at, the form, and the problems per group. Every threshold
// of that choice is here, and formrule gives the whole of it for a (width, m, n) and a class
// of problems; tests/formrule_test.cc pins it row by row.
//
// The forms:
//   fixed    the order fixed at compile time (1 … fixedorders(w)), the loops unrolled;
//   split    (a fixed order) a batch smaller than a group but of at least half a group,
//            as one group whose halves hold problems from both ends of the batch;
//   runtime  the order taken at run time, eliminated one step at a time;
//   blocked  the order taken at run time, eliminated in panels (laneblock.h);
//   alone    every problem on its own (pivotsolvework): a batch smaller than a group of a
//            run-time order above padupto, whose padded copy would cost more.
// A batch smaller than a group in any other form is solved as one padded group; a fixed
// order whose group can split takes groups of half the size below half a group.
//
// What the rule gives, for a batch of at least a group (`gathered`: batchsolve; `bounded`:
// boxstep and boxclip; `paged` R: pagesolve with R right-hand sides per pass):
//
//   width  orders    lanes  form     group
//   1      1 …       1      runtime  8 (orders ≤ 16), 4
//   2      1 … 8     2      fixed    8; gathered 4 from order 4; bounded 4 at 4 … 6, 2
//                                    from 7; paged 4 from order 4 (R = 1: 2 from 6)
//   2      9 …       2      runtime  8 (orders ≤ 16), 4
//   4      1 … 8     4      fixed    8; gathered and bounded 4 from order 5, paged R ≥ 2
//                                    4 from order 6
//   4      9 …       4      runtime  8 (orders ≤ 16), 4
//   8      1 … 16    8      fixed    16 up to order 5 (bounded 4), else 8
//   8      17 … 24   8      runtime  8
//   8      25 … 32   4      runtime  4
//   8      33 …      8      blocked  8 (4 lanes, runtime, groups of 4 below 8 problems)
//
// Why each: the fixed orders at 8 lanes go up to 16, where a group of 8 still fits the
// first-level cache and the unrolled elimination gains most; at the other widths up to
// maxselectorder. Groups of 16 at 8 lanes (two vectors per entry, two independent chains
// of operations) while the group fits the registers; the smaller groups at 2 and 4 lanes
// measured faster than groups of 8 and compile in half the time (scripts/perf_notes.md has
// the paired rounds). Above the fixed orders groups of 8 while 8·n·n doubles fit the
// first-level cache (at 8 lanes up to order 24, where the wider divisions outweigh the
// spill), of 4 above; at 8 lanes the orders up to blockfrom go to the 4-wide form, whose
// groups of 4 fill its lanes, the larger ones to groups of 8 eliminated in panels.
#ifndef NUMPLUG_SHARED_FORMRULE_H
#define NUMPLUG_SHARED_FORMRULE_H

#include <cstddef>

namespace numplug {

// The classes of problems of the group solver, and what of them the rule reads.
enum class solverkind { gathered, bounded, paged };
struct solverclass {
  solverkind kind;
  int rhs;  // right-hand sides per problem
};

// How each lane's pivot row and row j trade places at pivot step j of a fixed order n
// (laneeliminate, lanesolve.h). Every way moves the same entries and computes nothing, so
// the bits are the same whichever is taken:
//   selects    by selects fused into the elimination (row j picks each lane's pivot row
//              out of the rows below it), up to maxselectorder;
//   blends     in whole vectors, once for each row that some lane picked, the lanes that
//              picked it blended: at 8 lanes orders 9 to 12 measured 0.85 to 1.01 of
//              the exchange lane by lane on random data and 0.5 to 0.84 on diagonally
//              dominant data; 13 to 16 1.04 to 1.20 on random data, at run time 2.2;
//   lanes      each lane exchanging its two rows, row j with itself where it already
//              holds the pivot (every order taken at run time, and order 14);
//   lanesmoved the same, skipped at a step where every lane's pivot is row j: at orders
//              13, 15 and 16 that measured 0.97 to 1.01 of `lanes` on random data and 0.75
//              to 0.87 on diagonally dominant data; at 14 1.03 to 1.04 on random data.
// The paired rounds of each are in scripts/perf_notes.md.
constexpr std::ptrdiff_t maxselectorder = 8;
enum class rowexchange { selects, blends, lanes, lanesmoved };
constexpr rowexchange fixedexchange(std::ptrdiff_t n) {
  return n <= maxselectorder ? rowexchange::selects
         : n <= 12           ? rowexchange::blends
         : n == 14           ? rowexchange::lanes
                             : rowexchange::lanesmoved;
}

// Orders fixed at compile time at width w: 1 … fixedorders(w); the plain form (w = 1)
// takes every order at run time, which keeps that build small.
constexpr int fixedorders(int w) { return w == 8 ? 16 : w > 1 ? static_cast<int>(maxselectorder) : 0; }

// The group of a fixed order n at width w (the smaller groups at 2 and 4 lanes measured
// faster than groups of 8 in paired rounds against ef7945d, 3 rounds, one core; each
// figure in scripts/perf_notes.md).
//  gathered: groups of 16 at 8 lanes up to order 5; at 2 lanes 4 from order 4, at 4 lanes
//            4 from order 5.
//  bounded:  groups of 16 at 8 lanes up to order 4 only: at order 5 the clipped values kept
//            for boxclip take registers that the elimination of a group of 16 then lacks;
//            at 2 lanes 4 at orders 4 to 6 and 2 above (4 measured 1.19 slower at order 8,
//            2 0.67), at 4 lanes 4 from order 5.
//  paged:    groups of 16 at 8 lanes up to order 5; at 2 lanes 4 from order 4 (with one
//            right-hand side 2 from order 6), at 4 lanes 4 from order 6 with two or three
//            right-hand sides (with one, 4 measured 1.12 to 1.14 slower at orders 5 and 6,
//            and with two 1.11 slower at order 5).
constexpr int fixedgroup(solverclass p, int w, std::ptrdiff_t n) {
  switch (p.kind) {
    case solverkind::gathered:
      return w == 8 && n <= 5 ? 16 : (w == 2 && n >= 4) || (w == 4 && n >= 5) ? 4 : 8;
    case solverkind::bounded:
      return w == 8 && n <= 4 ? 16 : w == 2 && n >= 7 ? 2 : (w == 2 && n >= 4) || (w == 4 && n >= 5) ? 4 : 8;
    case solverkind::paged:
      return w == 8 && n <= 5                 ? 16
             : w == 2 && n >= 6 && p.rhs == 1 ? 2
             : w == 2 && n >= 4               ? 4
             : w == 4 && n >= 6 && p.rhs > 1  ? 4
                                              : 8;
  }
  return 8;
}

// Whether a batch smaller than a group g of a fixed order at width w takes the split group
// and the groups of g/2 below it: where half the group is whole vectors of 8 lanes, there a
// batch of 8 to 15 problems gains most from them; not the bounded systems, whose full
// groups measured slower beside them (they take the padded group).
constexpr bool splitgroups(solverclass p, int w, int g) {
  return w == 8 && g % (2 * w) == 0 && p.kind != solverkind::bounded;
}

// The forms of the orders above the fixed ones: up to order `upto` (0: every order) in
// groups of `group`, at `width` doubles per vector. Listed per width, lowest orders first;
// the widths other than 8 have two shapes, the first listed twice.
struct runshape {
  std::ptrdiff_t upto;
  int width, group;
};
constexpr int runshapes = 3;              // entries per width
constexpr std::ptrdiff_t blockfrom = 32;  // above it, at 8 lanes, the panels of laneblock.h
constexpr runshape runshapeof(int w, int k) {
  return k == 0   ? runshape{w == 8 ? 24 : 16, w, 8}
         : k == 1 ? (w == 8 ? runshape{blockfrom, 4, 4} : runshape{16, w, 8})
                  : runshape{0, w, w == 8 ? 8 : 4};
}
// Where a form of run-time order eliminates in panels: at 8 lanes above blockfrom. At
// order 32 and below the elimination one step at a time measured as fast or faster.
constexpr bool blockedwidth(int w) { return w == 8; }

// The entry of the forms at width w for the order n: n − 1 for a fixed order, else
// fixedorders(w) + k for the run-time shape k.
constexpr std::ptrdiff_t formslot(int w, std::ptrdiff_t n) {
  const int f = fixedorders(w);
  if (f > 0 && n <= f) return n - 1;
  for (int k = 0; k + 1 < runshapes; ++k)
    if (n <= runshapeof(w, k).upto) return f + k;
  return f + runshapes - 1;
}

// A batch smaller than a group of the 8-wide panels takes the 4-wide groups. width as
// for lanedispatch (0 the widest offered).
constexpr std::ptrdiff_t blockgroup = runshapeof(8, runshapes - 1).group;
constexpr int batchwidth(int width, std::ptrdiff_t m, std::ptrdiff_t n) {
  return m < blockgroup && n > blockfrom && (width == 0 || width >= 8) ? 4 : width;
}

// Leftover problems (m mod group) are solved as one more group, even a single one: a group
// costs less than one problem solved alone, whose scratch comes from the allocator. A
// padded group of a large order would also take a second copy of its systems: above
// padupto the problems of a batch smaller than a group are solved one at a time.
constexpr std::ptrdiff_t padupto = 24;

// A batch of at least a group whose stride (m doubles, from one entry of a problem to the
// next) is a multiple of 4 KiB, at orders panelfrom+1 … panelupto, is copied a panel of
// groups at a time before it is solved (groupsolve.h, runpanels), for the problem classes
// that offer it: read group by group, its n·n streams fall in the same cache sets. At
// orders 4 and 8 the copy measured slower (scripts/perf_notes.md).
constexpr std::ptrdiff_t panelfrom = 8, panelupto = 40;
constexpr bool panelled(std::ptrdiff_t m, std::ptrdiff_t n) {
  return m % 512 == 0 && n > panelfrom && n <= panelupto;
}

enum class solverform { fixed, split, runtime, blocked, alone };
struct formchoice {
  int lanes;
  solverform form;
  int group;
  constexpr bool operator==(const formchoice& o) const {
    return lanes == o.lanes && form == o.form && group == o.group;
  }
};

// The whole choice for m ≥ 1 problems of order n ≥ 1 of class p, at the width w the
// dispatcher runs (1, 2, 4 or 8).
constexpr formchoice formrule(int w, std::ptrdiff_t m, std::ptrdiff_t n, solverclass p) {
  const int lanes = batchwidth(w, m, n);
  const std::ptrdiff_t slot = formslot(lanes, n);
  const int f = fixedorders(lanes);
  if (slot < f) {
    const int g = fixedgroup(p, lanes, n);
    if (m < g && splitgroups(p, lanes, g))
      return m < g / 2 ? formchoice{lanes, solverform::fixed, g / 2}
                       : formchoice{lanes, solverform::split, g};
    return {lanes, solverform::fixed, g};
  }
  const runshape r = runshapeof(lanes, static_cast<int>(slot - f));
  const solverform form = m < r.group && n > padupto               ? solverform::alone
                          : blockedwidth(r.width) && n > blockfrom ? solverform::blocked
                                                                   : solverform::runtime;
  return {r.width, form, r.group};
}

}  // namespace numplug

#endif
