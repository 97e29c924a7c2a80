/*
 * Checks the conversion between board coordinates and grid cells, and the grid of 16-bit cells
 * that is kept in tiles and paged to a scratch file. The paging tests open a grid in a temporary
 * folder with a chosen tile size and number of resident tiles, then drive it through mput and
 * mget. They judge it by the values that come back and by the window's read and write counters.
 * Cells are numbered from 1 in both directions, and failures arrive as RouterStop exceptions.
 */
#include <gtest/gtest.h>

#include <random>

#include "router/context.h"
#include "router/run.h"
#include "run_util.h"

using namespace corbeth;

// Cell 1 is centred on coordinate 0, and the change to the next cell comes slightly before the
// half step: at step 5, 2.48 is still in cell 1 and 2.485 is in cell 2. A huge coordinate gives
// INT32_MAX instead of overflowing the conversion.
TEST(GridCells, CoordinateToCellInSinglePrecision) {
  struct Case { float v, s; int cell; };
  const Case cases[] = {
      {0.0f, 5.0f, 1}, {2.48f, 5.0f, 1}, {2.485f, 5.0f, 2}, {12.5f, 5.0f, 4},
      {250.0f, 5.0f, 51}, {200.0f, 5.0f, 41}, {-10.0f, 5.0f, 0}, {1.0e30f, 1.0f, INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_of(c.v, c.s), c.cell) << c.v << " step " << c.s;
  EXPECT_FLOAT_EQ(coord_of(4, 5.0f), 15.0f);
}

TEST(GridCells, NarrowingIsChecked) {
  EXPECT_EQ(to_i16(32767, "x"), 32767);
  EXPECT_THROW(to_i16(32768, "x"), RouterStop);
  EXPECT_THROW(to_i16(-32769, "x"), RouterStop);
}

namespace {

// The window settings must be in place before mopen, which lays out the tiles from them. The
// folder is declared before the context, so it is destroyed after it. A resident count of 0 leaves
// the number to the grid, which keeps every tile in memory at the sizes used here.
struct GridFixture {
  rtest::TempDir dir;
  RouterContext ctx;
  GridFixture(int wx, int wy, int nx, int ny, int resident = 0) {
    ctx.dir = dir.path;
    ctx.win.cfg_x = wx;
    ctx.win.cfg_y = wy;
    ctx.win.cfg_resident = resident;
    ctx.mopen(nx, ny);
  }
};

} // namespace

TEST(GridPaging, ScatteredRoundTripOnThreeByThreeTiles) {
 for (int resident : {1, 2, 4, 0}) {
  SCOPED_TRACE(resident);
  GridFixture g(8, 6, 24, 18, resident); // 3 x 3 tiles
  EXPECT_EQ(g.ctx.win.ntiles, 9);
  std::vector<std::int16_t> ref(24 * 18);
  for (int iy = 1; iy <= 18; ++iy)
    for (int ix = 1; ix <= 24; ++ix) {
      // With iy at most 18 the value differs for each cell, so a read from the wrong cell or tile
      // shows up.
      auto v = static_cast<std::int16_t>(ix * 100 + iy);
      g.ctx.mput(ix, iy, v);
      ref[(iy - 1) * 24 + ix - 1] = v;
    }
  // The fixed seed repeats the same mix of reads and writes for each resident count; ref holds
  // what the grid should contain.
  std::mt19937 rng(7);
  for (int k = 0; k < 4000; ++k) {
    int ix = 1 + static_cast<int>(rng() % 24), iy = 1 + static_cast<int>(rng() % 18);
    if (rng() % 2) {
      auto v = static_cast<std::int16_t>(rng() % 30000);
      g.ctx.mput(ix, iy, v);
      ref[(iy - 1) * 24 + ix - 1] = v;
    } else {
      ASSERT_EQ(g.ctx.mget(ix, iy), ref[(iy - 1) * 24 + ix - 1]) << ix << "," << iy;
    }
  }
  for (int iy = 18; iy >= 1; --iy)
    for (int ix = 24; ix >= 1; --ix) ASSERT_EQ(g.ctx.mget(ix, iy), ref[(iy - 1) * 24 + ix - 1]);
  if (resident == 0)
    EXPECT_LE(g.ctx.win.reads, 8); // all nine stay in memory: each is read at most once
  else
    EXPECT_GT(g.ctx.win.reads, 9);
  g.ctx.mclose_delete();
  EXPECT_FALSE(g.dir.exists("VESKM1.SCR"));
 }
}

// Alternating between two tiles: the single window of old writes and reads a
// tile on every access; with a few tiles resident both stay in memory.
TEST(GridPaging, ClassicWindowAlternatesAcrossTileBoundary) {
  for (int resident : {1, 0}) {
    SCOPED_TRACE(resident);
    GridFixture g(kClassicWindowX, kClassicWindowY, 1000, 700, resident); // 2 x 2 tiles
    EXPECT_EQ(g.ctx.win.tile_x, 800);
    EXPECT_EQ(g.ctx.win.ntiles, 4);
    // A tile never written reads back as zeros.
    EXPECT_EQ(g.ctx.mget(801, 621), 0);
    // This leaves the right-hand tile as the last one used. With one resident tile, each of the 20
    // writes in the loop then changes tile, costing one write-out and one read.
    g.ctx.mput(801, 5, 1);
    long reads = g.ctx.win.reads, writes = g.ctx.win.writes;
    for (int k = 0; k < 10; ++k) {
      g.ctx.mput(800, 5, static_cast<std::int16_t>(k));
      g.ctx.mput(801, 5, static_cast<std::int16_t>(100 + k));
    }
    EXPECT_EQ(g.ctx.win.reads - reads, resident == 1 ? 20 : 0);
    EXPECT_EQ(g.ctx.win.writes - writes, resident == 1 ? 20 : 0);
    EXPECT_EQ(g.ctx.mget(800, 5), 9);
    EXPECT_EQ(g.ctx.mget(801, 5), 109);
    // Five tiles' worth of accesses with four resident: the least recently
    // used goes out, and comes back with what was written into it.
    GridFixture h(8, 6, 40, 6, 4); // 5 tiles in a row
    for (int t = 0; t < 5; ++t) h.ctx.mput(8 * t + 1, 1, static_cast<std::int16_t>(t + 1));
    // Tile 0 went out when tile 4 came in. Reading it back pushes out tile 1, and so on, so under
    // least-recently-used order all five reads come from the file.
    for (int t = 0; t < 5; ++t) EXPECT_EQ(h.ctx.mget(8 * t + 1, 1), t + 1) << t;
  }
}

TEST(GridPaging, OneTileNeverPagesAndOutsideIsObstacle) {
  GridFixture g(kDefaultWindowX, kDefaultWindowY, 51, 41);
  EXPECT_EQ(g.ctx.win.ntiles, 1);
  // The scratch file has its full size from the start, two bytes for each cell.
  EXPECT_EQ(g.dir.read("VESKM1.SCR").size(), 51u * 41u * 2u);
  g.ctx.mput(51, 41, 5);
  g.ctx.mput(0, 1, 7);  // ignored
  g.ctx.mput(52, 1, 7); // ignored
  EXPECT_EQ(g.ctx.mget(51, 41), 5);
  EXPECT_EQ(g.ctx.mget(0, 1), kOutside);
  EXPECT_EQ(g.ctx.mget(1, 42), kOutside);
  EXPECT_EQ(g.ctx.win.reads, 0);
}

TEST(GridPaging, FailuresEndTheRunCleanly) {
  {
    GridFixture g(8, 6, 24, 18, 1);
    // The write leaves a changed tile in the only resident slot, so reading column 20 must first
    // save it, and that save is made to fail.
    g.ctx.mput(1, 1, 1);
    g.ctx.win.fail_write_at = 1;
    try {
      g.ctx.mget(20, 1);
      FAIL() << "a failed tile write must stop the run";
    } catch (const RouterStop& e) {
      EXPECT_EQ(e.exit_code, 3);
      EXPECT_NE(std::string(e.what()).find("/M1CG/"), std::string::npos);
    }
  }
  {
    GridFixture g(8, 6, 18, 24); // NY >= NX: the other wording
    g.ctx.win.fail_read_at = 1;
    try {
      g.ctx.mget(1, 20);
      FAIL() << "a failed tile read must stop the run";
    } catch (const RouterStop& e) {
      EXPECT_NE(std::string(e.what()).find("/M1CV/"), std::string::npos);
    }
  }
  {
    rtest::TempDir dir;
    RouterContext ctx;
    ctx.dir = dir.path + "/missing-folder";
    EXPECT_THROW(ctx.mopen(10, 10), RouterStop);
    EXPECT_THROW(ctx.mopen(0, 10), RouterStop);
    EXPECT_THROW(ctx.mopen(10, 40000), RouterStop);
  }
}
