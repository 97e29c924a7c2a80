// The font generated at build time: every printable byte of code page 1251
// has a glyph, and glyphs keep to a text line's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "companions/vantis/vantis.h"
#include "tests/vantis/vantis_test_folder.h"

namespace {

// Each test loads the built font anew into the global vantis_font, which the drawing calls also
// update, so a failed load ends the test in SetUp.
class GeneratedFont : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.copy_in(ORV_START_DIR, "let1.dat");
    folder_.copy_in(ORV_START_DIR, "let2.dat");
    ASSERT_EQ(vantis_alf(), 1) << vantis::load_report();
  }
  VantisTestFolder folder_;
};

// 0xA0 passes here, so it must have a glyph even though that glyph holds no strokes.
bool printable(int c) { return c > 0x20 && c != 0x7F && c != 0x98; }

TEST_F(GeneratedFont, EveryPrintableByteHasAGlyph) {
  std::set<int> codes;
  const std::int16_t* w = vantis_font.words;
  for (int g = 0; g < vantis_font.glyph_count; ++g) {
    // A glyph's first word is its code. Words are signed, so the mask turns a code stored as -48
    // into 208.
    codes.insert(*w & 0xFF);
    w += vantis_font.counts[g];
  }
  for (int c = 0; c < 256; ++c) {
    if (printable(c)) {
      EXPECT_TRUE(codes.count(c)) << std::hex << c;
    }
  }
}

TEST_F(GeneratedFont, GlyphsDrawWithinTheLine) {
  constexpr float h = 10;
  for (int c = 0x21; c < 256; ++c) {
    if (!printable(c) || c == 0xA0) continue; // no-break space draws nothing
    SCOPED_TRACE(c);
    const char ch = static_cast<char>(c);
    vantis_KTS = 0;
    vantis_gradx(0, 0, 0, h, h, 0, 0, &ch, 1);
    ASSERT_GT(vantis_KTS, 0);
    ASSERT_LE(vantis_KTS, kVantisStrokeRoom);
    // The origin was 0, so the x left in the font record is the character's full advance.
    const float advance = vantis_font.x;
    for (int i = 0; i < vantis_KTS; ++i) {
      // Entries come in threes: segment start, segment end, then the pen-lift mark.
      if (i % 3 == 2) {
        EXPECT_FLOAT_EQ(vantis_XLTS[i], 99999.0f);
        continue;
      }
      EXPECT_GE(vantis_XLTS[i], 0.0f);
      EXPECT_LE(vantis_XLTS[i], advance);
      EXPECT_GE(vantis_YLTS[i], -0.5f * h); // descenders
      EXPECT_LE(vantis_YLTS[i], 1.35f * h); // accents above capitals
    }
  }
}

TEST_F(GeneratedFont, CapitalsStandOnTheBaseLineOneHeightTall) {
  for (const char* letters : {"H", "\xCD" /* Н */, "\xD8" /* Ш */}) {
    vantis_KTS = 0;
    vantis_gradx(0, 0, 0, 10, 10, 0, 0, letters, 1);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < vantis_KTS; ++i)
      if (i % 3 != 2) {
        lo = std::min(lo, vantis_YLTS[i]);
        hi = std::max(hi, vantis_YLTS[i]);
      }
    EXPECT_NEAR(lo, 0.0f, 1e-4) << letters;
    // A cap height of 21 Hershey units becomes 31.5, rounded to 32 glyph units, and 32 * 0.031 *
    // 10 gives 9.92, hence the wide tolerance.
    EXPECT_NEAR(hi, 10.0f, 0.5f) << letters;
  }
}

} // namespace
