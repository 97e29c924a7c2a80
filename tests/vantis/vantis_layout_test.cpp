// Layout of single characters with the small fixture font (see
// tests/fixtures/fonts/README.txt).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "companions/vantis/vantis.h"
#include "tests/vantis/vantis_test_folder.h"

namespace {

constexpr float kGap = 0.17241378f;

class VantisLayout : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.copy_in(ORV_FIXTURE_DIR "/fonts", "let1.dat");
    folder_.copy_in(ORV_FIXTURE_DIR "/fonts", "let2.dat");
    ASSERT_EQ(vantis_alf(), 1) << vantis::load_report();
  }
  // Lays out `text` the way the editor does: the caller clears the count.
  void lay(const char* text, float x, float y, float size, float slant = 0, float rotation = 0,
           int kts_before = 0) {
    vantis_KTS = kts_before;
    vantis_gradx(0, x, y, size, size, slant, rotation, text, static_cast<int>(std::strlen(text)));
  }
  void expect_segments(const std::vector<float>& xs, const std::vector<float>& ys) {
    ASSERT_EQ(vantis_KTS, static_cast<int>(xs.size()));
    for (size_t i = 0; i < xs.size(); ++i) {
      EXPECT_NEAR(vantis_XLTS[i], xs[i], 1e-5) << "entry " << i;
      EXPECT_NEAR(vantis_YLTS[i], ys[i], 1e-5) << "entry " << i;
    }
  }
  VantisTestFolder folder_;
};

TEST_F(VantisLayout, LoadingPutsTheOriginAtItsStartAndPublishesTheTable) {
  EXPECT_FLOAT_EQ(vantis_font.x, 10.0f);
  EXPECT_FLOAT_EQ(vantis_font.y, 30.0f);
  EXPECT_EQ(vantis_font.glyph_count, 5);
  EXPECT_EQ(vantis_font.word_count, 26);
  ASSERT_NE(vantis_font.words, nullptr);
  EXPECT_EQ(vantis_font.words[vantis_font.counts[0] + vantis_font.counts[1]], 208);
}

TEST_F(VantisLayout, BlankMissingAndStrokelessGlyphsAdvanceWithoutDrawing) {
  // ' ' skips the search, 'Z' has no glyph, 'B' is a glyph of one word.
  for (const char* text : {" ", "Z", "B"}) {
    SCOPED_TRACE(text);
    lay(text, 0, 0, 10, 0, 0, /*kts_before=*/42);
    EXPECT_EQ(vantis_KTS, 42); // the caller's value stays
    EXPECT_NEAR(vantis_font.x, 9.7241378f, 1e-5);
    EXPECT_FLOAT_EQ(vantis_font.y, 0.0f);
  }
}

TEST_F(VantisLayout, TwoStrokeGlyphGivesItsSegmentsAndTheNextOrigin) {
  lay("A", 0, 0, 1);
  // Also shows that the first of two glyphs with the same code is used.
  expect_segments({0, 0.23f, 99999.0f, 0, 0.23f, 99999.0f}, {0, 0, 0, 0.155f, 0.155f, 0});
  EXPECT_NEAR(vantis_font.x, kGap + 0.23f, 1e-6);
  EXPECT_FLOAT_EQ(vantis_font.y, 0.0f);
}

TEST_F(VantisLayout, RotationTurnsSegmentsAndAdvance) {
  lay("A", 0, 0, 1, 0, 90);
  expect_segments({0, 0, 99999.0f, -0.155f, -0.155f, 99999.0f}, {0, 0.23f, 0, 0, 0.23f, 0});
  EXPECT_NEAR(vantis_font.x, 0.0f, 1e-6);
  EXPECT_NEAR(vantis_font.y, kGap + 0.23f, 1e-6);
}

TEST_F(VantisLayout, SlantShiftsPointsByTheirHeightBeforeRotation) {
  lay("A", 0, 0, 1, 45);
  expect_segments({0, 0.23f, 99999.0f, 0.155f, 0.385f, 99999.0f}, {0, 0, 0, 0.155f, 0.155f, 0});
  lay("A", 0, 0, 1, 45, 90); // the sheared glyph, then turned
  expect_segments({0, 0, 99999.0f, -0.155f, -0.155f, 99999.0f}, {0, 0.23f, 0, 0.155f, 0.385f, 0});
}

TEST_F(VantisLayout, UpperHalfBytesAreFound) {
  lay("\xD0", 5, 7, 1);
  expect_segments({5, 5, 99999.0f}, {7, 7.31f, 0});
  EXPECT_NEAR(vantis_font.x, 5 + kGap, 1e-6); // widest x is 0
}

TEST_F(VantisLayout, WidestXCountsFromZero) {
  lay("N", 0, 0, 1);
  expect_segments({-0.115f, -0.115f, 99999.0f}, {0, 0.31f, 0});
  EXPECT_NEAR(vantis_font.x, kGap, 1e-6);
}

TEST_F(VantisLayout, SeveralCharactersLeaveTheLastStrokesAndTheFinalOrigin) {
  lay("AB", 1, 2, 1, 0, 0, 0);
  // 'B' draws nothing, so the strokes of 'A' stay.
  expect_segments({1, 1.23f, 99999.0f, 1, 1.23f, 99999.0f}, {2, 2, 0, 2.155f, 2.155f, 0});
  EXPECT_NEAR(vantis_font.x, 1 + (kGap + 0.23f) + (kGap + 0.8f), 1e-5);
  // n = 0 or no text only places the origin.
  vantis_gradx(0, 3, 4, 1, 1, 0, 0, nullptr, 5);
  EXPECT_FLOAT_EQ(vantis_font.x, 3.0f);
  EXPECT_FLOAT_EQ(vantis_font.y, 4.0f);
}

TEST(VantisExports, TableBindsEveryNumber) {
  ASSERT_EQ(vantis_export_count, 6);
  const void* expected[] = {&vantis_KTS,
                            vantis_XLTS,
                            vantis_YLTS,
                            &vantis_font,
                            companion_export_address(&vantis_alf),
                            companion_export_address(&vantis_gradx)};
  const char* names[] = {"_KTS", "_XLTS", "_YLTS", "_font", "alf", "gradx"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(vantis_exports[i].number, i + 1);
    EXPECT_STREQ(vantis_exports[i].name, names[i]);
    EXPECT_EQ(vantis_exports[i].address, expected[i]);
  }
}

} // namespace
