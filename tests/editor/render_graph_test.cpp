// The routing graph's fixed frame, recorded on a context whose logical units
// are the device's: what is drawn lands at its micrometre coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "editor/render/GraphAxes.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/recording_device_context.h"

namespace {

using gdi::RecordedPrimitive;

TEST(RenderGraph, AxesTicksArrowsAndLabels) {
  gdi::RecordingDeviceContext dc;
  gdi::GdiObject* before = dc.selected(gdi::ObjectKind::Font);
  DrawGraphAxes(dc);
  EXPECT_EQ(dc.selected(gdi::ObjectKind::Font), before);

  const auto lines = dc.records_of(RecordedPrimitive::Kind::Line);
  ASSERT_EQ(lines.size(), 4u + 22u + 8u);
  auto has_line = [&](int x1, int y1, int x2, int y2) {
    return std::any_of(lines.begin(), lines.end(), [&](const RecordedPrimitive& r) {
      const auto& p = r.points;
      return (p[0].x == x1 && p[0].y == y1 && p[1].x == x2 && p[1].y == y2) ||
             (p[0].x == x2 && p[0].y == y2 && p[1].x == x1 && p[1].y == y1);
    });
  };
  EXPECT_TRUE(has_line(0, 10000, 450000, 10000));
  EXPECT_TRUE(has_line(20000, 150000, 20000, 297000));
  EXPECT_TRUE(has_line(18000, 110000, 22000, 110000)); // tick 10, lower scale
  EXPECT_TRUE(has_line(18000, 260000, 22000, 260000)); // tick 10, upper scale
  EXPECT_TRUE(has_line(17000, 290000, 20000, 297000)); // last arrow stroke

  const auto texts = dc.records_of(RecordedPrimitive::Kind::Text);
  ASSERT_EQ(texts.size(), 26u);
  std::set<std::tuple<std::string, int, int>> got;
  for (const auto& t : texts) got.insert({t.text, t.points[0].x, t.points[0].y});
  for (int i = 0; i <= 10; ++i) {
    const int x = i <= 9 ? 10000 : 6000;
    EXPECT_TRUE(got.count({std::to_string(i), x, 10000 * i + 10000})) << i;
    EXPECT_TRUE(got.count({std::to_string(i), x, 10000 * i + 160000})) << i;
  }
  EXPECT_TRUE(got.count({"X", 450000, 6000}));
  EXPECT_TRUE(got.count({"Y", 450000, 156000}));
  EXPECT_TRUE(got.count({"K.T.", 0, 297000}));
  EXPECT_TRUE(got.count({"K.T.", 0, 145000}));
  // A mapped face of about 4 mm.
  EXPECT_EQ(texts[0].font.desc.lfHeight, -4000);
}

} // namespace
