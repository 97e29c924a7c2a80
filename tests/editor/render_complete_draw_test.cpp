// The completions of the polylines, rectangles, shapes and texts, from the
// state the mouse handlers leave to the committed entity and its files.
#include "interact_draw_support.h"

#include <QLineEdit>

#include <cmath>
#include <cstring>

#include "editor/document/Dump.h"
#include "editor/forms/Curp.h"
#include "editor/forms/Rtext.h"
#include "editor/commands/CompleteDraw.h"
#include "platform/gdi/font_description.h"
#include "platform/gdi/gdi_object.h"

namespace {

// Drives the drawing commands from their menu handlers, by simulated clicks or by editor state set
// directly, then checks what reaches the plot database. Most tests read the live entities back as
// byte strings, compare their geometry and headers with values worked out from the same clicks,
// and some also look at the saved files. Where state is set by hand, the command is armed first
// and a paint of the main form then completes the shape. The checks rest on the shared globals
// g_ed and g_doc.
class CompleteDraw : public DrawCommandTest {
protected:
  // The refusal hook is global, so it is cleared here even when a test stops at a failed
  // assertion; otherwise later tests would have their entities refused too.
  void TearDown() override {
    complete::g_refuseStore = nullptr;
    DrawCommandTest::TearDown();
  }
  // An item is one kind byte followed by the record, hence the +1 before the offset of the vertex
  // array. The vertices are copied as bytes because that address need not be aligned for a cpoint.
  std::vector<cpoint> polylinePoints(const std::string& item, int* closed = nullptr) {
    const auto h = as<plot_polyline>(item);
    if (closed) *closed = h.pl.closed;
    std::vector<cpoint> pts(h.pl.n);
    std::memcpy(pts.data(), item.data() + 1 + offsetof(plot_polyline, pl.p), h.pl.n * sizeof(cpoint));
    return pts;
  }
  // Rounds each coordinate to the nearest multiple of s, halves away from zero: with s = 5000,
  // 12500 gives q = 2.5 and becomes 15000, -12500 becomes -15000, and 7400 (q = 1.48) becomes
  // 5000. s must not be zero.
  static cpoint rounded(cpoint w, double s) {
    auto r = [s](double v) {
      const double q = v / s, t = std::trunc(q);
      return (t + (std::fabs(q - t) < 0.5 ? 0 : (v >= 0 ? 1 : -1))) * s;
    };
    return cpoint{r(w.x), r(w.y)};
  }
  static std::string fileBytes(const std::string& path) {
    std::string out;
    psys::read_file(path, out);
    return out;
  }
  static cpoint truncated(cpoint w) { return cpoint{std::trunc(w.x), std::trunc(w.y)}; }
};

TEST_F(CompleteDraw, PolylineOfThreeClicksEndedByTheRightButton) {
  MainForm->free1Click();
  click(0, 100, 100);
  click(0, 200, 120);
  click(0, 250, 300);
  // The right click lands on the last vertex and only ends the line: three points are expected,
  // not four.
  click(1, 250, 300);
  EXPECT_EQ(g_ed.PolylineState, 0);
  EXPECT_EQ(g_ed.CommandCode, kCmdPolylineFree); // not armed again by the same click
  const auto items = live(g_doc.PlotDb);
  ASSERT_EQ(items.size(), 1u);
  int closed = -1;
  const auto pts = polylinePoints(items[0], &closed);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(pts[2].x, world(250, 300).x);
  EXPECT_EQ(pts[0].y, world(100, 100).y);
  EXPECT_EQ(readBack().size(), 1u);

  click(1, 300, 300); // idle now: the right click arms it again
  EXPECT_EQ(g_ed.PolylineState, 1);
}

TEST_F(CompleteDraw, PolylineEdgeCases) {
  struct Row {
    const char* name;
    void (TMainForm::*arm)();
    int clicks;
    int gridTie;
    size_t entities;
    int closed;
  };
  const Row rows[] = {
      {"one point", &TMainForm::free1Click, 1, 0, 0, 0},
      {"filled, two points", &TMainForm::Polylinefilled1Click, 2, 0, 1, 0},
      {"filled, three points", &TMainForm::Polylinefilled1Click, 3, 0, 1, 1},
      {"tie to the first vertex", &TMainForm::free1Click, 3, -1, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh fixture. Tearing down before setting up keeps the calls paired
    // with the ones the test framework makes around the whole test.
    TearDown();
    SetUp();
    g_ed.GridSnapMode = row.gridTie;
    g_ed.GridWorldStep = vect{5000, 5000};
    (MainForm->*row.arm)();
    // The clicks fall at (103, 101), (140, 130) and (177, 159).
    for (int i = 0; i < row.clicks; ++i) click(0, 103 + 37 * i, 101 + 29 * i);
    click(1, 10, 10);
    const auto items = live(g_doc.PlotDb);
    ASSERT_EQ(items.size(), row.entities);
    EXPECT_EQ(g_doc.EntityCount, int(row.entities));
    if (!row.entities) {
      EXPECT_FALSE(has("Model/Untitl.i")); // compacted, nothing written
      continue;
    }
    int closed = -1;
    const auto pts = polylinePoints(items[0], &closed);
    EXPECT_EQ(closed, row.closed);
    ASSERT_EQ(pts.size(), size_t(row.clicks));
    // With -1 only the first vertex goes to the 5000 grid; the second must keep its exact world
    // position.
    if (row.gridTie == -1) {
      const cpoint first = rounded(world(103, 101), 5000), second = world(140, 130);
      EXPECT_EQ(pts[0].x, first.x);
      EXPECT_EQ(pts[0].y, first.y);
      EXPECT_EQ(pts[1].x, second.x);
      EXPECT_EQ(pts[1].y, second.y);
    }
  }
}

TEST_F(CompleteDraw, TheFourHundredthVertexEndsThePolyline) {
  MainForm->free1Click();
  // No right click follows, so the 400th click itself must end the line. The pixels run along y =
  // 100 for 300 clicks and then along y = 101, so no two clicks coincide.
  for (int i = 0; i < 400; ++i) click(0, 100 + i % 300, 100 + i / 300);
  EXPECT_EQ(g_ed.PolylineState, 0);
  // PointCount ends one below the number of stored vertices.
  EXPECT_EQ(g_ed.PointCount, 399);
  const auto items = live(g_doc.PlotDb);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(polylinePoints(items[0]).size(), 400u);
}

TEST_F(CompleteDraw, RectangleIsStoredAsDraggedAndNormalisedOnlyWithATie) {
  struct Row {
    int gridTie;
    int state;
    int model;
    std::vector<cpoint> expected;
    int closed;
  };
  const std::vector<cpoint> asDragged = {{10000, 20000}, {10000, 8000}, {5000, 8000}, {5000, 20000}, {10000, 20000}};
  // The tie orders the corners from the lowest x and y and rounds them to the grid: 8000 / 5000 =
  // 1.6, so the lower y becomes 10000.
  const std::vector<cpoint> normal = {{5000, 10000}, {5000, 20000}, {10000, 20000}, {10000, 10000}, {5000, 10000}};
  const Row rows[] = {{0, 3, 0, asDragged, 0}, {0, 6, 1, asDragged, 1}, {2, 3, 0, normal, 0}};
  for (const Row& row : rows) {
    // The traces read 3, 6 and 23, one for each row.
    SCOPED_TRACE(row.gridTie * 10 + row.state);
    TearDown();
    SetUp();
    g_doc.ModelRegime = row.model;
    if (row.state == 3) MainForm->Square1Click();
    else MainForm->Rectfilled1Click();
    g_ed.GridSnapMode = row.gridTie;
    g_ed.GridWorldStep = vect{5000, 5000};
    // State 3 completes the outline and 6 the filled rectangle; the paint below does the
    // completing.
    g_ed.RectangleState = row.state;
    g_ed.WindowRect = xy_rect{10000, 20000, 5000, 8000};
    MainForm->FormPaint();
    EXPECT_EQ(g_ed.RectangleState, 0);
    const auto items = live(g_doc.PlotDb);
    ASSERT_EQ(items.size(), 1u);
    int closed = -1;
    const auto pts = polylinePoints(items[0], &closed);
    EXPECT_EQ(closed, row.closed);
    ASSERT_EQ(pts.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(pts[i].x, row.expected[i].x) << i;
      EXPECT_EQ(pts[i].y, row.expected[i].y) << i;
    }
    const auto h = as<plot_polyline>(items[0]).h;
    // In a model the rectangle is also grouped and given role 3; outside one both stay 0.
    EXPECT_EQ(h.grouped, row.model);
    EXPECT_EQ(h.role, row.model ? 3 : 0);
  }
}

TEST_F(CompleteDraw, ShapesTakeTheFixedRubberRecordsAndTheCurrentPen) {
  // The form's pen 4 is stored as 3, counted from zero, and its width 0.25 as 250.
  Crpen1->Edit1->setText("4");
  Crpen1->Edit2->setText("0.25");
  MainForm->Circle1Click();
  g_ed.GridSnapMode = 2;
  g_ed.GridWorldStep = vect{5000, 5000};
  g_ed.ArcCircle = circle{{100000, 100000}, 1};
  g_ed.AnchorPoint = IntPoint{300, 200};
  g_ed.CircleState = 3;
  g_ed.ArcState = 5;
  g_ed.NewArc = trcircle{{50000, 50000}, 7000, 0.5, 2.0};
  g_ed.EllipseState = 5;
  g_ed.EllipsePreview = ellip{{60000, 40000}, {0.6, 0.8}, 9000, 4000};
  // Held at 0 so that the first paint completes the other three shapes; the elliptic arc gets a
  // paint of its own.
  g_ed.EllArcState = 0;
  MainForm->FormPaint();
  g_ed.EllArcState = 4;
  g_ed.NewEllArc = trellip{{{70000, 30000}, {0, 1}, 8000, 3000}, 0.25, 1.5};
  MainForm->FormPaint();
  EXPECT_EQ(g_ed.CircleState + g_ed.ArcState + g_ed.EllipseState + g_ed.EllArcState, 0);
  EXPECT_EQ(g_doc.EntityCount, 4);

  const auto items = live(g_doc.PlotDb);
  ASSERT_EQ(items.size(), 4u);
  // One bit for each kind: four items and a final 15 mean that each kind came exactly once, in
  // whatever order the list holds them.
  int seen = 0;
  for (const std::string& it : items) {
    const auto h = as<entity_header>(it);
    EXPECT_EQ(h.pen, 3);
    EXPECT_EQ(h.width, 250.0);
    EXPECT_EQ(h.mark, 1);
    switch (it[0]) {
    case VXPL_CIRCLE: {
      // The radius reaches the release point rounded to the grid; the centre stays.
      const auto c = as<plot_circle>(it);
      const cpoint r = rounded(truncated(world(300, 200)), 5000);
      const double dx = r.x - 100000, dy = r.y - 100000;
      EXPECT_EQ(c.c.centre.x, 100000);
      // The squared radius passes through a float before the root; without the same loss of
      // precision this exact comparison could fail.
      EXPECT_EQ(c.c.r, std::sqrt(double(float(dx * dx + dy * dy))));
      EXPECT_EQ(c.chord_angle, 1.0);
      seen |= 1;
      break;
    }
    case VXPL_ARC: EXPECT_EQ(as<plot_arc>(it).arc.end, 2.0); seen |= 2; break;
    case VXPL_ELLIP: EXPECT_EQ(as<plot_ellip>(it).e.a, 9000); seen |= 4; break;
    case VXPL_TRELLIP: EXPECT_EQ(as<plot_trellip>(it).e.end, 1.5); seen |= 8; break;
    default: ADD_FAILURE() << int(it[0]);
    }
  }
  EXPECT_EQ(seen, 15);
  EXPECT_EQ(readBack().size(), 4u);
  Crpen1->Edit1->setText("1");
  Crpen1->Edit2->setText("0.");
}

TEST_F(CompleteDraw, ARefusedEntityIsReportedAndNothingIsCommitted) {
  drawingWith(2, false);
  ASSERT_TRUE(CommitPlotDb());
  const std::string handler = fileBytes(p("Model/Handler.dat"));
  const std::string drawing = fileBytes(p("Model/Untitl.i"));
  MainForm->Circle1Click();
  // Every store is refused from here on, so the circle gets as far as completion but not into the
  // list.
  complete::g_refuseStore = [] { return true; };
  g_ed.ArcCircle = circle{{1000, 1000}, 500};
  g_ed.CircleState = 3;
  MainForm->FormPaint();
  // The state is cleared despite the refusal, so a later paint does not find the same circle still
  // waiting.
  EXPECT_EQ(g_ed.CircleState, 0);
  EXPECT_EQ(g_doc.EntityCount, 2);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(live(g_doc.PlotDb).size(), 2u);
  // The drawing file must match its bytes from before the attempt.
  EXPECT_EQ(fileBytes(p("Model/Untitl.i")), drawing);
  (void)handler;
}

} // namespace
