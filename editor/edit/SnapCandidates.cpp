/*
 * Turns a cursor point and one drawing object into a snap candidate, a point with the distance
 * that ranks it, and keeps the best candidate of a walk. Walker steps through the entities and
 * Load copies each one out of the store. The geometry functions then derive ends, middles, centres
 * or nearest points from the copy, and Choice::offer decides whether the result replaces the best
 * so far. Choice::outOfReach, given the box from ObjectBox, lets a caller skip that geometry once
 * a best is held. Polyline points sit in one shared buffer, so an object has to be finished with
 * before the next polyline is loaded.
 */
#include "editor/edit/SnapCandidates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/gdi/device_context.h"

namespace snap {

namespace {

// Saturates instead of wrapping, so a device point near the 32-bit limits moved by k pixels stays
// at the limit and does not jump to the other side.
std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

double Dist(const cpoint& a, const cpoint& b) { return ko_dist_cpoints(&a, &b); }

cpoint PointAt(const line& l, linepar t) {
  cpoint q;
  ko_conv_linepar_to_cpoint(&q, &l, t);
  return q;
}

cpoint Mid(const cpoint& a, const cpoint& b) { return cpoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Of two meeting points the first, unless the second is strictly nearer.
cpoint NearerMeeting(const line& l, const linepar t[2], int n, const cpoint& p) {
  // t[0] is read whatever n is, so callers must have at least one meeting.
  cpoint q = PointAt(l, t[0]);
  if (n == 2) {
    cpoint q2 = PointAt(l, t[1]);
    if (Dist(q2, p) < Dist(q, p)) q = q2;
  }
  return q;
}

// The nearer of the two ends, the end point when their distances tie.
Candidate NearerEnd(const cpoint& s, const cpoint& e, const cpoint& p) {
  double ds = Dist(p, s), de = Dist(p, e);
  // The tie is tested first, so the end can win while slightly farther: with ds 5.000000 and de
  // 5.000001 the result is e.
  if (std::fabs(ds - de) <= kSameDistance) return Candidate{e, de};
  return ds < de ? Candidate{s, ds} : Candidate{e, de};
}

// Nearest of start, end and the one meeting point: of those within the
// tolerance of the smallest distance, the last in that order.
Candidate NearestOfThree(const cpoint& s, const cpoint& e, const cpoint& m, const cpoint& p) {
  const cpoint pts[3] = {s, e, m};
  double d[3] = {Dist(p, s), Dist(p, e), Dist(p, m)};
  double least = std::min({d[0], d[1], d[2]});
  int pick = 0;
  // Each distance is held against the smallest, not against the previous pick, so tolerances
  // cannot add up. Distances 3, 3.000005 and 7 pick index 1, the end.
  for (int i = 0; i < 3; ++i)
    if (d[i] - least <= kSameDistance) pick = i;
  return Candidate{pts[pick], d[pick]};
}

// An arc's nearest point from its ends and the meetings of the radial line.
Candidate ArcNearest(const cpoint& s, const cpoint& e, const line& l, const linepar t[2], int n, const cpoint& p) {
  if (n == 0) return NearerEnd(s, e, p);
  if (n == 1) return NearestOfThree(s, e, PointAt(l, t[0]), p);
  // With two meetings the ends are not considered, even if one of them is nearer to p.
  cpoint q = NearerMeeting(l, t, n, p);
  return Candidate{q, Dist(p, q)};
}

cpoint EllPoint(const ellip& e, double t) {
  cpoint q;
  ko_conv_ellpar_to_cpoint(&q, &e, t);
  return q;
}

cpoint CirPoint(const trcircle& a, double angle) {
  cpoint q;
  circle c{a.centre, a.r};
  ko_conv_cirpar_to_cpoint(&q, &c, angle);
  return q;
}

// The middle ray at angle m from the centre: with one meeting that point,
// with two the one of the larger parameter, with none the chord's middle.
template <class Arc, class Meet>
cpoint MiddleOnRay(const cpoint& centre, double m, Arc arc, Meet meet, const cpoint& s, const cpoint& e) {
  // A direct takes its sine first, then its cosine.
  line l{centre, direct{std::sin(m), std::cos(m)}};
  linepar t[2];
  // The line extends both ways from the centre, so a single meeting may lie opposite to m. The arc
  // passed here is this function's own copy, which the library may normalise without touching the
  // caller's angles.
  int n = meet(t, &l, &arc);
  if (n == 1) return PointAt(l, t[0]);
  if (n == 2) return PointAt(l, t[1]);
  return Mid(s, e);
}

// A closed curve's point on the line from its centre through p, ranked by
// the curve's own distance d.
template <class Curve, class Meet>
Candidate RadialPoint(const cpoint& centre, double d, const Curve& curve, Meet meet, const cpoint& p) {
  // Without a meeting the point stays at the centre, still ranked by the distance to the curve.
  Candidate out{centre, std::fabs(d)};
  const line l = RadialLine(centre, p);
  linepar t[2];
  const int n = meet(t, &l, &curve);
  if (n > 0) out.q = NearerMeeting(l, t, n, p);
  return out;
}

} // namespace

double ApertureRadius(const gdi::DeviceContext& dc, std::int32_t x, std::int32_t y, int k) {
  gdi::Point d = dc.lp_to_dp(gdi::Point{x, y});
  gdi::Point l = dc.dp_to_lp(gdi::Point{ClampToInt32(std::int64_t{d.x} - k), ClampToInt32(std::int64_t{d.y} + k)});
  // Differences of two 32-bit values need 33 bits, their squares more than
  // 64: doubles hold them.
  double dx = static_cast<double>(std::int64_t{x} - l.x);
  double dy = static_cast<double>(std::int64_t{y} - l.y);
  // At one logical unit per pixel and k = 4, both differences are 4 in size and the radius is
  // sqrt(32), about 5.66.
  return std::sqrt(dx * dx + dy * dy);
}

double Direction(const cpoint& c, const cpoint& x) {
  vect v{x.x - c.x, x.y - c.y};
  direct d;
  ko_vect_dir(&d, &v);
  return ko_angle_by_direct(&d);
}

line RadialLine(const cpoint& c, const cpoint& p) {
  segment s{c, p};
  trline tl;
  ko_create_trline_by_segment(&tl, &s);
  return line{tl.origin, tl.dir};
}

bool NearCentre(const cpoint& p, const cpoint& c) { return Dist(p, c) <= kSameDistance; }

Candidate NearestOnCircle(const circle& c, const cpoint& p) {
  return RadialPoint(c.centre, ko_deriv_circle_cpoint(&c, &p), c, ko_isct_line_circle, p);
}

Candidate NearestOnEllipse(const ellip& e, const cpoint& p) {
  return RadialPoint(e.centre, ko_deriv_point_ellip(&e, &p), e, ko_isct_line_ellip, p);
}

Candidate NearestOnArc(const trcircle& a, const cpoint& p, int* meetings) {
  trcircle arc = a; // the library normalises the angles in place
  // The ends come from the caller's arc, not from the copy whose angles the library may change.
  cpoint s = CirPoint(a, a.start), e = CirPoint(a, a.end);
  double d = std::fabs(ko_deriv_trcircle_cpoint(&arc, &p));
  line l = RadialLine(a.centre, p);
  linepar t[2];
  int n = ko_isct_line_trcircle(t, &l, &arc);
  if (meetings) *meetings = n;
  Candidate out = ArcNearest(s, e, l, t, n, p);
  // Replaces the distance ArcNearest measured to its chosen point, so arcs are ranked by the
  // library's distance to the curve itself.
  out.d = d;
  return out;
}

Candidate NearestOnEllArc(const trellip& a, const cpoint& p) {
  trellip arc = a;
  cpoint s = EllPoint(a.e, a.start), e = EllPoint(a.e, a.end);
  double d = std::fabs(ko_deriv_point_trellip(&arc, &p));
  line l = RadialLine(a.e.centre, p);
  linepar t[2];
  int n = ko_isct_line_trellip(t, &l, &arc);
  Candidate out = ArcNearest(s, e, l, t, n, p);
  out.d = d;
  return out;
}

Candidate NearerArcEnd(const trcircle& a, const cpoint& p) {
  return NearerEnd(CirPoint(a, a.start), CirPoint(a, a.end), p);
}

Candidate NearerEllArcEnd(const trellip& a, const cpoint& p) {
  return NearerEnd(EllPoint(a.e, a.start), EllPoint(a.e, a.end), p);
}

cpoint ArcMiddle(const trcircle& a) {
  // Half the sweep is added to the start: 0 to pi/2 gives pi/4.
  double m = a.start + (a.end - a.start) / 2;
  return MiddleOnRay(a.centre, m, a, ko_isct_line_trcircle, CirPoint(a, a.start), CirPoint(a, a.end));
}

cpoint EllArcMiddle(const trellip& a) {
  // The ray needs a direction in the drawing, while start and end are relative to the ellipse's
  // axis, so the axis angle is added.
  double m = ko_angle_by_direct(&a.e.axis) + a.start + (a.end - a.start) / 2;
  return MiddleOnRay(a.e.centre, m, a, ko_isct_line_trellip, EllPoint(a.e, a.start), EllPoint(a.e, a.end));
}

Candidate CentreOrMiddle(const cpoint& centre, const cpoint& middle, const cpoint& p) {
  double dm = Dist(p, middle), dc = Dist(p, centre);
  return dm < dc ? Candidate{middle, dm} : Candidate{centre, dc};
}

Candidate NearestOnSegment(const segment& s, const cpoint& p) {
  Candidate out;
  out.d = std::fabs(ko_dist_cpoint_segment(&out.q, &p, &s, KO_DIST_NEAREST));
  return out;
}

Candidate NearerSegmentEnd(const segment& s, const cpoint& p) {
  double d1 = Dist(p, s.p1), d2 = Dist(p, s.p2);
  return d1 < d2 ? Candidate{s.p1, d1} : Candidate{s.p2, d2};
}

Candidate SegmentMiddle(const segment& s, const cpoint& p) {
  cpoint m = Mid(s.p1, s.p2);
  return Candidate{m, Dist(p, m)};
}

Candidate NearestOnPolyline(const polyline& pl, const cpoint& p, std::uint32_t mode) {
  Candidate out{p, 0.0};
  out.d = std::fabs(ko_dist_cpoint_polyline(&out.q, &p, &pl, mode));
  return out;
}

Candidate NearestEdgeMiddle(const polyline& pl, const cpoint& p) {
  Candidate out;
  bool any = false;
  // Written as i + 1 < n because n is unsigned: n - 1 would wrap round for an empty polyline.
  for (std::uint32_t i = 0; i + 1 < pl.n; ++i) {
    const segment edge{pl.p[i], pl.p[i + 1]};
    cpoint foot;
    const double d = std::fabs(ko_dist_cpoint_segment(&foot, &p, &edge, KO_DIST_NEAREST));
    if (any && !(d < out.d)) continue;
    any = true;
    // The distance is to the edge, not to its middle. For the edge (0,0)-(10,0) and p (1,2) the
    // candidate is (5,0) with distance 2, not 4.47, so the edge under the cursor wins over one
    // whose middle is closer.
    out = Candidate{Mid(edge.p1, edge.p2), d};
  }
  return out;
}

bool Choice::offer(const Candidate& c, bool curved) {
  // With r = 5, a first object at 9 is taken, a second at 6 is refused although nearer, and a
  // third at 4 is taken. After that a segment at 4 is refused, but a circle at 4 takes over.
  if (any && !(c.d <= r && (c.d < bestDistance || (curved && c.d <= bestDistance)))) return false;
  any = true;
  best = c.q;
  bestDistance = c.d;
  return true;
}

bool Choice::outOfReach(const xy_rect& box) const {
  // The first object is accepted at whatever distance, so nothing may be skipped before a best is
  // held.
  if (!any) return false;
  // The gap to the box along x, 0 when p lies between its sides: for a box from 10 to 20 and p.x 7
  // it is 3.
  const double dx = std::max({box.x1 - p.x, 0.0, p.x - box.x2});
  const double dy = std::max({box.y1 - p.y, 0.0, p.y - box.y2});
  // The slack covers the rounding of distances measured on the curve itself.
  const double reach = r + 1e-6 * (1.0 + r);
  return dx * dx + dy * dy > reach * reach;
}

Walker::Walker(const list_db* db, std::uint32_t kindMask)
    : db_(db), cursor_(db ? db->head : vx_null_handle()), mask_(kindMask) {}

// The result's poly points into a static buffer shared by all callers, including separate walkers.
// The next polyline loaded overwrites it and may move it. After false, out.kind is already set but
// the geometry must not be used.
bool Load(obj_handle item, Object& out) {
  // One buffer for every walk on the UI thread; it only ever grows.
  static std::vector<double> scratch;
  out.kind = vxpl_entity_kind(item);
  switch (out.kind) {
  case VXPL_ARC: out.arc = vxpl_get<plot_arc>(item); return true;
  case VXPL_CIRCLE: out.circ = vxpl_get<plot_circle>(item); return true;
  case VXPL_ELLIP: out.ell = vxpl_get<plot_ellip>(item); return true;
  case VXPL_SEGMENT: out.seg = vxpl_get<plot_segment>(item); return true;
  case VXPL_TRELLIP: out.ellArc = vxpl_get<plot_trellip>(item); return true;
  case VXPL_POLYLINE: {
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    // Rules out items too short to hold the count read below, and keeps the subtraction for held
    // from wrapping.
    if (size < sizeof(plot_polyline)) return false;
    // Rounds up to whole doubles: 50 bytes need 7 of them.
    if (scratch.size() * sizeof(double) < size) scratch.resize((size + 7) / 8);
    vxpl_read_entity(item, scratch.data(), size);
    auto* e = reinterpret_cast<plot_polyline*>(scratch.data());
    // A count larger than the item's points is cut to them.
    const std::uint32_t held = (size - offsetof(plot_polyline, pl.p)) / sizeof(cpoint);
    if (e->pl.n > held) e->pl.n = held;
    if (e->pl.n < 2) return false;
    // Changes the copy, not the stored entity; the closing edge thus offers no candidates.
    e->pl.closed = 0;
    out.poly = &e->pl;
    return true;
  }
  default: return false;
  }
}

bool Walker::next(Object& out) {
  for (;;) {
    obj_handle item = vxpl_next_entity(db_, &cursor_, mask_);
    if (vx_is_null(item)) return false;
    if (Load(item, out)) {
      // Set after a successful load, so item() keeps naming the last object returned, even once
      // the walk has ended.
      item_ = item;
      return true;
    }
  }
}

xy_rect ObjectBox(const Object& o) {
  auto around = [](const cpoint& c, double rx, double ry) {
    return xy_rect{c.x - rx, c.y - ry, c.x + rx, c.y + ry};
  };
  auto ellipseBox = [&](const ellip& e) {
    double a = std::fabs(e.a), b = std::fabs(e.b), s = e.axis.sin, c = e.axis.cos;
    // Half extents of the turned ellipse. With a = 5, b = 3 and the axis upright (sin 1, cos 0)
    // they are 3 across and 5 up.
    return around(e.centre, std::sqrt(a * a * c * c + b * b * s * s), std::sqrt(a * a * s * s + b * b * c * c));
  };
  switch (o.kind) {
  case VXPL_ARC: return around(o.arc.arc.centre, std::fabs(o.arc.arc.r), std::fabs(o.arc.arc.r));
  case VXPL_CIRCLE: return around(o.circ.c.centre, std::fabs(o.circ.c.r), std::fabs(o.circ.c.r));
  case VXPL_ELLIP: return ellipseBox(o.ell.e);
  case VXPL_TRELLIP: return ellipseBox(o.ellArc.e.e);
  case VXPL_SEGMENT: {
    const segment& s = o.seg.s;
    return xy_rect{std::min(s.p1.x, s.p2.x), std::min(s.p1.y, s.p2.y), std::max(s.p1.x, s.p2.x),
                   std::max(s.p1.y, s.p2.y)};
  }
  case VXPL_POLYLINE: {
    // Starts from the first point, so the polyline must not be empty; Load hands over at least two
    // points.
    xy_rect r{o.poly->p[0].x, o.poly->p[0].y, o.poly->p[0].x, o.poly->p[0].y};
    for (std::uint32_t i = 1; i < o.poly->n; ++i) {
      r.x1 = std::min(r.x1, o.poly->p[i].x);
      r.y1 = std::min(r.y1, o.poly->p[i].y);
      r.x2 = std::max(r.x2, o.poly->p[i].x);
      r.y2 = std::max(r.y2, o.poly->p[i].y);
    }
    return r;
  }
  default: return xy_rect{};
  }
}

bool IsCurved(std::uint8_t kind) {
  return kind == VXPL_ARC || kind == VXPL_CIRCLE || kind == VXPL_ELLIP || kind == VXPL_TRELLIP;
}

bool TruncateInto(const cpoint& q, std::int32_t out[2]) {
  const double x = std::trunc(q.x), y = std::trunc(q.y);
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // The negated form also rejects NaN, for which each comparison is false. Testing before the
  // casts matters because converting an out-of-range double to an integer is undefined.
  if (!(x >= lo && x <= hi && y >= lo && y <= hi)) return false;
  out[0] = static_cast<std::int32_t>(x);
  out[1] = static_cast<std::int32_t>(y);
  return true;
}

} // namespace snap
