// What keeps a user's work from being lost without a question: which
// commands count as changing or saving the work, what a model save leaves in
// its folder when it is refused or fails, what an export does to the file it
// replaces, and the snapshot that Undo relies on. Driven through the menus
// and the mouse on the offscreen main window, the file dialogs answered as
// data.
#include "doc_file_support.h"
#include "doc_model_fixtures.h"
#include "doc_reader_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/document/ElementRecords.h"
#include "editor/document/Undo.h"
#include "editor/forms/Pereq.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

namespace {

// The file dialogs answered as data; a modal dialog really runs, driven by
// `script` once it shows.
struct Answers : FileDialogAnswer {
  std::function<void(QDialog&)> script;
  int modal(QDialog& d) override { return script ? RunModalScript(d, script) : modalAnswer; }
};

void Click(QWidget* w) {
  const QPoint at = w->rect().center();
  SendMouse(w, at, QEvent::MouseButtonPress);
  SendMouse(w, at, QEvent::MouseButtonRelease);
}

// Files of a folder whose names start with a dot: the writers' temporaries.
int Temporaries(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.path().filename().string()[0] == '.';
  return n;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class PinLostWork : public ShownWindowFileTest {
protected:

  void openModel() { openSavedModel(docfx::TwoSegments()); }

  // A circle drawn from the Draw menu with the mouse: the work has changed.
  void drawCircle() {
    ASSERT_NO_FATAL_FAILURE(DrawCircle());
    ASSERT_EQ(g_doc.DocumentChanged, 1);
    dialogs_.messages.clear();
  }

  // File > Close answered with neither Save nor Discard: true when the
  // question came and the document stayed.
  bool closeAsksAndStays() {
    dialogs_.messages.clear();
    dialogs_.messageAnswer = forms::mrCancel;
    MainForm->FileCloseItem->trigger();
    QApplication::processEvents();
    dialogs_.messageAnswer = forms::mrOk;
    return dialogs_.messages == std::vector<std::string>{"Save changes?"} && g_doc.PlotDb != nullptr;
  }

  // One element-list entry typed into Options > Component List and written.
  void writeComponentEntry() {
    Answers answers;
    answers.script = [](QDialog&) {
      Form3->ComboBox1->setEditText("Resistors");
      Form3->Edit1->setText("R1");
      Form3->Edit2->setText("10k");
      Form3->Edit3->setText("-");
      Click(Form3->Button2); // "Запись"
      Click(Form3->Button3); // OK
    };
    forms::setDialogDriver(&answers);
    MainForm->Componentslist1Click();
    forms::setDialogDriver(&dialogs_);
  }
};

// The work counts as changed after every command that changed it, and a
// Save as counts as saving it only when it wrote the work in its own form:
// otherwise Close must still ask, and Discard is never reached silently.
TEST_F(PinLostWork, ChangedUntilSavedInItsOwnForm) {
  put("lib/plan.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n");
  put("lib/plot.plt", "IN;PU0,0;PD400,400;\n");
  put("lib/plot.gbr", "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX0Y0D02*\nX10000Y10000D01*\nM02*\n");
  ASSERT_TRUE(psys::create_dir(p("out")));
  struct Row {
    const char* name;
    std::function<void()> act; // on the model as opened, unchanged
    bool changedBefore;        // the act runs after a circle was drawn
  };
  const Row rows[] = {
      {"File > Add of a DXF file", [this] { run(&TMainForm::add1Click, "lib/plan.dxf", 5); }, false},
      {"File > Add of an HPGL plot", [this] { run(&TMainForm::add1Click, "lib/plot.plt", 5); }, false},
      {"File > Add of a Gerber plot", [this] { run(&TMainForm::add1Click, "lib/plot.gbr", 5); }, false},
      {"an entry written in the component list", [this] { writeComponentEntry(); }, false},
      {"Save as Draft inside a model", [this] { run(&TMainForm::Saveas1Click, "out/plan.i", 1); }, true},
      {"Save as Gerber", [this] { run(&TMainForm::Saveas1Click, "out/plan.gbr", 4); }, true},
      {"Save as Model into its own working folder",
       [this] { run(&TMainForm::Saveas1Click, "start/Model/Model.i", 2); }, true},
      {"Save as Model whose drawing cannot be written",
       [this] {
         ASSERT_TRUE(psys::create_dir(p("out/board")));
         ASSERT_TRUE(psys::create_dir(p("out/board/board.i")));
         run(&TMainForm::Saveas1Click, "out/board.i", 2);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    openModel();
    if (row.changedBefore) {
      ASSERT_NO_FATAL_FAILURE(drawCircle());
    }
    ASSERT_EQ(g_doc.DocumentChanged, row.changedBefore ? 1 : 0);
    row.act();
    EXPECT_EQ(g_doc.DocumentChanged, 1);
    EXPECT_TRUE(closeAsksAndStays()) << ::testing::PrintToString(dialogs_.messages);
    g_doc.DocumentChanged = 0;
    MainForm->FileCloseItem->trigger();
    ASSERT_EQ(g_doc.PlotDb, nullptr);
    (void)std::system(("rm -rf '" + p("out") + "'").c_str());
    ASSERT_TRUE(psys::create_dir(p("out")));
  }
}

// A model save into its own working folder is refused before it touches a
// file: copying each file over itself would leave it empty.
TEST_F(PinLostWork, ModelSaveIntoItsOwnWorkingFolderIsRefused) {
  openModel();
  const auto before = FolderTree(p("start/Model"));
  run(&TMainForm::Saveas1Click, "start/Model/Model.i", 2);
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"The model cannot be saved into its own working folder"});
  EXPECT_EQ(FolderTree(p("start/Model")), before);
}

// A save mirrors the model's set: it carries Bad.i when the model has one
// and removes a stale one when it has not; a save that fails part-way keeps
// every file of the earlier save, the ones the model no longer has included.
TEST_F(PinLostWork, ModelSaveCarriesBadFileAndAFailedOneKeepsTheEarlierSave) {
  put("m/Bad.i", "bad");
  openModel();
  ASSERT_TRUE(has("start/Model/Bad.i"));
  ASSERT_TRUE(psys::create_dir(p("out")));
  run(&TMainForm::Saveas1Click, "out/board.i", 2);
  ASSERT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_EQ(get("out/board/Bad.i"), "bad");
  EXPECT_EQ(get("out/board/S0002.I"), "r2");

  // The model loses its Bad.i and its second result; the next save cannot
  // write the component list (a folder stands in its place).
  ASSERT_TRUE(psys::delete_file(p("start/Model/Bad.i")));
  ASSERT_TRUE(psys::delete_file(p("start/Model/S0002.I")));
  ASSERT_TRUE(psys::delete_file(p("out/board/Podspec.blk")));
  ASSERT_TRUE(psys::create_dir(p("out/board/Podspec.blk")));
  const auto earlier = FolderTree(p("out/board"));
  run(&TMainForm::Saveas1Click, "out/board.i", 2);
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_NE(dialogs_.messages[0].find("Podspec.blk"), std::string::npos) << dialogs_.messages[0];
  EXPECT_EQ(FolderTree(p("out/board")), earlier);

  // Once it can be written, the saved folder holds exactly the model's set.
  ASSERT_EQ(std::system(("rmdir '" + p("out/board/Podspec.blk") + "'").c_str()), 0);
  run(&TMainForm::Saveas1Click, "out/board.i", 2);
  EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_FALSE(has("out/board/Bad.i"));
  EXPECT_FALSE(has("out/board/S0002.I"));
  EXPECT_EQ(get("out/board/S0001.I"), "r1");
  EXPECT_EQ(get("out/board/Podspec.blk"), "components");
}

// An export replaces an existing file with the file's own permissions, and
// refuses a target that is no regular file, with one message and the target
// as it was.
TEST_F(PinLostWork, ExportsKeepTheTargetsPermissionsAndRefuseOtherTargets) {
  openModel();
  struct Form {
    const char* ext;
    int filter;
  };
  const Form kinds[] = {{"dxf", 5}, {"gbr", 4}, {"hpg", 3}};
  ASSERT_TRUE(psys::create_dir(p("out")));
  for (const Form& f : kinds) {
    SCOPED_TRACE(f.ext);
    const std::string rel = std::string("out/kept.") + f.ext;
    put(rel, "old");
    ASSERT_EQ(::chmod(p(rel).c_str(), 0604), 0);
    run(&TMainForm::Saveas1Click, rel, f.filter);
    EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
    EXPECT_NE(get(rel), "old");
    EXPECT_EQ(ModeOf(p(rel)) & 07777, 0604u);
  }

  struct Target {
    const char* name;
    std::function<void(const std::string&)> make;
    bool (*still)(mode_t);
  };
  const Target targets[] = {
      {"a folder", [](const std::string& at) { ASSERT_TRUE(psys::create_dir(at)); },
       [](mode_t m) { return S_ISDIR(m); }},
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
       [](mode_t m) { return S_ISFIFO(m); }},
      {"a link to /dev/null", [](const std::string& at) { ASSERT_EQ(::symlink("/dev/null", at.c_str()), 0); },
       [](mode_t m) { return S_ISLNK(m); }},
  };
  for (const Form& f : kinds)
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(f.ext) + " to " + t.name);
      const std::string rel = std::string("out/odd.") + f.ext;
      (void)std::system(("rm -rf '" + p(rel) + "'").c_str());
      t.make(p(rel));
      run(&TMainForm::Saveas1Click, rel, f.filter);
      EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"\"" + p(rel) + "\" cannot be written."});
      EXPECT_TRUE(t.still(ModeOf(p(rel))));
      EXPECT_EQ(Temporaries(p("out")), 0);
    }
}

// When the model-file part of a snapshot fails, the drawing part goes too:
// Undo stays off and has nothing to restore.
TEST_F(PinLostWork, ASnapshotWithoutItsModelFilesKeepsNoDrawingPart) {
  openModel();
  // The list of absent files cannot be written: a folder stands in its way.
  ASSERT_TRUE(psys::create_dir(p("start/Model/Tmp")));
  ASSERT_TRUE(psys::create_dir(p("start/Model/Tmp/Absent.lst")));
  MainForm->Undo1->setEnabled(true);
  ChooseFromMenuBar("Draw1", MainForm->Circle1);
  ASSERT_EQ(g_ed.CommandCode, kCmdCircle);
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_NE(dialogs_.messages[0].find("Undo is not available"), std::string::npos) << dialogs_.messages[0];
  EXPECT_FALSE(has("start/Model/Tmp/Handler.dat"));
  EXPECT_FALSE(UndoSnapshotExists());
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
  const int entities = g_doc.EntityCount;
  ResetEditorState();
  forms::clipCursor(nullptr);
  MainForm->Undo1Click();
  EXPECT_NE(g_doc.PlotDb, nullptr);
  EXPECT_EQ(g_doc.EntityCount, entities);
}

// Arming another command while a bloc follows the cursor puts nothing down:
// the element's list line is dropped with its files.
TEST_F(PinLostWork, ArmingDuringAPlacementDropsTheListLine) {
  openModel();
  put("lib/part.b", docfx::TwoSegments());
  const std::string list = get("start/Model/Serv/Prizn.dat");
  run(&TMainForm::add1Click, "lib/part.b", 5);
  ASSERT_EQ(g_ed.PlacingState, 2);
  ASSERT_TRUE(ElementListLinePending());
  ChooseFromMenuBar("Draw1", MainForm->Circle1);
  EXPECT_EQ(g_ed.PlacingState, 0);
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
  EXPECT_FALSE(ElementListLinePending());
  EXPECT_EQ(get("start/Model/Serv/Prizn.dat"), list);
}

} // namespace
