/*
 * Checks the stage that turns a net's finished connections into result files. Polylines are pushed
 * into the trace buffer in the context, g4_xyz drains them into the trace list, the failure
 * records and two drawing buffers, and the files are then read back and compared. Drawing items
 * stay in memory until flmrak or flush_bad writes them, so a test flushes first, then closes, then
 * reads. One test goes on to respas, which makes the pass's result drawing from the closed files.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "router/run.h"
#include "run_util.h"

using namespace corbeth;

TEST(OutputBadG, PointLinesTruncateToTwoDecimals) {
  EXPECT_EQ(crdchr(12.345f, 7.0f, 1), "0012.34,0007.00,:");
  EXPECT_EQ(crdchr(12.345f, 7.0f, 0), "0012.34,0007.00;;");
  EXPECT_EQ(crdchr(9999.99f, 0.0f, 0), "9999.99,0000.00;;");
  // Values that do not fit the seven characters are marked, never garbled.
  EXPECT_EQ(crdchr(-1.0f, 10000.0f, 0), "****.**,****.**;;");
  EXPECT_EQ(result_name(1), "S0001.I");
  EXPECT_EQ(result_name(12), "S0012.I");
  // Codes 12 and 9 come back 8 lower, while 3 is returned unchanged.
  EXPECT_EQ(atrcod_pen(12), 4);
  EXPECT_EQ(atrcod_pen(9), 1);
  EXPECT_EQ(atrcod_pen(3), 3);
}

namespace {

struct NetFixture {
  rtest::TempDir dir;
  RouterContext ctx;
  PassFiles f;
  NetFixture() {
    ctx.dir = dir.path;
    ctx.geo.sx = ctx.geo.sy = 1.0f;
    EXPECT_TRUE(f.mrak.open(dir.file("MRAK.I")));
    EXPECT_TRUE(f.bad.open(dir.file("BAD.I")));
    EXPECT_TRUE(f.rev.open(dir.file("REV.DAT")));
    EXPECT_TRUE(f.badg.open(dir.file("BAD.G")));
    EXPECT_TRUE(f.burda.open(dir.file("BURDA.DAT")));
    // npin counts values, not pins: three x, y pairs and then the trace width 0.4, which makes
    // seven.
    ctx.pinlst.npin = 7;
    const float pins[7] = {0, 0, 10, 0, 20, 5, 0.4f};
    for (int i = 0; i < 7; ++i) ctx.pinsav.values[i] = ctx.pinlst.values[i] = pins[i];
    ctx.pinsav.npin = 7;
  }
  // Appends one connection as g4_xyz expects it: the points, a zero slot, then an end slot with
  // kEndX in x. The sign of end_y tells the outcome, and a negative value means that the
  // connection failed.
  void record(std::vector<std::pair<float, float>> pts, float end_y) {
    for (auto [x, y] : pts) ctx.search.trbuf.push(x, y);
    ctx.search.trbuf.push(0, 0);
    ctx.search.trbuf.push(kEndX, end_y);
  }
  void close() {
    f.mrak.close();
    f.bad.close();
    f.rev.close();
    f.badg.close();
    f.burda.close();
  }
};

} // namespace

TEST(OutputNet, ResultOfTheNetAndItsFiles) {
  struct Case { std::vector<float> ends; int result; };
  // Two laid connections give 12 and two failed ones 11. A single failure beside laid ones gives
  // 5.
  const Case cases[] = {{{1.0f, 1.0f}, 12}, {{-6.0f, -3.0f}, 11}, {{1.0f, 1.0f, -5.0f}, 5}};
  for (const Case& c : cases) {
    NetFixture n;
    for (float e : c.ends) n.record({{0, 0}, {10, 0}}, e);
    g4_xyz(n.ctx, n.f);
    EXPECT_EQ(n.ctx.run.net_result, c.result);
    EXPECT_EQ(n.ctx.search.trbuf.n, 0);
  }
}

TEST(OutputNet, TraceListLengthAndDrawingItems) {
  NetFixture n;
  n.record({{0, 0}, {10, 0}, {10, 5}}, 12.0f);
  n.record({{4, 4}, {4, 4}}, kEndX); // both ends in one cell
  n.record({{20, 5}, {0, 0}}, -6.0f);
  g4_xyz(n.ctx, n.f);
  flmrak(n.ctx, n.f);
  n.close();
  // A block is the point count, the x values followed by the width, then the y values. The failed
  // third connection has no block here and appears only in REV.DAT.
  EXPECT_EQ(n.dir.read("BURDA.DAT"),
            "   3\r\n    0.00   10.00   10.00    0.40\r\n    0.00    0.00    5.00\r\n"
            "   2\r\n    4.00    4.00    0.40\r\n    4.00    4.00\r\n");
  // 15 for the trace, 0 for the one-cell trace, sqrt(425) for the failure.
  EXPECT_NEAR(n.ctx.run.total_length, 15.0f + std::sqrt(425.0f), 1e-4);
  std::vector<std::vector<PointSlot>> m;
  ASSERT_TRUE(read_drawing(n.dir.file("MRAK.I"), m));
  ASSERT_EQ(m.size(), 1u);
  // An item takes its points plus two slots, one for kind and pen and one for the end, so the
  // traces use 5 + 4 = 9. Slot 4 ends the first item, slot 7 holds the second one's pen and slot 8
  // ends it.
  ASSERT_EQ(m[0].size(), 9u);
  EXPECT_FLOAT_EQ(m[0][4].y(), 0.4f); // width V
  EXPECT_FLOAT_EQ(m[0][8].y(), 0.0f); // one-cell trace: width 0
  EXPECT_EQ(m[0][7].y_int(), 4);
  // Pass 1: the failure's pair index is the net's polyline count.
  EXPECT_EQ(n.dir.read("REV.DAT"),
            "       5       1       3\r\n   20.00    5.00    0.00    0.00 9999.00\r\n");
}

TEST(OutputNet, LaterPassFailureKeepsThePairItWasRouting) {
  NetFixture n;
  n.ctx.run.pass = 2;
  n.ctx.run.current.net = 4;
  // The net's connections routed pairs 2 and 1; the pick may have put either
  // pin first, and the records are written only after the last connection.
  n.ctx.run.net_connections = 2;
  n.ctx.run.net_pairs[0] = 2;
  n.ctx.run.net_pairs[1] = 1;
  // run.pair holds only the last pair. Were it used for both records, the first failure would be
  // written with 1 instead of 2.
  n.ctx.run.pair = 1;
  n.record({{10, 0}, {20, 5}}, -6.0f);
  n.record({{10, 0}, {0, 0}}, -6.0f);
  g4_xyz(n.ctx, n.f);
  n.close();
  EXPECT_EQ(n.dir.read("REV.DAT"),
            "       5       4       2\r\n   10.00    0.00   20.00    5.00 9999.00\r\n"
            "       5       4       1\r\n   10.00    0.00    0.00    0.00 9999.00\r\n");
  std::vector<std::vector<PointSlot>> bad;
  ASSERT_TRUE(read_drawing(n.dir.file("BAD.I"), bad));
  EXPECT_TRUE(bad.empty()); // still in the buffer
  // Two failures of two points plus two slots each. Without flush_bad they never reach BAD.I, even
  // though the file is closed.
  EXPECT_EQ(n.ctx.badbuf.n, 8);
}

TEST(OutputNet, BuffersWriteOutBeforeTheyOverflow) {
  NetFixture n;
  // 200 nets of one 3-point trace each (5 slots a record).
  for (int k = 0; k < 200; ++k) {
    n.record({{0, 0}, {10, 0}, {10, 5}}, 3.0f);
    g4_xyz(n.ctx, n.f);
  }
  // 150 failures: BAD.I buffer of 128 connections is written when full.
  for (int k = 0; k < 150; ++k) {
    n.record({{20, 5}, {0, 0}}, -6.0f);
    g4_xyz(n.ctx, n.f);
  }
  flmrak(n.ctx, n.f);
  flush_bad(n.ctx, n.f);
  n.close();
  std::vector<std::vector<PointSlot>> m, bad;
  ASSERT_TRUE(read_drawing(n.dir.file("MRAK.I"), m));
  int total = 0;
  for (const auto& r : m) {
    ASSERT_LE(r.size(), 512u);
    // An item may not be split between records, so a record must finish on an end slot.
    ASSERT_TRUE(r.back().is_end());
    total += static_cast<int>(r.size());
  }
  EXPECT_EQ(total, 1000);
  ASSERT_TRUE(read_drawing(n.dir.file("BAD.I"), bad));
  ASSERT_EQ(bad.size(), 2u);
  // A failure takes 4 slots, so 128 of them fill 512. The other 22 make the 88 slots that
  // flush_bad writes.
  EXPECT_EQ(bad[0].size(), 512u);
  EXPECT_EQ(bad[1].size(), 88u);
}

TEST(OutputNet, ItemLongerThanTheBufferReachesTheResultDrawing) {
  NetFixture n;
  std::vector<std::pair<float, float>> pts;
  // Points come in equal pairs: (0,0), (0,0), (2,1), (2,1) and so on. The 602 slots expected below
  // show that repeated points are kept.
  for (int k = 0; k < 600; ++k) pts.emplace_back(static_cast<float>(k % 2 ? k - 1 : k), static_cast<float>(k / 2));
  n.record(pts, 600.0f);
  g4_xyz(n.ctx, n.f);
  flmrak(n.ctx, n.f);
  // The parameter line and a one-value record are written by hand for respas to carry into
  // TRPOVT.DAT. The record names no net or pair, and both come out as 0.
  n.f.rev.line("    2.00    0.00    1.00    1.00    5.00   20.00  1.0000  1.0000");
  n.f.rev.line("       1");
  n.f.rev.line(" 9888.00");
  n.close();
  respas(n.ctx, n.f);
  std::vector<std::vector<PointSlot>> s1;
  ASSERT_TRUE(read_drawing(n.dir.file("S0001.I"), s1));
  ASSERT_EQ(s1.size(), 1u);
  EXPECT_EQ(s1[0].size(), 602u);
  EXPECT_EQ(n.dir.read("MRAK2.I"), n.dir.read("S0001.I"));
  EXPECT_EQ(n.dir.read("TRPOVT.DAT"),
            "    2.00    0.00    1.00    1.00    5.00   20.00  1.0000  1.0000\r\n"
            "       1       0       0\r\n 9888.00\r\n");
}
