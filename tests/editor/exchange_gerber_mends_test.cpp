// Gerber files that never lose a pad or gain copper on their way through
// the editor: pads flashed by an operation code alone, pads of aperture
// macros, zero-size apertures, pads with holes, the optional stop, drawings
// larger than six decimals hold in 31 bits. Each file is read by the editor,
// written again, and gerbv's picture of what was written is held against
// gerbv's picture of the file itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core_plot_fixtures.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Gerber.h"
#include "exchange_support.h"

using xt::ExchangeTest;

namespace {

constexpr float kPenWidths[8] = {0.3f, 1.4f, 0.64f, 0.28f, 1.0f, 3.0f, 1.0f, 1.0f};

std::string WrittenGerber(list_db* db) {
  return xt::Written([&](std::FILE* f) { EXPECT_TRUE(WriteGerberFile(db, f, kPenWidths)); });
}

// A board of `columns` x `rows` pads as Protel and older CAM write them: a
// move to each pad, then the flash alone; between the rows a dot, a bare
// draw after a move.
std::string BareFlashBoard(int columns, int rows) {
  std::string s = "G04 pads flashed where the last move left the aperture*\n%FSLAX25Y25*%\n%MOIN*%\n"
                  "%ADD10C,0.06000*%\n%ADD11C,0.01200*%\nG54D10*\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c)
      s += "X" + std::to_string(10000 + c * 10000) + "Y" + std::to_string(10000 + r * 10000) + "D02*\nD03*\n";
  }
  s += "G54D11*\n";
  for (int r = 0; r + 1 < rows; ++r) s += "X5000Y" + std::to_string(15000 + r * 10000) + "D02*\nD01*\n";
  return s + "M02*\n";
}

struct Fixture {
  const char* name;
  std::string file;
  std::vector<std::string> entities; // kind, pen, points (micrometres), as xt::Describe gives them
  std::vector<double> widths;        // the entities' widths, micrometres
  std::string message;
  std::string view;  // gerbv's window: origin, size (inches), dots an inch
  double keeps;      // the written file's copper at least this share of the file's
};

// Hand-written files in the format's syntax, one for each way a pad was lost
// or copper added.
std::vector<Fixture> Fixtures() {
  return {
      {"pads flashed by D03 alone, a dot drawn by D01 alone",
       "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.06000*%\n%ADD11C,0.00800*%\nG54D10*\n"
       "X25069Y29252D02*\nD03*\nX35069Y29252D02*\nD03*\nX45069Y29252D02*\nD03*\n"
       "G54D11*\nX25069Y49252D02*\nD01*\nX25069Y59252D02*\nX45069Y59252D01*\nM02*\n",
       {"S5 (6367.526,7430.008) (6367.526,7430.008)", "S5 (8907.526,7430.008) (8907.526,7430.008)",
        "S5 (11447.526,7430.008) (11447.526,7430.008)", "S0 (6367.526,12510.008) (6367.526,12510.008)",
        "S0 (6367.526,15050.008) (11447.526,15050.008)"},
       {1524, 1524, 1524, 203.2, 203.2},
       "",
       "-O 0x0 -W 1x1 -D 1000",
       0.98},
      {"octagon pads of a header at 2.54 mm",
       "%FSLAX35Y35*%\n%MOMM*%\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*%\n%ADD10OC8,1.6*%\n%ADD11OC8,1.55*%\nD10*\n"
       "X254000Y254000D03*\nX508000Y254000D03*\nX762000Y254000D03*\nX1016000Y254000D03*\n"
       "D11*\nX254000Y508000D03*\nX508000Y508000D03*\nX762000Y508000D03*\nX1016000Y508000D03*\nM02*\n",
       {"S5 (2540,2540) (2540,2540)", "S5 (5080,2540) (5080,2540)", "S5 (7620,2540) (7620,2540)",
        "S5 (10160,2540) (10160,2540)", "S5 (2540,5080) (2540,5080)", "S5 (5080,5080) (5080,5080)",
        "S5 (7620,5080) (7620,5080)", "S5 (10160,5080) (10160,5080)"},
       {1600, 1600, 1600, 1600, 1550, 1550, 1550, 1550},
       "Not read from the file: 8 aperture macro pads (read as round contacts as wide as their shorter side).",
       "-O 0x0 -W 0.5x0.5 -D 2000",
       0.93},
      {"macro pads of lines, circles and an outline, one off its origin",
       "%FSLAX35Y35*%\n%MOMM*%\n"
       "%AMRNDRECT*\n0 two centre lines and four corner circles*\n21,1,$1,$2-$3-$3,0,0,0*\n"
       "21,1,$1-$3-$3,$2,0,0,0*\n$4=$1/2-$3*\n$5=$2/2-$3*\n1,1,$3+$3,$4,$5*\n1,1,$3+$3,-$4,$5*\n"
       "1,1,$3+$3,-$4,-$5*\n1,1,$3+$3,$4,-$5*%\n"
       "%AMSQUARE*\n4,1,4,-0.5,-0.5,0.5,-0.5,0.5,0.5,-0.5,0.5,-0.5,-0.5,0*%\n"
       "%AMBAR*\n20,1,0.4,-1,0,1,0,90*%\n"
       "%AMSIDE*\n21,1,1,2,$1x0.75,0,0*%\n"
       "%ADD10RNDRECT,1.2X2.0X0.3*%\n%ADD11SQUARE*%\n%ADD12BAR*%\n%ADD13SIDE,2*%\n"
       "D10*\nX300000Y300000D03*\nD11*\nX600000Y300000D03*\nD12*\nX900000Y300000D03*\nD13*\nX300000Y700000D03*\n"
       "M02*\n",
       {"S5 (3000,3000) (3000,3000)", "S5 (6000,3000) (6000,3000)", "S5 (9000,3000) (9000,3000)",
        "S5 (4500,7000) (4500,7000)"},
       {1200, 1000, 400, 1000},
       "Not read from the file: 4 aperture macro pads (read as round contacts as wide as their shorter side).",
       "-O 0x0 -W 0.5x0.5 -D 2000",
       0.35},
      {"an outline and mounting holes drawn with a zero-size aperture",
       "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0000*%\n%ADD11C,0.0200*%\nG01*\nD10*\n"
       "X0Y0D02*\nX20000Y0D01*\nX20000Y10000D01*\nX0Y10000D01*\nX0Y0D01*\n"
       "G75*\nX3000Y2000D02*\nG03X3000Y2000I-1000J0D01*\nG01*\nX17000Y8000D03*\n"
       "D11*\nX4000Y5000D02*\nX16000Y5000D01*\nX10000Y8000D03*\nM02*\n",
       {"S0 (10160,12700) (40640,12700)", "S5 (25400,20320) (25400,20320)"},
       {508, 508},
       "Not read from the file: 3 pads and paths of zero-size apertures (no copper; left out).",
       "-O 0x0 -W 2.2x1.2 -D 500",
       0.98},
      {"pads with round holes",
       "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,1.5X0.8*%\n%ADD11C,0.5X0.25*%\n%ADD12C,0.5X0.5*%\nD10*\n"
       "X50000Y50000D03*\nX100000Y50000D03*\nD11*\nX150000Y50000D03*\nD12*\nX150000Y100000D03*\nM02*\n",
       {"C5 (5000,5000) r575", "C5 (10000,5000) r575", "C5 (15000,5000) r187.5"},
       {350, 350, 125},
       "Not read from the file: 1 pads and paths of zero-size apertures (no copper; left out).\n"
       "Read otherwise than the file has it: 3 pads with round holes (read as rings: circles as wide as their "
       "copper).",
       "-O 0x0 -W 0.8x0.5 -D 2000",
       0.97},
      {"the optional stop M01 draws nothing",
       "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D02*\nX10000Y0D01*\nX10000Y5000D02*\nM01*\n"
       "X20000Y5000*\nX20000Y10000D02*\nX0Y10000D01*\nM02*\n",
       {"S3 (0,0) (25400,0)", "S3 (50800,25400) (0,25400)"}, // 0.010 inches is near pen 3's 0.011
       {254, 254},
       "",
       "-O -0.1x-0.1 -W 2.2x1.2 -D 500",
       0.98},
      {"a drawing 2.2 m long",
       "%FSLAX43Y43*%\n%MOMM*%\n%ADD10C,20.000*%\nD10*\nX0Y20000D02*\nX2200000Y20000D01*\nX2200000Y60000D03*\n"
       "X-100000Y60000D03*\nM02*\n",
       {"S0 (0,20000) (2200000,20000)", "S5 (2200000,60000) (2200000,60000)",
        "S5 (-100000,60000) (-100000,60000)"},
       {20000, 20000, 20000},
       "",
       "-O -5x0 -W 95x4 -D 20",
       0.98},
  };
}

// Each file read by the editor gives these entities at these widths, with
// this message; what the editor writes of it, gerbv draws as it draws the
// file: no new copper, and the copper the file had (less only where the
// message says so).
TEST_F(ExchangeTest, GerberFilesComeBackAsGerbvDrawsThem) {
  const bool gerbv = xt::HaveGerbv();
  xt::TempDir dir;
  for (const Fixture& c : Fixtures()) {
    SCOPED_TRACE(c.name);
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    float sizes[kGerberApertureCount];
    DefaultGerberApertures(sizes);
    xt::InputOf in(c.file);
    ReadGerberFile(db, in, sizes);
    EXPECT_EQ(exchange::TakeReportMessage(), c.message);
    EXPECT_EQ(xt::Described(db), c.entities);
    const auto read = xt::InOrder(db);
    for (std::size_t k = 0; k < read.size() && k < c.widths.size(); ++k)
      EXPECT_NEAR(read[k].h.width, c.widths[k], 0.01) << xt::Describe(read[k]);

    const std::string written = WrittenGerber(db);
    EXPECT_EQ(exchange::TakeReportMessage(), "");
    // Every coordinate fits 31 bits, so readers that keep it in 32 never
    // wrap it round.
    for (std::size_t at = written.find_first_of("XY"); at != std::string::npos;
         at = written.find_first_of("XY", at + 1)) {
      if (at > 0 && written[at - 1] == '%') continue;
      std::size_t end = at + 1;
      if (end < written.size() && written[end] == '-') ++end;
      while (end < written.size() && std::isdigit(static_cast<unsigned char>(written[end]))) ++end;
      if (end - at > 1) {
        EXPECT_LE(std::fabs(std::stod(written.substr(at + 1, end - at - 1))), 2147483647.0) << at;
      }
    }
    // The editor reads its own file back to the same drawing (written from
    // the newest entity on).
    const auto back = xt::GerberReadBack(written);
    const auto newestFirst = xt::Entities(db);
    exchange::TakeReportMessage();
    ASSERT_EQ(back.size(), newestFirst.size());
    for (std::size_t k = 0; k < back.size(); ++k) {
      const xt::Ent& e = newestFirst[k];
      EXPECT_NEAR(back[k].h.width, e.h.width, 1e-3) << xt::Describe(e);
      if (e.kind == VXPL_SEGMENT) {
        ASSERT_EQ(back[k].pts.size(), 2u);
        EXPECT_NEAR(back[k].pts[1].x, e.pts[1].x, 0.01);
        EXPECT_NEAR(back[k].pts[1].y, e.pts[1].y, 0.01);
      }
    }
    if (!gerbv) continue;
    const QImage file = xt::GerbvPicture(dir, "file", c.file, c.view);
    const QImage ours = xt::GerbvPicture(dir, "written", written, c.view);
    ASSERT_FALSE(file.isNull());
    const xt::CopperCompare copper = xt::CompareCopper(file, ours);
    EXPECT_GT(copper.first, 0) << copper;
    EXPECT_LE(copper.added, copper.first / 200) << copper;
    EXPECT_GE(copper.second, copper.first * c.keeps) << copper;
    EXPECT_LE(copper.second, copper.first * 1.02) << copper;
  }
  if (!gerbv) GTEST_SKIP() << "gerbv is not installed: the editor's reading was checked, gerbv's pictures not";
}

// What a file asks for that makes no copper of ours, or no sense, is left
// out and told; the rest of the file is read.
TEST_F(ExchangeTest, GerberFilesReadWithWhatTheyLeaveOutTold) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> entities;
    std::string message;
    double width = -1; // the first entity's, micrometres, where it is checked
  } cases[] = {
      {"the program stop M00 ends the image",
       "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D02*X10000Y0D01*M00*X0Y10000D02*X10000Y10000D01*M02*",
       {"S3 (0,0) (25400,0)"},
       "Not read from the file: 2 blocks after the program stop M00 (not read)."},
      {"M00 at the end", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D02*X10000Y0D01*M00*", {"S3 (0,0) (25400,0)"},
       ""},
      {"aperture sizes out of range",
       "%FSLAX24Y24*%%MOIN*%%ADD10C,1e305*%%ADD11C,39370*%%ADD12C,-0.1*%%ADD13R,0.1X1e400*%%ADD14C,39.37*%"
       "D10*X0Y0D03*X0Y0D02*X10000Y0D01*D11*X0Y0D03*D12*X0Y0D03*D13*X0Y0D03*D14*X1000Y0D03*M02*",
       {"S5 (2540,0) (2540,0)"},
       "Not read from the file: 5 pads and paths of apertures not finite or wider than 1 m (left out).",
       999998},
      {"a macro too large",
       "%FSLAX24Y24*%%MOMM*%%AMBIG*1,1,$1,0,0*%%ADD10BIG,2000*%%ADD11BIG,2*%D10*X0Y0D03*D11*X0Y0D03*M02*",
       {"S5 (0,0) (0,0)"},
       "Not read from the file: 1 aperture macro pads (read as round contacts as wide as their shorter side), 1 pads "
       "and paths of apertures not finite or wider than 1 m (left out).",
       2000},
      {"a macro's arithmetic: brackets, variables, x as the product",
       "%FSLAX24Y24*%%MOMM*%%AMA*$3=($1+$2)x2*21,1,$3/2,-(-$3),0,0,0*%%ADD10A,0.5X0.25*%D10*X0Y0D03*M02*",
       {"S5 (0,0) (0,0)"},
       "Not read from the file: 1 aperture macro pads (read as round contacts as wide as their shorter side).",
       750},
      {"macros that give no size",
       "%FSLAX24Y24*%%MOMM*%%AMODD*9,1,2*%%AMCLEAR*1,0,1,0,0*%%ADD10ODD*%%ADD11CLEAR*%%ADD12NONE*%"
       "D10*X0Y0D03*D11*X0Y0D03*D12*X0Y0D03*X0Y0D02*X1000Y0D01*M02*",
       {},
       "Not read from the file: 4 pads and paths of aperture macros of no size (no primitive read; left out)."},
      {"a zero-size path between copper",
       "%FSLAX24Y24*%%MOMM*%%ADD10C,0*%%ADD11C,0.2*%D11*X0Y0D02*X1000Y0D01*D10*X1000Y1000D01*X0Y1000D01*"
       "D11*X0Y2000D02*X1000Y2000D01*M02*",
       {"S0 (0,0) (100,0)", "S0 (0,200) (100,200)"},
       "Not read from the file: 1 pads and paths of zero-size apertures (no copper; left out)."},
      {"a region drawn while a zero-size aperture is selected is copper",
       "%FSLAX24Y24*%%MOMM*%%ADD10C,0*%D10*G36*X0Y0D02*X1000Y0D01*X1000Y1000D01*X0Y0D01*G37*M02*",
       {"Q0 (0,0) (100,0) (100,100)"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    float sizes[kGerberApertureCount];
    DefaultGerberApertures(sizes);
    xt::InputOf in(c.file);
    ReadGerberFile(db, in, sizes);
    EXPECT_EQ(xt::Described(db), c.entities);
    EXPECT_EQ(exchange::TakeReportMessage(), c.message);
    if (c.width >= 0 && !c.entities.empty()) {
      EXPECT_NEAR(xt::InOrder(db)[0].h.width, c.width, 1e-6);
    }
  }
}

// The board pattern of pads flashed alone is read in full: every pad and
// every dot, at its aperture's width.
TEST_F(ExchangeTest, ABoardOfBareFlashesIsReadInFull) {
  const std::string file = BareFlashBoard(60, 50);
  float sizes[kGerberApertureCount];
  DefaultGerberApertures(sizes);
  xt::InputOf in(file);
  ReadGerberFile(db, in, sizes);
  EXPECT_EQ(exchange::TakeReportMessage(), "");
  std::size_t pads = 0, dots = 0;
  for (const xt::Ent& e : xt::Entities(db)) {
    ASSERT_EQ(e.kind, VXPL_SEGMENT);
    ASSERT_EQ(e.pts[0].x, e.pts[1].x);
    if (e.h.role == 2) {
      ++pads;
      EXPECT_NEAR(e.h.width, 1524, 1e-6);
    } else {
      ++dots;
      EXPECT_NEAR(e.h.width, 304.8, 1e-6);
    }
  }
  EXPECT_EQ(pads, 3000u);
  EXPECT_EQ(dots, 49u);
  if (!xt::HaveGerbv()) GTEST_SKIP() << "gerbv is not installed";
  xt::TempDir dir;
  const std::string view = "-O 0x0 -W 6.2x5.2 -D 300";
  const xt::CopperCompare copper =
      xt::CompareCopper(xt::GerbvPicture(dir, "file", file, view), xt::GerbvPicture(dir, "ours", WrittenGerber(db), view));
  EXPECT_TRUE(copper.same()) << copper;
}

// A track or pad wider than any aperture a reader takes is left out and
// told, not written as a size readers refuse.
TEST_F(ExchangeTest, GerberWriterLeavesOutWhatNoApertureIsAsWideAs) {
  auto wide = fx::Segment(fx::Header(0, 0, 2.0e6), 0, 0, 1000, 0);
  vxpl_add_segment(db, &wide);
  auto track = fx::Segment(fx::Header(0, 0, 500), 0, 5000, 1000, 5000);
  vxpl_add_segment(db, &track);
  const std::string written = WrittenGerber(db);
  EXPECT_EQ(exchange::TakeReportMessage(), "Not written to the file: 1 tracks and pads wider than 1 m.");
  const auto back = xt::GerberReadBack(written);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NEAR(back[0].h.width, 500, 1e-3);
}

} // namespace
