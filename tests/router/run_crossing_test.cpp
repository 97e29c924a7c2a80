// Mode 1 through the real binaries: a restarted search whose first half
// crosses a trace T and takes one step along it into the cell X where a
// third net's trace crosses T, while the second half crosses T on X's other
// side (meeting_board.h with `crossing`). X belongs to two traces, so every
// move into it runs along one of them: the halves must not meet there. The
// router of before laid the corridor's net across T, two cells along it
// with a vertex at X, and across again (routecheck: nets 1 and 3 share
// cells); now that connection fails and the run is clean.
#include <gtest/gtest.h>

#include "meeting_board.h"
#include "platform/sys/sys.h"
#include "run_util.h"
#include "tools/routecheck/routetools.h"

TEST(RunCrossing, NoMoveIntoACellWhereTwoTracesCross) {
  const std::string start = ORV_START_DIR;
  if (!psys::file_exists(psys::join_path(start, "corbeth"))) GTEST_SKIP() << "corbeth not built";
  for (bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "as drawn");
    rtest::TempDir dir;
    ASSERT_EQ(routetools::author(rtest::MeetingBoard(mirror, true).description(), dir.path), "");
    dir.write("corbeth.diag", "");
    const psys::RunResult res = psys::run_program_and_wait(start, "corbeth", dir.path);
    ASSERT_TRUE(res.started) << res.error;
    EXPECT_EQ(res.exit_code, 0) << dir.read("CORBETH.LOG");
    // T and U are laid; the corridor's search restarted and ran out.
    const std::string diag = dir.read("corbeth_diag.log");
    EXPECT_NE(diag.find("net 1 conn 1 result 0"), std::string::npos) << diag;
    EXPECT_NE(diag.find("net 2 conn 2 result 0"), std::string::npos) << diag;
    EXPECT_NE(diag.find("net 3 conn 3 result 6 expansions 4999"), std::string::npos) << diag;
    std::string err;
    const routetools::CheckReport r = routetools::check(dir.path, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(r.violations, 0) << routetools::format(r);
    EXPECT_EQ(r.nets_connected, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.crossings, 1) << routetools::format(r);
  }
}

namespace {

// routecheck, the program, on a folder: its exit status and its output.
std::pair<int, std::string> routecheck(const rtest::TempDir& dir) {
  const std::string cmd = "'" + psys::join_path(ORV_START_DIR, "routecheck") + "' '" + dir.path + "' >'" +
                          dir.file("check.txt") + "' 2>&1";
  const int st = std::system(cmd.c_str());
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, dir.read("check.txt")};
}

} // namespace

// The halves of the corridor's restarted search meet across T at A (a point
// of the polyline where the trace runs straight on through T), and the layer
// split must take the pieces on either side of A to the other layer than T's.
// Before, they stayed on T's layer: SL1.I held both nets at A, the run ended
// with 0, and routecheck did not look at the layer drawings.
TEST(RunCrossing, TheLayerSplitKeepsTheNetsApartWhereTheHalvesMetAcrossATrace) {
  const std::string start = ORV_START_DIR;
  if (!psys::file_exists(psys::join_path(start, "routecheck"))) GTEST_SKIP() << "routecheck not built";
  for (bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "as drawn");
    rtest::TempDir dir;
    const rtest::MeetingBoard m(mirror, false, true);
    ASSERT_EQ(routetools::author(m.description(), dir.path), "");
    const psys::RunResult res = psys::run_program_and_wait(start, "corbeth", dir.path);
    ASSERT_TRUE(res.started) << res.error;
    EXPECT_EQ(res.exit_code, 0) << dir.read("CORBETH.LOG");
    // The corridor's trace has a point at A, on T.
    const float ax = mirror ? rtest::MeetingBoard::kNx - 6 : 5;
    const std::string dump = routetools::dump(dir.file("S0001.I"));
    const std::string x = std::to_string(ax);
    EXPECT_NE(dump.find("(" + x + ", 104.000000) (" + x + ", 101.000000) (" + x + ", 99.000000)"), std::string::npos)
        << dump;
    const auto [status, out] = routecheck(dir);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("violations 0"), std::string::npos) << out;
    EXPECT_NE(out.find("connected 2"), std::string::npos) << out;
  }
}
