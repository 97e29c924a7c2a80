// The polyline node edits of the edit engine: which point a node move takes,
// where an inserted node goes, and the insertion done in memory with the
// polyline kept in its place, closed or open as it was.
#include <gtest/gtest.h>

#include "editor/edit/NodeEdit.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "tests/editor/render_support.h"
#include "tests/support/model_fixture.h"

namespace {

using modelfx::LiveEntities;

// Point i lies at x = 10 * i, so an x value in a result tells which original point it was. The
// edits put in x = -1, which no original point has.
std::vector<cpoint> Points(int n) {
  std::vector<cpoint> p;
  for (int i = 0; i < n; ++i) p.push_back({10.0 * i, 0.0});
  return p;
}

// In each row k is the index of the edge's first point: step 2 moves P[k] and step 3 moves P[k +
// 1]. With n = 5, k = 3, step 3 the moved point is P[4], the last one.
TEST(NodeEdit, MoveTakesTheEndOfThePickedEdge) {
  struct Case {
    int n, k, neighbourCase, step, moved;
  };
  const cpoint q{-1, -1};
  const Case cases[] = {
      {2, 0, 3, 2, 0}, {2, 0, 3, 3, 1},        // two points
      {4, 0, 1, 2, 0}, {4, 0, 1, 3, 1},        // first edge
      {5, 2, 0, 2, 2}, {5, 2, 0, 3, 3},        // inner edge
      {5, 3, 2, 2, 3}, {5, 3, 2, 3, 4},        // last edge: P[n - 2], P[n - 1]
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " case " << c.neighbourCase << " step " << c.step);
    std::vector<cpoint> pts = Points(c.n);
    ASSERT_TRUE(MoveNode(pts, c.k, c.neighbourCase, c.step, q));
    for (int i = 0; i < c.n; ++i) EXPECT_EQ(pts[i].x, i == c.moved ? -1.0 : 10.0 * i) << i;
  }
  std::vector<cpoint> pts = Points(3);
  EXPECT_FALSE(MoveNode(pts, 5, 0, 2, q)); // an edge outside the points
  std::vector<cpoint> one = Points(1);
  // A single point has no edge, so the move is refused even at index 0.
  EXPECT_FALSE(MoveNode(one, 0, 3, 2, q));
}

// The new point lands at k + 1 in every row, and the points behind it shift up by one. For n = 5,
// k = 2 it sits at index 3, with old P[2] (x = 20) before it and old P[3] (x = 30) now at index 4.
TEST(NodeEdit, InsertGoesBetweenTheEdgesPoints) {
  struct Case {
    int n, k, neighbourCase, at;
  };
  const Case cases[] = {{2, 0, 3, 1}, {3, 0, 1, 1}, {5, 2, 0, 3}, {4, 2, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<cpoint> pts = Points(c.n);
    ASSERT_TRUE(InsertNode(pts, c.k, c.neighbourCase, {-1, -1}));
    ASSERT_EQ(pts.size(), static_cast<size_t>(c.n + 1));
    EXPECT_EQ(pts[c.at].x, -1.0);
    EXPECT_EQ(pts[c.at - 1].x, 10.0 * (c.at - 1));
    EXPECT_EQ(pts[c.at + 1].x, 10.0 * c.at);
  }
}

class NodeEditEngine : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
  }
  void TearDown() override {
    // The drawn database is destroyed and its pointer nulled before the resets, so the next test
    // finds no dangling pointer.
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    ResetEditorState();
    ResetDocumentState();
  }
  // A segment, a closed three-point polyline P0 (0,0) P1 (10000,0) P2
  // (10000,10000) and a circle, numbered 1..3 head first.
  void draw() {
    // Entities are added in reverse, since each add goes to the head of the list: the circle,
    // numbered 3, first and the segment, numbered 1, last.
    g_doc.PlotDb = vxpl_create_db();
    plot_circle c = fx::Circle(fx::Header(0, 0, 0.0, 3), 50000, 50000, 1000);
    vxpl_add_circle(g_doc.PlotDb, &c);
    // Pen 2 and line type 1 differ from the zeros of the other two entities, so the insertion test
    // can tell that the polyline kept its own header.
    entity_header h = fx::Header(2, 1, 300.0, 2);
    auto p = fx::Polyline(h, true, {{0, 0}, {10000, 0}, {10000, 10000}});
    vxpl_add_polyline(g_doc.PlotDb, p.as<plot_polyline>());
    plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, 1), 0, 30000, 10000, 30000);
    vxpl_add_segment(g_doc.PlotDb, &s);
    g_doc.EntityCount = 3;
  }
  // The node pick at (x, y), then the edit at q with the step.
  void edit(double x, double y, int step, cpoint q) {
    modelfx::EngineView v;
    g_ed.NodeEditKind = 2;
    v.call(g_doc.PlotDb, x, y, pickengine::kPick);
    // A failed assertion here returns from this helper only; the calling test still runs its own
    // checks.
    ASSERT_EQ(g_ed.PickFound, 2);
    g_ed.NodeEditKind = 3;
    g_ed.NodeEditStep = step;
    // This call gets only the target q, so the edge to edit must still be the one chosen by the
    // pick above; nothing may reset the editor state in between.
    v.call(g_doc.PlotDb, q.x, q.y, pickengine::kApply);
  }
};

TEST_F(NodeEditEngine, InsertionKeepsThePolylineInPlaceAndClosed) {
  draw();
  // The pick is the middle of edge P0-P1, far outside the aperture of either end. Step 1 inserts,
  // so the order becomes P0, the new point, P1, P2.
  edit(5000, 0, 1, {5000, -2000});
  const auto live = LiveEntities(g_doc.PlotDb);
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(g_doc.EntityCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(live[i].h.number, i + 1);
  const auto& p = live[1];
  ASSERT_EQ(p.kind, VXPL_POLYLINE);
  EXPECT_EQ(p.h.pen, 2);
  EXPECT_EQ(p.h.line_type, 1);
  EXPECT_EQ(p.h.mark, 1);
  ASSERT_EQ(p.points.size(), 4u);
  const double xs[] = {0, 5000, 10000, 10000}, ys[] = {0, -2000, 0, 10000};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.points[i].x, xs[i]) << i;
    EXPECT_EQ(p.points[i].y, ys[i]) << i;
  }
  obj_handle cursor = g_doc.PlotDb->head;
  // The first step passes the segment at the head; the second returns the polyline.
  vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS);
  const obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS);
  // The byte size is rounded up to whole doubles, which gives the record storage aligned for its
  // coordinates.
  std::vector<double> buf((vx_get_boxed_obj_size(item) + 7) / 8);
  vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
  EXPECT_EQ(reinterpret_cast<const plot_polyline*>(buf.data())->pl.closed, 1u);
}

TEST_F(NodeEditEngine, MoveTakesTheSecondPointOfTheLastEdge) {
  draw();
  // The pick lies on edge P1-P2, and step 3 moves its second end: P2 goes to (12000, 12000) while
  // P1 stays.
  edit(10000, 5000, 3, {12000, 12000});
  const auto live = LiveEntities(g_doc.PlotDb);
  ASSERT_EQ(live.size(), 3u);
  ASSERT_EQ(live[1].points.size(), 3u);
  EXPECT_EQ(live[1].points[2].x, 12000.0);
  EXPECT_EQ(live[1].points[2].y, 12000.0);
  EXPECT_EQ(live[1].points[1].x, 10000.0);
  EXPECT_EQ(live[2].kind, VXPL_CIRCLE);
}

} // namespace
