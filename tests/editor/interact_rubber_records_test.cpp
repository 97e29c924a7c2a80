// What the previews leave for mouse up and the paint: the rubber window, the
// polyline's vertices under the ties, the node edit's segments, the arc's
// circle on its first end move; and the degenerate and bad states.
#include "interact_move_support.h"
#include "interact_support.h"

#include <cmath>

namespace {

using mvx::MoveFixture;
using Kind = gdi::RecordedPrimitive::Kind;

class RubberRecords : public MoveFixture {
protected:
  IntPoint DevP(std::int32_t x, std::int32_t y) {
    const gdi::Point d = Dev(x, y);
    return {d.x, d.y};
  }
  void Press(std::int32_t x, std::int32_t y) { g_ed.CurrentPoint = g_ed.AnchorPoint = DevP(x, y); }
  std::size_t Lines() const { return dc.records_of(Kind::Line).size(); }
  void Grid(std::int32_t mode, double step) {
    g_ed.GridSnapMode = mode;
    g_ed.GridStep = step;
  }
};

TEST_F(RubberRecords, WindowIsNormalisedUnlessASnappedShape) {
  Press(40000, 40000);
  g_ed.ZoomWindowArmed = g_ed.ZoomWindowStarted = 1;
  MoveW(30000, 35000);
  EXPECT_EQ(g_ed.RubberRect.x1, 30000);
  EXPECT_EQ(g_ed.RubberRect.y1, 35000);
  EXPECT_EQ(g_ed.RubberRect.x2, 40000);
  EXPECT_EQ(g_ed.RubberRect.y2, 40000);

  ResetEditorState();
  Press(41200, 41100);
  g_ed.RectangleState = 2;
  Grid(2, 5);
  g_ed.RubberBandState = 1;
  dc.clear();
  MoveW(30300, 35400);
  // The press corner on its knot, the cursor corner as it is; not swapped.
  EXPECT_EQ(g_ed.RubberRect.x1, 40000);
  EXPECT_EQ(g_ed.RubberRect.y1, 40000);
  EXPECT_EQ(g_ed.RubberRect.x2, 30300);
  EXPECT_EQ(g_ed.RubberRect.y2, 35400);
  EXPECT_EQ(g_ed.RubberBandState, 0);
  // The erase copy of the first move is the press corner alone.
  const auto lines = dc.records_of(Kind::Line);
  ASSERT_EQ(lines.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].points[0], lines[i].points[1]);
  // The cursor's record is its knot.
  EXPECT_EQ(g_ed.CursorPoint.x, DevP(30000, 35000).x);
  EXPECT_EQ(g_ed.CursorPoint.y, DevP(30000, 35000).y);
}

TEST_F(RubberRecords, PolylineUnderTheGridTies) {
  // Origin point only: the first vertex goes to its knot, the cursor does not.
  Press(31200, 29100);
  g_ed.PolylineState = 2;
  g_ed.PointCount = 1;
  Grid(-1, 5);
  g_ed.RubberBandState = 1;
  MoveW(43300, 36600);
  EXPECT_EQ(g_ed.GridSnapMode, -2);
  EXPECT_EQ(g_ed.CurrentPoint.x, DevP(30000, 30000).x);
  EXPECT_EQ(g_ed.CurrentPoint.y, DevP(30000, 30000).y);
  const auto lines = dc.records_of(Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].points[1], Dev(43300, 36600));

  // -3: one move takes the segment off and draws none, then -4 draws again.
  ResetEditorState();
  Press(30000, 30000);
  g_ed.AnchorPoint = DevP(40000, 40000);
  g_ed.PolylineState = 2;
  g_ed.PointCount = 2;
  Grid(-3, 5);
  dc.clear();
  MoveW(43300, 36600);
  EXPECT_EQ(Lines(), 1u);
  EXPECT_EQ(g_ed.GridSnapMode, -4);
  dc.clear();
  MoveW(44300, 36600);
  EXPECT_EQ(Lines(), 2u);
  EXPECT_EQ(g_ed.GridSnapMode, -4);
}

TEST_F(RubberRecords, SnappedVertexIsStoredInDevicePixels) {
  ifx::Drawing drawing;
  drawing.segment(31400, 29000, 60000, 5000);
  g_doc.PlotDb = drawing.db();
  Press(31200, 29100);
  g_ed.PolylineState = 2;
  g_ed.PointCount = 2;
  g_ed.PointBuffer[1] = cpoint{double(g_ed.CurrentPoint.x), double(g_ed.CurrentPoint.y)};
  g_ed.SnapMode = 2;
  MoveW(45000, 45000);
  const gdi::Point end = Dev(31400, 29000);
  EXPECT_EQ(g_ed.CurrentPoint.x, end.x);
  EXPECT_EQ(g_ed.CurrentPoint.y, end.y);
  EXPECT_EQ(g_ed.PointBuffer[1].x, end.x);
  EXPECT_EQ(g_ed.PointBuffer[1].y, end.y);
  EXPECT_EQ(g_ed.FirstContactPoint.x, 31400);
  g_doc.PlotDb = nullptr;
}

TEST_F(RubberRecords, NodeEditTable) {
  const cpoint P[4] = {{20000, 20000}, {40000, 20000}, {60000, 20000}, {80000, 40000}};
  struct Anchor {
    const char* name;
    int place; // 0 on the segment's interior, 1 near its first end, 2 near its second, 3 off it
  };
  for (int c = 0; c <= 3; ++c) {
    const bool first = c == 1 || c == 3;
    const cpoint e1 = first ? P[0] : P[1], e2 = first ? P[1] : P[2];
    for (int mode : {-1, 1}) {
      for (Anchor a : {Anchor{"on", 0}, Anchor{"end 1", 1}, Anchor{"end 2", 2}, Anchor{"off", 3}}) {
        SCOPED_TRACE(testing::Message() << "case " << c << " mode " << mode << " anchor " << a.name);
        ResetEditorState();
        dc.clear();
        g_ed.EditStep = 2;
        g_ed.NodeEditKind = 4;
        g_ed.NodeEditMode = mode;
        g_ed.NodeNeighbourCount = c;
        for (int i = 0; i < 4; ++i) g_ed.NodeNeighbourPoints[i] = P[i];
        const cpoint at = a.place == 0   ? cpoint{(e1.x + e2.x) / 2, e1.y}
                          : a.place == 1 ? cpoint{e1.x + 100, e1.y + 30}
                          : a.place == 2 ? cpoint{e2.x - 100, e2.y + 30}
                                         : cpoint{(e1.x + e2.x) / 2, 60000};
        g_ed.CurrentPoint = g_ed.AnchorPoint = DevP(std::int32_t(at.x), std::int32_t(at.y));
        MoveW(50000, 50000);

        int step = 0, lines = 0;
        segment seg{};
        if (a.place == 3) {
          step = 0;
        } else if (mode == -1) {
          step = 1, lines = 4, seg = {e1, e2};
        } else if (a.place == 1) {
          step = 2;
          const segment end1[4] = {{P[0], P[2]}, {P[0], P[1]}, {P[0], P[2]}, {P[0], P[1]}};
          seg = end1[c];
          lines = first ? 2 : 4;
        } else if (a.place == 2) {
          step = 3;
          const segment end2[4] = {{P[1], P[3]}, {P[0], P[2]}, {P[1], P[2]}, {P[0], P[1]}};
          seg = end2[c];
          lines = (c == 2 || c == 3) ? 2 : 4;
        }
        EXPECT_EQ(g_ed.NodeEditStep, step);
        EXPECT_EQ(int(Lines()), lines);
        EXPECT_EQ(g_ed.NodeEditKind, lines ? 3 : 4);
        if (step != 0) {
          EXPECT_EQ(g_ed.NodeSegment.p1.x, seg.p1.x);
          EXPECT_EQ(g_ed.NodeSegment.p1.y, seg.p1.y);
          EXPECT_EQ(g_ed.NodeSegment.p2.x, seg.p2.x);
          EXPECT_EQ(g_ed.NodeSegment.p2.y, seg.p2.y);
        }
        EXPECT_EQ(host.prompt, lines ? "   X=50.000   Y=50.000" : "Indicate the base X=50.000   Y=50.000");
      }
    }
  }
}

TEST_F(RubberRecords, ArcEndFirstMoveOnTheGrid) {
  struct Row {
    const char* name;
    std::int32_t press[2];
    double step;
    double radius; // of ArcCircle after the move
    std::int32_t cursor[2];
  };
  const Row rows[] = {
      {"first point to its knot", {41200, 33100}, 5, std::hypot(10000.0, 5000.0), {40000, 35000}},
      {"knot on the centre", {31200, 29100}, 5, 5000, {35000, 30000}},
      {"no grid step at the centre", {30000, 30000}, 0, 1000, {30000, 30000}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetEditorState();
    host = mvx::FakeHost{};
    dc.clear();
    g_ed.ArcState = 3;
    g_ed.RubberBandState = 1;
    Grid(2, r.step);
    g_ed.ArcCircle = circle{{30000, 30000}, 12345};
    Press(r.press[0], r.press[1]);
    MoveW(20000, 40000);
    EXPECT_NEAR(g_ed.ArcCircle.r, r.radius, 1e-6);
    EXPECT_EQ(g_ed.ArcPreview.r, g_ed.ArcCircle.r);
    if (r.step != 0 || r.press[0] != 30000) {
      // The cursor is put on the circle, at the screen point of the knot.
      const gdi::Point d = Dev(r.cursor[0], r.cursor[1]);
      EXPECT_EQ(host.cursorSets, 1);
      EXPECT_EQ(host.cursorX, d.x + 1000);
      EXPECT_EQ(host.cursorY, d.y + 2000);
    }
    EXPECT_EQ(g_ed.RubberBandState, 0);
  }

  // Onto the centre: the arc goes and none is drawn until the cursor leaves.
  dc.clear();
  MoveW(30000, 30000);
  EXPECT_EQ(dc.records_of(Kind::Arc).size(), 1u);
  dc.clear();
  MoveW(30000, 30000);
  EXPECT_TRUE(dc.records_of(Kind::Arc).empty());
  MoveW(20000, 30000);
  EXPECT_EQ(dc.records_of(Kind::Arc).size(), 1u);
}

TEST_F(RubberRecords, CentreMarkerOnlyForASnappedCentre) {
  for (std::int32_t mode : {0, 2}) {
    ResetEditorState();
    dc.clear();
    g_ed.CircleState = 2;
    Grid(mode, 5);
    g_ed.RubberBandState = mode ? 1 : 0;
    Press(31200, 29100);
    MoveW(40000, 40000);
    // The plus is two lines of five pixels at the centre's knot.
    const auto lines = dc.records_of(Kind::Line);
    ASSERT_EQ(lines.size(), mode ? 2u : 0u);
    if (mode) {
      const gdi::Point c = Dev(30000, 30000);
      const auto& across = lines[0].points[0].y == lines[0].points[1].y ? lines[0] : lines[1];
      EXPECT_EQ(across.points[0].y, c.y);
      EXPECT_NEAR(std::abs(across.points[1].x - across.points[0].x), 5, 1);
      EXPECT_NEAR((across.points[1].x + across.points[0].x) / 2.0, c.x, 1);
      EXPECT_EQ(g_ed.CirclePreview.centre.x, 30000);
    }
  }
}

TEST_F(RubberRecords, BadStatesRunClean) {
  // Grid on with step 0 and ties to all points: nothing moves to a knot.
  Press(31234, 29111);
  g_ed.PolylineState = 2;
  g_ed.PointCount = 1;
  Grid(2, 0);
  g_ed.RubberBandState = 1;
  MoveW(43321, 36677);
  MoveW(43421, 36777);
  EXPECT_EQ(World({g_ed.CurrentPoint.x, g_ed.CurrentPoint.y}).x, World(Dev(31234, 29111)).x);

  // A polyline step with no vertex stored and a tie on writes no vertex.
  ResetEditorState();
  Press(31200, 29100);
  g_ed.PolylineState = 2;
  g_ed.PointCount = 0;
  g_ed.SnapMode = 1;
  MoveW(45000, 45000);
  for (const cpoint& p : g_ed.PointBuffer) EXPECT_EQ(p.x, 0.0);

  // A connection outside a drawing draws nothing and keeps the prompt.
  for (std::int32_t kind : {kDocHpgl, kDocGerber}) {
    ResetEditorState();
    dc.clear();
    host = mvx::FakeHost{};
    g_doc.DocumentKind = kind;
    g_ed.ConnectionState = 2;
    Press(31200, 29100);
    MoveW(45000, 45000);
    EXPECT_TRUE(dc.records().empty());
    EXPECT_EQ(host.prompt, "<none>");
  }

  // A point ellipse: the elliptic arc keeps its parameters.
  ResetEditorState();
  g_doc.DocumentKind = kDocDrawing;
  g_ed.EllArcState = 3;
  g_ed.RubberBandState = 1;
  g_ed.EllipsePreview = ellip{{30000, 30000}, {0, 1}, 0, 0};
  Press(31200, 29100);
  MoveW(45000, 45000);
  MoveW(46000, 45000);
  EXPECT_EQ(g_ed.EllArcPreview.start, 0.0);
  EXPECT_EQ(g_ed.EllArcPreview.end, 0.0);
}

} // namespace
