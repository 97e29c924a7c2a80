#include "editor/interact/Previews.h"

#include <algorithm>
#include <cmath>

#include "editor/interact/GridSnap.h"
#include "editor/edit/HitTests.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/EditorState.h"
#include "geometry/lumet.h"
#include "geometry/lumet_graph.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

// Ellipses and elliptic arcs are sampled every 10 world units.
constexpr double kEllipseStep = 10.0;

// The black cosmetic pen of one preview, made and deleted with it.
class PreviewPen {
public:
  explicit PreviewPen(gdi::DeviceContext& dc) : dc_(dc) {
    pen_ = gdi::create_pen(gdi::PenStyle::Solid, 0, gdi::rgb(0, 0, 0));
    old_ = dc_.select_object(pen_);
  }
  ~PreviewPen() {
    dc_.select_object(old_);
    gdi::delete_object(pen_);
  }
  PreviewPen(const PreviewPen&) = delete;
  PreviewPen& operator=(const PreviewPen&) = delete;

private:
  gdi::DeviceContext& dc_;
  gdi::GdiObject* pen_ = nullptr;
  gdi::GdiObject* old_ = nullptr;
};

// A point of the step, with whether it holds world units yet: the points a
// step keeps come in device pixels, and each is converted once.
struct StepPoint {
  std::int32_t v[2];
  bool world = false;
};

StepPoint Raw(const IntPoint& p) { return {{p.x, p.y}, false}; }

void ToWorld(gdi::DeviceContext& dc, StepPoint& p) {
  if (p.world) return;
  const gdi::Point w = dc.dp_to_lp(gdi::Point{p.v[0], p.v[1]});
  p = {{w.x, w.y}, true};
}

StepPoint World(gdi::DeviceContext& dc, const IntPoint& p) {
  StepPoint s = Raw(p);
  ToWorld(dc, s);
  return s;
}

void Assign(StepPoint& to, const std::int32_t from[2]) { to = {{from[0], from[1]}, true}; }

IntPoint Device(gdi::DeviceContext& dc, const std::int32_t w[2]) {
  const gdi::Point d = dc.lp_to_dp(gdi::Point{w[0], w[1]});
  return {d.x, d.y};
}

IntPoint Screen(MoveFrame& f, const std::int32_t w[2]) {
  IntPoint d = Device(f.dc, w);
  f.host.ClientToScreen(d.x, d.y);
  return d;
}

IntPoint WorldPoint(const std::int32_t w[2]) { return {w[0], w[1]}; }

cpoint Cp(const std::int32_t w[2]) { return {double(w[0]), double(w[1])}; }

void DrawSegment(gdi::DeviceContext& dc, cpoint a, cpoint b) {
  const segment s{a, b};
  ko_segment_draw(&s, &dc);
}

// The plus of pen 0's colour, 5 device pixels wide at the point.
void DrawCentreMarker(gdi::DeviceContext& dc, cpoint p) {
  marker_style ms{};
  ms.shape = 2;
  float rgb[3];
  GetPenColor(rgb, 0, &MainViewSettings);
  ms.color = color{rgb[0], rgb[1], rgb[2]};
  ms.size = LogicalLengthOfPixels(dc, p.x, p.y, 5);
  ko_styled_cpoint_draw(&p, &ms, &dc);
}

bool GridAll() { return g_ed.GridSnapMode == 2; }
bool GridAllOrOrigin() { return g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1; }

// The direction (sin, cos) from the centre to a point at distance d.
direct DirectionTo(cpoint centre, cpoint p, double d) { return {(p.y - centre.y) / d, (p.x - centre.x) / d}; }

} // namespace

// ---- windows, segments, connections, polylines ------------------------------------

void RectangleRubberBand(MoveFrame& f) {
  EditorState& e = g_ed;
  const bool shape = e.RectangleState == 2 || e.RectangleState == 5 || e.TextState == 11;
  StepPoint p = World(f.dc, e.CurrentPoint);
  StepPoint a = Raw(e.AnchorPoint);
  polyline* pl = ko_alloc_buffer_for_polyline(4);
  if (e.SnapMode > 0 && shape) {
    SnapByMode(f.dc, p.v);
    if (e.RubberBandState != 0) Assign(a, p.v);
  }
  if (GridAllOrOrigin() && shape && e.SnapMode <= 0) {
    RoundToGridKnot(p.v);
    if (e.RubberBandState != 0) Assign(a, p.v);
  }
  ToWorld(f.dc, a);
  e.RubberBandState = 0;
  {
    PreviewPen pen(f.dc);
    if (pl) {
      e.RubberRect = {double(p.v[0]), double(p.v[1]), double(a.v[0]), double(a.v[1])};
      ko_conv_xy_rect_to_polyline(pl, &e.RubberRect);
      ko_polyline_draw(pl, &f.dc);
      e.RubberRect = {double(p.v[0]), double(p.v[1]), double(f.W[0]), double(f.W[1])};
      ko_conv_xy_rect_to_polyline(pl, &e.RubberRect);
      ko_polyline_draw(pl, &f.dc);
      ko_free_buffer_for_polyline(pl);
    } else {
      e.RubberRect = {double(p.v[0]), double(p.v[1]), double(f.W[0]), double(f.W[1])};
    }
    if (!(shape && (GridAllOrOrigin() || e.SnapMode != 0))) ko_xy_rect_norm_view(&e.RubberRect);
    if (GridAll() && shape && e.SnapMode <= 0) RoundToGridKnot(f.W);
    if (e.SnapMode > 0 && shape) SnapByMode(f.dc, f.W);
    e.CursorPoint = Device(f.dc, f.W);
  }
}

namespace {

// The node edit: the picked polyline segment's ends joined to the cursor,
// or the neighbours of the node that follows the cursor.
void NodeEdit(MoveFrame& f, const StepPoint& a) {
  EditorState& e = g_ed;
  const cpoint* P = e.NodeNeighbourPoints;
  const double code = e.NodeNeighbourCount;
  const int c = (code == 0.0 || code == 1.0 || code == 2.0 || code == 3.0) ? static_cast<int>(code) : -1;
  std::int32_t h = 0;
  if (e.NodeEditStep == 0) {
    const segment test = (c == 1 || c == 3) ? segment{P[0], P[1]} : segment{P[1], P[2]};
    if (PointSegmentDistance(test, a.v[0], a.v[1], f.dc) != 0.0)
      h = SegmentEndHit(a.v[0], a.v[1], test.p1, test.p2, f.dc);
  }
  if (h == 3) {
    e.NodeEditKind = 4;
    return;
  }
  if (e.NodeEditStep == 0 && c >= 0) {
    struct Pairs {
      segment base, end1, end2;
    };
    const Pairs table[4] = {
        {{P[1], P[2]}, {P[0], P[2]}, {P[1], P[3]}}, // 0: an inner segment
        {{P[0], P[1]}, {P[0], P[1]}, {P[0], P[2]}}, // 1: the first segment
        {{P[1], P[2]}, {P[0], P[2]}, {P[1], P[2]}}, // 2: the last segment
        {{P[0], P[1]}, {P[0], P[1]}, {P[0], P[1]}}, // 3: the only segment
    };
    const Pairs& row = table[c];
    e.NodeSegment = row.base;
    e.NodeEditStep = 1;
    if (e.NodeEditMode == 1) {
      const std::int32_t end = SegmentEndHit(a.v[0], a.v[1], row.base.p1, row.base.p2, f.dc);
      if (end == 1) {
        e.NodeSegment = row.end1;
        e.NodeEditStep = 2;
      } else if (end == 2) {
        e.NodeSegment = row.end2;
        e.NodeEditStep = 3;
      } else {
        e.NodeEditStep = 0;
      }
    }
  }
  if (e.NodeEditStep == 0 || c < 0) return;
  const cpoint w = Cp(f.W), an = Cp(a.v);
  if (!((c == 1 || c == 3) && e.NodeEditStep == 2)) {
    DrawSegment(f.dc, e.NodeSegment.p1, w);
    DrawSegment(f.dc, e.NodeSegment.p1, an);
  }
  if (!((c == 2 || c == 3) && e.NodeEditStep == 3)) {
    DrawSegment(f.dc, e.NodeSegment.p2, w);
    DrawSegment(f.dc, e.NodeSegment.p2, an);
  }
  if (e.NodeEditKind == 4) e.NodeEditKind = 3;
}

} // namespace

void EditSegmentPreview(MoveFrame& f) {
  EditorState& e = g_ed;
  if (e.PenChangeState != 0) return;
  StepPoint p = World(f.dc, e.CurrentPoint);
  StepPoint a = Raw(e.AnchorPoint);
  if (GridAllOrOrigin() && e.RubberBandState != 2) {
    RoundToGridKnot(p.v);
    if (e.RubberBandState != 0) Assign(a, p.v);
  }
  if (e.SnapMode > 0) {
    SnapByMode(f.dc, p.v);
    if (e.RubberBandState == 1) {
      Assign(a, p.v);
      e.CursorPoint = WorldPoint(p.v);
      e.RubberBandState = 3;
    }
  }
  ToWorld(f.dc, a);
  if (e.RubberBandState == 1) e.RubberBandState = 0;
  if (e.RubberBandState == 3) e.RubberBandState = 2;
  PreviewPen pen(f.dc);
  if (e.NodeEditKind == 0) {
    if (e.RubberBandState == 2) e.CurrentPoint = Device(f.dc, p.v);
    DrawSegment(f.dc, Cp(p.v), Cp(f.W));
    DrawSegment(f.dc, Cp(p.v), Cp(a.v));
  } else {
    NodeEdit(f, a);
  }
}

void ConnectionPreview(MoveFrame& f) {
  EditorState& e = g_ed;
  const StepPoint p = World(f.dc, e.CurrentPoint);
  const StepPoint a = World(f.dc, e.AnchorPoint);
  f.host.SetCursorShape(MoveHost::Cross);
  {
    PreviewPen pen(f.dc);
    DrawSegment(f.dc, Cp(p.v), Cp(a.v));
    DrawSegment(f.dc, Cp(p.v), Cp(f.W));
  }
  e.FirstContactPoint = WorldPoint(p.v);
  e.CursorPoint = WorldPoint(f.W);
}

void PolylinePreview(MoveFrame& f) {
  EditorState& e = g_ed;
  const bool free = e.PolylineVertexMode == 0;
  StepPoint p = World(f.dc, e.CurrentPoint);
  StepPoint a = Raw(e.AnchorPoint);
  if (e.SnapMode > 0) {
    if (free) SnapByMode(f.dc, p.v);
    if (e.RubberBandState != 0) Assign(a, p.v);
  }
  if ((GridAll() || (e.GridSnapMode == -1 && e.PointCount == 1)) && free && e.SnapMode <= 0 &&
      (e.RubberBandState == 0 || e.RubberBandState == 1)) {
    RoundToGridKnot(p.v);
    if (e.RubberBandState != 0) Assign(a, p.v);
    if (e.GridSnapMode == -1) e.GridSnapMode = -2;
  }
  ToWorld(f.dc, a);
  if (e.RubberBandState == 1) e.RubberBandState = 0;
  if ((GridAll() || e.GridSnapMode == -3) && free && e.SnapMode <= 0) {
    RoundToGridKnot(f.W);
    if (e.RubberBandState == 0 || e.RubberBandState == 3) RoundToGridKnot(a.v);
  }
  if (e.SnapMode > 0 && free) {
    SnapByMode(f.dc, f.W);
    if (e.RubberBandState == 0) SnapByMode(f.dc, a.v);
  }
  f.host.SetCursorShape(MoveHost::Cross);
  {
    PreviewPen pen(f.dc);
    DrawSegment(f.dc, Cp(p.v), Cp(a.v));
    if (e.GridSnapMode != -3) DrawSegment(f.dc, Cp(p.v), Cp(f.W));
    e.FirstContactPoint = WorldPoint(p.v);
    e.CursorPoint = free ? Screen(f, p.v) : WorldPoint(f.W);
    if ((GridAll() || e.GridSnapMode == -2 || e.GridSnapMode == -3) && free) e.CurrentPoint = Device(f.dc, p.v);
    if (e.SnapMode > 0 && free) {
      e.CurrentPoint = Device(f.dc, p.v);
      // A connection or contour arming can leave this step with no vertex stored.
      if (e.PointCount > 0 && e.PointCount <= kPointBufferSize)
        e.PointBuffer[e.PointCount - 1] = cpoint{double(e.CurrentPoint.x), double(e.CurrentPoint.y)};
    }
    if (e.GridSnapMode == -3) e.GridSnapMode = -4;
  }
  if (e.RubberBandState == 2) e.RubberBandState = 3;
}

// ---- circles, arcs, ellipses ----------------------------------------------------

namespace {

// The radius step of a circle or an arc; `firstMove` tells the first move
// of the step by the state mouse down left.
void RadiusPreview(MoveFrame& f, bool firstMove, bool arc) {
  EditorState& e = g_ed;
  f.host.SetCursorShape(MoveHost::Cross);
  StepPoint p = World(f.dc, e.CurrentPoint);
  StepPoint a = Raw(e.AnchorPoint);
  circle& c = e.CirclePreview;
  if (GridAllOrOrigin() && e.SnapMode <= 0) {
    RoundToGridKnot(p.v);
    if (firstMove) {
      Assign(a, p.v);
      DrawCentreMarker(f.dc, Cp(p.v));
      if (e.SnapMode == 0) c.centre = Cp(p.v);
    }
  }
  if (e.SnapMode > 0) {
    SnapByMode(f.dc, p.v);
    if (firstMove) {
      Assign(a, p.v);
      DrawCentreMarker(f.dc, Cp(p.v));
      c.centre = Cp(p.v);
    }
  }
  ToWorld(f.dc, a);
  e.RubberBandState = 0;
  if (e.SnapMode == 0 && e.GridSnapMode == 0) c.centre = Cp(p.v);
  const cpoint an = Cp(a.v), w = Cp(f.W);
  {
    PreviewPen pen(f.dc);
    c.r = ko_dist_cpoints(&an, &c.centre);
    if (!(c.r > 0.0)) c.r = 0.001;
    ko_circle_draw(&c, &f.dc);
    c.r = ko_dist_cpoints(&w, &c.centre);
    if (!(c.r > 0.0)) c.r = 0.001;
    ko_circle_draw(&c, &f.dc);
  }
  if (!arc) {
    e.FirstContactPoint = WorldPoint(p.v);
    e.CursorPoint = WorldPoint(f.W);
  }
}

} // namespace

void CirclePreviewMove(MoveFrame& f) { RadiusPreview(f, g_ed.RubberBandState != 0, false); }

void ArcRadiusPreview(MoveFrame& f) { RadiusPreview(f, g_ed.RubberBandState == 2, true); }

void ArcEndPreview(MoveFrame& f) {
  EditorState& e = g_ed;
  StepPoint p = World(f.dc, e.CurrentPoint);
  StepPoint a = World(f.dc, e.AnchorPoint);
  circle& ac = e.ArcCircle;
  trcircle& arc = e.ArcPreview;
  if (e.RubberBandState == 1) {
    PreviewPen pen(f.dc);
    ko_circle_draw(&ac, &f.dc);
    std::int32_t q[2] = {p.v[0], p.v[1]};
    bool snapped = false;
    if (GridAll() && e.SnapMode <= 0) {
      RoundToGridKnot(a.v);
      q[0] = a.v[0];
      q[1] = a.v[1];
      snapped = true;
    }
    if (e.SnapMode > 0) {
      SnapByMode(f.dc, q);
      snapped = true;
    }
    if (snapped) {
      const cpoint qc = Cp(q);
      double r = ko_dist_cpoints(&qc, &ac.centre);
      if (std::fabs(r) < 0.0001) r = e.GridWorldStep.x;
      ac.r = r;
      const vect v{qc.x - ac.centre.x, qc.y - ac.centre.y};
      direct d;
      ko_vect_dir(&d, &v);
      cpoint on;
      ko_conv_cirpar_to_cpoint(&on, &ac, ko_angle_by_direct(&d));
      q[0] = TruncToInt32(on.x);
      q[1] = TruncToInt32(on.y);
      e.CursorPoint = Screen(f, q);
      f.host.SetCursorPos(e.CursorPoint.x, e.CursorPoint.y);
      Assign(a, q);
    }
    if (ac.r == 0.0) ac.r = e.GridWorldStep.x != 0.0 ? e.GridWorldStep.x : 1.0 / 0.001;
    const direct start{(q[1] - ac.centre.y) / ac.r, (q[0] - ac.centre.x) / ac.r};
    arc = trcircle{ac.centre, ac.r, ko_angle_by_direct(&start), ko_angle_by_direct(&start)};
    ko_trcircle_draw(&arc, &f.dc);
    e.PreviewArcShown = 1;
  }
  PreviewPen pen(f.dc);
  // The arc leaves the picture only if it is on it: after a move onto the
  // centre drew none, the next move has nothing to take off.
  if (e.PreviewArcShown) ko_trcircle_draw(&arc, &f.dc);
  e.PreviewArcShown = 0;
  const cpoint centre = arc.centre;
  if (std::fabs(f.W[0] - centre.x) > 0.0001 || std::fabs(f.W[1] - centre.y) > 0.0001) {
    std::int32_t c[2] = {f.W[0], f.W[1]};
    const double d = std::hypot(f.W[0] - centre.x, f.W[1] - centre.y);
    direct sk = DirectionTo(centre, Cp(f.W), d);
    if (e.SnapMode > 0) {
      SnapByMode(f.dc, c);
      sk = DirectionTo(centre, Cp(c), arc.r);
    }
    sk.sin = std::clamp(sk.sin, -1.0, 1.0);
    sk.cos = std::clamp(sk.cos, -1.0, 1.0);
    const cpoint cc = Cp(c);
    cirpar t = 0;
    arc.end = ko_conv_cpoint_to_cirpar(&t, reinterpret_cast<const circle*>(&arc), &cc) ? t : ko_angle_by_direct(&sk);
    ko_trcircle_draw(&arc, &f.dc);
    e.PreviewArcShown = 1;
  }
  e.RubberBandState = 0;
}

namespace {

// The first semi-axis through A: its length, its direction ((0, 1) when it
// has none) and the diameter.
void SetFirstAxis(const std::int32_t A[2]) {
  EditorState& e = g_ed;
  ellip& r1 = e.EllipseR1;
  const cpoint pa = Cp(A);
  r1.a = ko_dist_cpoints(&pa, &r1.centre);
  r1.axis = r1.a == 0.0 ? direct{0.0, 1.0} : DirectionTo(r1.centre, pa, r1.a);
  e.EllipseAxisSegment = segment{{2 * r1.centre.x - pa.x, 2 * r1.centre.y - pa.y}, pa};
}

} // namespace

void EllipseFirstAxisPreview(MoveFrame& f) {
  EditorState& e = g_ed;
  f.host.SetCursorShape(MoveHost::Cross);
  StepPoint p = World(f.dc, e.CurrentPoint);
  StepPoint a = Raw(e.AnchorPoint);
  ellip& r1 = e.EllipseR1;
  const std::int32_t rbs = e.RubberBandState;
  if ((GridAll() && (rbs == 0 || rbs == 1 || rbs == 2)) || (e.GridSnapMode == -1 && e.SnapMode == 0)) {
    RoundToGridKnot(p.v);
    if (rbs == 2) {
      Assign(a, p.v);
      DrawCentreMarker(f.dc, Cp(p.v));
    }
    if (e.SnapMode == 0) r1.centre = Cp(p.v);
  }
  if (e.SnapMode > 0) {
    SnapByMode(f.dc, p.v);
    if (rbs == 2) {
      Assign(a, p.v);
      DrawCentreMarker(f.dc, Cp(p.v));
    }
    r1.centre = Cp(p.v);
  }
  ToWorld(f.dc, a);
  if (e.GridSnapMode == 0 && e.SnapMode == 0) r1.centre = Cp(p.v);
  r1.b = 0.0;
  if (GridAll() && e.SnapMode <= 0) {
    if (rbs != 3) RoundToGridKnot(a.v);
    RoundToGridKnot(f.W);
  }
  if (e.SnapMode > 0) {
    SnapByMode(f.dc, a.v);
    SnapByMode(f.dc, f.W);
  }
  {
    PreviewPen pen(f.dc);
    SetFirstAxis(a.v);
    ko_segment_draw(&e.EllipseAxisSegment, &f.dc);
    SetFirstAxis(f.W);
    ko_segment_draw(&e.EllipseAxisSegment, &f.dc);
  }
  e.CursorPoint = Device(f.dc, f.W);
  e.RubberBandState = 0;
}

void EllipseSecondAxisPreview(MoveFrame& f) {
  EditorState& e = g_ed;
  StepPoint a = World(f.dc, e.AnchorPoint);
  const ellip& r1 = e.EllipseR1;
  const cpoint va{e.EllipsePreview.centre.x + e.EllipsePreview.a * r1.axis.cos,
                  e.EllipsePreview.centre.y + e.EllipsePreview.a * r1.axis.sin};
  {
    PreviewPen pen(f.dc);
    ko_segment_draw(&e.EllipseAxisSegment, &f.dc);
  }
  if (GridAll() && e.SnapMode <= 0) {
    if (e.RubberBandState != 3) RoundToGridKnot(a.v);
    RoundToGridKnot(f.W);
  }
  if (e.SnapMode > 0) {
    SnapByMode(f.dc, a.v);
    SnapByMode(f.dc, f.W);
  }
  {
    PreviewPen pen(f.dc);
    const cpoint centre = r1.centre, an = Cp(a.v), w = Cp(f.W);
    ko_set_ellip_c_va_vb(&e.EllipsePreview, &centre, &va, &an);
    ko_ellip_draw(&e.EllipsePreview, &f.dc, kEllipseStep);
    ko_set_ellip_c_va_vb(&e.EllipsePreview, &centre, &va, &w);
    ko_ellip_draw(&e.EllipsePreview, &f.dc, kEllipseStep);
  }
  e.RubberBandState = 0;
}

void EllArcEndPreview(MoveFrame& f) {
  EditorState& e = g_ed;
  StepPoint p = World(f.dc, e.CurrentPoint);
  StepPoint a = World(f.dc, e.AnchorPoint);
  trellip& arc = e.EllArcPreview;
  const ellip& whole = e.EllipsePreview;
  // A point ellipse has no parameter: the arc keeps the one it had.
  const auto param = [&](const std::int32_t pt[2], double& out) {
    const cpoint c = Cp(pt);
    ellpar t = 0;
    if (ko_conv_cpoint_to_ellpar(&t, &whole, &c)) out = t;
  };
  if (e.RubberBandState == 1) {
    {
      PreviewPen pen(f.dc);
      ko_ellip_draw(&whole, &f.dc, kEllipseStep);
    }
    arc = trellip{whole, 0.0, 0.0};
    DrawCentreMarker(f.dc, whole.centre);
    if (e.SnapMode > 0) SnapByMode(f.dc, p.v);
    param(p.v, arc.start);
    e.PreviewArcShown = 0;
  }
  if (e.SnapMode > 0) {
    SnapByMode(f.dc, a.v);
    SnapByMode(f.dc, f.W);
  }
  {
    PreviewPen pen(f.dc);
    param(a.v, arc.end);
    // The first move of the step draws no arc, so the second has none to
    // take off.
    if (e.RubberBandState == 0 && e.PreviewArcShown) ko_trellip_draw(&arc, &f.dc, kEllipseStep);
    param(f.W, arc.end);
    if (e.RubberBandState == 0) {
      ko_trellip_draw(&arc, &f.dc, kEllipseStep);
      e.PreviewArcShown = 1;
    }
  }
  e.RubberBandState = 0;
}
