// The main window with a temporary start folder, its file dialogs answered
// as data (a file and a filter index), for the file commands' tests.
#pragma once

#include "doc_model_fixtures.h"
#include "folder_tree.h"
#include "shell_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "platform/sys/sys.h"

struct FileDialogAnswer : ScriptedDialogs {
  int filter = 1;
  bool fileDialog(forms::FileDialog& d) override {
    if (fileChosen.empty()) return false;
    d.FileName = fileChosen;
    d.FilterIndex = filter;
    return true;
  }
};

class DocFileTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    CreateForms();
  }
  static void TearDownTestSuite() { EndFormsTest(); }

  void SetUp() override {
    char tmpl[] = "/tmp/orv_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = psys::current_dir();
    ASSERT_TRUE(psys::create_dir(p("start")));
    g_doc.StartFolder = p("start") + "/";
    forms::setDialogDriver(&dialogs_);
  }
  void TearDown() override {
    g_doc.DocumentChanged = 0; // the test's work is discarded without a question
    if (MainForm->FileCloseItem->isEnabled()) MainForm->FileCloseItem->trigger();
    forms::setDialogDriver(nullptr);
    psys::set_current_dir(saved_);
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string p(const std::string& rel) const { return dir_ + "/" + rel; }
  void put(const std::string& rel, const std::string& bytes) {
    psys::create_dir(psys::folder_of(p(rel)));
    ASSERT_TRUE(psys::write_file(p(rel), bytes));
  }
  bool has(const std::string& rel) const { return psys::file_exists(p(rel)); }
  std::string get(const std::string& rel) const {
    std::string b;
    return psys::read_file(p(rel), b) ? b : std::string("<missing>");
  }
  // A saved model in m/ (two element records, nets, two router results, a
  // component list, the scheme view) with `drawing` as m/board.i, opened
  // through File > Open with the filter Model; the messages are cleared.
  void openSavedModel(const std::string& drawing) {
    if (!has("m/board.i")) {
      put("m/board.i", drawing);
      put("m/Zapis.ink", "3\r\nrec1\r\nrec2\r\n");
      put("m/Nvesk.ink", "nets");
      put("m/Shcepn.g", "list");
      put("m/Prizn1.dat", "S");
      put("m/S0001.I", "r1");
      put("m/S0002.I", "r2");
      put("m/Podspec.blk", "components");
    }
    run(&TMainForm::FileOpenItemClick, "m/board.i", 4);
    ASSERT_EQ(g_doc.ModelRegime, 1);
    dialogs_.messages.clear();
  }
  // Runs a handler with its dialog answered by `rel` and `filter`.
  void run(void (TMainForm::*handler)(), const std::string& rel, int filter) {
    dialogs_.fileChosen = p(rel);
    dialogs_.filter = filter;
    dialogs_.messages.clear();
    (MainForm->*handler)();
  }

  FileDialogAnswer dialogs_;
  std::string dir_, saved_;
};

// The file commands' tests on the main window shown at a fixed size, for
// menus and the mouse.
class ShownWindowFileTest : public DocFileTest {
protected:
  void SetUp() override {
    DocFileTest::SetUp();
    MainForm->resize(1000, 700);
    MainForm->show();
    QApplication::processEvents();
    MainForm->ComputeDrawAreaRect();
  }
  void TearDown() override {
    forms::setDialogDriver(&dialogs_);
    forms::clipCursor(nullptr);
    DocFileTest::TearDown();
    ResetEditorState();
  }
  // A circle drawn from the Draw menu with the mouse, centred at (x, y).
  void DrawCircle(int x = 300, int y = 250) {
    ChooseFromMenuBar("Draw1", MainForm->Circle1);
    ASSERT_EQ(g_ed.CommandCode, kCmdCircle);
    QWidget* client = MainForm->Client;
    auto mouse = [&](QEvent::Type type, int px, Qt::MouseButtons held) {
      QMouseEvent e(type, QPointF(px, y), client->mapToGlobal(QPointF(px, y)), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(client, &e);
    };
    mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
    mouse(QEvent::MouseMove, x + 30, Qt::LeftButton);
    mouse(QEvent::MouseMove, x + 40, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x + 40, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_EQ(g_ed.CircleState, 0);
  }
};
