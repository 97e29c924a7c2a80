/*
 * Checks how a board drawing becomes the routing grid. Items are written to RIS.I, grdbld reads
 * them through the open board file and marks obstacle cells, and the grid is compared as text or
 * cell by cell. Other tests call the segment clipper directly, or feed in damaged and oversized
 * drawings that must end in RouterStop. The board size and step have to be in the context before
 * grdbld runs, since the grid's size is worked out from them.
 */
#include <gtest/gtest.h>

#include "router/run.h"
#include "run_util.h"

using namespace corbeth;

namespace {

// Builds a 16 x 12 grid (board 15 x 11, step 1) from one record of items;
// `chords` receives the curve chords drawn, `limit` caps them.
std::string raster(const std::vector<PointSlot>& rec, float bx = 15.0f, float by = 11.0f,
                   long* chords = nullptr, long limit = kMaxDrawingChords) {
  rtest::TempDir dir;
  // An empty item list gives a drawing with no records, not one with an empty record.
  std::vector<std::vector<PointSlot>> recs;
  if (!rec.empty()) recs.push_back(rec);
  EXPECT_TRUE(write_drawing(dir.file("RIS.I"), recs));
  RouterContext ctx;
  ctx.dir = dir.path;
  ctx.geo.sx = ctx.geo.sy = 1.0f;
  ctx.board_x = bx;
  ctx.board_y = by;
  // The limit is set before the build because grdbld counts chords as it draws and stops once
  // there are too many.
  ctx.max_curve_chords = limit;
  PassFiles f;
  EXPECT_TRUE(f.board.open(dir.file("RIS.I")));
  grdbld(ctx, f);
  // Reached only when the build succeeds. If grdbld throws, the caller's count keeps its old
  // value.
  if (chords) *chords = ctx.curve_chords;
  std::string s = rtest::ascii(ctx);
  // The text is taken first because it is read from the grid that this call gives up.
  ctx.mclose_delete();
  return s;
}

// Makes the slots of a single item. Results can be joined end to end, since a record may hold
// several items.
std::vector<PointSlot> item(const std::vector<std::pair<float, float>>& pts, float kind,
                            std::int32_t pen = 1) {
  std::vector<PointSlot> r;
  rtest::add_item(r, pts, kind, pen);
  return r;
}

} // namespace

TEST(Raster, EmptyBoardAndGridSize) {
  rtest::TempDir dir;
  ASSERT_TRUE(write_drawing(dir.file("RIS.I"), {}));
  RouterContext ctx;
  ctx.dir = dir.path;
  ctx.geo.sx = ctx.geo.sy = 5.0f;
  ctx.board_x = 250.0f;
  ctx.board_y = 200.0f;
  PassFiles f;
  ASSERT_TRUE(f.board.open(dir.file("RIS.I")));
  grdbld(ctx, f);
  // Both edges get a cell: 250 / 5 + 1 = 51 columns and 200 / 5 + 1 = 41 rows.
  EXPECT_EQ(ctx.geo.nx, 51);
  EXPECT_EQ(ctx.geo.ny, 41);
  EXPECT_FLOAT_EQ(ctx.geo.xmax, 250.0f);
  EXPECT_FLOAT_EQ(ctx.geo.ymax, 200.0f);
  // The build replaces the board's width with the column count, so board_x no longer holds 250
  // units after grdbld.
  EXPECT_FLOAT_EQ(ctx.board_x, 51.0f);
  for (int iy = 1; iy <= 41; ++iy)
    for (int ix = 1; ix <= 51; ++ix) ASSERT_EQ(ctx.mget(ix, iy), kFree);
}

// Each item kind on a 16 x 12 grid of step 1; top row is the largest y.
TEST(Raster, ObstacleCellsOfEveryItemKind) {
  // Takes its first list by value, so the second can be appended to the copy and both items land
  // in one record.
  auto join = [](std::vector<PointSlot> a, const std::vector<PointSlot>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case { const char* name; std::vector<PointSlot> rec; const char* art; };
  const Case cases[] = {
      {"segment", item({{1, 1}, {13, 6}}, 0),
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "............##..\n"
       "..........##....\n"
       ".......###......\n"
       ".....##.........\n"
       "...##...........\n"
       ".##.............\n"
       "................\n"},
      {"open polyline", item({{2, 2}, {12, 2}, {12, 9}}, 0),
       "................\n"
       "................\n"
       "............#...\n"
       "............#...\n"
       "............#...\n"
       "............#...\n"
       "............#...\n"
       "............#...\n"
       "............#...\n"
       "..###########...\n"
       "................\n"
       "................\n"},
      {"closed polyline (pen + 10) gets its closing edge", item({{2, 2}, {12, 2}, {12, 9}}, 0, 11),
       "................\n"
       "................\n"
       "............#...\n"
       "..........###...\n"
       ".........#..#...\n"
       ".......##...#...\n"
       "......#.....#...\n"
       ".....#......#...\n"
       "...##.......#...\n"
       "..###########...\n"
       "................\n"
       "................\n"},
      {"circle: outline only", item({{4, 0}, {0, 4}, {7, 5}}, 1),
       "................\n"
       "................\n"
       ".....#####......\n"
       "....##...##.....\n"
       "...##.....##....\n"
       "...#.......#....\n"
       "...#.......#....\n"
       "...#.......#....\n"
       "...##.....##....\n"
       "....##...##.....\n"
       ".....#####......\n"
       "................\n"},
      {"arc 0..90", item({{0, 90}, {4, 0}, {0, 4}, {7, 5}}, 2),
       "................\n"
       "................\n"
       ".......###......\n"
       ".........##.....\n"
       "..........##....\n"
       "...........#....\n"
       "...........#....\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"},
      {"ellipse", item({{6, 0}, {1, 3}, {7, 5}, {0, 0}}, 6),
       "................\n"
       "................\n"
       "................\n"
       "....#######.....\n"
       "..##.......##...\n"
       ".##.........##..\n"
       ".#...........#..\n"
       ".##.........##..\n"
       "..##.......##...\n"
       "....#######.....\n"
       "................\n"
       "................\n"},
      {"elliptic arc 180..0 runs on through 360", item({{6, 0}, {1, 3}, {7, 5}, {180, 0}}, 16),
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       ".#...........#..\n"
       ".##.........##..\n"
       "..##.......##...\n"
       "....#######.....\n"
       "................\n"
       "................\n"},
      {"contact marks its cell, kind 77 nothing", join(item({{3, 4}}, 100), item({{5, 5}}, 77)),
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "...#............\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"},
      {"clipped at the board, outside ignored",
       join(item({{-5, 5}, {20, 5}}, 0), item({{20, 20}, {30, 30}}, 0)),
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "################\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"},
      {"arc ending 20 degrees below its start marks nothing",
       item({{90, 70}, {4, 0}, {0, 4}, {7, 5}}, 2),
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"},
      {"arc ending 5 degrees below its start: one chord", item({{90, 85}, {4, 0}, {0, 4}, {7, 5}}, 2),
       "................\n"
       "................\n"
       ".......#........\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"},
  };
  // The loop uses EXPECT, so one wrong picture does not hide the cases after it, and the name
  // tells which item kind failed.
  for (const Case& c : cases) EXPECT_EQ(raster(c.rec), c.art) << c.name;
}

// clipsg moves the end points in place and returns 1 if part of the segment is visible, otherwise
// 0. The visible area runs from 0 to xmax and ymax.
TEST(Raster, ClipKeepsTheVisiblePart) {
  RouterContext ctx;
  ctx.geo.xmax = 10.0f;
  ctx.geo.ymax = 10.0f;
  float x1 = -5, y1 = 5, x2 = 15, y2 = 5;
  ASSERT_EQ(clipsg(ctx, x1, y1, x2, y2), 1);
  // Taking the minimum and maximum leaves clipsg free to swap the two ends.
  EXPECT_FLOAT_EQ(std::min(x1, x2), 0.0f);
  EXPECT_FLOAT_EQ(std::max(x1, x2), 10.0f);
  // This segment lies wholly to the right of x = 10, so nothing of it remains.
  float a1 = 11, b1 = -1, a2 = 20, b2 = 3;
  EXPECT_EQ(clipsg(ctx, a1, b1, a2, b2), 0);
  // The line enters at (0, 9.2) and leaves at about (1.33, 10), so both ends have to be moved.
  // Only the bounds are checked, not these exact points.
  float c1 = -2, d1 = 8, c2 = 8, d2 = 14; // corner cut
  ASSERT_EQ(clipsg(ctx, c1, d1, c2, d2), 1);
  EXPECT_LE(std::max(d1, d2), 10.0f);
  EXPECT_GE(std::min(c1, c2), 0.0f);
}

TEST(Raster, BrokenBoardDrawingsStopTheRun) {
  rtest::TempDir dir;
  // A point record that is cut short.
  std::string bytes = "\x4B";
  // The length is passed explicitly because the bytes contain a zero, which would otherwise end
  // the string early.
  bytes += std::string("\x02\x05\x00\x02", 4); // count 5
  bytes += std::string("\x08", 1) + std::string(8, '\0') + std::string("\x08", 1); // one pair only
  bytes += "\x82";
  dir.write("RIS.I", bytes);
  RouterContext ctx;
  ctx.dir = dir.path;
  ctx.geo.sx = ctx.geo.sy = 1.0f;
  ctx.board_x = ctx.board_y = 10.0f;
  PassFiles f;
  ASSERT_TRUE(f.board.open(dir.file("RIS.I")));
  EXPECT_THROW(grdbld(ctx, f), RouterStop);
  // A record of more points than the trace buffer holds is refused, not overrun.
  std::vector<PointSlot> big(1030);
  ASSERT_TRUE(write_drawing(dir.file("RIS.I"), {big}));
  // A fresh PassFiles opens the rewritten drawing, apart from the one whose read has just failed.
  PassFiles g;
  ASSERT_TRUE(g.board.open(dir.file("RIS.I")));
  EXPECT_THROW(grdbld(ctx, g), RouterStop);
  // The re-scan after the build removes the pass's files and stops.
  dir.write("REV.DAT", "x");
  PassFiles h;
  // REV.DAT is still open when opage is called, so opage has to deal with an open file before it
  // can remove it.
  ASSERT_TRUE(h.rev.open(dir.file("REV.DAT")));
  dir.write("RIS.I", bytes);
  try {
    opage(ctx, h);
    FAIL();
  } catch (const RouterStop& e) {
    // RouterStop is thrown for other failures too, so the text is checked to make sure that the
    // stop came from opage reading its input.
    EXPECT_NE(std::string(e.what()).find("/OPAGE/  ERROR INPUT"), std::string::npos);
  }
  EXPECT_FALSE(dir.exists("REV.DAT"));
}

// A damaged drawing's arcs spanning thousands of turns mark what one turn
// marks, with one turn's chords; a drawing of too many chords in all stops.
TEST(Raster, CurvesOfAbsurdSweep) {
  // An end angle of 1790000 degrees is about 4972 turns. Each damaged arc is paired with the full
  // circle or ellipse of the same size and centre, whose cells it must match.
  struct Case {
    const char* name;
    std::vector<PointSlot> absurd, one_turn;
  } cases[] = {
      {"circular arc", item({{0, 1790000}, {9, 0}, {0, 9}, {20, 15}}, 2.0f),
       item({{9, 0}, {0, 9}, {20, 15}}, 1.0f)},
      {"elliptic arc", item({{12, 0}, {1, 6}, {20, 15}, {0, 1790000}}, 16.0f),
       item({{12, 0}, {1, 6}, {20, 15}}, 6.0f)},
  };
  for (const Case& c : cases) {
    long absurd = 0, turn = 0;
    EXPECT_EQ(raster(c.absurd, 40, 30, &absurd), raster(c.one_turn, 40, 30, &turn)) << c.name;
    // Equal pictures alone would not show that the sweep was cut, as repeated turns mark the same
    // cells. The chord count shows it, with one chord allowed over a full turn.
    EXPECT_LE(absurd, turn + 1) << c.name;
    EXPECT_LE(turn, 42) << c.name;
  }
  std::vector<PointSlot> circles;
  // The centres are at x = 10, 18 and 26 with radius 4, so the circles lie wholly on the board and
  // no part is lost to clipping.
  for (int k = 0; k < 3; ++k) rtest::add_item(circles, {{4, 0}, {0, 4}, {10.0f + 8 * k, 15}}, 1.0f);
  long n = 0;
  try {
    // The limit covers the whole drawing: two circles take 82 chords and pass, and the third would
    // bring the total to 123. No circle exceeds 100 by itself.
    raster(circles, 40, 30, &n, 100);
    FAIL() << "three circles of 41 chords passed a limit of 100";
  } catch (const RouterStop& e) {
    EXPECT_NE(std::string(e.what()).find("RIS.I needs more than 100 curve chords"), std::string::npos) << e.what();
  }
}
