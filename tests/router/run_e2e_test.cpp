// Whole runs of the router on small authored boards, checked by the checker.
#include <gtest/gtest.h>

#include "platform/sys/sys.h"
#include "router/run.h"
#include "run_util.h"
#include "tools/routecheck/routetools.h"

using namespace corbeth;

namespace {

// Three nets around a wall and a closed obstacle.
const char* kSmallBoard = R"(board 60 40
step 1 1
line 30 5 30 35
poly 10 25 20 25 20 30 10 30
net 0.3 5 10 50 10
net 0.3 5 20 50 20 45 35
net 0.2 40 2 40 38
)";

// A net across the whole board and a net that must cross it in a corridor.
const char* kCrossing = R"(board 60 40
step 1 1
line 25 0 25 18
line 25 22 25 40
line 35 0 35 18
line 35 22 35 40
net 0.3 0 20 60 20
net 0.3 30 5 30 35
)";

// One whole run: the constructor writes the board, routes it in this process, runs the checker and
// reads the report, so a test only looks at the members afterwards.
struct RouterRun {
  rtest::TempDir dir;
  int status = -1;
  routetools::CheckReport rep;
  std::string report;

  RouterRun(const std::string& board, int mode, bool layers, int window = 0, long fail_write = 0,
            long fail_read = 0, int resident = 0) {
    // The mode and layers lines are appended, so a board text must end with a line break and leave
    // both out.
    std::string desc = board + "mode " + std::to_string(mode) + "\nlayers " + (layers ? "Y" : "N") + "\n";
    // EXPECT, not ASSERT: the fatal macros return from the function, which does not compile in a
    // constructor.
    EXPECT_EQ(routetools::author(desc, dir.path), "");
    RunOptions o;
    o.dir = dir.path;
    if (window) o.window_x = o.window_y = window;
    o.fail_tile_write_at = fail_write;
    o.fail_tile_read_at = fail_read;
    o.resident_tiles = resident;
    status = rtmain(o);
    std::string err;
    // Checked whatever the status was, so the checker must be able to read the folder after a
    // failed run as well.
    rep = routetools::check(dir.path, err);
    EXPECT_EQ(err, "");
    report = psys::cp1251_to_utf8(dir.read("SCHET.DAT"));
  }
  bool has(const std::string& s) const { return report.find(s) != std::string::npos; }
  // Clean does not mean complete: a run with a connection left unrouted can pass this too, so the
  // tests compare the counts themselves.
  void expect_clean() const {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rep.violations, 0) << routetools::format(rep);
    for (const char* n : {"REV.DAT", "BURDA.DAT", "MRAK2.I", "VESKM1.SCR"}) EXPECT_FALSE(dir.exists(n)) << n;
  }
};

} // namespace

TEST(RunEndToEnd, EveryModeRoutesTheSmallBoard) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    RouterRun r(kSmallBoard, mode, false);
    r.expect_clean();
    EXPECT_EQ(r.rep.nets_connected, 3);
    // A net of n pins takes n - 1 traces: 1 + 2 + 1 = 4.
    EXPECT_EQ(r.rep.traces, 4);
    EXPECT_EQ(r.rep.passes, 1);
    EXPECT_GE(r.rep.length, r.rep.bound);
    EXPECT_FALSE(r.dir.exists("BAD.I"));
    EXPECT_FALSE(r.dir.exists("BAD.G"));
    EXPECT_FALSE(r.dir.exists("SL1.I"));
    EXPECT_TRUE(r.has("  ЧИСЛО ТРАСС  =       4"));
    EXPECT_TRUE(r.has("   РАЗВОДКА =   100.00 %"));
  }
}

// The first net cuts the board from edge to edge and mode 2 lets no traces cross, so the second
// net fails in pass 1 and is laid in pass 2.
TEST(RunEndToEnd, BlockedNetGetsItsOwnPassInModeTwo) {
  RouterRun r(kCrossing, 2, true);
  r.expect_clean();
  EXPECT_EQ(r.rep.passes, 2);
  EXPECT_EQ(r.rep.nets_connected, 2);
  EXPECT_FALSE(r.dir.exists("BAD.I")); // the last pass failed nothing
  EXPECT_TRUE(r.dir.exists("MRAK.I"));
  EXPECT_TRUE(r.dir.exists("TRPOVT.DAT"));
  // Three layer drawings for each of the two passes.
  for (const char* n : {"SL1.I", "SL2.I", "SL3.I", "SL4.I", "SL5.I", "SL6.I"}) EXPECT_TRUE(r.dir.exists(n)) << n;
  EXPECT_TRUE(r.has("РЕЗУЛЬТАТЫ     S0001.I"));
  EXPECT_TRUE(r.has("РЕЗУЛЬТАТЫ     S0002.I"));
  // The report keeps the failure of pass 1 although pass 2 routed that net.
  EXPECT_TRUE(r.has("  НЕ РАЗВЕДЕНО ЦЕПЕЙ :     1"));
}

TEST(RunEndToEnd, CrossingTracesSplitOverTheLayers) {
  RouterRun r(kCrossing, 1, true);
  r.expect_clean();
  EXPECT_EQ(r.rep.passes, 1);
  EXPECT_EQ(r.rep.crossings, 1);
  std::vector<std::vector<PointSlot>> l1, l2;
  ASSERT_TRUE(read_drawing(r.dir.file("SL1.I"), l1));
  ASSERT_TRUE(read_drawing(r.dir.file("SL2.I"), l2));
  ASSERT_FALSE(l1.empty());
  ASSERT_FALSE(l2.empty());
  // The horizontal net on layer 1 (pen 2), the vertical one on layer 2 (pen 4).
  EXPECT_FLOAT_EQ(l1[0][0].y(), l1[0][1].y());
  // Slots 0 and 1 are the ends of the straight trace; the slot after them carries the pen.
  EXPECT_EQ(l1[0][2].y_int(), 2);
  EXPECT_FLOAT_EQ(l2[0][0].x(), l2[0][1].x());
  EXPECT_EQ(l2[0][2].y_int(), 4);
}

TEST(RunEndToEnd, SinglePassFailureLeavesTheFailureFiles) {
  // Mode 1 runs one pass; the second net's first pin is walled in.
  std::string board = std::string(kSmallBoard) + "poly 2 8 8 8 8 12 2 12\n";
  // The added polygon spans x 2 to 8 and y 8 to 12, so the pin it encloses is (5, 10). One
  // connection of the four is lost, which gives the 75 % below.
  RouterRun r(board, 1, false);
  r.expect_clean();
  EXPECT_EQ(r.rep.failed, 1);
  EXPECT_EQ(r.rep.nets_connected, 2);
  EXPECT_TRUE(r.dir.exists("BAD.I"));
  EXPECT_TRUE(r.dir.exists("BAD.G"));
  EXPECT_FALSE(r.dir.exists("TRPOVT.DAT"));
  EXPECT_TRUE(r.has("  НЕ РАЗВЕДЕНО ЦЕПЕЙ :     1"));
  EXPECT_TRUE(r.has("   РАЗВОДКА =    75.00 %"));
}

TEST(RunEndToEnd, ResultsDoNotDependOnPaging) {
  RouterRun whole(kSmallBoard, 0, true);
  // 61 / 16 and 41 / 16 round up to 4 x 3 = 12 tiles, so with 1 or 2 resident the router has to
  // swap them. The drawings must match those of the run with the default window byte for byte.
  for (int resident : {1, 2, 0}) { // 61 x 41 cells in 12 tiles of 16 x 16
    RouterRun paged(kSmallBoard, 0, true, 16, 0, 0, resident);
    paged.expect_clean();
    for (const char* n : {"S0001.I", "SL1.I", "SL2.I", "SL3.I"})
      EXPECT_EQ(whole.dir.read(n), paged.dir.read(n)) << n << " with " << resident << " tiles resident";
  }
}

TEST(RunEndToEnd, PagingFailureEndsTheRunWithItsMessage) {
  for (int write : {1, 0}) {
    // The first turn makes a tile write fail, the second a tile read. A window of 16 with one
    // resident tile forces enough paging for the failure set at 5 to be reached.
    RouterRun r(kSmallBoard, 2, false, 16, write ? 5 : 0, write ? 0 : 5, 1);
    EXPECT_EQ(r.status, 3);
    // The log is searched as it was read, without the code page conversion that the report needs.
    EXPECT_NE(r.dir.read("CORBETH.LOG").find(write ? "ошибка при записи" : "ошибка при чтении"), std::string::npos);
    EXPECT_NE(r.report.find("/M1CG/"), std::string::npos);
    for (const char* n : {"REV.DAT", "BURDA.DAT", "MRAK2.I", "VESKM1.SCR"}) EXPECT_FALSE(r.dir.exists(n)) << n;
  }
}

TEST(RunEndToEnd, TheProgramRunsInItsFolder) {
  std::string start = ORV_START_DIR;
  if (!psys::file_exists(psys::join_path(start, "corbeth"))) GTEST_SKIP() << "corbeth not built";
  rtest::TempDir dir;
  ASSERT_EQ(routetools::author(std::string(kSmallBoard) + "mode 2\n", dir.path), "");
  // This name differs from the file looked for above in its case and its .exe, and the program
  // must start all the same.
  psys::RunResult res = psys::run_program_and_wait(start, "Corbeth.exe", dir.path);
  ASSERT_TRUE(res.started) << res.error;
  EXPECT_EQ(res.exit_code, 0);
  EXPECT_TRUE(dir.exists("S0001.I"));
  // The folder is otherwise the one that has just routed, so the missing board size is what makes
  // the second run fail, and the log must name the file.
  psys::delete_file(dir.file("gabar"));
  res = psys::run_program_and_wait(start, "corbeth", dir.path);
  EXPECT_NE(res.exit_code, 0);
  EXPECT_NE(dir.read("CORBETH.LOG").find("gabar"), std::string::npos);
}
