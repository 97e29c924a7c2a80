// The pieces of the search one by one: the admissibility test, the open
// list, the pick's choice of ends, trace buffer limits, broken trace-backs,
// restamping and the diagnostics switch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <memory>
#include <random>

#include "platform/sys/sys.h"
#include "router/diagnostics.h"
#include "router/pick.h"
#include "router/restamp.h"
#include "router/search.h"
#include "router/traceback.h"
#include "search_fixture.h"

using stest::Board;

namespace {

// A 5 x 5 grid whose centre (3, 3) is tested; the search box is the grid.
struct TestCase {
  const char* name;
  int mode;
  int value;        // code of (3, 3)
  int d;            // direction of the move into it
  int arrival;      // arrival direction of the cell being expanded
  int corner_value; // code of the two cells a diagonal move passes
  bool goal_here;   // (3, 3) is the goal cell
  int answer;
  int after; // code of (3, 3) afterwards
};

} // namespace

TEST(SearchParts, AdmissibilityTest) {
  const TestCase cases[] = {
      {"free", 2, 10000, 1, 1, 10000, false, corbeth::kAdmissible, 10000},
      {"obstacle", 2, 9999, 1, 1, 10000, false, corbeth::kRefused, 9999},
      {"pad at the goal is reached", 2, 9999, 1, 1, 10000, true, corbeth::kGoal, 9999},
      {"diagonal past an obstacle corner", 0, 10000, 5, 5, 9999, false, corbeth::kRefused, 10000},
      {"goal pad past an obstacle corner", 0, 9999, 5, 5, 9999, true, corbeth::kRefused, 9999},
      {"diagonal past trace corners", 0, 10000, 5, 5, 9992, false, corbeth::kAdmissible, 10000},
      {"tree cell straight on, mode 0", 0, 0, 1, 1, 10000, false, corbeth::kGoal, 0},
      {"tree cell with a bend, mode 0", 0, 0, 1, 2, 10000, false, corbeth::kAdmissible, 0},
      {"tree cell with a bend, mode 1", 1, 0, 1, 2, 10000, false, corbeth::kGoal, 0},
      {"first front of a restart", 2, -10041, 1, 1, 10000, false, corbeth::kGoal, -10041},
      {"reached cell, mode 1", 1, 10041, 1, 1, 10000, false, corbeth::kRefused, 10041},
      {"reached cell, mode 2", 2, 10041, 1, 1, 10000, false, corbeth::kAdmissible, 10041},
      {"valued crossing", 2, 20041, 1, 1, 10000, false, corbeth::kRefused, 20041},
      {"opened crossing, mode 2", 2, 20000, 1, 1, 10000, false, corbeth::kAdmissible, 20000},
      {"opened crossing, mode 1", 1, 20000, 1, 1, 10000, false, corbeth::kRefused, 20000},
      {"hopeless area", 2, 30001, 1, 1, 10000, false, corbeth::kAdmissible, 10000},
      {"vertical trace across", 1, 9992, 1, 1, 10000, false, corbeth::kAdmissible, 20000},
      {"vertical trace along", 1, 9994, 2, 2, 10000, false, corbeth::kRefused, 9994},
      {"horizontal trace across", 1, 9993, 4, 4, 10000, false, corbeth::kAdmissible, 20000},
      {"diagonal trace, mode 1", 1, 9995, 1, 1, 10000, false, corbeth::kRefused, 9995},
      {"diagonal trace, mode 0, across", 0, 9995, 1, 1, 10000, false, corbeth::kAdmissible, 20000},
      {"diagonal trace, mode 0, along", 0, 9997, 5, 5, 10000, false, corbeth::kRefused, 9997},
  };
  for (const TestCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board b(c.mode, {".....", ".....", ".....", ".....", "....."});
    auto& w = b.ctx.search.wavst;
    w.box_xmin = w.box_ymin = 1;
    w.box_xmax = w.box_ymax = 5;
    w.goal_x = c.goal_here ? 3 : 5;
    w.goal_y = c.goal_here ? 3 : 5;
    w.restarted = 0;
    b.ctx.run.arrival_dir = static_cast<std::int16_t>(c.arrival);
    b.ctx.mput(3, 3, static_cast<std::int16_t>(c.value));
    if (c.d >= 5) { // the cells beside the corner of a move into (3, 3)
      b.ctx.mput(3 - corbeth::kDirDx[c.d], 3, static_cast<std::int16_t>(c.corner_value));
      b.ctx.mput(3, 3 - corbeth::kDirDy[c.d], static_cast<std::int16_t>(c.corner_value));
    }
    EXPECT_EQ(corbeth::wvtest(b.ctx, 3, 3, c.d, false), c.answer);
    EXPECT_EQ(b.ctx.mget(3, 3), c.after);
    if (c.answer == corbeth::kGoal) {
      EXPECT_EQ(w.meet_x, 3);
      EXPECT_EQ(w.meet_y, 3);
    }
  }
}

TEST(SearchParts, CellsOutsideTheGridOrTheBox) {
  Board b(2, {".....", ".....", ".....", ".....", "....."});
  auto& w = b.ctx.search.wavst;
  w.box_xmin = w.box_ymin = 2;
  w.box_xmax = w.box_ymax = 4;
  w.vis_xmin = w.vis_xmax = 3;
  w.vis_ymin = w.vis_ymax = 3;
  EXPECT_EQ(corbeth::wvtest(b.ctx, 0, 3, 3, true), corbeth::kRefused);
  EXPECT_EQ(corbeth::wvtest(b.ctx, 6, 3, 1, true), corbeth::kRefused);
  EXPECT_EQ(w.vis_xmin, 3); // cells off the grid never widen the visited box
  EXPECT_EQ(w.vis_xmax, 3);
  EXPECT_EQ(corbeth::wvtest(b.ctx, 5, 3, 1, true), corbeth::kRefused);
  EXPECT_EQ(w.vis_xmax, 5); // tested, though outside the search box
}

// Both forms of the open list: append order kept through removals, the
// earliest entry of a cell found first, the earliest of the cheapest chosen,
// 3333 entries at most. A random sequence checks that they never differ.
TEST(SearchParts, OpenListKeepsItsOrder) {
  for (bool literal : {true, false}) {
    SCOPED_TRACE(literal ? "literal" : "indexed");
    auto o = std::make_unique<corbeth::OpenList>();
    o->set_literal(literal);
    o->clear();
    int lf, x, y;
    EXPECT_FALSE(o->cheapest(lf, x, y));
    for (auto [v, cx, cy] : {std::array{52, 1, 1}, {41, 2, 1}, {63, 3, 1}, {44, 1, 2}, {47, 1, 1}})
      ASSERT_TRUE(o->append(v, cx, cy));
    ASSERT_TRUE(o->cheapest(lf, x, y));
    EXPECT_EQ(lf, 41); // 41 and 44 and 47 cost 4: the earliest
    o->remove(o->find(2, 1));
    ASSERT_TRUE(o->cheapest(lf, x, y));
    EXPECT_EQ((std::array<int, 3>{lf, x, y}), (std::array<int, 3>{44, 1, 2}));
    o->remove(o->find(1, 2));
    ASSERT_TRUE(o->cheapest(lf, x, y));
    EXPECT_EQ(lf, 47);
    // Cell (1, 1) holds two entries: the earlier (52) goes first.
    o->remove(o->find(1, 1));
    ASSERT_TRUE(o->cheapest(lf, x, y));
    EXPECT_EQ(lf, 47);
    o->remove(o->find(1, 1));
    ASSERT_TRUE(o->cheapest(lf, x, y));
    EXPECT_EQ(lf, 63);
    EXPECT_EQ(o->find(1, 1), 0);
    o->remove(0); // nothing found: nothing removed
    EXPECT_EQ(o->entries(), 1);
    o->clear();
    for (int k = 0; k < corbeth::kMaxOpenEntries; ++k) ASSERT_TRUE(o->append(10 * (k % 7) + 1, 1 + k % 97, 1 + k / 97));
    EXPECT_FALSE(o->append(11, 5, 5));
    int n = 0;
    o->each([&](int, int) { ++n; });
    EXPECT_EQ(n, corbeth::kMaxOpenEntries);
  }
  auto a = std::make_unique<corbeth::OpenList>(), b = std::make_unique<corbeth::OpenList>();
  a->set_literal(true);
  a->clear();
  b->clear();
  std::mt19937 rng(11);
  for (int step = 0; step < 40000; ++step) {
    const int x = 1 + static_cast<int>(rng() % 12), y = 1 + static_cast<int>(rng() % 12);
    if (rng() % 3 != 0) {
      const int v = 1 + static_cast<int>(rng() % 9989);
      ASSERT_EQ(a->append(v, x, y), b->append(v, x, y));
    } else {
      ASSERT_EQ(a->find(x, y) != 0, b->find(x, y) != 0) << step;
      a->remove(a->find(x, y));
      b->remove(b->find(x, y));
    }
    int la = 0, xa = 0, ya = 0, lb = 0, xb = 0, yb = 0;
    ASSERT_EQ(a->cheapest(la, xa, ya), b->cheapest(lb, xb, yb));
    ASSERT_EQ((std::array<int, 3>{la, xa, ya}), (std::array<int, 3>{lb, xb, yb})) << step;
    ASSERT_EQ(a->entries(), b->entries());
    if (rng() % 5000 == 0) a->clear(), b->clear();
  }
}

// The wave starts from the end nearer the grid edge, or else from the more
// crowded end; the pair's first pin always stays at the goal end.
TEST(SearchParts, PickChoosesTheStartEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> grid;
    bool exchanged;
  };
  const std::vector<Case> cases = {
      {"start near the edge",
       {"...........", ".a.........", "...........", "...........", "...........", "...........",
        "...........", "...........", "...........", ".......b...", "..........."},
       false},
      {"goal near the edge",
       {"...........", "...........", "...........", "....#......", "...b.......", "...........",
        "...........", "...........", "...........", "........a..", "..........."},
       true},
      {"goal more crowded",
       {"............", "............", "............", "...a........", "..#.........", "............",
        "............", "........b...", "............", "............", "............",
        "............"},
       true},
      {"equal crowds",
       {"............", "............", "............", "...a........", "..#.........", "............",
        "............", "........b...", ".........!..", "............", "............",
        "............"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b(2, c.grid);
    b.net({'a', 'b'});
    corbeth::pickpr(b.ctx);
    const auto& w = b.ctx.search.wavst;
    ASSERT_EQ(w.result, 0);
    const stest::Cell a = b.at('a'), bb = b.at('b');
    const stest::Cell start = c.exchanged ? a : bb, goal = c.exchanged ? bb : a;
    EXPECT_EQ(w.start_x, start.x);
    EXPECT_EQ(w.start_y, start.y);
    EXPECT_EQ(w.goal_x, goal.x);
    EXPECT_EQ(w.goal_y, goal.y);
    EXPECT_FLOAT_EQ(b.ctx.pinlst.pin(1), static_cast<float>(goal.x - 1));
    EXPECT_FLOAT_EQ(b.ctx.pinlst.pin(3), static_cast<float>(start.x - 1));
    EXPECT_EQ(w.vis_xmin, start.x);
    EXPECT_EQ(w.vis_ymax, start.y);
  }
}

TEST(SearchParts, EnclosureTestsAtTheBoardEdge) {
  // A cell in the corner: the sides beyond the edge count as walls, and no
  // cell outside the grid is ever read.
  Board b(2, {".....", ".....", ".#...", "..#..", "....."});
  EXPECT_EQ(corbeth::encl4a(b.ctx, 1, 1), 2);
  EXPECT_EQ(corbeth::encl4a(b.ctx, 2, 2), 4);
  EXPECT_EQ(corbeth::encl8a(b.ctx, 1, 1), 2);
  Board t(1, {"|||..", ".....", ".....", ".....", "=.=.."});
  EXPECT_EQ(corbeth::encl4b(t.ctx, 2, 3), 1); // the +y wall; the -x wall is out of the grid
}

TEST(SearchParts, TreeStartWalledInIsRefused) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Board b(mode, {".....", ".###.", ".#b#.", ".###.", "a...."});
    if (mode == 2) b.ctx.mput(2, 4, 10000), b.ctx.mput(4, 2, 10000); // corners open
    b.net({'a', 'b'});
    b.ctx.run.tree_flag = 1;
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 3);
    EXPECT_EQ(b.ctx.run.tree_records, 1); // the failure record
    EXPECT_FLOAT_EQ(b.record_end(1), -3.0f);
    EXPECT_EQ(b.ctx.mget(3, 3), 10000);   // nothing touched
  }
}

// The trace buffer never overruns: a trace that does not fit becomes a
// failure record and leaves no cells behind; without room even for that,
// the connection is reported on the console and left out.
TEST(SearchParts, TraceBufferLimits) {
  const std::vector<std::string> grid = {
      "#######", "#b....#", "#####.#", "#####.#", "#####a#", "#######",
  };
  {
    Board b(1, grid);
    b.net({'a', 'b'});
    b.ctx.search.trbuf.n = 1016;
    corbeth::route_connection(b.ctx);
    EXPECT_EQ(b.ctx.search.wavst.result, 3);
    EXPECT_EQ(b.ctx.search.trbuf.n, 1020);
    EXPECT_FLOAT_EQ(b.ctx.search.trbuf.at(1020).y(), -3.0f);
    const std::vector<std::string> want = {
        "#######", "##....#", "#####.#", "#####.#", "#######", "#######",
    };
    EXPECT_EQ(b.rows(), want);
  }
  {
    Board b(1, grid);
    b.net({'a', 'b'});
    b.ctx.search.trbuf.n = 1022;
    testing::internal::CaptureStderr();
    corbeth::route_connection(b.ctx);
    b.ctx.flush_repeated(); // as at the end of the pass
    EXPECT_NE(testing::internal::GetCapturedStderr().find("trace buffer full"), std::string::npos);
    EXPECT_EQ(b.ctx.search.trbuf.n, 1022);
  }
}

// A trace-back whose digits lead off the grid or round in a circle stops and
// turns the connection into a failure record, marking no cell of the walk.
TEST(SearchParts, BrokenTraceBackBecomesFailure) {
  struct Case {
    const char* name;
    std::vector<std::pair<stest::Cell, int>> cells;
    stest::Cell meet;
    int arrival;
  };
  const std::vector<Case> cases = {
      {"off the grid", {{{1, 1}, 10011}}, {2, 1}, 1},
      {"row 0", {{{2, 1}, 10012}}, {2, 2}, 2},
      {"a loop", {{{2, 2}, 10011}, {{1, 2}, 10012}, {{1, 1}, 10013}, {{2, 1}, 10014}}, {3, 2}, 1},
      {"a digit that is no direction", {{{2, 3}, 10019}}, {3, 3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b(2, {"....a", ".....", ".....", ".....", "....."});
    b.net({'a', 'a'});
    auto& w = b.ctx.search.wavst;
    w.result = 0;
    w.restarted = 0;
    w.start_x = w.start_y = 5;
    w.goal_x = 4, w.goal_y = 5;
    w.meet_x = static_cast<std::int16_t>(c.meet.x);
    w.meet_y = static_cast<std::int16_t>(c.meet.y);
    w.vis_xmin = w.vis_ymin = 1;
    w.vis_xmax = w.vis_ymax = 5;
    b.ctx.run.arrival_dir = static_cast<std::int16_t>(c.arrival);
    for (const auto& [cell, v] : c.cells) b.ctx.mput(cell.x, cell.y, static_cast<std::int16_t>(v));
    corbeth::trfin(b.ctx);
    EXPECT_EQ(w.result, 3);
    EXPECT_FLOAT_EQ(b.record_end(1), -3.0f);
    EXPECT_EQ(b.ctx.search.trbuf.n, 4);
    // The walked cells are cleaned, not marked; only the two ends are blocked.
    const std::vector<std::string> want = {"...##", ".....", ".....", ".....", "....."};
    EXPECT_EQ(b.rows(), want);
  }
}

TEST(SearchParts, RestampingPerMode) {
  struct Case {
    int mode;
    std::vector<std::string> want;
  };
  // A trace (0,0)-(0,3)-(3,3), a diagonal (3,0)-(1,2), a failure record from
  // (4,4) and a junction at (4,0), over a grid where the tree cells are 0.
  const std::vector<std::string> grid = {".....", "0000.", "0.0..", "0.00.", "00.00"};
  const std::vector<Case> cases = {
      {1, {"....#", "#--#.", "|#0..", "|.00.", "#0.##"}},
      {0, {"....#", "####.", "###..", "#.##.", "##.##"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Board b(c.mode, grid);
    auto& tb = b.ctx.search.trbuf;
    auto rec = [&](std::initializer_list<std::array<float, 2>> pts, float end) {
      for (const auto& p : pts) tb.push(p[0], p[1]);
      tb.push(0.0f, 0.0f);
      tb.push(corbeth::kEndX, end);
    };
    rec({{0, 0}, {0, 3}, {3, 3}}, 7.0f);
    rec({{3, 0}, {1, 2}}, 3.0f);
    rec({{4, 4}, {2, 0}}, -6.0f);
    rec({{4, 0}}, 0.0f);
    b.ctx.run.tree_records = 4;
    corbeth::fixnet(b.ctx);
    EXPECT_EQ(b.ctx.run.tree_records, 0);
    EXPECT_EQ(b.rows(), c.want);
  }
}

TEST(SearchParts, DiagnosticsAreOffUnlessSwitchedOn) {
  const std::vector<std::string> grid = {"#######", "#b....#", "#####.#", "#####.#", "#####a#", "#######"};
  unsetenv(corbeth::kDiagEnv);
  {
    Board b(1, grid);
    b.net({'a', 'b'});
    corbeth::route_connection(b.ctx);
    EXPECT_FALSE(psys::file_exists(b.ctx.path(corbeth::kDiagLogFile)));
  }
  {
    Board b(1, grid);
    b.net({'a', 'b'});
    ASSERT_TRUE(psys::write_file(b.ctx.path(corbeth::kDiagSwitchFile), ""));
    corbeth::route_connection(b.ctx);
    std::string log;
    ASSERT_TRUE(psys::read_file(b.ctx.path(corbeth::kDiagLogFile), log));
    EXPECT_NE(log.find("result 0 expansions 6 reached 6 peak_open 0 box 7x5"), std::string::npos) << log;
  }
  {
    setenv(corbeth::kDiagEnv, "1", 1);
    Board b(1, grid);
    b.net({'a', 'b'});
    corbeth::route_connection(b.ctx);
    unsetenv(corbeth::kDiagEnv);
    EXPECT_TRUE(psys::file_exists(b.ctx.path(corbeth::kDiagLogFile)));
  }
}

// A tree connection on a later pass whose goal is an earlier pin but whose
// wave meets the net's tree elsewhere: the pin's cell must not keep the tree
// mark, or the next net would take it for its own tree and join the two.
TEST(SearchParts, TreePickEndsAreRestamped) {
  std::vector<std::string> rows(12, std::string(16, '.'));
  for (auto& r : rows) r[4] = '#'; // a wall at x = 5, the whole height
  auto put = [&](char c, int x, int y) { rows[static_cast<std::size_t>(12 - y)][static_cast<std::size_t>(x - 1)] = c; };
  put('A', 3, 6);
  put('D', 7, 6);
  put('B', 10, 2);
  put('C', 10, 10);
  Board b(2, rows);
  b.net({'A', 'B', 'C', 'D'});
  b.ctx.run.pass = 2; // the failed pairs B-C and C-D of pass 1
  b.ctx.run.pair = 2;
  corbeth::route_connection(b.ctx);
  ASSERT_EQ(b.ctx.search.wavst.result, 0);
  b.ctx.run.pair = 3;
  corbeth::route_connection(b.ctx);
  ASSERT_EQ(b.ctx.search.wavst.result, 0);
  EXPECT_EQ(b.ctx.search.wavst.goal_x, b.at('A').x); // A is nearer to D than B and C ...
  EXPECT_EQ(b.ctx.mget(b.at('A').x, b.at('A').y), 0); // ... but the wave met the B-C trace
  corbeth::fixnet(b.ctx);
  for (int y = 1; y <= 12; ++y)
    for (int x = 1; x <= 16; ++x) EXPECT_NE(b.ctx.mget(x, y), 0) << x << "," << y;
  EXPECT_EQ(b.ctx.mget(b.at('A').x, b.at('A').y), 9999);
}

// The reach that the routing help and the end-of-run line quote: the longest
// span whose first step still costs at most 998.
TEST(SearchParts, ReachOfTheWave) {
  struct Case {
    float p3, p4;
    int reach;
  };
  const Case cases[] = {{2, 1, 499}, {20, 1, 50}, {1, 1, 998}, {5, 1, 200}, {0.5f, 1, 1996},
                        {2, 5, 497}, {0, 1, -1},  {1, 999, 0}};
  for (const Case& c : cases) {
    corbeth::RouteParams p;
    p(3) = c.p3;
    p(4) = c.p4;
    EXPECT_EQ(corbeth::wave_reach(p), c.reach) << c.p3 << " " << c.p4;
  }
}
