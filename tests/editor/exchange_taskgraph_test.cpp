// The routing task graph: crossings of the nets' joins counted per strip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/document/TaskGraph.h"
#include "editor/state/CoreMessages.h"
#include "exchange_support.h"

using xt::ExchangeTest;
using xt::InputOf;

namespace {

std::string Record(std::string s) {
  s.resize(80, ' ');
  return s + "\r\n";
}

std::string Fixed(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%8.*f", decimals, v);
  return buf;
}

// A task file as the task writer leaves it: each net its pins in
// millimetres and a trace width, ten values to a record.
std::string Task(const std::vector<std::vector<double>>& pins, double p7 = 3, double p8 = 3) {
  std::string header;
  for (double p : {1.0, 1.0, 2.0, 2.0, 5.0, 5.0}) header += Fixed(p, 2);
  header += Fixed(p7, 4) + Fixed(p8, 4);
  std::string body;
  int records = 1;
  for (const auto& net : pins) {
    std::vector<double> values = net;
    values.push_back(0.25);
    char count[16];
    std::snprintf(count, sizeof count, "%8d", static_cast<int>(values.size()));
    body += Record(count);
    ++records;
    for (size_t k = 0; k < values.size(); k += 10) {
      std::string line;
      for (size_t j = k; j < values.size() && j < k + 10; ++j) line += Fixed(values[j], 2);
      body += Record(line);
      ++records;
    }
  }
  char next[16];
  std::snprintf(next, sizeof next, "%8d", records + 1);
  return Record(header + next) + body + Record("       1") + Record(" 9888.00") + "\xFF";
}

// The two curves read back: the heights (crossings) per strip and the
// marked strips.
struct Graph {
  std::vector<int> x, y;
  int circles = 0;
  int pen = -1;
};

Graph Curves(const list_db* db) {
  Graph g;
  bool alongY = false;
  for (const xt::Ent& e : xt::InOrder(db)) {
    g.pen = e.h.pen;
    if (e.kind == VXPL_CIRCLE) {
      ++g.circles;
      EXPECT_EQ(e.r, 1000.0);
      continue;
    }
    if (e.pts[0].x == 0 && e.pts[0].y == 160000) alongY = true;
    const double base = alongY ? 160000 : 10000;
    (alongY ? g.y : g.x).push_back(static_cast<int>((e.pts[1].y - base) / 10000));
  }
  return g;
}

class TaskGraphTest : public ExchangeTest {
protected:
  Graph graph(const std::string& task, int mode = 0) {
    InputOf in(task);
    ReadTaskGraph(in, db, mode);
    return Curves(db);
  }
};

TEST_F(TaskGraphTest, TwoCrossingNetsRiseInOneStrip) {
  Graph g = graph(Task({{0, 0, 4, 4}, {0, 4, 4, 0}}));
  // Strips of 1.5 mm up to 435 along X and 297 along Y; the crossing (2,2)
  // lies in the second strip of each.
  ASSERT_EQ(g.x.size(), 290u);
  ASSERT_EQ(g.y.size(), 198u);
  std::vector<int> x(290, 0), y(198, 0);
  x[1] = y[1] = 1;
  EXPECT_EQ(g.x, x);
  EXPECT_EQ(g.y, y);
  EXPECT_EQ(g.circles, 2);
  EXPECT_EQ(g.pen, 1);
  // The strip point sits at the strip's centre.
  auto all = xt::InOrder(db);
  EXPECT_EQ(xt::Describe(all[0]), "S1 (0,10000) (750,10000)");
  EXPECT_EQ(xt::Describe(all[1]), "S1 (750,10000) (2250,20000)");
  EXPECT_EQ(xt::Describe(all[2]), "C1 (2250,20000) r1000");
}

TEST_F(TaskGraphTest, CrossingsAreCountedAsTheJoinsMeet) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> nets;
    int crossings;
  } cases[] = {
      {"no net", {}, 0},
      {"pins on one line", {{0, 0, 1, 0, 2, 0, 3, 0}}, 0},
      {"a net crossing itself", {{0, 0, 4, 4, 4, 0, 0, 4}}, 1},
      {"joins meeting at a pin", {{0, 0, 4, 4}, {4, 4, 8, 0}}, 1},
      {"a join lying on another", {{0, 0, 10, 0}, {2, 0, 5, 0}}, 2},
      {"parallel joins", {{0, 0, 10, 0}, {0, 1, 10, 1}}, 0},
      {"a net of twelve pins over ten-value records",
       {{0, 0, 1, 1, 2, 0, 3, 1, 4, 0, 5, 1, 6, 0, 7, 1, 8, 0, 9, 1, 10, 0, 11, 1}, {0, 0.5, 11, 0.5}},
       11},
  };
  for (const Case& c : cases) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    Graph g = graph(Task(c.nets));
    int total = 0;
    for (int n : g.x) total += n;
    EXPECT_EQ(total, c.crossings) << c.name;
    int totalY = 0;
    for (int n : g.y) totalY += n;
    EXPECT_EQ(totalY, c.crossings) << c.name;
  }
}

TEST_F(TaskGraphTest, StripsAreHalfOpen) {
  // The crossing (1.5, 1.5) opens the second strip of 1.5 mm.
  Graph g = graph(Task({{0, 0, 3, 3}, {0, 3, 3, 0}}));
  EXPECT_EQ(g.x[0], 0);
  EXPECT_EQ(g.x[1], 1);
  // Mode 1 (the previous task) draws in pen 5.
  vxpl_destroy_db(db);
  db = vxpl_create_db();
  EXPECT_EQ(graph(Task({}), 1).pen, 5);
}

TEST_F(TaskGraphTest, ScalesThatAreNotPositiveGiveAMessage) {
  std::vector<std::string> messages;
  auto previous = SetCoreMessageHandler([&](std::string_view m) { messages.emplace_back(m); });
  for (auto [p7, p8] : {std::pair{0.0, 3.0}, {3.0, -1.0}, {0.0001, 3.0}}) {
    Graph g = graph(Task({{0, 0, 4, 4}, {0, 4, 4, 0}}, p7, p8));
    EXPECT_TRUE(g.x.empty() && g.y.empty());
  }
  EXPECT_EQ(messages.size(), 3u);
  SetCoreMessageHandler(previous);
}

TEST_F(TaskGraphTest, CutAndOversizedTasksReturn) {
  const std::string whole = Task({{0, 0, 4, 4, 8, 0}, {0, 4, 4, 0}});
  for (size_t cut = 0; cut < whole.size(); cut += 5) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    graph(whole.substr(0, cut));
  }
  // A count far beyond the values that follow.
  vxpl_destroy_db(db);
  db = vxpl_create_db();
  std::string huge = whole.substr(0, 82) + Record("2000000000") + Record("    1.00    2.00");
  Graph g = graph(huge);
  EXPECT_EQ(g.x, std::vector<int>(290, 0));
  ReadTaskGraph(nullptr, db, 0);
}

// Every pair of joins compared, as the graph was first built: what the graph
// must still count, join pair by join pair.
std::vector<cpoint> EveryPairCrossings(const std::vector<std::vector<double>>& nets) {
  auto meet = [](const segment& s, const segment& t, cpoint& at) {
    trline tl;
    ko_create_trline_by_segment(&tl, &s);
    const line* l = reinterpret_cast<const line*>(&tl);
    linepar par = 0;
    const int r = ko_isct_line_segment(&par, l, &t);
    if (r == 1) ko_conv_linepar_to_cpoint(&at, l, par);
    return r;
  };
  std::vector<std::vector<segment>> joins;
  for (const auto& n : nets) {
    joins.emplace_back();
    for (size_t k = 2; k + 1 < n.size(); k += 2) joins.back().push_back({{n[k - 2], n[k - 1]}, {n[k], n[k + 1]}});
  }
  std::vector<cpoint> points;
  for (size_t i = 0; i < joins.size(); ++i) {
    for (size_t a = 0; a < joins[i].size(); ++a)
      for (size_t b = a + 1; b < joins[i].size(); ++b) {
        cpoint at{};
        if (meet(joins[i][a], joins[i][b], at) == 1 && ko_layout_cpoint_segment(&at, &joins[i][a]) == 0)
          points.push_back(at);
      }
    for (size_t j = i + 1; j < joins.size(); ++j)
      for (const segment& s : joins[i])
        for (const segment& t : joins[j]) {
          cpoint at{};
          const int r = meet(s, t, at);
          if (r == 1 && ko_layout_cpoint_segment(&at, &s) <= 1) points.push_back(at);
          if (r == 2) {
            if (ko_layout_cpoint_segment(&t.p1, &s) <= 1) points.push_back(t.p1);
            if (ko_layout_cpoint_segment(&t.p2, &s) <= 1) points.push_back(t.p2);
          }
        }
  }
  return points;
}

// The graph compares only joins that share a cell of a grid: it must give
// the picture that comparing every pair gives, also where joins lie on one
// another, meet at pins, run along cell edges, are points, or lie far out.
TEST_F(TaskGraphTest, TheGridCountsWhatComparingEveryPairCounts) {
  std::uint64_t state = 12345;
  auto next = [&](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  for (int round = 0; round < 12; ++round) {
    std::vector<std::vector<double>> nets;
    const int count = 2 + next(60);
    const double unit = round % 3 == 0 ? 25.0 : round % 3 == 1 ? 0.5 : 3.17;
    for (int n = 0; n < count; ++n) {
      std::vector<double> pins;
      const int pinCount = 1 + next(round % 4 == 0 ? 30 : 6);
      // As the task holds them: two decimals.
      for (int k = 0; k < pinCount; ++k) {
        pins.push_back(std::strtod(Fixed(next(17) * unit, 2).c_str(), nullptr));
        pins.push_back(std::strtod(Fixed(next(13) * unit, 2).c_str(), nullptr));
      }
      if (round == 5 && n == 0) pins = {0, 0, 99000, 99000, 0, 99000};
      nets.push_back(pins);
    }
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    const Graph g = graph(Task(nets));
    const std::vector<cpoint> points = EveryPairCrossings(nets);
    list_db* expected = vxpl_create_db();
    ASSERT_TRUE(PlotTaskGraph(points.data(), points.size(), 3, 3, expected, 0));
    const Graph e = Curves(expected);
    vxpl_destroy_db(expected);
    EXPECT_EQ(g.x, e.x) << "round " << round << ", " << points.size() << " crossings";
    EXPECT_EQ(g.y, e.y) << "round " << round;
  }
}

// A task whose joins all lie on one another would pile up crossings by the
// square of its size: it gets a message instead of a graph, at once.
TEST_F(TaskGraphTest, ATaskTooCrowdedToGraphGivesAMessage) {
  std::vector<std::string> messages;
  auto previous = SetCoreMessageHandler([&](std::string_view m) { messages.emplace_back(m); });
  std::vector<double> pins;
  for (int k = 0; k < 3000; ++k) pins.insert(pins.end(), {10.0 * (k % 2), 10.0 * (k % 2)});
  std::vector<std::vector<double>> nets(3, pins);
  const Graph g = graph(Task(nets));
  EXPECT_TRUE(g.x.empty() && g.y.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The routing task is too crowded to show as a graph.");
  SetCoreMessageHandler(previous);
}

} // namespace
