// Single connections routed from end to end on small grids: the grid after
// routing and the polyline of the trace buffer, worked out by hand from the
// search rules (weights p3 = 1, p4 = 1, p5 = 2, p6 = 5 unless given).
#include <gtest/gtest.h>

#include "router/pick.h"
#include "router/restamp.h"
#include "router/search.h"
#include "router/traceback.h"
#include "search_fixture.h"

using stest::Board;
using stest::expect_points;
using stest::Points;

namespace {

const std::vector<std::string> kLCorridor = {
    "#######",
    "#b....#",
    "#####.#",
    "#####.#",
    "#####a#",
    "#######",
};

struct LCase {
  const char* name;
  int mode;
  std::vector<std::array<float, 2>> shift; // pin offsets of a, b
  std::vector<std::string> grid;
  Points poly;
};

} // namespace

// A forced corner: one point per corner; in mode 1 the straight cells keep the
// direction of the move (9991 right, 9994 down), corners and ends are 9999.
TEST(SearchGolden, CorridorWithOneCorner) {
  const std::vector<LCase> cases = {
      {"mode 1",
       1,
       {},
       {"#######", "##---##", "#####!#", "#####!#", "#######", "#######"},
       {{5, 1}, {5, 4}, {1, 4}}},
      {"mode 2",
       2,
       {},
       {"#######", "#######", "#######", "#######", "#######", "#######"},
       {{5, 1}, {5, 4}, {1, 4}}},
      // Pins off the grid points: the first run moves onto P1's line, the last
      // onto P2's, and the corner takes one coordinate from each.
      {"mode 2, pins off grid",
       2,
       {{0.2f, 0.3f}, {-0.1f, 0.4f}},
       {"#######", "#######", "#######", "#######", "#######", "#######"},
       {{5.2f, 1.3f}, {5.2f, 4.4f}, {0.9f, 4.4f}}},
  };
  for (const LCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board b(c.mode, kLCorridor);
    b.net({'a', 'b'}, c.shift);
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 0);
    EXPECT_EQ(b.rows(), c.grid);
    expect_points(b.record(1), c.poly, c.name);
    EXPECT_FLOAT_EQ(b.record_end(1), 6.0f); // six expansions
    EXPECT_EQ(b.ctx.search.trbuf.n, 5);
  }
}

// Scheme mode: the wave crosses a vertical trace. The crossing cell on the
// path takes the horizontal code; the crossed cells off the path get back
// their own codes, whichever way the crossing move went.
TEST(SearchGolden, CrossingInSchemeMode) {
  for (char wall : {'|', '!'}) {
    SCOPED_TRACE(wall);
    const std::string w(1, wall);
    const std::vector<std::string> grid = {
        "..." + w + "...", "..." + w + "...", ".b." + w + ".a.", "..." + w + "...", "..." + w + "...",
    };
    Board b(1, grid);
    b.net({'a', 'b'});
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 0);
    const std::vector<std::string> want = {
        "..." + w + "...", "..." + w + "...", ".#-+-#.", "..." + w + "...", "..." + w + "...",
    };
    // The crossed cell keeps the mark of two traces: no later move enters it.
    EXPECT_EQ(b.rows(), want);
    expect_points(b.record(1), {{5, 2}, {1, 2}}, "crossing");
    EXPECT_FLOAT_EQ(b.record_end(1), 10.0f);
  }
}

// A band cost that no wave value can hold: every crossing is refused, the
// front runs out, and the opened trace cells are the vertical trace again.
TEST(SearchGolden, RefusedCrossingsRestoreTheTrace) {
  const std::vector<std::string> grid = {
      "...|...", "...|...", ".b.|.a.", "...|...", "...|...",
  };
  Board b(1, grid, 1, 1, 2, 1000);
  b.net({'a', 'b'});
  testing::internal::CaptureStderr();
  corbeth::route_connection(b.ctx);
  b.ctx.flush_repeated(); // as at the end of the pass
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("LF.GE.9990"), std::string::npos);
  EXPECT_EQ(b.ctx.search.wavst.result, 6);
  EXPECT_EQ(b.ctx.run.wave_failures, 1);
  const std::vector<std::string> want = {
      "...|...", "...|...", ".#.|.#.", "...|...", "...|...",
  };
  EXPECT_EQ(b.rows(), want);
  expect_points(b.record(1), {{5, 2}, {1, 2}}, "failure record");
  EXPECT_FLOAT_EQ(b.record_end(1), -6.0f);
}

// Mode 0 runs diagonally; the ends are bent onto pins that lie off the grid
// points: each end leg gains a bend point that lies towards its neighbour.
TEST(SearchGolden, DiagonalWithBentEnds) {
  Board b(0, {
                 "......",
                 "....a.",
                 "......",
                 "......",
                 ".b....",
                 "......",
             });
  b.net({'a', 'b'}, {{0.3f, 0.0f}, {0.0f, 0.2f}});
  corbeth::route_connection(b.ctx);
  EXPECT_EQ(b.ctx.search.wavst.result, 0);
  const std::vector<std::string> want = {
      "......", "....#.", "...#..", "..#...", ".#....", "......",
  };
  EXPECT_EQ(b.rows(), want);
  expect_points(b.record(1), {{4.3f, 4.0f}, {4, 4}, {1.2f, 1.2f}, {1.0f, 1.2f}}, "diagonal");
  EXPECT_FLOAT_EQ(b.record_end(1), 2.0f);
}

// Both pins in one cell: no search; the two-point trace is put on the pins,
// in modes 1 and 2 with a jog when they differ in the other coordinate.
TEST(SearchGolden, BothEndsInOneCell) {
  struct Case {
    int mode;
    Points poly;
  };
  for (const Case& c : {Case{0, {{2.2f, 2.1f}, {1.8f, 1.9f}}},
                        Case{1, {{2.2f, 2.1f}, {2.2f, 1.9f}, {1.8f, 1.9f}}}}) {
    SCOPED_TRACE(c.mode);
    Board b(c.mode, {".....", ".....", "..ab.", ".....", "....."});
    // Both pins in cell (3, 3): at (2.2, 2.1) and (1.8, 1.9).
    b.net({'a', 'a'}, {{0.2f, 0.1f}, {-0.2f, -0.1f}});
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 2);
    EXPECT_EQ(b.rows(), (std::vector<std::string>{".....", ".....", "..#..", ".....", "....."}));
    expect_points(b.record(1), c.poly, "same cell");
    EXPECT_FLOAT_EQ(b.record_end(1), 99999.0f);
  }
}

// An end walled in on all four sides is refused before any search when the
// ends are more than two cells apart in both axes; two cells apart, the
// search runs and its front runs out.
TEST(SearchGolden, BoxedInEnd) {
  const std::vector<std::string> far = {
      ".........", ".........", "......a..", ".........", ".###.....",
      "#...#....", "#.b.#....", "#...#....", ".###.....",
  };
  std::vector<std::string> near = far;
  near[2] = "....a....";
  {
    Board b(2, far);
    b.net({'a', 'b'});
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 3);
    const std::vector<std::string> untouched = {
        ".........", ".........", ".........", ".........", ".###.....",
        "#...#....", "#...#....", "#...#....", ".###.....",
    };
    EXPECT_EQ(b.rows(), untouched);
    expect_points(b.record(1), {{6, 6}, {2, 2}}, "refused");
    EXPECT_FLOAT_EQ(b.record_end(1), -3.0f);
    EXPECT_EQ(b.ctx.search.stats.expansions, 0);
  }
  {
    Board b(2, near);
    b.net({'a', 'b'});
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 6);
    EXPECT_EQ(b.ctx.run.wave_failures, 1);
    const std::vector<std::string> want = {
        ".........", ".........", "....#....", ".........", ".###.....",
        "#...#....", "#.#.#....", "#...#....", ".###.....",
    };
    EXPECT_EQ(b.rows(), want);
    EXPECT_FLOAT_EQ(b.record_end(1), -6.0f);
  }
}

// A net of three pins routed as a tree (scheme mode). The second connection
// is aimed at the nearest point of the first trace, stops on the first tree
// cell it meets, keeps the line of the trace it joins and leaves a junction
// record; restamping then turns the tree into trace codes.
TEST(SearchGolden, TreeNetJoinsEarlierTrace) {
  Board b(1, {
                 "#########",
                 "####c####",
                 "####.####",
                 "####.####",
                 "####.####",
                 "#a.....b#",
                 "#########",
             });
  b.net({'a', 'b', 'c'});
  auto& run = b.ctx.run;

  run.idx = 5;
  run.net_connections = 1;
  corbeth::route_connection(b.ctx);
  EXPECT_EQ(b.ctx.search.wavst.result, 0);
  EXPECT_EQ(b.rows()[5], "#0000000#");
  expect_points(b.record(1), {{1, 1}, {7, 1}}, "first branch");
  EXPECT_FLOAT_EQ(b.record_end(1), 5.0f);
  EXPECT_EQ(run.tree_records, 1);

  run.idx = 7;
  run.net_connections = 2;
  corbeth::route_connection(b.ctx);
  EXPECT_EQ(b.ctx.search.wavst.result, 0);
  // Both pins of the trace are equally near; the walk keeps the earlier one.
  EXPECT_FLOAT_EQ(b.ctx.pinlst.pin(3), 1.0f);
  EXPECT_FLOAT_EQ(b.ctx.pinlst.pin(4), 1.0f);
  expect_points(b.record(2), {{4, 1}, {4, 5}}, "second branch");
  EXPECT_FLOAT_EQ(b.record_end(2), 3.0f);
  expect_points(b.record(3), {{4, 1}}, "junction");
  const auto& tb = b.ctx.search.trbuf;
  ASSERT_EQ(tb.n, 11);
  EXPECT_FLOAT_EQ(tb.at(10).x(), 102.0f);
  EXPECT_EQ(tb.at(10).y_int(), 3);
  EXPECT_FLOAT_EQ(tb.at(11).y(), 0.0f);
  EXPECT_EQ(run.tree_records, 3);

  corbeth::fixnet(b.ctx);
  EXPECT_EQ(run.tree_records, 0);
  const std::vector<std::string> want = {
      "#########", "#########", "####|####", "####|####", "####|####", "##--#--##", "#########",
  };
  EXPECT_EQ(b.rows(), want);
}

// The same tree in mode 0: a tree cell is a goal only when entered straight
// on, so the diagonal step past the wall corner is refused and the branch
// meets the trace straight from above. Its last leg is bent onto a pin that
// lies off its grid point; the join search then finds no leg ending in the
// join cell, and the first point stays where it met the trace.
TEST(SearchGolden, TreeNetInEightDirections) {
  Board b(0, {
                 "#########",
                 "####c####",
                 "####.####",
                 "####.####",
                 "####.####",
                 "#a.....b#",
                 "#########",
             });
  b.net({'a', 'b', 'c'}, {{0, 0}, {0, 0}, {0.3f, 0.0f}});
  auto& run = b.ctx.run;
  run.idx = 5;
  run.net_connections = 1;
  corbeth::route_connection(b.ctx);
  expect_points(b.record(1), {{1, 1}, {7, 1}}, "first branch");
  EXPECT_FLOAT_EQ(b.record_end(1), 5.0f);

  run.idx = 7;
  run.net_connections = 2;
  corbeth::route_connection(b.ctx);
  EXPECT_EQ(b.ctx.search.wavst.result, 0);
  expect_points(b.record(2), {{4, 1}, {4, 5}, {4.3f, 5}}, "second branch");
  EXPECT_FLOAT_EQ(b.record_end(2), 3.0f);
  EXPECT_EQ(b.ctx.search.trbuf.n, 9); // no junction record in this mode
  EXPECT_EQ(b.rows()[1], "####0####");
  EXPECT_EQ(b.rows()[5], "#0000000#");

  corbeth::fixnet(b.ctx);
  for (const std::string& r : b.rows()) EXPECT_EQ(r, "#########");
}
