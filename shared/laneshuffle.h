// Shuffles of vector lanes: blocks of rows of doubles transposed into lanes (one row per
// lane) and lanes back into rows, in registers, for the lane kernels that read or write
// problems stored one after the other (pagesolve's pages). Only bits move: no arithmetic.
#ifndef NUMPLUG_SHARED_LANESHUFFLE_H
#define NUMPLUG_SHARED_LANESHUFFLE_H

#include <cstddef>
#include <utility>

#include "shared/lanes.h"

namespace numplug {

#if NUMPLUG_LANES_VECTOR
// Rows into vector lanes and back by shuffles: W rows read as whole vectors and sorted into
// lanes in registers (lane l from row l), and lanes likewise sorted back into rows, instead
// of going through memory one lane at a time. pagesolve reads a group's pages this way and
// writes their solutions back (which through memory measured up to twice batchsolve's time
// at the smallest orders, where the solve itself is short). Every shuffle takes its lanes
// from two vectors by a pattern fixed at compile time; vectors go by reference, as a
// compiler may refuse a wide vector passed by value into a function built for another
// target.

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

}  // namespace numplug

#endif
