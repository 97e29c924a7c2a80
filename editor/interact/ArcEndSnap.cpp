// The Arc command's end tied to objects: the arc keeps its circle and start
// and only its end angle turns, onto a crossing or touching point of a
// nearby circle or arc, onto the line of a polyline edge, or towards the
// nearest point of a segment or ellipse.
#include "editor/interact/Privyazka.h"

#include <cmath>
#include <vector>

#include "editor/edit/PlotIndex.h"
#include "editor/edit/SnapCandidates.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"

namespace {

using snap::Candidate;
using snap::Object;

constexpr int kSnapPixels = 5;
constexpr std::uint32_t kArcEndKinds = VXPL_KIND_BIT(VXPL_ARC) | VXPL_KIND_BIT(VXPL_CIRCLE) |
                                       VXPL_KIND_BIT(VXPL_ELLIP) | VXPL_KIND_BIT(VXPL_SEGMENT) |
                                       VXPL_KIND_BIT(VXPL_POLYLINE) | VXPL_KIND_BIT(VXPL_TRELLIP);
// Circles within one percent of touching (in the squared distance ratio
// of their common chord) count as touching.
constexpr double kTouchBand = 0.01;
// A crossing of an arc must lie this close to it.
constexpr double kOnArc = 0.01;
// The running point must lie this close to a polyline edge to use it.
constexpr double kOnEdge = 0.001;

struct ArcEnd {
  cpoint c{};    // the new arc's centre
  double r = 0;  // and radius
  cpoint p{};    // its current end
  double angle = 0;
};

double Dist(const cpoint& a, const cpoint& b) { return ko_dist_cpoints(&a, &b); }

// The new arc's circle against the circle (c2, r2). `limit` bounds how far
// a touching point may lie from the end; `other`, for an arc, must hold one
// of the crossings.
void MeetCircle(ArcEnd& end, const cpoint& c2, double r2, const trcircle* other, double limit) {
  const cpoint c = end.c;
  const double r = end.r;
  const double e = r * r + (c.x - c2.x) * (c.x - c2.x) + (c.y - c2.y) * (c.y - c2.y) - r2 * r2;
  const double a = -2 * (c2.x - c.x), b = -2 * (c2.y - c.y);
  const double s = a * a + b * b;
  if (s == 0) return; // concentric: no common chord
  const double q = e * e / (r * r * s);
  if (!(q <= 1 + kTouchBand)) return; // apart (or a circle without radius)
  const cpoint f{c.x - a * e / s, c.y - b * e / s};
  if (std::fabs(q - 1) <= kTouchBand) {
    if (Dist(f, end.p) <= limit) end.angle = snap::Direction(c, f);
    return;
  }
  const double h = std::sqrt((r * r - e * e / s) / s);
  const cpoint x1{f.x + b * h, f.y - a * h}, x2{f.x - b * h, f.y + a * h};
  if (other) {
    trcircle arc = *other;
    const bool onArc = std::fabs(ko_deriv_trcircle_cpoint(&arc, &x1)) <= kOnArc ||
                       std::fabs(ko_deriv_trcircle_cpoint(&arc, &x2)) <= kOnArc;
    if (!onArc) return;
  }
  end.angle = snap::Direction(c, Dist(x2, end.p) < Dist(x1, end.p) ? x2 : x1);
}

// The polyline that became the nearest object: the end goes where the new
// arc's circle meets the line of the edge that carries the nearest point.
void MeetPolyline(ArcEnd& end, const polyline& pl, const cpoint& nearest) {
  const circle own{end.c, end.r};
  cpoint w = nearest;
  for (std::uint32_t i = 0; i + 1 < pl.n; ++i) {
    const segment edge{pl.p[i], pl.p[i + 1]};
    cpoint foot;
    if (std::fabs(ko_dist_cpoint_segment(&foot, &w, &edge, KO_DIST_NEAREST)) > kOnEdge) continue;
    line l;
    if (!ko_line_by_two_points(&l, &edge.p1, &edge.p2)) continue; // shorter than the tolerance
    linepar t[2];
    const int n = ko_isct_line_circle(t, &l, &own);
    if (n == 0) continue;
    cpoint x1, x2;
    ko_conv_linepar_to_cpoint(&x1, &l, t[0]);
    x2 = x1;
    if (n == 2) ko_conv_linepar_to_cpoint(&x2, &l, t[1]);
    const cpoint x = Dist(x2, end.p) < Dist(x1, end.p) ? x2 : x1;
    cirpar a;
    end.angle = ko_conv_cpoint_to_cirpar(&a, &own, &x) ? a : snap::Direction(end.c, x);
    w = x1;
  }
}

} // namespace

void SnapArcEndToObjects(list_db* db, gdi::DeviceContext& dc, const std::int32_t point[2], std::int32_t flag) {
  if (flag != 0) return;
  trcircle& arc = g_ed.NewArc;
  ArcEnd end{arc.centre, arc.r, cpoint{static_cast<double>(point[0]), static_cast<double>(point[1])}, arc.end};
  snap::Choice choice(end.p, snap::ApertureRadius(dc, point[0], point[1], kSnapPixels));
  auto consider = [&](const Object& o) {
    if (choice.outOfReach(snap::ObjectBox(o))) return;
    Candidate c;
    int meetings = 0;
    switch (o.kind) {
    case VXPL_SEGMENT: c = snap::NearestOnSegment(o.seg.s, end.p); break;
    case VXPL_POLYLINE: c = snap::NearestOnPolyline(*o.poly, end.p, KO_DIST_NEAREST); break;
    case VXPL_ELLIP: c = snap::NearestOnEllipse(o.ell.e, end.p); break;
    case VXPL_TRELLIP: c = snap::NearestOnEllArc(o.ellArc.e, end.p); break;
    case VXPL_CIRCLE:
      if (snap::NearCentre(end.p, o.circ.c.centre)) return;
      c = snap::NearestOnCircle(o.circ.c, end.p);
      break;
    case VXPL_ARC:
      if (snap::NearCentre(end.p, o.arc.arc.centre)) return;
      c = snap::NearestOnArc(o.arc.arc, end.p, &meetings);
      break;
    default: return;
    }
    if (!choice.admits(c.d)) return;
    const bool first = !choice.any;
    const bool nearest = choice.offer(c, snap::IsCurved(o.kind));
    // The first object is held as the best wherever it lies, but one beyond
    // the aperture turns nothing: the end must not point at a far object
    // when a nearer one later leaves the angle alone.
    if (first && !(o.kind == VXPL_ARC ? c.d < choice.r : c.d <= choice.r)) return;
    switch (o.kind) {
    case VXPL_SEGMENT:
    case VXPL_ELLIP:
    case VXPL_TRELLIP:
      if (nearest) end.angle = snap::Direction(end.c, c.q);
      break;
    case VXPL_POLYLINE:
      if (nearest) MeetPolyline(end, *o.poly, c.q);
      break;
    case VXPL_CIRCLE:
      if (nearest) MeetCircle(end, o.circ.c.centre, o.circ.c.r, nullptr, choice.r);
      break;
    case VXPL_ARC: {
      const trcircle& other = o.arc.arc;
      if (nearest) end.angle = snap::Direction(end.c, c.q);
      // Crossings count whether or not the arc is the nearest object; a
      // touching point met twice by the radial line must beat the best.
      if (meetings == 1) MeetCircle(end, other.centre, other.r, &other, choice.r);
      if (meetings == 2) MeetCircle(end, other.centre, other.r, &other, choice.bestDistance);
      break;
    }
    default: break;
    }
  };
  // Once a best is held only objects within R count: the index gives them
  // in the order of the walk, after the walk from the head to the first.
  Object o;
  const plotindex::Index* index = plotindex::For(db);
  if (!index) {
    snap::Walker walk(db, kArcEndKinds);
    while (walk.next(o)) consider(o);
  } else {
    const std::vector<plotindex::Entry>& all = index->entries();
    std::uint32_t k = 0;
    for (; k < all.size() && !choice.any; ++k)
      if ((kArcEndKinds & VXPL_KIND_BIT(all[k].kind)) && snap::Load(all[k].item, o)) consider(o);
    const double reach = (choice.r + 1e-6 * (1.0 + choice.r)) * (1.0 + 1e-9) + 1e-9;
    const xy_rect area{end.p.x - reach, end.p.y - reach, end.p.x + reach, end.p.y + reach};
    static std::vector<std::uint32_t> near; // the UI thread's, reused
    index->query(area, kArcEndKinds, k, near);
    for (std::uint32_t at : near)
      if (snap::Load(all[at].item, o)) consider(o);
  }
  if (choice.found()) arc.end = end.angle;
}
