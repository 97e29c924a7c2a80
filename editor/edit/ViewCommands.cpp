/*
 * Changes the shared view state in g_ed, MainViewSettings.rect and the two world rectangles;
 * painting is left to the caller. ZoomWindowView decides which rectangle a command works on:
 * ZoomWorldRect while a zoom window is shown, otherwise ViewWorldRect, which follows the sheet
 * rectangle. Zoom steps only count up after a check against the shown rectangle, while scrolling
 * moves the rectangle itself. Commands that disturb a running connection park it first, and a
 * scroll that ends after line steps brings it back.
 */
#include "editor/edit/ViewCommands.h"

#include <algorithm>
#include <cmath>

#include "editor/edit/Extents.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"

namespace {

// The view rectangle moves by whole sheet units; a value pushed beyond what
// 32 bits hold stays at the end of the range.
std::int32_t Clamp32(double v) {
  // Written as a negated comparison so that NaN also ends here; casting NaN or an out-of-range
  // double to an integer is undefined.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

const xy_rect& ShownRect() { return g_ed.ZoomWindowView == 1 ? ZoomWorldRect : ViewWorldRect; }

// The world rectangle must keep at least this size on each axis.
constexpr double kMinExtent = 1.0;

// Grows a short range evenly about its middle: 5.2 to 5.2 becomes 4.7 to 5.7.
void Widen(double& lo, double& hi) {
  if (hi - lo >= kMinExtent) return;
  const double mid = (lo + hi) / 2;
  lo = mid - kMinExtent / 2;
  hi = mid + kMinExtent / 2;
}

} // namespace

void ParkConnection() {
  // A second call must not overwrite the saved state with 0: state 2 parked twice is still saved
  // as 2.
  if (g_ed.ConnectionState == 0) return;
  g_ed.ConnectionStateSaved = g_ed.ConnectionState;
  g_ed.ConnectionState = 0;
}

void ArmZoomWindow() {
  g_ed.ZoomWindowArmed = 1;
  g_ed.ZoomWindowStarted = 0;
  ParkConnection();
}

void ShowWholeSheet() {
  g_ed.VScrollPos = 50;
  g_ed.HScrollPos = 0;
  g_ed.ZoomWindowArmed = 0;
  g_ed.ZoomWindowStarted = 0;
  g_ed.ZoomWindowView = 0;
  g_ed.ZoomOutCount = 0;
  g_ed.ZoomInCount = 0;
  std::int32_t* r = MainViewSettings.rect;
  switch (g_doc.DocumentKind) {
  case kDocDrawing:
  case kDocRouteGraph:
    r[0] = 0;
    r[1] = 0;
    r[2] = SheetFormat[2];
    r[3] = SheetFormat[3];
    RectMmToWorld(&ViewWorldRect, r);
    ParkConnection();
    break;
  case kDocHpgl:
    r[0] = 0;
    r[1] = 0;
    r[2] = 16800;
    r[3] = 11880;
    RectPlotterToWorld(&ViewWorldRect, r);
    break;
  case kDocGerber:
    r[0] = 0;
    r[1] = 0;
    r[2] = 16535;
    r[3] = 11693;
    UpdateViewWorldRect(kDocGerber);
    break;
  default: break;
  }
}

// The raised count is tried first and stored only if accepted, so a refused zoom leaves the
// counters and the connection untouched. ZoomIn works likewise; neither lowers the other's count.
bool ZoomOut() {
  if (!ZoomCountersChangeView(ShownRect(), g_ed.ZoomOutCount, g_ed.ZoomInCount, g_ed.ZoomOutCount + 1,
                              g_ed.ZoomInCount))
    return false;
  ++g_ed.ZoomOutCount;
  ParkConnection();
  return true;
}

bool ZoomIn() {
  if (!ZoomCountersChangeView(ShownRect(), g_ed.ZoomOutCount, g_ed.ZoomInCount, g_ed.ZoomOutCount,
                              g_ed.ZoomInCount + 1))
    return false;
  ++g_ed.ZoomInCount;
  ParkConnection();
  return true;
}

void ScrollView(bool horizontal, int k) {
  if (g_ed.ZoomWindowView != 0) {
    xy_rect& z = ZoomWorldRect;
    if (horizontal) {
      // Two percent of the width per step, computed once before either edge moves, so the window
      // keeps its size.
      const double shift = k * 0.02 * (z.x2 - z.x1);
      z.x1 += shift;
      z.x2 += shift;
    } else {
      const double shift = k * 0.02 * (z.y2 - z.y1);
      z.y1 -= shift;
      z.y2 -= shift;
    }
    return;
  }
  std::int32_t* r = MainViewSettings.rect;
  const bool plotUnits = g_doc.DocumentKind == kDocHpgl || g_doc.DocumentKind == kDocGerber;
  if (horizontal) {
    if (plotUnits) {
      // The sum is formed in double, so a large k cannot overflow before Clamp32 limits it.
      r[0] = Clamp32(double(r[0]) + 374.0 * k);
      r[2] = Clamp32(double(r[2]) + 374.0 * k);
    } else {
      // The fraction is dropped once per call: from 0, k = 6 gives 55, while six single steps give
      // 54.
      r[0] = Clamp32(std::trunc(r[0] + k * 9.2));
      r[2] = Clamp32(std::trunc(r[2] + k * 9.2));
    }
  } else {
    const double step = plotUnits ? 240.0 : 6.0;
    r[1] = Clamp32(double(r[1]) - step * k);
    r[3] = Clamp32(double(r[3]) - step * k);
  }
  UpdateViewWorldRect(g_doc.DocumentKind);
}

namespace {

bool Scroll(bool horizontal, int code, int& position, int min, int max) {
  std::int32_t& pos = horizontal ? g_ed.HScrollPos : g_ed.VScrollPos;
  // Refused before anything is parked; the horizontal bar lets these codes through, but they only
  // park.
  if (!horizontal && (code == kScrollPageUp || code == kScrollPageDown || code == kScrollTop ||
                      code == kScrollBottom))
    return false;
  const int delivered = position;
  if (horizontal) {
    if (g_ed.ConnectionState == 1 || g_ed.ConnectionState == 2) ParkConnection();
  } else {
    ParkConnection();
  }
  bool repaint = false;
  switch (code) {
  case kScrollLineUp:
  case kScrollLineDown:
    ScrollView(horizontal, code == kScrollLineUp ? -1 : 1);
    // Recording the position now makes the following kScrollEnd see no distance, so the step isn't
    // applied twice.
    pos = delivered;
    repaint = true;
    if (g_ed.ConnectionStateSaved != 0) g_ed.ScrollResumePending = 1;
    break;
  case kScrollEnd: {
    // Tracking codes leave pos alone, so a drag from 10 to 14 arrives here as 4 steps at once.
    const int d = delivered - pos;
    if (d != 0) {
      ScrollView(horizontal, d);
      repaint = true;
    }
    pos = delivered;
    if (g_ed.ConnectionStateSaved != 0 && g_ed.ScrollResumePending == 1) {
      g_ed.ConnectionState = g_ed.ConnectionStateSaved;
      g_ed.ConnectionStateSaved = 0;
      g_ed.ScrollResumePending = 0;
    }
    // The bar wraps at its ends, so the view scrolls on without limit.
    if (pos == max) {
      // With the default range, a thumb ending at 50 is sent to 0, and pos goes with it so the
      // next drag is measured from there.
      position = min;
      pos = 0;
    } else if (pos == min) {
      position = max;
      pos = 50;
    }
    break;
  }
  default: break;
  }
  return repaint;
}

} // namespace

bool ScrollHorizontal(int code, int& position, int min, int max) { return Scroll(true, code, position, min, max); }

bool ScrollVertical(int code, int& position, int min, int max) { return Scroll(false, code, position, min, max); }

bool ShowAllEntities(list_db* db, gdi::DeviceContext& dc) {
  // Worked on as a copy, so a failed extents call leaves the current zoom window as it was.
  xy_rect r = ZoomWorldRect;
  if (!GetPlotDbExtents(&r, db, dc)) return false;
  Widen(r.x1, r.x2);
  Widen(r.y1, r.y2);
  ZoomWorldRect = r;
  ParkConnection();
  g_ed.VScrollPos = 50;
  g_ed.HScrollPos = 0;
  g_ed.ZoomOutCount = 0;
  g_ed.ZoomInCount = 0;
  g_ed.ZoomWindowStarted = 1;
  // From here on ShownRect and ScrollView use ZoomWorldRect instead of the sheet view.
  g_ed.ZoomWindowView = 1;
  g_ed.ZoomWindowArmed = 0;
  return true;
}
