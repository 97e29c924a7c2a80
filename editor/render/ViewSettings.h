// The main window's view: the view rectangle in the sheet unit of the
// document kind, the eight output pens and the plotter flag, the sheet, the
// world rectangles, the 16-colour table and the one view mapping that paint,
// mouse move, previews, snapping, picking and printing all use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/lumet.h"

// A pen of the output pen table.
struct PenEntry {
  std::uint32_t flag;  // read in pen 0 only: 1 while the photoplotter set is chosen
  float width;         // millimetres
  float rgb[3];        // red, green, blue in 0..1 (the layout of a colour record)
};
static_assert(sizeof(PenEntry) == 20);

struct ViewSettings {
  std::int32_t rect[4];    // x1, y1, x2, y2 in the sheet unit of the document kind
  PenEntry pens[8];
  std::int32_t PlotterMode; // 1 plotter (own widths and pen colours), 0 photoplotter
};
static_assert(sizeof(ViewSettings) == 16 + 8 * 20 + 4);
static_assert(offsetof(ViewSettings, pens) == 16);
static_assert(offsetof(ViewSettings, PlotterMode) == 176);

extern ViewSettings MainViewSettings;
extern ViewSettings PreviewViewSettings;
extern std::int32_t SheetFormat[4]; // millimetres
extern xy_rect ViewWorldRect;       // micrometres
extern xy_rect ZoomWorldRect;       // micrometres
extern std::int32_t ViewportSize[2];

// The defaults the main window sets when it is created: the 420 x 297 mm view,
// the eight pens, the plotter set.
void SetDefaultViewSettings(ViewSettings& vs);
// Chooses the plotter (1) or photoplotter (0) pen set; pen 0's flag word
// always holds the inverse of PlotterMode.
void SetPlotterMode(ViewSettings& vs, std::int32_t plotter);

void RectPlotterToWorld(xy_rect* out, const std::int32_t in[4]);
void RectMmToWorld(xy_rect* out, const std::int32_t in[4]);
// ViewWorldRect from the view rectangle by the rule of the document kind.
void UpdateViewWorldRect(std::int32_t documentKind);

// 16 standard colours as 0x00BBGGRR values.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
// The table index of one of the 16 colours; -1 for any other colour.
int ColorToIndex16(COLORREF c);
// The colour of index 0..15; black for any other index.
COLORREF IndexToColor16(int index);

// A pen number outside 0..7 reads pen 0.
float GetPenWidth(int pen, const ViewSettings* vs);
float* GetPenColor(float out[3], int pen, const ViewSettings* vs);

// ---- the view mapping ---------------------------------------------------------
// Sizes of the main window that enter the mapping: client W x Hc, tool bar
// height T, status bar height S, horizontal scroll bar height H, vertical
// scroll bar width V.
struct ClientGeometry {
  std::int32_t W = 0, Hc = 0, T = 0, S = 0, H = 0, V = 0;
};

struct ZoomState {
  std::int32_t ZoomWindowView = 0, ZoomWindowArmed = 0, ZoomWindowStarted = 0;
  std::int32_t ZoomOutCount = 0, ZoomInCount = 0;
};

// The mapping a paint sets: logical units are world micrometres, y grows
// upwards, one scale on both axes (the window extent of one axis is widened so
// the rectangle fits the viewport whole). Every computed mapping applies.
struct ViewMapping {
  bool applies = false;
  bool zoomView = false;
  std::int32_t windowExt[2] = {0, 0};
  std::int32_t windowOrg[2] = {0, 0};
  std::int32_t viewportExt[2] = {0, 0};
  std::int32_t viewportOrg[2] = {0, 0};
  std::int32_t paintClientRect[4] = {0, 0, 0, 0};
};

// The paint's choice: the zoom-window view when ZoomWindowView is 1 and a
// zoom window is armed or started; the whole-sheet view otherwise (also while
// a zoom window is being drawn over the whole sheet).
ViewMapping ComputeViewMapping(const ClientGeometry& g, const ZoomState& z, const xy_rect& viewWorld,
                               const xy_rect& zoomWorld);
// The mouse-move handler's and the printer's choice: by ZoomWindowView alone.
ViewMapping ComputeMoveMapping(const ClientGeometry& g, const ZoomState& z, const xy_rect& viewWorld,
                               const xy_rect& zoomWorld);
// A window extent scaled by the zoom counters: base x (n + 1) / (m + 1) in
// integers, truncated, kept within 1 .. 2^31 - 1. Zoom - (n) always shows
// more of the world and Zoom + (m) always less, as long as the extent can
// change at all.
std::int32_t ZoomedExtent(std::int32_t base, std::int32_t zoomOut, std::int32_t zoomIn);
// Whether going from the counters (zoomOut, zoomIn) to (nextOut, nextIn)
// changes the extents of the shown world rectangle in the direction the
// command says (larger for Zoom -, smaller for Zoom +) on both axes; false at
// the limits of the extent.
bool ZoomCountersChangeView(const xy_rect& shown, std::int32_t zoomOut, std::int32_t zoomIn, std::int32_t nextOut,
                            std::int32_t nextIn);
// Device point of a world point under a mapping (GDI's rounding).
void MapWorldToDevice(const ViewMapping& m, double wx, double wy, std::int32_t& dx, std::int32_t& dy);

namespace gdi {
class DeviceContext;
}

// The outline of a rectangle in plotter units, moved by the transform (null:
// none), with the pen selected in the device context. 0 when no polyline
// buffer could be had (nothing drawn), else 1.
int DrawRectOutline(const std::int32_t rect[4], const ctrans* t, gdi::DeviceContext& dc);

// Sets the paint's view mapping on the main window's device context from the
// zoom state of the editor and the world rectangles, and records
// PaintClientRect and ViewportSize. Always sets a mapping (true).
bool ApplyViewMapping(gdi::DeviceContext& dc, const ClientGeometry& g);
// The same choice the mouse-move handler and printing make (ZoomWindowView alone).
void ApplyMoveMapping(gdi::DeviceContext& dc, const ClientGeometry& g);
