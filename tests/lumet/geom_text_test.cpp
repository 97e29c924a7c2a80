// The text record: sizes, buffers, box, outline and rectangle classification.
#include "geometry/lumet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The record is zeroed first, so len stays 0 and the tests below pass the text's width to the
// calls themselves. The direction is sine then cosine: (0, 1) runs along x and (1, 0) along y.
text make_text(double sin_a, double cos_a, uint8_t align) {
  text t;
  std::memset(&t, 0, sizeof t);
  t.origin = {100, 200};
  t.dir = {sin_a, cos_a};
  t.align = align;
  t.height = 10;
  return t;
}

TEST(GeomText, SizesAndBuffers) {
  EXPECT_EQ(ko_get_text_sizen(0), 56u);
  text* t = ko_alloc_buffer_for_text(5);
  ASSERT_NE(t, nullptr);
  t->len = 5;
  std::memcpy(t->str, "Hello", 5); // the record's own bytes reach 61
  EXPECT_EQ(ko_get_text_size(t), 61u);
  ko_free_buffer_for_text(t);
  // 56 bytes plus 0xFFFFFFF0 characters would wrap to 40 in 32 bits, so the request must give null
  // rather than a tiny buffer.
  EXPECT_EQ(ko_alloc_buffer_for_text(0xFFFFFFF0u), nullptr);
}

// From the anchor (100, 200) the width of 40 runs along the direction and the height of 10 to its
// left; the box bounds the four turned corners. A base of 3 lowers the box, 200 to 197. At 135
// degrees the far top corner is x = 100 - 40s - 10s, hence 100 - 50 * s.
TEST(GeomText, BoxesByDirectionAndAlignment) {
  const double s = M_SQRT1_2;
  struct Case {
    const char* what;
    double sin_a, cos_a;
    uint8_t align;
    double base;
    xy_rect box;
  } cases[] = {
      {"0 deg, lower left", 0, 1, 0, 0, {100, 200, 140, 210}},
      {"0 deg, upper right", 0, 1, 4, 0, {60, 190, 100, 200}},
      {"0 deg, bottom centre", 0, 1, 6, 0, {80, 200, 120, 210}},
      {"0 deg, left at base 3", 0, 1, 2, 3, {100, 197, 140, 207}},
      {"0 deg, centre at base 3", 0, 1, 8, 3, {80, 197, 120, 207}},
      {"90 deg, lower left", 1, 0, 0, 0, {90, 200, 100, 240}},
      {"90 deg, upper right", 1, 0, 4, 0, {100, 160, 110, 200}},
      {"180 deg, lower left", 0, -1, 0, 0, {60, 190, 100, 200}},
      {"180 deg, lower right", 0, -1, 3, 0, {100, 190, 140, 200}},
      {"135 deg, lower left", s, -s, 0, 0, {100 - 50 * s, 200 - 10 * s, 100, 200 + 40 * s}},
      {"270 deg, top centre", -1, 0, 7, 0, {90, 180, 100, 220}},
      {"alignment 9 reads as 0", 0, 1, 9, 0, {100, 200, 140, 210}},
  };
  for (const auto& c : cases) {
    text t = make_text(c.sin_a, c.cos_a, c.align);
    xy_rect r;
    ko_get_text_dims(&r, 40, c.base, &t);
    EXPECT_NEAR(r.x1, c.box.x1, 1e-9) << c.what;
    EXPECT_NEAR(r.y1, c.box.y1, 1e-9) << c.what;
    EXPECT_NEAR(r.x2, c.box.x2, 1e-9) << c.what;
    EXPECT_NEAR(r.y2, c.box.y2, 1e-9) << c.what;
  }
}

TEST(GeomText, OutlinePoints) {
  text t = make_text(1, 0, 0);
  // Eight header bytes, then five points of 16 bytes, the last repeating the first. The 0xAB
  // filling reveals a write to the header.
  unsigned char buf[8 + 16 * 5];
  std::memset(buf, 0xAB, sizeof buf);
  auto* pl = reinterpret_cast<polyline*>(buf);
  ko_get_text_dimsa(pl, 40, 0, &t);
  const cpoint want[5] = {{100, 200}, {100, 240}, {90, 240}, {90, 200}, {100, 200}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(pl->p[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(pl->p[i].y, want[i].y, 1e-12) << i;
  }
  EXPECT_EQ(buf[0], 0xAB); // closed and n are the caller's
  EXPECT_EQ(buf[4], 0xAB);
}

TEST(GeomText, RectangleClassification) {
  // This text covers (100, 200) to (140, 210). KO_LAYOUT_INSIDE means the text lies within the
  // rectangle, KO_LAYOUT_ENCLOSES the reverse.
  text t = make_text(0, 1, 0);
  struct Case {
    xy_rect r;
    int code;
  } cases[] = {
      {{90, 190, 150, 220}, KO_LAYOUT_INSIDE},
      {{150, 220, 90, 190}, KO_LAYOUT_INSIDE},
      {{110, 202, 120, 208}, KO_LAYOUT_ENCLOSES},
      {{130, 205, 160, 230}, KO_LAYOUT_CROSSES},
      {{0, 0, 50, 50}, KO_LAYOUT_OUTSIDE},
  };
  for (const auto& c : cases) {
    // The call reorders the corners it is given, so it works on a copy and the message still shows
    // the original case.
    xy_rect r = c.r;
    EXPECT_EQ(ko_layout_rect_text(&r, 40, 0, &t), c.code) << c.r.x1 << "," << c.r.y1;
    EXPECT_LE(r.x1, r.x2); // normalised in place
  }
}

} // namespace
