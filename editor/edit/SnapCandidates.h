// What each kind of drawing object offers to snapping and picking near a
// point P: its nearest point, nearer end, middle, centre, and the distance
// that ranks it. Object snapping, arc end snapping and the polyline vertex
// pick share these rules and the frame that chooses among the candidates.
#pragma once

#include <cstdint>

#include "objects/quorn/quorn.h"

namespace gdi {
class DeviceContext;
}

namespace snap {

// Below this a cursor counts as lying on a centre, and two distances as equal.
inline constexpr double kSameDistance = 1e-5;

// The pick aperture of k device pixels round a logical point: the logical
// length of the diagonal of a k by k pixel square, measured towards the
// device point k pixels left and k pixels down.
double ApertureRadius(const gdi::DeviceContext& dc, std::int32_t x, std::int32_t y, int k);

struct Candidate {
  cpoint q{};
  double d = 0.0;
};

// The polar angle of x seen from c, in -pi..pi.
double Direction(const cpoint& c, const cpoint& x);
// The line from c through p (the x axis through c when p lies on c).
line RadialLine(const cpoint& c, const cpoint& p);
bool NearCentre(const cpoint& p, const cpoint& c);

// Nearest point of a full circle or ellipse: the radial point through P.
Candidate NearestOnCircle(const circle& c, const cpoint& p);
Candidate NearestOnEllipse(const ellip& e, const cpoint& p);
// Nearest point of an arc or elliptic arc. `meetings` receives how often the
// radial line through P meets the arc itself (0, 1 or 2).
Candidate NearestOnArc(const trcircle& a, const cpoint& p, int* meetings = nullptr);
Candidate NearestOnEllArc(const trellip& a, const cpoint& p);
// The nearer end (the end point on a near tie).
Candidate NearerArcEnd(const trcircle& a, const cpoint& p);
Candidate NearerEllArcEnd(const trellip& a, const cpoint& p);
// The point where the bisecting ray meets the arc, or the chord's middle.
cpoint ArcMiddle(const trcircle& a);
cpoint EllArcMiddle(const trellip& a);
// Centre mode on an arc: its middle when strictly nearer than the centre.
Candidate CentreOrMiddle(const cpoint& centre, const cpoint& middle, const cpoint& p);
// Segments: foot point or nearer end; the nearer end (p1 only when strictly
// nearer); the middle.
Candidate NearestOnSegment(const segment& s, const cpoint& p);
Candidate NearerSegmentEnd(const segment& s, const cpoint& p);
Candidate SegmentMiddle(const segment& s, const cpoint& p);
// Polylines, over their open edges only; `pl` has at least two points.
// KO_DIST_NEAREST gives the nearest point, KO_DIST_END the nearest vertex.
Candidate NearestOnPolyline(const polyline& pl, const cpoint& p, std::uint32_t mode);
// The middle of the open edge nearest to P (the first on equal distance),
// ranked by P's distance to that edge.
Candidate NearestEdgeMiddle(const polyline& pl, const cpoint& p);

// The choice among candidates: the first object considered is the
// provisional best wherever it lies; a later one takes over only within R
// and when nearer, or, for the curved kinds, not farther.
struct Choice {
  cpoint p{};
  double r = 0.0;
  cpoint best{};
  double bestDistance = 0.0;
  bool any = false;

  Choice(const cpoint& point, double aperture) : p(point), r(aperture), best(point) {}
  // True when the candidate became the best so far.
  bool offer(const Candidate& c, bool curved);
  // True when a later object at distance d could still be taken.
  bool admits(double d) const { return !any || d <= r; }
  // True when a best is held and nothing inside `box` can be taken any more:
  // a box test that spares the geometry of far objects.
  bool outOfReach(const xy_rect& box) const;
  bool found() const { return any && bestDistance <= r; }
};

// One entity of the plot database copied out of the store. A polyline's
// points live in the walker's own buffer until the next call; the polyline
// is handed over open, its count cut to what the item holds.
struct Object {
  std::uint8_t kind = VXPL_DELETED;
  plot_arc arc{};
  plot_circle circ{};
  plot_ellip ell{};
  plot_segment seg{};
  plot_trellip ellArc{};
  const polyline* poly = nullptr;
};

// Walks the database from its head over the kinds of `kindMask`, skipping
// polylines of fewer than two points.
class Walker {
public:
  Walker(const list_db* db, std::uint32_t kindMask);
  bool next(Object& out);
  // The item the last object was copied from.
  obj_handle item() const { return item_; }

private:
  const list_db* db_;
  obj_handle cursor_;
  std::uint32_t mask_;
  obj_handle item_ = vx_null_handle();
};

// The object of one item, as the walker copies it; false for an item the
// walker passes over (another kind, a polyline of fewer than two points).
bool Load(obj_handle item, Object& out);

// The bounding box of the object's whole curve (a full circle for an arc,
// the full ellipse for an elliptic arc), which holds every candidate.
xy_rect ObjectBox(const Object& o);

bool IsCurved(std::uint8_t kind);

// The point truncated toward zero into `out`; false (out untouched) for a
// point that 32-bit integers cannot hold.
bool TruncateInto(const cpoint& q, std::int32_t out[2]);

} // namespace snap
