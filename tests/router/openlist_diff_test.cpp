// The indexed open list against the literal one: random boards in all three
// modes (tree nets, restarted searches, failures and later passes included)
// routed with each; every file the runs leave must be the same byte for byte,
// the report apart from its time lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "meeting_board.h"
#include "platform/sys/sys.h"
#include "router/run.h"
#include "run_util.h"
#include "tools/routecheck/routetools.h"

using namespace corbeth;

namespace {

// A board description for routeauthor. One board in three has a wall with a
// single far gap between the ends of a two-pin net, so its search floods a
// region of more than 5000 cells and restarts from the goal end.
std::string random_board(std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
  const int mode = static_cast<int>(seed % 3);
  const bool trap = seed % 3 == 1 || seed % 7 == 0;
  const int w = trap ? pick(110, 140) : pick(24, 90), h = trap ? pick(80, 100) : pick(16, 70);
  std::ostringstream o;
  o << "board " << w << " " << h << "\nmode " << mode << "\nstep 1 1\nlayers " << (rng() % 2 ? "Y" : "N") << "\n";
  o << "costs 0 " << pick(1, 2) << " 1 " << (rng() % 2 ? 5 : 0) << " " << pick(5, 30) << "\n";
  const int walls = w * h / pick(30, 80);
  for (int k = 0; k < walls; ++k) {
    const int x = pick(0, w), y = pick(0, h), len = pick(2, 12);
    if (rng() % 2)
      o << "line " << x << " " << y << " " << std::min(w, x + len) << " " << y << "\n";
    else
      o << "line " << x << " " << y << " " << x << " " << std::min(h, y + len) << "\n";
  }
  if (trap) {
    const int wx = w / 2;
    o << "line " << wx << " 0 " << wx << " " << h - 3 << "\n";
    o << "net 0.2 " << wx - 4 << " 2 " << wx + 4 << " 2\n";
  }
  const int nets = pick(3, 12);
  for (int k = 0; k < nets; ++k) {
    const int pins = rng() % 3 == 0 ? pick(3, 6) : 2;
    o << "net 0." << pick(1, 9);
    for (int p = 0; p < pins; ++p) {
      // Now and then a pin just off the board.
      const int x = rng() % 40 == 0 ? w + 3 : pick(0, w);
      o << " " << x << " " << pick(0, h);
    }
    o << "\n";
  }
  return o.str();
}

// The report without the lines of elapsed time.
std::string without_times(const std::string& cp1251) {
  const std::string mark = psys::utf8_to_cp1251("ВРЕМЯ");
  std::string out, line;
  std::istringstream in(cp1251);
  while (std::getline(in, line))
    if (line.find(mark) == std::string::npos) out += line + "\n";
  return out;
}

struct Outcome {
  rtest::TempDir dir;
  int status = -1;
};

void route(const std::string& board, bool literal, Outcome& out) {
  ASSERT_EQ(routetools::author(board, out.dir.path), "");
  out.dir.write("corbeth.diag", ""); // per-connection figures, compared as well
  RunOptions o;
  o.dir = out.dir.path;
  o.literal_open_list = literal;
  out.status = rtmain(o);
}

// Both runs left the same files with the same bytes (the report's times
// apart).
void expect_same_files(const Outcome& lit, const Outcome& idx) {
  auto files = psys::list_dir(lit.dir.path, "*");
  auto other = psys::list_dir(idx.dir.path, "*");
  std::sort(files.begin(), files.end());
  std::sort(other.begin(), other.end());
  ASSERT_EQ(files, other);
  for (const std::string& f : files) {
    std::string a = lit.dir.read(f), b = idx.dir.read(f);
    if (f == "SCHET.DAT") a = without_times(a), b = without_times(b);
    ASSERT_TRUE(a == b) << f << " differs";
  }
}

} // namespace

TEST(OpenListDifferential, RandomBoardsGiveTheSameFiles) {
  constexpr int kBoards = 200;
  int restarted = 0, multi_pass = 0;
  for (std::uint32_t seed = 1; seed <= kBoards; ++seed) {
    const std::string board = random_board(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + board);
    Outcome lit, idx;
    route(board, true, lit);
    route(board, false, idx);
    // 1: the run laid traces that share cells with another net (a task
    // whose nets share a pin).
    ASSERT_EQ(lit.status, idx.status);
    ASSERT_TRUE(idx.status == 0 || idx.status == 1) << idx.status;
    expect_same_files(lit, idx);
    if (::testing::Test::HasFatalFailure()) return;
    std::istringstream diag(lit.dir.read("corbeth_diag.log"));
    std::string line;
    bool restart = false;
    while (std::getline(diag, line)) {
      long expansions = 0;
      const auto at = line.find("expansions ");
      if (at != std::string::npos) expansions = std::atol(line.c_str() + at + 11);
      restart = restart || expansions > 5000;
    }
    restarted += restart;
    multi_pass += lit.dir.exists("S0002.I");
  }
  // The boards must reach the parts of the search that the two lists differ in.
  EXPECT_GE(restarted, 10);
  EXPECT_GE(multi_pass, 10);
  std::printf("boards %d, with a restarted search %d, with a second pass %d\n", kBoards, restarted, multi_pass);
}

// Boards where a restarted search's halves cross another net's trace at
// neighbouring cells: both lists give the same files, and the halves never
// meet along the trace: no shared cell; the connection fails instead.
TEST(OpenListDifferential, HalvesThatMeetAtATraceGiveTheSameFilesAndNoShort) {
  for (bool mirror : {false, true}) {
    const std::string board = rtest::MeetingBoard(mirror).description();
    SCOPED_TRACE(mirror ? "mirrored" : "as drawn");
    Outcome lit, idx;
    route(board, true, lit);
    route(board, false, idx);
    ASSERT_EQ(lit.status, 0);
    ASSERT_EQ(idx.status, 0);
    expect_same_files(lit, idx);
    if (::testing::Test::HasFatalFailure()) return;
    // Net 1 laid the trace; net 2's search restarted and ran out.
    const std::string diag = idx.dir.read("corbeth_diag.log");
    EXPECT_NE(diag.find("net 1 conn 1 result 0"), std::string::npos) << diag;
    EXPECT_NE(diag.find("net 2 conn 2 result 6 expansions 5"), std::string::npos) << diag;
    std::string err;
    const routetools::CheckReport r = routetools::check(idx.dir.path, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(r.violations, 0) << routetools::format(r);
    EXPECT_EQ(r.nets_connected, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.crossings, 0) << routetools::format(r);
  }
}
