// Hit tests of node editing and fastened contours, on the view where the
// 4-pixel aperture is 2000 micrometres and the 8-pixel one 4000.
#include "editor/edit/HitTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "editor/state/EditorState.h"
#include "interact_support.h"

namespace {

using ifx::Drawing;

// The result is 1 for the first end, 2 for the second and 3 for neither; the first wins when both
// are near. From (3000, 4000) to (4200, 5600) is exactly 2000, which still counts, and one unit
// more does not.
TEST(InteractHit, SegmentEndHit) {
  struct Case {
    const char* what;
    cpoint first, second;
    std::int32_t expected;
  } cases[] = {
      {"both ends within: the first", {3000, 4500}, {3300, 4000}, 1},
      {"first exactly at the aperture", {4200, 5600}, {3000, 4000}, 1},
      {"first just beyond it", {4200, 5601}, {3000, 4100}, 2},
      {"neither", {3000, 6001}, {900, 4000}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ifx::MappedView view;
    EXPECT_EQ(SegmentEndHit(3000, 4000, c.first, c.second, view.dc), c.expected);
  }
}

// Within the aperture the distance is reported as 0. Farther out it is signed when the foot falls
// on the segment, negative on the right of its direction and positive on the left. Past an end it
// is the plain distance to that end, so (-3000, 8000) gives about 8544.
TEST(InteractHit, PointSegmentDistance) {
  const segment s{{0, 0}, {12000, 0}};
  struct Case {
    const char* what;
    std::int32_t x, y;
    double expected;
  } cases[] = {
      {"2 pixels beside the middle", 6000, 800, 0.0},
      {"beside the line, 10 pixels beyond the end", 15000, 400, std::hypot(3000.0, 400.0)},
      {"near the end", 12600, 400, 0.0},
      {"far on the right, foot on the segment", 6000, -8000, -8000.0},
      {"far on the left", 6000, 8000, 8000.0},
      {"far and beyond the start", -3000, 8000, std::hypot(3000.0, 8000.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ifx::MappedView view;
    EXPECT_NEAR(PointSegmentDistance(s, c.x, c.y, view.dc), c.expected, 1e-6);
  }
}

// 0 means on the interior, 1 near an end, 2 a miss; a distance equal to the tolerance is already a
// miss. On a segment shorter than the tolerance the first point alone decides: (12, 0) is 7 from
// the second point but 12 from the first, so the answer is 2.
TEST(InteractHit, ClassifyPointSegment) {
  const segment shortOne{{0, 0}, {5, 0}}, longOne{{0, 0}, {100, 0}};
  struct Case {
    const char* what;
    segment s;
    cpoint p;
    std::uint8_t expected;
  } cases[] = {
      {"short: near the first point", shortOne, {3, 3}, 1},
      {"short: near the second point only", shortOne, {12, 0}, 2},
      {"interior", longOne, {50, 5}, 0},
      {"at the tolerance from the line", longOne, {50, 10}, 2},
      {"near the start", longOne, {5, 3}, 1},
      {"near the end", longOne, {95, -3}, 1},
      {"before the start, within tolerance", longOne, {-5, 0}, 1},
      {"before the start, beyond", longOne, {-15, 0}, 2},
      {"beyond the end", longOne, {115, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ClassifyPointSegment(c.p, c.s, 10.0), c.expected);
  }
}

TEST(InteractHit, NearestPolylineEdge) {
  auto poly = [](bool closed, std::vector<std::pair<double, double>> pts) { return fx::Polyline({}, closed, pts); };
  segment edge{};
  std::int32_t index = 99;

  auto two = poly(false, {{0, 0}, {100, 0}});
  // The distance is returned, while the edge and the index of its first point go out through the
  // pointers.
  EXPECT_DOUBLE_EQ(NearestPolylineEdge(&edge, &index, {50, 7}, &two.as<plot_polyline>()->pl, 1), 7.0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(edge.p2.x, 100.0);

  // A point on edge 3 ends the scan there.
  auto zig = poly(false, {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {30, -10}});
  EXPECT_NEAR(NearestPolylineEdge(&edge, &index, {35, 5}, &zig.as<plot_polyline>()->pl, 1), 0.0, 1e-9);
  EXPECT_EQ(index, 3);

  // The closing edge is never tested; of equal edges the earlier stays.
  auto square = poly(true, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // The point is 1 from the closing edge, which is passed over, and 50 from both edge 0 and edge
  // 2, so edge 0 is reported.
  EXPECT_DOUBLE_EQ(NearestPolylineEdge(&edge, &index, {1, 50}, &square.as<plot_polyline>()->pl, 1), 50.0);
  EXPECT_EQ(index, 0);

  // Fewer than two points: no edge, and nothing read past the points.
  for (auto pts : {std::vector<std::pair<double, double>>{}, std::vector<std::pair<double, double>>{{5, 5}}}) {
    auto lone = poly(false, pts);
    // Recognisable values in the edge and the index show what is written: the index becomes -1 and
    // the edge keeps its points, so a caller must look at the index before using the edge.
    segment untouched{{1, 2}, {3, 4}};
    index = 99;
    EXPECT_EQ(NearestPolylineEdge(&untouched, &index, {0, 0}, &lone.as<plot_polyline>()->pl, 1),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(index, -1);
    EXPECT_EQ(untouched.p2.y, 4.0);
  }
}

// The neighbour count and the edit step together choose which of the segments Q0 Q1, Q1 Q2 and Q2
// Q3 are given out, and the result is how many were written. Count 0 with step 3, for instance,
// gives two: Q1 Q2 and Q2 Q3.
TEST(InteractHit, PolylineNodeSegments) {
  ResetEditorState();
  const cpoint q[4] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (int i = 0; i < 4; ++i) g_ed.NodeNeighbourPoints[i] = q[i];
  // Segments by the index of their first point (Q0 Q1 is 0), -1 for none.
  struct Case {
    // The count is a double, as the state keeps it, so a fraction such as 0.5 can occur and must
    // match no row.
    double count;
    std::int32_t step;
    std::int32_t result, a, b;
  } cases[] = {
      {3, 1, 1, 0, -1}, {3, 2, 1, 0, -1}, {3, 3, 1, 0, -1}, {0, 1, 1, 1, -1}, {0, 2, 2, 0, 1}, {0, 3, 2, 1, 2},
      {1, 1, 1, 0, -1}, {1, 2, 1, 0, -1}, {1, 3, 2, 0, 1},  {2, 1, 1, 1, -1}, {2, 3, 1, 1, -1}, {2, 2, 2, 0, 1},
      // Outside the table nothing is written.
      {0, 0, 0, -1, -1}, {1, 4, 0, -1, -1}, {2, 0, 0, -1, -1}, {0.5, 1, 0, -1, -1}, {4, 1, 0, -1, -1},
      {-1, 2, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << c.count << " step " << c.step);
    g_ed.NodeNeighbourCount = c.count;
    g_ed.NodeEditStep = c.step;
    // No point of the table is negative, so -7 still standing in a segment proves it was not
    // written.
    const segment none{{-7, -7}, {-7, -7}};
    segment a = none, b = none;
    EXPECT_EQ(PolylineNodeSegments(&a, &b), c.result);
    auto check = [&](const segment& s, std::int32_t first) {
      if (first < 0) {
        EXPECT_EQ(s.p1.x, -7.0);
        return;
      }
      EXPECT_EQ(s.p1.x, q[first].x);
      EXPECT_EQ(s.p2.x, q[first + 1].x);
    };
    check(a, c.a);
    check(b, c.b);
  }
  // The node state is global and would otherwise be seen by tests that run later.
  ResetEditorState();
}

// Vertices come first: one 1500 from (3000, 4000) beats an edge only 600 away. At 6000 the vertex
// is too far and the nearest point on an edge is taken, with no limit on its distance. Of vertices
// equally near the later wins, where NearestPolylineEdge keeps the earlier edge.
TEST(InteractHit, NearestReferencePoint) {
  struct Case {
    const char* what;
    std::function<void(Drawing&)> draw;
    double ex, ey;
  } cases[] = {
      {"a vertex 5 pixels away beats a nearer edge",
       [](Drawing& d) { d.polyline(false, {{4500, 4000}, {30000, 30000}}).polyline(false, {{-9000, 4600}, {9000, 4600}}); },
       4500, 4000},
      {"the nearest vertex 20 pixels away: the nearest edge point",
       [](Drawing& d) { d.polyline(false, {{9000, 4000}, {30000, 30000}}).polyline(false, {{-2000, 4600}, {9000, 4600}}); },
       3000, 4600},
      {"an edge point however far", [](Drawing& d) { d.polyline(false, {{90000, -90000}, {90000, 90000}}); }, 90000,
       4000},
      {"equal vertices: the later", [](Drawing& d) { d.polyline(false, {{4000, 4000}, {90000, 0}, {2000, 4000}}); }, 2000,
       4000},
      {"fractions kept", [](Drawing& d) { d.polyline(true, {{3000.25, 4000.5}, {90000, 0}, {0, 90000}}); }, 3000.25,
       4000.5},
      {"a closing edge is no edge",
       [](Drawing& d) { d.polyline(true, {{-90000, 0}, {-90000, 50000}, {90000, 50000}, {90000, 0}}); }, 3000, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ifx::MappedView view;
    Drawing d;
    c.draw(d);
    // In the last case the closing edge at y = 0 is 4000 away but is passed over, so the answer
    // lies on the edge at y = 50000.
    double out[2] = {0, 0};
    NearestReferencePoint(d.db(), 3000, 4000, out, view.dc);
    EXPECT_DOUBLE_EQ(out[0], c.ex);
    EXPECT_DOUBLE_EQ(out[1], c.ey);
  }
}

} // namespace
