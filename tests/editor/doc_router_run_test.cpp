#include "core_test_support.h"
#include "doc_reader_support.h"

#include <sys/stat.h>

#include <cstdio>

#include "doc_net_fixture.h"
#include "editor/document/RouterRun.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/CoreMessages.h"
#include "objects/quorn/quorn.h"

namespace {

std::string rec80(std::string s) {
  s.resize(80, ' ');
  return s + "\r\n";
}

// A model of three two-pin nets, each laid as one connection segment, and a
// start folder holding the router (the real one or a stub script).
class DocRouterRun : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    ASSERT_NO_FATAL_FAILURE(BindCompanionsOrFail());
    makeModel();
    ASSERT_TRUE(psys::create_dir(path("Start")));
    g_doc.StartFolder = path("Start") + "/";
    g_doc.DrawingPath = path("Model/Untitl.i");
    g_doc.ModelFilesActive = 1;
    g_doc.PlotDb = vxpl_create_db();
    quiet = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
    ASSERT_TRUE(psys::set_current_dir(path("Model")));
    WritePilmarNets({{{1, 2}, 0, 1}, {{3, 4}, 1, 2}, {{5, 6}, 2, 3}});
    connection(1, 12000, 12000, 42000, 12000);
    connection(2, 12000, 30000, 42000, 51000);
    connection(3, 60000, 21000, 90000, 81000);
    write("Model/Veskd8.dat", rec80("    2.00    1.00    2.00    1.00    5.00    5.00  3.0000  3.0000       9") +
                                  rec80("       1") + rec80(" 9888.00"));
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    CoreTempDir::TearDown();
  }
  void connection(int number, double x1, double y1, double x2, double y2) {
    entity_header h = fx::Header(3, 0, 500, number);
    h.role = 6;
    auto p = fx::Polyline(h, false, {{x1, y1}, {x2, y2}});
    ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, p.as<plot_polyline>()));
  }
  void program(const char* name, const std::string& script) {
    write(std::string("Start/") + name, "#!/bin/sh\n" + script + "\n");
    ASSERT_EQ(::chmod(path(std::string("Start/") + name).c_str(), 0755), 0);
  }
  int entities() const {
    return static_cast<int>(docfx::Entities(g_doc.PlotDb).size());
  }
  bool has(const std::string& msg) const {
    return std::find(messages.begin(), messages.end(), msg) != messages.end();
  }
  CoreMessageHandler quiet;
  std::vector<std::string> messages;
};

TEST_F(DocRouterRun, RealRouterResultsAreLoadedCopiedAndClean) {
  psys::copy_file(psys::join_path(ORV_START_DIR, "corbeth"), path("Start/corbeth"));
  ASSERT_EQ(::chmod(path("Start/corbeth").c_str(), 0755), 0);
  write("Start/Gabar", "  100.00  100.00\r\n");
  write("Model/S0001.I", "old");
  write("Model/S0003.I", "older, behind a gap");
  const int before = entities();
  const int loaded = RunRouter();
  ASSERT_GE(loaded, 1) << ::testing::PrintToString(messages);
  EXPECT_GT(entities(), before);
  EXPECT_EQ(read("Start/Sloitr.dat"), "N");
  for (int k = 1; k <= loaded; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "S%04d.I", k);
    EXPECT_EQ(read(std::string("Model/") + name), read(std::string("Start/") + name)) << name;
  }
  if (loaded < 3) { // the deletion stopped at the gap
    EXPECT_EQ(read("Model/S0003.I"), "older, behind a gap");
  }
  EXPECT_EQ(g_doc.RouteSortMode, 0);
  const std::string cmd = "'" + psys::join_path(ORV_START_DIR, "routecheck") + "' '" + path("Start") + "' >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(DocRouterRun, LayerSwitchFollowsTaskKindAndView) {
  program("Corbeth", "exit 0");
  write("Start/Gabar", "100 100");
  struct Case {
    const char* header;
    int view;
    const char* want;
  } cases[] = {{"    1.00", kViewBoard, "Y"}, {"    1.00", kViewScheme, "N"}, {"    0.00", kViewBoard, "N"},
               {"    2.00", kViewScheme, "N"}, {"    1.00", kViewNone, "untouched"}};
  for (const Case& c : cases) {
    write("Start/Sloitr.dat", "untouched");
    std::string task = read("Model/Veskd8.dat");
    task.replace(0, 8, c.header);
    write("Model/Veskd8.dat", task);
    g_doc.ModelView = c.view;
    g_doc.DrawingPath = path("Model/Untitl.i");
    RunRouter();
    EXPECT_EQ(read("Start/Sloitr.dat"), c.want) << c.header << " view " << c.view;
  }
}

TEST_F(DocRouterRun, BoardSizeProblemsAndSortedTask) {
  const std::string unsorted = read("Model/Veskd8.dat");
  program("Corbeth", "echo ran > ran.txt");
  // No board size: nothing started, the task back in its unsorted order.
  g_doc.RouteSortMode = 1;
  EXPECT_EQ(RunRouter(), 0);
  EXPECT_TRUE(has("Gabar is not"));
  EXPECT_FALSE(psys::file_exists(path("Start/ran.txt")));
  EXPECT_FALSE(psys::file_exists(path("Model/Veskvr1.dat")));
  const std::string task = read("Model/Veskd8.dat");
  EXPECT_EQ(g_doc.RouteSortMode, 0);

  // A size not above 0: the message, and the router still runs.
  messages.clear();
  write("Start/Gabar", "0 100");
  g_doc.RouteSortMode = 2;
  RunRouter();
  EXPECT_TRUE(has("Error in Gabar-size of field"));
  EXPECT_TRUE(psys::file_exists(path("Start/ran.txt")));
  EXPECT_EQ(read("Model/Veskd8.dat"), task);
  EXPECT_FALSE(psys::file_exists(path("Model/Veskvr1.dat")));

  // Unreadable size counts as not positive too.
  messages.clear();
  write("Start/Gabar", "abc");
  RunRouter();
  EXPECT_TRUE(has("Error in Gabar-size of field"));
  (void)unsorted;
}

TEST_F(DocRouterRun, RouterThatDiesOrCannotStartIsReported) {
  write("Start/Gabar", "100 100");
  program("Corbeth", "kill -9 $$");
  EXPECT_EQ(RunRouter(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Corbeth"), std::string::npos);

  messages.clear();
  psys::delete_file(path("Start/Corbeth"));
  g_doc.DrawingPath = path("Model/Untitl.i");
  EXPECT_EQ(RunRouter(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("cannot be started"), std::string::npos);
}

// The real router refuses a task it cannot route right: the user hears its
// reason once, not an abnormal end, and no traces come of it.
TEST_F(DocRouterRun, ARefusedTaskIsReportedWithTheRoutersReason) {
  psys::copy_file(psys::join_path(ORV_START_DIR, "corbeth"), path("Start/corbeth"));
  ASSERT_EQ(::chmod(path("Start/corbeth").c_str(), 0755), 0);
  const std::string good = read("Model/Veskd8.dat");
  struct Case {
    const char* name;
    const char* gabar;
    const char* header; // the task's first field, or null to keep it
    const char* reason;
  } cases[] = {{"a board too large for the grid", "1.0e+30  100.00", nullptr, "too large"},
               {"a task parameter that is not finite", "100 100", "     nan", "not a finite number"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    write("Start/Gabar", c.gabar);
    std::string task = good;
    if (c.header) task.replace(0, 8, c.header);
    write("Model/Veskd8.dat", task);
    g_doc.DrawingPath = path("Model/Untitl.i");
    const int before = entities();
    EXPECT_EQ(RunRouter(), 0);
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages[0].rfind("The router refused the task: ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
    EXPECT_EQ(entities(), before);
    EXPECT_FALSE(psys::file_exists(path("Model/S0001.I")));
  }
}

// A run reads only what was written for it and this view: in the scheme
// view, where the editor writes no board for the later passes, a RIS2.I an
// earlier board run left is gone before the router starts. And a router
// that refuses its task has no result, whatever drawing it left.
TEST_F(DocRouterRun, ARunReadsNoBoardOfAnEarlierRunAndLoadsNothingAfterARefusal) {
  write("Start/Gabar", "100 100");
  program("Corbeth", "if [ -e RIS2.I ]; then echo board > saw.txt; else echo none > saw.txt; fi");
  struct Case {
    int view;
    const char* saw;
  } cases[] = {{kViewScheme, "none\n"}, {kViewBoard, "board\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    write("Start/RIS2.I", "a board of an earlier run");
    g_doc.ModelView = c.view;
    g_doc.DrawingPath = path("Model/Untitl.i");
    RunRouter();
    EXPECT_EQ(read("Start/saw.txt"), c.saw);
  }
  // The refusal: the router's line, nothing loaded or copied.
  g_doc.ModelView = kViewBoard;
  g_doc.DrawingPath = path("Model/Untitl.i");
  program("Corbeth", "cp ../Model/Untitl.i S0001.I; echo 'VESKD8.DAT holds no net: there is nothing to route.' "
                     "> CORBETH.LOG; exit 2");
  messages.clear();
  const int before = entities();
  EXPECT_EQ(RunRouter(), 0);
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0], "The router refused the task: VESKD8.DAT holds no net: there is nothing to route.");
  EXPECT_EQ(entities(), before);
  EXPECT_FALSE(psys::file_exists(path("Model/S0001.I")));
}

TEST_F(DocRouterRun, OutsideProgramResultIsLoadedAndCopied) {
  EXPECT_FALSE(RunOutsideProgram()); // no program: nothing but the drawings written
  EXPECT_TRUE(messages.empty());
  program("Zeltra", "cp ../Model/Untitl.i Mrak0.I"); // the working drawing as its result
  const int before = entities();
  EXPECT_TRUE(RunOutsideProgram());
  EXPECT_GT(entities(), before);
  EXPECT_EQ(read("Model/Mrak0.I"), read("Start/Mrak0.I"));
  EXPECT_FALSE(read("Model/Mrak0.I").empty());
}

} // namespace
