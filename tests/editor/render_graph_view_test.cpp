// Show > Graph, the previous graph and back to the drawing, from the main
// window's menu, on a model folder with a routing task.
#include "core_plot_fixtures.h"
#include "doc_reader_support.h"
#include "render_window_suite.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/document/Dump.h"
#include "editor/shell/Controls.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

namespace {

// Pads with spaces, or cuts, to exactly 80 characters before adding CR LF, so a record is 82 bytes
// whatever text it is given.
std::string rec80(std::string s) {
  s.resize(80, ' ');
  return s + "\r\n";
}
// Five records and a closing 0xFF byte: 5 * 82 + 1 = 411 bytes. The tests compare the file with
// this string byte for byte, so the padding counts too.
const std::string kTask = rec80("    2.00    1.00    2.00    1.00    5.00    5.00  3.0000  3.0000       5") +
                          rec80("       5") + rec80("   10.00   10.00   50.00   50.00    0.50") +
                          rec80("       1") + rec80(" 9888.00") + "\xFF";

// Gives each test a temporary model folder with a task file and a committed drawing of three
// segments, then lets the tests work through the window's own menu actions.
class RenderGraphView : public MainWindowSuite {
protected:
  void SetUp() override {
    // mkdtemp writes the unique name into this array, so it cannot be a pointer to a literal.
    char tmpl[] = "/tmp/orv_graph_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = psys::current_dir();
    g_doc.StartFolder = dir_ + "/";
    ASSERT_TRUE(psys::create_dir(p("Model")));
    ASSERT_TRUE(psys::create_dir(p("Model/Serv")));
    ASSERT_TRUE(psys::write_file(p("Model/Veskd8.dat"), kTask));
    g_doc.ModelFolder = p("Model");
    g_doc.DrawingPath = p("Model/Untitl.i");
    g_doc.CompanionPath = p("Model/Untitl.ppb");
    g_doc.PlotDb = vxpl_create_db();
    for (int i = 0; i < 3; ++i) {
      // Segment i runs from (i, 0) to (i + 5, 5) and is numbered i + 1, so the last is (2, 0) to
      // (7, 5) with number 3.
      plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, i + 1), i, 0, i + 5, 5);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    }
    // The segments went straight into the store, so the count is set by hand to match.
    g_doc.EntityCount = 3;
    // Puts Untitl.i on disk, which the tests later read, copy and reopen.
    ASSERT_TRUE(CommitPlotDb());
    SetControlEnabled(*MainForm, "N3", true); // as Open leaves it for a model
  }
  void TearDown() override {
    // The menu commands may have put another database here, so the one held now is destroyed, not
    // the one SetUp made.
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    ResetDocumentState();
    ResetEditorState();
    // Leaves the temporary folder before it is removed.
    psys::set_current_dir(saved_);
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string p(const std::string& rel) const { return dir_ + "/" + rel; }
  std::string read(const std::string& rel) const {
    std::string s;
    psys::read_file(p(rel), s);
    return s;
  }
  // ASSERT_TRUE returns from this helper only: with a disabled action the test fails but its
  // caller runs on. Events are processed so that queued work is done before the checks.
  static void choose(QAction* a) {
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    QApplication::processEvents();
  }
  static int live() {
    return g_doc.PlotDb ? static_cast<int>(docfx::Entities(g_doc.PlotDb).size()) : 0;
  }
  std::string dir_, saved_;
  DriverScope driver;
};

TEST_F(RenderGraphView, GraphPreviousGraphAndBack) {
  // Holds the same bytes as Veskd8.dat, so the previous graph has a file to load.
  ASSERT_TRUE(psys::write_file(p("Model/Veskd7.dat"), kTask));
  const std::string drawing = read("Model/Untitl.i");
  choose(MainForm->N3);
  EXPECT_EQ(g_doc.DocumentKind, kDocRouteGraph);
  EXPECT_EQ(g_doc.PreviousDrawingPath, p("Model/Untitl.i"));
  EXPECT_EQ(g_doc.DrawingPath, p("Model/Veskd8.dat"));
  EXPECT_GT(live(), 0);
  EXPECT_TRUE(ControlEnabled(*MainForm, "N2"));
  EXPECT_TRUE(ControlEnabled(*MainForm, "PreviousG1"));
  for (const char* off : {"N3", "Vesksir1", "Connection1", "Delete1", "RenewFcoord1"})
    EXPECT_FALSE(ControlEnabled(*MainForm, off)) << off;

  // Whatever commits meanwhile leaves the task that DrawingPath names alone.
  EXPECT_TRUE(CommitPlotDb());
  EXPECT_EQ(read("Model/Veskd8.dat"), kTask);

  // The count must rise: the previous graph is added to the one shown, not put in its place.
  const int before = live();
  choose(MainForm->PreviousG1);
  EXPECT_GT(live(), before);
  EXPECT_FALSE(ControlEnabled(*MainForm, "PreviousG1"));

  choose(MainForm->N2);
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_EQ(g_doc.DrawingPath, p("Model/Untitl.i"));
  EXPECT_EQ(g_doc.PreviousDrawingPath, g_doc.DrawingPath);
  EXPECT_EQ(live(), 3);
  EXPECT_EQ(read("Model/Untitl.i"), drawing);
  EXPECT_TRUE(ControlEnabled(*MainForm, "N3"));
  EXPECT_FALSE(ControlEnabled(*MainForm, "N2"));
  EXPECT_TRUE(ControlEnabled(*MainForm, "Vesksir1"));
}

// The steps build on one another: each starts from the paths and document kind the one before
// left.
TEST_F(RenderGraphView, MissingFilesKeepWhatIsShown) {
  // No task: a message and the drawing stays.
  psys::delete_file(p("Model/Veskd8.dat"));
  // Kept to show by its address that the database was not replaced.
  list_db* db = g_doc.PlotDb;
  choose(MainForm->N3);
  EXPECT_EQ(driver.dialogs.messages.size(), 1u);
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_EQ(g_doc.PlotDb, db);
  EXPECT_EQ(g_doc.DrawingPath, p("Model/Untitl.i"));

  // Back from the graph with nothing remembered: cancelled, not ".i", ".I".
  ASSERT_TRUE(psys::write_file(p("Model/Veskd8.dat"), kTask));
  ASSERT_TRUE(psys::copy_file(p("Model/Untitl.i"), p("Model/X.I")));
  choose(MainForm->N3);
  const std::string working = read("Model/Untitl.i");
  // With no remembered path, N2 depends on the file dialog's answer.
  g_doc.PreviousDrawingPath.clear();
  choose(MainForm->N2);
  EXPECT_EQ(g_doc.DocumentKind, kDocRouteGraph);
  EXPECT_TRUE(g_doc.DrawingPath.empty());
  driver.dialogs.fileChosen = p("Model/X.txt");
  choose(MainForm->N2);
  EXPECT_EQ(g_doc.DocumentKind, kDocRouteGraph);
  EXPECT_TRUE(g_doc.DrawingPath.empty());

  // A drawing that cannot be opened: the graph stays, Untitl.i is untouched.
  driver.dialogs.messages.clear();
  driver.dialogs.fileChosen = p("Model/Gone.i");
  choose(MainForm->N2);
  EXPECT_EQ(driver.dialogs.messages.size(), 1u);
  EXPECT_EQ(g_doc.DocumentKind, kDocRouteGraph);
  EXPECT_EQ(read("Model/Untitl.i"), working);

  // Cleared again so that the next N2 takes the dialog's file.
  g_doc.PreviousDrawingPath.clear();
  driver.dialogs.fileChosen = p("Model/X.I");
  choose(MainForm->N2);
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_EQ(live(), 3);
  // The drawing came from X.I, yet the path names the working file Untitl.i.
  EXPECT_EQ(g_doc.DrawingPath, p("Model/Untitl.i"));
}

} // namespace
