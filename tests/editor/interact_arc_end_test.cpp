// The Arc command's end tied to objects: only the end angle of NewArc turns.
#include "editor/interact/Privyazka.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "editor/state/EditorState.h"
#include "interact_support.h"

namespace {

using ifx::Drawing;

// NewArc: centre (0, 0), radius 10000, from angle -1 to `end`; the caller's
// end point is the arc's end truncated toward zero, as the completion makes it.
double SnapEnd(Drawing& d, double end) {
  // The editor state is global, so it is cleared before NewArc is set; otherwise what one case
  // leaves would reach the next.
  ResetEditorState();
  g_ed.NewArc = trcircle{{0, 0}, 10000, -1.0, end};
  const std::int32_t p[2] = {static_cast<std::int32_t>(10000 * std::cos(end)),
                             static_cast<std::int32_t>(10000 * std::sin(end))};
  ifx::MappedView view;
  SnapArcEndToObjects(d.db(), view.dc, p, 0);
  // These four checks sit in the helper, so each case also proves that centre, radius and start
  // angle come back exactly as they were set.
  EXPECT_EQ(g_ed.NewArc.centre.x, 0.0);
  EXPECT_EQ(g_ed.NewArc.centre.y, 0.0);
  EXPECT_EQ(g_ed.NewArc.r, 10000.0);
  EXPECT_EQ(g_ed.NewArc.start, -1.0);
  return g_ed.NewArc.end;
}

// The circles cross at x = (12000² + 10000² - 5000²) / (2 · 12000) = 9125 and y = ±4090.8, a
// direction of ±0.421. Ends 0.40 and -0.38 must move to it, each on its own side of the x axis.
TEST(InteractArcEnd, EndAngleByObject) {
  // Crossings of the circle (12000, 0) r 5000 with the arc's circle.
  const double crossX = 9125.0, crossY = std::sqrt(1e8 - crossX * crossX);
  // The ellipse's radial point from its centre (20000, 0) through the end
  // at angle 0.1, a = 9000 along x, b = 3000.
  const double px = std::trunc(10000 * std::cos(0.1)), py = std::trunc(10000 * std::sin(0.1));
  // Scaling the offset from the ellipse's centre by k puts it on the curve. With the end at (9950,
  // 998), the offset (-10050, 998) and k = 0.858 give about (11375, 857), a direction near 0.075.
  const double ux = px - 20000, uy = py, k = 1 / std::sqrt(ux * ux / 81e6 + uy * uy / 9e6);
  const double ellipseDir = std::atan2(k * uy, 20000 + k * ux);
  // Radius 4990 leaves a gap of 10 to the arc's circle and counts as touching, while 4800 leaves
  // 200 and does not. The arc from 2.3 to 3.0 misses the crossing, which its own centre sees at
  // about 2.18, so its end at 2.3 gives the direction.
  struct Case {
    const char* what;
    std::function<void(Drawing&)> draw;
    double end, expected;
  } cases[] = {
      {"nothing near", [](Drawing& d) { d.segment(50000, 0, 60000, 0); }, 0.4, 0.4},
      {"crossing a circle: the nearer crossing", [](Drawing& d) { d.circle(12000, 0, 5000); }, 0.40,
       std::atan2(crossY, crossX)},
      {"crossing a circle below", [](Drawing& d) { d.circle(12000, 0, 5000); }, -0.38, -std::atan2(crossY, crossX)},
      {"touching within 1 %: the touching point", [](Drawing& d) { d.circle(15000, 0, 4990); }, 0.1, 0.0},
      {"touching point beyond the aperture", [](Drawing& d) { d.circle(15000, 0, 4990); }, 0.3, 0.3},
      {"apart: keeps an earlier direction",
       [](Drawing& d) { d.segment(10900, 2000, 10900, 8000).circle(15000, 0, 4800); }, 0.25,
       std::atan2(std::trunc(10000 * std::sin(0.25)), 10900.0)},
      {"apart, after a far first object: the end stays",
       [](Drawing& d) { d.segment(30000, 30000, 31000, 30000).circle(15000, 0, 4800); }, 0.25, 0.25},
      {"the arc's own circle", [](Drawing& d) { d.circle(0, 0, 10000); }, 0.4, 0.4},
      {"near a segment: the ray through its nearest point", [](Drawing& d) { d.segment(10500, -5000, 10500, 5000); },
       0.1, std::atan2(py, 10500.0)},
      {"near an ellipse: the ray through its nearest point", [](Drawing& d) { d.ellipse(20000, 0, 9000, 3000); }, 0.1,
       ellipseDir},
      {"near a polyline: on the line of the edge that carries its nearest point",
       [](Drawing& d) { d.polyline(false, {{12000, -9000}, {9800, -5000}, {9800, 5000}, {12000, 9000}}); }, 0.1,
       std::atan2(std::sqrt(1e8 - 9800.0 * 9800.0), 9800.0)},
      {"crossing an arc", [](Drawing& d) { d.arc(12000, 0, 5000, 1.5, 3.0); }, 0.40, std::atan2(crossY, crossX)},
      {"an arc whose crossing lies off it: towards its nearer end", [](Drawing& d) { d.arc(12000, 0, 5000, 2.3, 3.0); },
       0.40, std::atan2(5000 * std::sin(2.3), 12000 + 5000 * std::cos(2.3))},
      {"an arc beyond the aperture", [](Drawing& d) { d.arc(12000, 0, 5000, 3.3, 4.5); }, 0.40, 0.40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new drawing for each case keeps earlier objects out of the search.
    Drawing d;
    c.draw(d);
    EXPECT_NEAR(SnapEnd(d, c.end), c.expected, 1e-9);
  }
}

} // namespace
