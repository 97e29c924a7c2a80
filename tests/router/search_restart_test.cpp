// Searches that pass the restart point of 5000 steps: a one-cell-wide
// serpentine corridor makes every expansion take the next cell of the
// corridor, so the step at which each cell is reached is known exactly.
// All weights are 0, so every cost is 0 and no wave value runs out of range.
#include <gtest/gtest.h>

#include "router/search.h"
#include "router/traceback.h"
#include "search_fixture.h"

using stest::Board;

namespace {

// Rows of a corridor of `rows` runs of 100 cells (x 2..101 of a 102-wide
// grid), joined by one-cell gaps alternately at the right and the left end.
// The start 's' is cell (2, 2); the goal 'g' ends the last run, unless
// `pocket`, which puts the goal in a three-cell pocket above, cut off.
std::vector<std::string> serpentine(int rows, bool pocket) {
  const int w = 102;
  const int ny = 2 * rows + 1 + (pocket ? 2 : 0);
  std::vector<std::string> g(static_cast<std::size_t>(ny), std::string(w, '#'));
  auto put = [&](int x, int y, char c) { g[static_cast<std::size_t>(ny - y)][static_cast<std::size_t>(x - 1)] = c; };
  for (int k = 1; k <= rows; ++k) {
    for (int x = 2; x <= w - 1; ++x) put(x, 2 * k, '.');
    if (k < rows) put(k % 2 ? w - 1 : 2, 2 * k + 1, '.');
  }
  put(2, 2, 's');
  if (pocket) {
    put(2, ny - 1, '.');
    put(3, ny - 1, 'g');
    put(4, ny - 1, '.');
  } else {
    put(rows % 2 ? w - 1 : 2, 2 * rows, 'g');
  }
  return g;
}

int count_code(Board& b, int code) {
  int n = 0;
  for (int y = 1; y <= b.ctx.geo.ny; ++y)
    for (int x = 1; x <= b.ctx.geo.nx; ++x)
      if (b.ctx.mget(x, y) == code) ++n;
  return n;
}

} // namespace

// The first search stops at step 5000 with cell 5000 of the corridor in its
// front; the second runs from the goal and meets it there. One polyline from
// the goal through the meeting cell to the start, one point per corner.
//
// The list best may still name a cell of an earlier search when the restart
// comes; a corridor cell ahead of the front named that way must not become a
// meeting cell.
TEST(SearchRestart, MeetsTheFirstFront) {
 for (bool stale : {false, true}) {
  SCOPED_TRACE(stale ? "stale list best" : "fresh");
  Board b(2, serpentine(61, false), 0, 0, 0, 0);
  b.net({'g', 's'});
  if (stale) {
    b.ctx.search.opnlst.best_x = 60;
    b.ctx.search.opnlst.best_y = 122;
  }
  corbeth::route_connection(b.ctx);
  const auto& w = b.ctx.search.wavst;
  ASSERT_EQ(w.result, 0);
  // Cell 5000 of the corridor: run 50 (leftwards), 51 cells in.
  EXPECT_EQ(w.meet2_x, 50);
  EXPECT_EQ(w.meet2_y, 100);
  EXPECT_EQ(w.meet2_dir, 3);
  // The corridor is 6160 cells; the goal is its 6159th cell after the start.
  EXPECT_FLOAT_EQ(b.record_end(1), 6158.0f);

  stest::Points want = {{100, 121}};
  for (int j = 60; j >= 1; --j) {
    const float gx = j % 2 ? 100.0f : 1.0f; // the gap's column, as a coordinate
    want.push_back({gx, static_cast<float>(2 * j + 1)});
    want.push_back({gx, static_cast<float>(2 * j - 1)});
    if (j == 50) want.push_back({49, 99});
  }
  want.push_back({1, 1});
  stest::expect_points(b.record(1), want, "restarted trace");

  // Every corridor cell is on the trace; nothing else changed.
  EXPECT_EQ(count_code(b, 9999), b.ctx.geo.nx * b.ctx.geo.ny);
 }
}

// Past the budget of 10000 steps the search gives up (result 5): in a tree
// net without a restart, in a pair net after one. Either way the corridor is
// clean again and only the two ends are blocked.
TEST(SearchRestart, GivesUpAtTheStepBudget) {
  for (bool tree : {true, false}) {
    SCOPED_TRACE(tree ? "tree" : "pair");
    Board b(2, serpentine(103, false), 0, 0, 0, 0);
    b.net({'g', 's'});
    b.ctx.run.tree_flag = tree ? 1 : 0;
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 5);
    EXPECT_EQ(b.ctx.search.stats.expansions, 10000);
    EXPECT_EQ(b.ctx.run.wave_failures, 0);
    EXPECT_FLOAT_EQ(b.record_end(1), -5.0f);
    if (tree) { EXPECT_EQ(b.ctx.run.tree_records, 1); }
    const auto want = serpentine(103, false);
    const auto got = b.rows();
    int diffs = 0;
    for (std::size_t r = 0; r < want.size(); ++r)
      for (std::size_t x = 0; x < want[r].size(); ++x) {
        char exp = want[r][x];
        if (exp == 's' || exp == 'g') exp = '#';
        if (got[r][x] != exp) ++diffs;
      }
    EXPECT_EQ(diffs, 0);
  }
}

// A restarted search whose second front runs out marks the area it searched
// with 30000 + n, n the count of exhausted fronts of the pass; the mark never
// leaves the 16-bit range however many fronts ran out before.
TEST(SearchRestart, HopelessSearchMarksItsArea) {
  struct Case {
    std::int16_t failures_before;
    int mark;
  };
  for (const Case& c : {Case{0, 30001}, Case{4, 30005}, Case{32766, 32767}}) {
    SCOPED_TRACE(c.failures_before);
    Board b(2, serpentine(61, true), 0, 0, 0, 0);
    b.net({'g', 's'});
    b.ctx.run.wave_failures = c.failures_before;
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 6);
    EXPECT_EQ(b.ctx.run.wave_failures, std::min(c.failures_before + 1, 32767));
    // Corridor cells 1..5000 and the two pocket cells beside the goal.
    EXPECT_EQ(count_code(b, c.mark), 5002);
    EXPECT_EQ(count_code(b, 10000), 6160 - 1 - 5000);
    for (int y = 1; y <= b.ctx.geo.ny; ++y)
      for (int x = 1; x <= b.ctx.geo.nx; ++x) {
        const int v = b.ctx.mget(x, y);
        EXPECT_TRUE(v == 9999 || v == 10000 || v == c.mark) << x << "," << y << ": " << v;
      }
    // A later search admits the marked cells as free ones.
    b.ctx.search.wavst.in_list = 0;
    EXPECT_EQ(corbeth::wvtest(b.ctx, 3, 2, 1, true), corbeth::kAdmissible);
    EXPECT_EQ(b.ctx.mget(3, 2), 10000);
  }
}
