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

// GDI's integer extent scaling: extent x numerator / denominator, truncated.
std::int32_t ScaleExt(std::int32_t ext, std::int32_t num, std::int32_t den) {
  if (den == 0) return ext;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(ext) * num / den);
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
  m.windowExt[0] = static_cast<std::int32_t>(std::trunc(width));
  m.windowExt[1] = static_cast<std::int32_t>(std::trunc(height));
  m.viewportExt[0] = g.W - g.V - 10;
  m.viewportExt[1] = g.T - g.Hc + g.S + g.H + 10; // negative: world y grows upwards
  m.viewportOrg[0] = 0;
  m.viewportOrg[1] = g.T;
  if (zoomView) {
    m.viewportOrg[0] += (g.W - g.V) / 2;
    m.viewportOrg[1] += (g.Hc - g.S - g.T - g.H) / 2;
    m.windowOrg[0] = static_cast<std::int32_t>(std::trunc(r.x1 + 0.5 * width));
    m.windowOrg[1] = static_cast<std::int32_t>(std::trunc(r.y2 - 0.5 * height));
  } else {
    m.viewportOrg[1] += (g.Hc - g.S - g.T - g.H) / 2;
    m.windowOrg[0] = static_cast<std::int32_t>(std::trunc(r.x1));
    m.windowOrg[1] = static_cast<std::int32_t>(std::trunc(r.y1 + 0.5 * height));
  }
  const std::int32_t n = z.ZoomOutCount, k = z.ZoomInCount;
  if (n >= 1) {
    m.windowExt[0] = ScaleExt(m.windowExt[0], n + 1, std::max(k, 1));
    m.windowExt[1] = ScaleExt(m.windowExt[1], n + 1, std::max(k, 1));
  }
  if (k >= 1) {
    m.windowExt[0] = ScaleExt(m.windowExt[0], std::max(n, 1), k + 1);
    m.windowExt[1] = ScaleExt(m.windowExt[1], std::max(n, 1), k + 1);
  }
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
  if (!windowOn) return Compute(g, z, viewWorld, false);
  return ViewMapping{}; // a zoom window being drawn from the whole-sheet view
}

ViewMapping ComputeMoveMapping(const ClientGeometry& g, const ZoomState& z, const xy_rect& viewWorld,
                               const xy_rect& zoomWorld) {
  return z.ZoomWindowView == 1 ? Compute(g, z, zoomWorld, true) : Compute(g, z, viewWorld, false);
}

void MapWorldToDevice(const ViewMapping& m, double wx, double wy, std::int32_t& dx, std::int32_t& dy) {
  auto map = [](double v, std::int32_t worg, std::int32_t wext, std::int32_t vext, std::int32_t vorg) {
    if (wext == 0) return vorg;
    return static_cast<std::int32_t>(std::floor((v - worg) * vext / wext + vorg + 0.5));
  };
  dx = map(wx, m.windowOrg[0], m.windowExt[0], m.viewportExt[0], m.viewportOrg[0]);
  dy = map(wy, m.windowOrg[1], m.windowExt[1], m.viewportExt[1], m.viewportOrg[1]);
}
