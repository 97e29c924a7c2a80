/*
 * Checks the router's task file by comparing whole files byte for byte. Small helpers turn numbers
 * into the expected fixed-width text, while the fixture supplies a model folder, a start folder,
 * an empty drawing and a list that catches messages. The first two tests fill the net index and
 * the drawing, then let WriteRouteTask combine them. The last two write a finished task by hand
 * and pass it through PrepareRouteInput or SortConnectionsByLength, neither of which is given a
 * drawing.
 */
#include "core_test_support.h"
#include "doc_reader_support.h"

#include <cstdio>

#include "companions/pilmar/pilmar.h"
#include "doc_net_fixture.h"
#include "editor/document/RouteTask.h"
#include "editor/state/CoreMessages.h"

using fx::Header;

namespace {

// Longer text is cut as well as shorter text padded, so every record is 82 bytes with its line
// end.
std::string rec80(const std::string& s) {
  std::string r = s;
  r.resize(80, ' ');
  return r + "\r\n";
}
std::string f82(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.2f", v);
  return b;
}
// A block as the router reads it: the count line, then the values ten to a line.
std::string block(const std::vector<double>& v) {
  char c[16];
  std::snprintf(c, sizeof c, "%8d", static_cast<int>(v.size()));
  std::string out = rec80(c), line;
  for (size_t i = 0; i < v.size(); ++i) {
    line += f82(v[i]);
    // Ten 8-column fields make exactly 80, so a line closes there or at the last value. This holds
    // only while each value fits f82's eight columns; a wider one would step past 80 and rec80
    // would cut the rest.
    if (line.size() == 80 || i + 1 == v.size()) {
      out += rec80(line);
      line.clear();
    }
  }
  return out;
}
const std::string kHeader72 = "    1.00    1.00    2.00    2.00    5.00    5.00  3.0000  3.0000       9";
// nextFree replaces the header's ninth field, columns 65 to 72. It is the record number just after
// the nets, with the header as record 1: two nets of two records each give 2 + 4 = 6, and no nets
// give 2.
std::string task(const std::string& blocks, int nextFree) {
  char n[16];
  std::snprintf(n, sizeof n, "%8d", nextFree);
  return rec80(kHeader72.substr(0, 64) + n) + blocks + rec80("       1") + rec80(" 9888.00") + "\xFF";
}

class DocRouteTask : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    makeModel();
    ASSERT_TRUE(psys::create_dir(path("Start")));
    g_doc.StartFolder = path("Start") + "/";
    g_doc.DrawingPath = path("Model/Untitl.i");
    db = vxpl_create_db();
    // The handler captures this fixture, so TearDown must put the former one back before the
    // object is gone.
    quiet = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet);
    vxpl_destroy_db(db);
    CoreTempDir::TearDown();
  }
  // Nets through Pilmar: each {pin elements, first, last}.
  void nets(const std::vector<NetSpec>& list) {
    ASSERT_TRUE(psys::set_current_dir(path("Model")));
    WritePilmarNets(list);
  }
  // Coordinates and width are a thousand times the task's values: 20000 becomes 20.00 and 500
  // becomes 0.50. The number is what ties a segment to a net's range.
  void connection(int number, double x1, double y1, double x2, double y2, double width) {
    entity_header h = Header(3, 0, width, number);
    h.role = 6;
    auto p = fx::Polyline(h, false, {{x1, y1}, {x2, y2}});
    ASSERT_TRUE(vxpl_add_polyline(db, p.as<plot_polyline>()));
  }
  list_db* db = nullptr;
  CoreMessageHandler quiet;
  std::vector<std::string> messages;
};

TEST_F(DocRouteTask, RebuildsTheTaskByteForByte) {
  // The first bound is exclusive: 40, 42 covers segments 41 and 42, and 42, 43 covers only 43.
  nets({{{1, 2, 3}, 40, 42}, {{4, 5}, 42, 43}});
  connection(42, 20000, 10000, 30000, 10000, 500); // newest first: the order in the list does not matter
  connection(41, 10000, 10000, 20000, 10000, 500);
  connection(43, 50000, 50000, 60000, 60000, 300);
  // This header stops at 72 columns and the closing FF byte is absent, so the test also shows that
  // the rewritten task gains both.
  const std::string old = rec80(kHeader72).substr(0, 72) + "\r\n" + rec80("       1") + rec80(" 9888.00");
  write("Model/Veskd8.dat", old);
  EXPECT_EQ(WriteRouteTask(db), 0);
  // Segments 41 and 42 meet at (20, 10), which is written once: three points and the width make
  // seven values.
  const std::string want = task(block({10, 10, 20, 10, 30, 10, 0.5}) + block({50, 50, 60, 60, 0.3}), 6);
  EXPECT_EQ(read("Model/Veskd8.dat"), want);
  EXPECT_EQ(read("Model/Veskd7.dat"), old);
  EXPECT_EQ(read("Start/Veskd8.dat"), want);
  EXPECT_TRUE(messages.empty());
  // nets() left the process in Model, so the call itself must have moved to Start.
  EXPECT_EQ(psys::current_dir(), psys::resolve_path(path("Start")));
}

// The result alone does not tell whether the task was written: 1 comes back both with and without
// a new file, and 0 also when an input is missing. Each call is therefore followed by a look at
// the file.
TEST_F(DocRouteTask, RefusalsAndEmptyTasks) {
  nets({{{1, 2}, 0, 1}});
  const std::string old = task("", 2);
  write("Model/Veskd8.dat", old);
  // No segment in the drawing: header and end block, result 1.
  EXPECT_EQ(WriteRouteTask(db), 1);
  EXPECT_EQ(read("Model/Veskd8.dat"), task("", 2));

  write("Model/Veskd8.dat", task(block({1, 1, 2, 2, .5}), 4)); // a task that had a net
  connection(1, -5000, 1000, 2000, 1000, 250); // a negative value: one message, still written
  EXPECT_EQ(WriteRouteTask(db), 1);
  EXPECT_EQ(messages, std::vector<std::string>{"Co-ordinate<0."});
  EXPECT_EQ(read("Model/Veskd8.dat"), task(block({-5, 1, 2, 1, 0.25}), 4));

  // A fresh drawing is needed because the old one still holds a segment numbered 1.
  vxpl_destroy_db(db);
  db = vxpl_create_db();
  connection(1, 100000000.0, 1000, 2000, 1000, 250); // 100000 mm does not fit 8 columns
  const std::string before = read("Model/Veskd8.dat");
  messages.clear();
  EXPECT_EQ(WriteRouteTask(db), 1);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(read("Model/Veskd8.dat"), before);

  // Missing index or task: 0 and nothing touched.
  psys::delete_file(path("Model/Serv/Nvesk.ink"));
  EXPECT_EQ(WriteRouteTask(db), 0);
  EXPECT_EQ(read("Model/Veskd8.dat"), before);
}

// Nets join when they share an end point and a width. Unlike the chain WriteRouteTask builds, the
// shared point stays in twice, once from each net. Whole groups are appended, which is why the
// second case ends in 2, 3 and not in the order the path runs.
TEST_F(DocRouteTask, JoiningTouchingNets) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> nets;
    std::vector<std::vector<double>> want;
  } cases[] = {
      {"1-3 and 2-3 give 1, 3, 2",
       {{0, 0, 1, 1, .5}, {5, 5, 6, 6, .5}, {1, 1, 5, 5, .5}},
       {{0, 0, 1, 1, 1, 1, 5, 5, 5, 5, 6, 6, .5}}},
      {"1-4, 2-3, 3-4 give 1, 4, 2, 3, then net 5",
       {{0, 0, 1, 1, .5}, {3, 3, 4, 4, .5}, {4, 4, 2, 2, .5}, {1, 1, 2, 2, .5}, {9, 9, 8, 8, .5}},
       {{0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 2, 2, .5}, {9, 9, 8, 8, .5}}},
      {"same point, other width: apart", {{0, 0, 1, 1, .5}, {1, 1, 2, 2, .3}}, {{0, 0, 1, 1, .5}, {1, 1, 2, 2, .3}}},
  };
  for (const Case& c : cases) {
    std::string in, out;
    int lines = 0;
    for (const auto& n : c.nets) in += block(n);
    for (const auto& n : c.want) {
      out += block(n);
      // One count record plus the values rounded up to full tens: 13 values take 1 + 2 = 3
      // records, so the next free one is 5.
      lines += 1 + static_cast<int>((n.size() + 9) / 10);
    }
    write("Model/Veskd8.dat", task(in, 2 + static_cast<int>(c.nets.size()) * 2));
    PrepareRouteInput();
    EXPECT_EQ(read("Model/Veskd8.dat"), task(out, 2 + lines)) << c.what;
    EXPECT_EQ(read("Start/Veskd8.dat"), task(out, 2 + lines)) << c.what;
  }
}

TEST_F(DocRouteTask, SortingByNetSize) {
  const std::vector<double> two1{1, 1, 2, 2, .5}, two2{3, 3, 4, 4, .5}, three{5, 5, 6, 6, 7, 7, 8, 8, .5};
  const std::string in = task(block(two1) + block(three) + block(two2), 8);
  write("Model/Veskd8.dat", in);
  // Mode 0 puts small nets first and mode 1 large ones. Nets of equal size keep their file order
  // in both, so two1 stays ahead of two2 even when the order is descending.
  SortConnectionsByLength(0);
  EXPECT_EQ(read("Model/Veskd8.dat"), task(block(two1) + block(two2) + block(three), 8));
  EXPECT_EQ(read("Model/Veskvr1.dat"), in);
  // The first sort replaced the task, so the unsorted input is written again.
  write("Model/Veskd8.dat", in);
  SortConnectionsByLength(1);
  EXPECT_EQ(read("Model/Veskd8.dat"), task(block(three) + block(two1) + block(two2), 8));
}

} // namespace
