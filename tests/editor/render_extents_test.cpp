// Drawing extents: per kind, merged, deleted entities ignored, and the
// report of an empty database.
#include "editor/edit/Extents.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"

namespace {

void ExpectRect(const xy_rect& r, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(r.x1, x1, 1e-6);
  EXPECT_NEAR(r.y1, y1, 1e-6);
  EXPECT_NEAR(r.x2, x2, 1e-6);
  EXPECT_NEAR(r.y2, y2, 1e-6);
}

TEST(RenderExtents, EmptyOrDeletedOnlyLeavesTheRectangleAndSaysSo) {
  gdi::RecordingDeviceContext dc;
  xy_rect r{1, 2, 3, 4};
  EXPECT_FALSE(GetPlotDbExtents(&r, nullptr, dc));
  ScopedDb db;
  EXPECT_FALSE(GetPlotDbExtents(&r, db.db, dc));
  db.add(fx::Segment(fx::Header(), 0, 0, 5, 5));
  fx::DeleteHead(db.db);
  EXPECT_FALSE(GetPlotDbExtents(&r, db.db, dc));
  ExpectRect(r, 1, 2, 3, 4);
}

TEST(RenderExtents, KindsAndMerging) {
  gdi::RecordingDeviceContext dc;
  {
    ScopedDb db;
    db.add(fx::Segment(fx::Header(), 0, 0, 100, 0));
    xy_rect r{};
    ASSERT_TRUE(GetPlotDbExtents(&r, db.db, dc));
    ExpectRect(r, -1, -1, 101, 1); // a flat segment gets the 1 µm margin
  }
  {
    ScopedDb db;
    db.add(fx::Circle(fx::Header(), 0, 0, 10));
    db.addPolyline(fx::Polyline(fx::Header(), false, {{0, 0}, {50, 5}}));
    // A deleted entity far away counts for nothing.
    db.add(fx::Segment(fx::Header(), 1e9, 1e9, 2e9, 2e9));
    fx::DeleteHead(db.db);
    xy_rect r{};
    ASSERT_TRUE(GetPlotDbExtents(&r, db.db, dc));
    ExpectRect(r, -10, -10, 50, 10);
  }
  {
    ScopedDb db;
    db.add(fx::Ellipse(fx::Header(), 100, 100, 0.0, 1.0, 30, 20));
    db.add(fx::Arc(fx::Header(), 0, 0, 10, 0.0, 1.5707963267948966));
    xy_rect r{};
    ASSERT_TRUE(GetPlotDbExtents(&r, db.db, dc));
    ExpectRect(r, 0, 0, 130, 120);
  }
}

TEST(RenderExtents, StrokeTextTurnedNinetyDegrees) {
  StrokeFontScope font;
  ScopedDb db;
  fx::Buffer b = FaceText(fx::Header(), "AA", "Redarazi", 1000, 2000, 10);
  plot_text* e = b.as<plot_text>();
  e->font.lfOrientation = -900; // the string turned by 90 degrees
  e->t.dir = {1.0, 0.0};
  e->t.height = 10.0;
  db.addText(std::move(b));
  gdi::RecordingDeviceContext dc;
  xy_rect r{};
  ASSERT_TRUE(GetPlotDbExtents(&r, db.db, dc));
  // The text runs straight up from its origin, its height lying to the left.
  EXPECT_NEAR(r.y1, 2000, 1e-6);
  EXPECT_NEAR(r.x1, 990, 1e-6);
  EXPECT_NEAR(r.x2, 1000, 1e-6);
  // Its length is the pen's travel over both letters.
  vantis_KTS = 0;
  float x = 1000, y = 2000;
  for (int i = 0; i < 2; ++i) {
    vantis_gradx(0, x, y, 10, 10, 0, 90, "A", 1);
    x = vantis_font.x;
    y = vantis_font.y;
  }
  EXPECT_NEAR(r.y2 - r.y1, std::hypot(x - 1000.0, y - 2000.0), 1e-3);
}

} // namespace
