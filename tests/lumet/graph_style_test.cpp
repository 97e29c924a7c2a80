/*
 * Checks the conversions between style records and drawing objects: colours to packed values and
 * back, styles to pens and brushes, and pen or brush descriptors to styles. The tests pass small
 * hand-made records through one conversion and compare the resulting fields with exact values,
 * several of them from a table of cases. Record sizes and the default styles are pinned as well.
 * Pens and brushes are read back through their descriptors and deleted by the test that made them.
 */
#include "graph_fixture.h"

#include "platform/gdi/gdi_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace graph_test;

TEST(GraphStyle, ColorrefTruncatesAndClampsChannels) {
  struct Case {
    color c;
    ko_colorref expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{1.0f, 0.5f, 0.0f}, 32767u},               // green trunc(127.5) = 127
      {{1.5f, 0.0f, 0.0f}, 255u},                 // above 1 is clamped, not wrapped
      {{-0.2f, 2.0f, nan}, 255u * 256u},          // below 0 and NaN read as 0
      {{0.0f, 0.0f, 1.0f}, 255u * 65536u},
  };
  for (const Case& k : cases) EXPECT_EQ(ko_get_colorref(&k.c), k.expected);

  // The way back has to survive truncation: 128 is stored as 128/255, and scaling that by 255 must
  // not fall below 128, or the round trip would end in 127.
  color c;
  ko_create_color_by_colorref(&c, gdi::rgb(0, 128, 255));
  EXPECT_EQ(c.r, 0.0f);
  EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
  EXPECT_EQ(c.b, 1.0f);
  EXPECT_EQ(ko_get_colorref(&c), gdi::rgb(0, 128, 255));
}

TEST(GraphStyle, SizesAndDefaults) {
  // A count of 0 is sized like a count of 1, and the second length adds 4 bytes: 28 + 4 = 32.
  // ko_curve_font_size gives less for the same count: 4 bytes of count and 2 * 4 of lengths make
  // 12.
  EXPECT_EQ(ko_curve_font_sizen(0), 28u);
  EXPECT_EQ(ko_curve_font_sizen(1), 28u);
  EXPECT_EQ(ko_curve_font_sizen(2), 32u);
  FontBuf two({4, 2});
  EXPECT_EQ(ko_curve_font_size(two.get()), 12u);
  EXPECT_EQ(ko_curve_style_size(&ko_default_curve_style), 44u);
  EXPECT_EQ(ko_fill_area_style_size(), 48u);

  EXPECT_EQ(ko_default_curve_style.width, 1.0f);
  EXPECT_EQ(ko_default_curve_style.font.n, 0u);
  EXPECT_EQ(ko_get_colorref(&ko_default_curve_style.color), 0u);
  EXPECT_EQ(ko_default_marker_style.shape, 0);
  EXPECT_EQ(ko_default_marker_style.size, 100.0);
}

TEST(GraphStyle, PensAndBrushesFromStyles) {
  struct Case {
    float width;
    gdi::PenStyle style;
    int32_t pen_width;
  };
  // A width of exactly -1 gives a null pen, and that is decided before truncation: -1.5 also
  // truncates to -1 but stays solid. 2.9 becomes 2 because the fraction is dropped.
  const Case cases[] = {
      {-1.0f, gdi::PenStyle::Null, 0},
      {-1.5f, gdi::PenStyle::Solid, -1},
      {2.9f, gdi::PenStyle::Solid, 2},
      {0.0f, gdi::PenStyle::Solid, 0},
  };
  for (const Case& k : cases) {
    curve_style s = ko_default_curve_style;
    s.width = k.width;
    s.color = color{1, 0, 0};
    ko_hgdiobj pen = ko_create_pen_by_curve_style(&s);
    gdi::PenDesc d;
    ASSERT_TRUE(gdi::get_pen_desc(pen, &d));
    EXPECT_EQ(d.style, k.style) << k.width;
    EXPECT_EQ(d.width, k.pen_width) << k.width;
    EXPECT_EQ(d.color, gdi::rgb(255, 0, 0));
    EXPECT_TRUE(gdi::delete_object(pen));
  }

  fill_area_style f{};
  f.style = 0;
  f.color = color{0, 0, 1};
  ko_hgdiobj brush = ko_create_brush_by_fill_area_style(&f);
  gdi::BrushDesc b;
  ASSERT_TRUE(gdi::get_brush_desc(brush, &b));
  EXPECT_EQ(b.style, gdi::BrushStyle::Solid);
  EXPECT_EQ(b.color, gdi::rgb(0, 0, 255));
  EXPECT_EQ(b.hatch, gdi::HatchStyle::Cross);
  EXPECT_TRUE(gdi::delete_object(brush));
}

TEST(GraphStyle, CurveStyleFromPenCarriesThePatternWithinTheRecord) {
  struct Case {
    gdi::PenStyle style;
    std::vector<float> pattern;
  };
  const Case cases[] = {
      {gdi::PenStyle::Solid, {}},
      {gdi::PenStyle::Dash, {4, 4}},
      {gdi::PenStyle::Dot, {1, 4}},
      {gdi::PenStyle::DashDot, {8, 2, 1, 2}},
      {gdi::PenStyle::DashDotDot, {5, 2, 1, 2, 1, 2}},
      {gdi::PenStyle::InsideFrame, {}},
  };
  for (const Case& k : cases) {
    // The record sits in a larger buffer: nothing beyond its 44 bytes is written.
    unsigned char buf[64];
    std::memset(buf, 0xAB, sizeof buf);
    auto* out = reinterpret_cast<curve_style*>(buf);
    const gdi::PenDesc pen{k.style, 3, gdi::rgb(255, 0, 0)};
    EXPECT_EQ(ko_create_curve_style_by_logpen(out, &pen), k.pattern.size());
    EXPECT_EQ(out->width, 3.0f);
    EXPECT_EQ(out->color.r, 1.0f);
    EXPECT_EQ(out->color.g, 0.0f);
    // Asserted because this count bounds the reads from len in the next loop.
    ASSERT_EQ(out->font.n, k.pattern.size());
    for (std::size_t i = 0; i < k.pattern.size(); ++i) EXPECT_EQ(out->font.len[i], k.pattern[i]);
    for (std::size_t i = sizeof(curve_style); i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0xAB);
  }
  curve_style out;
  // The pen's own colour is black, so reading white shows that the colour of a null pen is
  // ignored.
  const gdi::PenDesc null_pen{gdi::PenStyle::Null, 0, gdi::rgb(0, 0, 0)};
  EXPECT_EQ(ko_create_curve_style_by_logpen(&out, &null_pen), 0u);
  EXPECT_EQ(out.color.r, 1.0f); // a null pen reads as white
  EXPECT_EQ(out.color.b, 1.0f);

  fill_area_style f;
  std::memset(&f, 0, sizeof f);
  // Set beforehand so that a conversion which cleared or filled the spacing would be noticed.
  f.spacing = 7.0;
  const gdi::BrushDesc hatched{gdi::BrushStyle::Hatched, gdi::rgb(0, 255, 0), gdi::HatchStyle::Vertical};
  ko_create_fill_area_style_by_logbrush(&f, &hatched);
  EXPECT_EQ(f.style, 2u);
  EXPECT_EQ(f.color.g, 1.0f);
  EXPECT_EQ(f.spacing, 7.0); // not written
}
