// The min/max bound rule and the bounded Newton system, shared by boxstep and boxclip.
//
// A box-constrained problem asks for x with xl <= x <= xu where each component either
// sits at a bound or has f(x) = 0. Clipping f against the bound differences, component by
// component, turns that into the equation phi = 0 with
//   phi = min(max(f, xl - x), xu - x),
// and the Newton system for it replaces the Jacobian row of every component at a bound by
// the bound's own equation (phi = bound - x, derivative -1).
#ifndef NUMPLUG_SHARED_BOUNDSYSTEM_H
#define NUMPLUG_SHARED_BOUNDSYSTEM_H

#include <cstddef>

namespace numplug {

// Which branch of the rule a component takes.
enum boundcase { boundlower, boundupper, boundfree };

// Clips the function value f of one component with point x and bounds xl, xu; *phi
// receives the clipped value. Ties go to the bound: f == xl - x is the lower case, f ==
// xu - x (above xl - x) the upper case. A NaN f, or a NaN xl - x, is the lower case. With
// crossed bounds (xl > xu) every f above xl - x is the upper case. An infinite bound on its
// own side is never active for a finite f.
inline boundcase boundclip(double f, double x, double xl, double xu, double* phi) {
  const double dl = xl - x;
  if (!(f > dl)) {
    *phi = dl;
    return boundlower;
  }
  const double du = xu - x;
  if (f >= du) {
    *phi = du;
    return boundupper;
  }
  *phi = f;
  return boundfree;
}

// A batch of m box-constrained problems of dimension n in batch layout: fx (function
// values), x (points), xl and xu (bounds) hold m·n elements, component j of problem i at
// i + j·m; jac holds m·n·n, entry (j, k) of the Jacobian of problem i at i + j·m + k·m·n.
struct boundbatch {
  const double* fx;
  const double* jac;
  const double* x;
  const double* xl;
  const double* xu;
  std::ptrdiff_t m;
  std::ptrdiff_t n;
};

// Builds the Newton system M·d = v of problem i of the batch b. v(j) is the clipped value
// of component j; row j of the n-by-n column-major M is -1 on the diagonal for a component
// at a bound and the Jacobian row j of problem i for a free one. Jacobian rows of
// components at a bound are not read.
void boundsystem(const boundbatch& b, std::ptrdiff_t i, double* msys, double* v);

// boxstep's solve: for each problem i of the batch, clips its function values, builds
// M_i·d_i = phi_i and solves it, with the arithmetic of boundsystem followed by
// pivotsolvework, to the last bit. Row i of the m-by-n d receives d_i.
//
// Groups of problems are built straight into the lanes of the group solver, each row
// equilibrated on its way in. A group in which some system turns out singular is solved
// again problem by problem, which warns for each singular one in problem order; its row of
// d is +Inf throughout.
//
// `width` is the vector width as for gathersolvewith (0: the widest available); every
// width gives the same bits. The scratch comes from the host allocator, sized by the
// groups the call forms.
void boundsolve(int width, const boundbatch& b, double* d);

// boxclip's solve: as boundsolve, but row i of the m-by-n s receives the Newton step −d_i
// (−Inf throughout for a singular system), and element i + j·m of clipped (m·n elements;
// it may be b.fx itself) the clipped value of component j of problem i.
void boundnewton(int width, const boundbatch& b, double* clipped, double* s);

}  // namespace numplug

#endif
