// The checker measures the clearance between copper of two nets from the
// drawn outlines: trace widths and the pads of the board drawing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sys/sys.h"
#include "router/run.h"
#include "run_util.h"
#include "tools/routecheck/routetools.h"

namespace {

// Two straight nets 2 apart, traces 0.3 wide, pads circles of radius 0.4
// drawn with pen 1 and no width of their own, so at the pen's 1.4 mm as the
// editor's Gerber export draws them (outer radius 1.1): trace to trace
// 2 - 0.3 = 1.7, a pad to the other net's trace 2 - 1.1 - 0.15 = 0.75. With
// pens of no width, the circle's own line: 2 - 0.4 - 0.15 = 1.45.
const char* kBoard = R"(board 60 40
step 1 1
mode 2
layers N
circle 5 10 0.4
circle 50 10 0.4
circle 5 12 0.4
circle 50 12 0.4
net 0.3 5 10 50 10
net 0.3 5 12 50 12
)";

struct Checked {
  int status = -1;
  std::string out;
};

Checked routecheck(const rtest::TempDir& dir, const std::string& args) {
  const std::string out = dir.file("check.txt");
  const std::string cmd = "'" + psys::join_path(ORV_START_DIR, "routecheck") + "' " + args + " '" + dir.path + "' >'" +
                          out + "' 2>&1";
  Checked c;
  const int st = std::system(cmd.c_str());
  c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  c.out = dir.read("check.txt");
  return c;
}

} // namespace

TEST(RouteCheck, ClearanceFromTheDrawnOutlines) {
  if (!psys::file_exists(psys::join_path(ORV_START_DIR, "routecheck"))) GTEST_SKIP() << "routecheck not built";
  rtest::TempDir dir;
  ASSERT_EQ(routetools::author(kBoard, dir.path), "");
  corbeth::RunOptions o;
  o.dir = dir.path;
  ASSERT_EQ(corbeth::rtmain(o), 0);
  struct Case {
    const char* args;
    int status;
    int violations;
    const char* clearance;
  };
  const char* kNoPens = "--pens 0,0,0,0,0,0,0,0";
  for (const Case& c : {Case{"", 0, 0, "0.750"}, Case{"--clearance 0.7", 0, 0, "0.750"},
                        Case{"--clearance 0.8", 1, 4, "0.750"}, Case{"--clearance 1.8", 1, 5, "0.750"},
                        Case{kNoPens, 0, 0, "1.450"}, Case{"--clearance 1.5 --pens 0,0,0,0,0,0,0,0", 1, 4, "1.450"},
                        Case{"--pens 0,0.2,0,0,0,0,0,0 --clearance 1.3", 0, 0, "1.350"}}) {
    SCOPED_TRACE(c.args);
    const Checked r = routecheck(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    // The lines of before stand as they were.
    EXPECT_EQ(r.out.rfind("nets 2, connected 2\nconnections 2, traces 2, failed 0\npasses 1\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(std::string("bends 0, crossings 0, vias 0\nclearance ") + c.clearance + " (a pad of net "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nviolations " + std::to_string(c.violations) + "\n"), std::string::npos) << r.out;
  }
  // Trace to trace, in the checker's own terms.
  std::string err;
  routetools::CheckOptions opts;
  opts.min_clearance = 1.8;
  const routetools::CheckReport rep = routetools::check(dir.path, err, opts);
  ASSERT_EQ(err, "");
  bool traces = false;
  for (const std::string& p : rep.problems)
    traces = traces || p.rfind("clearance 1.700 between traces of nets 1 and 2", 0) == 0;
  EXPECT_TRUE(traces) << routetools::format(rep);
  // A bad figure is refused with the usage text.
  for (const char* bad : {"--clearance -1", "--clearance abc", "--pens 1,2,3", "--pens 0,0,0,0,0,0,0,0,0",
                          "--pens 0,0,0,0,-1,0,0,0"})
    EXPECT_EQ(routecheck(dir, bad).status, 2) << bad;
}
