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

// Builds the Newton system M·d = v of problem i of a batch of m problems of dimension n
// (batch layout: component j of problem i at position i + j·m, Jacobian entry (j, k) at
// i + j·m + k·m·n). v(j) is the clipped value of component j; row j of the n-by-n
// column-major M is -1 on the diagonal for a component at a bound and the Jacobian row j
// of problem i for a free one. Jacobian rows of components at a bound are not read.
void boundsystem(std::ptrdiff_t i, std::ptrdiff_t m, std::ptrdiff_t n, const double* fx, const double* jac,
                 const double* x, const double* xl, const double* xu, double* msys, double* v);

// The bound-solve loop of boxstep and boxclip: for each problem i of the batch (layout as
// for boundsystem), clips its function values, builds M_i·d_i = phi_i and solves it,
// with the arithmetic of boundsystem followed by pivotsolvework, to the last bit. Row i
// of the m-by-n out receives d_i, or −d_i when `negate`. When `clipped` is given (it may
// be fx itself), element i + j·m of it receives the clipped value of component j.
//
// Groups of problems are built straight into the lanes of the group solver, each row
// equilibrated on its way in. A group in which some system turns out singular is solved
// again problem by problem, which warns for each singular one in problem order; its row of
// out is +Inf throughout (−Inf when negated).
//
// `width` is the vector width as for gathersolvewith (0: the widest available); every
// width gives the same bits. The scratch comes from the host allocator, sized by the
// groups the call forms.
void boundsolve(int width, const double* fx, const double* jac, const double* x, const double* xl,
                const double* xu, double* clipped, double* out, bool negate, std::ptrdiff_t m,
                std::ptrdiff_t n);

}  // namespace numplug

#endif
