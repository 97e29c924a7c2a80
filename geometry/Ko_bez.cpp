// Bezier curves and cubic polynomial pieces.
#include "geometry/lumet_internal.h"

#include <cmath>
#include <cstdlib>

#define KO_SOURCE "Ko_bez"

namespace {

// t^k, with 0^0 avoided: a zero power of a parameter near 0 is 1.
inline double power(double base, int k, bool near_zero) {
  if (k == 0 && near_zero) return 1.0;
  return std::pow(base, k);
}

// Fills binom(deg, j) for j = 0..deg; false when one does not fit.
bool fill_binomials(int32_t* out, int32_t deg) {
  // Each row is written as it is computed, so a false result leaves out partly filled; the callers
  // then free it unused.
  for (int32_t j = 0; j <= deg; ++j) {
    out[j] = ko_binomial(deg, j);
    if (out[j] == 0) return false;
  }
  return true;
}

// Sum of binom(deg, j) t^j (1-t)^(deg-j) v[j] over j; v[j] is P[j] or a difference.
template <class Term>
cpoint bernstein(const int32_t* coef, int32_t deg, double t, Term term) {
  // For deg 2 and t = 0.5 with coef 1, 2, 1 the weights are 0.25, 0.5, 0.25; they sum to 1 for
  // valid binomials.
  cpoint sum{0.0, 0.0};
  bool t0 = t < KO_LMES_PREC, t1 = 1.0 - t < KO_LMES_PREC;
  for (int32_t j = 0; j <= deg; ++j) {
    double w = coef[j] * power(t, j, t0) * power(1.0 - t, deg - j, t1);
    cpoint v = term(j);
    sum.x += w * v.x;
    sum.y += w * v.y;
  }
  return sum;
}

} // namespace

extern "C" {

// Returns 0 and leaves out untouched when t is outside 0..1, there are no points, memory runs out
// or a binomial does not fit.
int ko_get_bezier_pnt(cpoint* out, const bezier* bz, double t) {
  if (t < 0.0 || t > 1.0 || bz->n == 0) return 0;
  int32_t deg = static_cast<int32_t>(bz->n - 1);
  if (bz->n > 0x7fffffffu) return 0;
  int32_t* coef = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * bz->n));
  if (!coef) return 0;
  if (!fill_binomials(coef, deg)) { // degree too high for exact coefficients
    std::free(coef);
    return 0;
  }
  *out = bernstein(coef, deg, t, [bz](int32_t j) { return bz->p[j]; });
  std::free(coef);
  return 1;
}

// The derivative is n - 1 times the Bernstein sum, one degree lower, over the differences of
// neighbouring points. For (0,0), (1,2), (2,0) at t = 0.5 the differences (1,2) and (1,-2) average
// to (1,0), giving (2,0). The result is not a unit vector.
int ko_get_bezier_tangent(vect* out, const bezier* bz, double t) {
  if (t < 0.0 || t > 1.0 || bz->n < 2 || bz->n > 0x7fffffffu) return 0;
  int32_t deg = static_cast<int32_t>(bz->n - 2);
  int32_t* coef = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * bz->n));
  if (!coef) return 0;
  if (!fill_binomials(coef, deg)) {
    std::free(coef);
    return 0;
  }
  cpoint s = bernstein(coef, deg, t, [bz](int32_t j) {
    return cpoint{bz->p[j + 1].x - bz->p[j].x, bz->p[j + 1].y - bz->p[j].y};
  });
  double k = static_cast<double>(bz->n - 1);
  out->x = k * s.x;
  out->y = k * s.y;
  std::free(coef);
  return 1;
}

// The caller provides room for m points in out. Failure is reported through out->n = 0, as there
// is no return value.
void ko_conv_bezier_to_polyline(const bezier* bz, polyline* out, uint32_t m) {
  if (m == 0 || bz->n == 0 || bz->n > 0x7fffffffu) {
    out->n = 0;
    return;
  }
  int32_t deg = static_cast<int32_t>(bz->n - 1);
  int32_t* coef = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * bz->n));
  KO_ASSERT(coef != nullptr, "bin_coefs!=NULL", KO_SOURCE);
  if (!fill_binomials(coef, deg)) { // degree too high: no points
    std::free(coef);
    out->n = 0;
    return;
  }
  // Both ends are copied from the control points, so they match exactly and free of rounding; the
  // loop fills what lies between.
  out->p[0] = bz->p[0];
  for (uint32_t i = 1; i + 1 < m; ++i) {
    double t = static_cast<double>(i) / m;
    out->p[i] = bernstein(coef, deg, t, [bz](int32_t j) { return bz->p[j]; });
  }
  out->p[m - 1] = bz->p[bz->n - 1];
  out->n = m;
  std::free(coef);
}

// Both coordinates are computed before either is stored, so out may be one of the polynomial's own
// coefficients.
void ko_get_polynom3_pnt(cpoint* out, const polynom3* p, double t) {
  double t2 = t * t, t3 = t2 * t;
  double x = p->c0.x + p->c1.x * t + p->c2.x * t2 + p->c3.x * t3;
  double y = p->c0.y + p->c1.y * t + p->c2.y * t2 + p->c3.y * t3;
  out->x = x;
  out->y = y;
}

// Derivative of the cubic with respect to t, with the length left as it comes; at t = 0 it is c1.
void ko_get_polynom3_tangent(vect* out, const polynom3* p, double t) {
  double x = p->c1.x + 2.0 * p->c2.x * t + 3.0 * p->c3.x * t * t;
  double y = p->c1.y + 2.0 * p->c2.y * t + 3.0 * p->c3.y * t * t;
  out->x = x;
  out->y = y;
}

} // extern "C"
