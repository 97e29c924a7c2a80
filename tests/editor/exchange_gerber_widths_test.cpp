// Gerber copper as boards have it: every track and pad at its own width,
// filled areas as regions, coordinates at the drawing's resolution; pads of
// other shapes and image parameters the reader does not apply reported;
// gerbv reading and rendering what we write at its true sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <QImage>

#include "budget_files.h"
#include "core_plot_fixtures.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Gerber.h"
#include "exchange_support.h"
#include "platform/sys/sys.h"

using xt::ExchangeTest;
using xt::InputOf;
using xt::Gerbv;
using xt::HaveGerbv;
using xt::TempDir;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The editor's pens at start, in millimetres.
constexpr float kPenWidths[8] = {0.3f, 1.4f, 0.64f, 0.28f, 1.0f, 3.0f, 1.0f, 1.0f};

// The board of the round trip: tracks of three widths and of their pens'
// widths, contacts of two widths, a filled polyline and a filled rectangle,
// at coordinates that are no whole micrometre.
class GerberBoard : public ExchangeTest {
protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    using namespace fx;
    auto track = [&](int pen, double width, double y) {
      auto s = Segment(Header(pen, 0, width), 1000.25, y, 21000.5, y);
      vxpl_add_segment(db, &s);
    };
    track(0, 406.4, 5000.125);
    track(0, 609.6, 10000.375);
    track(0, 1524, 15000.5);
    auto path = Polyline(Header(2), false, {{1000, 20000}, {11000, 20000}, {21000, 20000}}); // pen 2's width
    vxpl_add_polyline(db, path.as<plot_polyline>());
    auto own = Polyline(Header(0, 0, 300), false, {{1000, 25000}, {11000, 25000}, {21000, 25000}}); // pen 0's width given
    vxpl_add_polyline(db, own.as<plot_polyline>());
    auto arc = Arc(Header(1, 0, 1524), 40000, 40000, 5000, 0, kPi / 2);
    vxpl_add_arc(db, &arc);
    auto contact = [&](double width, double x, double y) {
      entity_header h = Header(4, 0, width);
      h.role = 2;
      h.ref1 = 1;
      auto s = Segment(h, x, y, x, y);
      vxpl_add_segment(db, &s);
    };
    contact(508, 30000.5, 5000.125);
    contact(1016, 30000.5, 15000.5);
    contact(1016, 35000.5, 15000.5);
    auto area = Polyline(Header(3), true, {{50000.5, 5000}, {60000, 5000}, {55000, 13000.75}});
    vxpl_add_polyline(db, area.as<plot_polyline>());
    auto rect = Polyline(Header(0), true, {{50000, 25000}, {50000, 35000}, {60000, 35000}, {60000, 25000}});
    vxpl_add_polyline(db, rect.as<plot_polyline>());
    original = xt::Entities(db); // newest first, the order written
  }
  std::string written() {
    return xt::Written([&](std::FILE* f) { EXPECT_TRUE(WriteGerberFile(db, f, kPenWidths)); });
  }
  std::vector<xt::Ent> original;
};

TEST_F(GerberBoard, WidthsContactsAndAreasComeBack) {
  const std::string file = written();
  EXPECT_EQ(exchange::TakeReportMessage(), "");
  EXPECT_NE(file.find("%FSLAX36Y36*%\r\n%MOMM*%"), std::string::npos) << file;
  // One aperture per width: the pens' own keep D14 to D18, the others
  // follow from D19.
  std::map<std::string, std::string> apertures;
  std::regex ad(R"(%ADD(\d+)C,([0-9.]+)\*%)");
  for (std::sregex_iterator it(file.begin(), file.end(), ad), end; it != end; ++it)
    apertures[(*it)[1].str()] = (*it)[2].str();
  // (In the order first used from the head of the drawing.)
  EXPECT_EQ(apertures, (std::map<std::string, std::string>{{"14", "0.300000"},
                                                            {"16", "0.640000"},
                                                            {"17", "0.280000"},
                                                            {"19", "1.016000"},
                                                            {"20", "0.508000"},
                                                            {"21", "1.524000"},
                                                            {"22", "0.609600"},
                                                            {"23", "0.406400"}}))
      << file;
  EXPECT_NE(file.find("D17*\r\nG36*\r\nX50000500Y5000000D02*\r\nX60000000Y5000000D01*\r\nX55000000Y13000750D01*\r\n"
                      "X50000500Y5000000D01*\r\nG37*"),
            std::string::npos)
      << file;

  const auto back = xt::GerberReadBack(file);
  EXPECT_EQ(exchange::TakeReportMessage(), "");
  ASSERT_EQ(back.size(), original.size());
  for (std::size_t k = 0; k < back.size(); ++k) {
    SCOPED_TRACE(xt::Describe(original[k]));
    const xt::Ent& o = original[k];
    const xt::Ent& b = back[k];
    const double width = o.h.width > 0 ? o.h.width : kPenWidths[o.h.pen] * 1000.0;
    // An area has no width of its own in the file.
    EXPECT_NEAR(b.h.width, o.closed ? 0.0 : width, 5e-4);
    if (o.kind == VXPL_ARC) {
      EXPECT_EQ(b.kind, VXPL_POLYLINE);
      EXPECT_EQ(b.pts.size(), 41u);
      continue;
    }
    EXPECT_EQ(b.kind, o.kind);
    EXPECT_EQ(b.closed, o.closed); // the filled form
    EXPECT_EQ(b.h.role, o.h.role);
    if (o.h.role == 2) {
      EXPECT_EQ(b.h.pen, 5); // a pad, as the reader makes them
    } else if (std::fabs(width - kPenWidths[o.h.pen] * 1000.0) < 1e-3) {
      EXPECT_EQ(b.h.pen, o.h.pen); // the pens' own apertures keep their pens
    }
    ASSERT_EQ(b.pts.size(), o.pts.size());
    for (std::size_t i = 0; i < o.pts.size(); ++i) {
      EXPECT_NEAR(b.pts[i].x, o.pts[i].x, 5e-4);
      EXPECT_NEAR(b.pts[i].y, o.pts[i].y, 5e-4);
    }
  }
}

// gerbv reads the file without a word and draws each track and pad as wide
// as its aperture, and the areas filled.
TEST_F(GerberBoard, GerbvRendersTrueSizes) {
  if (!HaveGerbv()) GTEST_SKIP() << "gerbv is not installed";
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string in = dir.path + "/board.gbr", png = dir.path + "/board.png";
  {
    std::ofstream f(in, std::ios::binary);
    f << written();
  }
  // 2000 dots an inch, the picture's lower left corner at the origin.
  EXPECT_EQ(Gerbv(dir, "-x png -a -B 0 -D 2000 -O 0x0 -W 3x2 -b '#000000' -f '#FFFFFF' -o " + png, in), "");
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  const double dotsPerMicrometre = 2000.0 / 25400.0;
  auto lit = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) > 127;
  };
  auto column = [&](double xMicrometres) { return static_cast<int>(std::lround(xMicrometres * dotsPerMicrometre)); };
  auto row = [&](double yMicrometres) {
    return image.height() - 1 - static_cast<int>(std::lround(yMicrometres * dotsPerMicrometre));
  };
  // How many dots are lit through (x, y), up and down or left and right.
  auto run = [&](double x, double y, bool vertical) {
    const int cx = column(x), cy = row(y);
    int n = lit(cx, cy) ? 1 : 0;
    if (!n) return 0;
    for (int d = 1; lit(vertical ? cx : cx + d, vertical ? cy + d : cy); ++d) ++n;
    for (int d = 1; lit(vertical ? cx : cx - d, vertical ? cy - d : cy); ++d) ++n;
    return n;
  };
  struct Mark {
    const char* name;
    double x, y, width;
    bool vertical;
  } marks[] = {
      {"track 0.406 mm", 11000, 5000.125, 406.4, true}, {"track 0.610 mm", 11000, 10000.375, 609.6, true},
      {"track 1.524 mm", 11000, 15000.5, 1524, true},   {"pen 2's track", 6000, 20000, 640, true},
      {"pen 0's track", 6000, 25000, 300, true},        {"pad 0.508 mm", 30000.5, 5000.125, 508, false},
      {"pad 1.016 mm", 30000.5, 15000.5, 1016, false},
  };
  for (const Mark& m : marks)
    EXPECT_NEAR(run(m.x, m.y, m.vertical), m.width * dotsPerMicrometre, 2.0) << m.name;
  // The areas are filled inside, not only drawn round.
  EXPECT_TRUE(lit(column(55000), row(8000)));
  EXPECT_TRUE(lit(column(55000), row(30000)));
  EXPECT_FALSE(lit(column(45000), row(30000)));
}

// ---- pads of every shape ------------------------------------------------------------------------

TEST_F(ExchangeTest, PadsOfEveryShape) {
  struct Case {
    const char* name;
    std::string apertures;
    int flashes;
    double width;
    std::string message;
  } cases[] = {
      {"circle", "%ADD10C,0.5*%", 1, 500, ""},
      {"rectangle", "%ADD10R,2.03X1.27*%", 1, 1270,
       "Not read from the file: 1 rectangular pads (read as round contacts as wide as their shorter side)."},
      {"four obrounds", "%ADD10O,1.27X2.03*%", 4, 1270,
       "Not read from the file: 4 obround pads (read as round contacts as wide as their shorter side)."},
      {"polygon", "%ADD10P,1.5X6*%", 1, 1500,
       "Not read from the file: 1 polygon pads (read as round contacts of their outer diameter)."},
      {"macro", "%AMTHERMAL*7,0,0,2,1.5,0.3,45*%%ADD10THERMAL*%", 1, 2000,
       "Not read from the file: 1 aperture macro pads (read as round contacts as wide as their shorter side)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = "%FSLAX34Y34*%%MOMM*%" + c.apertures + "D10*";
    for (int k = 0; k < c.flashes; ++k) file += "X" + std::to_string(k * 30000) + "Y0D03*";
    const auto back = xt::GerberReadBack(file + "M02*");
    ASSERT_EQ(back.size(), static_cast<std::size_t>(c.flashes));
    for (const xt::Ent& e : back) {
      EXPECT_EQ(e.h.role, 2);
      EXPECT_EQ(e.h.pen, 5);
      EXPECT_NEAR(e.h.width, c.width, 1e-9);
    }
    EXPECT_EQ(exchange::TakeReportMessage(), c.message);
  }
}

// ---- image parameters ---------------------------------------------------------------------------

TEST_F(ExchangeTest, ImageParametersAppliedOrReported) {
  const std::string notApplied =
      "Not read from the file: 1 image rotations, mirrors, scales and offsets (%IR, %MI, %SF, %OF; not applied).";
  struct Case {
    std::string parameter;
    double x; // where a pad at the origin lands, micrometres
    std::string message;
  } cases[] = {
      {"%IOA2B0*%", 50800, ""}, // the image's offset moves the drawing
      {"%IOA0B0*%", 0, ""},
      {"%IPPOS*%", 0, ""},
      {"%IPNEG*%", 0, "Not read from the file: 1 negative images (%IPNEG; read as positive)."},
      {"%KOCX0Y0I1J1*%", 0, "Not read from the file: 1 knockout areas (%KO; not cleared)."},
      {"%KO*%", 0, ""},
      {"%IR90*%", 0, notApplied},
      {"%IR0*%", 0, ""},
      {"%MIA1B0*%", 0, notApplied},
      {"%MIA0B0*%", 0, ""},
      {"%SFA2B1*%", 0, notApplied},
      {"%SFA1B1*%", 0, ""},
      {"%OFA0.5B0*%", 0, notApplied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    const auto back = xt::GerberReadBack("%FSLAX24Y24*%%MOIN*%" + c.parameter + "%ADD10C,0.01*%D10*X0Y0D03*M02*");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0].pts[0].x, c.x, 1e-9);
    EXPECT_EQ(exchange::TakeReportMessage(), c.message);
  }
}

// ---- the format's integer digits ------------------------------------------------------------------

// The integer digits of the format hold the largest coordinate, a board
// of 100 inches and more included, and the decimals are as many as let
// every coordinate fit 31 bits; a kilometre, past six digits of
// millimetres, is written in inches.
TEST_F(ExchangeTest, GerberIntegerDigitsHoldTheLargestCoordinate) {
  struct Case {
    double x; // micrometres
    const char* format;
    double grid; // micrometres
  } cases[] = {
      {999999.9, "%FSLAX36Y36*%\r\n%MOMM*%", 1e-3},
      {1000000, "%FSLAX46Y46*%\r\n%MOMM*%", 1e-3},
      {2147483, "%FSLAX46Y46*%\r\n%MOMM*%", 1e-3}, // the last that six decimals hold in 31 bits
      {2147484, "%FSLAX45Y45*%\r\n%MOMM*%", 1e-2},
      {2540000, "%FSLAX45Y45*%\r\n%MOMM*%", 1e-2}, // 100 inches
      {-3000000.25, "%FSLAX45Y45*%\r\n%MOMM*%", 1e-2},
      {12345678.5, "%FSLAX55Y55*%\r\n%MOMM*%", 1e-2},
      {21474836, "%FSLAX55Y55*%\r\n%MOMM*%", 1e-2},
      {21474837, "%FSLAX54Y54*%\r\n%MOMM*%", 0.1},
      {999999999.9994, "%FSLAX63Y63*%\r\n%MOMM*%", 1},
      {1e9, "%FSLAX54Y54*%\r\n%MOIN*%", 2.54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    auto s = fx::Segment(fx::Header(0), 0, 0, c.x, 0.5);
    vxpl_add_segment(db, &s);
    const std::string file = xt::Written([&](std::FILE* f) { EXPECT_TRUE(WriteGerberFile(db, f, kPenWidths)); });
    EXPECT_NE(file.find(c.format), std::string::npos) << file;
    const auto back = xt::GerberReadBack(file);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0].pts[1].x, c.x, c.grid / 2);
    EXPECT_NEAR(back[0].pts[1].y, 0.5, c.grid / 2);
    EXPECT_NEAR(back[0].h.width, 300, c.grid / 2);
  }
}

// ---- a path past the budget -----------------------------------------------------------------------

// One path of whole circles in 5 MB asks for nearly ten times the points a
// file may make: the reader refuses it where the path passes the budget
// (about half a megabyte in), not after holding all of its points.
TEST_F(ExchangeTest, AGerberPathPastTheBudgetStopsWhereItPassesIt) {
  const std::string file = budgetfx::GerberCirclePath();
  ASSERT_GT(file.size(), 5000000u);
  InputOf in(file);
  float sizes[kGerberApertureCount];
  DefaultGerberApertures(sizes);
  ReadGerberFile(db, in, sizes);
  EXPECT_EQ(exchange::TakeReportMessage(), exchange::ReadBudget::Message());
  EXPECT_TRUE(xt::Entities(db).empty());
  EXPECT_LT(std::ftell(in), 1 << 20);
}

} // namespace
