// HPGL plot files: the reader's commands as tables of input and entities,
// the writer byte for byte, round trips, and hp2xx reading what we write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Hpgl.h"
#include "editor/exchange/PrinterWrapper.h"
#include "budget_files.h"
#include "exchange_support.h"
#include "tests/support/test_folder.h"
#include "core_plot_fixtures.h"

using xt::Described;
using xt::ExchangeTest;
using xt::InputOf;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ReadCase {
  const char* name;
  std::string input;
  std::vector<std::string> entities; // oldest first, as Describe gives them
  int plotterMode = 1;
};

class HpglRead : public ExchangeTest {
protected:
  std::vector<std::string> read(const std::string& input, int plotterMode = 1) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    InputOf in(input);
    ReadHpglFile(db, in, plotterMode);
    return Described(db);
  }
};

TEST_F(HpglRead, CommandsMakeTheseEntities) {
  const std::vector<ReadCase> cases = {
      {"pen moves make one path", "PU0,0;PD100,0;PD100,100;PU;", {"P0 (0,0) (2500,0) (2500,2500)"}},
      {"a dot", "PU0,0;PD0,0;PU;", {"S0 (0,0) (0,0)"}},
      {"pen down without a prior move", "PD10,10;PD20,20;", {"S0 (250,250) (500,500)"}},
      {"absolute path after PD", "PU100,100;PD;PA200,100,200,200;PU;", {"P0 (2500,2500) (5000,2500) (5000,5000)"}},
      {"PA with the pen up moves", "PU0,0;PD;PA100,0;PU;PA200,0;PD300,0;PU;",
       {"S0 (0,0) (2500,0)", "S0 (5000,0) (7500,0)"}},
      {"decimal coordinates", "PU1.5,40;PD4,40.25;PU;", {"S0 (37.5,1000) (100,1006.25)"}},
      {"every pair of PD is drawn", "PU0,0;PD10,0,10,10,0,10;PU;", {"P0 (0,0) (250,0) (250,250) (0,250)"}},
      {"every pair of PU moves", "PU0,0,40,0;PD40,40;PU;", {"S0 (1000,0) (1000,1000)"}},
      {"PR moves relative to the pen, also PD after it", "PU10,10;PR;PD10,0,0,10;PU-5,0;PD0,-4;PA;PD0,0;PU;",
       {"P0 (250,250) (500,250) (500,500)", "P0 (375,500) (375,400) (0,0)"}},
      {"lower-case mnemonics", "pu0,0;pd100,0;pu;", {"S0 (0,0) (2500,0)"}},
      {"a pen change acts from the next path", "SP1;PU0,0;PD10,0;SP2;PD20,0;PU;",
       {"S0 (0,0) (250,0)", "S1 (250,0) (500,0)"}},
      {"a line-type change acts from the next path", "PU0,0;PD10,0;LT2;PD20,0;PU;",
       {"S0 (0,0) (250,0)", "S0 (250,0) (500,0)"}},
      {"labels end at the DT terminator", "DT@;PU0,0;LBA;B@PD1,0;PU;", {"T0 (0,0) 'A;B'", "S0 (0,0) (25,0)"}},
      {"circle", "PU1000,1000;CI200;", {"C0 (25000,25000) r5000"}},
      {"arc, then drawing from its end", "PU100,0;PD;AA0,0,90;PD100,100;PU;",
       {"A0 (0,0) r2500 0..1.571", "S0 (0,2500) (2500,2500)"}},
      {"clockwise arc is stored counter-clockwise", "PU100,0;PD;AA0,0,-90,5;",
       {"A0 (0,0) r2500 -1.571..0"}},
      {"arc in chords", "PU100,0;PD;AA0,0,35,10;",
       {"S0 (2500,0) (2470.904,380.308)", "S0 (2470.904,380.308) (2384.292,751.764)",
        "S0 (2384.292,751.764) (2242.182,1105.722)", "S0 (2242.182,1105.722) (2047.88,1433.941)"}},
      {"arc with the pen up adds nothing", "PU100,0;AA0,0,90;", {}},
      {"arc with two numbers adds nothing", "PU100,0;PD;AA0,0;PU;", {}},
      {"arc cut by the end of input", "PU100,0;PD;AA0,0", {}},
      {"circle without radius adds nothing", "PU10,10;CI;PU;", {}},
      {"pen numbers", "SP3;PU0,0;PD1,0;SP0;PD2,0;PU;", {"P2 (0,0) (25,0) (50,0)"}},
      {"SP with a mnemonic is pen 0", "SP3;SP;PU0,0;PD1,0;PU;", {"S0 (0,0) (25,0)"}},
      {"SP9 on a plotter is pen 7", "SP9;PU0,0;PD1,0;PU;", {"S7 (0,0) (25,0)"}},
      {"SP9 on a photoplotter is pen 4", "SP9;PU0,0;PD1,0;PU;", {"S4 (0,0) (25,0)"}, 0},
      {"negative pen is the highest", "SP-3;PU0,0;PD1,0;PU;", {"S4 (0,0) (25,0)"}, 0},
      {"so is one below what 32 bits hold", "SP-1e99;PU0,0;PD1,0;PU;", {"S4 (0,0) (25,0)"}, 0},
      {"label at the pen", "PU40,80;LBHELLO\x03", {"T0 (1000,2000) 'HELLO'"}},
      {"label ends at a line feed", "PU0,0;LBAB\nPD1,0;PU;", {"T0 (0,0) 'AB'", "S0 (0,0) (25,0)"}},
      {"label cut by the end of input", "PU0,0;LBCUT", {"T0 (0,0) 'CUT'"}},
      {"CR LF lines", "PU0,0;\r\nPD100,0;\r\nPU;\r\n", {"S0 (0,0) (2500,0)"}},
      {"unknown commands and stray letters are skipped", "IN;XYZ;Q1;PU0,0;VS2;PD4,0;PU;", {"S0 (0,0) (100,0)"}},
      {"not HPGL", "hello, world 12 3.5", {}},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(read(c.input, c.plotterMode), c.entities) << c.name;
}

TEST_F(HpglRead, RingsOfChordsAreOutlines) {
  // Chord 15: n = 25, steps of 14 whole degrees, the 26th point closes.
  InputOf in("PU1000,1000;CI200,15;");
  ReadHpglFile(db, in, 1);
  auto all = xt::InOrder(db);
  ASSERT_EQ(all.size(), 1u);
  // An outline, as plotters draw CI: not a filled area, so no Gerber region.
  EXPECT_FALSE(all[0].closed);
  EXPECT_EQ(xt::Written([&](std::FILE* f) { WriteGerberFile(db, f, nullptr); }).find("G36"), std::string::npos);
  ASSERT_EQ(all[0].pts.size(), 26u);
  EXPECT_NEAR(all[0].pts[1].x, 25000 + 5000 * std::cos(14 * kPi / 180), 1e-3);
  EXPECT_EQ(all[0].pts[25].x, all[0].pts[0].x);
  EXPECT_EQ(all[0].pts[25].y, all[0].pts[0].y);
  // The pen stays at the centre.
}

TEST_F(HpglRead, HeaderWordsAndNumbers) {
  g_doc.EntityCount = 10;
  InputOf in("LT-2;PU0,0;PD0,0;PU;LT;PD5,0;PU100,0;PD;AA0,0,90;PU1,1;CI4;");
  ReadHpglFile(db, in, 1);
  auto all = xt::InOrder(db);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].h.line_type, 2);
  EXPECT_EQ(all[0].h.width, 1016.0); // coinciding ends
  EXPECT_EQ(all[1].h.line_type, 0);
  EXPECT_EQ(all[1].h.width, 0.0);
  EXPECT_EQ(all[2].kind, VXPL_ARC);
  EXPECT_EQ(all[2].chord, 1.0);
  EXPECT_EQ(all[3].kind, VXPL_CIRCLE);
  EXPECT_EQ(all[3].chord, 1.0);
  for (size_t k = 0; k < all.size(); ++k) {
    EXPECT_EQ(all[k].h.mark, 1);
    EXPECT_EQ(all[k].h.number, 11 + static_cast<int>(k));
    EXPECT_EQ(all[k].h.role, 0);
  }
  EXPECT_EQ(g_doc.EntityCount, 14);
}

TEST_F(HpglRead, LabelsTakeOriginDirectionAndSize) {
  struct Case {
    std::string input;
    uint8_t align;
    double sin, cos;
    int32_t orientation, width, height;
  } cases[] = {
      {"LBA\x03", 2, 0, 1, 0, 2900, 3800},
      {"LO4;DI0,1;SI0.2,0.3;LBA\x03", 8, 1, 0, -900, 2000, 3000}, // centimetres
      {"si0.25,.5;lba\x03", 2, 0, 1, 0, 2500, 5000},
      {"LO7;DI1,1;LBA\x03", 5, std::sqrt(0.5), std::sqrt(0.5), -450, 2900, 3800},
      {"LO19;DI-1,0;LBA\x03", 4, 0, -1, -1800, 2900, 3800},
      {"LO99;DI;SI;LBA\x03", 2, 0, 1, 0, 2900, 3800},
  };
  for (const Case& c : cases) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    InputOf in(c.input);
    ReadHpglFile(db, in, 1);
    auto all = xt::InOrder(db);
    ASSERT_EQ(all.size(), 1u) << c.input;
    const auto& e = all[0];
    EXPECT_EQ(e.t.align, c.align) << c.input;
    EXPECT_NEAR(e.t.dir.sin, c.sin, 1e-9) << c.input;
    EXPECT_NEAR(e.t.dir.cos, c.cos, 1e-9) << c.input;
    EXPECT_EQ(e.t.height, c.height) << c.input;
    EXPECT_EQ(e.font.lfHeight, c.height) << c.input;
    EXPECT_EQ(e.font.lfWidth, c.width) << c.input;
    // The escapement would slant the characters; only the orientation turns.
    EXPECT_EQ(e.font.lfEscapement, 0) << c.input;
    EXPECT_EQ(e.font.lfOrientation, c.orientation) << c.input;
    EXPECT_EQ(e.font.lfWeight, 100);
    EXPECT_EQ(e.font.lfCharSet, 204);
    EXPECT_EQ(gdi::face_name_of(e.font), "Redarazi");
    EXPECT_EQ(e.h.width, 1.0);
  }
}

TEST_F(HpglRead, OversizedInputIsReadWithoutOverrun) {
  const std::string label(10000, 'L');
  const std::string digits(10000, '7');
  const std::string input = "PU0,0;LB" + label + "\x03PU" + digits + ",0;PD" + "1." + digits + ",5;PD0,0;PU;" + "DI" +
                            digits + "," + digits + ";SI-" + digits + ";CI" + digits + ",10;AA" + digits + ",0," +
                            digits + ",10;";
  InputOf in(input);
  ReadHpglFile(db, in, 1);
  auto all = xt::InOrder(db);
  // The label stands; the path and circle of endless numbers lie beyond the
  // drawing's range and are refused, and the report says so.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].chars, label);
  EXPECT_EQ(exchange::LastReport().count(exchange::kOutOfRange), 2u);
  // Every prefix of the input is a cut file: it reads without harm.
  for (size_t cut = 0; cut < 200; cut += 7) {
    list_db* other = vxpl_create_db();
    InputOf part("PU0,0;PD100,0;PD100,100;PU;CI20;PD;AA0,0,90,5;LBAB\x03SP3;LT2;DI0,1;SI1,1;" + std::string(cut, '9'));
    ReadHpglFile(other, part, 1);
    vxpl_destroy_db(other);
  }
  ReadHpglFile(db, nullptr, 1); // a null stream adds nothing
}

// ---- writer ------------------------------------------------------------------------------------

class HpglWrite : public ExchangeTest {
protected:
  // Adds in reverse so that the list from the head is the given order.
  void add(const std::vector<std::function<void()>>& adders) {
    for (auto it = adders.rbegin(); it != adders.rend(); ++it) (*it)();
  }
};

TEST_F(HpglWrite, EveryKindByteForByte) {
  using namespace fx;
  add({
      [&] { auto e = Segment(Header(0), 0, 0, 2500, 1250); vxpl_add_segment(db, &e); },
      [&] { auto e = Segment(Header(0), -12, -13, 2500, 0); vxpl_add_segment(db, &e); },
      [&] {
        auto b = Polyline(Header(1, 2), true, {{0, 0}, {2500, 0}, {2500, 2500}});
        vxpl_add_polyline(db, b.as<plot_polyline>());
      },
      [&] { auto e = Circle(Header(1), 25000, 25000, 5000); vxpl_add_circle(db, &e); },
      [&] { auto e = Ellipse(Header(1), 0, 0, 0, 1, 100, 50); vxpl_add_ellip(db, &e); },
      [&] { auto e = Arc(Header(9), 0, 0, 2500, 0, kPi / 2); vxpl_add_arc(db, &e); },
      [&] { auto e = Arc(Header(9), 0, 0, 2500, 1.5 * kPi, 0.5 * kPi); vxpl_add_arc(db, &e); },
      [&] {
        auto b = Text(Header(1), "HI", 1000, 2000, 3800, 3800);
        b.as<plot_text>()->font.lfWidth = 2900;
        vxpl_add_text(db, b.as<plot_text>());
      },
      [&] { auto b = Polyline(Header(1), false, {{50, 50}}); vxpl_add_polyline(db, b.as<plot_polyline>()); },
  });
  const std::string expected = xt::Crlf("IN;\n"
                                        "SP1;\nVS2;\nLT;\nPU0,0;\nPD100,50;\nPU100,50;\n\n"
                                        "LT;\nPU0,-1;\nPD100,0;\nPU100,0;\n\n"
                                        "SP2;\nVS2;\nLT2;\nPU0,0;\nPM0;\nPD100,0;\nPD100,100;\nPD0,0;\nPM2;\nFP;\nPU100,100;\n\n"
                                        "LT;\nPU1000,1000;\nCI200,1;\nPU1000,1000;\n\n" // the pen stays up for CI
                                        "\n"
                                        "SP8;\nVS2;\nLT;\nPU100,0;\nPD;AA0,0,90.000000,1;\nPU100,0;\n\n"
                                        "LT;\nPU0,-100;\nPD;AA0,0,180.000000,1;\nPU0,-100;\n\n"
                                        "SP2;\nVS2;\nLT;\nPU40,80;\nLO11;\nDI1.000000,0.000000;\n"
                                        "SI0.2900,0.3800;\nLBHI\x03\nPU40,80;\n\n"
                                        "LT;\nPU2,2;\nPU2,2;\n\n") +
                               "PU0,0;SP;";
  EXPECT_EQ(xt::Written([&](std::FILE* f) { EXPECT_TRUE(WriteHpglFile(db, f)); }), expected);
  EXPECT_EQ(exchange::LastReport().message(), "Not written to the file: 1 ellipses.");

  // An arc whose ends meet is drawn whole by the editor, and so written.
  vxpl_destroy_db(db);
  db = vxpl_create_db();
  auto whole = Arc(Header(0), 0, 0, 2500, 1.0, 1.0);
  vxpl_add_arc(db, &whole);
  EXPECT_NE(xt::Written([&](std::FILE* f) { WriteHpglFile(db, f); }).find("AA0,0,360.000000,1;"), std::string::npos);
}

TEST_F(HpglWrite, OwnFilesReadBackWithTheStatedChanges) {
  using namespace fx;
  add({
      [&] { auto e = Segment(Header(2), 0, 0, 2500, 1250); vxpl_add_segment(db, &e); },
      [&] {
        auto b = Polyline(Header(3, 4), true, {{0, 0}, {2500, 0}, {2500, 2500}});
        vxpl_add_polyline(db, b.as<plot_polyline>());
      },
      [&] { auto e = Circle(Header(0), 25000, 25000, 5000); vxpl_add_circle(db, &e); },
      [&] { auto e = Arc(Header(1), 0, 0, 2500, 0, kPi / 2); vxpl_add_arc(db, &e); },
      [&] {
        auto b = Text(Header(1), "LABEL", 1000, 2000, 5000, 5000);
        b.as<plot_text>()->font.lfWidth = 100;
        b.as<plot_text>()->t.align = 4;
        vxpl_add_text(db, b.as<plot_text>());
      },
  });
  const std::string file = xt::Written([&](std::FILE* f) { WriteHpglFile(db, f); });
  list_db* back = vxpl_create_db();
  InputOf in(file);
  ReadHpglFile(back, in, 1);
  // The reader adds in file order, so the newest entity of the copy is the
  // oldest of the original.
  auto original = xt::Entities(db);
  auto copy = xt::InOrder(back);
  ASSERT_EQ(copy.size(), original.size());
  EXPECT_EQ(xt::Describe(copy[0]), "S2 (0,0) (2500,1250)");
  // A filled area comes back filled (closed by its flag).
  EXPECT_EQ(xt::Describe(copy[1]), "Q3 (0,0) (2500,0) (2500,2500)");
  EXPECT_EQ(copy[1].h.line_type, 4);
  EXPECT_EQ(xt::Describe(copy[2]), "C0 (25000,25000) r5000");
  EXPECT_EQ(xt::Describe(copy[3]), "A1 (0,0) r2500 0..1.571");
  EXPECT_EQ(xt::Describe(copy[4]), "T1 (1000,2000) 'LABEL'");
  EXPECT_EQ(copy[4].t.align, 4);
  EXPECT_NEAR(copy[4].t.height, 5000, 1e-3);
  EXPECT_EQ(copy[4].font.lfWidth, 100); // written and read in centimetres
  vxpl_destroy_db(back);
}

// ---- hp2xx, a plotter-file converter, reads what we write --------------------------------

// hp2xx's log of the database written as HPGL and the coordinate range it
// plotted, in plotter units.
struct Hp2xxRun {
  std::string report;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
Hp2xxRun RunHp2xx(list_db* db) {
  Hp2xxRun run;
  char dir[] = "/tmp/orv_hp2xx_XXXXXX";
  if (!mkdtemp(dir)) return run;
  const std::string in = std::string(dir) + "/plot.plt", out = std::string(dir) + "/out.hpgl",
                    log = std::string(dir) + "/log.txt";
  std::FILE* f = std::fopen(in.c_str(), "wb");
  WriteHpglFile(db, f);
  std::fclose(f);
  const std::string cmd = "hp2xx -m hpgl -f " + out + " -l " + log + " " + in + " </dev/null >/dev/null 2>&1";
  (void)std::system(cmd.c_str());
  std::ifstream logFile(log);
  std::stringstream ss;
  ss << logFile.rdbuf();
  run.report = ss.str();
  std::smatch m;
  if (std::regex_search(run.report, m, std::regex(R"(Coordinate range: \(([-0-9.e]+), ([-0-9.e]+)\) \.\.\. \(([-0-9.e]+), ([-0-9.e]+)\))")))
    run.x1 = std::stod(m[1]), run.y1 = std::stod(m[2]), run.x2 = std::stod(m[3]), run.y2 = std::stod(m[4]);
  std::system(("rm -rf " + std::string(dir)).c_str());
  return run;
}

TEST_F(HpglWrite, Hp2xxReadsOurPlot) {
  if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  using namespace fx;
  add({
      [&] { auto e = Segment(Header(0), 0, 0, 100000, 50000); vxpl_add_segment(db, &e); },
      [&] {
        auto b = Polyline(Header(1), true, {{10000, 10000}, {20000, 10000}, {20000, 20000}});
        vxpl_add_polyline(db, b.as<plot_polyline>());
      },
      [&] { auto e = Circle(Header(2), 50000, 25000, 10000); vxpl_add_circle(db, &e); },
      [&] { auto e = Arc(Header(3), 50000, 25000, 5000, 0, kPi); vxpl_add_arc(db, &e); },
  });
  const Hp2xxRun run = RunHp2xx(db);
  EXPECT_NE(run.report.find("HPGL command(s) ignored: 0"), std::string::npos) << run.report;
  // The drawing spans (0,0) to (4000,2000) plotter units.
  EXPECT_NEAR(run.x1, 0, 0.01) << run.report;
  EXPECT_NEAR(run.y1, 0, 0.01);
  EXPECT_NEAR(run.x2, 4000, 0.01);
  EXPECT_NEAR(run.y2, 2000, 0.01);
}

TEST_F(HpglWrite, Hp2xxDrawsTextsAtTheirSize) {
  if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  using namespace fx;
  // HELLO at (10, 10) mm, 3.8 mm high and 2.9 mm wide a character.
  auto b = Text(Header(0), "HELLO", 10000, 10000, 3800);
  b.as<plot_text>()->font.lfWidth = 2900;
  b.as<plot_text>()->t.align = 2; // LO1: the origin at the start of the base line
  vxpl_add_text(db, b.as<plot_text>());
  const Hp2xxRun run = RunHp2xx(db);
  EXPECT_NE(run.report.find("HPGL command(s) ignored: 0"), std::string::npos) << run.report;
  EXPECT_NEAR(run.x1, 400, 0.01) << run.report;
  EXPECT_NEAR(run.y1, 400, 0.01);
  EXPECT_NEAR(run.y2 - run.y1, 152, 1); // 3.8 mm high
  // Five characters of 2.9 mm with their spaces.
  EXPECT_GE(run.x2 - run.x1, 5 * 2.9 * 40 * 0.9);
  EXPECT_LE(run.x2 - run.x1, 5 * 2.9 * 40 * 1.6);
}

TEST_F(HpglWrite, Hp2xxDrawsOurLineTypeZeroSolid) {
  if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  auto e = fx::Segment(fx::Header(0), 0, 0, 100000, 50000);
  vxpl_add_segment(db, &e);
  char dir[] = "/tmp/orv_hp2xx_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string in = std::string(dir) + "/plot.plt", out = std::string(dir) + "/out.hpgl";
  {
    std::FILE* f = std::fopen(in.c_str(), "wb");
    WriteHpglFile(db, f);
    std::fclose(f);
  }
  (void)std::system(("hp2xx -q -m hpgl -f " + out + " " + in + " </dev/null >/dev/null 2>&1").c_str());
  std::ifstream outFile(out);
  std::stringstream ss;
  ss << outFile.rdbuf();
  // The converted plot draws the whole length: sum the pen-down moves.
  const std::string hpgl = ss.str();
  std::regex move(R"((PU|PD)([-0-9.]+),([-0-9.]+))");
  double x = 0, y = 0, drawn = 0, extentX = 0, extentY = 0;
  for (std::sregex_iterator it(hpgl.begin(), hpgl.end(), move), end; it != end; ++it) {
    const double nx = std::stod((*it)[2]), ny = std::stod((*it)[3]);
    if ((*it)[1] == "PD") drawn += std::hypot(nx - x, ny - y);
    extentX = std::max(extentX, nx);
    extentY = std::max(extentY, ny);
    x = nx;
    y = ny;
  }
  ASSERT_GT(extentX, 0) << hpgl;
  EXPECT_GT(drawn, 0.95 * std::hypot(extentX, extentY)) << hpgl;
  std::system(("rm -rf " + std::string(dir)).c_str());
}

} // namespace

// ---- labels on the screen ----------------------------------------------------------------------

#include "editor/render/EntityRenderer.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"

namespace {

// The stroke font of the start folder, bound as the editor binds it.
void BindStrokeFont(TestFolder& folder) {
  folder.copy_in(ORV_START_DIR, "let1.dat");
  folder.copy_in(ORV_START_DIR, "let2.dat");
  std::string message;
  ASSERT_TRUE(BindCompanionLibraries(message)) << message;
  ASSERT_EQ(g_companions.alf(), 1);
}

TEST_F(HpglRead, TurnedLabelDrawsInsideItsBox) {
  TestFolder folder("orv_label");
  BindStrokeFont(folder);

  // A label 2000 micrometres high running up from (10000, 10000).
  InputOf in("PU400,400;DI0,1;SI0.1,0.2;LBABC\x03");
  ReadHpglFile(db, in, 1);
  ViewSettings vs{};
  SetDefaultViewSettings(vs);
  gdi::RecordingDeviceContext dc;
  DrawPlotDb(db, dc, &vs);
  const auto lines = dc.records_of(gdi::RecordedPrimitive::Kind::Line);
  ASSERT_GE(lines.size(), 6u);
  // Three letters up from the origin, their height to the left of it.
  for (const auto& l : lines)
    for (const gdi::Point& p : l.points) {
      EXPECT_GE(p.x, 10000 - 2000 * 1.3);
      EXPECT_LE(p.x, 10000 + 2000 * 0.3);
      EXPECT_GE(p.y, 10000 - 2000 * 0.3);
      EXPECT_LE(p.y, 10000 + 3 * 2000 * 1.2);
    }
}

TEST_F(HpglRead, LabelOriginsPlaceTheirLabels) {
  TestFolder folder("orv_label_origin");
  BindStrokeFont(folder);
  // A label 2000 micrometres high at (10000, 10000), by origin code: the
  // box its strokes fill, against the origin.
  struct Case {
    const char* lo;
    bool leftOf, rightOf, centred, below, above;
  } cases[] = {
      {"LO1;", false, true, false, false, true},  // starts at the origin, on it
      {"LO7;", true, false, false, false, true},  // ends at the origin
      {"LO4;", false, false, true, false, true},  // centred on it
      {"LO13;", false, true, false, true, false}, // hangs below it
      {"LO19;", true, false, false, true, false}, // ends at it, hanging
  };
  for (const Case& c : cases) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    InputOf in(std::string("PU400,400;SI0.1,0.2;") + c.lo + "LBABC\x03");
    ReadHpglFile(db, in, 1);
    ViewSettings vs{};
    SetDefaultViewSettings(vs);
    gdi::RecordingDeviceContext dc;
    DrawPlotDb(db, dc, &vs);
    int x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (const auto& l : dc.records_of(gdi::RecordedPrimitive::Kind::Line))
      for (const gdi::Point& p : l.points)
        x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    ASSERT_LT(x1, x2) << c.lo;
    const int slack = 400; // a stroke's side bearing
    if (c.rightOf) EXPECT_GE(x1, 10000 - slack) << c.lo;
    if (c.leftOf) EXPECT_LE(x2, 10000 + slack) << c.lo;
    if (c.centred) EXPECT_NEAR((x1 + x2) / 2.0, 10000, slack) << c.lo;
    if (c.above) EXPECT_GE(y1, 10000 - slack) << c.lo;
    if (c.below) EXPECT_LE(y2, 10000 + slack) << c.lo;
  }
}

} // namespace

// ---- IN and DF, polygons, printer wrappers ---------------------------------------------------

namespace {

// IN and DF put back what they reset: absolute plotting, the line type,
// the label's size, direction, origin and terminator, the chord tolerance;
// IN also lifts the pen and takes it to the origin.
TEST_F(HpglRead, InAndDfResetWhatTheyReset) {
  const ReadCase cases[] = {
      {"IN ends relative plotting", "PR;IN;PU0,0;PD4000,0,4000,4000;PU;",
       {"P0 (0,0) (100000,0) (100000,100000)"}},
      {"a second plot starts at the origin, not where the first ended",
       "IN;SP1;PU1000,1000;PR;PD100,0;PU;IN;SP1;PR;PD100,0;PU;", {"S0 (25000,25000) (27500,25000)", "S0 (0,0) (2500,0)"}},
      {"DF plots absolute again from where the pen is", "PU100,100;PR;DF;PD200,0;PU;", {"S0 (2500,2500) (5000,0)"}},
      {"printed text holding pr before the plot", "\x1b" "E" "pr 5,5\r\n\x1b%-1BIN;SP1;PU100,100;PD200,100;PU;",
       {"S0 (2500,2500) (5000,2500)"}},
      {"the terminator and the chord tolerance", "DT*;CT1;IN;PU1000,1000;CI200,2;PU0,0;LBA*B\x03",
       {"C0 (25000,25000) r5000", "T0 (0,0) 'A*B'"}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.input), c.entities);
    EXPECT_EQ(exchange::TakeReportMessage(), "");
  }
  read("LT2;SI1,2;DI0,1;LO5;PU0,0;PD50,0;IN;PU0,0;PD100,0;PU;LBA\x03PU0,0;DF;LBB\x03");
  const std::vector<xt::Ent> all = xt::InOrder(db);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].h.line_type, 2); // drawn before IN
  EXPECT_EQ(all[1].h.line_type, 0);
  for (const xt::Ent& label : {all[2], all[3]}) {
    EXPECT_EQ(label.kind, VXPL_TEXT);
    EXPECT_NEAR(label.t.height, 3800, 1e-9);
    EXPECT_EQ(label.font.lfWidth, 2900);
    EXPECT_EQ(label.t.align, 2);
    EXPECT_NEAR(label.t.dir.cos, 1, 1e-12);
  }
}

// PM and FP: a polygon of one ring is a filled area, EP its outline; a
// polygon of several rings (which may have holes) is drawn as outlines and
// the report says so.
TEST_F(HpglRead, PolygonsFillOrEdge) {
  EXPECT_EQ(read("PU0,0;PM0;PD400,0,400,400,0,400,0,0;PM2;FP;EP;PU;"),
            (std::vector<std::string>{"Q0 (0,0) (10000,0) (10000,10000) (0,10000)",
                                      "P0 (0,0) (10000,0) (10000,10000) (0,10000) (0,0)"}));
  EXPECT_EQ(exchange::TakeReportMessage(), "");
  // Nothing is drawn in polygon mode itself, nor by a polygon never filled.
  EXPECT_EQ(read("PU0,0;PM0;PD400,0,400,400;PM2;PU;"), std::vector<std::string>{});
  EXPECT_EQ(read("PU0,0;PM0;PD400,0,400,400,0,0;PM1;PU100,100;PD200,100,200,200,100,100;PM2;FP;"),
            (std::vector<std::string>{"P0 (0,0) (10000,0) (10000,10000) (0,0)",
                                      "P0 (2500,2500) (5000,2500) (5000,5000) (2500,2500)"}));
  EXPECT_EQ(exchange::TakeReportMessage(),
            "Read otherwise than the file has it: 1 filled polygons of several rings (drawn as their outlines).");
}

// hp2xx's picture of what we write: the black pixels of a PBM at 75 dpi.
long Hp2xxBlackPixels(list_db* db) {
  char dir[] = "/tmp/orv_hp2xx_fill_XXXXXX";
  if (!mkdtemp(dir)) return -1;
  const std::string in = std::string(dir) + "/plot.plt", out = std::string(dir) + "/out.pbm";
  std::FILE* f = std::fopen(in.c_str(), "wb");
  WriteHpglFile(db, f);
  std::fclose(f);
  (void)std::system(("hp2xx -q -m pbm -d 75 -f " + out + " " + in + " </dev/null >/dev/null 2>&1").c_str());
  std::ifstream pbm(out, std::ios::binary);
  std::string magic;
  long w = 0, h = 0;
  pbm >> magic >> w >> h;
  pbm.get();
  long black = 0;
  for (char c; pbm.get(c);) black += __builtin_popcount(static_cast<unsigned char>(c));
  std::system(("rm -rf " + std::string(dir)).c_str());
  return magic == "P4" ? black : -1;
}

// What the reader makes of a reset plot, a coarse circle and a filled
// area, written again: hp2xx plots it where it lies, the circle as a ring
// and the area filled.
TEST_F(HpglWrite, Hp2xxDrawsResetPlotsOutlinesAndFills) {
  if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  InputOf plot("PR;PU500,500;IN;SP1;PU0,0;PD4000,0,4000,4000;PU;PU2000,2000;CI1000,15;PU;");
  ReadHpglFile(db, plot, 1);
  const Hp2xxRun run = RunHp2xx(db);
  EXPECT_NE(run.report.find("HPGL command(s) ignored: 0"), std::string::npos) << run.report;
  EXPECT_NEAR(run.x1, 0, 0.01) << run.report;
  EXPECT_NEAR(run.y1, 0, 0.01);
  EXPECT_NEAR(run.x2, 4000, 0.01);
  EXPECT_NEAR(run.y2, 4000, 0.01);
  // The ring of chords is a line, not a disc: a disc of 50 mm radius at
  // 75 dpi would be some 24,000 pixels.
  vxpl_destroy_db(db);
  db = vxpl_create_db();
  InputOf ring("PU2000,2000;CI2000,15;");
  ReadHpglFile(db, ring, 1);
  const long ringPixels = Hp2xxBlackPixels(db);
  EXPECT_GT(ringPixels, 0);
  EXPECT_LT(ringPixels, 3000);
  // A filled square of 100 mm (295 pixels a side) comes out filled.
  vxpl_destroy_db(db);
  db = vxpl_create_db();
  InputOf area("PU0,0;PM0;PD4000,0,4000,4000,0,4000,0,0;PM2;FP;");
  ReadHpglFile(db, area, 1);
  ASSERT_EQ(Described(db), (std::vector<std::string>{"Q0 (0,0) (100000,0) (100000,100000) (0,100000)"}));
  EXPECT_GT(Hp2xxBlackPixels(db), 0.9 * 295 * 295);
}

// A printer wrapper of any length before the plot is stepped over, under a
// name that says nothing (.hpgl) and under .plt alike, and what lies inside
// it is data, counted in bytes whatever they are (CR LF pairs, escapes,
// letters): the plot alone is read, in bounded memory.
TEST_F(HpglRead, LongWrappersAreSteppedOverWhateverTheyHold) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"40 rows of PCL raster", budgetfx::PclRasterThenPlot(40, 300)},
      {"1,000 escapes", budgetfx::EscapesThenPlot(1000)},
      {"1,000 job-language lines", budgetfx::JobLinesThenPlot(1000)},
      {"600 KB of random raster", budgetfx::PclRasterThenPlot(2000, 300, 7)},
  };
  TestFolder folder("orv_long_wrapper");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 4096u);
    for (const char* name : {"plot.hpgl", "plot.plt"}) {
      SCOPED_TRACE(name);
      folder.put(name, c.bytes);
      const std::string path = folder.path() + "/" + name;
      EXPECT_EQ(RecognizeExchangeFile(path), ExchangeFormat::Hpgl);
      vxpl_destroy_db(db);
      db = vxpl_create_db();
      bool read = false;
      const double mb = budgetfx::PeakGrowthMb([&] { read = ReadExchangeFile(db, path, 1); });
      EXPECT_TRUE(read);
      EXPECT_EQ(Described(db), std::vector<std::string>{"S0 (0,0) (10000,0)"});
      EXPECT_EQ(exchange::TakeReportMessage(), "");
      if (mb >= 0) EXPECT_LT(mb, 500.0);
    }
  }
}

TEST_F(HpglRead, PrinterDataIsCountedInBytes) {
  // A raster row of CR LF, then one whose data spells a pen move.
  EXPECT_EQ(read(std::string("\x1b" "E\x1b*r1A\x1b*b2W\r\n\x1b*b15WxPD40000,40000;\x1b*rB\x1b%1B") +
                 budgetfx::kWrappedPlot),
            std::vector<std::string>{"S0 (0,0) (10000,0)"});
  EXPECT_EQ(exchange::TakeReportMessage(), "");
  // Data announced past the end of the file: what was read stays, and the
  // report says the rest went as data.
  EXPECT_EQ(read("IN;SP1;PU0,0;PD400,0;\x1b*b1000WPD400,400;PU;"), std::vector<std::string>{"S0 (0,0) (10000,0)"});
  EXPECT_EQ(exchange::TakeReportMessage(), exchange::kPrinterDataCut);
}

} // namespace
