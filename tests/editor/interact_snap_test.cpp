// Snapping a point to objects in the four modes, on a view where the
// 5-pixel aperture of a point on a pixel is 2500 micrometres.
#include "editor/edit/HitTests.h"
#include "editor/interact/Privyazka.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "interact_support.h"

namespace {

using ifx::Drawing;

using SnapFn = void (*)(list_db*, gdi::DeviceContext&, std::int32_t*, std::int32_t);
const SnapFn kModes[5] = {nullptr, SnapToNearestPoint, SnapToEndPoint, SnapToMiddle, SnapToCentre};

struct SnapCase {
  const char* what;
  std::function<void(Drawing&)> draw;
  int mode;
  std::int32_t px, py;
  std::int32_t ex, ey;
};

const double kPi = std::acos(-1.0);

TEST(InteractSnap, TableOfModes) {
  const SnapCase cases[] = {
      // The aperture: inclusive, and a lone object beyond it is no snap.
      {"end exactly R away", [](Drawing& d) { d.segment(4500, 6000, 90000, 90000); }, 2, 3000, 4000, 4500, 6000},
      {"end 2501 away, alone", [](Drawing& d) { d.segment(3000, 6501, 90000, 90000); }, 2, 3000, 4000, 3000, 4000},
      {"line exactly R away", [](Drawing& d) { d.segment(5500, -9000, 5500, 9000); }, 1, 3000, 4000, 5500, 4000},
      {"line 2501 away", [](Drawing& d) { d.segment(5501, -9000, 5501, 9000); }, 1, 3000, 4000, 3000, 4000},
      {"truncated toward zero", [](Drawing& d) { d.segment(10.9, -3.7, 90000, 0); }, 2, 0, 0, 10, -3},
      // Circles offer a nearest point and a centre, no end and no middle.
      {"circle, nearest", [](Drawing& d) { d.circle(3000, 5500, 1000); }, 1, 3000, 4000, 3000, 4500},
      {"circle, end", [](Drawing& d) { d.circle(3000, 5500, 1000); }, 2, 3000, 4000, 3000, 4000},
      {"circle, middle", [](Drawing& d) { d.circle(3000, 5500, 1000); }, 3, 3000, 4000, 3000, 4000},
      {"circle, centre", [](Drawing& d) { d.circle(3000, 5500, 1000); }, 4, 3000, 4000, 3000, 5500},
      // The cursor on an arc's or circle's centre passes over it in the
      // point modes; the short segment 2000 away shows what was chosen.
      {"arc at the cursor, nearest",
       [](Drawing& d) { d.arc(3000, 4000, 1000, 0, kPi).segment(2500, 6000, 3500, 6000); }, 1, 3000, 4000, 3000, 6000},
      {"arc at the cursor, end",
       [](Drawing& d) { d.arc(3000, 4000, 1000, 0, kPi).segment(2500, 6000, 3500, 6000); }, 2, 3000, 4000, 3500, 6000},
      {"arc at the cursor, middle",
       [](Drawing& d) { d.arc(3000, 4000, 1000, 0, kPi).segment(2500, 6000, 3500, 6000); }, 3, 3000, 4000, 3000, 5000},
      {"arc at the cursor, centre",
       [](Drawing& d) { d.arc(3000, 4000, 1000, 0, kPi).segment(2500, 4800, 3500, 4800); }, 4, 3000, 4000, 3000, 4000},
      {"circle at the cursor, nearest",
       [](Drawing& d) { d.circle(3000, 4000, 1000).segment(2500, 6000, 3500, 6000); }, 1, 3000, 4000, 3000, 6000},
      {"ellipse centre", [](Drawing& d) { d.ellipse(3100, 4200, 5000, 2000); }, 4, 3000, 4000, 3100, 4200},
      {"segment middle in centre mode", [](Drawing& d) { d.segment(0, 0, 4000, 0); }, 4, 2100, 400, 2000, 0},
      {"edge middle in middle mode", [](Drawing& d) { d.polyline(false, {{0, 0}, {4000, 0}, {4000, 8000}}); }, 3, 2100,
       400, 2000, 0},
      // Polylines: the last vertex is an end; the closing edge is no edge.
      {"last vertex", [](Drawing& d) { d.polyline(true, {{0, 0}, {9000, 0}, {9000, 9000}, {0, 9000}}); }, 2, 300, 8800,
       0, 9000},
      {"closing edge, nearest", [](Drawing& d) { d.polyline(true, {{0, 0}, {9000, 0}, {9000, 9000}, {0, 9000}}); }, 1,
       600, 4000, 600, 4000},
      {"closing edge, middle", [](Drawing& d) { d.polyline(true, {{0, 0}, {9000, 0}, {9000, 9000}, {0, 9000}}); }, 3,
       600, 4000, 600, 4000},
      {"closing edge, centre", [](Drawing& d) { d.polyline(true, {{0, 0}, {9000, 0}, {9000, 9000}, {0, 9000}}); }, 4,
       600, 4000, 600, 4000},
      {"same edges drawn open", [](Drawing& d) { d.polyline(false, {{0, 0}, {9000, 0}, {9000, 9000}, {0, 9000}, {0, 0}}); },
       1, 600, 4000, 0, 4000},
      // Ties: among segments the first in the walk keeps the snap, among
      // the curved kinds the last takes it.
      {"equal segments", [](Drawing& d) { d.segment(0, 5000, 9000, 5000).segment(0, 3000, 9000, 3000); }, 1, 3000, 4000,
       3000, 5000},
      {"equal segments, other order", [](Drawing& d) { d.segment(0, 3000, 9000, 3000).segment(0, 5000, 9000, 5000); },
       1, 3000, 4000, 3000, 3000},
      {"equal circles", [](Drawing& d) { d.circle(3000, 6000, 1000).circle(3000, 2000, 1000); }, 1, 3000, 4000, 3000,
       3000},
      {"equal circles, other order", [](Drawing& d) { d.circle(3000, 2000, 1000).circle(3000, 6000, 1000); }, 1, 3000,
       4000, 3000, 5000},
      // The first object is the provisional best wherever it lies; a nearer
      // one within R takes over, a farther one never.
      {"far first, near later", [](Drawing& d) { d.segment(0, 90000, 9000, 90000).segment(0, 5000, 9000, 5000); }, 1,
       3000, 4000, 3000, 5000},
      {"near first, nearer later", [](Drawing& d) { d.segment(0, 6000, 9000, 6000).segment(0, 3500, 9000, 3500); }, 1,
       3000, 4000, 3000, 3500},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.what);
    ifx::MappedView view;
    Drawing d;
    c.draw(d);
    std::int32_t p[2] = {c.px, c.py};
    kModes[c.mode](d.db(), view.dc, p, c.mode);
    EXPECT_EQ(p[0], c.ex);
    EXPECT_EQ(p[1], c.ey);
  }
}

// Middle and centre take an object that lies within the aperture, wherever
// its middle or centre is: the cursor (on a pixel, so R = 2500) on the
// outline, inside the aperture beside it, and just outside it.
TEST(InteractSnap, MiddleAndCentreTakeTheObjectUnderTheCursor) {
  const SnapCase cases[] = {
      {"circle, on the outline", [](Drawing& d) { d.circle(60000, 40000, 18000); }, 4, 78000, 40000, 60000, 40000},
      {"circle, inside the aperture", [](Drawing& d) { d.circle(60000, 40000, 18000); }, 4, 60000, 60400, 60000, 40000},
      {"circle, outside the aperture", [](Drawing& d) { d.circle(60000, 40000, 18000); }, 4, 60000, 60800, 60000, 60800},
      {"ellipse, on the outline", [](Drawing& d) { d.ellipse(60000, 40000, 30000, 10000); }, 4, 90000, 40000, 60000,
       40000},
      {"ellipse, outside the aperture", [](Drawing& d) { d.ellipse(60000, 40000, 30000, 10000); }, 4, 93000, 40000,
       93000, 40000},
      {"segment, on it", [](Drawing& d) { d.segment(0, 0, 42000, 0); }, 3, 30000, 0, 21000, 0},
      {"segment, inside the aperture", [](Drawing& d) { d.segment(0, 0, 42000, 0); }, 3, 6000, 2400, 21000, 0},
      {"segment, outside the aperture", [](Drawing& d) { d.segment(0, 0, 42000, 0); }, 3, 6000, 2800, 6000, 2800},
      {"segment in centre mode, near a side", [](Drawing& d) { d.segment(0, 0, 42000, 0); }, 4, 36000, -2000, 21000,
       0},
      // The side the cursor is at gives its middle, not the middle nearest to it.
      {"polyline, near its long side",
       [](Drawing& d) { d.polyline(false, {{0, 0}, {4200, 0}, {4200, 60000}}); }, 3, 5100, 50000, 4200, 30000},
      {"polyline, near its long side, centre mode",
       [](Drawing& d) { d.polyline(false, {{0, 0}, {4200, 0}, {4200, 60000}}); }, 4, 3000, 3200, 4200, 30000},
      {"polyline, outside the aperture",
       [](Drawing& d) { d.polyline(false, {{0, 0}, {4200, 0}, {4200, 60000}}); }, 3, 7200, 50000, 7200, 50000},
      {"arc, on it near an end", [](Drawing& d) { d.arc(0, 0, 20000, 0, kPi); }, 3, 19800, 2800, 0, 20000},
      {"arc, outside the aperture", [](Drawing& d) { d.arc(0, 0, 20000, 0, kPi); }, 3, 23100, 1200, 23100, 1200},
      // Of two objects within the aperture the nearer one gives the point.
      {"nearer of a circle and a segment",
       [](Drawing& d) { d.segment(15000, 22000, 25000, 22000).circle(50000, 20000, 30000); }, 4, 20100, 20400, 50000,
       20000},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.what);
    ifx::MappedView view;
    Drawing d;
    c.draw(d);
    std::int32_t p[2] = {c.px, c.py};
    kModes[c.mode](d.db(), view.dc, p, c.mode);
    EXPECT_EQ(p[0], c.ex);
    EXPECT_EQ(p[1], c.ey);
  }
}

TEST(InteractSnap, ArcMiddles) {
  // A quarter arc: its middle is on the arc at 45 degrees.
  {
    ifx::MappedView view;
    Drawing d;
    d.arc(0, 0, 10000, 0, kPi / 2);
    std::int32_t p[2] = {6900, 6800};
    SnapToMiddle(d.db(), view.dc, p, 3);
    EXPECT_EQ(p[0], 7071);
    EXPECT_EQ(p[1], 7071);
  }
  // A flat elliptic arc near the top of its ellipse: the ray at the axis
  // angle plus the middle parameter misses it on both sides, so the middle
  // is that of its chord.
  {
    ifx::MappedView view;
    Drawing d;
    d.ellArc(0, 0, 10000, 1000, 1.3, 1.5);
    const double sx = 10000 * std::cos(1.3), sy = 1000 * std::sin(1.3);
    const double ex = 10000 * std::cos(1.5), ey = 1000 * std::sin(1.5);
    std::int32_t p[2] = {1800, 800};
    SnapToMiddle(d.db(), view.dc, p, 3);
    EXPECT_EQ(p[0], static_cast<std::int32_t>((sx + ex) / 2));
    EXPECT_EQ(p[1], static_cast<std::int32_t>((sy + ey) / 2));
  }
  // Centre mode on an arc: its middle when strictly nearer than its centre.
  {
    ifx::MappedView view;
    Drawing d;
    d.arc(0, 0, 2000, 0, kPi);
    std::int32_t p[2] = {300, 1600};
    SnapToCentre(d.db(), view.dc, p, 4);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 2000);
  }
}

TEST(InteractSnap, NearestPointOfCurves) {
  // The radial point through the cursor, on circles, ellipses and arcs, and
  // an arc's nearer end when the radial line misses it.
  struct Case {
    const char* what;
    std::function<void(Drawing&)> draw;
    std::int32_t px, py, ex, ey;
  } cases[] = {
      {"circle", [](Drawing& d) { d.circle(0, 0, 5000); }, 3000, 4400, 2816, 4131},
      {"ellipse, radial point", [](Drawing& d) { d.ellipse(0, 0, 8000, 4000); }, 0, 4800, 0, 4000},
      {"arc, radial point", [](Drawing& d) { d.arc(0, 0, 5000, 0, kPi / 2); }, 3000, 4400, 2816, 4131},
      {"arc, nearer end", [](Drawing& d) { d.arc(0, 0, 5000, 0, kPi / 2); }, 5100, -1200, 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ifx::MappedView view;
    Drawing d;
    c.draw(d);
    std::int32_t p[2] = {c.px, c.py};
    SnapToNearestPoint(d.db(), view.dc, p, 1);
    EXPECT_EQ(p[0], c.ex);
    EXPECT_EQ(p[1], c.ey);
  }
}

TEST(InteractSnap, NothingToSnapToLeavesEveryPointAlone) {
  // Empty drawings, texts, and polylines of no or one point (which an import
  // can make) give no candidate in any mode, pick or hit test.
  const std::function<void(Drawing&)> drawings[] = {
      [](Drawing&) {},
      [](Drawing& d) { d.text("R12", 3000, 4000).text("X", 3300, 4400); },
      [](Drawing& d) { d.polyline(false, {}).polyline(true, {{3000, 4000}}).polyline(false, {}); },
  };
  for (const auto& draw : drawings) {
    ifx::MappedView view;
    Drawing d;
    draw(d);
    for (int mode = 1; mode <= 4; ++mode) {
      std::int32_t p[2] = {3000, 4000};
      kModes[mode](d.db(), view.dc, p, mode);
      EXPECT_EQ(p[0], 3000);
      EXPECT_EQ(p[1], 4000);
    }
    for (int mode = 1; mode <= 2; ++mode) {
      double out[2] = {0, 0};
      PickPolylinePoint(d.db(), 3000, 4000, out, mode, view.dc);
      EXPECT_EQ(out[0], 3000.0);
      EXPECT_EQ(out[1], 4000.0);
    }
    double out[2] = {0, 0};
    NearestReferencePoint(d.db(), 3000, 4000, out, view.dc);
    EXPECT_EQ(out[0], 3000.0);
    EXPECT_EQ(out[1], 4000.0);
  }
}

TEST(InteractSnap, PickPolylinePoint) {
  struct Case {
    const char* what;
    std::function<void(Drawing&)> draw;
    int mode;
    std::int32_t px, py;
    double ex, ey;
  } cases[] = {
      {"lone segment, nearest", [](Drawing& d) { d.segment(0, 4500, 9000, 4500); }, 1, 3000, 4000, 3000, 4000},
      {"lone segment, end", [](Drawing& d) { d.segment(3000, 4500, 9000, 4500); }, 2, 3000, 4000, 3000, 4000},
      {"circle, end", [](Drawing& d) { d.circle(3000, 5500, 1000); }, 2, 3000, 4000, 3000, 4000},
      {"ellipse, end", [](Drawing& d) { d.ellipse(3000, 6000, 4000, 1000); }, 2, 3000, 4000, 3000, 4000},
      {"circle, nearest: radially", [](Drawing& d) { d.circle(3000, 5500, 1000); }, 1, 3000, 4000, 3000, 4500},
      {"polyline's last vertex", [](Drawing& d) { d.polyline(false, {{0, 0}, {9000, 0}, {9000, 9000}, {0, 9000}}); },
       2, 300, 8800, 0, 9000},
      {"fractions kept", [](Drawing& d) { d.polyline(false, {{10.75, 0.5}, {9000, 0}}); }, 2, 0, 0, 10.75, 0.5},
      {"at the aperture", [](Drawing& d) { d.arc(0, 0, 5000, 0, kPi / 2).polyline(false, {{4500, 6000}, {99000, 0}}); },
       2, 3000, 4000, 4500, 6000},
      {"arc centre at the vertex", [](Drawing& d) { d.arc(3000, 4000, 1000, 0, kPi); }, 2, 3000, 4000, 3000, 4000},
      {"elliptic arc end", [](Drawing& d) { d.ellArc(0, 0, 4000, 1000, 0, kPi / 2); }, 2, 3900, 400, 4000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ifx::MappedView view;
    Drawing d;
    c.draw(d);
    double out[2] = {0, 0};
    PickPolylinePoint(d.db(), c.px, c.py, out, c.mode, view.dc);
    EXPECT_NEAR(out[0], c.ex, 1e-9);
    EXPECT_NEAR(out[1], c.ey, 1e-9);
  }
}

} // namespace
