/*
 * Whole runs of the router are driven through its real entry point, with stub search steps in
 * place of the wave search, so the outcome of each connection follows from its coordinates. A test
 * authors the input files in its own temporary folder, calls the run and checks the exit code. It
 * then judges the result by the drawings, report and log left in that folder. The clock test at
 * the end needs no folder and checks only the elapsed-time arithmetic.
 */
#include <gtest/gtest.h>

#include "router/run.h"
#include "run_stub.h"
#include "run_util.h"

using namespace corbeth;

namespace {

// With p1 = 0 failed connections get a second pass; with p1 = 1 the first pass is final and its
// failures stay in BAD.I.
void author(const rtest::TempDir& dir, float p1, const std::vector<std::vector<float>>& nets,
            bool layers = false) {
  rtest::author_task(dir, p1, nets, layers);
}

int run(const rtest::TempDir& dir) {
  RunOptions o;
  o.dir = dir.path;
  o.steps = rtest::stub_steps();
  return rtmain(o);
}

// An unreadable drawing fails the test without ending it and may yield no records, so callers
// index with at(), which throws instead of reading out of bounds.
std::vector<std::vector<PointSlot>> drawing(const rtest::TempDir& dir, const std::string& name) {
  std::vector<std::vector<PointSlot>> r;
  EXPECT_TRUE(read_drawing(dir.file(name), r)) << name;
  return r;
}

// Each item closes with exactly one end slot, so counting end slots counts traces however many
// points they have.
int items(const std::vector<std::vector<PointSlot>>& recs) {
  int n = 0;
  for (const auto& r : recs)
    for (const auto& s : r) n += s.is_end();
  return n;
}

// The report is stored in code page 1251 and converted here so that the UTF-8 literals of the
// tests can match it.
std::string report(const rtest::TempDir& dir) { return psys::cp1251_to_utf8(dir.read("SCHET.DAT")); }

// MRAK.I, TRPOVT.DAT and BAD.I are left out because some finished runs keep them; each test checks
// those itself.
void expect_scratch_gone(const rtest::TempDir& dir) {
  for (const char* n : {"REV.DAT", "BURDA.DAT", "MRAK2.I", "VESKM1.SCR"})
    EXPECT_FALSE(dir.exists(n)) << n;
}

} // namespace

TEST(RunPasses, AllRoutedInOnePass) {
  rtest::TempDir dir;
  author(dir, 2.0f, {{10, 10, 30, 10, 0.5f}, {10, 20, 30, 40, 50, 40, 0.25f}});
  ASSERT_EQ(run(dir), 0);
  auto s1 = drawing(dir, "S0001.I");
  EXPECT_EQ(items(s1), 3);
  // Pen 4 on pass 1, the net's value as the width.
  const auto& r = s1.at(0);
  // A straight trace fills slots 0 and 1 with its points, so slot 2 is the attribute and slot 3
  // the end pair.
  EXPECT_EQ(r.at(2).y_int(), 4);
  EXPECT_FLOAT_EQ(r.at(3).y(), 0.5f);
  EXPECT_FALSE(dir.exists("S0002.I"));
  EXPECT_FALSE(dir.exists("BAD.I"));
  EXPECT_FALSE(dir.exists("BAD.G"));
  EXPECT_FALSE(dir.exists("TRPOVT.DAT"));
  EXPECT_FALSE(dir.exists("MRAK.I"));
  expect_scratch_gone(dir);
  std::string rep = report(dir);
  EXPECT_NE(rep.find("ВРЕМЯ ЗАП.МАТРИЦЫ="), std::string::npos);
  EXPECT_NE(rep.find("  ЧИСЛО ЦЕПЕЙ  =       2"), std::string::npos) << rep;
  EXPECT_NE(rep.find("  ЧИСЛО ТРАСС  =       3"), std::string::npos);
  EXPECT_NE(rep.find("  РАЗВЕДЕНО ЦЕПЕЙ :     2"), std::string::npos);
  EXPECT_NE(rep.find("   РАЗВОДКА =   100.00 %"), std::string::npos);
  // 20 + (20 + 20) + 20
  EXPECT_NE(rep.find("  ДЛИНА ТРАСС =       80.00"), std::string::npos) << rep;
  EXPECT_EQ(rep.find("РЕЗУЛЬТАТЫ"), std::string::npos);
}

TEST(RunPasses, FailuresGetASecondPass) {
  rtest::TempDir dir;
  author(dir, 0.0f, {{10, 10, 30, 10, 0}, {110, 20, 150, 20, 0}, {20, 30, 120, 30, 130, 30, 0}});
  ASSERT_EQ(run(dir), 0);
  EXPECT_EQ(items(drawing(dir, "S0001.I")), 2); // net 1, and net 3's second connection
  auto s2 = drawing(dir, "S0002.I");
  EXPECT_EQ(items(s2), 2); // the two failures, routed on pass 2 with pen 1
  EXPECT_EQ(s2.at(0).at(2).y_int(), 1);
  EXPECT_FALSE(dir.exists("S0003.I"));
  EXPECT_FALSE(dir.exists("BAD.I")); // the last pass failed nothing
  EXPECT_TRUE(dir.exists("MRAK.I"));
  EXPECT_TRUE(dir.exists("TRPOVT.DAT"));
  expect_scratch_gone(dir);
  std::string rep = report(dir);
  auto banner = rep.find("РЕЗУЛЬТАТЫ     S0001.I");
  auto second = rep.find("РЕЗУЛЬТАТЫ     S0002.I");
  ASSERT_NE(banner, std::string::npos) << rep;
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(banner, second);
  // Net 3 alone has one connection routed and one failed on pass 1, hence one partly routed net.
  EXPECT_NE(rep.find("  РАЗВЕДЕНО ЧАСТИЧНО :     1"), std::string::npos) << rep;
}

TEST(RunPasses, SinglePassKeepsItsFailures) {
  rtest::TempDir dir;
  author(dir, 1.0f, {{10, 10, 30, 10, 0}, {110, 20, 150, 20, 0}});
  ASSERT_EQ(run(dir), 0);
  EXPECT_EQ(items(drawing(dir, "S0001.I")), 1);
  auto bad = drawing(dir, "BAD.I");
  ASSERT_EQ(items(bad), 1); // written once
  EXPECT_FLOAT_EQ(bad.at(0).at(0).x(), 110.0f);
  EXPECT_EQ(bad.at(0).at(2).y_int(), 2);
  // The whole text is compared, so the zero-padded coordinates, the CRLF line ends and the closing
  // marks are all fixed by this test.
  EXPECT_EQ(dir.read("BAD.G"), "PERO,,14\r\nLOM :\r\n0110.00,0020.00,:\r\n0150.00,0020.00;;\r\nEND;\r\n");
  EXPECT_FALSE(dir.exists("TRPOVT.DAT"));
  EXPECT_FALSE(dir.exists("S0002.I"));
  expect_scratch_gone(dir);
  std::string rep = report(dir);
  EXPECT_NE(rep.find("  НЕ РАЗВЕДЕНО ЦЕПЕЙ :     1"), std::string::npos) << rep;
  EXPECT_NE(rep.find("   РАЗВОДКА =    50.00 %"), std::string::npos) << rep;
}

TEST(RunPasses, TaskWithoutNetsAndSinglePinNets) {
  {
    // Nothing to route is no result: an empty result drawing would read as
    // a routed board.
    rtest::TempDir dir;
    author(dir, 2.0f, {});
    ASSERT_EQ(run(dir), 2);
    EXPECT_FALSE(dir.exists("S0001.I"));
    EXPECT_FALSE(dir.exists("BAD.I"));
    EXPECT_FALSE(dir.exists("BAD.G"));
    expect_scratch_gone(dir);
    EXPECT_NE(dir.read("CORBETH.LOG").find("VESKD8.DAT holds no net: there is nothing to route."), std::string::npos);
    EXPECT_EQ(report(dir).find("РАЗВОДКА"), std::string::npos);
  }
  {
    rtest::TempDir dir; // a net whose pins coincide is skipped, the next is routed
    // The task file holds two decimals, so 5.0005 is written as 5.00 and both pins become the same
    // point.
    author(dir, 2.0f, {{5, 5, 5.0005f, 5.0005f, 0}, {10, 10, 30, 10, 0}});
    ASSERT_EQ(run(dir), 0);
    EXPECT_EQ(items(drawing(dir, "S0001.I")), 1);
    EXPECT_NE(dir.read("CORBETH.LOG").find("Net 1 has fewer than two distinct pins"), std::string::npos);
  }
}

TEST(RunPasses, StopsExitNonZeroAndLeaveTheMessage) {
  rtest::TempDir dir;
  // 501 values are one more than the limit of 500, and the valid net before them means the stop
  // comes after routing has begun.
  author(dir, 2.0f, {{10, 10, 30, 10, 0}, std::vector<float>(501, 1.0f)});
  EXPECT_NE(run(dir), 0);
  EXPECT_NE(dir.read("CORBETH.LOG").find("D8 OVERFLOW; /G5/ ID8>500"), std::string::npos);
  EXPECT_NE(report(dir).find("D8 OVERFLOW"), std::string::npos);
  expect_scratch_gone(dir);
  rtest::TempDir dir2;
  author(dir2, 2.0f, {{10, 10, 30, 10, 0}});
  // Deleted after authoring, so that it is the only missing input and the log must name it.
  psys::delete_file(dir2.file("gabar"));
  EXPECT_NE(run(dir2), 0);
  EXPECT_NE(dir2.read("CORBETH.LOG").find("gabar"), std::string::npos);
}

TEST(RunClock, ElapsedTimeAcrossMidnightIsNotNegative) {
  EXPECT_EQ(elapsed_hundredths(100, 350), 250);
  // A day has 8640000 hundredths: 10 remain before midnight and 20 follow, giving 30.
  EXPECT_EQ(elapsed_hundredths(8639990, 20), 30); // 23:59:59.90 to 00:00:00.20
}
