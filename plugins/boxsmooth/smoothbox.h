#ifndef NUMPLUG_BOXSMOOTH_SMOOTHBOX_H
#define NUMPLUG_BOXSMOOTH_SMOOTHBOX_H

#include <cstddef>

namespace numplug {

// The pair functions of the semismooth reformulation,
//   fbplus(u, v)  = u + v + sqrt(u² + v²),
//   fbminus(u, v) = u + v - sqrt(u² + v²),
// evaluated in scaled form (see smoothbox.cc) so that no square is formed. When du and dv
// are not null they receive the partial derivatives with respect to u and to v.
double fbplus(double u, double v, double* du, double* dv);
double fbminus(double u, double v, double* du, double* dv);

// The semismooth transform of count elements, element by element in linear order:
//   phi = fbminus(fbplus(f, xl - x), xu - x),
// where an infinite lower bound drops the inner stage (its result is f) and an infinite
// upper bound the outer one. A bound flagged as one element (xlone, xuone) serves every
// position. phi always receives the values; with nout >= 2, dphi receives dphi/df, and with
// nout >= 3, dbound receives dphi/dxl + dphi/dxu. Outputs not asked for may be null.
// A bound is infinite where its magnitude is +Inf (the test the hosts' mxIsInf makes),
// tested in the lanes themselves.
void smoothbox(const double* x, const double* xl, const double* xu, const double* fx, std::size_t count,
               bool xlone, bool xuone, int nout, double* phi, double* dphi, double* dbound);

// smoothbox at the vector width `width` (lanewidth.h; 1: the pair functions element by
// element), for the tests that compare the forms. Every width gives the same bits.
void smoothboxwith(int width, const double* x, const double* xl, const double* xu, const double* fx,
                   std::size_t count, bool xlone, bool xuone, int nout, double* phi, double* dphi,
                   double* dbound);

}  // namespace numplug

#endif
