/*
 * Checks the life cycle of pens, brushes and fonts, and what a recording context stores when they
 * are used to draw. An object is created, selected into a context and drawn with, then replaced by
 * the one select_object returned earlier, and only then can it be deleted. Drawing calls convert
 * logical coordinates, pen widths and font heights to device units and append records, which the
 * tests compare with values worked out by hand. Measuring calls take the opposite way and answer
 * in logical units.
 */
#include "platform/gdi/recording_device_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace gdi;
using Kind = RecordedPrimitive::Kind;

TEST(GdiObjects, SelectedObjectsCannotBeDeletedAndDescriptionsReadBack) {
  RecordingDeviceContext dc;
  GdiObject* pen = create_pen(PenStyle::Dash, 3, rgb(10, 20, 30));
  // The replaced object is kept because selecting it again is what releases the pen for deletion
  // below.
  GdiObject* old = dc.select_object(pen);
  EXPECT_EQ(old, stock_object(StockObject::BlackPen));
  EXPECT_FALSE(delete_object(pen)); // still selected
  PenDesc back;
  // Reading through the context's selected handle checks the selection and the stored description
  // at once.
  ASSERT_TRUE(get_pen_desc(dc.selected(ObjectKind::Pen), &back));
  EXPECT_EQ(back.style, PenStyle::Dash);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.color, rgb(10, 20, 30));
  BrushDesc wrong_kind;
  // The kind is checked before a description is handed out, so asking a pen for brush data fails.
  EXPECT_FALSE(get_brush_desc(pen, &wrong_kind));
  EXPECT_EQ(dc.select_object(old), pen);
  EXPECT_TRUE(delete_object(pen));
  // Stock objects are shared and are not the caller's to delete, even when not selected here.
  EXPECT_FALSE(delete_object(stock_object(StockObject::NullBrush)));
  EXPECT_FALSE(delete_object(nullptr));

  FontDescription f;
  ASSERT_TRUE(get_font_desc(stock_object(StockObject::VariableFont), &f));
  EXPECT_EQ(face_name_of(f), "MS Sans Serif");
  EXPECT_GT(f.lfHeight, 0);
}

TEST(GdiObjects, FaceNamesMapToInstalledFamilies) {
  struct Case {
    const char* face;
    FontFamily family;
  };
  // The table includes upper case and the spelling without an s, both of which must still reach
  // the serif family. A face that is not known falls back to the sans family.
  const Case cases[] = {
      {"TIMES NEW ROMAN CYR", FontFamily::Serif}, {"Time New Roman Cyr", FontFamily::Serif},
      {"Times New Roman", FontFamily::Serif},     {"Arial Cyr", FontFamily::Sans},
      {"MS Sans Serif", FontFamily::Sans},        {"Courier New Cyr", FontFamily::Mono},
      {"", FontFamily::Sans},                     {"Unknown Face", FontFamily::Sans},
  };
  for (const Case& c : cases) EXPECT_EQ(family_for_face(c.face), c.family) << c.face;
  EXPECT_STREQ(family_name(FontFamily::Serif), "Liberation Serif");

  FontDescription f;
  // Filling the record with non-zero bytes means that a missing terminator cannot be hidden by
  // memory that happened to be zero.
  std::memset(&f, 0x7f, sizeof f);
  set_face_name(f, std::string(40, 'x'));
  EXPECT_EQ(face_name_of(f).size(), 31u); // always NUL-ended
}

TEST(GdiRecording, PrimitivesCarryPenBrushAndRasterOperation) {
  RecordingDeviceContext dc;
  dc.set_map_mode(MapMode::Anisotropic);
  dc.set_window_ext(10, 10);
  dc.set_viewport_ext(1, -1);
  GdiObject* pen = create_pen(PenStyle::Solid, 40, rgb(255, 0, 0));
  GdiObject* brush = create_hatch_brush(HatchStyle::Cross, rgb(0, 0, 255));
  GdiObject* old_pen = dc.select_object(pen);
  GdiObject* old_brush = dc.select_object(brush);
  dc.set_rop(RasterOp::NotXor);

  const Point square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  ASSERT_TRUE(dc.polygon(square, 4));
  // A polyline is recorded as separate segments, so three points give two Line records, while the
  // polygon above is a single record with all its corners.
  ASSERT_TRUE(dc.polyline(square, 3));
  const Point rings[7] = {{0, 0}, {100, 0}, {0, 100}, {10, 10}, {20, 10}, {20, 20}, {10, 20}};
  // The counts cut the flat point list into rings: the first 3 points form one, the next 4 the
  // other, and together they must use up all 7.
  const int counts[2] = {3, 4};
  ASSERT_TRUE(dc.poly_polygon(rings, counts, 2));
  // One point makes no segment; the call is refused and leaves no record, which the total of six
  // below relies on.
  EXPECT_FALSE(dc.polyline(square, 1));
  // The box corners (-100, 100) and (100, -100) become (-10, -10) and (10, 10) after the flip of
  // y. The last four arguments are the start and end points, recorded as (10, 0) and (0, -10).
  dc.arc(-100, 100, 100, -100, 100, 0, 0, 100);
  dc.set_pixel(50, 50, rgb(1, 2, 3));

  const auto& r = dc.records();
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].kind, Kind::Polygon);
  EXPECT_EQ(r[0].points, (std::vector<Point>{{0, 0}, {10, 0}, {10, -10}, {0, -10}}));
  EXPECT_EQ(r[0].pen.width, 4); // 40 logical units at a tenth of a pixel each
  EXPECT_EQ(r[0].pen.color, rgb(255, 0, 0));
  EXPECT_EQ(r[0].brush.style, BrushStyle::Hatched);
  EXPECT_EQ(r[0].brush.hatch, HatchStyle::Cross);
  EXPECT_EQ(r[0].rop, RasterOp::NotXor);
  EXPECT_EQ(r[1].kind, Kind::Line);
  EXPECT_EQ(r[2].kind, Kind::Line);
  EXPECT_EQ(r[2].points, (std::vector<Point>{{10, 0}, {10, -10}}));
  EXPECT_EQ(r[3].counts, (std::vector<int>{3, 4}));
  EXPECT_EQ(r[4].kind, Kind::Arc);
  EXPECT_EQ(r[4].box, (Rect{-10, -10, 10, 10}));
  EXPECT_EQ(r[4].points, (std::vector<Point>{{10, 0}, {0, -10}}));
  EXPECT_EQ(r[5].kind, Kind::Pixel);
  EXPECT_EQ(r[5].color, rgb(1, 2, 3));

  // A null pen draws no lines; the position still moves.
  dc.select_object(stock_object(StockObject::NullPen));
  dc.clear();
  dc.move_to(0, 0);
  dc.line_to(100, 100);
  EXPECT_TRUE(dc.records().empty());
  EXPECT_EQ(dc.current_position(), (Point{100, 100}));

  dc.select_object(old_pen);
  // The brush has stayed selected until now, so without this its deletion would be refused.
  dc.select_object(old_brush);
  EXPECT_TRUE(delete_object(pen));
  EXPECT_TRUE(delete_object(brush));
}

TEST(GdiRecording, TextCarriesAlignmentEscapementAndFixedMeasures) {
  RecordingDeviceContext dc;
  FontDescription f;
  get_font_desc(stock_object(StockObject::VariableFont), &f);
  f.lfHeight = 20;
  // Escapement is counted in tenths of a degree, so 900 is a quarter turn.
  f.lfEscapement = 900;
  set_face_name(f, "Time New Roman Cyr");
  GdiObject* font = create_font(f);
  GdiObject* old = dc.select_object(font);
  dc.set_text_align(text_align::Bottom | text_align::Center);
  dc.set_text_color(rgb(0, 0, 255));
  dc.text_out(40, 50, "abc");
  ASSERT_EQ(dc.records().size(), 1u);
  const RecordedPrimitive& t = dc.records()[0];
  EXPECT_EQ(t.kind, Kind::Text);
  EXPECT_EQ(t.points[0], (Point{40, 50}));
  EXPECT_EQ(t.text, "abc");
  EXPECT_EQ(t.align, text_align::Bottom | text_align::Center);
  EXPECT_EQ(t.color, rgb(0, 0, 255));
  EXPECT_EQ(t.font.family, FontFamily::Serif);
  EXPECT_NEAR(t.font.angle, -1.5707963, 1e-6); // up the y-down surface

  Size ext;
  ASSERT_TRUE(dc.text_extent("abc", &ext));
  // The recording context measures without real fonts: a character is half the height wide, so
  // three at height 20 take 30. The extent is that of the unturned text and ignores the
  // escapement.
  EXPECT_EQ(ext, (Size{30, 20}));
  TextMetrics tm;
  ASSERT_TRUE(dc.text_metrics(&tm));
  // Four fifths of the height lie above the baseline, and ascent and descent add up to the full
  // 20.
  EXPECT_EQ(tm.ascent, 16);
  EXPECT_EQ(tm.descent, 4);

  // A y-up mapping: a negative escapement rises on the surface, and extents
  // come back in logical units.
  dc.set_map_mode(MapMode::Anisotropic);
  dc.set_window_ext(2, 2);
  dc.set_viewport_ext(1, -1);
  f.lfHeight = 40;
  f.lfEscapement = -900;
  GdiObject* turned = create_font(f);
  dc.select_object(turned);
  EXPECT_NEAR(dc.device_font().angle, -1.5707963, 1e-6);
  ASSERT_TRUE(dc.text_extent("abc", &ext));
  // Height 40 is 20 pixels here, so three characters take 30 pixels, which is 60 logical units.
  EXPECT_EQ(ext, (Size{60, 40}));
  dc.select_object(old);
  EXPECT_TRUE(delete_object(font));
  EXPECT_TRUE(delete_object(turned));
}

// A text read from a file may carry any height: a font of the largest
// heights measures at the end of the range, never as a negative height.
TEST(GdiRecording, TheLargestFontHeightsMeasureWithinTheRange) {
  RecordingDeviceContext dc;
  // The minimum has no positive counterpart in 32 bits, so simply negating it to get a size would
  // overflow.
  for (std::int32_t height : {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
    FontDescription f;
    get_font_desc(stock_object(StockObject::VariableFont), &f);
    f.lfHeight = height;
    GdiObject* font = create_font(f);
    GdiObject* old = dc.select_object(font);
    TextMetrics tm;
    ASSERT_TRUE(dc.text_metrics(&tm));
    EXPECT_GT(tm.height, 0) << height;
    EXPECT_GE(tm.height, tm.ascent) << height;
    Size ext;
    ASSERT_TRUE(dc.text_extent("Wide", &ext));
    EXPECT_GT(ext.cy, 0) << height;
    // The font must leave the context in each round before it can be deleted.
    dc.select_object(old);
    EXPECT_TRUE(delete_object(font));
  }
}
