// The message after a router run, made from the files the router leaves:
// the failed connections of BAD.I and the reasons of CORBETH.LOG, each
// failed connection on a line of its own with its own net, its pins named
// by designator where the element list holds one, and why it failed.
#include "doc_reader_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/document/ElementRecords.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

struct Conn {
  int net;                 // index record 2 * net
  std::array<int, 4> refs; // element, pin, element, pin
  double x1, y1, x2, y2;   // millimetres
};

// A board of contacts and connection segments, as the editor holds a model.
list_db* Board(const std::vector<Conn>& conns) {
  list_db* db = vxpl_create_db();
  int number = 0;
  auto contact = [&](int element, int pin, double x, double y) {
    entity_header h = fx::Header(5, 0, 508.0, ++number);
    h.role = 2;
    h.owner = element;
    h.ref1 = pin;
    plot_segment s = fx::Segment(h, x * 1000, y * 1000, x * 1000, y * 1000);
    EXPECT_TRUE(vxpl_add_segment(db, &s));
  };
  for (const Conn& c : conns) {
    contact(c.refs[0], c.refs[1], c.x1, c.y1);
    contact(c.refs[2], c.refs[3], c.x2, c.y2);
    entity_header h = fx::Header(3, 0, 0.0, ++number);
    h.role = 6;
    h.owner = 2 * c.net;
    h.ref1 = c.refs[0], h.ref2 = c.refs[1], h.ref3 = c.refs[2], h.ref4 = c.refs[3];
    fx::Buffer b = fx::Polyline(h, false, {{c.x1 * 1000, c.y1 * 1000}, {c.x2 * 1000, c.y2 * 1000}});
    EXPECT_TRUE(vxpl_add_polyline(db, b.as<plot_polyline>()));
  }
  return db;
}

// BAD.I as the router writes it: per failed connection its two pins, the
// attribute pair of pen 2 and the end pair.
std::string BadI(const std::vector<std::array<float, 4>>& failed) {
  std::string pairs;
  std::vector<docfx::Entry> e;
  for (const auto& f : failed) {
    for (const docfx::Entry& x : {docfx::P(f[0], f[1]), docfx::P(f[2], f[3]), docfx::Attr(0, 2), docfx::End()})
      e.push_back(x);
    if (e.size() == 512) pairs += docfx::Pair(e), e.clear();
  }
  if (!e.empty()) pairs += docfx::Pair(e);
  return docfx::Drawing(pairs);
}

// An empty result drawing: one pass, nothing laid.
std::string EmptyResult() { return docfx::Drawing(docfx::Pair({}, 0)); }

class RouteReport : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orv_report_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = psys::current_dir();
    // Results are read in a model, where the reader makes its unexplained
    // items temporary markers.
    ASSERT_TRUE(psys::create_dir(dir_ + "/model"));
    ASSERT_TRUE(psys::create_dir(dir_ + "/model/Serv"));
    ASSERT_TRUE(psys::write_file(dir_ + "/model/Serv/Zapis.ink", FormatZapisHeader(1)));
    g_doc.ModelFolder = dir_ + "/model";
    g_doc.ModelFilesActive = 1;
  }
  void TearDown() override {
    g_doc.ModelFolder.clear();
    g_doc.ModelFilesActive = 0;
    psys::set_current_dir(saved_);
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // The message for the router's files in `dir`, read as a run reads them.
  std::string Report(const std::vector<Conn>& conns, const std::string& dir,
                     const std::vector<std::string>& designators) {
    list_db* db = Board(conns);
    const LoadedResults r = LoadRouterResults(db, dir);
    std::string log, task;
    psys::read_file(psys::join_path(dir, "CORBETH.LOG"), log);
    psys::read_file(psys::join_path(dir, "VESKD8.DAT"), task);
    const std::string text = RouteRunReport(db, r, log, designators, task);
    vxpl_destroy_db(db);
    return text;
  }
  std::string dir_, saved_;
};

TEST_F(RouteReport, EachFailedConnectionOnItsOwnLineWithItsNetAndReason) {
  const std::vector<Conn> board = {
      {1, {1, 1, 2, 1}, 10.16, 10.16, 30.48, 10.16},
      {1, {2, 1, 3, 2}, 30.48, 10.16, 30.48, 40.64},
      {2, {4, 2, 5, 1}, 50.80, 20.32, 71.86, 253.89},
      {3, {6, 1, 7, 1}, 60.96, 5.08, 81.28, 5.08},
  };
  // Twelve connections of net 4 between elements 8 and 9, for the cut.
  std::vector<Conn> crowded = board;
  for (int i = 0; i < 12; ++i)
    crowded.push_back({4, {8, i + 1, 9, i + 1}, 2.54 * (i + 1), 60.96, 2.54 * (i + 1), 71.12});
  const std::vector<std::string> numbered = {"R1", "R2", "", "C1", "X1", "VT1", "VT2"};
  const std::string offBoard =
      "Net 2: the pin at (71.86, 253.89) lies outside the board (0, 0) - (99.00, 81.00); its connections fail.\r\n";
  const std::string beyond =
      "1 connection lies beyond the wave's reach and cannot start; the longest spans 620 cells (net 1, from "
      "(30.48, 40.64) to (30.48, 10.16)). With distance weight 2.00 and step cost 1.00 a connection can start up "
      "to about 499 cells (|dx| + |dy|); a smaller distance weight or a coarser cell step reaches further (README: "
      "\"Reach of the wave\").\r\n";
  struct Case {
    const char* name;
    const std::vector<Conn>* conns;
    std::vector<std::array<float, 4>> failed; // BAD.I, in the router's order
    std::string log;
    std::vector<std::string> designators;
    std::string expected;
    std::string task = {}; // VESKD8.DAT as the router read it
  };
  // Nets 4 and 7 share R2's pin, so the router routes them as one net, its
  // 4th; its tree's edge from R1 to R3 is no drawn connection, and the drawn
  // one whose ends lie nearest is net 9's.
  const std::vector<Conn> joined = {
      {4, {1, 1, 2, 1}, 10.16, 10.16, 20.32, 10.16},
      {7, {2, 1, 3, 1}, 20.32, 10.16, 20.32, 30.48},
      {9, {4, 1, 5, 1}, 10.16, 12.70, 20.32, 27.94},
  };
  auto task_of = [](const std::vector<std::vector<double>>& nets) {
    auto line = [](std::string s) {
      s.resize(80, ' ');
      return s + "\r\n";
    };
    std::string t = line("    2.00    1.00    2.00    1.00    5.00    5.00  2.5400  2.5400");
    for (const auto& n : nets) {
      t += line(psys::format_int(static_cast<long long>(n.size()), 8));
      std::string l;
      for (std::size_t i = 0; i < n.size(); ++i) {
        l += psys::format_fixed(n[i], 8, 2);
        if ((i + 1) % 10 == 0 || i + 1 == n.size()) t += line(l), l.clear();
      }
    }
    return t + line("       1") + line(" 9888.00");
  };
  const std::string joinedTask = task_of({{50.80, 50.80, 60.96, 50.80, 0},
                                          {50.80, 60.96, 60.96, 60.96, 0},
                                          {50.80, 71.12, 60.96, 71.12, 0},
                                          {10.16, 10.16, 20.32, 10.16, 20.32, 30.48, 0},
                                          {10.16, 12.70, 20.32, 27.94, 0}});
  std::vector<std::array<float, 4>> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({2.54f * (i + 1), 60.96f, 2.54f * (i + 1), 71.12f});
  const Case cases[] = {
      {"nothing failed", &board, {}, "", numbered, "Routed 4 of 4 connections on 1 layer."},
      {"two nets, each on its own line; designators, and numbers where the list has none",
       &board,
       {{30.48f, 40.64f, 30.48f, 10.16f}, {71.86f, 253.89f, 50.80f, 20.32f}},
       offBoard,
       numbered,
       "Routed 2 of 4 connections on 1 layer.\nNot routed: 2 connections.\n"
       "Net 1, element 3 pin 2 to R2 pin 1: no free way was found.\n"
       "Net 2, X1 pin 1 to C1 pin 2: the pin at (71.86, 253.89) lies outside the board (0, 0) - (99.00, 81.00)."},
      {"no element list: element numbers", &board, {{50.80f, 20.32f, 71.86f, 253.89f}}, offBoard, {},
       "Routed 3 of 4 connections on 1 layer.\nNot routed: 1 connection.\n"
       "Net 2, element 4 pin 2 to element 5 pin 1: the pin at (71.86, 253.89) lies outside the board (0, 0) - "
       "(99.00, 81.00)."},
      {"beyond the wave's reach: the named connection, and the router's words", &board,
       {{30.48f, 40.64f, 30.48f, 10.16f}, {60.96f, 5.08f, 81.28f, 5.08f}}, beyond, numbered,
       "Routed 2 of 4 connections on 1 layer.\nNot routed: 2 connections.\n"
       "Net 1, element 3 pin 2 to R2 pin 1: it lies beyond the wave's reach.\n"
       "Net 3, VT1 pin 1 to VT2 pin 1: no free way was found.\n" +
           beyond.substr(0, beyond.size() - 2)},
      {"a short the router's final check found: the cell and the other net", &board,
       {{60.96f, 5.08f, 81.28f, 5.08f}},
       "Net 3: the trace from (81.28, 5.08) to (60.96, 5.08) shares cell (12, 2) with a trace of net 1; it is "
       "not counted as routed.\r\n",
       numbered,
       "Routed 3 of 4 connections on 1 layer.\nNot routed: 1 connection.\n"
       "Net 3, VT1 pin 1 to VT2 pin 1: its trace shares cell (12, 2) with a trace of net 1, so it is not counted "
       "as routed."},
      {"nets the router joined: its own net, not the nearest drawn connection's", &joined,
       {{10.16f, 10.16f, 20.32f, 30.48f}}, "", numbered,
       "Routed 2 of 3 connections on 1 layer.\nNot routed: 1 connection.\n"
       "Net 4, R1 pin 1 to element 3 pin 1: no free way was found.",
       joinedTask},
      {"the joined nets' short: the net the log names", &joined, {{20.32f, 30.48f, 10.16f, 10.16f}},
       "Net 4: the trace from (20.32, 30.48) to (10.16, 10.16) shares cell (5, 9) with a trace of net 5; it is not "
       "counted as routed.\r\n",
       numbered,
       "Routed 2 of 3 connections on 1 layer.\nNot routed: 1 connection.\n"
       "Net 4, element 3 pin 1 to R1 pin 1: its trace shares cell (5, 9) with a trace of net 5, so it is not "
       "counted as routed."},
      {"the first ten, then a count", &crowded, twelve, "", numbered,
       [&] {
         std::string s = "Routed 4 of 16 connections on 1 layer.\nNot routed: 12 connections.";
         for (int i = 1; i <= 10; ++i)
           s += "\nNet 4, element 8 pin " + std::to_string(i) + " to element 9 pin " + std::to_string(i) +
                ": no free way was found.";
         return s + "\nAnd 2 more.";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = dir_ + "/" + std::to_string(&c - cases);
    ASSERT_TRUE(psys::create_dir(dir));
    ASSERT_TRUE(psys::write_file(dir + "/S0001.I", EmptyResult()));
    if (!c.failed.empty()) ASSERT_TRUE(psys::write_file(dir + "/BAD.I", BadI(c.failed)));
    if (!c.log.empty()) ASSERT_TRUE(psys::write_file(dir + "/CORBETH.LOG", c.log));
    if (!c.task.empty()) ASSERT_TRUE(psys::write_file(dir + "/VESKD8.DAT", c.task));
    EXPECT_EQ(Report(*c.conns, dir, c.designators), c.expected);
  }
}

// The real router on a board whose pin lies off it: its own BAD.I and log
// give the reason.
TEST_F(RouteReport, TheRoutersOwnFilesNameThePinOffTheBoard) {
  const std::string start = dir_ + "/start";
  ASSERT_TRUE(psys::create_dir(start));
  ASSERT_TRUE(psys::copy_file(std::string(ORV_START_DIR) + "/corbeth", start + "/corbeth"));
  ASSERT_EQ(::chmod((start + "/corbeth").c_str(), 0755), 0);
  ASSERT_TRUE(psys::write_file(start + "/gabar", "   50.00   40.00"));
  ASSERT_TRUE(psys::write_file(start + "/Sloitr.dat", "N"));
  const std::string empty = docfx::Drawing("");
  ASSERT_TRUE(psys::write_file(start + "/RIS.I", empty));
  ASSERT_TRUE(psys::write_file(start + "/RIS2.I", empty));
  // A scheme task (one pass) of two nets; the second reaches off the board.
  auto line = [](std::string s) {
    s.resize(80, ' ');
    return s + "\r\n";
  };
  std::string task = line("    1.00    1.00    2.00    1.00    5.00    5.00  1.2700  1.2700       7");
  task += line("       5") + line("   10.16   10.16   20.32   10.16    0.00");
  task += line("       5") + line("   10.16   20.32   71.86   25.40    0.00");
  task += line("       1") + line(" 9888.00") + "\xFF";
  ASSERT_TRUE(psys::write_file(start + "/VESKD8.DAT", task));
  ASSERT_EQ(std::system(("cd '" + start + "' && ./corbeth >/dev/null 2>&1").c_str()), 0);

  const std::vector<Conn> board = {{1, {1, 2, 2, 1}, 10.16, 10.16, 20.32, 10.16},
                                   {2, {1, 1, 3, 1}, 10.16, 20.32, 71.86, 25.40}};
  EXPECT_EQ(Report(board, start, {"R1", "C1", "X1"}),
            "Routed 1 of 2 connections on 1 layer.\nNot routed: 1 connection.\n"
            "Net 2, R1 pin 1 to X1 pin 1: the pin at (71.86, 25.40) lies outside the board (0, 0) - (49.53, "
            "40.64).");
}

} // namespace
