// The completions of the polylines, rectangles, circles, arcs, ellipses and
// elliptic arcs: the entity built from what the mouse handlers left, stored
// and committed. The rubber bands need no erasing: the paint starts from a
// blank buffer and the final redraw shows the committed drawing.
#include "editor/commands/CompleteDraw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/document/Dump.h"
#include "editor/interact/GridSnap.h"
#include "editor/interact/Privyazka.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "platform/gdi/device_context.h"

namespace complete {

// While empty it refuses nothing; StoreEntity tests that it is set before calling it.
std::function<bool()> g_refuseStore;

entity_header NewHeader(PaintHost& host) {
  entity_header h{};
  h.pen = host.CurrentPenIndex();
  h.line_type = g_ed.CurrentLineType;
  // The pen width comes in millimetres and is stored a thousand times larger, so 0.5 becomes 500.
  h.width = host.CurrentWidthMm() * 1000.0;
  h.mark = 1;
  if (g_doc.ModelRegime == 1) {
    h.grouped = 1;
    h.role = 3;
  }
  return h;
}

void DeviceToLogical(gdi::DeviceContext& dc, IntPoint p, std::int32_t out[2]) {
  const gdi::Point l = dc.dp_to_lp(gdi::Point{p.x, p.y});
  out[0] = l.x;
  out[1] = l.y;
}

// Other modes, zero and negative ones included, leave the point unchanged, so callers need not
// test the mode first.
void SnapPoint(gdi::DeviceContext& dc, std::int32_t point[2]) {
  if (g_ed.SnapMode >= 1 && g_ed.SnapMode <= 4) SnapByMode(dc, point);
}

// Orders each axis on its own: (10,5)-(2,9) becomes (2,5)-(10,9).
void NormaliseRect(xy_rect& r) {
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
}

void TieWindow(gdi::DeviceContext& dc, xy_rect& r) {
  auto round = [&r](bool second) {
    double p[2] = {second ? r.x2 : r.x1, second ? r.y2 : r.y1};
    RoundToGridKnot(p);
    (second ? r.x2 : r.x1) = p[0];
    (second ? r.y2 : r.y1) = p[1];
  };
  if ((g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1) && g_ed.SnapMode <= 0) {
    // Tie 2 with SnapMode 0 rounds both corners, tie -1 with SnapMode 0 only the first, and tie 2
    // with a negative SnapMode only the second.
    if (g_ed.GridSnapMode == 2) round(true);
    if (g_ed.SnapMode == 0) round(false);
    NormaliseRect(r);
  }
  // Snapping can carry the second corner past the first, so the rectangle is put in order again
  // afterwards. CurrentPoint receives the snapped corner in logical units, not device units.
  if (g_ed.SnapMode >= 1 && g_ed.SnapMode <= 4) {
    std::int32_t p[2] = {std::int32_t(r.x2), std::int32_t(r.y2)};
    SnapPoint(dc, p);
    g_ed.CurrentPoint = IntPoint{p[0], p[1]};
    r.x2 = p[0];
    r.y2 = p[1];
    NormaliseRect(r);
  }
}

// The number is set in h before add runs, so add must copy h inside its own body; a copy made
// earlier would carry number 0.
bool StoreEntity(entity_header& h, const std::function<bool()>& add) {
  h.number = g_doc.EntityCount + 1;
  // A refusal by the test hook skips add altogether, so the drawing is not touched.
  const bool ok = !(g_refuseStore && g_refuseStore()) && add();
  if (!ok) {
    ShowCoreMessage("The new object could not be stored; the drawing is unchanged.");
    return false;
  }
  g_doc.EntityCount = h.number;
  return true;
}

} // namespace complete

using namespace complete;

namespace {

// A negative SnapMode is a snap suspended by Esc; the suspension ends with the command.
void ClearNegativeSnap() {
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
}

// Returns true only when the entity is in the drawing. The temporary block is freed here on
// success and refusal alike.
bool StorePolyline(entity_header& h, const std::vector<cpoint>& points, bool closed) {
  const auto n = static_cast<std::uint32_t>(points.size());
  const std::uint32_t size = vxpl_polyline_entity_size(n);
  // The vertices follow the header in one block sized by their count. The block is never smaller
  // than the struct itself, and calloc leaves unset fields zero.
  auto* e = static_cast<plot_polyline*>(std::calloc(1, size < sizeof(plot_polyline) ? sizeof(plot_polyline) : size));
  if (!e) return false;
  const bool ok = StoreEntity(h, [&] {
    e->h = h;
    e->pl.closed = closed ? 1 : 0;
    e->pl.n = n;
    std::memcpy(e->pl.p, points.data(), n * sizeof(cpoint));
    return vxpl_add_polyline(g_doc.PlotDb, e) != 0;
  });
  std::free(e);
  return ok;
}

// A point of a free polyline is tied to the grid by the tie in force and
// the vertices entered after Esc suspended it.
bool PolylinePointOnGrid(int i) {
  // Vertices before this index were entered before Esc. With tie -3 and the value 3, vertices 0, 1
  // and 2 are rounded; with a suspended object snap, a visible grid and another tie, the ones from
  // 3 on are.
  const int esc = g_ed.SuspendFromPoint;
  if (g_ed.SnapMode == 0 && g_ed.GridSnapMode == 2) return true;
  if (g_ed.SnapMode == 0 && g_ed.GridSnapMode == -1 && i == 0) return true;
  if (g_ed.SnapMode == 0 && g_ed.GridSnapMode == -3 && i < esc) return true;
  return g_ed.SnapMode < 0 && g_ed.GridVisible == 1 && g_ed.GridSnapMode != -3 && i >= esc &&
         esc <= g_ed.PointCount;
}

} // namespace

// Two separate steps share this function. In state 2 a pending vertex pick is resolved and the
// polyline stays open for more points; in states 3 and 6 it is built, stored and the command
// reset.
void CompletePolylines(PaintContext& pc) {
  gdi::DeviceContext& dc = pc.dc;
  // The vertex pick of the "nearest point" and "nearest end" polylines.
  if (g_ed.PolylineVertexMode >= 4 && g_ed.PolylineState == 2) {
    std::int32_t click[2];
    DeviceToLogical(dc, g_ed.CurrentPoint, click);
    // Modes from 4 up mean that a pick is waiting. Taking 3 off gives the mode handed to the
    // picker (4 becomes 1, 5 becomes 2) and keeps the next paint from picking again.
    g_ed.PolylineVertexMode -= 3;
    double picked[2] = {double(click[0]), double(click[1])};
    PickPolylinePoint(g_doc.PlotDb, click[0], click[1], picked, g_ed.PolylineVertexMode, dc);
    // The picked vertex replaces the click in logical units, which is why the building loop below
    // does not convert points of a non-free polyline.
    if (g_ed.PointCount >= 1) g_ed.PointBuffer[g_ed.PointCount - 1] = cpoint{picked[0], picked[1]};
    const gdi::Point d = dc.lp_to_dp(gdi::Point{std::int32_t(picked[0]), std::int32_t(picked[1])});
    g_ed.CurrentPoint = g_ed.FirstContactPoint = g_ed.AnchorPoint = IntPoint{d.x, d.y};
    int sx = d.x, sy = d.y;
    pc.host.ClientToScreen(sx, sy);
    pc.host.SetCursorScreenPos(sx, sy);
  }
  if (g_ed.PolylineState != 3 && g_ed.PolylineState != 6) return;

  const bool free = g_ed.PolylineVertexMode == 0;
  if (free && (g_ed.GridSnapMode == 2 || (g_ed.SnapMode >= 1 && g_ed.SnapMode <= 4))) {
    // The end of the last rubber edge follows the cursor; only the screen
    // shows it, the entity is built from the stored vertices.
    int cx = 0, cy = 0;
    if (pc.host.CursorClientPos(cx, cy)) {
      std::int32_t a[2];
      DeviceToLogical(dc, IntPoint{cx, cy}, a);
      if (g_ed.SnapMode <= 0) RoundToGridKnot(a);
      else SnapPoint(dc, a);
    }
    pc.host.SetCursorScreenPos(g_ed.CursorPoint.x, g_ed.CursorPoint.y);
  }

  if (g_ed.PointCount == 0) {
    CompactPlotDb();
  } else {
    std::vector<cpoint> points;
    // The entry at index PointCount is taken as well, so a count of 2 gives three vertices. The
    // cap keeps the index inside the buffer.
    const int last = g_ed.PointCount < kPointBufferSize ? g_ed.PointCount : kPointBufferSize - 1;
    for (int i = 0; i <= last; ++i) {
      const cpoint b = g_ed.PointBuffer[i];
      if (!free) {
        points.push_back(b);
        continue;
      }
      std::int32_t p[2];
      DeviceToLogical(dc, IntPoint{std::int32_t(b.x), std::int32_t(b.y)}, p);
      // Free vertices are still device points and are converted first. Snap and grid never both
      // act on one vertex, since PolylinePointOnGrid is false for a positive SnapMode.
      if (g_ed.SnapMode > 0) SnapPoint(dc, p);
      if (PolylinePointOnGrid(i)) RoundToGridKnot(p);
      points.push_back(cpoint{double(p[0]), double(p[1])});
    }
    entity_header h = NewHeader(pc.host);
    // State 6 asks for a closed polyline, but two points are stored as an open one.
    const bool closed = g_ed.PolylineState == 6 && points.size() >= 3;
    const bool stored = StorePolyline(h, points, closed);
    // Esc's index and tie -3 are reset only after the loop, because PolylinePointOnGrid reads both
    // for each vertex.
    g_ed.SuspendFromPoint = 0;
    if (g_ed.GridSnapMode == -3) g_ed.GridSnapMode = -1;
    if (stored) CommitPlotDb();
    pc.host.InvalidateClient();
  }
  // The command ends even when the store refused the entity, so a later paint does not try again.
  g_ed.PolylineState = 0;
  ClearNegativeSnap();
  g_ed.PolylineVertexMode = 0;
}

namespace {

void CompleteCircle(PaintContext& pc) {
  circle c = g_ed.ArcCircle;
  // Without a grid tie or snap the previewed circle is stored as it is. Otherwise the radius is
  // measured again from the unchanged centre to the adjusted point.
  if ((g_ed.GridSnapMode == 2 && g_ed.SnapMode <= 0) || g_ed.SnapMode > 0) {
    std::int32_t p[2];
    DeviceToLogical(pc.dc, g_ed.AnchorPoint, p);
    if (g_ed.SnapMode > 0) SnapPoint(pc.dc, p);
    else RoundToGridKnot(p);
    const double dx = p[0] - c.centre.x, dy = p[1] - c.centre.y;
    // The squared distance passes through single precision before the root: offsets 3 and 4 give
    // 25 and a radius of 5, while large radii keep about seven digits.
    c.r = std::sqrt(double(float(dx * dx + dy * dy)));
  }
  entity_header h = NewHeader(pc.host);
  const bool stored = StoreEntity(h, [&] {
    plot_circle e{};
    e.h = h;
    e.chord_angle = 1.0;
    e.c = c;
    return vxpl_add_circle(g_doc.PlotDb, &e) != 0;
  });
  ClearNegativeSnap();
  g_ed.CircleState = 0;
  if (stored) CommitPlotDb();
}

void CompleteArc(PaintContext& pc) {
  // The arc's end is the centre plus the radius at the end angle in radians: centre (100,0),
  // radius 50 and angle pi/2 give (100,50).
  if (g_ed.SnapMode > 0) {
    cpoint end{};
    const trcircle& a = g_ed.NewArc;
    end.x = a.centre.x + a.r * std::cos(a.end);
    end.y = a.centre.y + a.r * std::sin(a.end);
    const std::int32_t p[2] = {std::int32_t(end.x), std::int32_t(end.y)};
    g_ed.CurrentPoint = IntPoint{p[0], p[1]};
    SnapArcEndToObjects(g_doc.PlotDb, pc.dc, p, 0);
  }
  entity_header h = NewHeader(pc.host);
  const bool stored = StoreEntity(h, [&] {
    plot_arc e{};
    e.h = h;
    e.chord_angle = 1.0;
    e.arc = g_ed.NewArc;
    return vxpl_add_arc(g_doc.PlotDb, &e) != 0;
  });
  g_ed.ArcState = 0;
  ClearNegativeSnap();
  if (stored) CommitPlotDb();
}

void CompleteEllipse(PaintContext& pc) {
  entity_header h = NewHeader(pc.host);
  const bool stored = StoreEntity(h, [&] {
    plot_ellip e{};
    e.h = h;
    e.e = g_ed.EllipsePreview;
    return vxpl_add_ellip(g_doc.PlotDb, &e) != 0;
  });
  g_ed.EllipseState = 0;
  ClearNegativeSnap();
  if (stored) CommitPlotDb();
}

void CompleteEllArc(PaintContext& pc) {
  entity_header h = NewHeader(pc.host);
  const bool stored = StoreEntity(h, [&] {
    plot_trellip e{};
    e.h = h;
    e.e = g_ed.NewEllArc;
    return vxpl_add_trellip(g_doc.PlotDb, &e) != 0;
  });
  ClearNegativeSnap();
  // Both states are cleared, as EllipseState left at 5 with EllArcState 0 would make the next
  // paint store a full ellipse.
  g_ed.EllipseState = g_ed.EllArcState = 0;
  if (stored) CommitPlotDb();
}

void CompleteRectangle(PaintContext& pc) {
  xy_rect r = g_ed.WindowRect;
  TieWindow(pc.dc, r);
  // The first corner is repeated as the fifth point, so the outline meets itself even when state 3
  // stores it without the closed flag.
  const std::vector<cpoint> points = {{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y1}};
  entity_header h = NewHeader(pc.host);
  const bool stored = StorePolyline(h, points, g_ed.RectangleState == 6);
  g_ed.RectangleState = 0;
  ClearNegativeSnap();
  if (stored) CommitPlotDb();
}

} // namespace

// Each completion resets its own state, so a finished shape is stored once however often the
// window repaints.
void CompleteShapes(PaintContext& pc) {
  if (g_ed.CircleState == 3) CompleteCircle(pc);
  if (g_ed.ArcState == 5) CompleteArc(pc);
  // An elliptic arc in progress also uses EllipseState; the second test keeps its base ellipse
  // from being stored as an entity.
  if (g_ed.EllipseState == 5 && g_ed.EllArcState == 0) CompleteEllipse(pc);
  if (g_ed.EllArcState == 4) CompleteEllArc(pc);
  if (g_ed.RectangleState == 3 || g_ed.RectangleState == 6) CompleteRectangle(pc);
}
