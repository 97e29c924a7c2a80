#include "editor/interact/Privyazka.h"

#include <algorithm>
#include <cmath>

#include "editor/edit/PlotIndex.h"
#include "editor/edit/SnapCandidates.h"
#include "objects/quorn/quorn.h"

#include <vector>

namespace {

using snap::Candidate;
using snap::Object;

constexpr int kSnapPixels = 5;

constexpr std::uint32_t kCurveKinds = VXPL_KIND_BIT(VXPL_ARC) | VXPL_KIND_BIT(VXPL_TRELLIP);
constexpr std::uint32_t kClosedCurveKinds = VXPL_KIND_BIT(VXPL_CIRCLE) | VXPL_KIND_BIT(VXPL_ELLIP);
constexpr std::uint32_t kLineKinds = VXPL_KIND_BIT(VXPL_SEGMENT) | VXPL_KIND_BIT(VXPL_POLYLINE);

// The kinds a mode looks at: end and middle have nothing to offer on a full
// circle or ellipse.
std::uint32_t KindsOf(int mode) {
  if (mode == 2 || mode == 3) return kCurveKinds | kLineKinds;
  return kCurveKinds | kClosedCurveKinds | kLineKinds;
}

// Middle and centre modes take the object when the object itself lies within
// the aperture, wherever its middle or centre is: a click on a circle's
// outline gives its centre, a click near a side its middle. The candidate is
// ranked by the nearer of the object and the point it offers.
Candidate Reached(const cpoint& q, double toObject, const cpoint& p) {
  return Candidate{q, std::min(std::fabs(toObject), ko_dist_cpoints(&p, &q))};
}

// The candidate of an object in a mode; false when the mode passes it over.
bool ModeCandidate(int mode, const Object& o, const cpoint& p, Candidate& c) {
  switch (o.kind) {
  case VXPL_ARC: {
    const trcircle& a = o.arc.arc;
    if (mode == 1 || mode == 2) {
      // The cursor on an arc's centre is as near to one point of it as to any.
      if (snap::NearCentre(p, a.centre)) return false;
      c = mode == 1 ? snap::NearestOnArc(a, p) : snap::NearerArcEnd(a, p);
      return true;
    }
    const cpoint m = snap::ArcMiddle(a);
    const cpoint q = mode == 3 ? m : snap::CentreOrMiddle(a.centre, m, p).q;
    c = Reached(q, snap::NearestOnArc(a, p).d, p);
    return true;
  }
  case VXPL_TRELLIP: {
    const trellip& a = o.ellArc.e;
    if (mode == 1) c = snap::NearestOnEllArc(a, p);
    if (mode == 2) c = snap::NearerEllArcEnd(a, p);
    if (mode == 3 || mode == 4) {
      const cpoint m = snap::EllArcMiddle(a);
      const cpoint q = mode == 3 ? m : snap::CentreOrMiddle(a.e.centre, m, p).q;
      c = Reached(q, snap::NearestOnEllArc(a, p).d, p);
    }
    return true;
  }
  case VXPL_CIRCLE: {
    const circle& k = o.circ.c;
    if (mode == 1) {
      if (snap::NearCentre(p, k.centre)) return false;
      c = snap::NearestOnCircle(k, p);
      return true;
    }
    if (mode != 4) return false;
    c = Reached(k.centre, ko_deriv_circle_cpoint(&k, &p), p);
    return true;
  }
  case VXPL_ELLIP: {
    const ellip& e = o.ell.e;
    if (mode == 1) c = snap::NearestOnEllipse(e, p);
    else if (mode == 4) c = Reached(e.centre, snap::NearestOnEllipse(e, p).d, p);
    else return false;
    return true;
  }
  case VXPL_SEGMENT: {
    const segment& s = o.seg.s;
    if (mode == 1) c = snap::NearestOnSegment(s, p);
    else if (mode == 2) c = snap::NearerSegmentEnd(s, p);
    else c = Reached(snap::SegmentMiddle(s, p).q, snap::NearestOnSegment(s, p).d, p);
    return true;
  }
  case VXPL_POLYLINE:
    if (mode == 1 || mode == 2) c = snap::NearestOnPolyline(*o.poly, p, mode == 1 ? KO_DIST_NEAREST : KO_DIST_END);
    else c = snap::NearestEdgeMiddle(*o.poly, p);
    return true;
  default: return false;
  }
}

// The frame every mode shares: the aperture, one walk, the choice.
snap::Choice Choose(const list_db* db, gdi::DeviceContext& dc, std::int32_t x, std::int32_t y, int mode,
                    std::uint32_t kinds) {
  const cpoint p{static_cast<double>(x), static_cast<double>(y)};
  snap::Choice choice(p, snap::ApertureRadius(dc, x, y, kSnapPixels));
  Object o;
  Candidate c;
  const plotindex::Index* index = plotindex::For(db);
  if (!index) {
    snap::Walker walk(db, kinds);
    while (walk.next(o)) {
      // Once a best is held only objects within R can change the choice.
      if (choice.outOfReach(snap::ObjectBox(o))) continue;
      if (ModeCandidate(mode, o, p, c)) choice.offer(c, snap::IsCurved(o.kind));
    }
    return choice;
  }
  // The walk from the head as far as the first object the mode considers,
  // the provisional best wherever it lies.
  const std::vector<plotindex::Entry>& all = index->entries();
  std::uint32_t k = 0;
  for (; k < all.size() && !choice.any; ++k) {
    if (!(kinds & VXPL_KIND_BIT(all[k].kind)) || !snap::Load(all[k].item, o)) continue;
    if (ModeCandidate(mode, o, p, c)) choice.offer(c, snap::IsCurved(o.kind));
  }
  // Once a best is held only objects within R can change the choice: those
  // whose boxes reach the aperture, in the order of the walk.
  const double reach = (choice.r + 1e-6 * (1.0 + choice.r)) * (1.0 + 1e-9) + 1e-9;
  const xy_rect area{p.x - reach, p.y - reach, p.x + reach, p.y + reach};
  static std::vector<std::uint32_t> near; // the UI thread's, reused
  index->query(area, kinds, k, near);
  for (std::uint32_t at : near) {
    if (!snap::Load(all[at].item, o) || choice.outOfReach(snap::ObjectBox(o))) continue;
    if (ModeCandidate(mode, o, p, c)) choice.offer(c, snap::IsCurved(o.kind));
  }
  return choice;
}

void SnapPoint(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], int mode) {
  const snap::Choice choice = Choose(db, dc, point[0], point[1], mode, KindsOf(mode));
  if (choice.found()) snap::TruncateInto(choice.best, point);
}

} // namespace

void SnapToNearestPoint(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], std::int32_t) {
  SnapPoint(db, dc, point, 1);
}

void SnapToEndPoint(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], std::int32_t) {
  SnapPoint(db, dc, point, 2);
}

void SnapToMiddle(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], std::int32_t) {
  SnapPoint(db, dc, point, 3);
}

void SnapToCentre(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], std::int32_t) {
  SnapPoint(db, dc, point, 4);
}

void PickPolylinePoint(list_db* db, std::int32_t x, std::int32_t y, double out[2], std::int32_t mode,
                       gdi::DeviceContext& dc) {
  out[0] = x;
  out[1] = y;
  if (mode != 1 && mode != 2) return;
  // A vertex is tied to curves and polylines, never to plain segments.
  const snap::Choice choice = Choose(db, dc, x, y, mode, KindsOf(mode) & ~VXPL_KIND_BIT(VXPL_SEGMENT));
  if (!choice.found()) return;
  out[0] = choice.best.x;
  out[1] = choice.best.y;
}
