/*
 * Checks the arithmetic that turns a drawing sheet in world units into pixels of the client area,
 * along with the pen and colour tables and the sheet rectangles it starts from. ComputeViewMapping
 * gets the client geometry, zoom state and both rectangles as arguments, so its cases need no
 * window. MapWorldToDevice then carries a world point through the result. The last test feeds the
 * same cases to ApplyViewMapping, which reads globals instead, and compares the recorded device
 * context with the pure mapping. Those globals have to be set before the call.
 */
#include "editor/render/ViewSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(ShellViewSettings, DefaultsPensAndColours) {
  ViewSettings vs{};
  SetDefaultViewSettings(vs);
  EXPECT_EQ(vs.rect[2], 420);
  EXPECT_EQ(vs.rect[3], 297);
  EXPECT_EQ(vs.PlotterMode, 1);
  EXPECT_EQ(vs.pens[0].flag, 0u);
  EXPECT_FLOAT_EQ(GetPenWidth(5, &vs), 3.0f);
  EXPECT_FLOAT_EQ(GetPenWidth(8, &vs), 0.3f);
  // Pen numbers 8 and -1 both give the 0.3 width instead of reading outside the pen table.
  EXPECT_FLOAT_EQ(GetPenWidth(-1, &vs), 0.3f);
  float c[3];
  GetPenColor(c, 3, &vs);
  EXPECT_EQ(c[0], 0.0f);
  EXPECT_EQ(c[1], 1.0f);
  EXPECT_EQ(c[2], 1.0f);
  // The array still holds cyan from pen 3, so a call that left it untouched would sum to 2, not 0.
  GetPenColor(c, 99, &vs); // pen 0: black
  EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);
  SetPlotterMode(vs, 0);
  EXPECT_EQ(vs.pens[0].flag, 1u);
  // This palette is separate from the pen colours: index 3 is RGB(128, 128, 0) here, while pen 3
  // is cyan. A colour with no exact match gives -1, not the nearest index.
  EXPECT_EQ(ColorToIndex16(RGB(128, 128, 0)), 3);
  EXPECT_EQ(IndexToColor16(12), RGB(0, 0, 255));
  EXPECT_EQ(ColorToIndex16(RGB(1, 2, 3)), -1);
}

TEST(ShellViewSettings, SheetRectanglesInWorldUnits) {
  const std::int32_t mm[4] = {0, 0, 420, 297};
  const std::int32_t plot[4] = {0, 0, 16800, 11880};
  xy_rect a, b;
  // Both describe one sheet: 420 mm times 1000 and 16800 plotter units times 25 each give 420000
  // world units.
  RectMmToWorld(&a, mm);
  RectPlotterToWorld(&b, plot);
  EXPECT_DOUBLE_EQ(a.x2, 420000.0);
  EXPECT_DOUBLE_EQ(a.y2, 297000.0);
  EXPECT_DOUBLE_EQ(b.x2, 420000.0);
  EXPECT_DOUBLE_EQ(b.y2, 297000.0);
  MainViewSettings.rect[0] = 0;
  MainViewSettings.rect[1] = 0;
  MainViewSettings.rect[2] = 16535;
  MainViewSettings.rect[3] = 11693;
  // Here a settings unit counts 25.4 world units: 16535 * 25.4 = 419989.0 and 11693 * 25.4 =
  // 297002.2, hence not quite the round sheet size.
  UpdateViewWorldRect(-1);
  EXPECT_NEAR(ViewWorldRect.x2, 419989.0, 1e-6);
  EXPECT_NEAR(ViewWorldRect.y2, 297002.2, 1e-6);
}

// W 1000, Hc 700, tool bar 36, status bar 20, scroll bars 16 and 20.
constexpr ClientGeometry kClient{1000, 700, 36, 20, 16, 20};
constexpr xy_rect kSheet{0, 0, 420000, 297000};
constexpr xy_rect kZoom{100000, 50000, 200000, 150000};

TEST(ShellViewMapping, PinnedExtentsOriginsAndCorners) {
  struct Case {
    const char* what;
    ZoomState zoom;
    // Window values are in world units, viewport values in pixels. Widening is by the viewport's
    // shape: 297000 * 970 / 618 = 466165.
    std::int32_t wext[2], worg[2], vext[2], vorg[2];
    double wx, wy;
    std::int32_t dx, dy;
  } cases[] = {
      // One scale on both axes: the sheet's height fills the viewport and
      // its window extent is widened to the viewport's shape.
      {"whole sheet, lower left", {0, 0, 0, 0, 0}, {466165, 297000}, {0, 148500}, {970, -618}, {0, 350}, 0, 0, 0, 659},
      {"whole sheet, upper right", {0, 0, 0, 0, 0}, {466165, 297000}, {0, 148500}, {970, -618}, {0, 350}, 420000, 297000, 874, 41},
      {"zoom window, centre", {1, 0, 1, 0, 0}, {156958, 100000}, {150000, 100000}, {970, -618}, {490, 350}, 150000, 100000, 490, 350},
      {"zoom view ended, whole sheet", {1, 0, 0, 0, 0}, {466165, 297000}, {0, 148500}, {970, -618}, {0, 350}, 0, 0, 0, 659},
      {"zoom out 2 and in 1", {0, 0, 0, 2, 1}, {699247, 445500}, {0, 148500}, {970, -618}, {0, 350}, 0, 0, 0, 556},
      {"zoom out 2", {0, 0, 0, 2, 0}, {1398495, 891000}, {0, 148500}, {970, -618}, {0, 350}, 0, 0, 0, 453},
      {"zoom out 1 and in 1", {0, 0, 0, 1, 1}, {466165, 297000}, {0, 148500}, {970, -618}, {0, 350}, 0, 0, 0, 659},
      {"zoom in 3", {0, 0, 0, 0, 3}, {116541, 74250}, {0, 148500}, {970, -618}, {0, 350}, 105000, 148500, 874, 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewMapping m = ComputeViewMapping(kClient, c.zoom, kSheet, kZoom);
    ASSERT_TRUE(m.applies);
    EXPECT_EQ(m.windowExt[0], c.wext[0]);
    EXPECT_EQ(m.windowExt[1], c.wext[1]);
    EXPECT_EQ(m.windowOrg[0], c.worg[0]);
    EXPECT_EQ(m.windowOrg[1], c.worg[1]);
    EXPECT_EQ(m.viewportExt[0], c.vext[0]);
    EXPECT_EQ(m.viewportExt[1], c.vext[1]);
    EXPECT_EQ(m.viewportOrg[0], c.vorg[0]);
    EXPECT_EQ(m.viewportOrg[1], c.vorg[1]);
    EXPECT_EQ(m.paintClientRect[1], 36);
    // A circle is round: the two scales agree to the rounding of one unit.
    const double sx = double(m.viewportExt[0]) / m.windowExt[0];
    // The viewport height is negative because world y grows upwards and pixels grow downwards; the
    // sign is turned to compare sizes.
    const double sy = -double(m.viewportExt[1]) / m.windowExt[1];
    EXPECT_NEAR(sx / sy, 1.0, 1.0 / std::min(m.windowExt[0], m.windowExt[1]));
    std::int32_t dx, dy;
    // For the sheet's lower left, y is 350 + 148500 * 618 / 297000 = 659; for its upper right, x
    // is 420000 * 970 / 466165, rounded to 874.
    MapWorldToDevice(m, c.wx, c.wy, dx, dy);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
}

TEST(ShellViewMapping, WholeSheetWhileAZoomWindowIsDrawnFromTheSheet) {
  for (ZoomState z : {ZoomState{0, 1, 0, 0, 0}, ZoomState{0, 0, 1, 0, 0}, ZoomState{1, 0, 0, 0, 0}}) {
    ViewMapping m = ComputeViewMapping(kClient, z, kSheet, kZoom);
    EXPECT_TRUE(m.applies);
    EXPECT_FALSE(m.zoomView);
    EXPECT_EQ(m.windowExt[0], 466165);
  }
  // The mouse-move handler chooses by the zoom view alone.
  EXPECT_FALSE(ComputeMoveMapping(kClient, {0, 1, 0, 0, 0}, kSheet, kZoom).zoomView);
  // The same state gave the whole sheet above: painting also needs the third flag, the move
  // mapping does not.
  EXPECT_TRUE(ComputeMoveMapping(kClient, {1, 0, 0, 0, 0}, kSheet, kZoom).zoomView);
}

TEST(ShellViewMapping, ZoomCountersMoveTheViewTheWayTheySay) {
  // Zoom - always shows more of the world, Zoom + always less, from every
  // pair of counters; the pure counters keep their factors.
  for (std::int32_t base : {420000, 297000, 102, 2}) {
    for (int n = 0; n <= 40; ++n) {
      for (int m = 0; m <= 40; ++m) {
        SCOPED_TRACE(testing::Message() << base << " n " << n << " m " << m);
        const std::int32_t e = ZoomedExtent(base, n, m);
        // The extent is base * (n + 1) / (m + 1) in whole units. Large bases change at every step
        // up to 40, but small ones round to equal values, so only the direction and the minimum of
        // 1 can be required.
        if (base >= 100000) {
          EXPECT_GT(ZoomedExtent(base, n + 1, m), e);
          EXPECT_LT(ZoomedExtent(base, n, m + 1), e);
        } else {
          EXPECT_GE(ZoomedExtent(base, n + 1, m), e);
          EXPECT_LE(ZoomedExtent(base, n, m + 1), e);
          EXPECT_GE(e, 1);
        }
      }
    }
  }
  EXPECT_EQ(ZoomedExtent(420000, 1, 0), 840000);
  EXPECT_EQ(ZoomedExtent(420000, 0, 1), 210000);
  EXPECT_EQ(ZoomedExtent(420000, 1, 1), 420000);
  EXPECT_EQ(ZoomedExtent(420000, 0, 3), 105000);
  // Six times the base would be 12000000000, so the result stops at the largest 32-bit value.
  EXPECT_EQ(ZoomedExtent(2000000000, 5, 0), 2147483647);
  // The handlers' guard: a step that cannot change the extent is refused.
  EXPECT_TRUE(ZoomCountersChangeView(kSheet, 0, 0, 1, 0));
  EXPECT_TRUE(ZoomCountersChangeView(kSheet, 3, 0, 3, 1));
  // An extent of 2 divided by 3 or by 4 ends at the minimum of 1, so the step changes nothing.
  EXPECT_FALSE(ZoomCountersChangeView(xy_rect{0, 0, 2, 2}, 0, 2, 0, 3));
  // Doubling 2e9 would pass the 32-bit limit, so this step is refused too.
  EXPECT_FALSE(ZoomCountersChangeView(xy_rect{0, 0, 2e9, 2e9}, 0, 0, 1, 0));
}

TEST(ShellViewMapping, FlatRectangleKeepsAMinimumExtent) {
  // The flat rectangle keeps its width; its height of at least one unit is
  // widened to the viewport's shape.
  ViewMapping m = ComputeViewMapping(kClient, {1, 0, 1, 0, 0}, kSheet, xy_rect{0, 5, 100, 5});
  // One unit of height would need a width of only 2, so the width rules: 100 * 618 / 970 rounds to
  // 64.
  EXPECT_EQ(m.windowExt[0], 100);
  EXPECT_EQ(m.windowExt[1], 64);
  m = ComputeViewMapping(kClient, {1, 0, 1, 0, 0}, kSheet, xy_rect{0, 0, std::nan(""), 0});
  // A width that is not a number falls back to the minimum; the height of 1 then widens it to 970
  // / 618, rounded to 2.
  EXPECT_EQ(m.windowExt[0], 2);
  EXPECT_EQ(m.windowExt[1], 1);
}

} // namespace

#include "editor/state/EditorState.h"
#include "platform/gdi/recording_device_context.h"

namespace {

TEST(ShellViewMapping, DeviceContextGetsTheSameMapping) {
  struct Case {
    ZoomState zoom;
  } cases[] = {{{0, 0, 0, 0, 0}}, {{1, 0, 1, 0, 0}}, {{0, 0, 0, 2, 1}}, {{1, 0, 1, 0, 3}}};
  // UpdateViewWorldRect in an earlier test leaves a slightly different sheet in this global, which
  // would shift the extents compared below.
  ViewWorldRect = kSheet;
  ZoomWorldRect = kZoom;
  for (const Case& c : cases) {
    ResetEditorState();
    g_ed.ZoomWindowView = c.zoom.ZoomWindowView;
    g_ed.ZoomWindowArmed = c.zoom.ZoomWindowArmed;
    g_ed.ZoomWindowStarted = c.zoom.ZoomWindowStarted;
    g_ed.ZoomOutCount = c.zoom.ZoomOutCount;
    g_ed.ZoomInCount = c.zoom.ZoomInCount;
    gdi::RecordingDeviceContext dc;
    ASSERT_TRUE(ApplyViewMapping(dc, kClient));
    const ViewMapping m = ComputeViewMapping(kClient, c.zoom, kSheet, kZoom);
    EXPECT_EQ(dc.map_mode(), gdi::MapMode::Anisotropic);
    EXPECT_EQ(dc.window_ext().cx, m.windowExt[0]);
    EXPECT_EQ(dc.window_ext().cy, m.windowExt[1]);
    EXPECT_EQ(dc.viewport_ext().cx, m.viewportExt[0]);
    EXPECT_EQ(dc.viewport_ext().cy, m.viewportExt[1]);
    EXPECT_EQ(dc.window_org().x, m.windowOrg[0]);
    EXPECT_EQ(dc.viewport_org().x, m.viewportOrg[0]);
    EXPECT_EQ(dc.viewport_org().y, m.viewportOrg[1]);
    EXPECT_EQ(ViewportSize[0], 970);
    // Sheet corners land where the pure mapping puts them.
    const gdi::Point p = dc.lp_to_dp(gdi::Point{420000, 297000});
    // The context's own conversion and MapWorldToDevice must round alike, or clicks and painted
    // lines would differ by a pixel.
    std::int32_t dx, dy;
    MapWorldToDevice(m, 420000, 297000, dx, dy);
    EXPECT_EQ(p.x, dx);
    EXPECT_EQ(p.y, dy);
  }
  // Drops the zoom view and the three zoom-in steps of the last case, which would otherwise shrink
  // the extent.
  ResetEditorState();
  g_ed.ZoomWindowArmed = 1; // a zoom window drawn over the whole sheet
  gdi::RecordingDeviceContext dc;
  EXPECT_TRUE(ApplyViewMapping(dc, kClient));
  // ZoomWorldRect still holds the zoom rectangle, so 466165 rather than 156958 shows that the
  // sheet was chosen.
  EXPECT_EQ(dc.window_ext().cx, 466165);
  ResetEditorState();
}

} // namespace
