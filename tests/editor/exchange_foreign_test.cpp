// Files other programs write, read as they mean them: DXF written by ezdxf
// (R12, R2000, R2018), Gerber and HPGL written by hand from the standards.
// Entity counts and extents agree within 0.1 %, pens come from colours and
// layers, and what is left out is reported once. Absurd files give one
// message within bounded work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "editor/exchange/Dxf.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Grf.h"
#include "editor/exchange/Hpgl.h"
#include "editor/exchange/ReadBudget.h"
#include "budget_files.h"
#include "core_plot_fixtures.h"
#include "exchange_support.h"
#include "tests/support/test_folder.h"

using xt::ExchangeTest;
using xt::InputOf;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each side within 0.1 % of the drawing's size.
void ExpectExtents(const xt::Extents& got, double x1, double y1, double x2, double y2, const std::string& what) {
  // The allowance is one for all four sides and comes from the longer side of the expected box, so
  // a flat drawing still gets one. For a track from x 25400 to 38100 at y 25400 the height is 0,
  // yet each side may be off by 0.001 * 12700 = 12.7 micrometres.
  const double tolerance = 0.001 * std::max(x2 - x1, y2 - y1);
  EXPECT_NEAR(got.x1, x1, tolerance) << what;
  EXPECT_NEAR(got.y1, y1, tolerance) << what;
  EXPECT_NEAR(got.x2, x2, tolerance) << what;
  EXPECT_NEAR(got.y2, y2, tolerance) << what;
}

// Counts entities by pen. A pen with no entity has no key at all, so a map compared with this one
// must leave such pens out too, not hold them with a count of 0.
std::map<int, int> PenCounts(const list_db* db) {
  std::map<int, int> pens;
  for (const xt::Ent& e : xt::Entities(db)) ++pens[e.h.pen];
  return pens;
}

// True when a Python that can import ezdxf exits with status 0. Both output streams are discarded,
// so a missing module shows up as a skipped test and not as noise in the log.
bool HaveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

// Runs a shell command and returns what it wrote to standard output. A command that cannot be
// started gives an empty string and its exit status is dropped, so the caller has to notice
// failure by parsing the result.
std::string Output(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST_F(ExchangeTest, DxfOfEzdxfReadsAsItMeansIt) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TestFolder folder("orv_foreign_dxf");
  for (const char* version : {"R12", "R2000", "R2018"}) {
    const std::string path = folder.path() + "/" + version + ".dxf";
    // The script writes the DXF file to the path and prints what it holds: the entity count, the
    // extents in millimetres, then one "colour:count" word for each colour.
    std::istringstream expected(Output("/usr/bin/python3 " ORV_FIXTURE_DIR "/exchange/ezdxf_foreign.py " +
                                       std::string(version) + " " + path));
    int count = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // This is also the check that the script ran: with no output the first extraction fails and
    // the test stops before reading a file that may not exist.
    ASSERT_TRUE(expected >> count >> x1 >> y1 >> x2 >> y2) << version;
    std::map<int, int> pens;
    for (std::string colour; expected >> colour;) {
      const auto colon = colour.find(':');
      // Adds instead of assigning, because two colours may map to the same pen and their counts
      // must then be summed to match PenCounts.
      pens[DxfColorToPen(std::stoi(colour.substr(0, colon)))] += std::stoi(colour.substr(colon + 1));
    }
    // Each version starts with an empty drawing, since the count, extents and pens below are of
    // the whole database.
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    ASSERT_TRUE(ReadDxfFile(db, path)) << version;
    EXPECT_EQ(static_cast<int>(xt::Entities(db).size()), count) << version;
    // The listing is in millimetres and the database in micrometres, hence the factor of 1000.
    ExpectExtents(xt::ExtentsOf(db), x1 * 1000, y1 * 1000, x2 * 1000, y2 * 1000, version);
    EXPECT_EQ(PenCounts(db), pens) << version;
    const std::string report = exchange::TakeReportMessage();
    EXPECT_NE(report.find("1 DXF TEXT entities"), std::string::npos) << version << report;
    // R12 has no SPLINE entity, so only the later versions can report one as left out.
    if (std::string(version) != "R12") EXPECT_NE(report.find("1 DXF SPLINE entities"), std::string::npos) << report;
  }
}

// ---- Gerber written by hand --------------------------------------------------------------------

TEST_F(ExchangeTest, GerberOfOtherFormatsReadsAsItMeansIt) {
  // Each case states by hand what its digits mean. With 2.4 inches, X15000 is 1.5 inches or 38100
  // micrometres; with trailing zeros omitted the digits count from the left, so X0015 in 3.3 is
  // 001.5 inches, also 38100. In the incremental case X10000 then X20000 in 3.4 millimetres is 1
  // mm and then 2 mm further, which ends at 3000.
  struct Case {
    const char* name;
    std::string file;
    size_t count;
    // Extents are those of centre lines: the pad at 2 inches gives x2 = 50800 exactly, with
    // nothing added for its size.
    double x1, y1, x2, y2; // micrometres
    double width;          // of the first track
    // Empty unless the case expects something to be reported, so a plain file must also be read
    // without any message.
    std::string message = "";
  } cases[] = {
      {"2.4 inches, leading zeros omitted, no G54",
       "G04 two tracks and a pad*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11R,0.0600X0.0400*%\n"
       "D10*\nX0Y0D02*\nX15000Y0D01*\nX15000Y10000D01*\nD11*\nX20000Y10000D03*\nM02*\n",
       2, 0, 0, 50800, 25400, 254,
       "Not read from the file: 1 rectangular pads (read as round contacts as wide as their shorter side)."},
      {"3.3 inches, trailing zeros omitted",
       "%FSTAX33Y33*%\n%MOIN*%\n%ADD12C,0.008*%\nD12*\nX001Y001D02*\nX0015Y001D01*\nM02*\n", 1, 25400, 25400,
       38100, 25400, 203.2},
      {"millimetres, absolute", "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.25*%\nD10*\nX-5000Y2500D02*\nX45000Y2500D01*\n"
       "X45000Y-7500D01*\nX-5000Y-7500D01*\nX-5000Y2500D01*\nM02*\n",
       1, -5000, -7500, 45000, 2500, 250},
      {"incremental millimetres", "%FSLIX34Y34*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX10000Y10000D02*\nX20000Y0D01*\n"
       "X0Y30000D01*\nM02*\n",
       1, 1000, 1000, 3000, 4000, 100},
      {"a multi-quadrant arc, a region", "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.2*%\nD10*\nG75*\nX10000Y0D02*\n"
       "G03X-10000Y0I-10000J0D01*\nG01*\nG36*\nX0Y-5000D02*\nX5000Y-5000D01*\nX5000Y-8000D01*\nX0Y-5000D01*\nG37*\nM02*\n",
       2, -1000, -800, 1000, 1000, 200},
  };
  for (const Case& c : cases) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    // The table is filled with the defaults again for every file, so no case depends on the one
    // before it.
    float sizes[kGerberApertureCount];
    DefaultGerberApertures(sizes);
    InputOf in(c.file);
    ReadGerberFile(db, in, sizes);
    const auto all = xt::InOrder(db);
    // Stops the test on a wrong count, because the first entity is indexed below.
    ASSERT_EQ(all.size(), c.count) << c.name;
    ExpectExtents(xt::ExtentsOf(db), c.x1, c.y1, c.x2, c.y2, c.name);
    EXPECT_NEAR(all[0].h.width, c.width, 1e-6) << c.name;
    EXPECT_EQ(exchange::TakeReportMessage(), c.message) << c.name;
  }
  // A region's contour is a closed polyline, drawn filled.
  EXPECT_TRUE(xt::InOrder(db)[1].closed);
  // What the reader does not draw is reported.
  InputOf macro("%FSLAX24Y24*%%MOIN*%%AMBOX*21,1,1,1,0,0,0*%%ADD10BOX*%%SRX2Y2I1J1*%D10*X0Y0D03*M02*");
  // The macro file is read on top of the last case's drawing, which does no harm here because only
  // the message is compared. Both kinds of omission must come in one message, each with its own
  // count.
  float sizes[kGerberApertureCount];
  DefaultGerberApertures(sizes);
  ReadGerberFile(db, macro, sizes);
  EXPECT_EQ(exchange::TakeReportMessage(),
            "Not read from the file: 1 step-and-repeat blocks (only the first copy is read), 1 aperture macro pads "
            "(read as round contacts as wide as their shorter side).");
}

// ---- HPGL written by hand ----------------------------------------------------------------------

TEST_F(ExchangeTest, HpglOfOtherPlottersReadsAsItMeansIt) {
  // A square in one PD, a relative triangle, decimals and lower case, and a
  // pen change between paths, as plotters and converters write them.
  const std::string file = "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;\n"
                           "sp2;pu1000.5,1000.25;pr;pd500,0,-250,433,-250,-433;pa;pu;\n"
                           "SP3;PU-200,-100;PD-200,6000;PU;EA100,100;";
  InputOf in(file);
  ReadHpglFile(db, in, 1);
  const auto all = xt::InOrder(db);
  // One entity for each pen-down path. EA adds none and appears only in the message at the end.
  ASSERT_EQ(all.size(), 3u);
  // The pen-up position counts as the first point: PU0,0 and the four pairs of the PD make 5. The
  // triangle likewise has its start and three offsets, 4 in all.
  EXPECT_EQ(all[0].pts.size(), 5u);
  EXPECT_EQ(all[1].pts.size(), 4u);
  // Pens are numbered from 0 in the database and from 1 in the file, so SP1 is pen 0.
  EXPECT_EQ(all[0].h.pen, 0);
  EXPECT_EQ(all[1].h.pen, 1);
  EXPECT_EQ(all[2].h.pen, 2);
  // The offsets 500,0 and -250,433 and -250,-433 add up to 0,0, so the last point must fall on the
  // first, decimals included.
  EXPECT_NEAR(all[1].pts[3].x, all[1].pts[0].x, 1e-6); // the relative triangle closes
  // A plotter unit is 25 micrometres: -200,-100 becomes -5000,-2500, the square's 4000 becomes
  // 100000 and the last path's 6000 becomes 150000.
  ExpectExtents(xt::ExtentsOf(db), -5000, -2500, 100000, 150000, "hand-written HPGL");
  EXPECT_EQ(exchange::TakeReportMessage(), "Not read from the file: 1 HPGL EA commands.");
}

// ---- round trips ------------------------------------------------------------------------------

TEST_F(ExchangeTest, RoundTripsKeepEveryPen) {
  using namespace fx;
  // Every pen with every kind, at coordinates that are no whole unit of
  // any format.
  for (int pen = 0; pen < 8; ++pen) {
    // Shifts each pen's figures 10000 further along x, so a copy matched to the wrong pen is also
    // out of place. The 0.3 keeps the value off whole micrometres.
    const double o = pen * 10000.0 + 0.3;
    auto s = Segment(Header(pen, 0, pen * 100.0), o, 7.7, o + 3333.3, 4444.4);
    vxpl_add_segment(db, &s);
    // Odd pens get a closed triangle and even pens an open one, so both forms go through each
    // format.
    auto poly = Polyline(Header(pen), pen % 2 == 1, {{o, 20000.2}, {o + 5000, 20000.2}, {o + 2500.5, 25000.7}});
    vxpl_add_polyline(db, poly.as<plot_polyline>());
    auto c = Circle(Header(pen), o, 40000.1, 1234.5);
    vxpl_add_circle(db, &c);
    auto a = Arc(Header(pen), o, 60000.9, 2345.6, 0.25 * pen, 0.25 * pen + 2.0);
    vxpl_add_arc(db, &a);
  }
  // The first and last pens have the same colour, so the comparison of pens below also demands
  // that these two are told apart by something other than the RGB values.
  const float pens[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  struct Format {
    const char* name;
    // Serves as the permitted error of a round trip. For HPGL the radius 1234.5 lies between 49
    // and 50 plotter units, 1225 and 1250, and either neighbour is within 25.
    double unit; // micrometres: DXF reals carry the editor's micrometre (its
                 // reader divides by 0.001 in single precision, 5e-8 off);
                 // HPGL whole plotter units
    std::function<void(std::FILE*)> write;
    std::function<void(list_db*, std::FILE*)> read;
  } formats[] = {
      {"DXF", 1.0, [&](std::FILE* f) { WriteDxfFile(db, f, pens); }, [](list_db* d, std::FILE* f) { ReadDxfStream(d, f); }},
      {"HPGL", 25.0, [&](std::FILE* f) { WriteHpglFile(db, f); }, [](list_db* d, std::FILE* f) { ReadHpglFile(d, f, 1); }},
  };
  // The copy is taken in file order and the original newest first, so index k names the same
  // entity in both. A writer that changed its order would fail on kinds and pens here.
  const auto original = xt::Entities(db); // newest first: the order the writers write
  for (const Format& format : formats) {
    const std::string file = xt::Written(format.write);
    // The copy goes into a database of its own, because the writers still need the original in db
    // for the next format.
    list_db* back = vxpl_create_db();
    InputOf in(file);
    format.read(back, in);
    const auto copy = xt::InOrder(back);
    ASSERT_EQ(copy.size(), original.size()) << format.name;
    for (size_t k = 0; k < copy.size(); ++k) {
      EXPECT_EQ(copy[k].h.pen, original[k].h.pen) << format.name << " " << k;
      EXPECT_EQ(copy[k].kind, original[k].kind) << format.name << " " << k;
      // A closed polyline comes back open with its first point again.
      ASSERT_GE(copy[k].pts.size(), original[k].pts.size()) << format.name << " " << k;
      // Walks the original's points only. A closed triangle of 3 points returns with 4, and the
      // repeated one is left unchecked.
      for (size_t i = 0; i < original[k].pts.size(); ++i) {
        EXPECT_NEAR(copy[k].pts[i].x, original[k].pts[i].x, format.unit) << format.name << " " << k;
        EXPECT_NEAR(copy[k].pts[i].y, original[k].pts[i].y, format.unit) << format.name << " " << k;
      }
      EXPECT_NEAR(copy[k].r, original[k].r, format.unit) << format.name << " " << k;
    }
    vxpl_destroy_db(back);
  }
}

// ---- absurd input ------------------------------------------------------------------------------

TEST_F(ExchangeTest, AbsurdFilesGiveOneMessageAndBoundedWork) {
  // Ten arcs of a million degrees in 189 bytes: one turn each at most.
  InputOf hpgl(xt::ReadFixture("repro/hpgl_ten_wide_arcs.plt"));
  ReadHpglFile(db, hpgl, 1);
  // A million degrees is about 2,778 turns. Limiting each arc to one turn keeps the ten of them
  // within 370 entities.
  EXPECT_LE(xt::Entities(db).size(), 10u * 37u);
  EXPECT_EQ(exchange::TakeReportMessage(), "Not read from the file: 10 arcs of more than one turn (drawn as one turn).");

  // A circle 1e308 mm from the origin, in each reader.
  vxpl_destroy_db(db);
  // A new database, so that the last check of this test speaks only of the three out-of-range
  // files that follow.
  db = vxpl_create_db();
  const std::string beyond = "Not read from the file: 1 entities with coordinates not finite or beyond 1 km.";
  InputOf dxf("0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n1e308\n20\n0\n40\n1\n0\nENDSEC\n0\nEOF\n");
  ReadDxfStream(db, dxf);
  EXPECT_EQ(exchange::TakeReportMessage(), beyond);
  // Six decimals in inches make this X about a million inches, or 25 km: a finite number, but past
  // the limit of 1 km.
  InputOf gerber("%FSLAX66Y66*%%MOIN*%%ADD10C,1*%D10*X999999999999Y0D03*M02*");
  float sizes[kGerberApertureCount];
  DefaultGerberApertures(sizes);
  ReadGerberFile(db, gerber, sizes);
  EXPECT_EQ(exchange::TakeReportMessage(), beyond);
  // At 25 micrometres a unit, this point is about 2,500 km away.
  InputOf plot("PU0,0;PD99999999999,0;PU;");
  ReadHpglFile(db, plot, 1);
  EXPECT_EQ(exchange::TakeReportMessage(), beyond);
  // All three files were read into this one database, so a single look shows that none of them
  // left an entity.
  EXPECT_TRUE(xt::Entities(db).empty());
}

// A file past the whole-file budget, in every reader: one message, and the
// drawing it was read into exactly as before, entity counter included.
// Small files reach it through repeats (blocks in blocks, grids of
// rectangles); the others through what they draw.
TEST_F(ExchangeTest, FilesPastTheBudgetLeaveTheDrawingAsItWas) {
  struct Case {
    const char* name;
    // Gives all readers one signature. The lambdas supply what differs: the HPGL reader's last
    // argument, the Gerber aperture table, and the reversed argument order of ReadGrfFile.
    std::function<void(list_db*, std::FILE*)> read;
    std::string file;
  } cases[] = {
      {"HPGL: arcs of 36 chords each", [](list_db* d, std::FILE* f) { ReadHpglFile(d, f, 1); }, budgetfx::HpglArcs()},
      {"HPGL: one pen-down path of too many points",
       [](list_db* d, std::FILE* f) { ReadHpglFile(d, f, 1); }, budgetfx::HpglPath()},
      {"DXF: a block placed a million times through six levels (1,389 bytes)",
       [](list_db* d, std::FILE* f) { ReadDxfStream(d, f); }, xt::ReadFixture("repro/dxf_nested_blocks.dxf")},
      {"DXF: a block of ten circles placed 490,000 times, every copy out of range",
       [](list_db* d, std::FILE* f) { ReadDxfStream(d, f); }, budgetfx::DxfCopiesOutOfRange()},
      {"DXF: 6 MB of bulged vertices in one LWPOLYLINE",
       [](list_db* d, std::FILE* f) { ReadDxfStream(d, f); }, budgetfx::DxfBulges()},
      {"Gerber: whole circles of 222 chords",
       [](list_db* d, std::FILE* f) {
         float sizes[kGerberApertureCount];
         DefaultGerberApertures(sizes);
         ReadGerberFile(d, f, sizes);
       },
       budgetfx::GerberCircles()},
      {"Gerber: a 5 MB path of whole circles",
       [](list_db* d, std::FILE* f) {
         float sizes[kGerberApertureCount];
         DefaultGerberApertures(sizes);
         ReadGerberFile(d, f, sizes);
       },
       budgetfx::GerberCirclePath()},
      {"text graphics: a million rectangles in 29 bytes",
       [](list_db* d, std::FILE* f) { ReadGrfFile(f, d); }, xt::ReadFixture("repro/grf_million_rectangles.grf")},
  };
  // The drawing that has to survive: one polyline of three points and one circle, both on pen 1.
  InputOf before("IN;SP2;PU0,0;PD400,400,800,0;CI100;");
  ReadHpglFile(db, before, 1);
  ASSERT_EQ(exchange::TakeReportMessage(), "");
  const std::vector<std::string> drawing = xt::Described(db);
  // The counter is kept apart from the database, in g_doc, so a reader that discards its entities
  // has to restore it as well.
  const std::int32_t counter = g_doc.EntityCount;
  ASSERT_EQ(drawing.size(), 2u);
  // The cases share the drawing without a reset, so anything one of them left behind would also
  // show in those after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tells a fixture that gave no bytes from a reader that failed to refuse its file.
    ASSERT_FALSE(c.file.empty());
    InputOf in(c.file);
    c.read(db, in);
    EXPECT_TRUE(exchange::LastReport().overBudget());
    EXPECT_EQ(exchange::TakeReportMessage(), exchange::ReadBudget::Message());
    // Taking the message clears it: a second call returns nothing, which also shows that the
    // refusal is reported once.
    EXPECT_EQ(exchange::TakeReportMessage(), "");
    EXPECT_EQ(g_doc.EntityCount, counter);
    // The size is compared first and ends the test on a mismatch, before what could be a huge
    // drawing is described and printed.
    ASSERT_EQ(xt::Entities(db).size(), drawing.size());
    EXPECT_EQ(xt::Described(db), drawing);
  }
  // Pins the limits along with the wording. A million rectangles pass the first one directly;
  // 490,000 block copies would stay under it, but with ten circles in each they come to 4,900,000
  // entities, and copies out of range count too.
  EXPECT_EQ(exchange::ReadBudget::Message(), "The file makes more than 500000 entities or 5000000 points: it is "
                                             "probably damaged, and nothing of it was read.");
}

} // namespace
