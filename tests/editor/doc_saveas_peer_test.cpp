// What File > Save as writes in the exchange forms, read by outside programs
// that know those formats: ezdxf for DXF, hp2xx for HPGL, gerbv for Gerber.
// Each check is skipped where its program is not installed.
#include "doc_reader_support.h"
#include "doc_file_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "editor/shell/Main.h"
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

TEST_F(DocSaveAsPeers, GerbvReadsTheSavedGerber) {
  if (!Installed("gerbv")) GTEST_SKIP() << "gerbv is not installed";
  const std::string file = save("board", 4, ".gbr");
  // The file carries no format and no apertures: the reader is told them first.
  std::string body;
  ASSERT_TRUE(psys::read_file(file, body));
  const std::string in = p("d/told.gbr"), out = p("d/export.gbr");
  ASSERT_TRUE(psys::write_file(in, "%FSLAX23Y23*%\n%MOIN*%\n%ADD11C,0.001*%\n%ADD14C,0.012*%\n%ADD15C,0.055*%\n"
                                   "%ADD16C,0.025*%\n%ADD17C,0.011*%\n%ADD18C,0.039*%\n" +
                                       body));
  (void)std::system(("timeout 60 gerbv -x rs274x -o " + out + " " + in + " >/dev/null 2>&1").c_str());
  std::string text;
  ASSERT_TRUE(psys::read_file(out, text));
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

} // namespace
