// The shorts the router's final check and the checker must both find: a
// trace that ends on another net's trace, a diagonal step through another
// net's trace in the scheme mode, and a short in the last cell of a segment.
// The router never lays most of these itself (its search keeps off other
// nets' cells), so each board's traces are laid by hand: the router's final
// check takes them as a pass left them, and routecheck reads them as a
// result drawing. Where the router does lay one (two nets sharing a pin),
// the real programs run on it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "router/run.h"
#include "run_util.h"
#include "tools/routecheck/routetools.h"

using namespace corbeth;

namespace {

struct Laid {
  int net;
  std::vector<std::pair<float, float>> pts;
};

// The lines of `text` that hold `what`, in order.
std::vector<std::string> lines_with(const std::string& text, const std::string& what) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(line.begin());
    if (line.find(what) != std::string::npos) out.push_back(line);
    at = end + 1;
  }
  return out;
}

struct Ran {
  int status = -1;
  std::string out;
};

Ran run_tool(const std::string& dir, const std::string& tool) {
  const std::string cmd = "cd '" + dir + "' && '" + psys::join_path(ORV_START_DIR, tool) + "' " +
                          (tool == "routecheck" ? "'" + dir + "' " : std::string()) + ">'" + dir + "/out.txt' 2>&1";
  const int st = std::system(cmd.c_str());
  Ran r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  psys::read_file(dir + "/out.txt", r.out);
  return r;
}

std::string log_line(int net, const Laid& t, int cx, int cy, const char* what, int other) {
  auto f2 = [](float v) { return psys::format_fixed(v, 0, 2); };
  return "Net " + std::to_string(net) + ": the trace from (" + f2(t.pts.front().first) + ", " +
         f2(t.pts.front().second) + ") to (" + f2(t.pts.back().first) + ", " + f2(t.pts.back().second) +
         ") shares cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ") with a " + what + " of net " +
         std::to_string(other) + "; it is not counted as routed.";
}

} // namespace

// Net 1 runs along y = 5 from x = 0 to x = 10 (cells (1, 6) to (11, 6): a
// point (x, y) lies in cell (x + 1, y + 1)); net 2 meets it in cell (6, 6).
TEST(FinalCheckShorts, EachShortIsFoundByTheRouterAndByTheChecker) {
  if (!psys::file_exists(psys::join_path(ORV_START_DIR, "routecheck"))) GTEST_SKIP() << "routecheck not built";
  const Laid along{1, {{0, 5}, {10, 5}}};
  struct Case {
    const char* name;
    int mode;
    std::vector<Laid> laid;   // in the order the pass laid them
    std::vector<float> net2;  // net 2's pins, x y ...
    // What the router's log says, by trace (index into laid, cell (6, 6)
    // shared with a pin or a trace of the other net), and the checker's
    // share and pin lines.
    std::vector<std::pair<int, const char*>> router;
    std::vector<std::string> checker;
    int crossings;
  };
  const std::string share12 = "nets 1 and 2 share cell (6, 6)", share21 = "nets 2 and 1 share cell (6, 6)",
                    onPin = "net 1: a trace on an obstacle at cell (6, 6)";
  const std::vector<Case> cases = {
      {"a trace that ends on another net's trace, on a board", 2, {along, {2, {{5, 0}, {5, 5}}}}, {5, 0, 5, 5},
       {{0, "pin"}, {1, "trace"}}, {onPin, share12}, 0},
      {"a trace that starts on another net's trace, on a board", 2, {along, {2, {{5, 5}, {5, 0}}}}, {5, 5, 5, 0},
       {{0, "pin"}, {1, "trace"}}, {onPin, share12}, 0},
      {"a diagonal that ends on another net's trace, in the scheme mode", 1, {along, {2, {{2, 2}, {5, 5}}}},
       {2, 2, 5, 5}, {{0, "pin"}, {1, "trace"}}, {onPin, share12}, 0},
      {"a diagonal step through another net's trace, in the scheme mode", 1, {along, {2, {{2, 2}, {8, 8}}}},
       {2, 2, 8, 8}, {{0, "trace"}, {1, "trace"}}, {share12}, 0},
      {"the same, the diagonal laid first", 1, {{2, {{2, 2}, {8, 8}}}, along}, {2, 2, 8, 8},
       {{0, "trace"}, {1, "trace"}}, {share21}, 0},
      {"a crossing at right angles in the scheme mode is none", 1, {along, {2, {{5, 0}, {5, 10}}}}, {5, 0, 5, 10},
       {}, {}, 1},
      {"a short in the last cell of a segment: in by a diagonal, out at right angles", 1,
       {along, {2, {{2, 2}, {5, 5}, {5, 10}}}}, {2, 2, 5, 10}, {{0, "trace"}, {1, "trace"}}, {share12}, 1},
      {"the same, that trace laid first", 1, {{2, {{2, 2}, {5, 5}, {5, 10}}}, along}, {2, 2, 5, 10},
       {{0, "trace"}, {1, "trace"}}, {share21}, 0},
      {"a short in the last cell of a segment of another slope, on a board", 2,
       {along, {2, {{1, 3}, {5, 5}}}}, {1, 3, 5, 5}, {{0, "pin"}, {1, "trace"}}, {onPin, share12}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rtest::TempDir dir;
    std::string desc = "board 20 20\nstep 1 1\nlayers N\nmode " + std::to_string(c.mode) + "\nnet 0.3 0 5 10 5\nnet 0.3";
    for (float v : c.net2) desc += " " + psys::format_fixed(v, 0, 2);
    ASSERT_EQ(routetools::author(desc + "\n", dir.path), "");

    // The router's final check, on the traces as a pass left them.
    RouterContext ctx;
    ctx.dir = dir.path;
    ctx.rtprm.p = {static_cast<float>(c.mode), 0, 1, 1, 5, 20, 1, 1};
    ctx.geo.sx = ctx.geo.sy = 1.0f;
    ctx.geo.nx = ctx.geo.ny = 21;
    ctx.run.pass = 1;
    for (const Laid& l : c.laid) ctx.laid.push_back({l.net, l.pts});
    ctx.task_pins = {{0, 5, 1}, {10, 5, 1}};
    for (std::size_t i = 0; i + 1 < c.net2.size(); i += 2) ctx.task_pins.push_back({c.net2[i], c.net2[i + 1], 2});
    PassFiles f;
    ASSERT_TRUE(f.bad.open(dir.file("BAD.I")));
    ASSERT_TRUE(f.badg.open(dir.file("BAD.G")));
    testing::internal::CaptureStderr();
    const int shorts = check_shorts(ctx, f);
    const std::string said = testing::internal::GetCapturedStderr();
    std::vector<std::string> expected;
    for (const auto& [t, what] : c.router) {
      const Laid& l = c.laid[static_cast<std::size_t>(t)];
      expected.push_back(log_line(l.net, l, 6, 6, what, 3 - l.net));
    }
    EXPECT_EQ(lines_with(said, "not counted as routed"), expected) << said;
    EXPECT_EQ(shorts, static_cast<int>(c.router.size()));
    f.bad.close();
    f.badg.close();

    // routecheck, on the same traces in a result drawing.
    std::vector<PointSlot> rec;
    for (const Laid& l : c.laid) rtest::add_item(rec, l.pts, 0.0f, 1, 0.3f);
    ASSERT_TRUE(write_drawing(dir.file("S0001.I"), {rec}));
    psys::delete_file(dir.file("BAD.I"));
    const Ran check = run_tool(dir.path, "routecheck");
    std::vector<std::string> found = lines_with(check.out, "share cell");
    // The board drawing holds a contact at each pin: to the checker another
    // net's pin is an obstacle.
    for (const std::string& p : lines_with(check.out, "on an obstacle")) found.insert(found.begin(), p);
    EXPECT_EQ(found, c.checker) << check.out;
    EXPECT_EQ(lines_with(check.out, "crossings").size(), 1u) << check.out;
    EXPECT_NE(check.out.find("crossings " + std::to_string(c.crossings) + ","), std::string::npos) << check.out;
    EXPECT_EQ(check.status, c.checker.empty() ? 0 : 1) << check.out;
  }
}

// Where the router lays such a short itself: two nets share a pin, so each
// trace ends on the other's. The real corbeth ends with 1 and names both;
// the real routecheck finds the cell.
TEST(FinalCheckShorts, TheRealRouterReportsTheTracesThatEndOnEachOther) {
  if (!psys::file_exists(psys::join_path(ORV_START_DIR, "routecheck"))) GTEST_SKIP() << "routecheck not built";
  for (int mode : {1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    rtest::TempDir dir;
    ASSERT_EQ(routetools::author("board 30 20\nstep 1 1\nlayers N\nmode " + std::to_string(mode) +
                                     "\nnet 0.3 5 10 25 10\nnet 0.3 5 10 0 10\n",
                                 dir.path),
              "");
    const Ran run = run_tool(dir.path, "corbeth");
    EXPECT_EQ(run.status, 1) << run.out;
    const std::vector<std::string> said = lines_with(dir.read("CORBETH.LOG"), "not counted as routed");
    ASSERT_EQ(said.size(), 2u) << dir.read("CORBETH.LOG");
    EXPECT_NE(said[0].find("shares cell (6, 11) with a trace of net 2"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("shares cell (6, 11) with a trace of net 1"), std::string::npos) << said[1];
    const Ran check = run_tool(dir.path, "routecheck");
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_EQ(lines_with(check.out, "share cell (6, 11)").size(), 1u) << check.out;
  }
}
