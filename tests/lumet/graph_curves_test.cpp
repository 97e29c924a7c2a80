#include "graph_fixture.h"

#include "platform/gdi/gdi_object.h"

#include <gtest/gtest.h>

using namespace graph_test;

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(GraphCurves, EllipticArcChordsEndExactlyOnTheEnd) {
  gdi::RecordingDeviceContext dc;
  const trellip arc{{{0, 0}, {0, 1}, 100000, 50000}, 0, kPi / 2};
  ko_trellip_draw(&arc, &dc, 10000);
  const Lines l = lines_of(dc);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.front().first, (Point{100000, 0}));
  // The first chord ends at the parameter 10000 / 100000 = 0.1.
  EXPECT_EQ(l.front().second, (Point{99500, 4991}));
  EXPECT_EQ(l.back().second, (Point{0, 50000}));

  // A full circle of radius 100 with step 10: 63 chords, closing on the start.
  dc.clear();
  const ellip c{{1000, 1000}, {0, 1}, 100, 100};
  ko_ellip_draw(&c, &dc, 10);
  const Lines full = lines_of(dc);
  EXPECT_EQ(full.size(), 63u);
  EXPECT_EQ(full.front().first, (Point{1100, 1000}));
  EXPECT_EQ(full.back().second, (Point{1100, 1000}));
}

TEST(GraphCurves, DegenerateArcs) {
  gdi::RecordingDeviceContext dc;
  const trellip empty{{{0, 0}, {0, 1}, 100, 50}, 1.0, 1.0 + 5e-6};
  ko_trellip_draw(&empty, &dc, 10);
  EXPECT_TRUE(dc.records().empty());

  // a next to nothing: the segment across 2b along the axis, there and back.
  const trellip needle{{{0, 0}, {0, 1}, 0.000001, 20}, 0, kPi};
  ko_trellip_draw(&needle, &dc, 10);
  EXPECT_EQ(lines_of(dc), (Lines{{{20, 0}, {-20, 0}}, {{-20, 0}, {20, 0}}}));

  // The dashed form draws that segment dashed from its start.
  dc.clear();
  FontBuf pattern({10, 10});
  ko_trellip_draw16(&needle, &dc, 10, pattern.get());
  EXPECT_EQ(lines_of(dc), (Lines{{{20, 0}, {10, 0}}, {{0, 0}, {-10, 0}}, {{-10, 0}, {-20, 0}}}));

  // A flat ellipse (b = 0) is dashed once along its length, not twice.
  dc.clear();
  FontBuf solid_ink({1000, 1});
  const ellip flat{{0, 0}, {0, 1}, 100, 0};
  ko_ellip_draw16(&flat, &dc, 10, solid_ink.get());
  EXPECT_NEAR(drawn_length(dc), 200, 2);
}

TEST(GraphCurves, CirclesAndArcsThroughTheDevice) {
  gdi::RecordingDeviceContext dc;
  gdi::GdiObject* caller_brush = gdi::create_solid_brush(gdi::rgb(9, 9, 9));
  gdi::GdiObject* stock = dc.select_object(caller_brush);
  const circle c{{10, 20}, 100.5};
  ko_circle_draw(&c, &dc);
  ASSERT_EQ(dc.records().size(), 1u);
  EXPECT_EQ(dc.records()[0].kind, Kind::Ellipse);
  EXPECT_EQ(dc.records()[0].box, (gdi::Rect{-90, -80, 110, 120}));
  EXPECT_EQ(dc.records()[0].brush.style, gdi::BrushStyle::Null); // outline only
  EXPECT_EQ(dc.selected(gdi::ObjectKind::Brush), caller_brush);

  dc.clear();
  const trcircle quarter{{0, 0}, 100, 0, kPi / 2};
  ko_trcircle_draw(&quarter, &dc);
  ASSERT_EQ(dc.records().size(), 1u);
  EXPECT_EQ(dc.records()[0].kind, Kind::Arc);
  EXPECT_EQ(dc.records()[0].box, (gdi::Rect{-100, -100, 100, 100}));
  EXPECT_EQ(dc.records()[0].points, (std::vector<Point>{{100, 0}, {0, 100}}));

  dc.clear();
  ko_thick_trcircle_draw(reinterpret_cast<const thick_trcircle*>(&quarter), &dc); // thickness unread
  EXPECT_EQ(lines_of(dc).size(), 16u); // a quarter of 2pi*100 in steps of 10
  EXPECT_EQ(lines_of(dc).back().second, (Point{0, 100}));

  dc.select_object(stock);
  EXPECT_TRUE(gdi::delete_object(caller_brush));
}

TEST(GraphCurves, DashedCirclesCarryThePatternAcrossChords) {
  gdi::RecordingDeviceContext dc;
  FontBuf half({100, 100});
  const circle c{{0, 0}, 10000};
  ko_circle_draw16(&c, &dc, 10, half.get());
  // Ink on half of the circumference, chords being a hair shorter than arcs.
  EXPECT_NEAR(drawn_length(dc), kPi * 10000, 80);
  EXPECT_EQ(lines_of(dc).front().first, (Point{10000, 0}));

  // A styled circle with a pattern goes through the dashed chords, without
  // one through the device's own ellipse.
  dc.clear();
  curve_style st = ko_default_curve_style;
  st.font.n = 2;
  st.font.len[0] = 100;
  st.font.len[1] = 100;
  ko_styled_circle_draw(&c, &st, &dc);
  EXPECT_GT(lines_of(dc).size(), 100u);
  dc.clear();
  ko_styled_circle_draw(&c, &ko_default_curve_style, &dc);
  ASSERT_EQ(dc.records().size(), 1u);
  EXPECT_EQ(dc.records()[0].kind, Kind::Ellipse);

  // Arcs: chords of the dashed arc end on its end point.
  dc.clear();
  const trcircle arc{{0, 0}, 1000, kPi / 2, kPi};
  FontBuf dots({5, 5});
  ko_trcircle_draw16(&arc, &dc, 10, dots.get());
  EXPECT_NEAR(drawn_length(dc), kPi * 1000 / 4, 20);
}

TEST(GraphCurves, HugeCurvesAreBounded) {
  gdi::RecordingDeviceContext dc;
  const ellip e{{0, 0}, {0, 1}, 1e15, 1e15};
  ko_ellip_draw(&e, &dc, 10);
  EXPECT_LE(dc.records().size(), static_cast<std::size_t>(KO_MAX_CHORDS) + 3);
  EXPECT_GT(dc.records().size(), 1000u);

  dc.clear();
  FontBuf pattern({10, 10});
  ko_ellip_draw16(&e, &dc, 10, pattern.get());
  EXPECT_LE(dc.records().size(), 200001u + KO_MAX_CHORDS);

  // Non-positive or missing steps take the chord count's bound instead.
  dc.clear();
  const ellip small{{0, 0}, {0, 1}, 1000, 500};
  ko_ellip_draw(&small, &dc, 0.0);
  EXPECT_LE(dc.records().size(), static_cast<std::size_t>(KO_MAX_CHORDS) + 3);
  dc.clear();
  const trellip far{{{0, 0}, {0, 1}, 1000, 500}, 1e20, 1e20 + 1};
  ko_trellip_draw(&far, &dc, 10);
  EXPECT_LE(dc.records().size(), static_cast<std::size_t>(KO_MAX_CHORDS) + 3);
}
