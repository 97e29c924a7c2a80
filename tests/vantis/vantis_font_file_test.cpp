// Loading let1.dat / let2.dat: counts are checked before they size anything,
// a glyph outside the limits is refused, and what was read whole stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/vantis/vantis.h"
#include "tests/vantis/vantis_test_folder.h"

namespace {

std::string lines(const std::vector<long long>& values) {
  std::string s;
  for (long long v : values) s += std::to_string(v) + "\r\n";
  return s;
}

// Words of a glyph for `code` with one stroke of `points` points.
std::vector<long long> stroke_glyph(long long code, int points) {
  std::vector<long long> w{code};
  for (int i = 0; i < points; ++i) {
    w.push_back(i);
    w.push_back(i % 2);
  }
  return w;
}

// Whether the loaded font draws `c` (it has a glyph with strokes).
bool draws(unsigned char c) {
  char text[1] = {static_cast<char>(c)};
  vantis_KTS = 0;
  vantis_gradx(0, 0, 0, 1, 1, 0, 0, text, 1);
  return vantis_KTS > 0;
}

struct LoadCase {
  const char* what;
  const char* let1;      // nullptr: no file
  std::string let2;      // "-": no file
  int result;
  int glyphs;            // glyphs loaded
  std::vector<int> drawn; // codes that must draw
};

TEST(VantisFontFile, ValidatesCountsAndKeepsWholeGlyphs) {
  const std::string g65 = lines(stroke_glyph(65, 2));  // 5 words
  const std::string g66 = lines(stroke_glyph(66, 2));
  const LoadCase cases[] = {
      {"missing let1.dat", nullptr, g65, 0, 0, {}},
      {"missing let2.dat", "1 5\r\n5\r\n", "-", 0, 0, {}},
      {"unreadable first line", "x 5\r\n5\r\n", g65, 0, 0, {}},
      {"glyph count far too large", "1000000 5\r\n5\r\n", g65, 0, 0, {}},
      {"negative glyph count", "-3 5\r\n5\r\n", g65, 0, 0, {}},
      {"directory is a free list", "2 10\r\n5, 5\r\n", g65 + g66, 1, 2, {65, 66}},
      {"directory ends early", "3 15\r\n5\r\n5\r\n", g65 + g66 + g66, 0, 2, {65, 66}},
      {"let2.dat ends inside a glyph", "2 10\r\n5\r\n5\r\n", g65 + "66\r\n0\r\n", 0, 1, {65}},
      {"impossible word count stops the directory", "2 10\r\n0\r\n5\r\n", g65, 0, 0, {}},
      {"first number of a let2.dat line counts", "1 5\r\n5\r\n",
       "65 A\r\n0 x\r\n0\r\n3,4\r\n0\r\n", 1, 1, {65}},
      {"glyph of 151 words is refused, the next stays aligned", "2 156\r\n151\r\n5\r\n",
       lines(stroke_glyph(65, 75)) + g66, 0, 1, {66}},
      {"glyph of 51 segments is refused", "2 110\r\n105\r\n5\r\n",
       lines(stroke_glyph(65, 52)) + g66, 0, 1, {66}},
      {"50 segments fit", "1 103\r\n103\r\n", lines(stroke_glyph(65, 51)), 1, 1, {65}},
      {"half a pair is refused", "2 9\r\n4\r\n5\r\n", lines({65, 0, 0, 1}) + g66, 0, 1, {66}},
      {"code beyond a byte is refused", "2 10\r\n5\r\n5\r\n", lines(stroke_glyph(300, 2)) + g66,
       0, 1, {66}},
      {"word beyond 16 bits is refused", "2 10\r\n5\r\n5\r\n", lines({65, 0, 0, 70000, 0}) + g66,
       0, 1, {66}},
      {"signed form of an upper-half code", "1 5\r\n5\r\n", lines(stroke_glyph(-48, 2)), 1, 1,
       {0xD0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VantisTestFolder folder;
    // A good font first, so that a failing load must also drop it.
    folder.copy_in(ORV_FIXTURE_DIR "/fonts", "let1.dat");
    folder.copy_in(ORV_FIXTURE_DIR "/fonts", "let2.dat");
    ASSERT_EQ(vantis_alf(), 1);
    psys::delete_file("let1.dat");
    psys::delete_file("let2.dat");
    if (c.let1) folder.put("let1.dat", c.let1);
    if (c.let2 != "-") folder.put("let2.dat", c.let2);

    EXPECT_EQ(vantis_alf(), c.result) << vantis::load_report();
    EXPECT_EQ(c.result == 1, std::string(vantis::load_report()).empty());
    EXPECT_EQ(vantis_font.glyph_count, c.glyphs);
    EXPECT_FLOAT_EQ(vantis_font.x, 10.0f);
    EXPECT_FLOAT_EQ(vantis_font.y, 30.0f);
    for (int code : c.drawn) EXPECT_TRUE(draws(static_cast<unsigned char>(code))) << code;
    if (c.glyphs == 0) {
      EXPECT_FALSE(draws('A'));
    }
  }
}

} // namespace
