// Stops, refusals and the console log of whole runs: what a stopped or
// refused run leaves behind, and what it tells the user.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>

#include "router/run.h"
#include "run_stub.h"
#include "run_util.h"

using namespace corbeth;

namespace {

void author(const rtest::TempDir& dir, float p1, const std::vector<std::vector<float>>& nets,
            bool ris2 = true) {
  rtest::author_task(dir, p1, nets, false, ris2);
}

RunOptions stub_options(const rtest::TempDir& dir) {
  RunOptions o;
  o.dir = dir.path;
  o.steps = rtest::stub_steps();
  return o;
}

std::vector<std::string> log_lines(const rtest::TempDir& dir) {
  std::vector<std::string> out;
  std::istringstream in(dir.read("CORBETH.LOG"));
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Every file a stopped run must not leave: the swap file, the scratch files
// and the failure files of an unfinished pass.
void expect_stopped_clean(const rtest::TempDir& dir) {
  for (const char* n : {"VESKM1.SCR", "REV.DAT", "BURDA.DAT", "MRAK.I", "MRAK2.I", "BAD.G", "BAD.I"})
    EXPECT_FALSE(dir.exists(n)) << n;
}

int g_raise_at = 0;
void raising_pick(RouterContext& ctx) {
  if (ctx.run.connections == g_raise_at) std::raise(SIGTERM);
  rtest::stub_pick(ctx);
}

} // namespace

TEST(RunStops, EveryStopRemovesTheScratchFiles) {
  {
    SCOPED_TRACE("net record overflow in net 2, after net 1 was routed");
    rtest::TempDir dir;
    author(dir, 2.0f, {{10, 10, 30, 10, 0}, std::vector<float>(501, 1.0f)});
    EXPECT_EQ(rtmain(stub_options(dir)), 2);
    expect_stopped_clean(dir);
  }
  {
    SCOPED_TRACE("a stop signal during the pass");
    rtest::TempDir dir;
    author(dir, 2.0f, {{10, 10, 30, 10, 0}, {10, 20, 30, 20, 0}, {10, 30, 30, 30, 0}, {10, 40, 30, 40, 0}});
    RunOptions o = stub_options(dir);
    o.steps.pick = raising_pick;
    g_raise_at = 2;
    EXPECT_EQ(rtmain(o), 128 + SIGTERM);
    expect_stopped_clean(dir);
    EXPECT_TRUE(contains(dir.read("CORBETH.LOG"), "stopped by signal"));
    EXPECT_TRUE(contains(dir.read("SCHET.DAT"), "stopped by signal"));
    // The handler is gone again once the run has returned.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
  {
    SCOPED_TRACE("a failed connection already in BAD.I stays there");
    rtest::TempDir dir;
    std::vector<std::vector<float>> nets;
    for (int k = 0; k < 130; ++k) nets.push_back({110, 1.0f + k * 0.4f, 150, 1.0f + k * 0.4f, 0});
    nets.push_back(std::vector<float>(501, 1.0f));
    author(dir, 1.0f, nets);
    EXPECT_EQ(rtmain(stub_options(dir)), 2);
    std::vector<std::vector<PointSlot>> bad;
    ASSERT_TRUE(read_drawing(dir.file("BAD.I"), bad)); // 128 failures were written out
    ASSERT_FALSE(bad.empty());
    EXPECT_EQ(bad[0].size(), 512u);
    EXPECT_FALSE(dir.exists("MRAK.I"));
    EXPECT_FALSE(dir.exists("BAD.G"));
  }
}

TEST(RunStops, SwapFileNeedsTheSpace) {
  rtest::TempDir dir;
  author(dir, 2.0f, {{10, 10, 30, 10, 0}});
  RunOptions o = stub_options(dir);
  o.free_bytes = 4096; // the 201 x 61 grid needs 24 KiB
  EXPECT_EQ(rtmain(o), 3);
  const std::string log = dir.read("CORBETH.LOG");
  EXPECT_TRUE(contains(log, "needs a swap file VESKM1.SCR of 24 KiB, but the folder has only 4 KiB free")) << log;
  expect_stopped_clean(dir);
  EXPECT_FALSE(dir.exists("S0001.I"));
  o.free_bytes = 24 * 1024;
  EXPECT_EQ(rtmain(o), 0);
  EXPECT_TRUE(dir.exists("S0001.I"));
}

// A task cut short names the net where it ends, on every pass.
TEST(RunStops, CutTaskNamesTheNet) {
  std::vector<std::vector<float>> nets;
  for (int k = 0; k < 8; ++k) nets.push_back({10, 5.0f + 5 * k, 30, 5.0f + 5 * k, 0});
  const std::string whole = rtest::task_text({2, 0, 1, 1, 5, 20, 1, 1}, nets, false);
  struct Case {
    std::string task;
    const char* want;
  } cases[] = {
      {whole.substr(0, whole.rfind("       5\r\n") + 10), "VESKD8.DAT ends in net 8 without its end line"},
      {whole, "VESKD8.DAT ends in net 9 without its end line"},
  };
  for (const Case& c : cases) {
    rtest::TempDir dir;
    author(dir, 2.0f, {});
    dir.write("VESKD8.DAT", c.task);
    EXPECT_EQ(rtmain(stub_options(dir)), 2);
    EXPECT_TRUE(contains(dir.read("CORBETH.LOG"), c.want)) << dir.read("CORBETH.LOG");
    expect_stopped_clean(dir);
  }
}

TEST(RunStops, MissingSecondBoardEndsAfterTheFirstPass) {
  rtest::TempDir dir;
  author(dir, 0.0f, {{10, 10, 30, 10, 0}, {110, 20, 150, 20, 0}}, false);
  EXPECT_EQ(rtmain(stub_options(dir)), 0);
  const std::string rep = psys::cp1251_to_utf8(dir.read("SCHET.DAT"));
  EXPECT_FALSE(contains(rep, "РЕЗУЛЬТАТЫ")) << rep; // no pass 2 is announced
  EXPECT_TRUE(contains(rep, "RIS2.I is missing")) << rep;
  EXPECT_TRUE(contains(dir.read("CORBETH.LOG"), "RIS2.I is missing"));
  EXPECT_TRUE(dir.exists("S0001.I"));
  EXPECT_FALSE(dir.exists("S0002.I"));
  std::vector<std::vector<PointSlot>> bad;
  ASSERT_TRUE(read_drawing(dir.file("BAD.I"), bad)); // the failure is not lost
  EXPECT_EQ(bad.at(0).size(), 4u);
  EXPECT_TRUE(dir.exists("BAD.G"));
  for (const char* n : {"VESKM1.SCR", "REV.DAT", "BURDA.DAT", "MRAK2.I", "TRPOVT.DAT"})
    EXPECT_FALSE(dir.exists(n)) << n;
}

// Real searches: a pin off the board is named once, however often its
// connection is tried; no line of the log repeats.
TEST(RunLog, OffBoardPinIsNamedOnce) {
  rtest::TempDir dir;
  author(dir, 2.0f, {{10, 10, 30, 10, 0}, {20, 20, 250, 20, 40, 40, 0}, {10, 50, 30, 50, 0}});
  RunOptions o;
  o.dir = dir.path;
  EXPECT_EQ(rtmain(o), 0);
  const auto lines = log_lines(dir);
  int named = 0;
  for (const auto& l : lines) named += contains(l, "Net 2: the pin at (250.00, 20.00) lies outside the board");
  EXPECT_EQ(named, 1) << dir.read("CORBETH.LOG");
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

TEST(RunLog, RepeatedMessageIsWrittenOnceWithItsCount) {
  rtest::TempDir dir;
  RouterContext ctx;
  ctx.log_path = dir.file("CORBETH.LOG");
  for (int i = 0; i < 1000; ++i) ctx.say_repeated("same");
  ctx.say_repeated("other");
  EXPECT_EQ(dir.read("CORBETH.LOG"), ""); // nothing before the end of the pass
  ctx.flush_repeated();
  ctx.flush_repeated(); // counted once only
  EXPECT_EQ(dir.read("CORBETH.LOG"), "same   (1000 times)\r\nother\r\n");
}

TEST(RouteTools, HelpPrintsTheUsage) {
  const std::string start = ORV_START_DIR;
  for (const char* tool : {"routecheck", "routeauthor", "routedump"}) {
    SCOPED_TRACE(tool);
    if (!psys::file_exists(psys::join_path(start, tool))) GTEST_SKIP() << tool << " not built";
    rtest::TempDir dir;
    const std::string cmd = "cd '" + dir.path + "' && '" + psys::join_path(start, tool) + "' --help > out.txt 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(dir.read("out.txt").rfind(std::string("usage: ") + tool, 0), 0u) << dir.read("out.txt");
  }
}

// Connections longer than the cost ceiling lets a wave start: one line per
// run, whatever the passes, with their count, the longest and the reach of
// the parameters; routable connections keep their traces.
TEST(RunLog, ConnectionsBeyondReachAreCountedOnce) {
  rtest::TempDir dir;
  author(dir, 2.0f, {});
  dir.write("VESKD8.DAT", rtest::task_text({2, 0, 20, 1, 5, 20, 1, 1},
                                           {{5, 10, 58, 10, 0}, {5, 20, 62, 20, 0}, {10, 40, 30, 40, 0.5f}}));
  RunOptions o;
  o.dir = dir.path;
  EXPECT_EQ(rtmain(o), 0);
  const auto lines = log_lines(dir);
  int beyond = 0;
  for (const auto& l : lines) {
    beyond += contains(l, "beyond the wave's reach");
    EXPECT_FALSE(contains(l, "LF.GE.9990")) << l;
  }
  EXPECT_EQ(beyond, 1) << dir.read("CORBETH.LOG");
  // INT(20 * 49 + 1) = 981 still fits under 999, INT(20 * 50 + 1) does not.
  EXPECT_TRUE(contains(dir.read("CORBETH.LOG"),
                       "2 connections lie beyond the wave's reach and cannot start; the longest spans 57 cells "
                       "(net 2, from (5.00, 20.00) to (62.00, 20.00)). With distance weight 20.00 and step cost 1.00 "
                       "a connection can start up to about 50 cells"))
      << dir.read("CORBETH.LOG");
  std::vector<std::vector<PointSlot>> s1;
  ASSERT_TRUE(read_drawing(dir.file("S0001.I"), s1));
  ASSERT_EQ(s1.size(), 1u);
  EXPECT_FLOAT_EQ(s1[0][0].y(), 40.0f);
  std::vector<std::vector<PointSlot>> bad;
  ASSERT_TRUE(read_drawing(dir.file("BAD.I"), bad));
  EXPECT_EQ(bad.at(0).size(), 8u); // both still listed as failed
}
