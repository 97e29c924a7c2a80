// DXF exchange: group pairs as tables of input and entities, the colour
// tables, the 500-point split, the writer byte for byte, and ezdxf on both
// sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core_plot_fixtures.h"
#include "editor/exchange/Dxf.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/exchange/ExchangeReport.h"
#include "budget_files.h"
#include "exchange_support.h"
#include "platform/sys/sys.h"
#include "tests/support/test_folder.h"

using xt::Described;
using xt::ExchangeTest;
using xt::InputOf;

namespace {

// Plot entities hold angles in radians while DXF groups 50 and 51 hold degrees, so an arc ending
// at kPi / 2 is expected in the file as 90.000000.
constexpr double kPi = 3.14159265358979323846;

// Group pairs, one item a line.
std::string Dxf(std::initializer_list<const char*> lines) {
  // The last item gets its newline too, so pieces built here can be joined to each other or to
  // hand-made text without a separator. It also means that an input with no EOF group still ends
  // on a complete line.
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\n";
  return s;
}

class DxfRead : public ExchangeTest {
protected:
  // The database is replaced before reading, so a table of cases can call this repeatedly and see
  // just the entities of its own input. Any pointer into the former db is dead after the call.
  std::vector<std::string> read(const std::string& input) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    InputOf in(input);
    ReadDxfStream(db, in);
    return Described(db);
  }
};

// Files count in millimetres and the database in micrometres, so 1 reads as 1000. An expected
// string starts with the kind (S segment, P open polyline, Q closed one, C circle, A arc) and the
// pen, then the geometry. For the INSERT case, (1,2) less the base (1,0) is (0,2), doubled (0,4),
// turned (-4,0), moved to (96,0). Values such as 95999.995 come from dividing by the float 0.001f,
// which is slightly more than 0.001. Layer colour -5 gives the pen of 5, while an entity's own -1
// gives pen 7.
TEST_F(DxfRead, GroupsMakeTheseEntities) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> entities;
  } cases[] = {
      {"polyline outside ENTITIES skipped, line read",
       Dxf({"0", "POLYLINE", "0", "VERTEX", "10", "1", "20", "2", "0", "VERTEX", "10", "3", "20", "4", "0", "SEQEND",
            "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "2", "0", "EOF"}),
       {"S7 (0,0) (1000,2000)"}},
      {"polyline after ENDSEC skipped",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "POLYLINE", "0", "VERTEX", "10", "1", "20", "2", "0",
            "VERTEX", "10", "3", "20", "4", "0", "SEQEND", "0", "EOF"}),
       {}},
      {"a block's polyline is drawn only where an INSERT puts it",
       Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "10", "1", "20", "0", "0", "POLYLINE", "62", "3",
            "0", "VERTEX", "10", "1", "20", "2", "0", "VERTEX", "10", "3", "20", "4", "0", "SEQEND", "0", "ENDBLK",
            "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B", "10", "100", "20", "0", "41", "2",
            "42", "2", "50", "90", "0", "ENDSEC", "0", "EOF"}),
       {"P2 (95999.995,0) (91999.996,4000)"}}, // (block point - base) x 2, turned 90 degrees, at (100, 0)
      {"closed polyline gets its first point again",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "70", "1", "0", "VERTEX", "10", "0", "20", "0", "0",
            "VERTEX", "10", "1", "20", "0", "0", "VERTEX", "10", "1", "20", "1", "0", "SEQEND", "0", "ENDSEC"}),
       {"P7 (0,0) (1000,0) (1000,1000) (0,0)"}},
      {"polyline of one vertex adds nothing",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "0", "VERTEX", "10", "5", "20", "5", "0", "SEQEND", "0",
            "ENDSEC"}),
       {}},
      {"colours", Dxf({"0", "LINE", "62", "9", "11", "1", "21", "0", "0", "LINE", "62", "1", "11", "1", "21", "0", "0",
                       "LINE", "62", "12", "11", "1", "21", "0", "0", "LINE", "62", "-1", "11", "1", "21", "0", "0",
                       "LINE", "62", "6", "11", "1", "21", "0", "0", "LINE", "11", "1", "21", "0", "0", "EOF"}),
       // ACI 9 grey, 1 red, 12 a dark red, -1 none, 6 magenta, then BYLAYER
       // (the layer's colour, never the entity's before it).
       {"S7 (0,0) (1000,0)", "S4 (0,0) (1000,0)", "S4 (0,0) (1000,0)", "S7 (0,0) (1000,0)", "S5 (0,0) (1000,0)",
        "S7 (0,0) (1000,0)"}},
      {"arc from 0 to 90 degrees, circle",
       Dxf({"0", "ARC", "10", "1", "20", "2", "40", "3", "50", "0", "51", "90", "0", "CIRCLE", "10", "100", "20", "0",
            "40", "0.5", "0", "EOF"}),
       {"A7 (1000,2000) r3000 0..1.571", "C7 (99999.995,0) r500"}},
      {"a vertex's colour is its own; handles and names are values",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "5", "62", "8", "40", "62", "2", "0", "VERTEX", "62", "5",
            "10", "0", "20", "0", "0", "VERTEX", "10", "1", "20", "1", "0", "SEQEND", "0", "LINE", "5", "10", "8", "20",
            "11", "1", "21", "1", "0", "EOF"}),
       {"P6 (0,0) (1000,1000)", "S7 (0,0) (1000,1000)"}},
      {"line cut by the end of input adds nothing", Dxf({"0", "LINE", "10", "1", "20", "1", "11", "2"}), {}},
      {"a bad number ends the reading",
       Dxf({"0", "LINE", "11", "1", "21", "1", "0", "LINE", "10", "x1", "11", "2", "21", "2", "0", "LINE", "11", "3",
            "21", "3", "0", "EOF"}),
       {"S7 (0,0) (1000,1000)"}},
      {"CR LF lines and blanks around values",
       "  0\r\nLINE\r\n 62\r\n     3\r\n 10\r\n1.5\r\n 20\r\n  2 \r\n 11\r\n0\r\n 21\r\n0\r\n  0\r\nEOF\r\n",
       {"S2 (1500,2000) (0,0)"}},
      {"texts and inserts of no block stay outside, lightweight polylines are read",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "10", "0", "20", "0", "40", "1", "1", "HI", "0", "INSERT",
            "2", "B", "10", "0", "20", "0", "0", "LWPOLYLINE", "90", "2", "10", "0", "20", "0", "10", "1", "20", "1", "0",
            "ENDSEC", "0", "EOF"}),
       {"P7 (0,0) (1000,1000)"}},
      {"an open 3-D polyline (70 = 8) is open",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "70", "8", "0", "VERTEX", "10", "0", "20", "0", "0",
            "VERTEX", "10", "1", "20", "0", "0", "VERTEX", "10", "1", "20", "1", "0", "SEQEND", "0", "ENDSEC"}),
       {"P7 (0,0) (1000,0) (1000,1000)"}},
      {"layers give their colour; paper space is left out",
       Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "RED", "62", "1", "0",
            "LAYER", "2", "OFF", "62", "-5", "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "LINE",
            "8", "RED", "11", "1", "21", "0", "0", "LINE", "8", "OFF", "11", "1", "21", "0", "0", "LINE", "8", "RED",
            "62", "3", "11", "1", "21", "0", "0", "LINE", "67", "1", "11", "1", "21", "0", "0", "ENDSEC", "0", "EOF"}),
       {"S4 (0,0) (1000,0)", "S1 (0,0) (1000,0)", "S2 (0,0) (1000,0)"}},
      {"$INSUNITS 1 is inches",
       Dxf({"0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "1", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
            "0", "CIRCLE", "10", "1", "20", "0", "40", "0.5", "0", "ENDSEC", "0", "EOF"}),
       {"C7 (25399.999,0) r12699.999"}}, // 25.4 mm by the single-precision step
      {"extrusion (0,0,-1) mirrors an arc",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "10", "2", "20", "0", "40", "1", "50", "0", "51", "90", "230",
            "-1", "0", "ENDSEC", "0", "EOF"}),
       {"A7 (-2000,0) r1000 1.571..3.142"}},
  };
  // EXPECT, not ASSERT, lets the remaining cases run after a failure, and the case name tells
  // which input it was.
  for (const Case& c : cases) EXPECT_EQ(read(c.input), c.entities) << c.name;
}

TEST_F(DxfRead, WidthsAndHeaderWords) {
  // Numbering goes on from the document's count, so starting at 4 makes the first entity read
  // number 5. A reader that numbered from 1 would pass unnoticed if the count started at zero.
  g_doc.EntityCount = 4;
  // Each entity carries a different group that could be taken for a width: 39 on the LINE, 41 on
  // the POLYLINE, 40 as the CIRCLE's radius, 43 on the LWPOLYLINE. The CIRCLE follows the wide
  // polyline on purpose, to show that 0.7 does not leak into it.
  InputOf in(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "39", "0.25", "11", "1", "21", "0", "0", "POLYLINE",
                  "41", "0.7", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "1", "20", "0", "0", "VERTEX",
                  "10", "1", "20", "1", "0", "SEQEND", "0", "CIRCLE", "40", "1", "0", "LWPOLYLINE", "43", "0.5", "10", "0",
                  "20", "0", "10", "0", "20", "1", "10", "1", "20", "1", "0", "EOF"}));
  ReadDxfStream(db, in);
  auto all = xt::InOrder(db);
  // The checks below index four elements, so a wrong count has to stop the test here.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].h.width, 0.0);                // a thickness is no width
  EXPECT_NEAR(all[1].h.width, 700.0, 1e-3);     // millimetres to micrometres
  EXPECT_EQ(all[2].h.width, 0.0);                // nothing carries over from the entity before
  EXPECT_NEAR(all[3].h.width, 500.0, 1e-3);     // a constant width
  // A circle has no such value in the file; the reader has to fill it in with 1.
  EXPECT_EQ(all[2].chord, 1.0);
  // Entities come back in file order with consecutive numbers, 5 to 8, and with the same mark and
  // line type whatever their kind.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(all[k].h.number, 5 + k);
    EXPECT_EQ(all[k].h.mark, 1);
    EXPECT_EQ(all[k].h.line_type, 0);
  }
}

// A bulge is the tangent of a quarter of the arc's angle, positive for counter-clockwise. So 1
// means 180 degrees and -0.41421356 means 90 degrees clockwise. The bulge belongs to the edge that
// starts at its vertex, which makes the last one shape the closing edge from (2,2) to (0,0).
TEST_F(DxfRead, BulgesAreChordsOfTheirArcs) {
  // A half circle from (0,0) to (2,0) bulging below (counter-clockwise), then
  // a straight edge, then a quarter circle clockwise closing the polyline.
  InputOf in(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "90", "3", "70", "1", "10", "0", "20", "0", "42",
                  "1", "10", "2", "20", "0", "10", "2", "20", "2", "42", "-0.41421356", "0", "ENDSEC", "0", "EOF"}));
  ReadDxfStream(db, in);
  auto all = xt::InOrder(db);
  ASSERT_EQ(all.size(), 1u);
  const auto& p = all[0].pts;
  // With the bulges ignored there would be four points, the three vertices and the first one
  // again; more than ten shows that the arcs were divided.
  ASSERT_GT(p.size(), 10u);
  EXPECT_EQ(p.front().x, p.back().x); // closed: the first point again
  double lowest = 0;
  // In micrometres the half circle has centre (1000,0) and radius 1000, the quarter circle centre
  // (0,2000) and radius 2000, and the straight edge runs along x = 2000. A point needs to fit one
  // of them, so the smallest of the three distances is compared. The vertices are tested here, not
  // the middles of the chords.
  for (const cpoint& q : p) {
    lowest = std::min(lowest, q.y);
    // Every point lies on one of the two arcs or the straight edge.
    const double onHalf = std::fabs(std::hypot(q.x - 1000, q.y) - 1000);
    const double onQuarter = std::fabs(std::hypot(q.x - 0, q.y - 2000) - 2000);
    const double onEdge = std::fabs(q.x - 2000);
    EXPECT_LT(std::min({onHalf, onQuarter, onEdge}), 0.01) << q.x << "," << q.y;
  }
  // A positive bulge from left to right goes below the edge, so the bottom is y = -1000; an arc
  // drawn on the wrong side would leave lowest at 0. The tolerance also demands a vertex within
  // about 0.0045 radians of the bottom, since 1000 x (1 - cos 0.0045) is about 0.01.
  EXPECT_NEAR(lowest, -1000, 0.01);
  // No more chords than a micrometre of sagitta needs: under 720 a turn.
  EXPECT_LT(p.size(), 720u);
}

TEST_F(DxfRead, BinaryFilesAndUnreadKindsAreReported) {
  // The length 22 is given because the mark ends in a NUL byte, which a string built from a plain
  // literal would drop: 18 letters and blanks, CR, LF, 0x1A and NUL.
  InputOf binary(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string(100, '\0'));
  ReadDxfStream(db, binary);
  EXPECT_TRUE(xt::Entities(db).empty());
  EXPECT_EQ(exchange::TakeReportMessage(),
            "The file is a binary DXF file. Dorvik reads DXF files written as text (ASCII DXF); save the drawing in "
            "that form.");
  // One entity here can be drawn, the first LINE. The second is in paper space by its group 67,
  // and the circle's centre at 1e308 mm is a finite number in the file but far beyond the 1 km
  // limit. The kinds are counted separately and reported in the order in which they first occur.
  InputOf mixed(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "1", "A", "0", "MTEXT", "1", "B", "0", "TEXT", "1",
                     "C", "0", "SPLINE", "0", "LINE", "11", "1", "21", "1", "0", "LINE", "67", "1", "11", "1", "21", "1",
                     "0", "CIRCLE", "10", "1e308", "40", "1", "0", "ENDSEC", "0", "EOF"}));
  ReadDxfStream(db, mixed);
  // The same db served the binary file before, so this count also confirms that nothing was left
  // from it.
  EXPECT_EQ(xt::Entities(db).size(), 1u);
  EXPECT_EQ(exchange::TakeReportMessage(),
            "Not read from the file: 2 DXF TEXT entities, 1 DXF MTEXT entities, 1 DXF SPLINE entities, 1 paper-space "
            "entities, 1 entities with coordinates not finite or beyond 1 km.");
  EXPECT_EQ(exchange::TakeReportMessage(), ""); // said once
}

// B0 holds one line and each block from B1 to B12 holds ten INSERTs of the one below, so B12
// stands for 10^12 lines from a few kilobytes of input. The reader has to stop on its budget while
// placing, as the size of the file gives no warning.
TEST_F(DxfRead, NestedBlocksAreBounded) {
  // Each block inserts the one before it ten times: 10^12 lines if placed.
  std::string input = Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B0", "0", "LINE", "11", "1", "21", "1",
                           "0", "ENDBLK"});
  for (int k = 1; k <= 12; ++k) {
    input += Dxf({"0", "BLOCK", "2"}) + "B" + std::to_string(k) + "\n";
    // The ten copies sit at x = 0 to 9, so they are distinct placements and cannot be taken for
    // one repeated insert.
    for (int i = 0; i < 10; ++i) input += "0\nINSERT\n2\nB" + std::to_string(k - 1) + "\n10\n" + std::to_string(i) + "\n";
    input += Dxf({"0", "ENDBLK"});
  }
  input += Dxf({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B12", "0", "INSERT", "2", "SELF",
                "0", "ENDSEC", "0", "EOF"});
  InputOf in(input);
  ReadDxfStream(db, in);
  // Going over the budget refuses the file as a whole: the lines already placed before the limit
  // must be gone from the database and from the document's count. The budget's message then stands
  // alone, with no list of skipped entities beside it.
  EXPECT_TRUE(exchange::LastReport().overBudget());
  EXPECT_EQ(g_doc.EntityCount, 0);
  EXPECT_TRUE(xt::Entities(db).empty());
  EXPECT_EQ(exchange::TakeReportMessage(), exchange::ReadBudget::Message());
}

TEST_F(DxfRead, LongPolylinesSplitAt500Points) {
  // The 1200 vertices lie on the x axis, 1 mm apart, so the x of a point read back tells which
  // vertex it was.
  std::string input = Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE"});
  for (int k = 0; k < 1200; ++k) input += "0\nVERTEX\n10\n" + std::to_string(k) + "\n20\n0\n";
  input += Dxf({"0", "SEQEND", "0", "ENDSEC", "0", "EOF"});
  InputOf in(input);
  ReadDxfStream(db, in);
  auto all = xt::InOrder(db);
  ASSERT_EQ(all.size(), 3u);
  // Neighbouring pieces share a point so that the drawn line has no gap: vertices 0 to 499, 499 to
  // 998 and 998 to 1199. The sizes add up to 1202, the 1200 vertices and the two shared ones.
  const size_t sizes[] = {500, 500, 202};
  const int firsts[] = {0, 499, 998};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(all[k].pts.size(), sizes[k]);
    // The tolerance covers the single-precision step: at 998 mm the result is about 0.05
    // micrometres short of 998000.
    EXPECT_NEAR(all[k].pts.front().x, firsts[k] * 1000.0, 0.1);
  }
  // The last vertex must survive the split; a reader that dropped the unfinished piece at SEQEND
  // would lose the points after 998.
  EXPECT_NEAR(all[2].pts.back().x, 1199 * 1000.0, 0.1);
}

TEST_F(DxfRead, MissingFileAddsNothing) {
  // A file that cannot be opened is told by the return value, and the database stays as it was.
  EXPECT_FALSE(ReadDxfFile(db, "/nonexistent/nothing.dxf"));
  EXPECT_TRUE(xt::Entities(db).empty());
}

// The two directions are checked separately and then together. Several colours share a pen, such
// as 1 and 12 for pen 4, so going from colour to pen and back need not give the same number.
TEST(DxfColours, BothTables) {
  // ACI numbers to the pens of the default pen table: red 4, yellow 6,
  // green 2, cyan 3, blue 1, magenta 5; black, white, greys and no colour 7.
  const std::pair<int, int> toPen[] = {{0, 7},  {1, 4},  {2, 6},   {3, 2},   {4, 3},   {5, 1},  {6, 5},
                                       {7, 7},  {8, 7},  {9, 7},   {12, 4},  {50, 6},  {90, 2}, {130, 3},
                                       {170, 1}, {210, 5}, {250, 7}, {256, 7}, {-1, 7}};
  // The numbers above 9 sample the palette by hue: 12 falls to red, 50 to yellow, 90 to green, 130
  // to cyan, 170 to blue, 210 to magenta and the grey 250 to pen 7. 256 (BYLAYER) and -1 are no
  // colours of their own and also give 7.
  for (auto [colour, pen] : toPen) EXPECT_EQ(DxfColorToPen(colour), pen) << colour;
  // The last row pins the threshold: a component of 0.999995 counts as full, one of 0.5 as absent,
  // so the result is plain red. A comparison with exactly 1 would turn colours that went through
  // rounding into black.
  struct {
    float r, g, b;
    int colour;
  } fromPen[] = {{0, 0, 0, 7}, {0, 0, 1, 5}, {0, 1, 0, 3}, {0, 1, 1, 4}, {1, 0, 0, 1},
                 {1, 0, 1, 6}, {1, 1, 0, 2}, {1, 1, 1, 7}, {0.999995f, 0.5f, 0, 1}};
  for (auto c : fromPen) EXPECT_EQ(PenToDxfColor(0.3f, c.r, c.g, c.b), c.colour) << c.r << c.g << c.b;
  // Every colour of the default table comes back as its pen.
  const float kDefault[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  // Pens 0 and 7 are left out because both are black: black is written as 7, which reads as pen 7,
  // so pen 0 cannot come back by colour alone. DxfOwnFilesReadBack gets it back through the layer.
  for (int pen = 1; pen < 7; ++pen)
    EXPECT_EQ(DxfColorToPen(PenToDxfColor(0, kDefault[pen][0], kDefault[pen][1], kDefault[pen][2])), pen);
}

// ---- writer ------------------------------------------------------------------------------------

const float kPens[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}};

TEST_F(ExchangeTest, DxfWriterEveryKindByteForByte) {
  using namespace fx;
  // Added in reverse: the list from the head is text, ellipse, arc, circle, polyline, segment.
  auto seg = Segment(Header(1, 0, 0.5), 0, 0, 10000, 5000);
  // New entities go to the head of the list and the writer starts there, so the expected file runs
  // opposite to the order of these calls. The width of 0.5 micrometres appears as 0.000500, which
  // six decimals can still hold.
  vxpl_add_segment(db, &seg);
  // Two points enclose no area, so this polyline is written as a closed POLYLINE (70 = 1) rather
  // than as a SOLID. Pen 9 is beyond the eight of the table.
  auto poly = Polyline(Header(9), true, {{0, 0}, {1000, 0}});
  vxpl_add_polyline(db, poly.as<plot_polyline>());
  auto c = Circle(Header(4), 1000, 2000, 500);
  vxpl_add_circle(db, &c);
  // The radius of 1500 micrometres is written as 1.500000 and the end angle in degrees.
  auto a = Arc(Header(6), 0, 0, 1500, 0, kPi / 2);
  vxpl_add_arc(db, &a);
  // The ellipse and the text have no counterpart in what the writer produces. They leave no bytes
  // in the expected file and show up in the report's counts.
  auto el = Ellipse(Header(0), 0, 0, 0, 1, 10, 5);
  vxpl_add_ellip(db, &el);
  auto t = Text(Header(0), "T", 0, 0, 100);
  vxpl_add_text(db, t.as<plot_text>());
  // The layer table announces 9 entries: layer 0 and PEN0 to PEN7. An entity carries both its
  // layer and its colour. The layer is what tells pens 0 and 7 apart, as both have colour 7.
  const std::string expected = xt::Crlf(
      // Release 12 in millimetres, a layer a pen in the pen's ACI colour.
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$INSUNITS\n 70\n4\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nTABLES\n"
      "  0\nTABLE\n  2\nLTYPE\n 70\n1\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n0\n  3\nSolid line\n 72\n65\n 73\n0\n"
      " 40\n0.0\n  0\nENDTAB\n"
      "  0\nTABLE\n  2\nLAYER\n 70\n9\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nPEN0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nLAYER\n  2\nPEN1\n 70\n0\n 62\n5\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nPEN2\n 70\n0\n 62\n3\n  6\nCONTINUOUS\n  0\nLAYER\n  2\nPEN3\n 70\n0\n 62\n4\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nPEN4\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n  0\nLAYER\n  2\nPEN5\n 70\n0\n 62\n6\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nPEN6\n 70\n0\n 62\n2\n  6\nCONTINUOUS\n  0\nLAYER\n  2\nPEN7\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
      "  0\nENDTAB\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nARC\n  8\nPEN6\n 62\n2\n 10\n0.000000\n 20\n0.000000\n 30\n0.0\n 40\n1.500000\n"
      " 50\n0.000000\n 51\n90.000000\n"
      "  0\nCIRCLE\n  8\nPEN4\n 62\n1\n 10\n1.000000\n 20\n2.000000\n 30\n0.0\n 40\n0.500000\n"
      // A pen outside the table writes pen 0.
      "  0\nPOLYLINE\n  8\nPEN0\n 62\n7\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n1\n"
      "  0\nVERTEX\n  8\nPEN0\n 10\n0.000000\n 20\n0.000000\n 30\n0.0\n"
      "  0\nVERTEX\n  8\nPEN0\n 10\n1.000000\n 20\n0.000000\n 30\n0.0\n"
      "  0\nSEQEND\n  8\nPEN0\n"
      // A segment with a width: a polyline of two points, the width in mm.
      "  0\nPOLYLINE\n  8\nPEN1\n 62\n5\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n0.000500\n 41\n0.000500\n 70\n0\n"
      "  0\nVERTEX\n  8\nPEN1\n 10\n0.000000\n 20\n0.000000\n 30\n0.0\n"
      "  0\nVERTEX\n  8\nPEN1\n 10\n10.000000\n 20\n5.000000\n 30\n0.0\n"
      "  0\nSEQEND\n  8\nPEN1\n"
      "  0\nENDSEC\n  0\nEOF\n");
  // The writer still returns true although two entities were left out; omissions are told by the
  // report, not by the result.
  EXPECT_EQ(xt::Written([&](std::FILE* f) { EXPECT_TRUE(WriteDxfFile(db, f, kPens)); }), expected);
  EXPECT_EQ(exchange::LastReport().message(), "Not written to the file: 1 texts, 1 ellipses.");
}

TEST_F(ExchangeTest, DxfOwnFilesReadBack) {
  using namespace fx;
  // The widths matter for the form in the file: a segment with one is written as a POLYLINE of two
  // vertices, while pen0 below has none and is written as a LINE. Both have to return as segments.
  auto seg = Segment(Header(1, 0, 500), 0, 0, 10000, 5000);
  vxpl_add_segment(db, &seg);
  // Three corners enclose an area, so this one travels as a SOLID and returns as Q, closed and
  // with its three points, without a repeated first one.
  auto poly = Polyline(Header(2), true, {{0, 0}, {1000, 0}, {1000, 1000}});
  vxpl_add_polyline(db, poly.as<plot_polyline>());
  auto c = Circle(Header(4), 1000, 2000, 500);
  vxpl_add_circle(db, &c);
  auto a = Arc(Header(3), 0, 0, 1500, 0.5, 2.0);
  vxpl_add_arc(db, &a);
  // Both ends are at the same place, so the width is what makes it visible. The zero length must
  // not make the writer or the reader drop it.
  auto contact = Segment(Header(5, 0, 508), 3000, 3000, 3000, 3000);
  vxpl_add_segment(db, &contact);
  auto pen0 = Segment(Header(0), 0, 0, 1000, 0);
  vxpl_add_segment(db, &pen0);
  auto pen7 = Segment(Header(7, 0, 250), 0, 0, 1000, 0);
  vxpl_add_segment(db, &pen7);
  const std::string file = xt::Written([&](std::FILE* f) { WriteDxfFile(db, f, kPens); });
  // A second database takes the result, so that what is read cannot be confused with the originals
  // still in db.
  list_db* back = vxpl_create_db();
  InputOf in(file);
  ReadDxfStream(back, in);
  // Every pen comes back, black pens 0 and 7 by the layer each is on; the
  // widths in micrometres as they were.
  EXPECT_EQ(Described(back), (std::vector<std::string>{"S7 (0,0) (1000,0)", "S0 (0,0) (1000,0)",
                                                       "S5 (3000,3000) (3000,3000)", "A3 (0,0) r1500 0.5..2",
                                                       "C4 (1000,2000) r500", "Q2 (0,0) (1000,0) (1000,1000)",
                                                       "S1 (0,0) (10000,5000)"}));
  // The indexes follow the strings above: 0 is the pen 7 segment, 2 the zero-length one, 6 the
  // first segment added and 5 the filled polyline, which had no width and gets none.
  const auto copy = xt::InOrder(back);
  EXPECT_NEAR(copy[0].h.width, 250, 1e-3);
  EXPECT_NEAR(copy[2].h.width, 508, 1e-3);
  EXPECT_NEAR(copy[6].h.width, 500, 1e-3);
  EXPECT_EQ(copy[5].h.width, 0.0);
  vxpl_destroy_db(back);

  // A file of the earlier writer (ENTITIES before every entity, no SECTION)
  // reads as before.
  list_db* old = vxpl_create_db();
  // ENTITIES stands here as the value of a group 0, with no SECTION around it, and comes again
  // before the second entity. A POLYLINE outside ENTITIES is skipped, so the reader has to accept
  // this marker as opening the entities or the second one would be lost.
  InputOf oldFile(Dxf({"  0", "ENTITIES", "  0", "LINE", "  8", "0", "  62", "   3", " 39", "0.50000", " 10", "0.000000",
                       " 20", "0.000000", " 30", "0.0", " 11", "10.000000", " 21", "5.000000", " 31", "0.0", "  0",
                       "ENTITIES", "  0", "POLYLINE", "  8", "0", "  62", "   7", "  6", "CONTINUOUS", " 66", "  1",
                       " 10", "0.0", " 20", "0.0", " 30", "0.0", " 40", "0.00000", " 41", "0.00000", "  0", "VERTEX",
                       "  8", "0", " 10", "1.000000", " 20", "0.000000", "  0", "VERTEX", "  8", "0", " 10",
                       "2.000000", " 20", "0.000000", "  0", "SEQEND", "  8", "0", "  0", "ENDSEC", "  0", "EOF"}));
  ReadDxfStream(old, oldFile);
  EXPECT_EQ(Described(old), (std::vector<std::string>{"S2 (0,0) (10000,5000)", "P7 (1000,0) (2000,0)"}));
  vxpl_destroy_db(old);
}

// The reader is given each prefix of a small file, from nothing to the whole, as a transfer that
// broke off would leave it. An entity must be there complete or not at all.
TEST_F(ExchangeTest, DxfCutAnywhereAddsNothingForTheCutEntity) {
  const std::string whole = Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "21", "1", "0", "POLYLINE",
                                 "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "1", "20", "0", "0",
                                 "SEQEND", "0", "ENDSEC", "0", "EOF"});
  // The bound is inclusive, so the last round reads the uncut file and expects both entities.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    list_db* part = vxpl_create_db();
    InputOf in(whole.substr(0, cut));
    ReadDxfStream(part, in);
    const size_t n = xt::Entities(part).size();
    // The line is complete once the next entity's name begins, the polyline
    // once its SEQEND has been read.
    const size_t lineDone = whole.find("0\nPOLYLINE") + 3, polyDone = whole.find("0\nSEQEND") + 8;
    EXPECT_EQ(n, (cut >= lineDone ? 1u : 0u) + (cut >= polyDone ? 1u : 0u)) << cut;
    vxpl_destroy_db(part);
  }
}

// ---- ezdxf, a DXF library, on both sides -------------------------------------------------

bool HaveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

// Returns what the command wrote to its standard output. Error output is included if the command
// itself redirects it, as the callers do with 2>&1, so that a Python traceback appears in the
// failed comparison. The exit status is not passed on, and a pipe that cannot be opened gives an
// empty string.
std::string RunCommand(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose also waits for the command to end, so callers may delete its input file as soon as
    // this function returns.
    pclose(p);
  }
  return out;
}

// An independent library judges the file here, which catches mistakes that our writer and reader
// would make alike. Without the library the test is skipped, not failed.
TEST_F(ExchangeTest, EzdxfReadsOurDxf) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  using namespace fx;
  auto seg = Segment(Header(1), 0, 0, 10000, 5000);
  vxpl_add_segment(db, &seg);
  // The filled polyline has a width as well, yet a SOLID is what is expected for it in the output
  // below.
  auto poly = Polyline(Header(2, 0, 500), true, {{0, 0}, {1000, 0}, {1000, 1000}});
  vxpl_add_polyline(db, poly.as<plot_polyline>());
  auto c = Circle(Header(4), 1000, 2000, 500);
  vxpl_add_circle(db, &c);
  auto a = Arc(Header(3), 0, 0, 1500, 0, kPi / 2);
  vxpl_add_arc(db, &a);
  auto wide = Segment(Header(6, 0, 300), 0, 0, 2000, 0);
  vxpl_add_segment(db, &wide);
  // mkstemp puts the final name into this array, so it has to be writable and cannot be a pointer
  // to a literal.
  char path[] = "/tmp/orv_dxf_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The stream takes over the descriptor, so fclose closes both. It must come before the script
  // runs, as it also flushes the buffered end of the file.
  std::FILE* f = fdopen(fd, "wb");
  WriteDxfFile(db, f, kPens);
  std::fclose(f);
  // The script goes to the shell inside double quotes, so it may use single quotes but no double
  // quotes, dollar signs or backticks.
  const std::string script =
      "import ezdxf,sys\n"
      "doc=ezdxf.readfile(sys.argv[1])\n"
      "a=doc.audit()\n"
      "print('errors',len(a.errors))\n"
      "for e in doc.modelspace():\n"
      "  t=e.dxftype()\n"
      "  print(t,e.dxf.color,e.dxf.layer,doc.layers.get(e.dxf.layer).dxf.color,end=' ')\n"
      "  if t=='LINE': print(round(e.dxf.start.x,3),round(e.dxf.start.y,3),round(e.dxf.end.x,3),"
      "round(e.dxf.end.y,3))\n"
      "  elif t=='CIRCLE': print(e.dxf.center.x,e.dxf.center.y,e.dxf.radius)\n"
      "  elif t=='ARC': print(e.dxf.radius,e.dxf.start_angle,e.dxf.end_angle)\n"
      "  elif t=='POLYLINE': print(e.is_closed,e.dxf.default_start_width,[(v.dxf.location.x,v.dxf.location.y) for v in "
      "e.vertices])\n"
      "  else: print()\n";
  const std::string out = RunCommand("/usr/bin/python3 -c \"" + script + "\" " + path + " 2>&1");
  // Removed before the comparison, so a mismatch leaves nothing in /tmp.
  std::remove(path);
  // The pens' ACI colours (blue 5, green 3, cyan 4, red 1, yellow 2) on
  // each pen's layer, widths in millimetres.
  EXPECT_EQ(out, "errors 0\n"
                 "POLYLINE 2 PEN6 2 False 0.3 [(0.0, 0.0), (2.0, 0.0)]\n"
                 "ARC 4 PEN3 4 1.5 0.0 90.0\n"
                 "CIRCLE 1 PEN4 1 1.0 2.0 0.5\n"
                 "SOLID 3 PEN2 3 \n" // the filled polyline, filled
                 "LINE 5 PEN1 5 0.0 0.0 10.0 5.0\n");
}

// The opposite direction: a file the editor's writer had no part in, with the header, tables and
// blocks that the library adds by itself. Only what is drawn in its model space may come out.
TEST_F(ExchangeTest, EzdxfFileReadsAsEzdxfListsIt) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  char dir[] = "/tmp/orv_dxf_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/ez.dxf";
  const std::string script = "import ezdxf,sys\n"
                             "doc=ezdxf.new('R12')\n"
                             "m=doc.modelspace()\n"
                             "m.add_line((1,2),(3,4),dxfattribs={'color':1})\n"
                             "m.add_circle((5,6),2,dxfattribs={'color':3})\n"
                             "m.add_arc((0,0),1.5,30,120,dxfattribs={'color':6})\n"
                             "m.add_polyline2d([(0,0),(10,0),(10,10)],close=True,dxfattribs={'color':2})\n"
                             "m.add_text('HI')\n"
                             "doc.saveas(sys.argv[1])\n";
  // A failed script must end the test here, or the missing file would look like an error of the
  // reader.
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" " + path).c_str()), 0);
  ASSERT_TRUE(ReadDxfFile(db, path));
  std::system(("rm -rf " + std::string(dir)).c_str());
  // Colours 1, 3, 6 and 2 become pens 4, 2, 5 and 6, and the angles 30 and 120 degrees become
  // 0.524 and 2.094 radians. The closed polyline has its first point repeated.
  EXPECT_EQ(Described(db), (std::vector<std::string>{"S4 (1000,2000) (3000,4000)", "C2 (5000,6000) r2000",
                                                     "A5 (0,0) r1500 0.524..2.094",
                                                     "P6 (0,0) (10000,0) (10000,10000) (0,0)"}));
  EXPECT_EQ(exchange::TakeReportMessage(), "Not read from the file: 1 DXF TEXT entities.");
}

} // namespace

// ---- what blocks keep, and names in messages -------------------------------------------------

namespace {

// What a block keeps counts against the file's budget as it is kept, placed
// or not, and so does an INSERT waiting for its block: files of millions of
// them are refused with the budget's one message, in bounded memory, and
// leave nothing behind. Below the budget, blocks read as before.
TEST_F(ExchangeTest, BlocksCountWhatTheyKeep) {
  // Taken from the budget itself, so the cases below demand the exact message without repeating
  // its wording.
  const std::string budget = exchange::ReadBudget::Message();
  // The 10 MB block must be refused even if no INSERT uses it, since keeping it already costs
  // memory. The small block shows what placing changes: its 990 unread entities are reported when
  // it is placed and not mentioned otherwise. In the last case the INSERTs come before the BLOCKS
  // section and have to wait for it; two lines placed twice make 4 entities.
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
    std::size_t entities;
  } cases[] = {
      {"block10mb_placed.dxf", budgetfx::DxfBlockOfUnknownEntities(10u << 20, true), budget, 0},
      {"block10mb_never_placed.dxf", budgetfx::DxfBlockOfUnknownEntities(10u << 20, false), budget, 0},
      {"inserts.dxf", budgetfx::DxfEmptyInserts(1100000), budget, 0},
      {"block_placed.dxf", budgetfx::DxfBlockOfUnknownEntities(4000, true), "Not read from the file: 990 DXF X entities.",
       0},
      {"block_never_placed.dxf", budgetfx::DxfBlockOfUnknownEntities(4000, false), "", 0},
      {"lines_placed_twice.dxf",
       "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nL\n10\n0\n20\n0\n0\nINSERT\n2\nL\n10\n5\n20\n0\n0\nENDSEC\n"
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nL\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
       "0\nLINE\n10\n0\n20\n1\n11\n1\n21\n1\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n",
       "", 4},
  };
  TestFolder folder("orv_dxf_blocks");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    // The count belongs to the document, not to the database, so a new db does not reset it;
    // without this line the comparison at the end of the loop would include earlier cases.
    g_doc.EntityCount = 0;
    folder.put(c.name, c.bytes);
    bool read = false;
    // The peak is measured around the reading alone, after the large input has been put on disk,
    // so building that input is not charged to the reader.
    const double mb = budgetfx::PeakGrowthMb([&] { read = ReadExchangeFile(db, folder.path() + "/" + c.name, 1); });
    // A file over the budget still returns true: it was found and handled, and the refusal is told
    // by the message.
    EXPECT_TRUE(read);
    EXPECT_EQ(exchange::TakeReportMessage(), c.message);
    EXPECT_EQ(xt::Entities(db).size(), c.entities);
    EXPECT_EQ(g_doc.EntityCount, static_cast<std::int32_t>(c.entities));
#if !defined(__SANITIZE_ADDRESS__)
    // A negative growth is passed over. The limit is not applied under AddressSanitizer, whose own
    // bookkeeping adds to the memory of the process.
    if (mb >= 0) EXPECT_LT(mb, 500.0);
#else
    (void)mb;
#endif
  }
}

// A name the file wrote is cut at the message's limit between characters:
// UTF-8 names are shown in the editor's code page 1251 (one byte a
// character), names already in it are kept as they are.
TEST_F(ExchangeTest, NamesInMessagesAreCutBetweenCharacters) {
  std::string zhe; // U+0416 in UTF-8, 0xC6 in code page 1251
  zhe += static_cast<char>(0xD0);
  zhe += static_cast<char>(0x96);
  // An unknown entity kind is repeated in the report by its name, which makes it an easy way to
  // bring any bytes into a message. Taking the message clears it, so the calls below do not see
  // each other's names.
  auto unknown = [&](const std::string& name) {
    InputOf in("0\nSECTION\n2\nENTITIES\n0\n" + name + "\n0\nENDSEC\n0\nEOF\n");
    ReadDxfStream(db, in);
    return exchange::TakeReportMessage();
  };
  const std::string heading = "Not read from the file: 1 ";
  std::string hundred;
  for (int k = 0; k < 100; ++k) hundred += zhe;
  // The limit is 80 characters and includes "DXF ", which leaves 76 of the hundred letters. Their
  // 200 bytes in UTF-8 shrink to one byte each, so the cut is counted in characters shown, not in
  // bytes of the file.
  EXPECT_EQ(unknown(hundred), heading + "DXF " + std::string(76, '\xC6') + "....");
  // The 80th character is two bytes in UTF-8: cut after it, not inside.
  const std::string message = unknown(std::string(75, 'A') + zhe + "B");
  EXPECT_EQ(message, heading + "DXF " + std::string(75, 'A') + "\xC6" + "....");
  EXPECT_EQ(psys::cp1251_to_utf8(message), heading + "DXF " + std::string(75, 'A') + zhe + "....");
  // 0xC6 followed by 0xC6 is not valid UTF-8, so the bytes are taken as code page 1251 and kept.
  // The name is short, so the normal ending with the word entities appears.
  EXPECT_EQ(unknown("\xC6\xC6"), heading + "DXF \xC6\xC6 entities.");
}

} // namespace

namespace {

// Filled areas (filled polylines, Gerber regions) are written as SOLIDs:
// one for a convex four-cornered area, one a triangle otherwise. ezdxf
// reads them and their areas add up to the area's; the editor reads them
// back filled. An area whose edges cross has no triangles: its outline is
// written and the report says so.
TEST_F(ExchangeTest, FilledAreasAreWrittenFilled) {
  using namespace fx;
  // Oldest first: a 10 mm square, an L of 10 mm arms 4 mm wide (area 64),
  // a bow tie.
  auto bow = Polyline(Header(3), true, {{0, 0}, {10000, 10000}, {10000, 0}, {0, 10000}});
  // The edge from (0,0) to (10000,10000) crosses the one from (10000,0) to (0,10000), which is
  // what rules out triangles for this outline.
  vxpl_add_polyline(db, bow.as<plot_polyline>());
  // The arms give 10 x 4 and 4 x 6, together 64 square millimetres. A polygon of six corners
  // divides into 6 - 2 = 4 triangles.
  auto ell = Polyline(Header(2), true,
                      {{0, 0}, {10000, 0}, {10000, 4000}, {4000, 4000}, {4000, 10000}, {0, 10000}});
  vxpl_add_polyline(db, ell.as<plot_polyline>());
  auto square = Polyline(Header(1), true, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}});
  vxpl_add_polyline(db, square.as<plot_polyline>());
  // The outline in place of the fill is a loss of form, not a failure: the writer returns true and
  // the report names it.
  const std::string file = xt::Written([&](std::FILE* f) { EXPECT_TRUE(WriteDxfFile(db, f, kPens)); });
  EXPECT_EQ(exchange::LastReport().message(),
            "Written otherwise than the drawing has it: 1 filled areas (written as their outlines).");

  // Back through the editor: the square one area, the L four triangles of
  // 64 mm2 in all, the bow tie its outline.
  list_db* back = vxpl_create_db();
  InputOf in(file);
  ReadDxfStream(back, in);
  EXPECT_EQ(exchange::TakeReportMessage(), "");
  double lArea = 0;
  int triangles = 0;
  std::vector<std::string> others;
  for (const xt::Ent& e : xt::InOrder(back)) {
    // The L is on pen 2 and the other two areas are not, so the pen and three closed points pick
    // out its triangles.
    if (e.h.pen == 2 && e.closed && e.pts.size() == 3) {
      ++triangles;
      const cpoint a = e.pts[0], b = e.pts[1], c = e.pts[2];
      const double step = static_cast<double>(0.001f); // millimetres a unit read
      // The cross product of two sides is twice the triangle's area. For (0,0), (10000,0),
      // (10000,4000) it gives 40000000 / 2 = 20000000 square micrometres, times step squared about
      // 20 square millimetres. fabs is there because the sign depends on the direction of the
      // corners.
      lArea += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2 * step * step;
    } else {
      // The first two characters of a description are kind and pen, to which the number of points
      // is added.
      others.push_back(xt::Describe(e).substr(0, 2) + " of " + std::to_string(e.pts.size()));
    }
  }
  vxpl_destroy_db(back);
  EXPECT_EQ(triangles, 4);
  EXPECT_NEAR(lArea, 64, 1e-3);
  // The square returns closed with its 4 corners. The bow tie returns as an open polyline of 5
  // points, its four and the first one again.
  EXPECT_EQ(others, (std::vector<std::string>{"Q1 of 4", "P3 of 5"}));

  // Skipping comes this late so that the checks through the editor's own reader run even without
  // the library.
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  char path[] = "/tmp/orv_dxf_fill_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  close(fd);
  // A SOLID stores its third and fourth corners crosswise, so the script goes round them as 0, 1,
  // 3, 2; in plain order a square would cross itself and its signed area would cancel to 0. In a
  // triangle the last two corners coincide and the extra edge adds nothing.
  const std::string script =
      "import ezdxf,sys\n"
      "doc=ezdxf.readfile(sys.argv[1])\n"
      "print('errors',len(doc.audit().errors))\n"
      "area={}\n"
      "for e in doc.modelspace().query('SOLID'):\n"
      "  v=[e.dxf.vtx0,e.dxf.vtx1,e.dxf.vtx3,e.dxf.vtx2]\n"
      "  a=sum(v[i].x*v[(i+1)%4].y-v[(i+1)%4].x*v[i].y for i in range(4))/2\n"
      "  area[e.dxf.layer]=area.get(e.dxf.layer,0)+abs(a)\n"
      "print(sorted((k,round(a,6)) for k,a in area.items()),len(doc.modelspace().query('POLYLINE')))\n";
  const std::string out = RunCommand("/usr/bin/python3 -c \"" + script + "\" " + path + " 2>&1");
  std::remove(path);
  // The square gives 10 x 10 = 100 and the L 64. The one POLYLINE is the outline of the bow tie.
  EXPECT_EQ(out, "errors 0\n[('PEN1', 100.0), ('PEN2', 64.0)] 1\n");
}

} // namespace
