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

// The elements of the transform: count values each of x and fx, and the bounds xl and xu,
// each count values or, where xlone (xuone) is set, one value that serves every position.
struct smoothinputs {
  const double* x;
  const double* xl;
  const double* xu;
  const double* fx;
  std::size_t count;
  bool xlone, xuone;
};

// The results, count values each: phi always; dphi (dphi/df) when not null, and dbound
// (dphi/dxl + dphi/dxu) when it and dphi are not null.
struct smoothoutputs {
  double* phi;
  double* dphi;
  double* dbound;
};

// The semismooth transform, element by element in linear order:
//   phi = fbminus(fbplus(f, xl - x), xu - x),
// where an infinite lower bound drops the inner stage (its result is f) and an infinite
// upper bound the outer one. A bound is infinite where its magnitude is +Inf (the test the
// hosts' mxIsInf makes), tested in the lanes themselves.
void smoothbox(const smoothinputs& in, const smoothoutputs& out);

// smoothbox at the vector width `width` (lanewidth.h; 1: the pair functions element by
// element), for the tests that compare the forms. Every width gives the same bits.
void smoothboxwith(int width, const smoothinputs& in, const smoothoutputs& out);

}  // namespace numplug

#endif
