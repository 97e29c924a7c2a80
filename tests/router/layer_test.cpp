#include <gtest/gtest.h>

#include "platform/sys/sys.h"
#include "router/run.h"
#include "run_util.h"

using namespace corbeth;

namespace {

struct LayerFixture {
  rtest::TempDir dir;
  RouterContext ctx;
  std::string burda;
  explicit LayerFixture(float p1) {
    ctx.dir = dir.path;
    ctx.rtprm(1) = p1;
    ctx.geo.sx = ctx.geo.sy = 1.0f;
    ctx.mopen(20, 20);
    for (int y = 1; y <= 20; ++y)
      for (int x = 1; x <= 20; ++x) ctx.mput(x, y, kFree);
    dir.write("Sloitr.dat", "y");
  }
  // A trace in the grid (its cells coded as the mode lays them) and in BURDA.DAT.
  void trace(const std::vector<std::pair<float, float>>& pts) {
    burda += psys::fortran_i(static_cast<long long>(pts.size()), 4) + "\r\n";
    std::string xs, ys;
    for (auto [x, y] : pts) {
      xs += psys::fortran_f(x, 8, 2);
      ys += psys::fortran_f(y, 8, 2);
    }
    burda += xs + psys::fortran_f(0.0, 8, 2) + "\r\n" + ys + "\r\n";
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
      int x1 = ctx.cell_x(pts[k].first), y1 = ctx.cell_y(pts[k].second);
      int x2 = ctx.cell_x(pts[k + 1].first), y2 = ctx.cell_y(pts[k + 1].second);
      bool horiz = y1 == y2;
      int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
      for (int i = 0; i <= n; ++i) {
        int cx = horiz ? std::min(x1, x2) + i : x1, cy = horiz ? y1 : std::min(y1, y2) + i;
        bool end = (cx == x1 && cy == y1) || (cx == x2 && cy == y2);
        std::int16_t code = ctx.mode() == 1 && !end ? (horiz ? kTraceH : kTraceV) : kObstacle;
        ctx.mput(cx, cy, code);
      }
    }
  }
  int split() {
    dir.write("BURDA.DAT", burda + "  -1\r\n");
    return laysw(ctx);
  }
  // Items of a layer drawing as (kind, pen, first x, first y).
  std::vector<std::tuple<int, int, float, float>> items(const std::string& name) {
    std::vector<std::vector<PointSlot>> recs;
    EXPECT_TRUE(read_drawing(dir.file(name), recs)) << name;
    std::vector<std::tuple<int, int, float, float>> out;
    for (const auto& r : recs) {
      std::size_t s = 0;
      for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].is_end()) {
          out.emplace_back(static_cast<int>(r[i - 1].x()), r[i - 1].y_int(), r[s].x(), r[s].y());
          EXPECT_FLOAT_EQ(r[i].y(), 0.0f);
          s = i + 1;
        }
    }
    return out;
  }
};

using Items = std::vector<std::tuple<int, int, float, float>>;

} // namespace

TEST(LayerSplit, ModeOneCrossingGoesToTwoLayers) {
  LayerFixture l(1.0f);
  l.trace({{1, 5}, {9, 5}}); // horizontal
  l.trace({{5, 1}, {5, 9}}); // vertical, laid later over the horizontal one
  l.trace({{1, 15}, {9, 15}}); // crosses nothing
  l.split();
  EXPECT_EQ(l.ctx.win.swap, nullptr); // the grid is discarded afterwards
  // The crossing cell carried the vertical trace; the horizontal walk marks it.
  // A one-segment trace is handed over twice: once with each end mark.
  EXPECT_EQ(l.items("SL1.I"), (Items{{0, 2, 1, 5}, {106, 2, 1, 5}, {0, 2, 1, 5}, {106, 2, 9, 5},
                                     {0, 2, 1, 15}, {106, 2, 1, 15}, {0, 2, 1, 15}, {106, 2, 9, 15}}));
  EXPECT_EQ(l.items("SL2.I"), (Items{{0, 4, 5, 1}, {106, 4, 5, 1}, {0, 4, 5, 1}, {106, 4, 5, 9}}));
  EXPECT_TRUE(l.items("SL3.I").empty());
  EXPECT_FALSE(l.dir.exists("SL4.I"));
}

// Where a restarted search's halves met on another net's trace, the trace
// runs straight on through a point of its polyline, and the crossing lies at
// the ends of its pieces, never inside one; the split took the pieces for
// ones that cross nothing and left them on the crossed trace's layer. Every
// layer is then checked for cells of two nets.
TEST(LayerSplit, ModeOneCrossingAtAPointOfTheTraceTakesBothPiecesAcross) {
  LayerFixture l(1.0f);
  l.ctx.split_nets = {1, 2, 3, 4};
  l.trace({{1, 5}, {9, 5}});         // net 1
  l.trace({{5, 1}, {5, 5}, {5, 6}}); // net 2, met at (5, 5): a one-cell piece beyond it
  EXPECT_EQ(l.split(), 0);
  EXPECT_EQ(l.items("SL1.I"), (Items{{0, 2, 1, 5}, {106, 2, 1, 5}, {0, 2, 1, 5}, {106, 2, 9, 5}}));
  EXPECT_EQ(l.items("SL2.I"), (Items{{0, 4, 5, 1}, {106, 4, 5, 1}, {0, 4, 5, 5}, {106, 4, 5, 6}}));
  EXPECT_TRUE(l.items("SL3.I").empty());

  // Pieces that no split can part (traces that overlap) are named.
  LayerFixture o(1.0f);
  o.ctx.split_nets = {3, 4};
  o.trace({{1, 10}, {6, 10}});
  o.trace({{4, 10}, {9, 10}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(o.split(), 3);
  const std::string log = testing::internal::GetCapturedStderr();
  for (const char* cell : {"(5, 11)", "(6, 11)", "(7, 11)"})
    EXPECT_NE(log.find(std::string("SL1.I: net 3 and net 4 share cell ") + cell + " on one layer."),
              std::string::npos)
        << log;
}

TEST(LayerSplit, ModeTwoChangesLayerWithAVia) {
  LayerFixture l(2.0f);
  l.trace({{1, 1}, {9, 1}, {9, 9}});
  l.trace({{12, 12}, {13, 12}, {13, 18}}); // first segment one step: no interior cell
  l.ctx.run.pass = 2;
  l.split();
  EXPECT_EQ(l.items("SL4.I"), (Items{{0, 2, 1, 1}, {106, 2, 1, 1}}));
  // The second trace starts on layer 2: the first non-zero class decides.
  EXPECT_EQ(l.items("SL5.I"), (Items{{102, 3, 9, 1}, {0, 4, 9, 1}, {106, 4, 9, 9},
                                     {0, 4, 12, 12}, {106, 4, 12, 12}, {0, 4, 13, 12},
                                     {106, 4, 13, 18}}));
  EXPECT_EQ(l.items("SL6.I"), (Items{{108, 6, 9, 1}}));
  EXPECT_EQ(l.ctx.mget(l.ctx.cell_x(5), l.ctx.cell_y(1)), kCrossMark);
}

TEST(LayerSplit, SwitchOffOrMissingWritesNothing) {
  for (const char* text : {"N", ""}) {
    LayerFixture l(2.0f);
    if (*text)
      l.dir.write("Sloitr.dat", text);
    else
      psys::delete_file(l.dir.file("Sloitr.dat"));
    l.trace({{1, 1}, {9, 1}});
    l.split();
    EXPECT_FALSE(l.dir.exists("SL1.I"));
    EXPECT_NE(l.ctx.win.swap, nullptr);
  }
}
