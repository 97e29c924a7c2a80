#include "editor/render/ViewSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ViewSettings MainViewSettings{};
ViewSettings PreviewViewSettings{};
std::int32_t SheetFormat[4] = {0, 0, 0, 0};
xy_rect ViewWorldRect{};
xy_rect ZoomWorldRect{};
std::int32_t ViewportSize[2] = {0, 0};

namespace {

struct DefaultPen {
  float width;
  float r, g, b;
};
constexpr DefaultPen kDefaultPens[8] = {
    {0.3f, 0, 0, 0}, {1.4f, 0, 0, 1}, {0.64f, 0, 1, 0}, {0.28f, 0, 1, 1},
    {1.0f, 1, 0, 0}, {3.0f, 1, 0, 1}, {1.0f, 1, 1, 0}, {1.0f, 0, 0, 0},
};

constexpr COLORREF kColors16[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),     RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

const PenEntry& PenOrZero(int pen, const ViewSettings* vs) { return vs->pens[(pen < 0 || pen > 7) ? 0 : pen]; }

// A world length as a window extent: truncated, at least one unit, at most
// what 32 bits hold, so a flat or a huge rectangle still gives a mapping.
std::int32_t ExtentOf(double length) {
  if (!std::isfinite(length)) return 1;
  const double t = std::trunc(std::fabs(length));
  if (t < 1.0) return 1;
  if (t > 2147483647.0) return 2147483647;
  return static_cast<std::int32_t>(t);
}

// One scale on both axes: the extent of the axis that would be drawn larger
// is widened until the rectangle fits the viewport whole, so a circle stays
// round and the rectangle keeps its place (left or centre) on the other axis.
void FitIsotropic(std::int32_t windowExt[2], const std::int32_t viewportExt[2]) {
  const double vx = std::fabs(double(viewportExt[0]));
  const double vy = std::fabs(double(viewportExt[1]));
  if (!(vx > 0) || !(vy > 0)) return;
  const double wx = windowExt[0], wy = windowExt[1];
  if (wx * vy >= wy * vx) windowExt[1] = ExtentOf(std::floor(wx * vy / vx + 0.5));
  else windowExt[0] = ExtentOf(std::floor(wy * vx / vy + 0.5));
}

// A world coordinate as a window origin: truncated and held to what 32 bits
// hold, so far (or non-finite) extents still give a mapping.
std::int32_t OriginOf(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

ViewMapping Compute(const ClientGeometry& g, const ZoomState& z, const xy_rect& r, bool zoomView) {
  ViewMapping m;
  m.applies = true;
  m.zoomView = zoomView;
  m.paintClientRect[0] = 0;
  m.paintClientRect[1] = g.T;
  m.paintClientRect[2] = g.W;
  m.paintClientRect[3] = g.Hc;
  const double width = ko_xy_rect_width(&r);
  const double height = ko_xy_rect_height(&r);
  m.windowExt[0] = ExtentOf(width);
  m.windowExt[1] = ExtentOf(height);
  m.viewportExt[0] = g.W - g.V - 10;
  m.viewportExt[1] = g.T - g.Hc + g.S + g.H + 10; // negative: world y grows upwards
  FitIsotropic(m.windowExt, m.viewportExt);
  m.viewportOrg[0] = 0;
  m.viewportOrg[1] = g.T;
  if (zoomView) {
    m.viewportOrg[0] += (g.W - g.V) / 2;
    m.viewportOrg[1] += (g.Hc - g.S - g.T - g.H) / 2;
    m.windowOrg[0] = OriginOf(r.x1 + 0.5 * width);
    m.windowOrg[1] = OriginOf(r.y2 - 0.5 * height);
  } else {
    m.viewportOrg[1] += (g.Hc - g.S - g.T - g.H) / 2;
    m.windowOrg[0] = OriginOf(r.x1);
    m.windowOrg[1] = OriginOf(r.y1 + 0.5 * height);
  }
  m.windowExt[0] = ZoomedExtent(m.windowExt[0], z.ZoomOutCount, z.ZoomInCount);
  m.windowExt[1] = ZoomedExtent(m.windowExt[1], z.ZoomOutCount, z.ZoomInCount);
  return m;
}

} // namespace

void SetDefaultViewSettings(ViewSettings& vs) {
  vs.rect[0] = 0;
  vs.rect[1] = 0;
  vs.rect[2] = 420;
  vs.rect[3] = 297;
  for (int i = 0; i < 8; ++i) {
    vs.pens[i].flag = 0;
    vs.pens[i].width = kDefaultPens[i].width;
    vs.pens[i].rgb[0] = kDefaultPens[i].r;
    vs.pens[i].rgb[1] = kDefaultPens[i].g;
    vs.pens[i].rgb[2] = kDefaultPens[i].b;
  }
  vs.PlotterMode = 1;
}

void SetPlotterMode(ViewSettings& vs, std::int32_t plotter) {
  vs.PlotterMode = plotter ? 1 : 0;
  vs.pens[0].flag = plotter ? 0u : 1u;
}

void RectPlotterToWorld(xy_rect* out, const std::int32_t in[4]) {
  out->x1 = ko_get_lunits(in[0], 2);
  out->y1 = ko_get_lunits(in[1], 2);
  out->x2 = ko_get_lunits(in[2], 2);
  out->y2 = ko_get_lunits(in[3], 2);
}

void RectMmToWorld(xy_rect* out, const std::int32_t in[4]) {
  out->x1 = ko_get_lunits(in[0], 1);
  out->y1 = ko_get_lunits(in[1], 1);
  out->x2 = ko_get_lunits(in[2], 1);
  out->y2 = ko_get_lunits(in[3], 1);
}

void UpdateViewWorldRect(std::int32_t documentKind) {
  const std::int32_t* r = MainViewSettings.rect;
  if (documentKind == 0) {
    RectPlotterToWorld(&ViewWorldRect, r);
  } else if (documentKind == -1) {
    ViewWorldRect = xy_rect{r[0] * 25.4, r[1] * 25.4, r[2] * 25.4, r[3] * 25.4};
  } else {
    RectMmToWorld(&ViewWorldRect, r);
  }
}

int ColorToIndex16(COLORREF c) {
  for (int i = 0; i < 16; ++i)
    if (kColors16[i] == c) return i;
  return -1;
}

COLORREF IndexToColor16(int index) { return index >= 0 && index < 16 ? kColors16[index] : kColors16[0]; }

float GetPenWidth(int pen, const ViewSettings* vs) { return PenOrZero(pen, vs).width; }

float* GetPenColor(float out[3], int pen, const ViewSettings* vs) {
  std::memcpy(out, PenOrZero(pen, vs).rgb, sizeof(float) * 3);
  return out;
}

ViewMapping ComputeViewMapping(const ClientGeometry& g, const ZoomState& z, const xy_rect& viewWorld,
                               const xy_rect& zoomWorld) {
  const bool windowOn = z.ZoomWindowArmed || z.ZoomWindowStarted;
  if (z.ZoomWindowView == 1 && windowOn) return Compute(g, z, zoomWorld, true);
  // Also while a zoom window is being drawn over the whole sheet: the sheet
  // stays where the mouse-move handler shows it.
  return Compute(g, z, viewWorld, false);
}

std::int32_t ZoomedExtent(std::int32_t base, std::int32_t zoomOut, std::int32_t zoomIn) {
  // Every Zoom - multiplies the shown world by (n + 1) / n, every Zoom + by
  // m / (m + 1): one factor (n + 1) / (m + 1), so each command moves the view
  // the way it says whatever the other counter holds.
  const std::int64_t n = std::max<std::int32_t>(zoomOut, 0);
  const std::int64_t m = std::max<std::int32_t>(zoomIn, 0);
  std::int64_t e = static_cast<std::int64_t>(base) * (n + 1) / (m + 1);
  if (e < 1) e = 1;
  if (e > 2147483647) e = 2147483647;
  return static_cast<std::int32_t>(e);
}

bool ZoomCountersChangeView(const xy_rect& shown, std::int32_t zoomOut, std::int32_t zoomIn, std::int32_t nextOut,
                            std::int32_t nextIn) {
  const double lengths[2] = {ko_xy_rect_width(&shown), ko_xy_rect_height(&shown)};
  const bool out = nextOut > zoomOut;
  for (double length : lengths) {
    const std::int64_t base = ExtentOf(length);
    const std::int64_t now = base * (std::int64_t(zoomOut) + 1) / (std::int64_t(zoomIn) + 1);
    const std::int64_t next = base * (std::int64_t(nextOut) + 1) / (std::int64_t(nextIn) + 1);
    if (out ? (next <= now || next > 2147483647) : (next >= now || next < 1)) return false;
  }
  return true;
}

int DrawRectOutline(const std::int32_t rect[4], const ctrans* t, gdi::DeviceContext& dc) {
  polyline* pl = ko_alloc_buffer_for_polyline(4);
  if (!pl) return 0;
  xy_rect world, moved;
  RectPlotterToWorld(&world, rect);
  ko_xy_rect_ctrans(&moved, &world, t);
  ko_conv_xy_rect_to_polyline(pl, &moved);
  ko_polyline_draw(pl, &dc);
  ko_free_buffer_for_polyline(pl);
  return 1;
}

ViewMapping ComputeMoveMapping(const ClientGeometry& g, const ZoomState& z, const xy_rect& viewWorld,
                               const xy_rect& zoomWorld) {
  return z.ZoomWindowView == 1 ? Compute(g, z, zoomWorld, true) : Compute(g, z, viewWorld, false);
}

void MapWorldToDevice(const ViewMapping& m, double wx, double wy, std::int32_t& dx, std::int32_t& dy) {
  auto map = [](double v, std::int32_t worg, std::int32_t wext, std::int32_t vext, std::int32_t vorg) {
    if (wext == 0) return vorg;
    return OriginOf(std::floor((v - worg) * vext / wext + vorg + 0.5));
  };
  dx = map(wx, m.windowOrg[0], m.windowExt[0], m.viewportExt[0], m.viewportOrg[0]);
  dy = map(wy, m.windowOrg[1], m.windowExt[1], m.viewportExt[1], m.viewportOrg[1]);
}
