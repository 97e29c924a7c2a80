// Close, Undo and the work-file clean-up, run from the main window's menu.
#include "core_plot_fixtures.h"
#include "shell_folder_suite.h"
#include "shell_support.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/document/Dump.h"
#include "editor/document/Undo.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Controls.h"
#include "editor/shell/FileCommands.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

namespace {

class ShellCloseUndo : public StartFolderSuite {
protected:
  // An open document of three segments in the model folder, committed once.
  void openDocument(int regime) {
    g_doc.ModelRegime = regime;
    g_doc.ModelFolder = p("Model");
    g_doc.DrawingPath = p("Model/Untitl.i");
    g_doc.CompanionPath = p("Model/Untitl.ppb");
    g_doc.PlotDb = vxpl_create_db();
    for (int i = 0; i < 3; ++i) {
      plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, i + 1), i, 0, i + 5, 5);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    }
    g_doc.EntityCount = 3;
    ASSERT_TRUE(CommitPlotDb());
    g_doc.DocumentChanged = 0; // as opened: Close asks nothing
  }

  // The user's way: the menu item's action, as a click or shortcut fires it.
  static void choose(QAction* a) {
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    QApplication::processEvents();
  }
};

TEST_F(ShellCloseUndo, CloseOfAModelRemovesItsWorkFilesUpToTheFirstMissingResult) {
  openDocument(1);
  for (const char* f : {"Model/Serv/Zapis.ink", "Model/Serv/Nvesk.ink", "Model/Veskd8.dat", "Model/Ris.i",
                        "Model/S0001.I", "Model/S0002.I", "Model/S0004.I", "Model/Bad.i", "Model/Podspec.blk",
                        "Model/Tmp/Handler.dat", "Model/Tmp/Zapis.ink", "Model/Veskd7.dat", "Model/Handler1.dat"})
    put(f);
  MainForm->FileCloseItem->setEnabled(true);
  choose(MainForm->FileCloseItem);

  for (const char* gone : {"Model/Serv/Zapis.ink", "Model/Serv/Nvesk.ink", "Model/Veskd8.dat", "Model/Ris.i",
                           "Model/S0001.I", "Model/S0002.I", "Model/Bad.i", "Model/Podspec.blk", "Model/Untitl.i",
                           "Model/Untitl.ppb", "Model/Handler.dat", "Model/Tmp/Handler.dat",
                           // the previous routing task and the copy store: the next model
                           // would take them for its own
                           "Model/Veskd7.dat", "Model/Handler1.dat"})
    EXPECT_FALSE(has(gone)) << gone;
  EXPECT_TRUE(has("Model/S0004.I"));
  EXPECT_TRUE(psys::dir_exists(p("Model/Serv")));
  EXPECT_FALSE(psys::dir_exists(p("Model/Tmp")));

  EXPECT_EQ(g_doc.PlotDb, nullptr);
  EXPECT_EQ(g_doc.ModelRegime, 0);
  EXPECT_EQ(g_doc.EntityCount, 0);
  EXPECT_TRUE(g_doc.ModelFolder.empty());
  EXPECT_TRUE(g_doc.DrawingPath.empty());
  EXPECT_EQ(psys::current_dir(), dir_);
  EXPECT_EQ(MainForm->windowTitle(), "Orvalen"); // the program's own name, as at start
  EXPECT_EQ(MainForm->StatusBar->panelText(1), "Coords of Cursor");
  for (const char* n : kCloseEnabled) EXPECT_TRUE(ControlEnabled(*MainForm, n)) << n;
  for (const char* n : kCloseDisabled) EXPECT_FALSE(ControlEnabled(*MainForm, n)) << n;
  for (const char* n : kCloseDisabledWithoutGrid) EXPECT_FALSE(ControlEnabled(*MainForm, n)) << n;
}

TEST_F(ShellCloseUndo, CloseOfADraftKeepsTheDrawingAndOnlyANonEmptyCompanion) {
  for (const char* companion : {"", "t"}) {
    SCOPED_TRACE(*companion ? "one byte" : "empty");
    openDocument(0);
    put("Model/Untitl.ppb", companion);
    put("Model/Tmp/Zapis.ink"); // a copy left by a snapshot stays in DRAFT
    put("Model/Tmp/Handler.dat");
    MainForm->FileCloseItemClick();
    EXPECT_TRUE(has("Model/Untitl.i"));
    EXPECT_EQ(has("Model/Untitl.ppb"), *companion != '\0');
    EXPECT_FALSE(has("Model/Handler.dat"));
    EXPECT_FALSE(has("Model/Tmp/Handler.dat"));
    EXPECT_TRUE(has("Model/Tmp/Zapis.ink"));
  }
  // Nothing in the current folder goes when no document is open.
  put("Handler.dat");
  put("Untitl.i");
  psys::set_current_dir(dir_);
  MainForm->FileCloseItemClick();
  MainForm->FileCloseItemClick();
  EXPECT_TRUE(has("Handler.dat"));
  EXPECT_TRUE(has("Untitl.i"));
}

TEST_F(ShellCloseUndo, UndoRestoresTheSnapshotThenASecondUndoDoesNothing) {
  openDocument(0);
  const std::string snapshot = DumpDb(g_doc.PlotDb);
  ASSERT_TRUE(TakeUndoSnapshot());
  MainForm->Undo1->setEnabled(true);
  // A command changes the drawing.
  plot_circle c = fx::Circle(fx::Header(0, 0, 0.0, 4), 0, 0, 10);
  ASSERT_TRUE(vxpl_add_circle(g_doc.PlotDb, &c));
  g_doc.EntityCount = 4;
  ASSERT_TRUE(CommitPlotDb());

  // Ctrl+Z is not bound: the menu's action is what the user reaches.
  choose(MainForm->Undo1);
  ASSERT_NE(g_doc.PlotDb, nullptr);
  EXPECT_EQ(g_doc.EntityCount, 3);
  EXPECT_EQ(DumpDb(g_doc.PlotDb), snapshot);
  EXPECT_FALSE(has("Model/Tmp/Handler.dat"));
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
  EXPECT_TRUE(MainForm->Delete1->isEnabled());
  // Committed: the dump holds the same entities (in the reload's order).
  EXPECT_EQ(psys::file_size(p("Model/Handler.dat")), static_cast<std::int64_t>(snapshot.size()));

  // The snapshot is used up: Undo never ends the document.
  const std::string drawing = read("Model/Untitl.i");
  MainForm->Undo1Click();
  ASSERT_NE(g_doc.PlotDb, nullptr);
  EXPECT_EQ(g_doc.EntityCount, 3);
  EXPECT_EQ(g_doc.DrawingPath, p("Model/Untitl.i"));
  EXPECT_EQ(read("Model/Untitl.i"), drawing);
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
}

TEST_F(ShellCloseUndo, UndoInAModelPutsTheFilesBack) {
  openDocument(1);
  put("Model/Serv/Zapis.ink", "3\r\n");
  put("Model/Serv/Prizn.dat", "before");
  ASSERT_TRUE(TakeUndoSnapshot());
  put("Model/Serv/Prizn.dat", "after");
  put("Model/Serv/Shcepn.g", "made since");
  MainForm->Undo1Click();
  std::string prizn;
  ASSERT_TRUE(psys::read_file(p("Model/Serv/Prizn.dat"), prizn));
  EXPECT_EQ(prizn, "before");
  EXPECT_FALSE(has("Model/Serv/Shcepn.g"));
}

TEST_F(ShellCloseUndo, NewDrawingStartsADraftInTheStartFoldersModel) {
  struct Row {
    int kind;
    bool modelFolder;
    int sheetWidth; // what the sheet is after NewPelmora
  };
  for (Row row : {Row{0, true, 420}, Row{-1, false, 420}, Row{1, true, 297}}) {
    SCOPED_TRACE(row.kind);
    MainForm->FileCloseItemClick();
    if (!row.modelFolder) (void)std::system(("rm -rf '" + p("Model") + "'").c_str());
    else psys::create_dir(p("Model"));
    g_doc.DocumentKind = row.kind;
    const int chosen[4] = {0, 0, 297, 210};
    for (int i = 0; i < 4; ++i) SheetFormat[i] = chosen[i];
    choose(MainForm->NewPelmora1);

    const std::string folder = row.modelFolder ? p("Model") : dir_;
    EXPECT_EQ(g_doc.ModelFolder, folder);
    EXPECT_EQ(g_doc.DrawingPath, folder + "/Untitl.i");
    EXPECT_EQ(MainForm->windowTitle().toStdString(), folder + "/Untitl.i              DRAFT");
    EXPECT_EQ(g_doc.DocumentKind, 1);
    EXPECT_EQ(g_doc.ModelRegime, 0);
    EXPECT_EQ(SheetFormat[2], row.sheetWidth);
    EXPECT_EQ(ViewWorldRect.x2, row.sheetWidth * 1000.0);
    EXPECT_EQ(g_doc.PlotDb, nullptr);
    for (const char* n : kNewDrawingDrawEnabled) EXPECT_TRUE(ControlEnabled(*MainForm, n)) << n;
    for (const char* n : kNewDrawingDisabled) EXPECT_FALSE(ControlEnabled(*MainForm, n)) << n;
    EXPECT_FALSE(ControlEnabled(*MainForm, "Connection1"));
    // A submenu's items follow their submenu: polylines and contours are reachable.
    for (const char* n : {"free1", "nearestpoint1", "nearestend1", "new2", "add2", "new3", "add3"})
      EXPECT_TRUE(ControlEnabled(*MainForm, n)) << n;
  }
}

TEST_F(ShellCloseUndo, ExitEndsTheWindowWhoseDestructionRemovesTheDraftsSnapshot) {
  openDocument(0);
  put("Model/Tmp/Zapis.ink");
  put("Model/Tmp/Handler.dat");
  MainForm->show();
  choose(MainForm->FileExitItem);
  EXPECT_FALSE(MainForm->isVisible());
  EXPECT_FALSE(psys::dir_exists(p("Model/Tmp")));
  EXPECT_TRUE(has("Model/Untitl.i"));
  DestroyForms();
  CreateForms();

  // Without a model folder nothing in the current folder is touched.
  put("Handler.dat");
  put("Untitl.i");
  put("Tmp/Handler.dat");
  psys::set_current_dir(dir_);
  MainForm->show();
  choose(MainForm->FileExitItem);
  for (const char* kept : {"Handler.dat", "Untitl.i", "Tmp/Handler.dat"}) EXPECT_TRUE(has(kept)) << kept;
  DestroyForms();
  CreateForms();
}

} // namespace
