// Task input the router cannot route right, given to the real program: it
// ends with a status that is not 0 and one message, and leaves no file that
// reads as a result.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/sys/sys.h"
#include "router/fileio.h"
#include "run_util.h"
#include "tools/routecheck/routetools.h"

namespace {

// Two nets of two pins each, so the task is a header, two lines per net and the end block. The
// helpers below count lines on that layout and set_obstacle repeats these pins, so a change to the
// nets here must be carried into them.
const char* kBoard = R"(board 60 40
step 1 1
mode 2
layers Y
line 30 5 30 35
net 0.3 5 10 50 10
net 0.2 40 2 40 38
)";

// The task's first line with the field of parameter k (1..8) replaced.
void set_param(rtest::TempDir& d, int k, const std::string& field) {
  std::string t = d.read("VESKD8.DAT");
  // Fields are 8 columns wide from column 0: k = 3 starts at 16, k = 8 at 48 + 8 = 56.
  const std::size_t col = k <= 6 ? static_cast<std::size_t>(k - 1) * 8 : 48 + static_cast<std::size_t>(k - 7) * 8;
  // Padding on the left to exactly 8 characters keeps the fields after this one in their columns.
  // The new field may hold at most 8 characters: with a longer one the unsigned 8 - size() would
  // wrap.
  t.replace(col, 8, std::string(8 - field.size(), ' ') + field);
  d.write("VESKD8.DAT", t);
}

// Value k (from 0) of net 2 replaced: 0 its first pin's x, 4 its trace width.
void set_net2(rtest::TempDir& d, int k, const std::string& field) {
  std::string t = d.read("VESKD8.DAT");
  std::size_t at = 0;
  for (int line = 0; line < 4; ++line) at = t.find('\n', at) + 1; // header, net 1 (2 lines), count of net 2
  // Two pins take four values, x and y of each, so the width is value 4, 32 columns into the line.
  t.replace(at + 8 * static_cast<std::size_t>(k), 8, std::string(8 - field.size(), ' ') + field);
  d.write("VESKD8.DAT", t);
}
void set_pin(rtest::TempDir& d, const std::string& field) { set_net2(d, 0, field); }

// The task cut before its line `from` (0: the header).
void cut_task(rtest::TempDir& d, int from) {
  std::string t = d.read("VESKD8.DAT");
  std::size_t at = 0;
  // With from = 5 the header and both nets (1 + 2 + 2 lines) stay and the end block goes, which is
  // why the expected message speaks of net 3.
  for (int line = 0; line < from; ++line) at = t.find('\n', at) + 1;
  d.write("VESKD8.DAT", t.substr(0, at));
}

// The task with its nets left out: the header and the end block.
void no_nets(rtest::TempDir& d) {
  std::string t = d.read("VESKD8.DAT");
  // The end block is found by its count of 1, right-aligned in 8 columns; the nets of kBoard have
  // two pins each, so the search does not stop at one of their counts.
  const std::size_t header = t.find('\n') + 1, end = t.find("       1\r\n");
  d.write("VESKD8.DAT", t.substr(0, header) + t.substr(end));
}

// A board drawing with the task's contacts and one line with point (x, y).
void set_obstacle(rtest::TempDir& d, float x, float y) {
  std::vector<std::vector<corbeth::PointSlot>> recs(2);
  // The same pins as in kBoard, so that the bad point is the only thing in the drawing that
  // disagrees with the task.
  for (auto [px, py] : {std::pair{5.0f, 10.0f}, {50.0f, 10.0f}, {40.0f, 2.0f}, {40.0f, 38.0f}})
    rtest::add_item(recs[0], {{px, py}}, 100.0f);
  rtest::add_item(recs[1], {{10.0f, 20.0f}, {x, y}}, 0.0f);
  ASSERT_TRUE(corbeth::write_drawing(d.file("RIS.I"), recs));
  ASSERT_TRUE(corbeth::write_drawing(d.file("RIS2.I"), recs));
}

// getline leaves the carriage return of a CRLF line in place, so a blank line can arrive as that
// one character; it is not counted either.
int log_lines(const std::string& log) {
  int n = 0;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) n += !line.empty() && line != "\r";
  return n;
}

} // namespace

TEST(RunBadInput, RefusedWithOneMessageAndNoResult) {
  const std::string start = ORV_START_DIR;
  if (!psys::file_exists(psys::join_path(start, "corbeth"))) GTEST_SKIP() << "corbeth not built";
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture nan and inf; both are handed in with
    // each call, and only the drawing cases, which write floats rather than text, use them.
    void (*spoil)(rtest::TempDir&, float, float);
    const char* message;
  };
  // The task fields are text, so bad numbers are written as words or exponents. 1.0e39 lies above
  // the largest float, about 3.4e38, and is reported as not finite, while 1.0e30 fits a float and
  // is refused because its field of the task cannot hold it.
  const Case cases[] = {
      {"distance weight nan", [](rtest::TempDir& d, float, float) { set_param(d, 3, "nan"); },
       "parameter p3 (distance weight) is not a finite number (nan)"},
      {"step cost inf", [](rtest::TempDir& d, float, float) { set_param(d, 4, "inf"); },
       "parameter p4 (step cost) is not a finite number (inf)"},
      {"mode -inf", [](rtest::TempDir& d, float, float) { set_param(d, 1, "-inf"); },
       "parameter p1 is not a finite number (-inf)"},
      {"cell step nan", [](rtest::TempDir& d, float, float) { set_param(d, 8, "nan"); },
       "parameter p8 (cell step Y) is not a finite number (nan)"},
      {"band cost 1.0e39", [](rtest::TempDir& d, float, float) { set_param(d, 6, "1.0e39"); },
       "parameter p6 (crossing cost) is not a finite number (1.0e39)"},
      {"pin nan", [](rtest::TempDir& d, float, float) { set_pin(d, "nan"); },
       "net 2 holds a value that is not a finite number (value 1)"},
      {"obstacle nan", [](rtest::TempDir& d, float n, float) { set_obstacle(d, n, 5.0f); },
       "The board drawing RIS.I holds a coordinate that is not a finite number (record 2, item 1)"},
      {"obstacle inf", [](rtest::TempDir& d, float, float i) { set_obstacle(d, 20.0f, -i); },
       "The board drawing RIS.I holds a coordinate that is not a finite number (record 2, item 1)"},
      {"gabar 1.0e+30", [](rtest::TempDir& d, float, float) { d.write("gabar", "1.0e+30\r\n"); },
       "Error in Gabar-size of field: the board size 1e+30 x 0 is too large"},
      {"gabar inf", [](rtest::TempDir& d, float, float) { d.write("gabar", "     inf   40.00\r\n"); },
       "Error in Gabar-size of field: the board size is not a finite number."},
      {"gabar 0", [](rtest::TempDir& d, float, float) { d.write("gabar", "    0.00   40.00\r\n"); },
       "Error in Gabar-size of field: the board size must be above 0."},
      // Finite, but nothing the router can route right with.
      {"trace width 1e30", [](rtest::TempDir& d, float, float) { set_net2(d, 4, "1.0e30"); },
       "net 2 has the trace width 1e+30, which does not fit its field of the task (F8.2)"},
      {"trace width below 0", [](rtest::TempDir& d, float, float) { set_net2(d, 4, "-0.20"); },
       "net 2 has the trace width -0.20, below 0"},
      {"bend cost below 0", [](rtest::TempDir& d, float, float) { set_param(d, 5, "-1.00"); },
       "parameter p5 (bend cost) is -1.00, below 0"},
      {"distance weight below 0", [](rtest::TempDir& d, float, float) { set_param(d, 3, "-0.50"); },
       "parameter p3 (distance weight) is -0.50, below 0"},
      {"cell step 1e30", [](rtest::TempDir& d, float, float) { set_param(d, 7, "1.0e30"); },
       "parameter p7 (cell step X) is 1.0e30, which does not fit its field of the task (F8.4)"},
      {"no end line", [](rtest::TempDir& d, float, float) { cut_task(d, 5); },
       "VESKD8.DAT ends in net 3 without its end line (1 and 9888.00)"},
      {"no net", [](rtest::TempDir& d, float, float) { no_nets(d); },
       "VESKD8.DAT holds no net: there is nothing to route"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rtest::TempDir dir;
    ASSERT_EQ(routetools::author(kBoard, dir.path), "");
    // The helpers rewrite files that author has just written, so this comes after it and before
    // the run. Each case has a folder of its own, so one spoiled input cannot affect the next.
    c.spoil(dir, nan, inf);
    const psys::RunResult res = psys::run_program_and_wait(start, "corbeth", dir.path);
    ASSERT_TRUE(res.started) << res.error;
    EXPECT_EQ(res.exit_code, 2);
    const std::string log = dir.read("CORBETH.LOG");
    EXPECT_EQ(log_lines(log), 1) << log;
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    // Nothing that an editor would take for a routed board.
    for (const char* f : {"S0001.I", "S0002.I", "SL1.I", "SL2.I", "SL3.I", "BAD.I", "BAD.G", "MRAK.I", "TRPOVT.DAT",
                          "REV.DAT", "BURDA.DAT", "VESKM1.SCR"})
      EXPECT_FALSE(dir.exists(f)) << f;
    // The report is in code page 1251 and the word sought is UTF-8 here. Without the conversion
    // the search would miss the word and the check would pass with a routing percentage in the
    // report.
    const std::string report = psys::cp1251_to_utf8(dir.read("SCHET.DAT"));
    EXPECT_EQ(report.find("РАЗВОДКА"), std::string::npos) << report;
  }
}
