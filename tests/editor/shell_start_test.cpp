// What the shell tells the user at start and while it runs: a stroke font
// that did not load, a document failure, and the cursor confinement after
// the window moved.
#include "editor/document/Dump.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

#include "core_plot_fixtures.h"
#include "shell_support.h"
#include "tests/support/test_folder.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct CaptionedDialogs : ScriptedDialogs {
  std::vector<std::string> captions;
  int messageBox(const std::string& text, const std::string& caption, int buttons) override {
    captions.push_back(caption);
    return ScriptedDialogs::messageBox(text, caption, buttons);
  }
};

class ShellStart : public ::testing::Test {
protected:
  void SetUp() override {
    ShellApp();
    std::string message;
    ASSERT_TRUE(BindCompanionLibraries(message)) << message;
    ResetEditorState();
    ResetDocumentState();
    forms::setDialogDriver(&dialogs_);
  }
  void TearDown() override {
    EndFormsTest();
  }
  CaptionedDialogs dialogs_;
};

TEST_F(ShellStart, StrokeFontFilesNamedOnceWhenMissing) {
  struct Case {
    std::vector<const char*> present;
    const char* named; // nullptr: no message
  } cases[] = {{{}, "let1.dat, let2.dat"}, {{"let1.dat"}, "let2.dat"}, {{"let1.dat", "let2.dat"}, nullptr}};
  for (const Case& c : cases) {
    TestFolder folder("orv_font");
    for (const char* name : c.present) folder.copy_in(ORV_START_DIR, name);
    dialogs_.messages.clear();
    CreateForms(); // creating the forms never waits on a message box
    EXPECT_TRUE(dialogs_.messages.empty());
    ShowStartMessages();
    if (!c.named) {
      EXPECT_TRUE(dialogs_.messages.empty());
    } else {
      ASSERT_EQ(dialogs_.messages.size(), 1u);
      EXPECT_NE(dialogs_.messages[0].find(std::string(c.named) + " is missing"), std::string::npos)
          << dialogs_.messages[0];
      EXPECT_EQ(dialogs_.captions.back(), "Dorvik");
    }
    DestroyForms();
  }
}

TEST_F(ShellStart, AFailedDumpShowsOneMessageBox) {
  TestFolder folder("orv_dump");
  CreateForms();
  g_doc.DrawingPath = folder.path() + "/gone/Untitl.i";
  g_doc.PlotDb = vxpl_create_db();
  plot_circle c = fx::Circle(fx::Header(), 1, 2, 3);
  ASSERT_TRUE(vxpl_add_circle(g_doc.PlotDb, &c));
  dialogs_.messages.clear();
  EXPECT_FALSE(CommitPlotDb());
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.captions.back(), "Dorvik");
  // Once the forms are gone the document code no longer reaches the box.
  DestroyForms();
  dialogs_.messages.clear();
  ShowCoreMessage("after");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ShellStart, ConfinementFollowsAWindowMove) {
  CreateForms();
  MainForm->setWindowState(Qt::WindowNoState);
  MainForm->setGeometry(40, 60, 900, 640);
  MainForm->show();
  QApplication::processEvents();
  const ScreenRect area = g_ed.DrawAreaRect;
  const forms::ClipRect confined{area.left, area.top, area.right, area.bottom};
  forms::clipCursor(&confined); // a command is armed

  MainForm->move(MainForm->pos() + QPoint(130, 70));
  QApplication::processEvents();
  const ClientGeometry g = MainForm->Geometry();
  const QPoint tl = MainForm->ClientToScreen(QPoint(0, g.T + 6));
  ASSERT_EQ(tl.x(), area.left + 130) << "the window did not move";
  EXPECT_EQ(g_ed.DrawAreaRect.left, tl.x());
  EXPECT_EQ(g_ed.DrawAreaRect.top, tl.y());
  const forms::ClipRect now = forms::clipCursorRect();
  EXPECT_EQ(now.left, g_ed.DrawAreaRect.left);
  EXPECT_EQ(now.top, g_ed.DrawAreaRect.top);
  EXPECT_EQ(now.right, g_ed.DrawAreaRect.right);
  EXPECT_EQ(now.bottom, g_ed.DrawAreaRect.bottom);
  // A point inside the moved area reaches the handlers as it is.
  int x = tl.x() + 5, y = tl.y() + 5;
  forms::clampToClip(x, y);
  EXPECT_EQ(QPoint(x, y), tl + QPoint(5, 5));

  // Released: the whole screen stays where it is when the window moves.
  const forms::ClipRect screen{g_ed.SavedClipRect.left, g_ed.SavedClipRect.top, g_ed.SavedClipRect.right,
                               g_ed.SavedClipRect.bottom};
  forms::clipCursor(&screen);
  MainForm->move(MainForm->pos() + QPoint(-50, -30));
  QApplication::processEvents();
  EXPECT_EQ(forms::clipCursorRect().left, screen.left);
  forms::clipCursor(nullptr);
  MainForm->hide();
}

} // namespace
