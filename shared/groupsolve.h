// The group-solver driver: many small dense systems of one order, solved side by side in
// vector lanes (lanesolve.h), for every kernel that has a batch of them.
//
// A kernel describes its kind of problem once, as a class P; groupsolve(width, problems,
// m, n) then solves problems 0 … m−1, all of order n, with P's rhs right-hand sides each:
//
//   static constexpr int rhs;               right-hand sides per problem
//   static constexpr int side;              doubles per component and lane that fill may
//                                           keep beside the solutions for accept
//   static constexpr solverclass form;      the class of problems (formrule.h), which
//                                           sets the groups of the fixed orders and
//                                           whether a small batch takes the split group
//   template <int W, int G, int N>
//   void fill(double* s, double* v, double* kept, std::ptrdiff_t n, std::ptrdiff_t i) const;
//                                           the group of problems i … i+G−1 written into
//                                           s and v, each row equilibrated on its way in
//                                           (laneequilibrate); N > 0 is the order, fixed;
//                                           kept: side·n·G doubles, component j of lane q
//                                           at kept[(k + j·side)·G + q], k < side
//   void accept(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t lane, std::ptrdiff_t n,
//               const double* v, const double* kept, std::ptrdiff_t g) const;
//                                           the solutions of problems i … i+count−1, lane
//                                           lane+q of v (group layout, g lanes) and of kept
//                                           for problem i+q, stored; a problem may be
//                                           stored twice, with the same solution
//   void solveone(std::ptrdiff_t i, std::ptrdiff_t n, double* s, double* v) const;
//                                           problem i alone, through pivotsolvework, on the
//                                           scratch s (n·n) and v (n·rhs): warns when singular
//   NUMPLUG_INLINE void prefetch(std::ptrdiff_t i, std::ptrdiff_t n) const;
//                                           asks for the data of problems i … soon to be read;
//                                           forced inline: GCC takes a function made of
//                                           prefetch hints alone for one without effect and
//                                           drops every call of it
//   static std::size_t padsize(std::ptrdiff_t n, std::ptrdiff_t g);
//   P pad(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t g,
//         double* room) const;
//                                           problems i … i+count−1 copied into room
//                                           (padsize doubles) as a batch of g problems, the
//                                           others problems whose systems are the identity
//                                           with right-hand side 0
//   static constexpr bool panels;           whether a batch whose stride is a multiple of
//                                           4 KiB is copied a panel at a time (runpanels)
//   P panel(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t g,
//           double* room) const;           (where panels) problems i … i+count−1 copied
//                                           into room in groups of g, group k laid out as
//                                           pad lays out a batch of g from room + k·padsize,
//                                           and read there as problem k·padsize(n, g)
//
// groupcontract<P> checks that each of these is there, naming the one that is missing.
//
// The problems left over after the full groups (m mod group) are solved as one more group
// where that wins: the last g problems of the batch, when there are g, of which only the
// leftover lanes are accepted (the others were solved before and are dropped); else the
// padded copy. A batch smaller than a group of a fixed order, where half the group is whole
// vectors of 8 lanes, takes no padded copy of a full group: with at least half a group of
// problems it is one split group (splitform), its two halves problems from both ends of the
// batch; with fewer it goes through groups of half the size (where splitgroups, formrule.h).
//
// Every problem gets the arithmetic of pivotsolvework, operation for operation, whichever
// form solves it, so the results are the same to the last bit. A group in which some
// system turns out singular is solved again problem by problem through solveone, which
// warns for each singular one in problem order. A padded problem is never singular and
// never reaches a result, so the padding changes neither a bit nor a warning. The dropped
// lanes of the overlapping last group reach no result either; where one of them fails (its
// problem singular, or its data already overwritten by its own results), only the leftover
// problems are solved again one at a time. A split group reads all its problems before it
// stores a solution, and a problem in two of its lanes gets the same bits in both; where it
// fails, it has stored nothing and its problems are solved again one at a time.
#ifndef NUMPLUG_SHARED_GROUPSOLVE_H
#define NUMPLUG_SHARED_GROUPSOLVE_H

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "host/kernelhost.h"  // scratch (mxCalloc, mxFree)
#include "shared/formrule.h"
#include "shared/lanesolve.h"
#include "shared/lanewidth.h"

namespace numplug {

// For panels: one stream's run of count doubles from `from` into groups of g (lane q of
// group k at to[k·block + q]), `filler` in the lanes past count. The whole groups are
// copied at a size the compiler knows for the group sizes of the group solver, a few vector
// moves each. (The lane-by-lane copy stays where a class's batch loop inlines it: there this
// one measured slower at ordinary batch sizes, scripts/perf_notes.md.)
template <int G>
inline std::ptrdiff_t padgroups(double* to, const double* from, std::ptrdiff_t count, std::ptrdiff_t block) {
  std::ptrdiff_t o = 0;
  for (; o + G <= count; o += G, to += block) std::memcpy(to, from + o, G * sizeof(double));
  return o;
}
// One stream's run from `from` into groups of g as padgroups lays them out, lane by lane
// from problem o (a multiple of g) on: `filler` in the lanes past count.
inline void padlanes(double* to, const double* from, std::ptrdiff_t o, std::ptrdiff_t count, std::ptrdiff_t g,
                     std::ptrdiff_t block, double filler) {
  for (std::ptrdiff_t k = o; k < count; k += g) {
    double* const dst = to + k / g * block;
    const std::ptrdiff_t c = count - k < g ? count - k : g;
    for (std::ptrdiff_t q = 0; q < c; ++q) dst[q] = from[k + q];
    for (std::ptrdiff_t q = c; q < g; ++q) dst[q] = filler;
  }
}
inline void padrun(double* to, const double* from, std::ptrdiff_t count, std::ptrdiff_t g,
                   std::ptrdiff_t block, double filler) {
  const std::ptrdiff_t o = g == 16  ? padgroups<16>(to, from, count, block)
                           : g == 8 ? padgroups<8>(to, from, count, block)
                           : g == 4 ? padgroups<4>(to, from, count, block)
                                    : 0;
  padlanes(to, from, o, count, g, block, filler);
}

// For pad and panel: the n·n entries of problems i … i+count−1 of a batch of m (entry t of
// problem i at from[i + t·m]) copied in groups of g (entry t of lane q of group k at
// to[k·block + t·g + q]), the identity matrix in the lanes past count. Each stream is read
// as one run of count doubles; with Ahead (for panels), the runs of the streams a few ahead
// are asked for meanwhile; with Runs, the whole groups are copied by padrun.
template <bool Ahead = false, bool Runs = false>
inline void padmatrix(double* to, const double* from, std::ptrdiff_t m, std::ptrdiff_t i,
                      std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t g, std::ptrdiff_t block = 0) {
  constexpr std::ptrdiff_t ahead = 8;  // streams
  const std::ptrdiff_t nn = n * n;
  for (std::ptrdiff_t t = 0; t < nn; ++t) {
    const double* const src = from + i + t * m;
    if (Ahead && t + ahead < nn)
      for (std::ptrdiff_t o = 0; o < count; o += 8) prefetch(src + ahead * m + o);
    const double e = t % (n + 1) == 0 ? 1.0 : 0.0;
    if (Runs) padrun(to + t * g, src, count, g, block, e);
    else padlanes(to + t * g, src, 0, count, g, block, e);
  }
}
// Likewise n values per problem, `filler` in the lanes past count.
template <bool Runs = false>
inline void padvalues(double* to, const double* from, std::ptrdiff_t m, std::ptrdiff_t i,
                      std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t g, double filler,
                      std::ptrdiff_t block = 0) {
  for (std::ptrdiff_t j = 0; j < n; ++j) {
    const double* const src = from + i + j * m;
    if (Runs) padrun(to + j * g, src, count, g, block, filler);
    else padlanes(to + j * g, src, 0, count, g, block, filler);
  }
}

namespace groupdetail {

// One group solved by a form: problems fi … fi+G−1 of `from`, order n, into v (and what
// the fill keeps for accept after the n·rhs·G solutions).
template <class P>
using groupform = bool (*)(const P*, std::ptrdiff_t, std::ptrdiff_t, double*, double*);

template <class P, int G, int N>
struct form {
  // The group at W doubles per vector, built for that width (lanetarget).
  template <int W>
  static NUMPLUG_INLINE bool run(const P* from, std::ptrdiff_t fi, std::ptrdiff_t norder, double* s,
                                 double* v) {
    double* const kept = v + norder * P::rhs * G;
    return lanesolvegroup<W, G, N, P::rhs>(s, v, norder, [=](double* sw, double* vw) {
      from->template fill<W, G, N>(sw, vw, kept, norder, fi);
    });
  }
};

// A batch smaller than a group of G but of at least G/2 problems, as one group of G: its
// first G/2 lanes problems 0 … G/2−1, the others problems second … second+G/2−1 (second =
// m − G/2, so every lane holds a problem of the batch and some hold one twice). Each half is
// filled as a group of G/2 and moved into its lanes in this frame, which takes no copy of
// the batch and no padding. Every problem is read before any solution is stored, and the
// two halves are accepted whole: a problem held twice is stored twice, the same bits.
// Returns false, having stored nothing, when some lane's matrix is singular.
template <class P>
using splitgroupform = bool (*)(const P*, std::ptrdiff_t);

template <class P, int G, int N>
struct splitform {
  template <int W>
  static NUMPLUG_INLINE bool run(const P* from, std::ptrdiff_t second) {
    constexpr int H = G / 2, R = P::rhs, K = P::side;
    alignas(64) double v[N * (R + K) * G];
    double* const kept = v + N * R * G;
    const bool ok = lanesolvegroup<W, G, N, R>(nullptr, v, N, [=](double* sw, double* vw) {
      alignas(64) double sh[N * N * H];
      alignas(64) double vh[N * R * H];
      alignas(64) double kh[K > 0 ? K * N * H : 1];
      for (int half = 0; half < 2; ++half) {
        from->template fill<W, H, N>(sh, vh, kh, N, half == 0 ? 0 : second);
        const int o = half * H;
        for (int t = 0; t < N * N; ++t) store(sw + t * G + o, load<W, H>(sh + t * H));
        for (int t = 0; t < N * R; ++t) store(vw + t * G + o, load<W, H>(vh + t * H));
        for (int t = 0; t < K * N; ++t) store(kept + t * G + o, load<W, H>(kh + t * H));
      }
    });
    if (ok) {
      from->accept(0, H, 0, N, v, kept, G);
      from->accept(second, H, H, N, v, kept, G);
    }
    return ok;
  }
};

// A form and what the loop needs of it: its group size, and whether its order is fixed
// (its systems then live in its own frame and the scratch s is not needed). Where the order
// is fixed and half a group is whole vectors (at 8 lanes), also the forms for a batch
// smaller than a group: half the group, and the split group above (else null).
template <class P>
struct formentry {
  groupform<P> solve;
  std::ptrdiff_t group;
  bool fixed;
  groupform<P> half;
  splitgroupform<P> split;
};

// The batch through groups of one form, the leftovers last. The scratch of the call: a
// group's systems where the order is not fixed, its solutions and what its fill keeps, one
// problem's system for solveone and the padded copy, each taken only once needed. n·n
// fits: m·n·n counts the caller's elements and m > 0.
template <class P>
void runbatch(const formentry<P>& f, const P& p, std::ptrdiff_t m, std::ptrdiff_t n) {
  constexpr int K = P::rhs + P::side;
  if (f.split != nullptr && m < f.group) {
    // Fewer problems than a group: at least half a group as one split group, fewer in
    // (padded) groups of half the size.
    const std::ptrdiff_t h = f.group / 2;
    if (m < h) return runbatch(formentry<P>{f.half, h, true, nullptr, nullptr}, p, m, n);
    if (!f.split(&p, m - h)) {
      double* one = scratch<double>(n * n + n * P::rhs);
      for (std::ptrdiff_t i = 0; i < m; ++i) p.solveone(i, n, one, one + n * n);
      mxFree(one);
    }
    return;
  }
  const std::ptrdiff_t g = f.group, ahead = 4 * g;
  const std::ptrdiff_t full = m / g * g, left = m - full;
  const bool last = left > 0 && (full > 0 || n <= padupto);
  const bool grouped = full > 0 || last;
  // Small enough, the solutions and the padded copy live in this frame: a small batch then
  // takes nothing from the allocator.
  constexpr std::size_t framed = 16 * 16 * K, padframed = 4096;
  alignas(64) double vframe[framed];
  alignas(64) double padframe[padframed];
  double* s = nullptr;
  double* v = vframe;
  if (grouped && !f.fixed) s = scratch<double>(n * n, g);
  if (grouped && g * n > 16 * 16) v = scratch<double>(n * K, g);
  const double* const kept = v + n * P::rhs * g;
  double* one = nullptr;
  auto alone = [&](std::ptrdiff_t i) {
    if (one == nullptr) one = scratch<double>(n * n + n * P::rhs);
    p.solveone(i, n, one, one + n * n);
  };
  std::ptrdiff_t i = 0;
  for (; i < full; i += g) {
    // The n·n entries of a group lie in n·n different places, one per stride m: far more
    // streams than the hardware prefetcher follows, so the entries of a group a few groups
    // ahead are requested here, while this one is solved: one request per stream for
    // every 8 problems, the doubles of a cache line, so that a group of 16 has both of
    // its lines asked for.
    for (std::ptrdiff_t o = 0; o < g && i + ahead + o < m; o += 8) p.prefetch(i + ahead + o, n);
    if (f.solve(&p, i, n, s, v)) {
      p.accept(i, g, 0, n, v, kept, g);
    } else {
      for (std::ptrdiff_t q = 0; q < g; ++q) alone(i + q);
    }
  }
  if (last && full > 0) {
    if (f.solve(&p, m - g, n, s, v)) {
      p.accept(i, left, g - left, n, v, kept, g);
      i = m;
    }
  } else if (last) {
    const std::size_t size = P::padsize(n, g);
    double* room = size <= padframed ? padframe : scratch<double>(size);
    const P q = p.pad(i, left, n, g, room);
    if (f.solve(&q, 0, n, s, v)) {
      p.accept(i, left, 0, n, v, kept, g);
      i = m;
    }
    if (room != padframe) mxFree(room);
  }
  for (; i < m; ++i) alone(i);
  if (one != nullptr) mxFree(one);
  if (v != vframe) mxFree(v);
  if (s != nullptr) mxFree(s);
}

// A batch that formrule.h's panelled picks is copied a panel of panelgroups(block, g)
// groups of g at a time before it is solved: up to 64 problems, in at most paneldoubles
// doubles of room, at least one group.
constexpr std::ptrdiff_t paneldoubles = 65536;  // 512 KiB
constexpr std::ptrdiff_t panelgroups(std::ptrdiff_t block, std::ptrdiff_t g) {
  return block >= paneldoubles ? 1 : paneldoubles / block < 64 / g ? paneldoubles / block : 64 / g;
}

// The batch through a form, for problems whose entries lie in the strided streams of a
// batch of a stride that is a multiple of 4 KiB. Read group by group from there, the n·n
// streams of a group all fall in the same set of the first- and second-level caches,
// which hold fewer lines than that: the lines asked for ahead of a group are gone before
// it reads them. So a panel of groups is copied into room first (P::panel), each stream
// read as one run of the panel's problems (adjacent sets), and the groups are then filled
// from the room, solved and accepted in order. The last panel's lanes past the batch are
// padded (identity systems, never singular, never accepted).
template <class P>
void runpanels(const formentry<P>& f, const P& p, std::ptrdiff_t m, std::ptrdiff_t n) {
  constexpr int K = P::rhs + P::side;
  const std::ptrdiff_t g = f.group;
  const std::ptrdiff_t block = static_cast<std::ptrdiff_t>(P::padsize(n, g));
  const std::ptrdiff_t groups = panelgroups(block, g), width = groups * g;
  const std::ptrdiff_t used = m < width ? (m + g - 1) / g : groups;  // groups of the room in use
  double* room = scratch<double>(block, used);
  double* s = f.fixed ? nullptr : scratch<double>(n * n, g);
  double* v = scratch<double>(n * K, g);
  const double* const kept = v + n * P::rhs * g;
  double* one = nullptr;
  for (std::ptrdiff_t i = 0; i < m; i += width) {
    const std::ptrdiff_t count = m - i < width ? m - i : width;
    const P q = p.panel(i, count, n, g, room);
    for (std::ptrdiff_t k = 0; k * g < count; ++k) {
      const std::ptrdiff_t first = i + k * g, lanes = count - k * g < g ? count - k * g : g;
      if (f.solve(&q, k * block, n, s, v)) {
        p.accept(first, lanes, 0, n, v, kept, g);
      } else {
        if (one == nullptr) one = scratch<double>(n * n + n * P::rhs);
        for (std::ptrdiff_t t = 0; t < lanes; ++t) p.solveone(first + t, n, one, one + n * n);
      }
    }
  }
  if (one != nullptr) mxFree(one);
  mxFree(v);
  if (s != nullptr) mxFree(s);
  mxFree(room);
}

// The forms of width W for problems P, the order taken as index: entry n − 1 for the
// fixed orders n = 1 … fixedorders(W), then one per run-time shape.
template <class P, int W>
struct formtable {
  static constexpr int F = fixedorders(W);
  typedef std::array<formentry<P>, F + runshapes> table;

  template <int N>
  static constexpr formentry<P> fixed() {
    constexpr int G = fixedgroup(P::form, W, N);
    constexpr groupform<P> solve = &lanetarget<W>::template run<form<P, G, N>, const P*, std::ptrdiff_t,
                                                                std::ptrdiff_t, double*, double*>;
    // The forms for a batch smaller than a group, where it splits.
    if constexpr (splitgroups(P::form, W, G))
      return {solve, G, true,
              &lanetarget<W>::template run<form<P, G / 2, N>, const P*, std::ptrdiff_t, std::ptrdiff_t,
                                           double*, double*>,
              &lanetarget<W>::template run<splitform<P, G, N>, const P*, std::ptrdiff_t>};
    else return {solve, G, true, nullptr, nullptr};
  }
  template <int R>
  static constexpr formentry<P> runtime() {
    constexpr runshape r = runshapeof(W, R);
    return {&lanetarget<r.width>::template run<form<P, r.group, 0>, const P*, std::ptrdiff_t, std::ptrdiff_t,
                                               double*, double*>,
            r.group, false, nullptr, nullptr};
  }
  template <std::size_t... I, std::size_t... J>
  static constexpr table make(std::index_sequence<I...>, std::index_sequence<J...>) {
    return table{{fixed<int(I) + 1>()..., runtime<int(J)>()...}};
  }
  static const formentry<P>& pick(std::ptrdiff_t n) {
    static constexpr table forms = make(std::make_index_sequence<F>{}, std::make_index_sequence<runshapes>{});
    // formslot (formrule.h), spelled out in branches: indexed by formslot's value GCC
    // allocates the registers of the batch loop differently.
    if (F > 0 && n <= F) return forms[n - 1];
    for (int k = 0; k + 1 < runshapes; ++k)
      if (n <= runshapeof(W, k).upto) return forms[F + k];
    return forms[F + runshapes - 1];
  }
};

// Picks the form for the order at the width the dispatcher chose.
template <class P>
struct byorder {
  template <int W>
  static NUMPLUG_INLINE const formentry<P>* run(std::ptrdiff_t n) {
    return &formtable<P, W>::pick(n);
  }
};

}  // namespace groupdetail

namespace groupdetail {

// Whether P has the member the expression names (std::void_t: false where it does not
// compile).
#define NUMPLUG_GROUP_MEMBER(NAME, ...)  \
  template <class P, class = void>       \
  struct has##NAME : std::false_type {}; \
  template <class P>                     \
  struct has##NAME<P, std::void_t<decltype(__VA_ARGS__)>> : std::true_type {};
NUMPLUG_GROUP_MEMBER(rhs, std::integral_constant<int, P::rhs>{})
NUMPLUG_GROUP_MEMBER(side, std::integral_constant<int, P::side>{})
NUMPLUG_GROUP_MEMBER(form, std::integral_constant<int, fixedgroup(P::form, 1, 1)>{})
NUMPLUG_GROUP_MEMBER(panels, std::integral_constant<bool, P::panels>{})
NUMPLUG_GROUP_MEMBER(fill, std::declval<const P&>().template fill<1, 1, 0>(
                               std::declval<double*>(), std::declval<double*>(), std::declval<double*>(),
                               std::ptrdiff_t(), std::ptrdiff_t()))
NUMPLUG_GROUP_MEMBER(accept,
                     std::declval<const P&>().accept(std::ptrdiff_t(), std::ptrdiff_t(), std::ptrdiff_t(),
                                                     std::ptrdiff_t(), std::declval<const double*>(),
                                                     std::declval<const double*>(), std::ptrdiff_t()))
NUMPLUG_GROUP_MEMBER(solveone,
                     std::declval<const P&>().solveone(std::ptrdiff_t(), std::ptrdiff_t(),
                                                       std::declval<double*>(), std::declval<double*>()))
NUMPLUG_GROUP_MEMBER(prefetch, std::declval<const P&>().prefetch(std::ptrdiff_t(), std::ptrdiff_t()))
NUMPLUG_GROUP_MEMBER(padsize, std::size_t{P::padsize(std::ptrdiff_t(), std::ptrdiff_t())})
NUMPLUG_GROUP_MEMBER(pad, P{std::declval<const P&>().pad(std::ptrdiff_t(), std::ptrdiff_t(), std::ptrdiff_t(),
                                                         std::ptrdiff_t(), std::declval<double*>())})
NUMPLUG_GROUP_MEMBER(panel,
                     P{std::declval<const P&>().panel(std::ptrdiff_t(), std::ptrdiff_t(), std::ptrdiff_t(),
                                                      std::ptrdiff_t(), std::declval<double*>())})
#undef NUMPLUG_GROUP_MEMBER

// The contract at the head of this file, checked for a class of problems P.
template <class P>
struct groupcontract {
  static_assert(hasrhs<P>::value, "a group solver's problems need static constexpr int rhs");
  static_assert(hasside<P>::value, "a group solver's problems need static constexpr int side");
  static_assert(hasform<P>::value, "a group solver's problems need static constexpr solverclass form");
  static_assert(haspanels<P>::value, "a group solver's problems need static constexpr bool panels");
  static_assert(
      hasfill<P>::value,
      "a group solver's problems need template <int W, int G, int N> void fill(double* s, double* v, "
      "double* kept, std::ptrdiff_t n, std::ptrdiff_t i) const");
  static_assert(
      hasaccept<P>::value,
      "a group solver's problems need void accept(std::ptrdiff_t i, std::ptrdiff_t count, "
      "std::ptrdiff_t lane, std::ptrdiff_t n, const double* v, const double* kept, std::ptrdiff_t g) const");
  static_assert(hassolveone<P>::value,
                "a group solver's problems need void solveone(std::ptrdiff_t i, std::ptrdiff_t n, double* s, "
                "double* v) const");
  static_assert(hasprefetch<P>::value,
                "a group solver's problems need void prefetch(std::ptrdiff_t i, std::ptrdiff_t n) const");
  static_assert(
      haspadsize<P>::value,
      "a group solver's problems need static std::size_t padsize(std::ptrdiff_t n, std::ptrdiff_t g)");
  static_assert(
      haspad<P>::value,
      "a group solver's problems need P pad(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, "
      "std::ptrdiff_t g, double* room) const");
  static constexpr bool panelled = [] {
    if constexpr (haspanels<P>::value) return P::panels;
    else return false;
  }();
  static_assert(!panelled || haspanel<P>::value,
                "a group solver's problems with panels need P panel(std::ptrdiff_t i, std::ptrdiff_t count, "
                "std::ptrdiff_t n, std::ptrdiff_t g, double* room) const");
  static constexpr bool ok = true;
};

}  // namespace groupdetail

// Solves problems 0 … m−1 of order n ≥ 1 at the vector width `width` (as for lanedispatch:
// 0 the widest offered; every width gives the same bits).
template <class P>
void groupsolve(int width, const P& problems, std::ptrdiff_t m, std::ptrdiff_t n) {
  static_assert(groupdetail::groupcontract<P>::ok);
  if (m <= 0 || n <= 0) return;
  const int w = batchwidth(width, m, n);
  const groupdetail::formentry<P>& f = *lanedispatch<groupdetail::byorder<P>>(w, n);
  if constexpr (P::panels) {
    if (m >= f.group && panelled(m, n)) return groupdetail::runpanels(f, problems, m, n);
  }
  groupdetail::runbatch(f, problems, m, n);
}

}  // namespace numplug

#endif
