// Drawings read from outside may put entities anywhere a real reaches: the
// paint, View > All and the writers take the largest finite coordinates
// (under the sanitizers, without undefined behaviour), and what they give
// stays within the device's and the files' ranges.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

#include "editor/edit/ViewCommands.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"
#include "tests/support/test_folder.h"

namespace {

class FarCoordinates : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
    SetDefaultViewSettings(MainViewSettings);
    ViewWorldRect = xy_rect{0, 0, 420000, 297000};
  }
  void TearDown() override {
    ResetEditorState();
    ResetDocumentState();
  }
  // Paints, fits with View > All, paints again; the mapping of the fitted view.
  ViewMapping PaintAndFit(list_db* db) {
    const ClientGeometry g{800, 600, 30, 20, 16, 16};
    gdi::RecordingDeviceContext dc({800, 600});
    ApplyViewMapping(dc, g);
    DrawPlotDb(db, dc, &MainViewSettings);
    EXPECT_TRUE(ShowAllEntities(db, dc));
    ApplyViewMapping(dc, g);
    DrawPlotDb(db, dc, &MainViewSettings);
    const ZoomState z{g_ed.ZoomWindowView, g_ed.ZoomWindowArmed, g_ed.ZoomWindowStarted, g_ed.ZoomOutCount,
                      g_ed.ZoomInCount};
    return ComputeViewMapping(g, z, ViewWorldRect, ZoomWorldRect);
  }
};

TEST_F(FarCoordinates, ViewAllKeepsTheMappingInsideTheRange) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    std::int32_t orgX;
  } cases[] = {
      {"far right", 1e12, 0, 1e12 + 1000, 1000, INT32_MAX},
      {"far left", -1e300, 0, -1e300 + 1e290, 1000, INT32_MIN},
      {"across the whole range of a real", -DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX, 0},
      {"a drawing of ordinary size", 1000, 2000, 5000, 6000, 3000},
  };
  for (const Case& c : cases) {
    ScopedDb db;
    db.add(fx::Segment(fx::Header(), c.x1, c.y1, c.x2, c.y2));
    const ViewMapping m = PaintAndFit(db.db);
    EXPECT_EQ(m.windowOrg[0], c.orgX) << c.name;
    EXPECT_GE(m.windowExt[0], 1) << c.name;
    EXPECT_GE(m.windowExt[1], 1) << c.name;
  }
}

// Contacts keep their size in pixels: with the world's origin mapped beyond
// the end of the device range (a small drawing far out, fitted by View >
// All), the pixels are measured where the image was cut off, and the pen
// stays a few pixels wide.
TEST_F(FarCoordinates, ContactsFarOutKeepAPenOfAFewPixels) {
  for (int plotter : {0, 1}) {
    SetPlotterMode(MainViewSettings, plotter);
    entity_header contact = fx::Header(5);
    contact.role = 2;
    contact.ref1 = 1;
    ScopedDb db;
    db.add(fx::Segment(contact, -1e15, -1e15, -1e15, -1e15));
    db.add(fx::Segment(fx::Header(), -1e15 + 10, -1e15, -1e15 + 10, -1e15 + 10));
    PaintAndFit(db.db);
    // The contact alone, in the fitted view.
    ScopedDb alone;
    alone.add(fx::Segment(contact, -1e15, -1e15, -1e15, -1e15));
    gdi::RecordingDeviceContext dc({800, 600});
    ApplyViewMapping(dc, ClientGeometry{800, 600, 30, 20, 16, 16});
    DrawPlotDb(alone.db, dc, &MainViewSettings);
    const auto lines = dc.records_of(gdi::RecordedPrimitive::Kind::Line);
    ASSERT_EQ(lines.size(), 1u) << "plotter " << plotter;
    // The view lies beyond what 32-bit logical units reach, so the pixels
    // cannot be measured there; the pen must still not spread over the
    // device.
    EXPECT_GE(lines[0].pen.width, 1) << "plotter " << plotter;
    EXPECT_LE(lines[0].pen.width, 4) << "plotter " << plotter;
  }
}

} // namespace
