// Natural cubic spline through the points of a polyline, as a chain of
// cubic pieces parameterised by chord length.
#include "geometry/lumet_internal.h"

#include <cmath>
#include <cstdlib>

#define KO_SOURCE "Ko_cspln"

namespace {

// Owns the scratch arrays and frees them on each way out, including early returns; arrays not yet
// allocated are null, which free accepts.
struct Work {
  double* ptan = nullptr;
  double* a = nullptr;
  double* b = nullptr;
  double* c = nullptr;
  double* d = nullptr;
  double* x = nullptr;
  double* tmax = nullptr;
  ~Work() {
    for (double* p : {ptan, a, b, c, d, x, tmax}) std::free(p);
  }
};

double* take(std::size_t n) { return static_cast<double*>(std::malloc(sizeof(double) * n)); }

// The right-hand side of the tangent rows for one coordinate.
void fill_rhs(double* d, const cpoint* p, const double* h, uint32_t n, bool use_y) {
  auto v = [&](uint32_t i) { return use_y ? p[i].y : p[i].x; };
  // This row and the last one make the second derivative zero at the two ends. The rows between
  // them make it continuous where pieces join.
  d[0] = 1.5 * (v(1) - v(0)) / h[0];
  for (uint32_t i = 1; i + 1 < n; ++i)
    d[i] = (3.0 / (h[i - 1] * h[i])) * ((v(i) - v(i - 1)) * h[i] * h[i] + (v(i + 1) - v(i)) * h[i - 1] * h[i - 1]);
  d[n - 1] = 6.0 * (v(n - 1) - v(n - 2)) / h[n - 2];
}

} // namespace

extern "C" {

// Needs room for n - 1 pieces in out. Failures return 0 before the first piece is written.
int ko_conv_cubspline_to_trpolynom3s(const polyline* points, trpolynom3* out) {
  const uint32_t n = points->n;
  const cpoint* p = points->p;
  if (n < 2) return 0;
  Work w;
  w.tmax = take(n);
  KO_ASSERT(w.tmax != nullptr, "tmax!=NULL", KO_SOURCE);
  // h borrows the tmax array and holds the n - 1 chord lengths, which later become the parameter
  // ranges of the pieces.
  double* h = w.tmax;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    h[i] = ko_dist_cpoints(&p[i + 1], &p[i]);
    // Repeated neighbours leave no chord to parameterise a piece by.
    if (!(h[i] >= KO_LMES_PREC) || !std::isfinite(h[i])) return 0;
  }
  w.ptan = take(2 * std::size_t(n));
  KO_ASSERT(w.ptan != nullptr, "ptan!=NULL", KO_SOURCE);
  w.a = take(n);
  KO_ASSERT(w.a != nullptr, "a!=NULL", KO_SOURCE);
  w.b = take(n);
  KO_ASSERT(w.b != nullptr, "b!=NULL", KO_SOURCE);
  w.c = take(n);
  KO_ASSERT(w.c != nullptr, "c!=NULL", KO_SOURCE);
  w.d = take(n);
  KO_ASSERT(w.d != nullptr, "d!=NULL", KO_SOURCE);
  w.x = take(n);
  KO_ASSERT(w.x != nullptr, "x!=NULL", KO_SOURCE);

  // a, b and c are the lower, main and upper diagonals of the tangent equations. With two points,
  // the rows m0 + 0.5 m1 = 1.5 s and 2 m0 + 4 m1 = 6 s give m0 = m1 = s, the slope of the straight
  // line.
  w.a[0] = 0.0, w.b[0] = 1.0, w.c[0] = 0.5;
  for (uint32_t i = 1; i + 1 < n; ++i) {
    w.a[i] = h[i];
    w.b[i] = 2.0 * (h[i] + h[i - 1]);
    w.c[i] = h[i - 1];
  }
  w.a[n - 1] = 2.0, w.b[n - 1] = 4.0, w.c[n - 1] = 0.0;

  double* mx = w.ptan;
  double* my = w.ptan + n;
  fill_rhs(w.d, p, h, n, false);
  // The same diagonals serve both solves, so ko_progon3 must leave them intact. The solution is
  // copied out because the second solve reuses x.
  if (!ko_progon3(n, w.a, w.b, w.c, w.d, w.x)) return 0;
  for (uint32_t i = 0; i < n; ++i) mx[i] = w.x[i];
  fill_rhs(w.d, p, h, n, true);
  if (!ko_progon3(n, w.a, w.b, w.c, w.d, w.x)) return 0;
  for (uint32_t i = 0; i < n; ++i) my[i] = w.x[i];

  for (uint32_t i = 0; i + 1 < n; ++i) {
    // The coefficients make the piece start at p[i] with tangent m[i] and reach p[i + 1] with
    // tangent m[i + 1] at parameter hi. For a rise of 2 over hi = 2 with both tangents 1, c2 and
    // c3 are 0 and the piece is straight.
    double hi = h[i], h2 = hi * hi, h3 = h2 * hi;
    polynom3& q = out[i].p;
    q.c0 = p[i];
    q.c1 = cpoint{mx[i], my[i]};
    q.c2 = cpoint{3.0 * (p[i + 1].x - p[i].x) / h2 - 2.0 * mx[i] / hi - mx[i + 1] / hi,
                  3.0 * (p[i + 1].y - p[i].y) / h2 - 2.0 * my[i] / hi - my[i + 1] / hi};
    q.c3 = cpoint{(mx[i] + mx[i + 1]) / h2 + 2.0 * (p[i].x - p[i + 1].x) / h3,
                  (my[i] + my[i + 1]) / h2 + 2.0 * (p[i].y - p[i + 1].y) / h3};
    // The parameter restarts at 0 on each piece and runs to its chord length, not to 1.
    out[i].t0 = 0.0;
    out[i].t1 = hi;
  }
  return 1;
}

} // extern "C"
