/*
 * Draws segments and polylines, solid and dashed, into recording device contexts and compares the
 * recorded lines with hand-computed ones. The path checked runs from world doubles through
 * truncation and the device mapping to integer points, with a pattern of alternating ink and gap
 * lengths laid along the way for dashed draws. Pattern position carries over the vertices of one
 * polyline but restarts for each member of a set. Other tests bound the work for extreme input and
 * check that pens and mapping are put back.
 */
#include "graph_fixture.h"

#include "platform/gdi/gdi_object.h"

#include <gtest/gtest.h>

using namespace graph_test;

namespace {

// The call's parentheses keep the commas of a braced list within one argument of the EXPECT
// macros.
Lines L(std::initializer_list<std::pair<Point, Point>> l) { return Lines(l); }

} // namespace

TEST(GraphLines, SegmentAndPolylineUnderAnisotropicMappingWithOrigins) {
  gdi::RecordingDeviceContext dc;
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(1000, 1000);
  dc.set_viewport_ext(100, -100);
  dc.set_window_org(500, 200);
  dc.set_viewport_org(10, 300);

  const segment s{{1500.9, 1200.9}, {2500.0, 200.0}}; // world doubles truncate first
  ko_segment_draw(&s, &dc);
  // Device x is (1500 - 500) * 0.1 + 10 = 110 and y is (1200 - 200) * -0.1 + 300 = 200; the
  // negative viewport extent turns y over.
  EXPECT_EQ(lines_of(dc), L({{{110, 200}, {210, 300}}}));

  dc.clear();
  PolylineBuf tri(true, {{500, 200}, {1500, 200}, {500, 1200}});
  ko_polyline_draw(tri.get(), &dc);
  EXPECT_EQ(lines_of(dc), L({{{10, 300}, {110, 300}}, {{110, 300}, {10, 200}}, {{10, 200}, {10, 300}}}));

  dc.clear();
  // The same buffer without the closed flag loses only the edge back to the first point.
  tri.get()->closed = 0;
  ko_polyline_draw(tri.get(), &dc);
  EXPECT_EQ(lines_of(dc).size(), 2u);
}

TEST(GraphLines, DashedSegmentStartsThePatternAndEndsWithInk) {
  // Ink 4, gap 2, so a dash begins every 6 units: 0, 6 and 12 on the segment of length 13, where
  // the last dash is cut at 13.
  FontBuf pattern({4, 2});
  struct Case {
    double end;
    Lines lines;
  };
  const Case cases[] = {
      {13, L({{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}, {{12, 0}, {13, 0}}})},
      // The gap that would reach 12 is replaced by ink to the end.
      {11, L({{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}, {{10, 0}, {11, 0}}})},
  };
  for (const Case& k : cases) {
    gdi::RecordingDeviceContext dc;
    const segment s{{0, 0}, {k.end, 0}};
    ko_segment_draw16(&s, &dc, pattern.get());
    EXPECT_EQ(lines_of(dc), k.lines) << k.end;
  }
}

TEST(GraphLines, DashedPolylineContinuesAcrossVertices) {
  FontBuf pattern({4, 2});
  gdi::RecordingDeviceContext dc;
  PolylineBuf bend(false, {{0, 0}, {5, 0}, {5, 5}});
  ko_polyline_draw16(bend.get(), &dc, pattern.get());
  // 1 of the gap's 2 units ends the first edge, the other unit starts the second.
  EXPECT_EQ(lines_of(dc), L({{{0, 0}, {4, 0}}, {{5, 1}, {5, 5}}}));

  // A repeated point (a zero-length edge) changes nothing.
  dc.clear();
  // An edge of length zero has no direction to divide out, and it must use up none of the pattern.
  PolylineBuf repeated(false, {{0, 0}, {5, 0}, {5, 0}, {5, 5}});
  ko_polyline_draw16(repeated.get(), &dc, pattern.get());
  EXPECT_EQ(lines_of(dc), L({{{0, 0}, {4, 0}}, {{5, 1}, {5, 5}}}));

  // Around a closed square of side 10 with {3, 3}: ink on [0, 3], [6, 9],
  // [12, 15] ... of the 40-unit outline, dashes turning round the corners.
  dc.clear();
  FontBuf three({3, 3});
  PolylineBuf square(true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ko_polyline_draw16(square.get(), &dc, three.get());
  // The ink from 18 to 21 is split at the corner at 20 into two lines. The last unit, 39 to 40,
  // falls in a gap and stays empty, unlike the end of a single dashed segment.
  EXPECT_EQ(lines_of(dc), L({{{0, 0}, {3, 0}},
                             {{6, 0}, {9, 0}},
                             {{10, 2}, {10, 5}},
                             {{10, 8}, {10, 10}},
                             {{10, 10}, {9, 10}},
                             {{6, 10}, {3, 10}},
                             {{0, 10}, {0, 7}},
                             {{0, 4}, {0, 1}}}));
}

TEST(GraphLines, DegeneratePatternsAndPolylinesNeverHang) {
  PolylineBuf open(false, {{0, 0}, {100, 0}, {100, 100}});
  // With no lengths, or lengths that do not add up to something positive, stepping through the
  // pattern would make no progress along the line.
  for (auto lens : {std::initializer_list<float>{0, 0}, {-4, -2}, {}}) {
    gdi::RecordingDeviceContext dc;
    FontBuf f(lens);
    ko_polyline_draw16(open.get(), &dc, f.get());
    EXPECT_EQ(lines_of(dc), L({{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}})) << "drawn solid";
  }

  gdi::RecordingDeviceContext dc;
  PolylineBuf none(false, {});
  PolylineBuf one(false, {{7, 8}});
  FontBuf pattern({4, 2});
  ko_polyline_draw(none.get(), &dc);
  ko_polyline_draw16(none.get(), &dc, pattern.get());
  ko_polyline_draw(one.get(), &dc);
  ko_polyline_draw16(one.get(), &dc, pattern.get());
  EXPECT_TRUE(dc.records().empty());
  EXPECT_EQ(dc.current_position(), (Point{7, 8})); // one point only moves

  // A dash far below a pixel over a huge length: bounded work whatever the surface.
  FontBuf fine({1e-3f, 1e-3f});
  // The pattern would turn 5e14 times over this length, so the dash count has to be capped.
  const segment huge{{0, 0}, {1e12, 0}};
  ko_segment_draw16(&huge, &dc, fine.get());
  EXPECT_LE(dc.records().size(), 200001u);

  // On a bounded surface only the part near the surface is dashed.
  gdi::RecordingDeviceContext screen({1000, 1000});
  FontBuf unit({1, 1});
  const segment across{{-1e12, 500}, {1e12, 500}};
  ko_segment_draw16(&across, &screen, unit.get());
  const Lines drawn = lines_of(screen);
  ASSERT_GT(drawn.size(), 400u);
  // The pattern repeats every 2 units, giving 500 dashes over the width of 1000. With the margin
  // of 100 on either side that the loop below allows, it is about 600.
  EXPECT_LT(drawn.size(), 700u);
  for (const auto& [a, b] : drawn) {
    EXPECT_EQ(b.x - a.x, 1);
    EXPECT_GE(a.x, -100);
    EXPECT_LE(b.x, 1100);
  }
}

TEST(GraphLines, PenPrimitiveBeyondTheLogicalRange) {
  {
    gdi::RecordingDeviceContext dc; // text mode: clamped
    const segment s{{0, 0}, {3e9, -3e9}};
    ko_segment_draw(&s, &dc);
    // 3e9 exceeds the int range, so both coordinates stop at its ends. The minimum is written as a
    // subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(lines_of(dc), L({{{0, 0}, {2147483647, -2147483647 - 1}}}));
  }
  {
    gdi::RecordingDeviceContext dc;
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(1000, 1000);
    dc.set_viewport_ext(100, -100);
    dc.set_window_org(500, 0);
    dc.set_viewport_org(10, 40);
    const segment s{{500, 0}, {3e9, 0}};
    ko_segment_draw(&s, &dc);
    // (3e9 - 500) * 0.1 + 10: placed as the mapping says, origins included.
    EXPECT_EQ(lines_of(dc), L({{{10, 40}, {299999960, 40}}}));
    // The mapping must read the same after the draw as before it, however the far point was
    // placed.
    EXPECT_EQ(dc.window_ext(), (gdi::Size{1000, 1000}));
    EXPECT_EQ(dc.viewport_ext(), (gdi::Size{100, -100}));
    EXPECT_EQ(dc.window_org(), (Point{500, 0}));
  }
  {
    gdi::RecordingDeviceContext dc;
    // These coordinates are small, so it is the mapping mode and not their size that leaves the
    // context without a record.
    dc.set_map_mode(gdi::MapMode::Twips);
    const segment s{{0, 0}, {100, 100}};
    ko_segment_draw(&s, &dc);
    EXPECT_TRUE(dc.records().empty());
  }
}

TEST(GraphLines, StyledAndThickDrawsChooseAndRestorePens) {
  gdi::RecordingDeviceContext dc;
  // A wide blue pen, unlike any the styles ask for, shows both whether a draw used the caller's
  // pen and whether it was selected again.
  gdi::GdiObject* caller = gdi::create_pen(gdi::PenStyle::Solid, 7, gdi::rgb(0, 0, 255));
  gdi::GdiObject* stock = dc.select_object(caller);
  PolylineBuf pl(false, {{0, 0}, {100, 0}});

  curve_style none = ko_default_curve_style;
  // A negative width means no drawing at all, whereas the width 0 tried next still gives a pen of
  // width 1.
  none.width = -1.0f;
  ko_styled_polyline_draw(pl.get(), &none, &dc);
  EXPECT_TRUE(dc.records().empty());

  curve_style thin = ko_default_curve_style;
  thin.width = 0.0f;
  thin.color = color{1, 0, 0};
  ko_styled_polyline_draw(pl.get(), &thin, &dc);
  ASSERT_EQ(dc.records().size(), 1u);
  EXPECT_EQ(dc.records()[0].pen.width, 1);
  EXPECT_EQ(dc.records()[0].pen.color, gdi::rgb(255, 0, 0));

  dc.clear();
  curve_style dashed = thin;
  dashed.font.n = 2;
  dashed.font.len[0] = 40;
  dashed.font.len[1] = 10;
  const segment s{{0, 0}, {100, 0}};
  ko_styled_segment_draw(&s, &dashed, &dc);
  // The second gap, 90 to 100, ends exactly on the segment's end and is therefore replaced by ink,
  // like a gap that passes it.
  EXPECT_EQ(lines_of(dc), L({{{0, 0}, {40, 0}}, {{50, 0}, {90, 0}}, {{90, 0}, {100, 0}}}));

  dc.clear();
  ko_thick_segment_draw(&s, &dc);
  ASSERT_EQ(dc.records().size(), 1u);
  EXPECT_EQ(dc.records()[0].pen.width, 7); // the width comes from the caller's pen
  EXPECT_EQ(dc.records()[0].pen.color, gdi::rgb(0, 0, 255));

  EXPECT_EQ(dc.selected(gdi::ObjectKind::Pen), caller);
  EXPECT_EQ(caller->selections(), 1);
  // The pen has to leave the context before it is deleted, since a selected object is still in
  // use.
  dc.select_object(stock);
  EXPECT_TRUE(gdi::delete_object(caller));
}

TEST(GraphLines, PolylineSetsRestartThePatternPerMember) {
  // Two members of 2 points each, back to back.
  std::vector<double> words(1 + 2 * 2 + 2 * 2 + 2);
  auto* set = reinterpret_cast<polylines*>(words.data());
  set->count = 2;
  polyline* a = &set->first;
  a->closed = 0;
  a->n = 2;
  a->p[0] = {0, 0};
  a->p[1] = {5, 0};
  // 40 is the 8 header bytes plus 2 points of 16 bytes; the next member starts right there.
  auto* b = reinterpret_cast<polyline*>(reinterpret_cast<unsigned char*>(a) + 40);
  b->closed = 0;
  b->n = 2;
  b->p[0] = {0, 10};
  b->p[1] = {5, 10};
  FontBuf pattern({4, 2});
  gdi::RecordingDeviceContext dc;
  ko_polylines_draw16(set, &dc, pattern.get());
  // Had the pattern been carried over, the second member would start with the last unit of the gap
  // and show ink from x = 1 to 5.
  EXPECT_EQ(lines_of(dc), L({{{0, 0}, {4, 0}}, {{0, 10}, {4, 10}}}));
  dc.clear();
  ko_polylines_draw(set, &dc);
  EXPECT_EQ(lines_of(dc), L({{{0, 0}, {5, 0}}, {{0, 10}, {5, 10}}}));
}

TEST(GraphLines, ClippedDashesKeepTheirPhase) {
  // An asymmetric pattern shows any shift of its phase; the lines start far
  // off the surface so the clipped stretch spans many turns of the pattern.
  FontBuf pattern({40, 20});
  // Reduces both results to the ink between x = 0 and 1000, because the bounded context may also
  // hold dashes in its margin and the unbounded one holds the full length. Vertical pieces have no
  // width and drop out.
  const auto visible = [](const Lines& all) {
    Lines out;
    for (auto [a, b] : all) {
      if (a.x > b.x) std::swap(a, b);
      a.x = std::max(a.x, 0);
      b.x = std::min(b.x, 1000);
      if (a.x < b.x) out.push_back({a, b});
    }
    return out;
  };
  // The starts put x = 0 at different places in the 60-unit pattern: 1e6 leaves 40, where the gap
  // begins, 999993 leaves 33 and 123457 leaves 37, both inside the ink.
  for (const double start : {-1e6, -1e6 + 7.0, -123457.0}) {
    const segment s{{start, 500}, {1e6, 500}};
    gdi::RecordingDeviceContext screen({1000, 1000});
    // At most 2e6 / 60, about 33000, dashes are needed here, well below the cap on dashes, so this
    // context gives the full pattern to compare with.
    gdi::RecordingDeviceContext unbounded;
    ko_segment_draw16(&s, &screen, pattern.get());
    ko_segment_draw16(&s, &unbounded, pattern.get());
    const Lines shown = visible(lines_of(screen));
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, visible(lines_of(unbounded))) << start;

    // The same across a vertex far off the surface.
    PolylineBuf bent(false, {{start, -5e5}, {start, 500}, {1e6, 500}});
    screen.clear();
    unbounded.clear();
    // The upright edge is 500500 long and so moves the pattern on by 40 before the horizontal edge
    // begins, though none of that edge is on the surface.
    ko_polyline_draw16(bent.get(), &screen, pattern.get());
    ko_polyline_draw16(bent.get(), &unbounded, pattern.get());
    EXPECT_EQ(visible(lines_of(screen)), visible(lines_of(unbounded))) << start;
  }
}
