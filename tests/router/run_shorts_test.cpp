// The router's last word on a pass: a connection whose trace shares a cell
// with another net's trace or pin is not counted as routed, whatever laid it.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/sys/sys.h"
#include "router/run.h"
#include "run_util.h"
#include "tools/routecheck/routetools.h"

using namespace corbeth;

namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Traces {
  std::vector<std::pair<int, std::vector<std::pair<float, float>>>> laid; // net, points
  std::vector<TaskPin> pins;
};

} // namespace

// The rule itself, on traces as the pass laid them (cell step 1, so point
// (x, y) is cell (x + 1, y + 1)).
TEST(RunShorts, SharedCellsByTheCheckersRule) {
  struct Case {
    const char* name;
    int mode;
    Traces t;
    int shorts;
  };
  const std::vector<Case> cases = {
      {"crossing in the scheme mode", 1, {{{1, {{0, 5}, {10, 5}}}, {2, {{5, 0}, {5, 10}}}}, {}}, 0},
      {"the same crossing on a board", 2, {{{1, {{0, 5}, {10, 5}}}, {2, {{5, 0}, {5, 10}}}}, {}}, 2},
      {"running along each other", 1, {{{1, {{0, 5}, {10, 5}}}, {2, {{4, 5}, {6, 5}, {6, 9}}}}, {}}, 2},
      {"a turn on the other trace", 1, {{{1, {{0, 5}, {10, 5}}}, {2, {{5, 0}, {5, 5}, {9, 5}, {9, 9}}}}, {}}, 2},
      {"one net's own traces", 2, {{{1, {{0, 5}, {10, 5}}}, {1, {{5, 0}, {5, 10}}}}, {}}, 0},
      {"over another net's pin", 2, {{{1, {{0, 5}, {10, 5}}}}, {{3, 5, 2}, {3, 9, 2}}}, 1},
      {"on a pin the nets share", 2, {{{1, {{0, 5}, {10, 5}}}}, {{0, 5, 1}, {0, 5, 2}}}, 0},
      {"beside another net's pin", 2, {{{1, {{0, 5}, {10, 5}}}}, {{3, 6, 2}, {3, 9, 2}}}, 0},
      {"three nets through one cell", 2, {{{1, {{0, 5}, {10, 5}}}, {2, {{5, 0}, {5, 10}}}, {3, {{0, 0}, {10, 10}}}}, {}}, 3},
  };
  // A small grid keeps the check's bits in the search's idle list; one too
  // large for that list gives the check memory of its own.
  for (const int side : {12, 1700}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + std::string(" on a grid of side ") + std::to_string(side));
      rtest::TempDir dir;
      RouterContext ctx;
      ctx.dir = dir.path;
      ctx.rtprm.p = {static_cast<float>(c.mode), 0, 1, 1, 5, 20, 1, 1};
      ctx.geo.sx = ctx.geo.sy = 1.0f;
      ctx.geo.nx = ctx.geo.ny = side;
      ctx.run.pass = 1;
      for (const auto& [net, pts] : c.t.laid) ctx.laid.push_back({net, pts});
      ctx.task_pins = c.t.pins;
      PassFiles f;
      ASSERT_TRUE(f.bad.open(dir.file("BAD.I")));
      ASSERT_TRUE(f.badg.open(dir.file("BAD.G")));
      testing::internal::CaptureStderr();
      EXPECT_EQ(check_shorts(ctx, f), c.shorts);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(count_of(said, "it is not counted as routed"), c.shorts) << said;
      EXPECT_EQ(static_cast<int>(ctx.shorts.size()), c.shorts);
      EXPECT_EQ(ctx.run.failed_conns, c.shorts);
      f.badg.close();
      EXPECT_EQ(count_of(dir.read("BAD.G"), "LOM :"), c.shorts);
    }
  }
}

// Two nets that share a pin: their traces meet at it, and the run says that
// neither is routed: exit status 1, both in the failure files, the report's
// counts and one line each in the log. The traces stay in the result drawing.
TEST(RunShorts, NetsSharingAPinAreNotCountedAsRouted) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    rtest::TempDir dir;
    ASSERT_EQ(routetools::author("board 60 40\nstep 1 1\nlayers N\nmode " + std::to_string(mode) +
                                     "\nnet 0.3 5 10 50 10\nnet 0.3 5 10 0 10\nnet 0.3 20 30 40 30\n",
                                 dir.path),
              "");
    RunOptions o;
    o.dir = dir.path;
    testing::internal::CaptureStderr();
    EXPECT_EQ(rtmain(o), 1);
    testing::internal::GetCapturedStderr();
    const std::string log = dir.read("CORBETH.LOG");
    EXPECT_NE(log.find("Net 1: the trace from "), std::string::npos) << log;
    EXPECT_NE(log.find("shares cell (6, 11) with a trace of net 2; it is not counted as routed."), std::string::npos)
        << log;
    EXPECT_NE(log.find("Net 2: the trace from "), std::string::npos) << log;
    EXPECT_NE(log.find("shares cell (6, 11) with a trace of net 1; it is not counted as routed."), std::string::npos)
        << log;
    std::vector<std::vector<PointSlot>> bad;
    ASSERT_TRUE(read_drawing(dir.file("BAD.I"), bad));
    int failed = 0;
    for (const auto& r : bad)
      for (const PointSlot& s : r) failed += s.is_end();
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(count_of(dir.read("BAD.G"), "LOM :"), 2);
    const std::string rep = psys::cp1251_to_utf8(dir.read("SCHET.DAT"));
    EXPECT_NE(rep.find(" 2 connections share cells with other nets and are not counted as routed (CORBETH.LOG "
                       "names them)."),
              std::string::npos)
        << rep;
    EXPECT_NE(rep.find("  РАЗВЕДЕНО ЦЕПЕЙ :     1"), std::string::npos) << rep;
    EXPECT_NE(rep.find("  НЕ РАЗВЕДЕНО ЦЕПЕЙ :     2"), std::string::npos) << rep;
    EXPECT_NE(rep.find("   РАЗВОДКА =    33.33 %"), std::string::npos) << rep;
    std::string err;
    const routetools::CheckReport r = routetools::check(dir.path, err);
    EXPECT_EQ(r.traces, 3);
    EXPECT_EQ(r.failed, 2);
    EXPECT_FALSE(dir.exists("S0002.I"));
  }
}

// A board drawing without the task's pins: the first net's straight way runs
// over the second net's pin, which still blocks it.
TEST(RunShorts, PinsMissingFromTheDrawingStillBlock) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    rtest::TempDir dir;
    ASSERT_EQ(routetools::author("board 60 40\nstep 1 1\nlayers N\nmode " + std::to_string(mode) +
                                     "\nnet 0.3 5 10 50 10\nnet 0.3 25 10 25 30\n",
                                 dir.path),
              "");
    const std::vector<std::vector<PointSlot>> none;
    ASSERT_TRUE(write_drawing(dir.file("RIS.I"), none));
    ASSERT_TRUE(write_drawing(dir.file("RIS2.I"), none));
    RunOptions o;
    o.dir = dir.path;
    EXPECT_EQ(rtmain(o), 0);
    std::string err;
    const routetools::CheckReport r = routetools::check(dir.path, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(r.violations, 0) << routetools::format(r);
    EXPECT_EQ(r.nets_connected, 2) << routetools::format(r);
  }
}
