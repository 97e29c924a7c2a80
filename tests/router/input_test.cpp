#include <gtest/gtest.h>

#include "router/run.h"
#include "run_util.h"

using namespace corbeth;

TEST(InputGabar, FixedColumnsAndFreeForm) {
  struct Case { const char* line; bool ok; float x, y; };
  const Case cases[] = {
      {"  250.00  200.00", true, 250, 200},
      {"   25000   20000", true, 250, 200}, // two implied decimals
      {"250 200", true, 250, 200},          // words not in the columns: free form
      {"250.5,200", true, 250.5f, 200},
      {"  250.00  200.00   extra", true, 250, 200},
      {"250.00  200.00", true, 250, 200},   // decimal points off the columns: free form
      {" 250.00 200.00", true, 250, 200},
      {"abc", false, 0, 0},
      {"", true, 0, 0},                     // blank fields read as 0 (refused later)
  };
  for (const Case& c : cases) {
    float x = -1, y = -1;
    EXPECT_EQ(parse_gabar(c.line, x, y), c.ok) << c.line;
    if (c.ok) {
      EXPECT_FLOAT_EQ(x, c.x) << c.line;
      EXPECT_FLOAT_EQ(y, c.y) << c.line;
    }
  }
}

namespace {

void set_pins(PinList& pl, const std::vector<float>& v) {
  pl.npin = static_cast<std::int16_t>(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) pl.values[i] = v[i];
}

std::vector<float> pins_of(const PinList& pl) {
  return std::vector<float>(pl.values.begin(), pl.values.begin() + pl.npin);
}

} // namespace

TEST(InputPins, RepeatsDroppedAndChainOrder) {
  struct Case { const char* name; std::vector<float> in, out; };
  const Case cases[] = {
      {"nearest-neighbour chain", {0, 0, 10, 0, 1, 0, 11, 0, 0}, {0, 0, 1, 0, 10, 0, 11, 0, 0}},
      {"repeat within 0.001 dropped", {5, 5, 5.0005f, 5.0005f, 7}, {5, 5, 7}},
      {"tie keeps the earlier pin", {0, 0, 9, 9, 0, 2, 2, 0, 3}, {0, 0, 0, 2, 2, 0, 9, 9, 3}},
      {"repeat in the middle", {0, 0, 4, 0, 0, 0, 2, 0, 1}, {0, 0, 2, 0, 4, 0, 1}},
      {"two pins stay in order", {9, 9, 0, 0, 1}, {9, 9, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    PinList pl, sav;
    set_pins(pl, c.in);
    duppin(pl, sav);
    EXPECT_EQ(pins_of(pl), c.out) << c.name;
    EXPECT_EQ(pins_of(sav), c.out) << c.name;
  }
}

namespace {

struct TaskFixture {
  rtest::TempDir dir;
  RouterContext ctx;
  PassFiles f;
  explicit TaskFixture(const std::string& task) {
    ctx.dir = dir.path;
    dir.write("VESKD8.DAT", task);
    EXPECT_TRUE(f.task.open(dir.file("VESKD8.DAT")));
  }
};

const std::vector<float> kParams = {2, 0, 1, 1, 5, 20, 1, 1};

} // namespace

TEST(InputTask, HeaderNetsAndEnd) {
  TaskFixture t(rtest::task_text(kParams, {{1, 1, 5, 5, 0.3f}, {2, 2, 8, 8, 3, 3, 0.5f}}));
  opnnet(t.ctx, t.f, 1);
  EXPECT_FLOAT_EQ(t.ctx.rtprm(5), 5.0f);
  EXPECT_EQ(t.ctx.mode(), 2);
  EXPECT_FALSE(t.ctx.rtprm.single_pass());
  EXPECT_EQ(pins_of(t.ctx.pinlst), (std::vector<float>{1, 1, 5, 5, 0.3f}));
  EXPECT_EQ(t.ctx.run.net_counter, 1);
  g5(t.ctx, t.f);
  EXPECT_EQ(pins_of(t.ctx.pinlst), (std::vector<float>{2, 2, 3, 3, 8, 8, 0.5f}));
  g5(t.ctx, t.f);
  EXPECT_EQ(t.ctx.pinlst.npin, 1); // the end block
  // The output files of the pass were opened, REV.DAT has its header line.
  t.f.rev.close();
  t.f.badg.close();
  EXPECT_EQ(t.dir.read("REV.DAT"), "    2.00    0.00    1.00    1.00    5.00   20.00  1.0000  1.0000\r\n");
  EXPECT_EQ(t.dir.read("BAD.G"), "PERO,,14\r\n");
}

TEST(InputTask, OverflowingNetStops) {
  std::vector<float> big(501, 1.0f);
  for (int k : {1, 2}) { // the limit holds for the first net and for later ones
    std::vector<std::vector<float>> nets;
    if (k == 2) nets.push_back({1, 1, 2, 2, 0});
    nets.push_back(big);
    TaskFixture t(rtest::task_text(kParams, nets));
    try {
      opnnet(t.ctx, t.f, 1);
      if (k == 2) g5(t.ctx, t.f);
      FAIL() << "a net of 501 values must stop the run";
    } catch (const RouterStop& e) {
      EXPECT_STREQ(e.what(), "D8 OVERFLOW; /G5/ ID8>500");
    }
  }
}

TEST(InputTask, LaterPassReadsForwardToTheFailedNets) {
  std::vector<std::vector<float>> nets;
  for (int n = 1; n <= 8; ++n) nets.push_back({static_cast<float>(n), 0, static_cast<float>(n), 5, 0});
  TaskFixture t(rtest::task_text(kParams, nets));
  t.ctx.run.pass = 2;
  opnnet(t.ctx, t.f, 3); // first failed connection in net 3
  EXPECT_FLOAT_EQ(t.ctx.pinlst.pin(1), 3.0f);
  t.ctx.run.current.net = 7;
  g5(t.ctx, t.f);
  EXPECT_EQ(t.ctx.run.net_counter, 7);
  EXPECT_FLOAT_EQ(t.ctx.pinlst.pin(1), 7.0f);
}

TEST(InputTask, BrokenOrMissingInputsStop) {
  {
    TaskFixture t("    2.00\r\n       5\r\n    1.00    x.00\r\n");
    EXPECT_THROW(opnnet(t.ctx, t.f, 1), RouterStop); // steps 0
  }
  {
    TaskFixture t(rtest::task_text(kParams, {{1, 1, 5, 5, 0}}, false));
    opnnet(t.ctx, t.f, 1);
    EXPECT_THROW(g5(t.ctx, t.f), RouterStop); // task ends without its end block
  }
  {
    rtest::TempDir dir;
    dir.write("RIS.I", std::string("\x4B\x82", 2));
    dir.write("VESKD8.DAT", rtest::task_text(kParams, {}));
    RouterContext ctx;
    ctx.dir = dir.path;
    PassFiles f;
    try {
      opnbrd(ctx, f); // no gabar: no console to ask, so the run ends
      FAIL();
    } catch (const RouterStop& e) {
      EXPECT_NE(std::string(e.what()).find("gabar"), std::string::npos);
    }
    dir.write("gabar", "    0.00  100.00\r\n");
    PassFiles g;
    EXPECT_THROW(opnbrd(ctx, g), RouterStop);
    dir.write("gabar", "  250.00  200.00\r\n");
    PassFiles h;
    opnbrd(ctx, h);
    EXPECT_FLOAT_EQ(ctx.board_x, 250.0f);
  }
}

// The tree pick writes trace points over pins in `pin`; the finished net must
// still block every one of its own pins, or a cell left as tree mark 0 by a
// failed connection becomes a goal for the next net's wave.
TEST(InputTask, FinishedNetBlocksItsSavedPins) {
  TaskFixture t(rtest::task_text(kParams, {{1, 1, 5, 1, 9, 1, 9, 7, 0}, {2, 2, 4, 4, 0}}));
  t.ctx.win.cfg_x = t.ctx.win.cfg_y = 64;
  opnnet(t.ctx, t.f, 1);
  t.ctx.mopen(12, 10);
  for (int y = 1; y <= 10; ++y)
    for (int x = 1; x <= 12; ++x) t.ctx.mput(x, y, kFree);
  t.ctx.mput(t.ctx.cell_x(9), t.ctx.cell_y(1), kTreeCell); // left by a failed search
  t.ctx.pinlst.pin(5) = 5.0f; // the pick replaced pin 3 by a trace point
  t.ctx.pinlst.pin(6) = 3.0f;
  t.ctx.run.idx = 9;
  nxtnet(t.ctx, t.f);
  for (auto [x, y] : {std::pair{1, 1}, {5, 1}, {9, 1}, {9, 7}})
    EXPECT_EQ(t.ctx.mget(t.ctx.cell_x(x), t.ctx.cell_y(y)), kObstacle) << x << "," << y;
  EXPECT_FLOAT_EQ(t.ctx.pinlst.pin(1), 2.0f); // and the next net was read
}
