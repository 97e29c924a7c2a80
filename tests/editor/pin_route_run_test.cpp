// Routing the sample board through the menu, with the router in the start
// folder stood in for by a script: Yes on the board question changes the
// task's kind and nothing else of it; the router's exit 1 (its final check
// found shorts) is a result the report gives by its connections, not an
// abnormal end; and a task made while the board is shown is a board task.
#include "model_in_step_support.h"
#include "doc_reader_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/document/WorkFiles.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

class PinRouteRun : public SampleModelTest {
protected:
  // The router replaced by a script that runs `body` in the start folder.
  void Router(const std::string& body) {
    const std::string path = p("start/corbeth");
    ASSERT_TRUE(psys::write_file(path, "#!/bin/sh\n" + body + "\n"));
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }
  std::string modelTask() const {
    std::string s;
    psys::read_file(workfiles::WorkFilePath(workfiles::ModelWorkDir(), "Veskd8.dat"), s);
    return s;
  }
  void setModelTask(const std::string& s) {
    ASSERT_TRUE(psys::write_file(workfiles::WorkFilePath(workfiles::ModelWorkDir(), "Veskd8.dat"), s));
  }
  std::string read(const std::string& rel) const {
    std::string s;
    return psys::read_file(p(rel), s) ? s : std::string("<missing>");
  }
  // Routing > Without sort through the menu, the board question answered.
  void RouteAnswering(int answer) {
    dialogs_.messageAnswer = answer;
    messages_.clear();
    dialogs_.messages.clear();
    MainForm->withoutsort1->trigger();
    QApplication::processEvents();
    dialogs_.messageAnswer = forms::mrOk;
  }
  // Every message the run gave, through a box or the core.
  std::vector<std::string> said() const {
    std::vector<std::string> all = dialogs_.messages;
    all.insert(all.end(), messages_.begin(), messages_.end());
    return all;
  }
};

// Yes on the board question rewrites the kind and keeps every other byte of
// the task: the rest of its first line and every line after it are the ones
// the router reads when the answer is No. Fields filled to their width, a
// kind written without blanks, and odd values on either side.
TEST_F(PinRouteRun, YesOnTheBoardQuestionChangesOnlyTheTaskKind) {
  ASSERT_NO_FATAL_FAILURE(OpenSample());
  ASSERT_EQ(g_doc.ModelView, kViewBoard);
  const std::string sample = modelTask();
  const std::size_t eol = sample.find("\r\n");
  ASSERT_NE(eol, std::string::npos);
  const std::string rest = sample.substr(eol);
  ASSERT_GE(eol, 72u);
  const std::string end = sample.substr(64, eol - 64); // the end block's record, as the task names it
  ASSERT_NO_FATAL_FAILURE(Router("for f in *; do case \"$f\" in [Vv][Ee][Ss][Kk][Dd]8.[Dd][Aa][Tt]) cp \"$f\" seen.dat;; esac; done"));
  const std::vector<std::pair<const char*, std::string>> heads = {
      {"as the editor writes it", "    1.00    1.00    1.00    1.00    5.00    5.00  2.5400  2.5400"},
      {"the kind filling its field", "1.000000    1.00    1.00    1.00    5.00    5.00  2.5400  2.5400"},
      {"the kind short of 2", "    1.99    1.00    1.00    1.00    5.00    5.00  2.5400  2.5400"},
      {"every field filled to its width", "1.00000099999.99-9999.991234.56712345.67-1234.569.99999912.34567"},
      {"the kind by its blanks alone", "       1 0.00005    0.01   10.00  100.00 1000.00  0.0010 99.0000"},
  };
  for (const auto& [name, head] : heads) {
    SCOPED_TRACE(name);
    ASSERT_EQ(head.size(), 64u);
    const std::string task = head + end + rest;
    // No: the task is routed as it is.
    ASSERT_NO_FATAL_FAILURE(setModelTask(task));
    psys::delete_file(p("start/seen.dat"));
    RouteAnswering(forms::mrNo);
    ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(said());
    ASSERT_NE(dialogs_.messages[0].find("scheme task"), std::string::npos) << dialogs_.messages[0];
    const std::string asIs = read("start/seen.dat");
    const std::string modelAsIs = modelTask();
    ASSERT_EQ(asIs.substr(0, 64), head);
    // Yes: the same but its first eight columns.
    ASSERT_NO_FATAL_FAILURE(setModelTask(task));
    psys::delete_file(p("start/seen.dat"));
    RouteAnswering(forms::mrYes);
    ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(said());
    EXPECT_EQ(read("start/seen.dat"), "    2.00" + asIs.substr(8));
    EXPECT_EQ(modelTask(), "    2.00" + modelAsIs.substr(8));
    EXPECT_EQ(modelTask().substr(8, 56), head.substr(8));
  }
}

// What the router's end status makes of a run that left its results: 0 and
// 1 are results, reported by their connections; 1 means its final check
// found a trace sharing a cell with another net's, which the report names.
// Any other status is an abnormal end, said once.
TEST_F(PinRouteRun, ExitOneIsAResultReportedByItsConnections) {
  ASSERT_NO_FATAL_FAILURE(OpenSample());
  // The first connection of the drawing is the one the router gave up.
  double ends[4] = {};
  bool found = false;
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    if (!found && l.kind == VXPL_POLYLINE && l.h.role == 6 && l.points.size() >= 2) {
      ends[0] = l.points.front().x / 1000, ends[1] = l.points.front().y / 1000;
      ends[2] = l.points.back().x / 1000, ends[3] = l.points.back().y / 1000;
      found = true;
    }
  ASSERT_TRUE(found);
  auto mm = [](double v) { return psys::format_fixed(v, 0, 2); };
  const std::string shortLine = "Net 3: the trace from (" + mm(ends[0]) + ", " + mm(ends[1]) + ") to (" + mm(ends[2]) +
                                ", " + mm(ends[3]) + ") shares cell (12, 2) with a trace of net 1; it is not counted "
                                "as routed.";
  ASSERT_TRUE(psys::create_dir(p("start/kept")));
  ASSERT_TRUE(psys::write_file(p("start/kept/S0001.I"), docfx::TwoSegments()));
  ASSERT_TRUE(psys::write_file(
      p("start/kept/BAD.I"),
      docfx::Drawing(docfx::Pair({docfx::P(static_cast<float>(ends[0]), static_cast<float>(ends[1])),
                                  docfx::P(static_cast<float>(ends[2]), static_cast<float>(ends[3])),
                                  docfx::Attr(0, 2), docfx::End()}))));
  ASSERT_TRUE(psys::write_file(p("start/kept/CORBETH.LOG"), "Routing.\r\n" + shortLine + "\r\n"));
  const std::string reason = "its trace shares cell (12, 2) with a trace of net 1, so it is not counted as routed.";
  struct Row {
    const char* name;
    int status;
    bool results;
    std::vector<std::string> said; // what each message starts with or holds
  } rows[] = {
      {"all routed", 0, false, {"Routed 16 of 16 connections on 1 layer."}},
      {"the final check found a short", 1, true, {"Routed 15 of 16 connections on 1 layer.\nNot routed: 1 connection.\n"}},
      {"an abnormal end", 3, false, {"The program Corbeth.exe ended abnormally (code 3).", "Routed 16 of 16"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(Router(std::string("cp kept/S0001.I .\n") +
                                   (r.results ? "cp kept/BAD.I kept/CORBETH.LOG .\n" : "") +
                                   "exit " + std::to_string(r.status)));
    RouteAnswering(forms::mrOk);
    const std::vector<std::string> all = said();
    ASSERT_EQ(all.size(), r.said.size()) << ::testing::PrintToString(all);
    for (std::size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(all[i].rfind(r.said[i], 0), 0u) << all[i];
    if (r.status != 3)
      for (const std::string& m : all) EXPECT_EQ(m.find("abnormally"), std::string::npos) << m;
    if (r.results) {
      EXPECT_NE(all.back().find(reason), std::string::npos) << all.back();
      EXPECT_EQ(all.back().find("no free way"), std::string::npos) << all.back();
    }
    // The traces are shown whatever the status.
    EXPECT_GT(CountRole(g_doc.PlotDb, VXPL_SEGMENT, 7) + CountRole(g_doc.PlotDb, VXPL_POLYLINE, 7), 0);
  }
}

// A model opened without its routing task gets one made from its nets: a
// board task when the model shows its board, a scheme task when it shows
// its scheme.
TEST_F(PinRouteRun, TheDefaultTaskOfTheBoardIsABoardTask) {
  for (const auto& [view, kind] : {std::pair{"M", "    2.00"}, std::pair{"S", "    1.00"}}) {
    SCOPED_TRACE(view);
    ASSERT_TRUE(psys::write_file(p("start/Samples/Astable/Prizn1.dat"), view));
    psys::delete_file(p("start/Samples/Astable/Veskd8.dat"));
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    ASSERT_EQ(g_doc.ModelView, view[0] == 'M' ? kViewBoard : kViewScheme);
    const std::string task = modelTask();
    EXPECT_EQ(task.substr(0, 8), kind);
    EXPECT_GT(std::count(task.begin(), task.end(), '\n'), 3) << "the nets are in it";
    g_doc.DocumentChanged = 0;
    MainForm->FileCloseItem->trigger();
  }
}

} // namespace
