// Gerber plot files: blocks and their words, draws, moves and flashes as
// tables of input and entities, the writer byte for byte, round trips and
// gerbv reading what we write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "core_plot_fixtures.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Gerber.h"
#include "exchange_support.h"

using xt::Described;
using xt::ExchangeTest;
using xt::InputOf;

namespace {

constexpr double kPi = 3.14159265358979323846;

class GerberRead : public ExchangeTest {
protected:
  std::vector<std::string> read(const std::string& input) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    float sizes[kGerberApertureCount];
    DefaultGerberApertures(sizes);
    InputOf in(input);
    EXPECT_EQ(ReadGerberFile(db, in, sizes), 1);
    return Described(db);
  }
};

TEST_F(GerberRead, BlocksAndWords) {
  struct Case {
    std::string input;
    int result;
    std::vector<std::pair<char, int>> words;
    bool gSeen;
  } cases[] = {
      {"X100Y200D01*", 1, {{'X', 100}, {'Y', 200}, {'D', 1}}, false},
      {"G54D16*", 1, {{'G', 54}, {'D', 16}}, true},
      {"G01X54*", 1, {{'G', 1}, {'X', 54}}, false},
      {"X1 00Y-2 5*", 1, {{'X', 100}, {'Y', -25}}, false},
      {"\r\n%X1*", 0, {}, false}, // a parameter block cut by the end of input
      {"%FSLAX24Y24*%", 1, {}, false},
      {"G04 X1Y2 a comment*", 1, {{'G', 4}}, false},
      {"X-12I+3J4*", 1, {{'X', -12}, {'I', 3}, {'J', 4}}, false},
      {"X1YD01*", 1, {}, false},    // a letter without a number spoils the block
      {"R*", 1, {}, false},
      {"X1N5Y2*", 1, {{'X', 1}}, false}, // another letter ends the words
      {"12X3*", 1, {{0, 12}, {'X', 3}}, false},
      {"X12", 0, {{'X', 12}}, false},
      {"", 0, {}, false},
  };
  for (const Case& c : cases) {
    InputOf in(c.input);
    exchange::TextInput text(in);
    GerberBlock block;
    bool gSeen = false;
    EXPECT_EQ(ReadGerberBlock(text, block, gSeen), c.result) << c.input;
    std::vector<std::pair<char, int>> words;
    for (const GerberWord& w : block.words) words.emplace_back(w.letter, w.value);
    EXPECT_EQ(words, c.words) << c.input;
    EXPECT_EQ(gSeen, c.gSeen) << c.input;
  }
}

TEST_F(GerberRead, BlocksMakeTheseEntities) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> entities;
  } cases[] = {
      {"a drawn path", "G54D14*\nX0Y0D02*\nX100Y0D01*\nX100Y100D01*\nD02*\nM02*\n",
       {"P0 (0,0) (2540,0) (2540,2540)"}},
      {"G54D16 selects pen 2", "G54D16*\nX0Y0D02*\nX100Y0D01*\nX100Y100D01*\nD02*\nM02*\n",
       {"P2 (0,0) (2540,0) (2540,2540)"}},
      {"an aperture of no pen gives pen 0", "G54D20*X0Y0D02*X100Y0D01*X100Y100D01*D02*M02*",
       {"P0 (0,0) (2540,0) (2540,2540)"}},
      {"D15, D17, D18", "G54D15*X0Y0D02*X1Y0D01*D02*G54D17*X0Y0D02*X1Y0D01*D02*G54D18*X0Y0D02*X1Y0D01*D02*",
       {"S1 (0,0) (25.4,0)", "S3 (0,0) (25.4,0)", "S4 (0,0) (25.4,0)"}},
      {"a segment", "G54*X0Y0D02*X500Y0D01*D02*", {"S0 (0,0) (12700,0)"}},
      {"a flash", "G54*X1000Y2000D03*", {"S5 (25400,50800) (25400,50800)"}},
      {"a flash of one coordinate", "G54*X5Y7D02*X1000D03*", {"S5 (25400,177.8) (25400,177.8)"}},
      {"flash with Y before X", "G54*Y10X5D03*", {"S5 (127,254) (127,254)"}},
      {"a block's words act together", "G54*X5D03Y10*", {"S5 (127,254) (127,254)"}},
      {"D03 alone flashes at the current point", "G54*X5Y5D02*D03*", {"S5 (127,127) (127,127)"}},
      {"D01 alone after a move draws a dot", "G54*X5Y5D02*D01*D02*", {"S0 (127,127) (127,127)"}},
      {"D01 alone within a path adds no point", "G54*X0Y0D02*X10Y0D01*D01*X10Y10D01*D02*",
       {"P0 (0,0) (254,0) (254,254)"}},
      {"a flash ends the path", "G54*X0Y0D02*X10Y0D01*X20Y0D03*",
       {"S0 (0,0) (254,0)", "S5 (508,0) (508,0)"}},
      {"nothing before G54", "X100Y0D01*X200Y0D01*D02*", {}},
      {"any G code starts the drawing", "G01*G04*X0Y0D02*X100Y0D01*D02*", {"S0 (0,0) (2540,0)"}},
      {"so does a bare aperture select", "D14*X0Y0D02*X100Y0D01*D02*", {"S0 (0,0) (2540,0)"}},
      {"a coordinate of 54 does not start it", "X54Y0D02*X100Y0D01*D02*", {}},
      {"M00 stops like M02", "G54*X0Y0D02*X100Y0D01*M00*X200Y0D01*D02*", {"S0 (0,0) (2540,0)"}},
      {"M01 changes nothing: the block moves", "G54*X0Y0D02*X100Y0M01*X200Y0D01*D02*",
       {"S0 (2540,0) (5080,0)"}},
      {"M02 keeps the path and stops", "G54*X0Y0D02*X100Y0D01*M02*X200Y0D01*D02*", {"S0 (0,0) (2540,0)"}},
      {"the end of input keeps the path", "G54*X0Y0D02*X100Y0D01*", {"S0 (0,0) (2540,0)"}},
      {"blanks inside numbers", "G54*X0Y0D02*X1 00Y0D01*D02*", {"S0 (0,0) (2540,0)"}},
      {"R alone spoils its block", "G54*R*X0Y0D02*X100Y0D01*D02*", {"S0 (0,0) (2540,0)"}},
      {"incremental coordinates", "G54*R1*X100Y100D02*X100Y0D01*D02*", {"S0 (2540,2540) (5080,2540)"}},
      {"a long block", "G54*X0Y0D02*X1Y1X2Y2X3Y3X4Y4X5Y5X6Y6X7Y7X8Y8X9Y9X10Y10D01*D02*",
       {"S0 (0,0) (254,254)"}}, // the last coordinate of a block stands
      {"a letter of no word ends the words", "G54*X0Y0D02*X100Y0D01N5X999*D02*", {"S0 (0,0) (2540,0)"}},
      {"parameter blocks are skipped", "%FSLAX23Y23*%\r\n%MOIN*%\r\nG54D14*\r\nX0Y0D02*X100Y0D01*\r\nD02*M02*\r\n",
       {"S0 (0,0) (2540,0)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.input), c.entities) << c.name;
}

TEST_F(GerberRead, FlashAndPathHeaders) {
  g_doc.EntityCount = 2;
  read("G54D15*X0Y0D02*X1Y0D01*D02*X3Y3D03*");
  auto all = xt::InOrder(db);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].h.role, 0);
  EXPECT_EQ(all[0].h.pen, 1);
  EXPECT_EQ(all[1].h.role, 2); // a contact mark
  EXPECT_EQ(all[1].h.ref1, 1);
  EXPECT_EQ(all[1].h.pen, 5);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(all[k].h.number, 3 + k);
    EXPECT_EQ(all[k].h.mark, 1);
    EXPECT_EQ(all[k].h.width, 0.0);
  }
}

TEST_F(GerberRead, BadInputReturnsPromptly) {
  std::string block = "G54*X0Y0D02*";
  for (int k = 0; k < 20; ++k) block += "X" + std::to_string(k) + "Y" + std::to_string(k);
  block += "D01*D02*X" + std::string(10000, '9') + "Y0D01*D02*";
  read(block);
  // The path of 20 moves stands; the draw to an endless coordinate lies
  // beyond the drawing's range and is refused, and the report says so.
  EXPECT_EQ(xt::Entities(db).size(), 1u);
  EXPECT_EQ(exchange::LastReport().count(exchange::kOutOfRange), 1u);
  for (size_t cut = 0; cut < block.size(); cut += 3) read(block.substr(0, cut));
  float sizes[kGerberApertureCount] = {};
  EXPECT_EQ(ReadGerberFile(db, nullptr, sizes), 0);
}

// ---- writer ------------------------------------------------------------------------------------

TEST_F(ExchangeTest, GerberWriterByteForByte) {
  using namespace fx;
  // Added in reverse: from the head, flash, segment, near-dot, polyline, ellipse, pen 7 segment.
  auto s7 = Segment(Header(7), 0, 0, 2540, 0);
  vxpl_add_segment(db, &s7);
  auto el = Ellipse(Header(1), 0, 0, 0, 1, 10, 5);
  vxpl_add_ellip(db, &el);
  auto poly = Polyline(Header(1), true, {{0, 0}, {2540, 0}, {2540, 2540}});
  vxpl_add_polyline(db, poly.as<plot_polyline>());
  auto nearDot = Segment(Header(5), 0, 0, 10, 0);
  vxpl_add_segment(db, &nearDot);
  auto seg = Segment(Header(0), 0, 0, 2540, -2540);
  vxpl_add_segment(db, &seg);
  auto flash = Segment(Header(5), 2540, 5080, 2540, 5080);
  vxpl_add_segment(db, &flash);
  // Every entity at its own width, its pen's where it has none: pens 0 to 4
  // at their own widths keep D14 to D18, other widths (pen 5's, pen 7's)
  // get apertures of their own; the filled polyline is a region.
  const std::string expected = xt::Crlf("G04 Dorvik photoplot, millimetres*\n"
                                        "%FSLAX36Y36*%\n%MOMM*%\n%LPD*%\n"
                                        "%ADD14C,0.304800*%\n%ADD15C,1.397000*%\n%ADD19C,1.524000*%\n"
                                        "%ADD20C,0.990600*%\n"
                                        "G01*\n"
                                        "D19*\nX2540000Y5080000D03*\n"
                                        "D14*\nX0Y0D02*\nX2540000Y-2540000D01*\n"
                                        "D19*\nX0Y0D02*\nX10000Y0D01*\n"
                                        "D15*\nG36*\nX0Y0D02*\nX2540000Y0D01*\nX2540000Y2540000D01*\nX0Y0D01*\nG37*\n"
                                        "D20*\nX0Y0D02*\nX2540000Y0D01*\n"
                                        "M02*\n");
  EXPECT_EQ(xt::Written([&](std::FILE* f) { EXPECT_TRUE(WriteGerberFile(db, f)); }), expected);
  EXPECT_EQ(exchange::LastReport().message(), "Not written to the file: 1 ellipses.");
  // Apertures sized from the pen widths given; pens 5 and 7, both 1 mm,
  // share one.
  const float widths[8] = {0.254f, 1.27f, 0.5f, 0.5f, 2.54f, 1.0f, 1.0f, 1.0f};
  const std::string sized = xt::Written([&](std::FILE* f) { WriteGerberFile(db, f, widths); });
  EXPECT_NE(sized.find("%ADD14C,0.254000*%\r\n%ADD15C,1.270000*%\r\n%ADD19C,1.000000*%\r\nG01*"), std::string::npos)
      << sized;
}

TEST_F(ExchangeTest, GerberCirclesAreFortyChords) {
  using namespace fx;
  auto arc = Arc(Header(2), 0, 0, 25400, 1.5 * kPi, 0.5 * kPi); // passes through zero
  vxpl_add_arc(db, &arc);
  auto c = Circle(Header(3), 0, 0, 25400);
  vxpl_add_circle(db, &c);
  const std::string out = xt::Written([&](std::FILE* f) { WriteGerberFile(db, f); });
  const std::string circle = "D17*\r\nX25400000Y0D02*\r\nX25087284Y3973435D01*\r\n";
  EXPECT_NE(out.find(circle), std::string::npos) << out;
  const std::string arcStart = "D16*\r\nX0Y-25400000D02*\r\nX1992861Y-25321700D01*\r\n";
  EXPECT_NE(out.find(arcStart), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 7 + 2 * (1 + 1 + 40) + 1) << out; // header, then a select, a move and 40 draws each
  EXPECT_NE(out.find("X0Y25400000D01*\r\nM02*"), std::string::npos); // the arc ends at 90 degrees

  // An arc whose ends meet is a whole circle to the editor, and so written.
  vxpl_destroy_db(db);
  db = vxpl_create_db();
  auto whole = Arc(Header(0), 0, 0, 25400, 0.5, 0.5);
  vxpl_add_arc(db, &whole);
  const std::string closed = xt::Written([&](std::FILE* f) { WriteGerberFile(db, f); });
  EXPECT_NE(closed.find("X-22290597Y-12177409D01*"), std::string::npos) << closed; // half a turn on
}

TEST_F(ExchangeTest, GerberOwnFilesReadBack) {
  using namespace fx;
  auto poly = Polyline(Header(4), true, {{0, 0}, {2540, 0}, {2540, 2540}});
  vxpl_add_polyline(db, poly.as<plot_polyline>());
  auto seg = Segment(Header(2), 0, 0, 2540, 0);
  vxpl_add_segment(db, &seg);
  auto c = Circle(Header(1), 0, 0, 25400);
  vxpl_add_circle(db, &c);
  auto flash = Segment(Header(5), 25400, 50800, 25400, 50800); // the first item written
  vxpl_add_segment(db, &flash);
  const std::string file = xt::Written([&](std::FILE* f) { WriteGerberFile(db, f); });
  const auto all = xt::GerberReadBack(file);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(xt::Describe(all[0]), "S5 (25400,50800) (25400,50800)");
  EXPECT_EQ(all[0].h.role, 2);
  EXPECT_NEAR(all[0].h.width, 1524, 1e-9); // the pad pen 5's width gave it
  EXPECT_EQ(all[1].kind, VXPL_POLYLINE);
  EXPECT_EQ(all[1].h.pen, 1);
  EXPECT_EQ(all[1].pts.size(), 41u);
  EXPECT_EQ(xt::Describe(all[2]), "S2 (0,0) (2540,0)");
  EXPECT_EQ(xt::Describe(all[3]), "Q4 (0,0) (2540,0) (2540,2540)"); // filled, as it was
}

// ---- gerbv, a Gerber viewer, reads what we write ------------------------------------------

TEST_F(ExchangeTest, GerbvExportsOurCoordinates) {
  if (std::system("command -v gerbv >/dev/null 2>&1") != 0) GTEST_SKIP() << "gerbv is not installed";
  using namespace fx;
  auto poly = Polyline(Header(1), true, {{0, 0}, {2540, 0}, {2540, 2540}});
  vxpl_add_polyline(db, poly.as<plot_polyline>());
  auto seg = Segment(Header(0), 0, 0, 2540, 0);
  vxpl_add_segment(db, &seg);
  auto flash = Segment(Header(5), 2540, 5080, 2540, 5080);
  vxpl_add_segment(db, &flash);
  char dir[] = "/tmp/orv_gerbv_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string in = std::string(dir) + "/ours.gbr", out = std::string(dir) + "/export.gbr";
  {
    std::FILE* f = std::fopen(in.c_str(), "wb");
    ASSERT_TRUE(WriteGerberFile(db, f));
    std::fclose(f);
  }
  // gerbv opens our file as it stands, without a word on its error stream.
  const std::string errors = std::string(dir) + "/errors.txt";
  (void)std::system(("timeout 60 gerbv -x rs274x -o " + out + " " + in + " >/dev/null 2>" + errors).c_str());
  {
    std::ifstream e(errors);
    std::stringstream es;
    es << e.rdbuf();
    EXPECT_EQ(es.str(), "");
  }
  std::ifstream file(out);
  std::stringstream ss;
  ss << file.rdbuf();
  const std::string text = ss.str();
  ASSERT_NE(text.find("%FSLAX36Y36*%"), std::string::npos) << text;
  std::vector<std::string> moves;
  std::regex move(R"(X(-?\d+)Y(-?\d+)D0(\d))");
  for (std::sregex_iterator it(text.begin(), text.end(), move), end; it != end; ++it)
    moves.push_back(std::to_string(std::stol((*it)[1]) / 1000) + "," + std::to_string(std::stol((*it)[2]) / 1000) +
                    " D" + (*it)[3].str());
  std::system(("rm -rf " + std::string(dir)).c_str());
  // gerbv writes each draw of a path as a move and a draw, and the filled
  // polyline as the region it is.
  EXPECT_EQ(moves, (std::vector<std::string>{"100,200 D3", "0,0 D2", "100,0 D1", "0,0 D2", "100,0 D1", "100,100 D1",
                                             "0,0 D1"}))
      << text;
  EXPECT_NE(text.find("G36*"), std::string::npos) << text;
}

} // namespace
