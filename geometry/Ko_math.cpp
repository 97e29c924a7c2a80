// Units, vectors, directions, rectangles, transforms, lines and segments,
// and the numeric helpers (tridiagonal sweep, binomial coefficients).
#include "geometry/lumet_internal.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

// Computes plane geometry on plain structs, with results returned or written through an out
// pointer and no state kept between calls. A line is an origin plus a direction of length 1, so a
// point on it is named by one number, its distance along that direction. ko_proj_cpoint_on_line
// yields that number, ko_deriv_line_cpoint yields the signed distance to the side, and
// ko_conv_linepar_to_cpoint turns the number back into a point. The segment and rectangle tests
// are built from these three and judge nearness against KO_LMES_PREC.
#define KO_SOURCE "Ko_math"

namespace lumet {

double reduce_angle(double a) {
  // fmod is the exact remainder, so even a huge value lands within 2pi of 0.
  double r = std::fmod(a, kTwoPi);
  // fmod of an infinity or a NaN is NaN, which becomes 0 here. Finite results keep the sign of a,
  // so the range is -2pi to 2pi, not 0 to 2pi.
  return std::isfinite(r) ? r : 0.0;
}

} // namespace lumet

namespace {

inline double dot_dir(double x, double y, const direct* d) { return x * d->cos + y * d->sin; }

// The four edge lines of a normalised rectangle: bottom +x, right +y, top -x, left -y.
void rect_edge_lines(line out[4], const xy_rect* r) {
  // The braces of a direction hold sin first, then cos. Each edge starts where the one before it
  // ends, and ko_layout_rect_segm relies on that to take the next origin as an edge's far end.
  out[0] = line{{r->x1, r->y1}, {0.0, 1.0}};
  out[1] = line{{r->x2, r->y1}, {1.0, 0.0}};
  out[2] = line{{r->x2, r->y2}, {0.0, -1.0}};
  out[3] = line{{r->x1, r->y2}, {-1.0, 0.0}};
}

} // namespace

extern "C" {

// ---- logical units -----------------------------------------------------------------

double ko_get_lunits(double v, lunits kind) {
  long double x = v;
  switch (kind) {
  case KO_LU_MM: return static_cast<double>(x * static_cast<long double>(1000.0f));
  case KO_LU_PLOTTER: return static_cast<double>(x * static_cast<long double>(25.0f));
  case KO_LU_INCH: return static_cast<double>(x * 25.4 * 1000.0L);
  default: return v;
  }
}

// The inverse of ko_get_lunits, so its factors must stay the reciprocals of those above: 0.04 is
// 1/25, and the inch factor is 1/25400 to double precision.
double ko_set_lunits(double v, lunits kind) {
  long double x = v;
  switch (kind) {
  case KO_LU_MM: return static_cast<double>(x * 0.001);
  case KO_LU_PLOTTER: return static_cast<double>(x * 0.04);
  case KO_LU_INCH: return static_cast<double>(x * 0.001 * 0.03937007874015748);
  default: return v;
  }
}

// Goes through the common unit, so a new unit needs one case in each switch rather than one per
// pair. 40 plotter units become 1000, then 1 mm.
double ko_conv_lunits(double v, lunits from, lunits to) { return ko_set_lunits(ko_get_lunits(v, from), to); }

// ---- directions and vectors --------------------------------------------------------

double ko_angle_by_direct(const direct* d) {
  double s = std::fabs(d->sin);
  // A computed sine, such as one from ko_dir_between_vects, can round to just above 1, and asin
  // would then return NaN.
  if (s > 1.0) s = 1.0;
  double a = std::asin(s);
  bool sin_pos = d->sin >= 0.0;
  bool cos_pos = d->cos >= 0.0;
  // The angle found so far is in the first quadrant; the two signs move it to its own, giving a
  // result above -pi and up to pi. With sin -0.5 and cos -0.866, a is pi/6 and the result is
  // -5pi/6.
  if (sin_pos && cos_pos) return a;
  if (sin_pos) return lumet::kPi - a;
  if (cos_pos) return -a;
  return a - lumet::kPi;
}

void ko_direct_by_angle(direct* out, double a) {
  out->sin = std::sin(a);
  out->cos = std::cos(a);
}

void ko_vect_sum(vect* out, const vect* a, const vect* b) {
  out->x = a->x + b->x;
  out->y = a->y + b->y;
}

void ko_vect_dif(vect* out, const vect* a, const vect* b) {
  out->x = a->x - b->x;
  out->y = a->y - b->y;
}

void ko_vect_scale(vect* out, const vect* v, double k) {
  out->x = k * v->x;
  out->y = k * v->y;
}

double ko_vect_len(const vect* v) { return std::sqrt(v->x * v->x + v->y * v->y); }

void ko_vect_dir(direct* out, const vect* v) {
  double len = ko_vect_len(v);
  // A zero vector has no direction; it gets +x, so lines built from zero-length segments still
  // have a usable unit direction.
  if (len == 0.0) {
    out->sin = 0.0;
    out->cos = 1.0;
    return;
  }
  double x = v->x, y = v->y;
  out->sin = y / len;
  out->cos = x / len;
}

// Positive when b lies counter-clockwise from a: (1,0) with (0,1) gives 1, and swapping them gives
// -1.
double ko_vect_vmult(const vect* a, const vect* b) { return a->x * b->y - a->y * b->x; }

double ko_vect_smult(const vect* a, const vect* b) { return a->x * b->x + a->y * b->y; }

double ko_dist_cpoints(const cpoint* a, const cpoint* b) { return std::hypot(a->x - b->x, a->y - b->y); }

// Gives the cosine and sine of the signed turn from a to b, positive counter-clockwise. Neither
// vector may have zero length, as 0/0 would make both results NaN.
void ko_dir_between_vects(direct* out, const vect* a, const vect* b) {
  double la = ko_vect_len(a), lb = ko_vect_len(b);
  double c = ko_vect_smult(a, b) / la / lb;
  double s = ko_vect_vmult(a, b) / la / lb;
  out->cos = c;
  out->sin = s;
}

// ---- rectangles ----------------------------------------------------------------------

void ko_union_xy_rect(xy_rect* out, const xy_rect* a, const xy_rect* b) {
  // Built in a local so that out may be one of the inputs, as when ko_get_polylines_dims grows its
  // box in place.
  xy_rect r;
  r.x1 = a->x1 < b->x1 ? a->x1 : b->x1;
  r.y1 = a->y1 < b->y1 ? a->y1 : b->y1;
  r.x2 = a->x2 > b->x2 ? a->x2 : b->x2;
  r.y2 = a->y2 > b->y2 ? a->y2 : b->y2;
  *out = r;
}

double ko_xy_rect_width(const xy_rect* r) { return r->x2 - r->x1; }

double ko_xy_rect_height(const xy_rect* r) { return r->y2 - r->y1; }

void ko_xy_rect_inflate(xy_rect* r, double dx, double dy) {
  // Each axis is handled alone, and a shrink that would leave no width is skipped. With width 10,
  // dx = -4 leaves 2, while dx = -5 changes nothing.
  if (-2.0 * dx < r->x2 - r->x1) {
    r->x1 -= dx;
    r->x2 += dx;
  }
  if (-2.0 * dy < r->y2 - r->y1) {
    r->y1 -= dy;
    r->y2 += dy;
  }
}

void ko_xy_rect_norm_view(xy_rect* r) {
  if (r->x1 > r->x2) std::swap(r->x1, r->x2);
  if (r->y1 > r->y2) std::swap(r->y1, r->y2);
}

// ---- transforms ------------------------------------------------------------------------

void ko_vector_ctrans(cpoint* out, cpoint p, const ctrans* t) {
  if (!t) {
    *out = p;
    return;
  }
  double s = t->scale;
  double x = t->sign_x * s * (t->rot.cos * p.x + t->rot.sin * p.y) + t->tx;
  double y = t->sign_y * s * (-t->rot.sin * p.x + t->rot.cos * p.y) + t->ty;
  out->x = x;
  out->y = y;
}

// Maps just the two stored corners, so a mirror or a turn can leave x1 above x2;
// ko_xy_rect_norm_view restores the order.
void ko_xy_rect_ctrans(xy_rect* out, const xy_rect* r, const ctrans* t) {
  cpoint a{r->x1, r->y1}, b{r->x2, r->y2};
  ko_vector_ctrans(&a, a, t);
  ko_vector_ctrans(&b, b, t);
  *out = xy_rect{a.x, a.y, b.x, b.y};
}

void ko_circle_ctrans(circle* out, const circle* c, const ctrans* t) {
  circle r = *c;
  ko_vector_ctrans(&r.centre, c->centre, t);
  if (t) r.r = c->r * t->scale;
  *out = r;
}

void ko_trcircle_ctrans(trcircle* out, const trcircle* c, const ctrans* t) {
  trcircle r = *c;
  ko_vector_ctrans(&r.centre, c->centre, t);
  if (t) r.r = c->r * t->scale;
  *out = r;
}

void ko_map_rect_regions(ctrans* out, const xy_rect* from, const xy_rect* to) {
  double wr = ko_xy_rect_width(to) / ko_xy_rect_width(from);
  double hr = ko_xy_rect_height(to) / ko_xy_rect_height(from);
  // The smaller ratio makes the whole source fit. A 10 by 10 source into a 40 by 20 target has
  // ratios 4 and 2, so the scale is 2.
  double scale = wr < hr ? wr : hr;
  out->scale = scale;
  out->rot.sin = 0.0;
  out->rot.cos = 1.0;
  out->sign_x = 1;
  out->sign_y = 1;
  // Pins the x1, y1 corner of the source onto that of the target; spare room is left on the far
  // side rather than split.
  out->tx = to->x1 - scale * from->x1;
  out->ty = to->y1 - scale * from->y1;
}

// ---- lines and segments ----------------------------------------------------------------

double ko_proj_cpoint_on_line(const cpoint* p, const line* l) {
  return dot_dir(p->x - l->origin.x, p->y - l->origin.y, &l->dir);
}

// Returns the distance from the line, positive to the left of its direction and negative to the
// right. For a line along +x through the origin, (3,2) gives 2. Callers compare signs to tell
// sides apart.
double ko_deriv_line_cpoint(const line* l, const cpoint* p) {
  // Implicit form through the points at parameters 0 and 1e7.
  cpoint p0 = l->origin;
  cpoint p1{p0.x + 1e7 * l->dir.cos, p0.y + 1e7 * l->dir.sin};
  double d = ko_dist_cpoints(&p0, &p1);
  // The two points coincide when the direction is zero or the step is lost in the rounding of a
  // huge origin. The result is then the unsigned distance to the origin.
  if (d == 0.0) return ko_dist_cpoints(p, &l->origin);
  double A = (p0.y - p1.y) / d;
  double B = (p1.x - p0.x) / d;
  if (A == 0.0 && B == 0.0) return ko_dist_cpoints(p, &l->origin);
  double K = -(A * p0.x + B * p0.y);
  return (A * p->x + B * p->y + K) / std::sqrt(A * A + B * B);
}

void ko_conv_linepar_to_cpoint(cpoint* out, const line* l, linepar t) {
  double x = l->origin.x + t * l->dir.cos;
  double y = l->origin.y + t * l->dir.sin;
  out->x = x;
  out->y = y;
}

// Returns 0 when the points are closer than the tolerance. The origin has been written by then but
// the direction has not, so check the result before using out.
int ko_line_by_two_points(line* out, const cpoint* p1, const cpoint* p2) {
  cpoint a = *p1, b = *p2;
  out->origin = a;
  vect d{b.x - a.x, b.y - a.y};
  if (ko_vect_len(&d) < KO_LMES_PREC) return 0;
  ko_vect_dir(&out->dir, &d);
  return 1;
}

// Parameters run from 0 at p1 to the length at p2. A zero-length segment gets direction +x and t1
// = 0.
void ko_create_trline_by_segment(trline* out, const segment* s) {
  segment c = *s;
  vect d{c.p2.x - c.p1.x, c.p2.y - c.p1.y};
  out->origin = c.p1;
  ko_vect_dir(&out->dir, &d);
  out->t0 = 0.0;
  out->t1 = ko_vect_len(&d);
}

// Returns 0 for no contact, 1 for one point and 2 when the whole segment lies on the line. t is
// written only for 1 and may be null, which maxn_core uses to count.
int ko_isct_line_segment(linepar* t, const line* l, const segment* s) {
  double a = ko_proj_cpoint_on_line(&s->p1, l);
  double da = ko_deriv_line_cpoint(l, &s->p1);
  double b = ko_proj_cpoint_on_line(&s->p2, l);
  double db = ko_deriv_line_cpoint(l, &s->p2);
  bool na = std::fabs(da) < KO_LMES_PREC;
  bool nb = std::fabs(db) < KO_LMES_PREC;
  if (na && nb) return 2;
  if (!na && !nb) {
    if (da * db > 0.0) return 0;
    if (t) {
      // The crossing divides the projections in proportion to the side distances. With da = 1, db
      // = -3, a = 0 and b = 4, t is (1*4 + 3*0) / 4 = 1. Nearly equal projections mean a
      // perpendicular segment, where a will do.
      if (std::fabs(a - b) < KO_LMES_PREC)
        *t = a;
      else
        *t = (std::fabs(da) * b + std::fabs(db) * a) / (std::fabs(da) + std::fabs(db));
    }
    return 1;
  }
  if (t) *t = nb ? b : a;
  return 1;
}

// Returns 1 with the crossing as a parameter along l1, 0 for parallel lines, and 2 for coincident
// ones, where t is the place of l2's origin on l1. Unlike in ko_isct_line_segment, t must not be
// null.
int ko_isct_lines(linepar* t, const line* l1, const line* l2) {
  double s1 = l1->dir.sin, c1 = l1->dir.cos, s2 = l2->dir.sin, c2 = l2->dir.cos;
  // The sine of the angle between the directions, and the divisor for t below, hence the separate
  // handling near zero.
  double cross = s1 * c2 - c1 * s2;
  if (std::fabs(cross) < KO_LMES_PREC) {
    bool same = std::fabs(s1 - s2) < KO_LMES_PREC && std::fabs(c1 - c2) < KO_LMES_PREC;
    bool opposite = std::fabs(s1 + s2) < KO_LMES_PREC && std::fabs(c1 + c2) < KO_LMES_PREC;
    if (same || opposite) {
      if (std::fabs(ko_deriv_line_cpoint(l1, &l2->origin)) < KO_LMES_PREC) {
        *t = ko_proj_cpoint_on_line(&l2->origin, l1);
        return 2;
      }
      return 0;
    }
  }
  *t = ((l1->origin.x - l2->origin.x) * s2 - (l1->origin.y - l2->origin.y) * c2) / cross;
  return 1;
}

// KO_CPOINT_ON means at an end and KO_CPOINT_INSIDE means strictly between the ends; callers that
// accept both test for anything but KO_CPOINT_OFF.
uint8_t ko_layout_cpoint_segment(const cpoint* p, const segment* s) {
  if (ko_dist_cpoints(&s->p1, &s->p2) < KO_LMES_PREC)
    return ko_dist_cpoints(p, &s->p1) < KO_LMES_PREC ? KO_CPOINT_ON : KO_CPOINT_OFF;
  trline tl;
  ko_create_trline_by_segment(&tl, s);
  // The cast relies on trline beginning with the same origin and direction as line.
  const line* l = reinterpret_cast<const line*>(&tl);
  if (std::fabs(ko_deriv_line_cpoint(l, p)) >= KO_LMES_PREC) return KO_CPOINT_OFF;
  double t = ko_proj_cpoint_on_line(p, l);
  if (std::fabs(t - tl.t0) < KO_LMES_PREC) return KO_CPOINT_ON;
  if (std::fabs(t - tl.t1) < KO_LMES_PREC) return KO_CPOINT_ON;
  if (tl.t0 < t && t < tl.t1) return KO_CPOINT_INSIDE;
  return KO_CPOINT_OFF;
}

static double nearer_end(const segment* s, const cpoint* p, cpoint* which) {
  double d1 = ko_dist_cpoints(p, &s->p1);
  double d2 = ko_dist_cpoints(p, &s->p2);
  // Equal distances go to p2. which may be null when only the distance is wanted.
  if (d1 < d2) {
    if (which) *which = s->p1;
    return d1;
  }
  if (which) *which = s->p2;
  return d2;
}

static void segment_line(line* out, const segment* s) {
  vect d{s->p2.x - s->p1.x, s->p2.y - s->p1.y};
  out->origin = s->p1;
  ko_vect_dir(&out->dir, &d);
}

double ko_deriv_segment_cpoint(const segment* s, const cpoint* p) {
  line l;
  segment_line(&l, s);
  double d = ko_deriv_line_cpoint(&l, p);
  // The sign survives only when the foot falls on the segment. For (0,0) to (10,0), the point
  // (3,-2) gives -2, but (13,-4) gives 5, the plain distance to the end.
  if (std::fabs(d) >= KO_LMES_PREC) {
    cpoint f;
    ko_conv_linepar_to_cpoint(&f, &l, ko_proj_cpoint_on_line(p, &l));
    if (ko_layout_cpoint_segment(&f, s) != KO_CPOINT_OFF) return d;
    return nearer_end(s, p, nullptr);
  }
  if (ko_layout_cpoint_segment(p, s) != KO_CPOINT_OFF) return 0.0;
  return nearer_end(s, p, nullptr);
}

double ko_dist_cpoint_segment(cpoint* nearest, const cpoint* p, const segment* s, uint32_t mode) {
  // Both inputs are copied first, so nearest may point at p or at an end of s.
  segment sc = *s;
  cpoint pc = *p;
  line l;
  segment_line(&l, &sc);
  double e = std::fabs(ko_deriv_line_cpoint(&l, &pc));
  cpoint f;
  ko_conv_linepar_to_cpoint(&f, &l, ko_proj_cpoint_on_line(&pc, &l));
  if (mode == KO_DIST_LINE) {
    *nearest = f; // the foot on the segment's line
    return e;
  }
  // Modes other than 0 and 2 measure as mode 1, the nearest point.
  if (mode != KO_DIST_END && ko_layout_cpoint_segment(&f, &sc) != KO_CPOINT_OFF) {
    *nearest = f;
    return e;
  }
  return nearer_end(&sc, &pc, nearest);
}

uint8_t ko_layout_rect_segm(xy_rect* r, const segment* s) {
  // This reorders the caller's rectangle; the edge directions below hold only for x1 <= x2 and y1
  // <= y2.
  ko_xy_rect_norm_view(r);
  line edges[4];
  rect_edge_lines(edges, r);
  lumet::SmallPolyline box;
  ko_conv_xy_rect_to_polyline(box.get(), r);
  if (ko_layout_cpoint_polyline(&s->p1, box.get()) == KO_CPOINT_INSIDE &&
      ko_layout_cpoint_polyline(&s->p2, box.get()) == KO_CPOINT_INSIDE)
    return KO_LAYOUT_INSIDE;
  // The first edge that decides ends the search, so the order of the edges matters. A hit on the
  // edge's infinite line counts only if the point also lies on the edge itself.
  for (int i = 0; i < 4; ++i) {
    segment edge{edges[i].origin, edges[(i + 1) % 4].origin};
    linepar t = 0.0;
    int k = ko_isct_line_segment(&t, &edges[i], s);
    if (k == 1) {
      cpoint q;
      ko_conv_linepar_to_cpoint(&q, &edges[i], t);
      if (ko_layout_cpoint_segment(&q, &edge) != KO_CPOINT_OFF) return KO_LAYOUT_CROSSES;
    } else if (k == 2) {
      // With both on one line they overlap if a segment end is on the edge or an edge end is
      // within the segment; the second pair catches a segment longer than the edge.
      if (ko_layout_cpoint_segment(&s->p1, &edge) != KO_CPOINT_OFF ||
          ko_layout_cpoint_segment(&s->p2, &edge) != KO_CPOINT_OFF ||
          ko_layout_cpoint_segment(&edge.p1, s) == KO_CPOINT_INSIDE ||
          ko_layout_cpoint_segment(&edge.p2, s) == KO_CPOINT_INSIDE)
        return KO_LAYOUT_ALONG_EDGE;
    }
  }
  return KO_LAYOUT_OUTSIDE;
}

// ---- numeric helpers ---------------------------------------------------------------------

int ko_progon3(uint32_t n, const double* a, const double* b, const double* c, const double* d, double* x) {
  if (n == 0) return 0;
  double* alpha = static_cast<double*>(std::calloc(std::size_t(n) + 1, sizeof(double)));
  double* beta = static_cast<double*>(std::calloc(std::size_t(n) + 1, sizeof(double)));
  KO_ASSERT(beta != nullptr, "beta!=NULL", KO_SOURCE);
  KO_ASSERT(alpha != nullptr, "z", KO_SOURCE);
  KO_ASSERT(std::fabs(a[0]) < KO_LMES_PREC && std::fabs(c[n - 1]) < KO_LMES_PREC,
            "fabs(a[0])<KO_LMES_PREC && fabs(c[n-1])<KO_LMES_PREC", KO_SOURCE);
  for (uint32_t i = 0; i < n; ++i) {
    // Keeps x[i-1] = alpha[i]*x[i] + beta[i]; the zeroed first entries suit row 0, which has no
    // left neighbour. For 2x+y=4 and x+2y=5, alpha[1] = -0.5, beta[1] = 2 and beta[2] = 2, so y =
    // 2 and x = 1.
    double den = -b[i] - a[i] * alpha[i];
    if (!(std::fabs(den) >= KO_LMES_PREC)) { // a NaN row fails as well
      std::free(alpha);
      std::free(beta);
      return 0;
    }
    alpha[i + 1] = c[i] / den;
    beta[i + 1] = (a[i] * beta[i] - d[i]) / den;
  }
  x[n - 1] = beta[n];
  for (uint32_t i = n - 1; i >= 1; --i) x[i - 1] = alpha[i] * x[i] + beta[i];
  std::free(alpha);
  std::free(beta);
  return 1;
}

int32_t ko_binomial(int32_t n, int32_t k) {
  KO_ASSERT(n >= k, "n>=k", KO_SOURCE);
  if (k < 0) return 0;
  // Symmetry gives the shorter product: (5,3) is computed as (5,2).
  if (k > n - k) k = n - k;
  // Exact running product: after step j it is binom(n - k + j + 1, j + 1).
  unsigned __int128 v = 1;
  for (int32_t j = 1; j <= k; ++j) {
    // Multiplying before dividing keeps each division exact: for (5,2), 1*4/1 = 4, then 4*5/2 =
    // 10.
    v = v * static_cast<unsigned>(n - k + j) / static_cast<unsigned>(j);
    // The partial products never fall as j grows, so one beyond the int32 range means the result
    // is too; 0 reports that.
    if (v > 2147483647u) return 0;
  }
  return static_cast<int32_t>(v);
}

} // extern "C"
