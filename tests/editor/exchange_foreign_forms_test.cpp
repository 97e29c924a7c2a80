// Foreign forms of exchange files that real tools write: DXF entities in a
// tilted plane (checked against ezdxf's own world coordinates), negative
// radii, true colours, unknown units and block contents counted per copy;
// HP-GL behind a printer's reset and job-language lines, under any name;
// CT; the usual Gerber names in the Open dialog and on the command line.
#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "editor/exchange/Dxf.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Hpgl.h"
#include "editor/shell/CommandLinePlot.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/EditorState.h"
#include "budget_files.h"
#include "exchange_support.h"
#include "platform/forms/forms.h"
#include "shell_support.h"
#include "tests/support/test_folder.h"

using xt::Described;
using xt::ExchangeTest;
using xt::InputOf;

namespace {

// Millimetres as the DXF reader stores them.
double Um(double mm) { return mm / static_cast<double>(0.001f); }

bool HaveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

constexpr const char* kTiltedNote =
    "Read otherwise than the file has it: %d DXF entities in a tilted plane (drawn as projected onto the drawing's "
    "plane).";

std::string Tilted(int n) {
  char b[256];
  std::snprintf(b, sizeof b, kTiltedNote, n);
  return b;
}

// ezdxf writes a POLYLINE, a CIRCLE and an INSERT (of a block holding a line
// and a polyline) in the plane of extrusion (0.021, 0.324, 0.946), lifted off
// it, and lists what it makes of them in world coordinates: "P x y ..." for
// polyline points, "C x y xmin ymin xmax ymax" for the circle's point at 0
// degrees and its extents, "L x1 y1 x2 y2" for a line.
constexpr const char* kTiltedScript = R"(import ezdxf, ezdxf.bbox, sys
n = (0.021, 0.324, 0.946)
doc = ezdxf.new('R12')
msp = doc.modelspace()
msp.add_polyline2d([(6.5, 7.25), (12.0, 3.5), (2.0, -4.0)], dxfattribs={'extrusion': n, 'elevation': (0, 0, 2.5)})
msp.add_circle((3, 4, 1.5), 2, dxfattribs={'extrusion': n})
blk = doc.blocks.new('T')
blk.add_line((0, 0), (5, 0))
blk.add_polyline2d([(0, 0), (0, 5)])
msp.add_blockref('T', (4, 1, 0.5), dxfattribs={'extrusion': n, 'rotation': 30})
doc.saveas(sys.argv[1])
doc = ezdxf.readfile(sys.argv[1])
def wcs(p):
    return p.ocs().points_to_wcs([v.dxf.location.replace(z=p.dxf.elevation.z) for v in p.vertices])
for e in doc.modelspace():
    t = e.dxftype()
    if t == 'POLYLINE':
        print('P', *['%.6f %.6f' % (v.x, v.y) for v in wcs(e)])
    elif t == 'CIRCLE':
        b = ezdxf.bbox.extents([e])
        print('C', '%.6f %.6f' % tuple(next(iter(e.vertices([0]))).vec2),
              '%.6f %.6f %.6f %.6f' % (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y))
    elif t == 'INSERT':
        for v in e.virtual_entities():
            if v.dxftype() == 'LINE':
                print('L', '%.6f %.6f %.6f %.6f' % (v.dxf.start.x, v.dxf.start.y, v.dxf.end.x, v.dxf.end.y))
            else:
                print('P', *['%.6f %.6f' % (q.x, q.y) for q in wcs(v)])
)";

TEST_F(ExchangeTest, DxfTiltedPlanesLieWhereEzdxfPutsThem) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TestFolder folder("orv_tilted");
  folder.put("tilted.py", kTiltedScript);
  const std::string dxf = folder.path() + "/tilted.dxf", listing = folder.path() + "/world.txt";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + folder.path() + "/tilted.py' '" + dxf + "' > '" + listing + "'").c_str()),
            0);
  std::string world;
  ASSERT_TRUE(psys::read_file(listing, world));
  ASSERT_TRUE(ReadDxfFile(db, dxf));
  EXPECT_EQ(exchange::TakeReportMessage(), Tilted(3));

  // Ours, oldest first (the reader adds at the head).
  std::vector<xt::Ent> ours = xt::Entities(db);
  std::reverse(ours.begin(), ours.end());
  std::istringstream lines(world);
  std::string line;
  std::size_t at = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    std::vector<double> v;
    for (double x; words >> x;) v.push_back(x);
    ASSERT_LT(at, ours.size());
    const xt::Ent& e = ours[at++];
    if (kind == "P" || kind == "L") {
      ASSERT_EQ(e.kind, kind == "P" ? VXPL_POLYLINE : VXPL_SEGMENT);
      ASSERT_EQ(e.pts.size() * 2, v.size());
      for (std::size_t k = 0; k < e.pts.size(); ++k) {
        EXPECT_NEAR(e.pts[k].x, Um(v[2 * k]), 0.5);
        EXPECT_NEAR(e.pts[k].y, Um(v[2 * k + 1]), 0.5);
      }
    } else {
      // A circle in a tilted plane is an ellipse seen from above: chords
      // from its point at 0 degrees, within a micrometre of ezdxf's extents.
      ASSERT_EQ(kind, "C");
      ASSERT_EQ(e.kind, VXPL_POLYLINE);
      EXPECT_NEAR(e.pts.front().x, Um(v[0]), 0.5);
      EXPECT_NEAR(e.pts.front().y, Um(v[1]), 0.5);
      double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
      for (const cpoint& p : e.pts) {
        lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
      }
      EXPECT_NEAR(lo[0], Um(v[2]), 2.0);
      EXPECT_NEAR(lo[1], Um(v[3]), 2.0);
      EXPECT_NEAR(hi[0], Um(v[4]), 2.0);
      EXPECT_NEAR(hi[1], Um(v[5]), 2.0);
    }
  }
  EXPECT_EQ(at, 4u);
  EXPECT_EQ(ours.size(), 4u);
}

// Group pairs, one item a line.
std::string Dxf(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\n";
  return s;
}

TEST_F(ExchangeTest, DxfFormsDrawnOrLeftOutWithTheirMessage) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> entities;
    std::string message;
  } cases[] = {
      {"a negative radius is drawn at its size, as other programs draw it",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "10", "5", "20", "0", "40", "-3", "0", "ARC", "10", "0",
            "20", "0", "40", "-2", "50", "0", "51", "90", "0", "ENDSEC", "0", "EOF"}),
       {"C7 (5000,0) r3000", "A7 (0,0) r2000 0..1.571"},
       "Read otherwise than the file has it: 2 DXF circles and arcs of negative radius (drawn at the radius's size)."},
      {"a true colour takes the pen nearest to it",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "62", "7", "420", "16711680", "10", "0", "20", "0", "11", "1",
            "21", "0", "0", "LINE", "420", "255", "10", "0", "20", "0", "11", "1", "21", "0", "0", "ENDSEC", "0",
            "EOF"}),
       {"S4 (0,0) (1000,0)", "S1 (0,0) (1000,0)"},
       "Read otherwise than the file has it: 2 DXF true colours (each drawn with the pen nearest to it)."},
      {"an unknown $INSUNITS reads as millimetres",
       Dxf({"0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "99", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
            "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "ENDSEC", "0", "EOF"}),
       {"S7 (0,0) (1000,0)"},
       "Read otherwise than the file has it: 1 unknown $INSUNITS values (the drawing read in millimetres)."},
      {"US survey feet are known",
       Dxf({"0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "21", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
            "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "ENDSEC", "0", "EOF"}),
       {"S7 (0,0) (304800.595,0)"},
       ""},
      {"a block's TEXT counts once for every copy placed",
       Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "10", "0", "20", "0", "0", "TEXT", "1", "HI", "0",
            "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2",
            "ENTITIES", "0", "INSERT", "2", "B", "10", "0", "20", "0", "70", "2", "71", "2", "44", "5", "45", "5", "0",
            "TEXT", "1", "LO", "0", "ENDSEC", "0", "EOF"}),
       {"S7 (0,0) (1000,0)", "S7 (5000,0) (6000,0)", "S7 (0,5000) (1000,5000)", "S7 (5000,5000) (6000,5000)"},
       "Not read from the file: 5 DXF TEXT entities."},
      {"extrusion (0,0,-1) is the plane seen from below, no tilt",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "90", "2", "10", "1", "20", "2", "10", "3", "20", "4",
            "230", "-1", "0", "ENDSEC", "0", "EOF"}),
       {"P7 (-1000,2000) (-3000,4000)"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    InputOf in(c.input);
    ReadDxfStream(db, in);
    EXPECT_EQ(Described(db), c.entities);
    EXPECT_EQ(exchange::TakeReportMessage(), c.message);
  }
}

// The same HP-GL/2 plot as a driver sends it to a printer: a reset, the job
// language's exit and lines, the switch into HP-GL/2 and back, and a page
// of PCL's own escapes, with a PJL line that spells PA and PD.
const std::string kWrappedPlot = std::string("\x1b" "E\x1b%-12345X@PJL JOB NAME=\"PADS\"\r\n@PJL SET PAPER=A4\r\n"
                                             "@PJL ENTER LANGUAGE=HPGL2\r\n\x1b" "E\x1b&l1O\x1b*b4W\x01\x02PD\x1b%-1B") +
                                 "BPIN;SP1;PU0,0;PD400,0,400,400;PU;PG;\x1b%0A\x1b" "E\x1b%-12345X@PJL EOJ\r\n"
                                 "\x1b%-12345X";

TEST_F(ExchangeTest, HpglBehindAPrinterWrapperReadsAsThePlotInside) {
  EXPECT_EQ(ExchangeFormatOfContent(kWrappedPlot), ExchangeFormat::Hpgl);
  EXPECT_EQ(ExchangeFormatOfContent("\x1b%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n%!PS-Adobe"), ExchangeFormat::None);
  TestFolder folder("orv_wrapped");
  folder.put("plot.hpgl", kWrappedPlot);
  const std::string path = folder.path() + "/plot.hpgl";
  EXPECT_EQ(RecognizeExchangeFile(path), ExchangeFormat::Hpgl);
  ASSERT_TRUE(ReadExchangeFile(db, path, 1));
  EXPECT_EQ(Described(db), (std::vector<std::string>{"P0 (0,0) (10000,0) (10000,10000)"}));
  EXPECT_EQ(exchange::TakeReportMessage(), "");
}

TEST_F(ExchangeTest, HpglChordToleranceAsADistance) {
  struct Case {
    const char* input;
    std::vector<std::string> entities;
  } cases[] = {
      // 2 degrees: a true circle.
      {"IN;PU1000,1000;CI200,2;", {"C0 (25000,25000) r5000"}},
      // 2 plotter units (50 um) from a radius of 5 mm: chords of 16.2
      // degrees, 23 of them.
      {"IN;CT1;PU1000,1000;CI200,2;", {"P0 of 24 points"}},
      // CT0 and CT without a number take angles again.
      {"IN;CT1;CT;PU1000,1000;CI200,2;", {"C0 (25000,25000) r5000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    InputOf in(c.input);
    ReadHpglFile(db, in, 1);
    std::vector<std::string> got;
    for (const xt::Ent& e : xt::InOrder(db))
      got.push_back(e.kind == VXPL_POLYLINE ? xt::Describe(e).substr(0, 2) + " of " + std::to_string(e.pts.size()) +
                                                  " points"
                                            : xt::Describe(e));
    EXPECT_EQ(got, c.entities);
    EXPECT_EQ(exchange::TakeReportMessage(), "");
  }
}

TEST(ExchangeNames, TheUsualGerberNamesAreGerberInNameAndInTheOpenDialog) {
  ShellApp();
  ResetEditorState();
  ResetDocumentState();
  CreateForms();
  const std::vector<forms::FilterEntry> filters = forms::parseFilter(MainForm->OpenDialog.Filter);
  DestroyForms();
  ASSERT_EQ(filters.size(), 10u);
  EXPECT_EQ(filters[6].caption, "Gerber file(*.gbr)");
  for (const char* ext : {"gbr", "gbx", "ger", "gtl", "gbl", "gto", "gbo", "gts", "gbs", "cmp", "sol", "pho", "art"}) {
    SCOPED_TRACE(ext);
    const std::string name = std::string("board.") + ext;
    EXPECT_TRUE(forms::filterMatches(filters[6].pattern, name));
    EXPECT_EQ(ExchangeFormatOf(name), ExchangeFormat::Gerber);
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(ExchangeFormatOf(upper), ExchangeFormat::Gerber);
  }
}

// Dorvik started with a Gerber layer's name: a Gerber document, not an
// empty HPGL sheet; an HP-GL file behind a printer wrapper: its plot.
TEST(ExchangeNames, TheCommandLineKnowsAGerberLayerAndAWrappedPlot) {
  TestFolder folder("orv_cmdline_names");
  folder.put("board.GTL", "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D02*\nX10000Y0D01*\nM02*\n");
  folder.put("plot.hpgl", kWrappedPlot);
  struct Case {
    const char* file;
    std::int32_t kind;
    std::int32_t width;
  } cases[] = {{"board.GTL", kDocGerber, 16535}, {"plot.hpgl", kDocHpgl, 16800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    SetCommandLineFile(folder.path() + "/" + c.file);
    CreateForms();
    EXPECT_EQ(g_doc.DocumentKind, c.kind);
    EXPECT_EQ(MainViewSettings.rect[2], c.width);
    ASSERT_NE(g_doc.PlotDb, nullptr);
    EXPECT_EQ(xt::Entities(g_doc.PlotDb).size(), 1u);
    DestroyForms();
    SetCommandLineFile("");
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    ResetEditorState();
    ResetDocumentState();
    MainViewSettings.PlotterMode = 1;
    MainViewSettings.pens[0].flag = 0;
  }
}

} // namespace

namespace {

// What a file left out is keyed by kind and said in a few lines however
// many kinds it names or however long their names are.
TEST_F(ExchangeTest, ManyUnknownKindsGiveOneShortMessage) {
  for (const int kinds : {1, 10, 11, 1000, 100000}) {
    SCOPED_TRACE(kinds);
    InputOf in(budgetfx::DxfUnknownKinds(kinds));
    ReadDxfStream(db, in);
    EXPECT_EQ(exchange::TakeReportMessage(), budgetfx::UnknownKindsMessage(kinds));
    EXPECT_TRUE(xt::Entities(db).empty());
  }
  InputOf longName("0\nSECTION\n2\nENTITIES\n0\n" + std::string(100000, 'Q') + "\n0\nENDSEC\n0\nEOF\n");
  ReadDxfStream(db, longName);
  EXPECT_EQ(exchange::TakeReportMessage(), "Not read from the file: 1 DXF " + std::string(76, 'Q') + "....");
}

} // namespace

namespace {

// Hostile files near or past the budget, made here: each read through the
// editor's reader with one short message, nothing kept of a refused one,
// and no more than 500 MB taken on the way (the time they take is the
// exchange bench's).
TEST_F(ExchangeTest, HostileDxfFilesTakeBoundedMemoryAndSayOneThing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"far.dxf", budgetfx::DxfCopiesOutOfRange(), exchange::ReadBudget::Message()},
      {"bulges.dxf", budgetfx::DxfBulges(), exchange::ReadBudget::Message()},
      {"kinds.dxf", budgetfx::DxfUnknownKinds(100000), budgetfx::UnknownKindsMessage(100000)},
  };
  TestFolder folder("orv_hostile");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.put(c.name, c.bytes);
    bool read = false;
    const double mb = budgetfx::PeakGrowthMb([&] { read = ReadExchangeFile(db, folder.path() + "/" + c.name, 1); });
    EXPECT_TRUE(read);
    EXPECT_EQ(exchange::TakeReportMessage(), c.message);
    EXPECT_TRUE(xt::Entities(db).empty());
    EXPECT_EQ(g_doc.EntityCount, 0);
#if !defined(__SANITIZE_ADDRESS__)
    if (mb >= 0) EXPECT_LT(mb, 500.0);
#else
    (void)mb;
#endif
  }
}

} // namespace
