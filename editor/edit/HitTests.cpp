/*
 * Answers geometric questions about segments and polylines near a point, without changing the
 * drawing. The cursor tests turn integer coordinates into a point and a pixel count into a radius
 * in the same units, then compare distances. PointSegmentDistance relies on ClassifyPointSegment
 * close to the line, PolylineNodeSegments only reads the node-edit state in g_ed, and
 * NearestReferencePoint searches the database, through the plot index when there is one and by
 * full walks otherwise.
 */
#include "editor/edit/HitTests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "editor/edit/PlotIndex.h"
#include "editor/edit/SnapCandidates.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"

namespace {

constexpr int kEndPixels = 4;
constexpr int kReferencePixels = 8;

double Dist(const cpoint& a, const cpoint& b) { return ko_dist_cpoints(&a, &b); }

double NearerEndDistance(const segment& s, const cpoint& p) { return std::min(Dist(p, s.p1), Dist(p, s.p2)); }

cpoint Cursor(std::int32_t x, std::int32_t y) { return cpoint{static_cast<double>(x), static_cast<double>(y)}; }

} // namespace

double NearestPolylineEdge(segment* edge, std::int32_t* index, cpoint p, const polyline* pl, std::int32_t mode) {
  if (!pl || pl->n < 2) {
    *index = -1;
    return std::numeric_limits<double>::infinity();
  }
  cpoint q;
  segment s{pl->p[0], pl->p[1]};
  // The absolute value is taken so that the comparisons work on magnitude, whatever sign the mode
  // gives.
  double best = std::fabs(ko_dist_cpoint_segment(&q, &p, &s, static_cast<std::uint32_t>(mode)));
  *edge = s;
  *index = 0;
  // Edge 0 is already the starting best. With 4 points the loop tries edges 1 and 2.
  for (std::uint32_t i = 1; i + 1 < pl->n; ++i) {
    s = segment{pl->p[i], pl->p[i + 1]};
    const double d = std::fabs(ko_dist_cpoint_segment(&q, &p, &s, static_cast<std::uint32_t>(mode)));
    if (d < best) {
      best = d;
      *edge = s;
      *index = static_cast<std::int32_t>(i);
      if (d <= KO_LMES_PREC) break;
    }
  }
  return best;
}

std::int32_t SegmentEndHit(std::int32_t x, std::int32_t y, cpoint first, cpoint second, gdi::DeviceContext& dc) {
  const double r = snap::ApertureRadius(dc, x, y, kEndPixels);
  const cpoint p = Cursor(x, y);
  // The first end is tested first, so it wins when both lie within the aperture.
  if (Dist(p, first) <= r) return 1;
  if (Dist(p, second) <= r) return 2;
  return 3;
}

// Example with p1 (0, 0), p2 (100, 0) and r = 4: (50, 3) and (103, 0) give 0, (110, 0) gives 10,
// (50, 20) gives 20 and (50, -20) gives -20. Since the result can be negative, compare its
// absolute value with a limit.
double PointSegmentDistance(const segment& s, std::int32_t x, std::int32_t y, gdi::DeviceContext& dc) {
  const double r = snap::ApertureRadius(dc, x, y, kEndPixels);
  const cpoint p = Cursor(x, y);
  line l{s.p1, {}};
  const vect along{s.p2.x - s.p1.x, s.p2.y - s.p1.y};
  ko_vect_dir(&l.dir, &along);
  const double side = ko_deriv_line_cpoint(&l, &p);
  if (std::fabs(side) < r) return ClassifyPointSegment(p, s, r) == KO_CPOINT_OFF ? NearerEndDistance(s, p) : 0.0;
  cpoint foot;
  ko_conv_linepar_to_cpoint(&foot, &l, ko_proj_cpoint_on_line(&p, &l));
  // Away from the line, the foot of the perpendicular tells whether the cursor is beside the
  // segment or past an end; (110, 20) in the example gives about 22.4, its distance to p2.
  if (ko_layout_cpoint_segment(&foot, &s) == KO_CPOINT_OFF) return NearerEndDistance(s, p);
  return side;
}

std::uint8_t ClassifyPointSegment(cpoint p, const segment& s, double tolerance) {
  if (Dist(s.p1, s.p2) < tolerance) return Dist(p, s.p1) < tolerance ? KO_CPOINT_ON : KO_CPOINT_OFF;
  trline tl;
  ko_create_trline_by_segment(&tl, &s);
  const line l{tl.origin, tl.dir};
  if (std::fabs(ko_deriv_line_cpoint(&l, &p)) >= tolerance) return KO_CPOINT_OFF;
  const double t = ko_proj_cpoint_on_line(&p, &l);
  // Ends are tested before the interior, so a point just inside an end counts as the end. On a
  // length of 100 with tolerance 4, t = 98 and 103 are ends, 50 is interior and 105 is off. Along
  // and across are checked separately, so (103, 3.9) still counts although it is 4.9 from the end.
  if (std::fabs(t - tl.t0) < tolerance || std::fabs(t - tl.t1) < tolerance) return KO_CPOINT_ON;
  return tl.t0 < t && t < tl.t1 ? KO_CPOINT_INSIDE : KO_CPOINT_OFF;
}

std::int32_t PolylineNodeSegments(segment* a, segment* b) {
  const cpoint* q = g_ed.NodeNeighbourPoints;
  const double count = g_ed.NodeNeighbourCount;
  const std::int32_t step = g_ed.NodeEditStep;
  // All four points are read whatever the case, so the array must hold four.
  const segment q01{q[0], q[1]}, q12{q[1], q[2]}, q23{q[2], q[3]};
  auto one = [&](const segment& s) {
    *a = s;
    return 1;
  };
  auto two = [&](const segment& s, const segment& t) {
    *a = s;
    *b = t;
    return 2;
  };
  // The count is a case code held in a double: only exact values name a case.
  if (count == 3.0) return one(q01);
  // With count 0, step 2 writes q01 and q12 and returns 2. Where one segment is returned, *b is
  // left alone.
  if (count == 0.0) {
    if (step == 1) return one(q12);
    if (step == 2) return two(q01, q12);
    if (step == 3) return two(q12, q23);
  }
  if (count == 1.0) {
    if (step == 1 || step == 2) return one(q01);
    if (step == 3) return two(q01, q12);
  }
  if (count == 2.0) {
    if (step == 1 || step == 3) return one(q12);
    if (step == 2) return two(q01, q12);
  }
  return 0;
}

void NearestReferencePoint(list_db* db, std::int32_t x, std::int32_t y, double out[2], gdi::DeviceContext& dc) {
  const cpoint p = Cursor(x, y);
  // Set first, so a return without a match leaves the cursor position.
  out[0] = p.x;
  out[1] = p.y;
  const double r = snap::ApertureRadius(dc, x, y, kReferencePixels);
  cpoint candidate = p;
  double best = 0.0;
  bool any = false;
  snap::Object o;
  // A vertex within R: the nearest vertex of all (on equal distance the last
  // in the walk) lies in a polyline whose box reaches the aperture, so those
  // alone, in the order of the walk, give it.
  if (const plotindex::Index* index = plotindex::For(db)) {
    // Slightly more than r, so rounding cannot lose a box that just touches the aperture: r = 100
    // gives about 100.0001. The later test against r itself keeps out vertices that only the
    // margin let in.
    const double reach = (r + 1e-6 * (1.0 + r)) * (1.0 + 1e-9) + 1e-9;
    static std::vector<std::uint32_t> near; // the UI thread's, reused
    index->query(xy_rect{p.x - reach, p.y - reach, p.x + reach, p.y + reach}, VXPL_KIND_BIT(VXPL_POLYLINE), 0, near);
    bool found = false;
    for (std::uint32_t at : near) {
      if (!snap::Load(index->entries()[at].item, o)) continue;
      for (std::uint32_t i = 0; i < o.poly->n; ++i) {
        const double d = Dist(p, o.poly->p[i]);
        if (!found || d <= best) {
          best = d;
          candidate = o.poly->p[i];
          found = true;
        }
      }
    }
    if (found && best <= r) {
      out[0] = candidate.x;
      out[1] = candidate.y;
      return;
    }
    // Otherwise the nearest point of any polyline, however far, after the
    // nearest vertex of all: the walks below.
    candidate = p;
    best = 0.0;
  }
  // Vertices first; on equal distance the later one wins.
  for (snap::Walker walk(db, VXPL_KIND_BIT(VXPL_POLYLINE)); walk.next(o);) {
    const polyline& pl = *o.poly;
    // Seeds best from the first polyline; the loop meets p[0] again and, through <=, makes it the
    // candidate.
    if (!any) best = Dist(p, pl.p[0]);
    any = true;
    for (std::uint32_t i = 0; i < pl.n; ++i) {
      const double d = Dist(p, pl.p[i]);
      if (d <= best) {
        best = d;
        candidate = pl.p[i];
      }
    }
  }
  if (!any) return;
  // A vertex within r wins even over a nearer edge. Otherwise best starts at the nearest vertex's
  // distance: with that vertex 50 away and an edge 30 away, the point on the edge is taken.
  if (best > r) {
    // No vertex near: the nearest point of any polyline, however far.
    for (snap::Walker walk(db, VXPL_KIND_BIT(VXPL_POLYLINE)); walk.next(o);) {
      const snap::Candidate c = snap::NearestOnPolyline(*o.poly, p, KO_DIST_NEAREST);
      if (c.d <= best) {
        best = c.d;
        candidate = c.q;
      }
    }
  }
  out[0] = candidate.x;
  out[1] = candidate.y;
}
