#include "editor/render/PaintCycle.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "editor/document/RoutedTraces.h"
#include "editor/exchange/Rbmp.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/KeptPicture.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "geometry/lumet.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

// The device rectangle the grid covers, whatever the window's size.
constexpr std::int32_t kGridWidth = 1500;
constexpr std::int32_t kGridHeight = 1000;
constexpr gdi::ColorRef kGridColor = gdi::rgb(255, 255, 0);

struct GridRun {
  bool vertical;  // lines of constant x
  double origin;  // logical coordinate of the line through the origin
  double step;    // logical step, positive
  int direction;  // +1 towards larger coordinates, -1 towards smaller
  double limit;   // the run stops after the first line at or beyond it
  double behind;  // the surface's edge on the other side of the origin
  double from;    // the lines' other coordinate at their start and end
  double to;
};

// Device column (vertical lines) or row (horizontal lines) of a logical
// coordinate, as the line primitive will round it.
std::int32_t DeviceIndex(const gdi::DeviceContext& dc, bool vertical, double v) {
  const std::int32_t iv = TruncToInt32(v);
  const gdi::Point p = dc.lp_to_dp(vertical ? gdi::Point{iv, 0} : gdi::Point{0, iv});
  return vertical ? p.x : p.y;
}

void DrawGridLine(gdi::DeviceContext& dc, const GridRun& r, double v) {
  const std::int32_t iv = TruncToInt32(v);
  if (r.vertical) {
    dc.move_to(iv, TruncToInt32(r.from));
    dc.line_to(iv, TruncToInt32(r.to));
  } else {
    dc.move_to(TruncToInt32(r.from), iv);
    dc.line_to(TruncToInt32(r.to), iv);
  }
}

// One run of lines from the line through the origin outwards. Lines that the
// rounding puts on the column (row) of the line before are left out, lines
// wholly behind the surface are skipped, and a run whose lines lie closer
// than a pixel is painted as the band its lines would fill: the picture is
// the same and the work stays bounded at any step and any scroll position.
void DrawGridRun(gdi::DeviceContext& dc, const GridRun& r) {
  const double span = (r.limit - r.origin) * r.direction; // > 0 when the limit lies ahead
  // Index of the first line at or beyond the limit: the run's last line.
  const double last = span <= 0 ? 0 : std::ceil(span / r.step);
  const double behind = (r.behind - r.origin) * r.direction;
  const double first = behind > 0 ? std::min(last, std::floor(behind / r.step)) : 0;
  double ox, oy, dx, dy;
  dc.logical_to_device(r.vertical ? r.origin : 0.0, r.vertical ? 0.0 : r.origin, &ox, &oy);
  dc.logical_to_device(r.vertical ? r.origin + r.step : 0.0, r.vertical ? 0.0 : r.origin + r.step, &dx, &dy);
  const double pixelsPerStep = r.vertical ? std::fabs(dx - ox) : std::fabs(dy - oy);
  if (pixelsPerStep < 1.0) {
    // Lines closer than a pixel leave no column between them unpainted: the
    // run is one yellow band over the columns (rows) it covers.
    const std::int32_t a = DeviceIndex(dc, r.vertical, r.origin + r.direction * first * r.step);
    const std::int32_t b = DeviceIndex(dc, r.vertical, r.origin + r.direction * last * r.step);
    // Columns far off the surface show nothing; keep to a margin around it.
    const std::int32_t lo = -2, hi = (r.vertical ? kGridWidth : kGridHeight) + 2;
    const std::int32_t from = std::clamp(std::min(a, b), lo, hi);
    const std::int32_t to = std::clamp(std::max(a, b), lo, hi);
    const std::int32_t across0 = DeviceIndex(dc, !r.vertical, r.from);
    const std::int32_t across1 = DeviceIndex(dc, !r.vertical, r.to);
    auto corner = [&](std::int32_t along, std::int32_t across) {
      return dc.dp_to_lp(r.vertical ? gdi::Point{along, across} : gdi::Point{across, along});
    };
    const gdi::Point band[4] = {corner(from, across0), corner(to, across0), corner(to, across1),
                                corner(from, across1)};
    gdi::GdiObject* brush = gdi::create_solid_brush(kGridColor);
    gdi::GdiObject* old = dc.select_object(brush);
    dc.polygon(band, 4);
    dc.select_object(old);
    gdi::delete_object(brush);
    return;
  }
  std::int64_t lastColumn = INT64_MIN;
  for (double i = first; i <= last; i += 1.0) {
    const double v = r.origin + r.direction * i * r.step;
    const std::int32_t col = DeviceIndex(dc, r.vertical, v);
    if (col != lastColumn) {
      DrawGridLine(dc, r, v);
      lastColumn = col;
    }
  }
}

} // namespace

void DrawGrid(gdi::DeviceContext& dc) {
  if (g_ed.GridVisible != 1 || g_ed.NodeEditMode != 0 || g_ed.DeleteState != 0 || g_ed.DelConnectionState != 0)
    return;
  const double s = g_ed.GridStep / 0.001;
  g_ed.GridWorldStep = vect{s, std::fabs(s)};
  if (!(std::fabs(s) > 0.0) || !std::isfinite(s)) return;
  gdi::GdiObject* pen = gdi::create_pen(gdi::PenStyle::Solid, 0, kGridColor);
  gdi::GdiObject* old = dc.select_object(pen);
  const gdi::Point A = dc.dp_to_lp(gdi::Point{0, kGridHeight});
  const gdi::Point O = dc.dp_to_lp(dc.lp_to_dp(gdi::Point{0, 0}));
  const gdi::Point E = dc.dp_to_lp(gdi::Point{kGridWidth, 0});
  const double step = std::fabs(s);
  DrawGridRun(dc, GridRun{true, double(O.x), step, +1, double(E.x), double(A.x), double(A.y), double(E.y)});
  DrawGridRun(dc, GridRun{false, double(O.y), step, +1, double(E.y), double(A.y), double(A.x), double(E.x)});
  DrawGridRun(dc, GridRun{true, double(O.x), step, -1, double(A.x), double(E.x), double(A.y), double(E.y)});
  DrawGridRun(dc, GridRun{false, double(O.y), step, -1, double(A.y), double(E.y), double(A.x), double(E.x)});
  dc.select_object(old);
  gdi::delete_object(pen);
}

namespace {

bool DrawWorldFrame(gdi::DeviceContext& dc, const xy_rect& r) {
  polyline* pl = ko_alloc_buffer_for_polyline(4);
  if (!pl) return false;
  ko_conv_xy_rect_to_polyline(pl, &r);
  ko_polyline_draw(pl, &dc);
  ko_free_buffer_for_polyline(pl);
  return true;
}

} // namespace

bool DrawSheetFrame(gdi::DeviceContext& dc) {
  switch (g_doc.DocumentKind) {
  case kDocDrawing: {
    xy_rect r;
    if (g_doc.PlotDb) RectMmToWorld(&r, SheetFormat);
    else r = ViewWorldRect;
    DrawWorldFrame(dc, r);
    return true;
  }
  case kDocHpgl: {
    const std::int32_t a3[4] = {0, 0, 16800, 11880};
    for (int i = 0; i < 4; ++i) SheetFormat[i] = a3[i];
    return DrawRectOutline(SheetFormat, nullptr, dc) != 0;
  }
  case kDocGerber: {
    const std::int32_t a3[4] = {0, 0, 16535, 11693};
    for (int i = 0; i < 4; ++i) SheetFormat[i] = a3[i];
    DrawWorldFrame(dc, xy_rect{a3[0] * 25.4, a3[1] * 25.4, a3[2] * 25.4, a3[3] * 25.4});
    return true;
  }
  default: return true; // the routing graph draws its axes instead
  }
}

bool CommandKeepsCursor() {
  return g_ed.PlacingState != 0 || g_ed.SaveBlocState == 3 || g_ed.ConnectionState != 0 ||
         g_ed.ConnectionStateSaved != 0 || g_ed.ContourState != 0 || g_ed.CircleState != 0 || g_ed.ArcState != 0 ||
         g_ed.TextState != 0 || g_ed.EllipseState != 0 || g_ed.EllArcState != 0;
}

PaintCompletions g_paintCompletions;

namespace {
std::uint64_t g_finalRedraws = 0;
} // namespace

std::uint64_t FinalRedrawCount() { return g_finalRedraws; }

namespace {

// What the grid and the sheet frame were drawn from: a block that changes
// it leaves under the drawing a grid and frame that the kept picture, drawn
// from the state after the blocks, would not show.
std::vector<double> UnderlayState() {
  return {double(g_ed.GridVisible), g_ed.GridStep, double(g_ed.NodeEditMode), double(g_ed.DeleteState),
          double(g_ed.DelConnectionState), double(g_doc.DocumentKind), double(SheetFormat[0]), double(SheetFormat[1]),
          double(SheetFormat[2]), double(SheetFormat[3]), ViewWorldRect.x1, ViewWorldRect.y1, ViewWorldRect.x2,
          ViewWorldRect.y2, g_doc.PlotDb ? 1.0 : 0.0};
}

} // namespace

bool PaintEndsAfterEditBlock(const PaintContext& pc) {
  return g_ed.EditStep != -1 && (pc.editCompleted != 0 || (g_ed.EditStep != 0 && g_ed.PickFound == 0));
}

void RunPaintCycle(gdi::DeviceContext& dc, const ClientGeometry& g, PaintHost& host, PaintKeeping* keeping) {
  g_ed.CurrentLineType = host.LineTypeIndex();
  PaintContext pc{dc, host, 0};
  const gdi::MapMode previous = dc.map_mode();
  ApplyViewMapping(dc, g);
  DrawGrid(dc);
  // A frame that cannot be drawn is left out; the user's work stays open.
  DrawSheetFrame(dc);
  const std::uint64_t drawnBeforeBlocks = keeping ? keeping->surface.drawn() : 0;
  const std::vector<double> underlay = keeping ? UnderlayState() : std::vector<double>{};
  bool endedEarly = false;
  for (int i = 0; g_paintCompletions.blocks && i < kCompletionBlockCount; ++i) {
    const CompletionBlock& b = g_paintCompletions.blocks[i];
    if (b.runs()) b.run(pc);
    if (i == kEditBlockIndex && PaintEndsAfterEditBlock(pc)) {
      endedEarly = true;
      break;
    }
  }
  if (!endedEarly) {
    ++g_finalRedraws;
    // The routed traces stay in sight while a command armed since the last
    // write holds them out of the drawing; drawn first, where the drawing's
    // own would be, so the picture is the same either way. The kept picture
    // holds them among its underlay, so it is painted whole when they come
    // or go.
    list_db* traces = RoutedTracesApart(g_doc.PlotDb);
    const std::pair<bool, std::uint64_t> tracesNow{traces != nullptr, RoutedTracesApartChanges()};
    static std::pair<bool, std::uint64_t> keptTraces{false, 0};
    // The kept picture holds grid, frame and drawing; what a block drew
    // under the drawing, or a grid or frame a block changed after they were
    // drawn, it does not hold, so such a paint draws everything.
    if (keeping && KeptPicture::Enabled() && keeping->surface.drawn() == drawnBeforeBlocks &&
        UnderlayState() == underlay) {
      if (tracesNow != keptTraces) keeping->picture.forget();
      keptTraces = tracesNow;
      keeping->picture.paint(dc, keeping->surface, g_doc.PlotDb, &MainViewSettings, [&dc, traces] {
        DrawGrid(dc);
        DrawSheetFrame(dc);
        if (traces) DrawPlotDb(traces, dc, &MainViewSettings);
      });
    } else {
      if (traces) DrawPlotDb(traces, dc, &MainViewSettings);
      DrawPlotDb(g_doc.PlotDb, dc, &MainViewSettings);
    }
    if (g_paintCompletions.afterRedraw) g_paintCompletions.afterRedraw(dc);
    if (!CommandKeepsCursor()) host.SetArrowCursor();
  }
  dc.set_map_mode(previous);
  if (g_ed.TracingImageLoaded == 1) BackgroundBitmap.Draw(dc);
}
