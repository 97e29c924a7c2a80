// What File > Save as writes in the exchange forms, read by outside programs
// that know those formats: ezdxf for DXF, hp2xx for HPGL, gerbv for Gerber.
// Each check is skipped where its program is not installed.
#include "doc_reader_support.h"
#include "doc_file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "editor/shell/Main.h"
#include "exchange_support.h"
#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

namespace {

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

class DocSaveAsPeers : public DocFileTest {
protected:
  // A drawing of two segments, (1, 2)-(30, 40) and (5, 5)-(9, 9) mm, opened
  // through File > Open and saved in the form of `filter`.
  std::string save(const char* name, int filter, const char* ext) {
    using namespace docfx;
    put("d/plan.i", Drawing(Pair({P(1, 2), P(30, 40), Attr(0, 1), End()}) + Pair({P(5, 5), P(9, 9), Attr(0, 2), End()})));
    run(&TMainForm::FileOpenItemClick, "d/plan.i", 3);
    run(&TMainForm::Saveas1Click, std::string("d/") + name, filter);
    EXPECT_TRUE(dialogs_.messages.empty());
    return p(std::string("d/") + name + ext);
  }
};

TEST_F(DocSaveAsPeers, EzdxfReadsTheSavedDxf) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string file = save("board", 5, ".dxf");
  const std::string script =
      "import ezdxf,sys\n"
      "doc=ezdxf.readfile(sys.argv[1])\n"
      "print('errors',len(doc.audit().errors))\n"
      "out=[]\n"
      "for e in doc.modelspace():\n"
      "  t=e.dxftype()\n"
      "  if t=='LINE': out.append([(e.dxf.start.x,e.dxf.start.y),(e.dxf.end.x,e.dxf.end.y)])\n"
      "  elif t=='POLYLINE': out.append([(v.dxf.location.x,v.dxf.location.y) for v in e.vertices])\n"
      "  else: out.append(t)\n"
      "print(sorted([[(round(x,3),round(y,3)) for x,y in p] for p in out]))\n";
  const std::string listing = p("d/ezdxf.txt");
  (void)std::system(("/usr/bin/python3 -c \"" + script + "\" " + file + " >" + listing + " 2>&1").c_str());
  std::string out;
  ASSERT_TRUE(psys::read_file(listing, out));
  EXPECT_EQ(out, "errors 0\n[[(1.0, 2.0), (30.0, 40.0)], [(5.0, 5.0), (9.0, 9.0)]]\n");
}

TEST_F(DocSaveAsPeers, Hp2xxReadsTheSavedPlot) {
  if (!Installed("hp2xx")) GTEST_SKIP() << "hp2xx is not installed";
  const std::string file = save("board", 3, ".hpg");
  const std::string log = p("d/hp2xx.log");
  (void)std::system(("hp2xx -m hpgl -f " + p("d/out.hpgl") + " -l " + log + " " + file + " </dev/null >/dev/null 2>&1")
                        .c_str());
  std::string report;
  ASSERT_TRUE(psys::read_file(log, report));
  EXPECT_NE(report.find("HPGL command(s) ignored: 0"), std::string::npos) << report;
  // 40 plotter units a millimetre: (1, 2) to (30, 40) mm.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      report, m, std::regex(R"(Coordinate range: \(([-0-9.e]+), ([-0-9.e]+)\) \.\.\. \(([-0-9.e]+), ([-0-9.e]+)\))")))
      << report;
  EXPECT_NEAR(std::stod(m[1]), 40, 0.5);
  EXPECT_NEAR(std::stod(m[2]), 80, 0.5);
  EXPECT_NEAR(std::stod(m[3]), 1200, 0.5);
  EXPECT_NEAR(std::stod(m[4]), 1600, 0.5);
}

// gerbv's error stream and its own export of a file of ours.
void Gerbv(const std::string& in, const std::string& out, std::string& errors, std::string& text) {
  (void)std::system(("timeout 60 gerbv -x rs274x -o " + out + " " + in + " >/dev/null 2>" + out + ".err").c_str());
  errors.clear();
  text.clear();
  psys::read_file(out + ".err", errors);
  psys::read_file(out, text);
}

TEST_F(DocSaveAsPeers, GerbvReadsTheSavedGerber) {
  if (!Installed("gerbv")) GTEST_SKIP() << "gerbv is not installed";
  const std::string file = save("board", 4, ".gbr");
  std::string errors, text;
  Gerbv(file, p("d/export.gbr"), errors, text);
  // Format, units and apertures are the file's own: gerbv says nothing.
  EXPECT_EQ(errors, "");
  // The draws, in thousandths of an inch, end on the segments' far ends.
  std::vector<std::pair<double, double>> draws;
  std::regex move(R"(X(-?\d+)Y(-?\d+)D01)");
  for (std::sregex_iterator it(text.begin(), text.end(), move), end; it != end; ++it)
    draws.emplace_back(std::stol((*it)[1]) / 1000.0, std::stol((*it)[2]) / 1000.0);
  ASSERT_EQ(draws.size(), 2u) << text;
  auto near = [&](double xMm, double yMm) {
    for (auto [x, y] : draws)
      if (std::fabs(x - xMm / 0.0254) < 1.0 && std::fabs(y - yMm / 0.0254) < 1.0) return true;
    return false;
  };
  EXPECT_TRUE(near(30, 40)) << text;
  EXPECT_TRUE(near(9, 9)) << text;
}

TEST_F(DocSaveAsPeers, GerbvDrawsTheSampleBoardWhereItLies) {
  if (!Installed("gerbv")) GTEST_SKIP() << "gerbv is not installed";
  // The sample model's board, opened and saved as Gerber through the menu.
  const std::string sample = std::string(ORV_START_DIR) + "/Samples/Astable/Astable";
  std::string bytes;
  ASSERT_TRUE(psys::read_file(sample + ".i", bytes));
  put("d/Astable.i", bytes);
  ASSERT_TRUE(psys::read_file(sample + ".ppb", bytes));
  put("d/Astable.ppb", bytes);
  run(&TMainForm::FileOpenItemClick, "d/Astable.i", 3);
  // The extents of what Gerber can hold (texts it cannot), in thousandths of an inch.
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  const xt::Extents drawn = xt::ExtentsOf(g_doc.PlotDb);
  run(&TMainForm::Saveas1Click, "d/board", 4);
  // The message says what Gerber leaves out, once.
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], "Not written to the file: 2 texts.");
  // Its 35 contacts are pads of their own width, 0.508 mm, gerbv's too.
  std::string ours;
  ASSERT_TRUE(psys::read_file(p("d/board.gbr"), ours));
  const std::regex flash(R"(D03\*)");
  EXPECT_EQ(std::distance(std::sregex_iterator(ours.begin(), ours.end(), flash), std::sregex_iterator()), 35);
  std::smatch pad;
  ASSERT_TRUE(std::regex_search(ours, pad, std::regex(R"(%ADD(\d+)C,0\.508000\*%)"))) << ours;
  // The tracks of pen 0 keep its own aperture and width, apart from the pads.
  EXPECT_NE(ours.find("%ADD14C,0.300000*%"), std::string::npos) << ours;
  EXPECT_NE(pad[1].str(), "14");
  std::string aperture;
  std::istringstream lines(ours);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, std::regex(R"(D(\d+)\*\r?)"))) aperture = line.substr(1, line.find('*') - 1);
    if (line.find("D03*") != std::string::npos) EXPECT_EQ(aperture, pad[1].str()) << line;
  }
  std::string errors, text;
  Gerbv(p("d/board.gbr"), p("d/export.gbr"), errors, text);
  EXPECT_EQ(errors, "");
  EXPECT_NE(text.find("C,0.0200*%"), std::string::npos) << text;
  std::regex point(R"(X(-?\d+)Y(-?\d+)D0)");
  for (std::sregex_iterator it(text.begin(), text.end(), point), end; it != end; ++it) {
    const double x = std::stol((*it)[1]) / 1000.0, y = std::stol((*it)[2]) / 1000.0;
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  }
  // gerbv's coordinates span the board's drawing, texts aside, within a
  // thousandth of an inch and the chords of its circles.
  const double tolerance = 0.001 * std::max(x2 - x1, y2 - y1) + 1;
  EXPECT_NEAR(x1, drawn.x1 / 25.4, tolerance);
  EXPECT_NEAR(y1, drawn.y1 / 25.4, tolerance);
  EXPECT_NEAR(x2, drawn.x2 / 25.4, tolerance);
  EXPECT_NEAR(y2, drawn.y2 / 25.4, tolerance);
}

} // namespace
