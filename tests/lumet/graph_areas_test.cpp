/*
 * Draws filled areas, markers and text into recording device contexts and compares the primitives
 * that arrive with coordinates worked out by hand. A style goes in with a shape, the draw call
 * turns it into lines, polygons, ellipses or text, and the records are read back in drawing order.
 * Contexts are reused within a test, so clear() has to come before each new draw whose records are
 * counted; it drops the records but leaves settings such as the fill mode. World doubles reach the
 * device truncated to integers, which explains many of the expected values.
 */
#include "graph_fixture.h"

#include "platform/gdi/gdi_object.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace graph_test;

namespace {

// The spacing picks the kind of fill: a positive one gives parallel lines at this angle, while 0
// gives a solid area in the same green, as the solid fill test relies on.
fill_area_style hatch_style(double angle, double spacing) {
  fill_area_style f;
  std::memset(&f, 0, sizeof f);
  f.style = 0;
  ko_direct_by_angle(&f.hatch, angle);
  f.spacing = spacing;
  f.color = color{0, 1, 0};
  return f;
}

constexpr double kPi = 3.14159265358979323846;

} // namespace

TEST(GraphAreas, HatchedSquareAndCircle) {
  gdi::RecordingDeviceContext dc;
  PolylineBuf square(true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  fill_area_style f = hatch_style(0, 2);
  ASSERT_EQ(ko_filled_polyline_draw(square.get(), &f, &dc), 1);
  // Lines at y = -4 ... 12; those along the edges (0 and 10) give no piece.
  EXPECT_EQ(lines_of(dc), (Lines{{{0, 2}, {10, 2}}, {{0, 4}, {10, 4}}, {{0, 6}, {10, 6}}, {{0, 8}, {10, 8}}}));
  EXPECT_TRUE(dc.records_of(Kind::Polygon).empty()); // hatching fills nothing

  dc.clear();
  const circle c{{0, 0}, 1000};
  fill_area_style v = hatch_style(kPi / 2, 250);
  ASSERT_EQ(ko_filled_circle_draw(&c, &v, &dc), 1);
  const Lines l = lines_of(dc);
  ASSERT_EQ(l.size(), 7u); // x = -750 ... 750; the tangents at +-1000 give none
  // Index 3 is the middle one of the seven lines, at x = 0, so its piece is the whole diameter.
  EXPECT_EQ(l[3], (std::pair<Point, Point>{{0, -1000}, {0, 1000}}));
  EXPECT_EQ(l[0].first.x, -750);

  // A slanted hatch covers the square with pieces of the same direction.
  dc.clear();
  fill_area_style d = hatch_style(kPi / 4, 1);
  ASSERT_EQ(ko_filled_polyline_draw(square.get(), &d, &dc), 1);
  const Lines diag = lines_of(dc);
  // Across the diagonal the square measures about 14.1, so a spacing of 1 gives about 14 lines;
  // the bound leaves room for short ones lost at the corners.
  EXPECT_GT(diag.size(), 10u);
  for (const auto& [a, b] : diag) {
    // Both ends are truncated separately, so the two differences of a 45 degree line can be 1
    // apart.
    EXPECT_NEAR(b.x - a.x, b.y - a.y, 1);
    EXPECT_GE(std::min(a.x, b.x), 0);
    EXPECT_LE(std::max(a.y, b.y), 10);
  }
}

TEST(GraphAreas, HatchingIsBoundedAndCutToTheSurface) {
  PolylineBuf huge(true, {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}});
  fill_area_style f = hatch_style(0, 1);
  gdi::RecordingDeviceContext unbounded;
  ASSERT_EQ(ko_filled_polyline_draw(huge.get(), &f, &unbounded), 1);
  // A side of 2e9 at spacing 1 would ask for two billion lines; the cap keeps the work finite.
  EXPECT_LE(lines_of(unbounded).size(), static_cast<std::size_t>(KO_MAX_HATCH_LINES));

  gdi::RecordingDeviceContext screen({800, 600});
  fill_area_style slanted = hatch_style(0.3, 10);
  ASSERT_EQ(ko_filled_polyline_draw(huge.get(), &slanted, &screen), 1);
  const std::size_t n = lines_of(screen).size();
  // Measured across the hatch, the surface spans 800 * sin 0.3 + 600 * cos 0.3, about 810, so some
  // 81 lines at spacing 10 cross it. The limits allow for a margin around the surface, yet exclude
  // hatching the whole polygon.
  EXPECT_GT(n, 50u);
  EXPECT_LT(n, 200u);

  // Far out, where adding the spacing no longer changes a coordinate.
  PolylineBuf far(true, {{1e25, 1e25}, {2e25, 1e25}, {2e25, 2e25}});
  // Near 1e25 neighbouring doubles lie about 2e9 apart, so a loop stepping by 1 would not end. The
  // call only has to return with success.
  ASSERT_EQ(ko_filled_polyline_draw(far.get(), &f, &unbounded), 1);

  fill_area_style zero_dir = hatch_style(0, 2);
  zero_dir.hatch = direct{0, 0};
  PolylineBuf square(true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  screen.clear();
  ASSERT_EQ(ko_filled_polyline_draw(square.get(), &zero_dir, &screen), 1);
  EXPECT_EQ(lines_of(screen).size(), 4u); // vertical lines at x = 2, 4, 6, 8
}

TEST(GraphAreas, SolidFillsUseTheStyleBrushAndRestoreTheState) {
  gdi::RecordingDeviceContext dc;
  // Kept to check that the draw selects this very object again after using its own brush.
  gdi::GdiObject* stock_brush = dc.selected(gdi::ObjectKind::Brush);
  PolylineBuf tri(true, {{0.9, 0.9}, {100.7, 0}, {0, 100}});
  fill_area_style solid = hatch_style(0, 0);
  ASSERT_EQ(ko_filled_polyline_draw(tri.get(), &solid, &dc), 1);
  ASSERT_EQ(dc.records().size(), 1u);
  const RecordedPrimitive& p = dc.records()[0];
  EXPECT_EQ(p.kind, Kind::Polygon);
  EXPECT_EQ(p.points, (std::vector<Point>{{0, 0}, {100, 0}, {0, 100}})); // truncated
  EXPECT_EQ(p.brush.style, gdi::BrushStyle::Solid);
  EXPECT_EQ(p.brush.color, gdi::rgb(0, 255, 0));
  EXPECT_EQ(dc.selected(gdi::ObjectKind::Brush), stock_brush);

  dc.clear();
  const circle c{{0, 0}, 1000};
  ASSERT_EQ(ko_filled_circle_draw(&c, &solid, &dc), 1);
  ASSERT_EQ(dc.records().size(), 1u);
  ASSERT_EQ(dc.records()[0].points.size(), 72u);
  EXPECT_EQ(dc.records()[0].points[0], (Point{1000, 0}));
  // 72 points make steps of 5 degrees, so index 18 stands at 90 degrees.
  EXPECT_EQ(dc.records()[0].points[18], (Point{0, 1000}));

  // A set: one poly-polygon filled even-odd, the caller's fill mode back after.
  std::vector<double> words(64);
  // The set is laid out by hand in a vector of doubles, which gives the 8-byte alignment that the
  // points need.
  auto* set = reinterpret_cast<polylines*>(words.data());
  set->count = 2;
  polyline* outer = &set->first;
  outer->closed = 1;
  outer->n = 4;
  outer->p[0] = {0, 0};
  outer->p[1] = {100, 0};
  outer->p[2] = {100, 100};
  outer->p[3] = {0, 100};
  // Members follow each other without padding: 8 header bytes plus 4 points of 16 bytes put the
  // next one at 72.
  auto* hole = reinterpret_cast<polyline*>(reinterpret_cast<unsigned char*>(outer) + 72);
  hole->closed = 1;
  hole->n = 3;
  hole->p[0] = {10, 10};
  hole->p[1] = {20, 10};
  hole->p[2] = {20, 20};
  // Winding differs from the Alternate mode used by the draw, so a missing restore would show.
  dc.set_fill_mode(gdi::FillMode::Winding);
  dc.clear();
  ASSERT_EQ(ko_filled_polylines_draw(set, &solid, &dc), 1);
  ASSERT_EQ(dc.records().size(), 1u);
  EXPECT_EQ(dc.records()[0].counts, (std::vector<int>{4, 3}));
  EXPECT_EQ(dc.records()[0].fill_mode, gdi::FillMode::Alternate);
  EXPECT_EQ(dc.fill_mode(), gdi::FillMode::Winding);

  // Hatching a set: pieces between alternate crossings leave the hole out
  // (at y = 15 the hole spans x 15 to 20).
  dc.clear();
  // The hole's closing edge from (20, 20) to (10, 10) crosses y = 15 at x = 15, its right edge at
  // x = 20. Spacing 5 puts a hatch line on that height.
  fill_area_style h = hatch_style(0, 5);
  ASSERT_EQ(ko_filled_polylines_draw(set, &h, &dc), 1);
  bool split = false;
  for (const auto& [a, b] : lines_of(dc))
    if (a.y == 15) split = split || (a.x == 0 && b.x == 15) || (a.x == 20 && b.x == 100);
  EXPECT_TRUE(split);

  // Fewer than two points: nothing, and no failure.
  dc.clear();
  PolylineBuf one(true, {{1, 1}});
  EXPECT_EQ(ko_filled0_polyline_draw(one.get(), &dc), 1);
  EXPECT_TRUE(dc.records().empty());
}

TEST(GraphAreas, MarkerShapes) {
  struct Case {
    uint8_t shape;
    double size;
    std::size_t lines;
    Kind other; // a non-line primitive expected, or Line for none
  };
  const Case cases[] = {
      {0, 0, 0, Kind::Pixel},   {0, 10, 0, Kind::Ellipse}, {1, 10, 2, Kind::Line},
      {2, 10, 2, Kind::Line},   {3, 10, 4, Kind::Line},    {4, 10, 0, Kind::Ellipse},
      {5, 10, 4, Kind::Line},   {6, 10, 3, Kind::Line},    {7, 10, 0, Kind::Line},
      {200, 10, 0, Kind::Line},
  };
  for (const Case& k : cases) {
    // A new context for each shape starts with the stock black pen, which the check at the end of
    // the loop expects to find selected again.
    gdi::RecordingDeviceContext dc;
    marker_style ms = ko_default_marker_style;
    ms.shape = k.shape;
    ms.size = k.size;
    ms.color = color{1, 0, 0};
    const cpoint p{100.5, 200.5};
    ko_styled_cpoint_draw(&p, &ms, &dc);
    EXPECT_EQ(lines_of(dc).size(), k.lines) << int(k.shape);
    for (const RecordedPrimitive& r : dc.records()) {
      if (r.kind == Kind::Line) {
        EXPECT_EQ(r.pen.color, gdi::rgb(255, 0, 0));
      }
    }
    if (k.other != Kind::Line) {
      auto others = dc.records_of(k.other);
      ASSERT_EQ(others.size(), 1u) << int(k.shape);
      if (k.other == Kind::Pixel) {
        EXPECT_EQ(others[0].points[0], (Point{100, 200}));
      }
      // Shape 4 yields an ellipse too, but only shape 0 is checked for its box, 100 and 200 plus
      // or minus half the size, and for a brush in the marker's colour.
      if (k.shape == 0 && k.other == Kind::Ellipse) {
        EXPECT_EQ(others[0].box, (gdi::Rect{95, 195, 105, 205}));
        EXPECT_EQ(others[0].brush.color, gdi::rgb(255, 0, 0));
      }
    }
    if (k.shape == 2) {
      EXPECT_EQ(lines_of(dc)[0], (std::pair<Point, Point>{{100, 195}, {100, 205}}));
    }
    // Shapes 7 and 200 have no drawing of their own and must leave no record at all.
    if (k.lines == 0 && k.other == Kind::Line) {
      EXPECT_TRUE(dc.records().empty()) << int(k.shape);
    }
    EXPECT_EQ(dc.selected(gdi::ObjectKind::Pen), gdi::stock_object(gdi::StockObject::BlackPen));
  }
}

TEST(GraphAreas, TextPositionAlignmentAndEscapement) {
  std::vector<double> words(16);
  auto* t = reinterpret_cast<text*>(words.data());
  t->origin = {1000.7, 2000.2};
  ko_direct_by_angle(&t->dir, kPi / 2);
  t->align = 4; // not used here: the caller places the origin
  t->height = 250.9;
  t->len = 5;
  // The characters start at byte 52. The literal is split after \xC0 because the hex escape would
  // otherwise swallow "cd" as further digits. Eight bytes are copied but len is 5, so the draw
  // must stop by length and not by a terminator.
  std::memcpy(reinterpret_cast<char*>(t) + 52, "Ab\xC0" "cdEXTRA", 8);

  gdi::RecordingDeviceContext dc;
  // An alignment other than the one the draw selects makes the restore visible further down.
  dc.set_text_align(gdi::text_align::Center | gdi::text_align::Top);
  ko_text_draw(t, &dc);
  ASSERT_EQ(dc.records().size(), 1u);
  const RecordedPrimitive& r = dc.records()[0];
  EXPECT_EQ(r.kind, Kind::Text);
  EXPECT_EQ(r.points[0], (Point{1000, 2000}));
  EXPECT_EQ(r.text, "Ab\xC0" "cd"); // exactly len characters
  EXPECT_EQ(r.align, gdi::text_align::Left | gdi::text_align::Bottom);
  EXPECT_EQ(r.background, gdi::BackgroundMode::Transparent);
  // Escapement counts tenths of a degree: 90 degrees become 900, with the sign turned.
  EXPECT_EQ(r.font.desc.lfEscapement, -900);
  EXPECT_EQ(r.font.desc.lfOrientation, -900);
  EXPECT_EQ(r.font.desc.lfHeight, 250);
  EXPECT_EQ(r.font.desc.lfWidth, 250);
  EXPECT_EQ(gdi::face_name_of(r.font.desc), "Time New Roman Cyr");
  EXPECT_EQ(r.font.family, gdi::FontFamily::Serif);
  // Everything the call set is undone.
  EXPECT_EQ(dc.text_align(), gdi::text_align::Center | gdi::text_align::Top);
  EXPECT_EQ(dc.background_mode(), gdi::BackgroundMode::Opaque);
  EXPECT_EQ(dc.selected(gdi::ObjectKind::Font), gdi::stock_object(gdi::StockObject::VariableFont));

  // In the editor's y-up mapping that escapement rises on the screen.
  dc.clear();
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(1000, 1000);
  // Scale 0.1 with y flipped: the font height of 250 becomes 25 device units.
  dc.set_viewport_ext(100, -100);
  ko_text_draw(t, &dc);
  ASSERT_EQ(dc.records().size(), 1u);
  EXPECT_NEAR(dc.records()[0].font.angle, -kPi / 2, 1e-9);
  EXPECT_NEAR(dc.records()[0].font.cell_height, 25.0, 1e-9);
}
