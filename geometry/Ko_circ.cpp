// Circles, circular arcs, ellipses and elliptic arcs.
#include "geometry/lumet_internal.h"

#include <cmath>

using lumet::kPi;
using lumet::kTwoPi;
using lumet::reduce_angle;

namespace {

// Upper bound of the chords of one distance walk along an elliptic arc, so
// that a huge ellipse read from a file costs bounded time.
constexpr double kMaxChords = 262144.0;

// Negative lengths count as degenerate too, since the comparison is one-sided.
inline bool degenerate(double v) { return v <= KO_LMES_PREC; }

// Normal form of a circular arc: full sweep 0..2pi, else both in [0, 2pi).
void norm_trcircle(trcircle* arc) {
  // The full sweep is tested on the raw angles, because reduction brings both ends of a whole turn
  // to the same angle and the arc would look empty.
  if (std::fabs(arc->end - arc->start) >= kTwoPi) {
    arc->start = 0.0;
    arc->end = kTwoPi;
    return;
  }
  double s = reduce_angle(arc->start), e = reduce_angle(arc->end);
  // An arc from -pi/2 to pi/2 becomes start 3pi/2, end pi/2. A start above the end is therefore a
  // legal form, meaning that the arc passes through angle 0.
  if (s < 0.0) s += kTwoPi;
  if (e < 0.0) e += kTwoPi;
  arc->start = s;
  arc->end = e;
}

// Brings an angle into the same [0, 2pi) range as norm_trcircle, so that the two can be compared
// directly.
inline double polar_reduced(double a) {
  a = reduce_angle(a);
  return a < 0.0 ? a + kTwoPi : a;
}

// Needs the arc normalised and a in [0, 2pi). With start 3pi/2 and end pi/2, the angle 5 passes by
// the first half of the test and 3 fails both halves. The end angles themselves belong to the arc.
bool on_trcircle(const trcircle* arc, double a) {
  if (arc->start <= arc->end) return arc->start <= a && a <= arc->end;
  return (a >= arc->start && a < kTwoPi) || a <= arc->end;
}

// Normal form of an elliptic arc: full sweep 0..2pi, else each reduced
// toward zero (negative values stay negative).
void norm_trellip(trellip* arc) {
  // As with circular arcs, a whole turn has to be caught before the reduction hides it.
  if (std::fabs(arc->end - arc->start) >= kTwoPi) {
    arc->start = 0.0;
    arc->end = kTwoPi;
    return;
  }
  arc->start = reduce_angle(arc->start);
  arc->end = reduce_angle(arc->end);
}

// Whether a parameter in (-pi, pi] lies on a normalised elliptic arc. The
// sweep is measured from start modulo 2pi, so arcs whose ends lie beyond pi
// (a full sweep 0..2pi, a normal form of 3pi/2) keep their lower half.
bool on_trellip(const trellip* arc, double p) {
  double s = arc->start, e = arc->end;
  // Must precede the modulo step below, where a span of 2pi would become 0 and leave just the
  // start point on the arc.
  if (e - s >= kTwoPi || s - e >= kTwoPi) return true;
  // With both ends in the range of p, plain comparisons suffice. A start above the end means the
  // arc crosses pi: from pi/2 to -pi/2 it holds pi but not 0.
  if (s >= -kPi && s <= kPi && e >= -kPi && e <= kPi) {
    if (s <= e) return s <= p && p <= e;
    return (s <= p && p <= kPi) || (-kPi <= p && p <= e);
  }
  // For 0 to 3pi/2 the span is 3pi/2. The parameter -3pi/4 lies 5pi/4 after the start and is on
  // the arc; -pi/4 lies 7pi/4 after it and is off.
  double span = std::fmod(e - s, kTwoPi);
  if (span < 0.0) span += kTwoPi;
  double d = std::fmod(p - s, kTwoPi);
  if (d < 0.0) d += kTwoPi;
  return d <= span;
}

// Sweep of an elliptic arc by the rule of the distance and the box.
double trellip_sweep(double start, double end) {
  // A sweep that would run backwards is completed by a turn: 3pi/2 to pi/2 gives -pi + 2pi = pi.
  // Equal ends at 0 give 0, so callers test for a full sweep on the unreduced angles first.
  double s = end - start;
  if (s > kTwoPi) s = kTwoPi;
  if ((start > 0.0 && end <= KO_LMES_PREC) || (start <= KO_LMES_PREC && end < 0.0 && end < start) ||
      (start > 0.0 && end >= 0.0 && end < start))
    s = end - start + kTwoPi;
  return s;
}

// Parameter of the ellipse point at polar angle theta from the axis.
double ellpar_of_polar(const ellip* e, double theta) {
  // The sine of the parameter is proportional to a sin(theta) and the cosine to b cos(theta). With
  // a = 2, b = 1 and theta = 45 degrees, the parameter is about 63.4 degrees, whose point (0.894,
  // 0.894) does lie at 45 degrees. Both semi-axes must be nonzero, or rho can vanish and the
  // division fails.
  double st = std::sin(theta), ct = std::cos(theta);
  double rho = std::sqrt(e->a * e->a * st * st + e->b * e->b * ct * ct);
  direct d{e->a * st / rho, e->b * ct / rho};
  return ko_angle_by_direct(&d);
}

// The segment a degenerate ellipse stands for.
segment degenerate_segment(const ellip* e) {
  // The surviving semi-axis is laid along the axis direction even when it is b. This matches
  // ko_set_ellip_c_va_vb, which points the axis at vb when a vanishes.
  double h = degenerate(e->a) ? e->b : e->a;
  double dx = h * e->axis.cos, dy = h * e->axis.sin;
  return segment{{e->centre.x - dx, e->centre.y - dy}, {e->centre.x + dx, e->centre.y + dy}};
}

void rect_edges(line out[4], segment seg[4], const xy_rect* r) {
  // A direct lists the sine first, so {0.0, 1.0} points along +x. The edges run round the
  // rectangle from (x1, y1), each ending at the next one's origin, and the directions fit the
  // segments when x1 <= x2 and y1 <= y2.
  out[0] = line{{r->x1, r->y1}, {0.0, 1.0}};
  out[1] = line{{r->x2, r->y1}, {1.0, 0.0}};
  out[2] = line{{r->x2, r->y2}, {0.0, -1.0}};
  out[3] = line{{r->x1, r->y2}, {-1.0, 0.0}};
  for (int i = 0; i < 4; ++i) seg[i] = segment{out[i].origin, out[(i + 1) % 4].origin};
}

// Whether the point at t[0] (or, for two, at t[1]) lies on the edge segment.
bool hit_on_edge(int k, const linepar t[2], const line* l, const segment* edge) {
  // The edge lines are infinite, so a crossing counts only if its point also lies on the edge's
  // segment, ends included.
  for (int i = 0; i < k && i < 2; ++i) {
    cpoint q;
    ko_conv_linepar_to_cpoint(&q, l, t[i]);
    if (ko_layout_cpoint_segment(&q, edge) != KO_CPOINT_OFF) return true;
  }
  return false;
}

// The closed outline (x1, y1), (x2, y1), (x2, y2), (x1, y2).
void rect_outline(lumet::SmallPolyline* box, const xy_rect* r) {
  polyline* pl = box->get();
  pl->closed = 1;
  pl->n = 4;
  pl->p[0] = cpoint{r->x1, r->y1};
  pl->p[1] = cpoint{r->x2, r->y1};
  pl->p[2] = cpoint{r->x2, r->y2};
  pl->p[3] = cpoint{r->x1, r->y2};
}

} // namespace

extern "C" {

// ---- circles and arcs ----------------------------------------------------------------

void ko_get_circle_dims(xy_rect* out, const circle* c) {
  circle k = *c;
  *out = xy_rect{k.centre.x - k.r, k.centre.y - k.r, k.centre.x + k.r, k.centre.y + k.r};
}

void ko_get_trcircle_dims(xy_rect* out, const trcircle* c) {
  // A circular arc is an elliptic arc with both semi-axes r and the axis along +x, which makes the
  // parameter equal to the polar angle. The local copy also keeps the caller's arc unchanged, as
  // ko_get_trellip_dims may normalise its argument.
  trellip arc{{c->centre, {0.0, 1.0}, c->r, c->r}, c->start, c->end};
  ko_get_trellip_dims(out, &arc);
}

void ko_conv_cirpar_to_cpoint(cpoint* out, const circle* c, cirpar a) {
  circle k = *c;
  out->x = k.centre.x + k.r * std::cos(a);
  out->y = k.centre.y + k.r * std::sin(a);
}

// Accepts points up to 0.0001 from the circle, so a computed intersection passes despite rounding.
// For r = 10, a distance of 10.00005 is accepted and 10.001 returns 0 with a left unset.
int ko_conv_cpoint_to_cirpar(cirpar* a, const circle* c, const cpoint* p) {
  vect d{p->x - c->centre.x, p->y - c->centre.y};
  if (std::fabs(ko_vect_len(&d) - c->r) > 0.0001) return 0;
  direct dir;
  ko_vect_dir(&dir, &d);
  *a = ko_angle_by_direct(&dir);
  return 1;
}

// h is the distance from the centre to the line and m the line parameter of the foot of the
// perpendicular. For r = 5 about the origin and a line from (-10, 3) along +x, h = 3, m = 10 and w
// = 4, giving parameters 6 and 14 and the points (-4, 3) and (4, 3). The line direction must be a
// unit vector.
int ko_isct_line_circle(linepar t[2], const line* l, const circle* c) {
  double ox = l->origin.x - c->centre.x, oy = l->origin.y - c->centre.y;
  double h = std::fabs(ox * l->dir.sin - oy * l->dir.cos);
  if (h > c->r) return 0;
  double m = -oy * l->dir.sin - ox * l->dir.cos;
  // Just inside the circle the two crossings nearly coincide and are reported as one touching
  // point. A line beyond r has already been rejected, without tolerance.
  if (c->r - h < KO_LMES_PREC) {
    t[0] = m;
    return 1;
  }
  double w = std::sqrt(c->r * c->r - h * h);
  t[0] = m - w;
  t[1] = m + w;
  return 2;
}

// Crosses the whole circle first and then keeps the hits on the arc, in ascending order. The cast
// relies on trcircle beginning with the same centre and radius as circle.
int ko_isct_line_trcircle(linepar t[2], const line* l, trcircle* arc) {
  const circle* c = reinterpret_cast<const circle*>(arc);
  int k = ko_isct_line_circle(t, l, c);
  if (k == 0) return 0;
  // Rewrites the caller's start and end in place; an arc whose circle the line misses is left as
  // it was.
  norm_trcircle(arc);
  double ang[2];
  for (int i = 0; i < k; ++i) {
    cpoint q;
    ko_conv_linepar_to_cpoint(&q, l, t[i]);
    if (!ko_conv_cpoint_to_cirpar(&ang[i], c, &q)) return 0;
    ang[i] = polar_reduced(ang[i]);
  }
  bool first = on_trcircle(arc, ang[0]);
  bool second = k == 2 && on_trcircle(arc, ang[1]);
  // The surviving hits are packed to the front, so the returned count tells how many entries of t
  // are valid.
  if (!first && second) t[0] = t[1];
  return int(first) + int(second);
}

// The distance is signed: for r = 5, a point 3 from the centre gives 2 and a point 7 away gives
// -2. Callers wanting a plain distance take the absolute value.
double ko_deriv_circle_cpoint(const circle* c, const cpoint* p) {
  double d = c->r - ko_dist_cpoints(p, &c->centre);
  return std::fabs(d) <= KO_LMES_PREC ? 0.0 : d;
}

// The nearest point of the arc is either one of its ends or where the line through p and the
// centre meets it. The ends give the first candidate, and hits off the arc are dropped by
// ko_isct_line_trcircle. Unlike the full circle's, this distance has no sign.
double ko_deriv_trcircle_cpoint(trcircle* arc, const cpoint* p) {
  const circle* c = reinterpret_cast<const circle*>(arc);
  cpoint S, E;
  ko_conv_cirpar_to_cpoint(&S, c, arc->start);
  ko_conv_cirpar_to_cpoint(&E, c, arc->end);
  if ((std::fabs(p->x - S.x) <= KO_LMES_PREC && std::fabs(p->y - S.y) <= KO_LMES_PREC) ||
      (std::fabs(p->x - E.x) <= KO_LMES_PREC && std::fabs(p->y - E.y) <= KO_LMES_PREC))
    return 0.0;
  double best = std::fmin(ko_dist_cpoints(p, &S), ko_dist_cpoints(p, &E));
  line l;
  l.origin = arc->centre;
  vect d{arc->centre.x - p->x, arc->centre.y - p->y};
  ko_vect_dir(&l.dir, &d);
  linepar t[2];
  int k = ko_isct_line_trcircle(t, &l, arc);
  for (int i = 0; i < k; ++i) {
    cpoint q;
    ko_conv_linepar_to_cpoint(&q, &l, t[i]);
    double dq = ko_dist_cpoints(p, &q);
    if (dq < best) best = dq;
  }
  return best;
}

// The result tells where the circle lies relative to the rectangle, so KO_LAYOUT_ENCLOSES means
// that the circle surrounds the rectangle. The caller's rectangle is normalised in place.
uint8_t ko_layout_rect_circle(xy_rect* r, const circle* c) {
  ko_xy_rect_norm_view(r);
  xy_rect B;
  ko_get_circle_dims(&B, c);
  if (B.x1 > r->x1 && B.x2 < r->x2 && B.y1 > r->y1 && B.y2 < r->y2) return KO_LAYOUT_INSIDE;
  line edges[4];
  segment seg[4];
  rect_edges(edges, seg, r);
  for (int i = 0; i < 4; ++i) {
    linepar t[2];
    int k = ko_isct_line_circle(t, &edges[i], c);
    if (hit_on_edge(k, t, &edges[i], &seg[i])) return KO_LAYOUT_CROSSES;
  }
  // With no edge touched, the whole rectangle is on one side of the circle, so its midpoint
  // decides. For a rectangle of -1..1 both ways and a circle of radius 10 about the origin, the
  // distance 0 is below 10 and the circle encloses it.
  cpoint m{(r->x1 + r->x2) / 2, (r->y1 + r->y2) / 2};
  return ko_dist_cpoints(&m, &c->centre) >= c->r ? KO_LAYOUT_OUTSIDE : KO_LAYOUT_ENCLOSES;
}

// The whole circle is classified first, because it settles the arc unless the circle crosses the
// rectangle. It also normalises r, which rect_edges below depends on.
uint8_t ko_layout_rect_trcircle(xy_rect* r, trcircle* arc) {
  bool full = std::fabs(arc->end - arc->start) >= kTwoPi;
  uint8_t c = ko_layout_rect_circle(r, reinterpret_cast<const circle*>(arc));
  if (c == KO_LAYOUT_INSIDE) return c;
  if (full) return c;
  // An outline that stays clear of the rectangle has no arc inside it, and a partial arc cannot
  // enclose anything.
  if (c == KO_LAYOUT_ENCLOSES || c == KO_LAYOUT_OUTSIDE) return KO_LAYOUT_OUTSIDE;
  line edges[4];
  segment seg[4];
  rect_edges(edges, seg, r);
  for (int i = 0; i < 4; ++i) {
    linepar t[2];
    int k = ko_isct_line_trcircle(t, &edges[i], arc);
    if (hit_on_edge(k, t, &edges[i], &seg[i])) return KO_LAYOUT_CROSSES;
  }
  // The circle crossed an edge but the arc did not, so the arc is wholly inside or wholly outside
  // and its start point stands for all of it.
  lumet::SmallPolyline box;
  rect_outline(&box, r);
  cpoint S;
  ko_conv_cirpar_to_cpoint(&S, reinterpret_cast<const circle*>(arc), arc->start);
  return ko_layout_cpoint_polyline(&S, box.get()) == KO_CPOINT_INSIDE ? KO_LAYOUT_INSIDE : KO_LAYOUT_OUTSIDE;
}

void ko_set_thick_circle(thick_circle* out, double thickness, const circle* c) {
  out->c = *c;
  out->thickness = thickness;
}

void ko_set_thick_trcircle(thick_trcircle* out, double thickness, const trcircle* arc) {
  out->c = *arc;
  out->thickness = thickness;
}

// ---- ellipses and elliptic arcs ------------------------------------------------------

void ko_set_ellip_c_va_vb(ellip* out, const cpoint* c, const cpoint* va, const cpoint* vb) {
  // The point va fixes the axis direction and a, while vb contributes just its distance from that
  // axis. With centre (0,0), va (4,0) and vb (1,3), a = 4 and b = 3. The result is built in e and
  // stored last, so the points may lie inside *out.
  cpoint C = *c, A = *va, Bp = *vb;
  vect d{A.x - C.x, A.y - C.y};
  double a = ko_vect_len(&d);
  ellip e;
  e.centre = C;
  e.a = a;
  if (a > KO_LMES_PREC) {
    ko_vect_dir(&e.axis, &d);
    // the axis turned by +90 degrees
    double nx = -e.axis.sin, ny = e.axis.cos;
    e.b = std::fabs((Bp.x - C.x) * nx + (Bp.y - C.y) * ny);
  } else {
    // With no length in a, the axis is taken from vb and b becomes the full distance to it. If
    // that vanishes as well, the axis falls back to +x, so it is a unit vector in this case too.
    vect w{Bp.x - C.x, Bp.y - C.y};
    e.b = ko_vect_len(&w);
    if (e.b > KO_LMES_PREC)
      ko_vect_dir(&e.axis, &w);
    else
      e.axis = direct{0.0, 1.0};
  }
  *out = e;
}

// Takes polar angles measured from the ellipse's axis and stores curve parameters. The two agree
// for a circle but differ between the axis directions once a and b differ.
void ko_set_trellip_ellip(trellip* out, const ellip* e, double start, double end) {
  ellip k = *e;
  out->e = k;
  // Written as a negated comparison so that a NaN angle is stored as a full sweep too.
  if (!(std::fabs(end - start) < kTwoPi)) {
    // A full sweep is stored as such, not as the parameter of 2pi (which
    // would read as an empty arc).
    out->start = 0.0;
    out->end = kTwoPi;
    return;
  }
  start = reduce_angle(start);
  end = reduce_angle(end);
  // A flattened ellipse has no usable polar mapping, as ellpar_of_polar could divide by zero, so
  // the reduced angles are kept as they are.
  if (degenerate(k.a) || degenerate(k.b)) {
    out->start = start;
    out->end = end;
    return;
  }
  out->start = ellpar_of_polar(&k, start);
  out->end = ellpar_of_polar(&k, end);
}

void ko_set_trellip_c_va_vb(trellip* out, const cpoint* c, const cpoint* va, const cpoint* vb, double start_deg,
                            double end_deg) {
  // The angles arrive in degrees; 90 becomes pi/2 before ko_set_trellip_ellip sees it.
  const double k = kPi * (1.0 / 180.0);
  ellip e;
  ko_set_ellip_c_va_vb(&e, c, va, vb);
  ko_set_trellip_ellip(out, &e, start_deg * k, end_deg * k);
}

void ko_conv_ellpar_to_cpoint(cpoint* out, const ellip* e, ellpar t) {
  ellip k = *e;
  if (degenerate(k.a) && degenerate(k.b)) {
    *out = k.centre;
    return;
  }
  if (degenerate(k.a) || degenerate(k.b)) {
    // the segment along the axis: its point at cos t of the half-length
    double h = degenerate(k.a) ? k.b : k.a;
    out->x = k.centre.x + h * std::cos(t) * k.axis.cos;
    out->y = k.centre.y + h * std::cos(t) * k.axis.sin;
    return;
  }
  // The point (a cos t, b sin t) in the ellipse's own frame is turned by the axis and moved to the
  // centre. With b = 2, the axis along +y and t = pi/2, it lands 2 to the left of the centre.
  double ct = std::cos(t), st = std::sin(t), cf = k.axis.cos, sf = k.axis.sin;
  out->x = k.centre.x + k.a * ct * cf - k.b * st * sf;
  out->y = k.centre.y + k.a * ct * sf + k.b * st * cf;
}

int ko_conv_cpoint_to_ellpar(ellpar* t, const ellip* e, const cpoint* p) {
  bool da = e->a >= 0.0 && e->a <= KO_LMES_PREC;
  bool db = e->b >= 0.0 && e->b <= KO_LMES_PREC;
  if (da && db) return 0;
  if (da || db) {
    *t = ko_angle_by_direct(&e->axis);
    return 1;
  }
  // The offset is turned back into the ellipse's frame and divided by the semi-axes, which makes u
  // the cosine and v the sine of the parameter. For a = 4, b = 2 and a point 2 above the centre of
  // an unrotated ellipse, u = 0 and v = 1, so t = pi/2. Whether the point really lies on the curve
  // is not tested.
  double cf = e->axis.cos, sf = e->axis.sin;
  double dx = p->x - e->centre.x, dy = p->y - e->centre.y;
  double u = (dx * cf + dy * sf) / e->a;
  double v = (-dx * sf + dy * cf) / e->b;
  // Rounding can push v slightly past 1 or -1; it is then recomputed from u, and the clamp at zero
  // keeps the square root real.
  double rest = 1.0 - u * u;
  if (rest < 0.0) rest = 0.0;
  if (v > 1.0) v = std::sqrt(rest);
  if (v < -1.0) v = -std::sqrt(rest);
  direct d{v, u};
  *t = ko_angle_by_direct(&d);
  return 1;
}

void ko_get_ellip_dims(xy_rect* out, const ellip* e) {
  trellip arc{*e, 0.0, kTwoPi};
  ko_get_trellip_dims(out, &arc);
}

// The box of a partial arc starts from its two end points and grows by each axis extreme that the
// arc contains. Testing the extremes goes through ko_isct_line_trellip, which may rewrite the
// arc's start and end.
void ko_get_trellip_dims(xy_rect* out, trellip* arc) {
  const ellip e = arc->e;
  if (degenerate(e.a) || degenerate(e.b)) {
    // The segment along the axis that such an ellipse stands for (a point
    // when both semi-axes vanish); the axis formulas below would turn it.
    const segment s = degenerate(e.a) && degenerate(e.b) ? segment{e.centre, e.centre}
                                                          : degenerate_segment(&e);
    *out = xy_rect{std::min(s.p1.x, s.p2.x), std::min(s.p1.y, s.p2.y), std::max(s.p1.x, s.p2.x),
                   std::max(s.p1.y, s.p2.y)};
    return;
  }
  // Dx and Dy are the half-width and half-height of the rotated ellipse. With a = 4, b = 2 and the
  // axis at 45 degrees, both are sqrt(10), about 3.162, and k = 6, which puts the highest point
  // about 1.897 to the right of the centre.
  double a = e.a, b = e.b, sf = e.axis.sin, cf = e.axis.cos;
  double Dy = std::sqrt(a * a * sf * sf + b * b * cf * cf);
  double Dx = std::sqrt(a * a * cf * cf + b * b * sf * sf);
  double k = (a * a - b * b) * sf * cf;
  cpoint ext[4] = {
      {e.centre.x + (Dy != 0.0 ? k / Dy : 0.0), e.centre.y + Dy},
      {e.centre.x + Dx, e.centre.y + (Dx != 0.0 ? k / Dx : 0.0)},
      {e.centre.x - (Dy != 0.0 ? k / Dy : 0.0), e.centre.y - Dy},
      {e.centre.x - Dx, e.centre.y - (Dx != 0.0 ? k / Dx : 0.0)},
  };
  auto grow = [](xy_rect& r, const cpoint& q) {
    if (q.x < r.x1) r.x1 = q.x;
    if (q.y < r.y1) r.y1 = q.y;
    if (q.x > r.x2) r.x2 = q.x;
    if (q.y > r.y2) r.y2 = q.y;
  };
  double start = reduce_angle(arc->start), end = reduce_angle(arc->end);
  // The raw difference is checked as well, because a sweep of 2pi or more may be lost once both
  // angles are reduced.
  bool full = std::fabs(arc->end - arc->start) >= kTwoPi || trellip_sweep(start, end) >= kTwoPi;
  if (full) {
    xy_rect r{ext[0].x, ext[0].y, ext[0].x, ext[0].y};
    for (const cpoint& q : ext) grow(r, q);
    *out = r;
    return;
  }
  cpoint S, E;
  ko_conv_ellpar_to_cpoint(&S, &e, arc->start);
  ko_conv_ellpar_to_cpoint(&E, &e, arc->end);
  xy_rect r{S.x, S.y, S.x, S.y};
  grow(r, E);
  // Each extreme is tested by crossing the arc with the line from the centre through it. For a
  // quarter circle from 0 to pi/2, the line to the leftmost point meets the arc on the opposite
  // side, at parameter 0, so the parameters differ and the box does not grow to the left.
  for (const cpoint& q : ext) {
    ellpar tq;
    if (!ko_conv_cpoint_to_ellpar(&tq, &e, &q)) continue;
    line l;
    if (!ko_line_by_two_points(&l, &e.centre, &q)) continue;
    linepar t[2];
    int n = ko_isct_line_trellip(t, &l, arc);
    for (int i = 0; i < n; ++i) {
      cpoint hit;
      ko_conv_linepar_to_cpoint(&hit, &l, t[i]);
      ellpar th;
      if (!ko_conv_cpoint_to_ellpar(&th, &e, &hit)) continue;
      double diff = std::fabs(th - tq);
      // Parameters just either side of pi can come out near pi and near -pi, so a difference of a
      // whole turn counts as equal.
      if (diff < KO_LMES_PREC || std::fabs(diff - kTwoPi) < KO_LMES_PREC) {
        grow(r, q);
        break;
      }
    }
  }
  *out = r;
}

// Returns 0, 1 or 2 line parameters, the smaller first. A degenerate ellipse is crossed as the
// segment it stands for, which can also give two values when the line runs along it.
int ko_isct_line_ellip(linepar t[2], const line* l, const ellip* e) {
  double a = e->a, b = e->b;
  if (degenerate(a) && degenerate(b)) return 0;
  if (degenerate(a) || degenerate(b)) {
    segment s = degenerate_segment(e);
    linepar u = 0.0;
    int k = ko_isct_line_segment(&u, l, &s);
    if (k == 1) t[0] = u;
    if (k == 2) {
      // The line holds the segment: its ends' positions along the line.
      double p1 = ko_proj_cpoint_on_line(&s.p1, l), p2 = ko_proj_cpoint_on_line(&s.p2, l);
      t[0] = p1 < p2 ? p1 : p2;
      t[1] = p1 < p2 ? p2 : p1;
    }
    return k;
  }
  double cf = e->axis.cos, sf = e->axis.sin;
  // The vector goes from the line's origin to the centre and is then expressed in the ellipse's
  // axes, so positions along the line come out with a positive sign below.
  double ox = e->centre.x - l->origin.x, oy = e->centre.y - l->origin.y;
  double X = ox * cf + oy * sf;
  double Y = -ox * sf + oy * cf;
  // direction of the line relative to the axis
  double c1 = l->dir.cos * cf + l->dir.sin * sf;
  double s1 = l->dir.sin * cf - l->dir.cos * sf;
  // For a = 5, b = 3, an unrotated ellipse at the origin and a line from (-10, 0) along +x, X =
  // 10, c1 = 1 and den = 9. Then mid = 10 and w = 5, so the hits are at 5 and 15, the points x =
  // -5 and x = 5.
  double den = b * b * c1 * c1 + a * a * s1 * s1;
  double D = std::sqrt(den);
  double q = std::fabs(Y * c1 - X * s1);
  // Rejects a miss before the square root for w, whose argument would otherwise be negative.
  if (D < q) return 0;
  double mid = (b * b * X * c1 + a * a * Y * s1) / den;
  // Tangent when the line lies within the tolerance of the parallel tangent:
  // D is the ellipse's support distance across the line, q the centre's.
  if (D - q < KO_LMES_PREC) {
    t[0] = mid;
    return 1;
  }
  double w = a * b * std::sqrt(den - (Y * c1 - X * s1) * (Y * c1 - X * s1)) / den;
  t[0] = mid - w;
  t[1] = mid + w;
  return 2;
}

int ko_isct_line_trellip(linepar t[2], const line* l, trellip* arc) {
  int k = ko_isct_line_ellip(t, l, &arc->e);
  if (k == 0) return 0;
  // From here on, the caller's start and end are in the reduced form that on_trellip expects.
  norm_trellip(arc);
  double par[2];
  for (int i = 0; i < k; ++i) {
    cpoint q;
    ko_conv_linepar_to_cpoint(&q, l, t[i]);
    if (!ko_conv_cpoint_to_ellpar(&par[i], &arc->e, &q)) return 0;
  }
  bool first = on_trellip(arc, par[0]);
  // Both points by the same rule: a second point at parameter pi lies on an
  // arc through pi as much as a first one does.
  bool second = k == 2 && on_trellip(arc, par[1]);
  if (!first && second) t[0] = t[1];
  return int(first) + int(second);
}

// The full ellipse is measured as an arc of sweep 2pi, so the result is an unsigned distance to
// the curve, not a signed one as for circles.
double ko_deriv_point_ellip(const ellip* e, const cpoint* p) {
  trellip arc{*e, 0.0, kTwoPi};
  return ko_deriv_point_trellip(&arc, p);
}

// Walks the arc in chords and returns the smallest distance from p to any of them. The result is
// thus approximate, by as much as a chord departs from the curve.
double ko_deriv_point_trellip(const trellip* arc, const cpoint* p) {
  const ellip& e = arc->e;
  if (degenerate(e.a) && degenerate(e.b)) return ko_dist_cpoints(p, &e.centre);
  if (degenerate(e.a) || degenerate(e.b)) {
    segment s = degenerate_segment(&e);
    return ko_deriv_segment_cpoint(&s, p);
  }
  // A start of any size is brought near zero first: adding a chord step to a
  // huge parameter would not move it.
  double start = reduce_angle(arc->start);
  double end = reduce_angle(arc->end);
  // Whether the arc is full is read from the original angles; the reduced ones could show it as
  // having no sweep.
  double sweep = std::fabs(arc->end - arc->start) >= kTwoPi ? kTwoPi : trellip_sweep(start, end);
  if (!(sweep > 0.0)) sweep = 0.0;
  // No step may be shorter than this, so even a very large ellipse is walked in about kMaxChords
  // chords.
  double min_step = sweep / kMaxChords;
  cpoint prev, S;
  ko_conv_ellpar_to_cpoint(&S, &e, start);
  prev = S;
  cpoint E;
  ko_conv_ellpar_to_cpoint(&E, &e, start + sweep);
  // A partial arc ends at the point of its own end angle rather than at the accumulated sum, so
  // rounding in the sweep does not move the end.
  if (sweep < kTwoPi) ko_conv_ellpar_to_cpoint(&E, &e, end);
  double best = ko_dist_cpoints(&prev, p);
  double t = start;
  double stop = start + sweep;
  bool at_end = false;
  for (double chords = 0; t <= stop && chords <= kMaxChords; ++chords) {
    double ct = std::cos(t), st = std::sin(t);
    // rho is the distance of the current point from the centre, so a step of 10 / rho makes a
    // chord of roughly 10 units. On a circle of radius 100 that is 0.1 radian, or 63 chords for
    // the full turn.
    double rho = std::sqrt(e.a * e.a * ct * ct + e.b * e.b * st * st);
    if (rho <= KO_LMES_PREC) break;
    double step = 10.0 / rho;
    if (step < min_step) step = min_step;
    t += step;
    cpoint P;
    // The last step usually overshoots, so its point is replaced by the exact end, or by the start
    // for a closed curve.
    if (sweep < kTwoPi && t >= stop)
      P = E, at_end = true;
    else if (t >= start + kTwoPi)
      P = S, at_end = true;
    else
      ko_conv_ellpar_to_cpoint(&P, &e, t);
    segment chord{prev, P};
    double d = ko_deriv_segment_cpoint(&chord, p);
    if (d < best) best = d;
    prev = P;
  }
  if (!at_end) { // the chord bound ended the walk early: close it at the end
    segment chord{prev, sweep < kTwoPi ? E : S};
    double d = ko_deriv_segment_cpoint(&chord, p);
    if (d < best) best = d;
  }
  return best;
}

uint8_t ko_layout_rect_ellip(xy_rect* r, const ellip* e) {
  ko_xy_rect_norm_view(r);
  line edges[4];
  segment seg[4];
  rect_edges(edges, seg, r);
  for (int i = 0; i < 4; ++i) {
    if (degenerate(e->a) && degenerate(e->b)) return KO_LAYOUT_OUTSIDE;
    linepar t[2];
    int k = ko_isct_line_ellip(t, &edges[i], e);
    if (hit_on_edge(k, t, &edges[i], &seg[i])) return KO_LAYOUT_CROSSES;
  }
  lumet::SmallPolyline box;
  rect_outline(&box, r);
  // With no edge crossed, one point of the ellipse speaks for all of it; the end of semi-axis a is
  // the cheapest to compute.
  cpoint P0{e->centre.x + e->a * e->axis.cos, e->centre.y + e->a * e->axis.sin};
  if (ko_layout_cpoint_polyline(&P0, box.get()) == KO_CPOINT_INSIDE) return KO_LAYOUT_INSIDE;
  cpoint m{(r->x1 + r->x2) / 2, (r->y1 + r->y2) / 2};
  double d = ko_dist_cpoints(&m, &e->centre);
  // The centres coincide, so there is no direction to measure along; having neither crossed nor
  // lain inside, the ellipse must surround the rectangle.
  if (d <= KO_LMES_PREC) return KO_LAYOUT_ENCLOSES;
  vect v{m.x - e->centre.x, m.y - e->centre.y};
  direct dir;
  ko_vect_dir(&dir, &v);
  // phi is the direction to the rectangle's midpoint measured from the axis, and R the ellipse's
  // radius that way. For a = 4 and b = 2, R is 4 at phi = 0 and 2 at a right angle. A midpoint
  // nearer than R lies within the ellipse.
  double phi = ko_angle_by_direct(&dir) - ko_angle_by_direct(&e->axis);
  double cp = std::cos(phi), sp = std::sin(phi);
  double R = e->a * e->b / std::sqrt(e->b * e->b * cp * cp + e->a * e->a * sp * sp);
  return d < R ? KO_LAYOUT_ENCLOSES : KO_LAYOUT_OUTSIDE;
}

// Follows the same steps as ko_layout_rect_trcircle: the whole ellipse settles the clear cases,
// and a partial arc is examined further when that ellipse crosses the rectangle.
uint8_t ko_layout_rect_trellip(xy_rect* r, trellip* arc) {
  bool full = std::fabs(arc->end - arc->start) >= kTwoPi;
  uint8_t c = ko_layout_rect_ellip(r, &arc->e);
  if (c == KO_LAYOUT_INSIDE) return c;
  if (full) return c;
  if (c == KO_LAYOUT_OUTSIDE || c == KO_LAYOUT_ENCLOSES) return KO_LAYOUT_OUTSIDE;
  ko_xy_rect_norm_view(r);
  line edges[4];
  segment seg[4];
  rect_edges(edges, seg, r);
  for (int i = 0; i < 4; ++i) {
    linepar t[2];
    int k = ko_isct_line_trellip(t, &edges[i], arc);
    if (hit_on_edge(k, t, &edges[i], &seg[i])) return KO_LAYOUT_CROSSES;
  }
  lumet::SmallPolyline box;
  rect_outline(&box, r);
  // Since the arc meets no edge, its start point tells on which side all of it lies.
  cpoint S;
  ko_conv_ellpar_to_cpoint(&S, &arc->e, arc->start);
  return ko_layout_cpoint_polyline(&S, box.get()) == KO_CPOINT_INSIDE ? KO_LAYOUT_INSIDE : KO_LAYOUT_OUTSIDE;
}

} // extern "C"
