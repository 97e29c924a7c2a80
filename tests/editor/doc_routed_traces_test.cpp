// The message after a router run: connections laid of all, layers, and a
// line for each connection the router failed, its net found by its ends.
#include "core_plot_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor/document/RoutedTraces.h"
#include "objects/quorn/quorn.h"

namespace {

struct Net {
  int j;                  // index record 2j of the net
  std::array<int, 4> refs; // element, pin, element, pin
  double x1, y1, x2, y2;
};

list_db* Board(const std::vector<Net>& nets) {
  list_db* db = vxpl_create_db();
  int number = 0;
  for (const Net& n : nets) {
    entity_header h = fx::Header(3, 0, 0.0, ++number);
    h.role = 6;
    h.owner = 2 * n.j;
    h.ref1 = n.refs[0];
    h.ref2 = n.refs[1];
    h.ref3 = n.refs[2];
    h.ref4 = n.refs[3];
    fx::Buffer b = fx::Polyline(h, false, {{n.x1, n.y1}, {n.x2, n.y2}});
    EXPECT_TRUE(vxpl_add_polyline(db, b.as<plot_polyline>()));
  }
  return db;
}

TEST(RouteRunReport, CountsLayersAndNamesTheFailedNets) {
  const std::vector<Net> nets = {{1, {1, 1, 2, 1}, 0, 0, 10000, 0},
                                 {1, {2, 1, 3, 2}, 10000, 0, 10000, 20000},
                                 {2, {4, 2, 5, 1}, 50000, 0, 50000, 30000},
                                 {3, {6, 1, 7, 1}, 80000, 0, 90000, 5000}};
  struct Case {
    const char* name;
    int drawings;
    std::vector<std::vector<double>> failed; // the ends as the router left them
    std::string expected;
  };
  const Case cases[] = {
      {"all laid, one pass", 1, {}, "Routed 4 of 4 connections on 1 layer."},
      {"all laid, two passes", 2, {}, "Routed 4 of 4 connections on 2 layers."},
      // Ends moved onto the router's grid, and given the other way round.
      {"one failed", 2, {{50000, 30300, 50000, 0}},
       "Routed 3 of 4 connections on 2 layers.\nNot routed: 1 connection.\nNet 2, element 5 pin 1 to element 4 pin 2: "
       "no free way was found."},
      {"two of one net and one of another", 2,
       {{0, 0, 10000, 300}, {10300, 20000, 10000, 0}, {90000, 5000, 80000, 0}},
       "Routed 1 of 4 connections on 2 layers.\nNot routed: 3 connections.\n"
       "Net 1, element 1 pin 1 to element 2 pin 1: no free way was found.\n"
       "Net 1, element 3 pin 2 to element 2 pin 1: no free way was found.\n"
       "Net 3, element 7 pin 1 to element 6 pin 1: no free way was found."},
  };
  list_db* db = Board(nets);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedResults r;
    r.drawings = c.drawings;
    r.failed = static_cast<int>(c.failed.size());
    r.failedEnds = c.failed;
    EXPECT_EQ(RouteRunReport(db, r), c.expected);
  }
  vxpl_destroy_db(db);
}

} // namespace
