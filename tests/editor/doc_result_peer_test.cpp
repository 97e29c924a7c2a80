// A router result read as the editor reads it (plotdump --result) holds,
// item for item, what the router's own dump tool lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plotdump_run.h"
#include "platform/sys/sys.h"

namespace {

// The defaulted comparison goes through the points in order and then the width, so a trace listed
// from its other end counts as different. Whole micrometres let it be exact.
struct Item {
  std::vector<std::pair<long, long>> points; // micrometres
  long width = 0;                            // micrometres
  bool operator==(const Item&) const = default;
};

// The cast cuts toward zero, so the half takes the sign of the value: -1.27 gives -1270.5 and then
// -1270, where adding +0.5 would give -1269.
long um(double mm) { return static_cast<long>(mm * 1000.0 + (mm < 0 ? -0.5 : 0.5)); }

// "  item (x, y) (x, y) ... (0.000000, 0.000000)  width w": the last pair
// closes the item.
std::vector<Item> RoutedumpItems(const std::string& text) {
  std::vector<Item> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("item ") == std::string::npos) continue;
    Item it;
    size_t p = 0;
    while ((p = line.find('(', p)) != std::string::npos) {
      double x = 0, y = 0;
      if (std::sscanf(line.c_str() + p, "(%lf, %lf)", &x, &y) == 2) it.points.push_back({um(x), um(y)});
      // Steps past this parenthesis whether or not it held a pair; otherwise find would return the
      // same one forever.
      ++p;
    }
    // The closing pair is no point of the trace. The check matters because pop_back on an empty
    // vector is undefined.
    if (!it.points.empty()) it.points.pop_back();
    const size_t w = line.find("width ");
    if (w != std::string::npos) it.width = um(std::atof(line.c_str() + w + 6));
    out.push_back(it);
  }
  return out;
}

// "polyline ... width=W ... n=N (x,y) ...", integer micrometres.
std::vector<Item> PlotdumpItems(const std::string& text) {
  std::vector<Item> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("polyline", 0) != 0) continue;
    Item it;
    const size_t w = line.find("width=");
    if (w != std::string::npos) it.width = std::atol(line.c_str() + w + 6);
    // The search for points starts at the count, so parentheses earlier in the line are not taken
    // for points. A line without a count still yields an item, with no points.
    size_t p = line.find(" n=");
    while (p != std::string::npos && (p = line.find('(', p)) != std::string::npos) {
      long x = 0, y = 0;
      if (std::sscanf(line.c_str() + p, "(%ld,%ld)", &x, &y) == 2) it.points.push_back({x, y});
      ++p;
    }
    out.push_back(it);
  }
  return out;
}

std::string Tool(const char* name) { return psys::join_path(ORV_START_DIR, name); }

TEST(DocResultPeer, RouterResultReadsAsTheRoutersDumpListsIt) {
  char tmpl[] = "/tmp/orv_peer_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  ASSERT_TRUE(psys::write_file(psys::join_path(dir, "board.txt"),
                               "board 60 40\nmode 2\ncosts 1 2 2 5 5\nstep 1 1\nlayers N\n"
                               "net 0.5 10 10 40 20\nnet 0.3 10 30 50 10 55 35\n"));
  // Each tool runs only if the one before it succeeded, so a failure anywhere in the chain gives
  // the nonzero status checked below.
  const std::string run = "cd '" + dir + "' && '" + Tool("routeauthor") + "' board.txt . >/dev/null 2>&1 && '" +
                          Tool("corbeth") + "' >/dev/null 2>&1 && '" + Tool("routedump") +
                          "' S0001.I > routedump.txt 2>/dev/null";
  ASSERT_EQ(std::system(run.c_str()), 0);
  std::string listed;
  ASSERT_TRUE(psys::read_file(psys::join_path(dir, "routedump.txt"), listed));

  std::string read;
  ASSERT_EQ(RunPlotdump("--result '" + psys::join_path(dir, "S0001.I") + "'", dir, read), 0);

  const std::vector<Item> want = RoutedumpItems(listed), got = PlotdumpItems(read);
  // Two empty lists would compare equal, so the two nets of the board must yield at least two
  // items first.
  ASSERT_GE(want.size(), 2u);
  // A mismatch here does not end the test, so the directory is still removed.
  EXPECT_EQ(got, want);
  (void)std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
