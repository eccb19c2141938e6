// pagesolve's pages for the group solver (groupsolve.h): how a group of pages is read from
// the stack into vector lanes and its solutions written back, for R right-hand sides per pass.
#ifndef NUMPLUG_PAGESOLVE_STACKPAGED_H
#define NUMPLUG_PAGESOLVE_STACKPAGED_H

#include <cstddef>
#include <cstring>
#include <utility>

#include "shared/groupsolve.h"
#include "shared/pivotsolve.h"

namespace numplug {

// What one pass of the group solver over a stack reads and writes: right-hand sides
// q … q+R−1 of every page, R given by the pass.
struct stackpass {
  const double* a;
  const double* b;
  double* x;
  std::ptrdiff_t k;      // right-hand sides per page (columns of B and of X)
  std::ptrdiff_t bpage;  // from one page of B to the next: n·k, or 0 for a page shared by all
  std::ptrdiff_t q;      // the first right-hand side of this pass
  double* g;             // n·n and
  double* w;             // n·k of scratch for a page solved alone
  int width;             // the lane width the groups run at (lanewidth)
};

// The passes with two and with three right-hand sides, each built in a file of its own, so
// that the three forms compile side by side (stacksolve.cc builds the pass with one).
void solvetwo(const stackpass& p, std::ptrdiff_t m, std::ptrdiff_t n);
void solvethree(const stackpass& p, std::ptrdiff_t m, std::ptrdiff_t n);

// What follows has internal linkage in every file that builds a pass: the compiler then
// inlines the group solver's functions called once into their callers. With external
// linkage the same code measured 1.3 to 1.5 times slower at orders 5 to 8.
namespace {

#if NUMPLUG_LANES_VECTOR
// Pages into vector lanes and back by shuffles: a group's entries are read from the stack as
// whole vectors and sorted into lanes in registers, and the solutions likewise sorted back
// into pages, instead of going through memory one lane at a time (which measured up to
// twice batchsolve's time at the smallest orders, where the solve itself is short). Every
// shuffle takes its lanes from two vectors by a pattern fixed at compile time; vectors go by
// reference, as a compiler may refuse a wide vector passed by value into a function built
// for another target.

// acc = the lanes M::lane(0), …, M::lane(W − 1) of the pair (a, b): below W from a, else
// from b.
template <int W, class M, std::size_t... P>
NUMPLUG_INLINE void shuffleinto(vec<W>& acc, const vec<W>& a, const vec<W>& b, std::index_sequence<P...>) {
  acc = __builtin_shufflevector(a, b, M::lane(int(P))...);
}

// Rows of C < W doubles, W of them one after the other (W·C doubles, read as the C vectors
// in): lane l of output c is entry c of row l, which stands at position l·C + c, in vector
// (l·C + c) / W. Output c is assembled from its sources in order: the first two, then one
// more vector per step (a step with nothing to take is the identity, which the compiler
// drops).
template <int W, int C, int c, int j>
struct gatherstep {
  static constexpr int at(int l) { return l * C + c; }
  static constexpr int lane(int l) {
    return j == 1 ? (at(l) / W == 0   ? at(l) % W
                     : at(l) / W == 1 ? W + at(l) % W
                                      : 0)
                  : (at(l) / W == j ? W + at(l) % W : l);
  }
};
template <int W, int C, int c, std::size_t... J>
NUMPLUG_INLINE void gatherone(vec<W>& out, const vec<W>* in, std::index_sequence<J...>) {
  out = in[0];
  (shuffleinto<W, gatherstep<W, C, c, int(J) + 1>>(out, J == 0 ? in[0] : out, in[J + 1],
                                                   std::make_index_sequence<W>{}),
   ...);
}
template <int W, int C, std::size_t... c>
NUMPLUG_INLINE void gathershort(vec<W>* out, const vec<W>* in, std::index_sequence<c...>) {
  (gatherone<W, C, int(c)>(out[c], in, std::make_index_sequence<C - 1>{}), ...);
}

// The W-by-W block r transposed in place: lane p of r[l] to lane l of r[p]. Each stage
// swaps the off-diagonal h-by-h blocks of every 2h-by-2h block.
template <int W, int H>
struct swaplow {
  static constexpr int lane(int p) { return p & H ? W + p - H : p; }
};
template <int W, int H>
struct swaphigh {
  static constexpr int lane(int p) { return p & H ? W + p : p + H; }
};
template <int W, int H = 1>
NUMPLUG_INLINE void transposesquare(vec<W>* r) {
  if constexpr (H < W) {
    for (int i = 0; i < W; ++i) {
      if (i & H) continue;
      const vec<W> lo = r[i], hi = r[i + H];
      shuffleinto<W, swaplow<W, H>>(r[i], lo, hi, std::make_index_sequence<W>{});
      shuffleinto<W, swaphigh<W, H>>(r[i + H], lo, hi, std::make_index_sequence<W>{});
    }
    transposesquare<W, 2 * H>(r);
  }
}

#if NUMPLUG_DISPATCH_AVX512
// At 8 lanes, a shuffle that takes any lanes of two vectors measured several times the cost
// of one that interleaves within 16-byte pairs of lanes or moves whole pairs, so the 8-by-8
// transpose is built of those alone: lanes interleaved in pairs, then halves and pairs of
// lanes moved. That leaves the entries 2 and 4 (and 3 and 5) in each other's place, which
// the last loop puts right.
template <int W, int... M>
struct fixedmask {
  static constexpr int lane(int p) {
    constexpr int m[] = {M...};
    return m[p];
  }
};
template <int D, class Lo, class Hi>
NUMPLUG_INLINE void pairstage(vec<8>* r) {
  for (int i = 0; i < 8; ++i) {
    if (i & D) continue;
    const vec<8> a = r[i], b = r[i + D];
    shuffleinto<8, Lo>(r[i], a, b, std::make_index_sequence<8>{});
    shuffleinto<8, Hi>(r[i + D], a, b, std::make_index_sequence<8>{});
  }
}
typedef fixedmask<8, 0, 8, 2, 10, 4, 12, 6, 14> interleavelow;
typedef fixedmask<8, 1, 9, 3, 11, 5, 13, 7, 15> interleavehigh;
typedef fixedmask<8, 0, 1, 2, 3, 8, 9, 10, 11> halveslow;
typedef fixedmask<8, 4, 5, 6, 7, 12, 13, 14, 15> halveshigh;
typedef fixedmask<8, 0, 1, 4, 5, 8, 9, 12, 13> pairseven;
typedef fixedmask<8, 2, 3, 6, 7, 10, 11, 14, 15> pairsodd;
template <>
NUMPLUG_INLINE void transposesquare<8, 1>(vec<8>* r) {
  pairstage<1, interleavelow, interleavehigh>(r);
  pairstage<2, halveslow, halveshigh>(r);
  pairstage<4, pairseven, pairsodd>(r);
  for (int t = 2; t < 4; ++t) {
    const vec<8> keep = r[t];
    r[t] = r[t + 2];
    r[t + 2] = keep;
  }
}
// Eight rows of 4 in four vectors (two rows each), with the same kinds of shuffles: halves
// moved, so that h[0] holds rows 0 and 2 and h[1] rows 1 and 3 (h[2], h[3] rows 4 … 7), then
// lanes interleaved in pairs and pairs of lanes moved.
template <>
NUMPLUG_INLINE void gathershort<8, 4>(vec<8>* out, const vec<8>* in, std::index_sequence<0, 1, 2, 3>) {
  vec<8> h[4];
  for (int j = 0; j < 4; j += 2) {
    shuffleinto<8, halveslow>(h[j], in[j], in[j + 1], std::make_index_sequence<8>{});
    shuffleinto<8, halveshigh>(h[j + 1], in[j], in[j + 1], std::make_index_sequence<8>{});
  }
  vec<8> t[4];
  for (int j = 0; j < 4; j += 2) {
    shuffleinto<8, interleavelow>(t[j], h[j], h[j + 1], std::make_index_sequence<8>{});
    shuffleinto<8, interleavehigh>(t[j + 1], h[j], h[j + 1], std::make_index_sequence<8>{});
  }
  // t[0]: entries 0 and 2 of rows 0 … 3, t[2] of rows 4 … 7; t[1], t[3] entries 1 and 3.
  for (int j = 0; j < 2; ++j) {
    shuffleinto<8, pairseven>(out[j], t[j], t[j + 2], std::make_index_sequence<8>{});
    shuffleinto<8, pairsodd>(out[j + 2], t[j], t[j + 2], std::make_index_sequence<8>{});
  }
}

// The way back, for solutions of C = 2, 3 or 4 entries of 8 pages in the 8-lane rows in[c]
// (lane l of in[c] is entry c of page l): the 8·C doubles of the pages, one page after the
// other, as the C vectors out. C = 2 and 3 take each output from its sources in order
// (lane p of out[j] is entry (8j + p) mod C of page ⌊(8j + p)/C⌋); C = 4 undoes the steps of
// gathershort.
template <int C, int j, int c>
struct scatterstep {
  static constexpr int lane(int p) {
    return c == 1 ? ((8 * j + p) % C == 0   ? (8 * j + p) / C
                     : (8 * j + p) % C == 1 ? 8 + (8 * j + p) / C
                                            : 0)
                  : ((8 * j + p) % C == c ? 8 + (8 * j + p) / C : p);
  }
};
template <int C, int j, std::size_t... c>
NUMPLUG_INLINE void scatterone(vec<8>& out, const vec<8>* in, std::index_sequence<c...>) {
  (shuffleinto<8, scatterstep<C, j, int(c) + 1>>(out, c == 0 ? in[0] : out, in[c + 1],
                                                 std::make_index_sequence<8>{}),
   ...);
}
template <int C, std::size_t... j>
NUMPLUG_INLINE void scattershort(vec<8>* out, const vec<8>* in, std::index_sequence<j...>) {
  if constexpr (C == 4) {
    vec<8> t[4], h[4];
    for (int e = 0; e < 4; e += 2) {
      shuffleinto<8, interleavelow>(t[e], in[e], in[e + 1], std::make_index_sequence<8>{});
      shuffleinto<8, interleavehigh>(t[e + 1], in[e], in[e + 1], std::make_index_sequence<8>{});
    }
    // t[0]: entries 0 and 1 of pages 0, 2, 4, 6, t[1] of pages 1, 3, 5, 7; t[2], t[3] the
    // entries 2 and 3.
    for (int e = 0; e < 2; ++e) {
      shuffleinto<8, halveslow>(h[2 * e], t[e], t[e + 2], std::make_index_sequence<8>{});
      shuffleinto<8, halveshigh>(h[2 * e + 1], t[e], t[e + 2], std::make_index_sequence<8>{});
    }
    // h[0]: pages 0 and 2, h[2]: 1 and 3, h[1]: 4 and 6, h[3]: 5 and 7, each as its entries
    // 0 and 1, then 2 and 3.
    for (int g = 0; g < 2; ++g) {
      shuffleinto<8, pairseven>(out[2 * g], h[g], h[g + 2], std::make_index_sequence<8>{});
      shuffleinto<8, pairsodd>(out[2 * g + 1], h[g], h[g + 2], std::make_index_sequence<8>{});
    }
  } else {
    (scatterone<C, int(j)>(out[j], in, std::make_index_sequence<C - 1>{}), ...);
  }
}

// accept's 8-lane form, for a whole group of pages whose solutions (c ≥ 2 entries each, R
// columns of n) follow each other in x.
struct scatterform {
  template <int W>
  static NUMPLUG_INLINE void run(double* xq, const double* v, std::ptrdiff_t gl, std::ptrdiff_t c,
                                 bool crossed) {
    if constexpr (W == 8) {
      switch (c) {
        case 2:
          if (crossed) crossedpairs(xq, v, gl);
          else pages<2>(xq, v, gl);
          break;
        case 3: pages<3>(xq, v, gl); break;
        case 4: pages<4>(xq, v, gl); break;
        case 5: rows<5>(xq, v, gl); break;
        case 6: rows<6>(xq, v, gl); break;
        case 7: rows<7>(xq, v, gl); break;
        default: blocks(xq, v, gl, c); break;
      }
    }
  }
  // Order 2 in the crossed lane order of crossedfill: interleaving the lanes of the two
  // entries gives pages 0 … 3 and 4 … 7 of each 8 lanes, one after the other.
  static NUMPLUG_INLINE void crossedpairs(double* xq, const double* v, std::ptrdiff_t gl) {
    for (std::ptrdiff_t l = 0; l < gl; l += 8) {
      const vec<8> x0 = loadvec<8>(v + l), x1 = loadvec<8>(v + gl + l);
      vec<8> lo, hi;
      shuffleinto<8, interleavelow>(lo, x0, x1, std::make_index_sequence<8>{});
      shuffleinto<8, interleavehigh>(hi, x0, x1, std::make_index_sequence<8>{});
      storevec<8>(xq + 2 * l, lo);
      storevec<8>(xq + 2 * l + 8, hi);
    }
  }
  // Orders 5 to 7: the block transposed, so that vector l holds the solution of page l in
  // its first C lanes, and each page stored as a whole vector, in page order, each store
  // writing over the start of the next page what the next store writes again. The last
  // page ends the group: it goes out with the end of the page before it, from W − C doubles
  // before its start.
  template <int C>
  static NUMPLUG_INLINE void rows(double* xq, const double* v, std::ptrdiff_t gl) {
    for (std::ptrdiff_t l = 0; l < gl; l += 8) {
      vec<8> r[8];
      for (int c = 0; c < 8; ++c) r[c] = loadvec<8>(v + (c < C ? c : 0) * gl + l);
      transposesquare<8>(r);
      double* const to = xq + l * C;
      for (int p = 0; p < 7; ++p) storevec<8>(to + p * C, r[p]);
      vec<8> last;
      shuffleinto<8, endpair<C>>(last, r[6], r[7], std::make_index_sequence<8>{});
      storevec<8>(to + 8 * C - 8, last);
    }
  }
  // c ≥ 8: blocks of 8 entries of the 8 pages transposed, so that vector p holds entries
  // e … e + 7 of page p, and stored in place; the last block ends at the page's end (it may
  // overlap the one before, whose entries it writes again alike).
  static NUMPLUG_INLINE void blocks(double* xq, const double* v, std::ptrdiff_t gl, std::ptrdiff_t c) {
    for (std::ptrdiff_t l = 0; l < gl; l += 8)
      for (std::ptrdiff_t e0 = 0; e0 < c; e0 += 8) {
        const std::ptrdiff_t e = e0 + 8 <= c ? e0 : c - 8;
        vec<8> r[8];
        for (int t = 0; t < 8; ++t) r[t] = loadvec<8>(v + (e + t) * gl + l);
        transposesquare<8>(r);
        for (int p = 0; p < 8; ++p) storevec<8>(xq + (l + p) * c + e, r[p]);
      }
  }
  // Lanes 0 … 7 − C: the last of page 6's C entries (from a); then page 7's (from b).
  template <int C>
  struct endpair {
    static constexpr int lane(int p) { return p < 8 - C ? 2 * C - 8 + p : 8 + p - (8 - C); }
  };
  template <int C>
  static NUMPLUG_INLINE void pages(double* xq, const double* v, std::ptrdiff_t gl) {
    for (std::ptrdiff_t l = 0; l < gl; l += 8) {
      vec<8> in[C], out[C];
      for (int c = 0; c < C; ++c) in[c] = loadvec<8>(v + c * gl + l);
      scattershort<C>(out, in, std::make_index_sequence<C>{});
      for (int j = 0; j < C; ++j) storevec<8>(xq + l * C + 8 * j, out[j]);
    }
  }
};
#endif

// The W-by-W block of W entries from each of the rows p, p + stride, …: r[t] holds entry t
// of every row (lane l from row l).
template <int W>
NUMPLUG_INLINE void loadsquare(vec<W>* r, const double* p, std::ptrdiff_t stride) {
  for (int l = 0; l < W; ++l) r[l] = loadvec<W>(p + l * stride);
  transposesquare<W>(r);
}
#if NUMPLUG_DISPATCH_AVX512
// At 8 lanes the first stage is done by the loads: each vector is read as the halves of two
// rows (rows l and l + 2, entries 4h … 4h + 3), then pairs of lanes are moved and lanes
// interleaved in pairs.
template <>
NUMPLUG_INLINE void loadsquare<8>(vec<8>* r, const double* p, std::ptrdiff_t stride) {
  vec<8> a[8], b[8];
  for (int h = 0; h < 2; ++h)
    for (int j = 0; j < 4; ++j) {
      const int i = (j & 1) + (j & 2) * 2;  // rows 0, 1, 4, 5
      const vec<4> lo = loadvec<4>(p + i * stride + 4 * h), hi = loadvec<4>(p + (i + 2) * stride + 4 * h);
      a[4 * h + j] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
    }
  // a[4h + j]: j = 0 rows 0 and 2, 1 rows 1 and 3, 2 rows 4 and 6, 3 rows 5 and 7.
  for (int h = 0; h < 2; ++h)
    for (int j = 0; j < 2; ++j) {
      shuffleinto<8, pairseven>(b[4 * h + j], a[4 * h + j], a[4 * h + j + 2], std::make_index_sequence<8>{});
      shuffleinto<8, pairsodd>(b[4 * h + j + 2], a[4 * h + j], a[4 * h + j + 2],
                               std::make_index_sequence<8>{});
    }
  // b[4h + j]: entries 4h and 4h + 1 of rows j, j + 2, j + 4, j + 6 (b[4h + j + 2]: 4h + 2, 4h + 3).
  for (int h = 0; h < 2; ++h)
    for (int t = 0; t < 2; ++t) {
      shuffleinto<8, interleavelow>(r[4 * h + 2 * t], b[4 * h + 2 * t], b[4 * h + 2 * t + 1],
                                    std::make_index_sequence<8>{});
      shuffleinto<8, interleavehigh>(r[4 * h + 2 * t + 1], b[4 * h + 2 * t], b[4 * h + 2 * t + 1],
                                     std::make_index_sequence<8>{});
    }
}
#endif

#if NUMPLUG_DISPATCH_AVX512
// Eight pages of order 2 (four vectors of two pages each) into the lanes of their four
// entries in the crossed order: lane 2j holds page j, lane 2j + 1 page j + 4. Pairs of lanes
// moved gather entries 0 and 1 (and 2 and 3) of four pages in one vector, and interleaving
// the vectors of pages 0 … 3 and 4 … 7 gives each entry: two cheap shuffles per entry,
// where the order of the pages kept would take three of the costly kind.
NUMPLUG_INLINE void crossedfill(vec<8>* out, int ostride, const double* p) {
  vec<8> in[4], a[4];
  for (int j = 0; j < 4; ++j) in[j] = loadvec<8>(p + 8 * j);
  for (int j = 0; j < 4; j += 2) {
    shuffleinto<8, pairseven>(a[j], in[j], in[j + 1], std::make_index_sequence<8>{});
    shuffleinto<8, pairsodd>(a[j + 1], in[j], in[j + 1], std::make_index_sequence<8>{});
  }
  // a[0]: entries 0 and 1 of pages 0 … 3, a[1] entries 2 and 3; a[2], a[3] pages 4 … 7.
  for (int t = 0; t < 2; ++t) {
    shuffleinto<8, interleavelow>(out[2 * t * ostride], a[t], a[t + 2], std::make_index_sequence<8>{});
    shuffleinto<8, interleavehigh>(out[(2 * t + 1) * ostride], a[t], a[t + 2], std::make_index_sequence<8>{});
  }
}
// The right-hand sides of eight pages of order 2, one after the other, likewise.
NUMPLUG_INLINE void crossedright(vec<8>* out, int ostride, const double* p) {
  const vec<8> a = loadvec<8>(p), b = loadvec<8>(p + 8);
  shuffleinto<8, interleavelow>(out[0], a, b, std::make_index_sequence<8>{});
  shuffleinto<8, interleavehigh>(out[ostride], a, b, std::make_index_sequence<8>{});
}
#endif

// Lanes Lo … Hi − 1 of the result, lane l from the W doubles at q + l·step: each lane taken
// in place from its own vector, by blends in a tree (a chain of them would wait on each
// other).
template <int W, int M>
struct blendabove {
  static constexpr int lane(int p) { return p < M ? p : W + p; }
};
template <int W, int Lo, int Hi>
NUMPLUG_INLINE vec<W> diagonal(const double* q, std::ptrdiff_t step) {
  if constexpr (Hi - Lo == 1) {
    return loadvec<W>(q + Lo * step);
  } else {
    constexpr int M = (Lo + Hi) / 2;
    vec<W> t;
    shuffleinto<W, blendabove<W, M>>(t, diagonal<W, Lo, M>(q, step), diagonal<W, M, Hi>(q, step),
                                     std::make_index_sequence<W>{});
    return t;
  }
}

// Lanes D … W − 1 of the second vector moved to 0 … W − 1 − D (the rest don't matter).
template <int W, int D>
struct turned {
  static constexpr int lane(int p) { return W + (p + D) % W; }
};

// The entries c = 0 … C−1 of the W rows p, p + stride, …, p + (W−1)·stride into the lanes
// of out[c·ostride] (lane l from row l). Only those entries are read.
template <int W, int C>
NUMPLUG_INLINE void gatherrows(vec<W>* out, int ostride, const double* p, std::ptrdiff_t stride) {
  if constexpr (C >= W) {
    // Square blocks of W entries per row, the last one ending at the row's end (it may
    // overlap the one before, whose lanes it writes again alike). One entry past whole
    // blocks is read without shuffles: entry C − 1 of row l is lane l of the W doubles from
    // p + l·stride + C − 1 − l, which end in row W − 1 at the latest.
    constexpr int B = C % W == 1 ? C - 1 : C;
    for (int e0 = 0; e0 < B; e0 += W) {
      const int e = e0 + W <= B ? e0 : B - W;
      vec<W> r[W];
      loadsquare<W>(r, p + e, stride);
      for (int t = 0; t < W; ++t) out[(e + t) * ostride] = r[t];
    }
    if constexpr (B < C) {
      out[(C - 1) * ostride] = diagonal<W, 0, W>(p + C - 1, stride - 1);
    }
  } else if constexpr (C == 1) {
    vec<W> t = loadvec<W>(p);
    if (stride != 1)
      for (int l = 0; l < W; ++l) t[l] = p[l * stride];
    out[0] = t;
  } else {
    vec<W> t[C] = {};
    if (stride == C && W == 8 && 2 * C > W) {
      // Rows longer than half a vector: each read as a whole vector from its start (the
      // last one from W − C doubles before, and turned into place, so that nothing past the
      // rows is read) and the block transposed, fewer and cheaper shuffles than gathering
      // each output from all C vectors.
      vec<W> r[W];
      for (int l = 0; l + 1 < W; ++l) r[l] = loadvec<W>(p + l * C);
      shuffleinto<W, turned<W, W - C>>(r[W - 1], r[W - 1], loadvec<W>(p + W * C - W),
                                       std::make_index_sequence<W>{});
      transposesquare<W>(r);
      for (int c = 0; c < C; ++c) t[c] = r[c];
    } else if (stride == C) {
      vec<W> in[C];
      for (int j = 0; j < C; ++j) in[j] = loadvec<W>(p + j * W);
      gathershort<W, C>(t, in, std::make_index_sequence<C>{});
    } else {
      for (int c = 0; c < C; ++c)
        for (int l = 0; l < W; ++l) t[c][l] = p[l * stride + c];
    }
    for (int c = 0; c < C; ++c) out[c * ostride] = t[c];
  }
}
#endif

// pagesolve's problems for the group solver, R right-hand sides at a time: problem i is
// A_i·X = columns q … q+R−1 of B_i, solved with one elimination of A_i for the R columns.
// Component r of column q + j is right-hand side j of the group (v[(r + j·n)·G + lane]), and
// the R columns of a page follow each other in B and in X: they are c = n·R doubles from
// b + i·bpage + q·n, a page of B whole where R = k.
template <int R>
struct paged : stackpass {
  static constexpr int rhs = R;
  static constexpr int side = 0;
  // Groups of 16 at 8 lanes up to order 5, else 8, but for the widths 2 and 4, where
  // smaller groups above the smallest orders measured as fast or faster (and compile in
  // half the time): at 2 lanes groups of 4 from order 4 (with one right-hand side groups
  // of 2 from order 6), at 4 lanes groups of 4 from order 6 with two or three right-hand
  // sides. Paired rounds against the groups of 8 (PageSolve/sse2, sse2_2, sse2_3, avx,
  // avx2, avx3 against ef7945d, 3 rounds, one core): at 2 lanes 0.70 to 0.91 at orders 4
  // to 8; at 4 lanes 0.85 to 1.00 at orders 6 and 8 with two or three right-hand sides,
  // while with one right-hand side groups of 4 measured 1.12 to 1.14 slower at orders 5
  // and 6 and at order 5 with two 1.11 slower.
  static constexpr int group(int w, int n) {
    return w == 8 && n <= 5             ? 16
           : w == 2 && n >= 6 && R == 1 ? 2
           : w == 2 && n >= 4           ? 4
           : w == 4 && n >= 6 && R > 1  ? 4
                                        : 8;
  }
  static constexpr bool split = true;
  static constexpr bool panels = false;  // a group's pages are one run of the stack already

  // Whether the fill at width w and order n puts the pages of a group into its lanes in the
  // crossed order of crossedfill (each lane is a problem of its own, so the order changes no
  // bit); accept then reads them back by slot. Else page p of a group is in lane p.
  static constexpr bool crossed(int w, int n) {
    return NUMPLUG_DISPATCH_AVX512 && w == 8 && n == 2 && R == 1;
  }
  static constexpr std::ptrdiff_t slot(std::ptrdiff_t p) { return (p & ~7) + (p & 3) * 2 + (p & 4) / 4; }

  // laneequilibrate's row r for the W lanes of pass l of the group (vector l of each
  // value): the row's largest magnitude (strictly larger replaces, from +0) divides each
  // entry into s and each right-hand side into v, lane for lane as there.
  template <int W, int G, int N>
  static NUMPLUG_INLINE void equilibratepass(double* s, double* v, int r, const lanes<W, G>* entry,
                                             const lanes<W, G>* right, int l) {
    lanes<W, W> w = splat<W, W>(0.0), e[N], rhs;
    for (int c = 0; c < N; ++c) {
      e[c].e[0] = entry[r + c * N].e[l];
      w = larger(magnitude(e[c]), w);
    }
    for (int c = 0; c < N; ++c) store(s + (r + c * N) * G, e[c] / w);
    for (int j = 0; j < R; ++j) {
      rhs.e[0] = right[r + j * N].e[l];
      store(v + (r + j * N) * G, rhs / w);
    }
  }

  // The G pages of a group follow each other in the stack, G·n·n contiguous doubles. They
  // are transposed into the group (entry e of page l to s[e·G + l]), and the right-hand
  // sides likewise into v; the rows are then equilibrated in place with whole-vector reads,
  // laneequilibrate rewriting each entry after reading it. With the order fixed and
  // vectors to hand, W pages at a time go through the shuffles above.
  template <int W, int G, int N>
  NUMPLUG_INLINE void fill(double* s, double* v, double*, std::ptrdiff_t norder, std::ptrdiff_t i) const {
    const std::ptrdiff_t n = N > 0 ? N : norder;
    const std::ptrdiff_t nn = n * n;
    const double* const page = a + i * nn;
    const double* const bq = b + i * bpage + q * n;
    if constexpr (N > 0 && W > 1 && NUMPLUG_LANES_VECTOR) {
#if NUMPLUG_LANES_VECTOR
      // The group's entries and right-hand sides held as values, W pages per pass, and
      // handed to laneequilibrate from there. Up to order 6 at 8 lanes each pass's rows are
      // equilibrated as soon as its pages are in (the same operations, lane for lane, one
      // vector of the group at a time), which keeps fewer of them in registers at once.
      constexpr int V = G / W;
      constexpr bool bypass = W == 8 && N <= 6;
      // right starts zeroed: every path below fills it, but not in a way the compiler can
      // follow across the cases of bpage.
      lanes<W, G> entry[N * N], right[N * R] = {};
#pragma GCC unroll 16
      for (int l = 0; l < V; ++l) {
        if (bpage == 0)
          for (int e = 0; e < N * R; ++e) right[e].e[l] = bq[e] - vec<W>{};
#if NUMPLUG_DISPATCH_AVX512
        if constexpr (crossed(W, N)) {
          crossedfill(&entry[0].e[l], V, page + l * W * nn);
          if (bpage == N) {
            crossedright(&right[0].e[l], V, bq + l * W * bpage);
          } else if (bpage != 0) {
            for (int p = 0; p < W; ++p)
              for (int r = 0; r < N; ++r) right[r].e[l][slot(p)] = bq[(l * W + p) * bpage + r];
          }
        } else
#endif
        {
          gatherrows<W, N * N>(&entry[0].e[l], V, page + l * W * nn, nn);
          if (bpage != 0) gatherrows<W, N * R>(&right[0].e[l], V, bq + l * W * bpage, bpage);
        }
        if constexpr (bypass) {
#pragma GCC unroll 16
          for (int r = 0; r < N; ++r) equilibratepass<W, G, N>(s + l * W, v + l * W, r, entry, right, l);
        }
      }
      if constexpr (!bypass) {
#pragma GCC unroll 16
        for (int r = 0; r < N; ++r)
          laneequilibrate<W, G, N, R>(
              s, v, n, r, [&](std::ptrdiff_t c) { return entry[r + c * N]; },
              [&](int j) { return right[r + j * N]; });
      }
#endif
    } else {
      // Small pages are read one after the other, larger ones entry by entry across the
      // group, which measured faster for each.
      if (n <= 5) {
        for (std::ptrdiff_t l = 0; l < G; ++l) {
          const double* const pl = page + l * nn;
#pragma GCC unroll 16
          for (std::ptrdiff_t e = 0; e < nn; ++e) s[e * G + l] = pl[e];
        }
      } else {
        for (std::ptrdiff_t e = 0; e < nn; ++e)
#pragma GCC unroll 16
          for (std::ptrdiff_t l = 0; l < G; ++l) s[e * G + l] = page[l * nn + e];
      }
      for (std::ptrdiff_t l = 0; l < G; ++l)
#pragma GCC unroll 16
        for (std::ptrdiff_t e = 0; e < n * R; ++e) v[e * G + l] = bq[l * bpage + e];
#pragma GCC unroll 16
      for (std::ptrdiff_t r = 0; r < n; ++r)
        laneequilibrate<W, G, N, R>(
            s, v, n, r, [=](std::ptrdiff_t c) { return load<W, G>(s + (r + c * n) * G); },
            [=](int j) { return load<W, G>(v + (r + j * n) * G); });
    }
  }

  // Lane lane + l of row e of v (gl lanes) is entry e of the solutions of page i + l (its R
  // columns one after the other). With vectors, two pages at a time: their entries e and
  // e + 1 read as two pairs of lanes, crossed over, and written as a pair into each page.
  // (Read one lane at a time, shortly after the group solver wrote v with wide vectors, each
  // read waits on those writes.) The count fixed where it is small, so that the loop over
  // the entries unrolls.
  void accept(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t lane, std::ptrdiff_t n, const double* vg,
              const double*, std::ptrdiff_t gl) const {
    const std::ptrdiff_t c = n * R, nk = n * k;
    double* const xq = x + i * nk + q * n;
    const double* const v = vg + lane;
    std::ptrdiff_t l = 0;
#if NUMPLUG_DISPATCH_AVX512
    // Whole groups of 8 lanes only: a group of 4 (the orders the 4-wide form takes at 8 lanes)
    // has no 8 pages to store.
    if (width == 8 && gl % 8 == 0 && k == R && lane == 0 && count == gl && c >= 2 && (R > 1 || n <= 7)) {
      lanetarget<8>::run<scatterform>(xq, v, gl, c, crossed(width, n));
      return;
    }
#endif
    if (crossed(width, n)) {
      for (; l < count; ++l)
        for (std::ptrdiff_t r = 0; r < n; ++r) xq[l * nk + r] = vg[r * gl + slot(lane + l)];
      return;
    }
#if NUMPLUG_LANES_VECTOR
    switch (n) {
      case 2: l = acceptpairs<2 * R>(xq, count, v, gl, nk); break;
      case 3: l = acceptpairs<3 * R>(xq, count, v, gl, nk); break;
      case 4: l = acceptpairs<4 * R>(xq, count, v, gl, nk); break;
      default: l = acceptpairs<0>(xq, count, v, gl, nk, c); break;
    }
#endif
    for (; l < count; ++l)
      for (std::ptrdiff_t e = 0; e < c; ++e) xq[l * nk + e] = v[e * gl + l];
  }
#if NUMPLUG_LANES_VECTOR
  // The pages 0 … 2·⌊count/2⌋ − 1 of the group stored, C entries each (c where C = 0), from
  // one page to the next nk doubles; returns how many.
  template <int C>
  static NUMPLUG_INLINE std::ptrdiff_t acceptpairs(double* xq, std::ptrdiff_t count, const double* v,
                                                   std::ptrdiff_t gl, std::ptrdiff_t nk,
                                                   std::ptrdiff_t cr = C) {
    const std::ptrdiff_t c = C > 0 ? C : cr;
    std::ptrdiff_t l = 0;
    for (; l + 2 <= count; l += 2) {
      double* const p0 = xq + l * nk;
      double* const p1 = p0 + nk;
      std::ptrdiff_t e = 0;
      for (; e + 2 <= c; e += 2) {
        const vec<2> u = loadvec<2>(v + e * gl + l), w = loadvec<2>(v + (e + 1) * gl + l);
        storevec<2>(p0 + e, __builtin_shufflevector(u, w, 0, 2));
        storevec<2>(p1 + e, __builtin_shufflevector(u, w, 1, 3));
      }
      if (e < c) {
        p0[e] = v[e * gl + l];
        p1[e] = v[e * gl + l + 1];
      }
    }
    return l;
  }
#endif

  // Page i with all k right-hand sides, in the first pass; the later passes hand back the
  // same pages (which pages go alone depends on the matrices and the count alone), already
  // solved whole.
  void solveone(std::ptrdiff_t i, std::ptrdiff_t n, double*, double*) const {
    if (q == 0) solvepage(i, n);
  }

  void solvepage(std::ptrdiff_t i, std::ptrdiff_t n) const {
    const std::ptrdiff_t nn = n * n, nk = n * k;
    std::memcpy(g, a + i * nn, nn * sizeof(double));
    if (nk > 0) std::memcpy(w, b + i * bpage, nk * sizeof(double));
    pivotsolvework(g, w, n, k);
    if (nk > 0) std::memcpy(x + i * nk, w, nk * sizeof(double));
  }

  // The pages are read in order; the lines of the 8 pages from page i on are asked for all
  // the same, with their right-hand sides and solutions (a hint past the end of an array
  // reads nothing). At order 2 the processor's own prefetch keeps up with the few lines a
  // group reads, and the hints measured slower, in the cache and out of it.
  NUMPLUG_INLINE void prefetch(std::ptrdiff_t i, std::ptrdiff_t n) const {
    if (n <= 2) return;
    const std::ptrdiff_t nn = n * n;
    for (std::ptrdiff_t t = 0; t < 8 * nn; t += 8) numplug::prefetch(a + i * nn + t);
    if (bpage > 0)
      for (std::ptrdiff_t t = 0; t < 8 * bpage; t += 8) numplug::prefetch(b + i * bpage + t);
    for (std::ptrdiff_t t = 0; t < 8 * n * k; t += 8) numplug::prefetch(x + i * n * k + t);
  }

  static std::size_t padsize(std::ptrdiff_t n, std::ptrdiff_t gl) { return gl * n * (n + R); }
  // Pages i … i+count−1 with their right-hand sides q … q+R−1 as a stack of gl pages, the
  // rest identity pages with right-hand sides 0.
  paged pad(std::ptrdiff_t i, std::ptrdiff_t count, std::ptrdiff_t n, std::ptrdiff_t gl, double* room) const {
    const std::ptrdiff_t nn = n * n, c = n * R;
    double* pa = room;
    double* pb = room + gl * nn;
    std::memcpy(pa, a + i * nn, count * nn * sizeof(double));
    for (std::ptrdiff_t l = count; l < gl; ++l)
      for (std::ptrdiff_t e = 0; e < nn; ++e) pa[l * nn + e] = e % (n + 1) == 0 ? 1.0 : 0.0;
    for (std::ptrdiff_t l = 0; l < gl; ++l)
      for (std::ptrdiff_t e = 0; e < c; ++e) pb[l * c + e] = l < count ? b[(i + l) * bpage + q * n + e] : 0.0;
    return paged{{pa, pb, nullptr, R, c, 0, nullptr, nullptr, width}};
  }
};

// accept reads order 2 at 8 lanes in the crossed order, which only the fixed order's fill
// writes.
static_assert(!paged<1>::crossed(8, 2) || fixedorders(8) >= 2, "order 2 at 8 lanes is a fixed order");

// One pass over the stack with R right-hand sides per page.
template <int R>
void solvepass(const stackpass& p, std::ptrdiff_t m, std::ptrdiff_t n) {
  groupsolve(p.width, paged<R>{p}, m, n);
}

}  // namespace
}  // namespace numplug

#endif
