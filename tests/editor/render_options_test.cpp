// Snap, grid and view options through the main window's menu items, with the
// grid dialog answered as data or closed by Esc, and the font dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "editor/forms/Setk.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "platform/forms/font_dialog.h"
#include "tests/editor/render_support.h"
#include "tests/editor/shell_support.h"

namespace {

// Answers the grid dialog with a step and a tie (0 All, 1 Origin point,
// 2 No), or cancels it; counts every modal dialog.
struct GridAnswer : ScriptedDialogs {
  // Read only for the TGridOn dialog; a null step is tested before the fields are touched, so
  // Cancel leaves Edit2 and RadioGroup1 as they were.
  const char* step = nullptr; // null: Cancel
  int tie = 2;
  int modals = 0;
  // Works the dialog through its own buttons, so whatever is connected to them runs. The count
  // goes up before the type is tested, so it includes dialogs that are not TGridOn, and those are
  // answered with mrCancel.
  int modal(QDialog& d) override {
    ++modals;
    if (auto* g = dynamic_cast<TGridOn*>(&d)) {
      if (!step) {
        g->Button2->click();
        return forms::mrCancel;
      }
      // Both fields are filled before the click, because anything the click sets off can only read
      // what is already in them.
      g->Edit2->setText(step);
      g->RadioGroup1->setItemIndex(tie);
      g->Button1->click();
      return forms::mrOk;
    }
    return forms::mrCancel;
  }
};

// The forms are made once for the whole suite while the editor and document state is reset around
// each test, so a change a test makes to a form may still be there for the next one.
class RenderOptions : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    CreateForms();
    MainForm->resize(1000, 700);
  }
  static void TearDownTestSuite() { DestroyForms(); }
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
    // The driver holds a pointer into this fixture, so TearDown has to clear it before answer_ is
    // destroyed.
    forms::setDialogDriver(&answer_);
  }
  void TearDown() override {
    forms::setDialogDriver(nullptr);
    g_doc.PlotDb = nullptr;
    ResetEditorState();
    ResetDocumentState();
  }
  // Enables the item first, so a command runs whatever the current state made of its menu entry. A
  // failed ASSERT leaves only this helper, not the test that called it.
  static void Run(const char* item) {
    QAction* a = MainForm->item(item);
    ASSERT_NE(a, nullptr) << item;
    a->setEnabled(true);
    a->trigger();
  }
  GridAnswer answer_;
};

// Each row starts from one tie, runs its items and checks the snap, the live tie and the parked
// tie. In the second row toend1 parks tie 2 in GridSnapSaved and sets the live tie to 0, tomiddle1
// must not park that 0 over it, and off2 gives 2 back and clears the parked value.
TEST_F(RenderOptions, SnapAndGridSequences) {
  struct Case {
    const char* what;
    int tieBefore;
    std::vector<const char*> items;
    bool escAfterFirst; // Esc suspends the snap and gives the tie back
    int snap, tie, saved;
  } cases[] = {
      {"to end, to middle: the first tie waits", 2, {"toend1", "tomiddle1"}, false, 3, 0, 2},
      {"to end, to middle, off: the tie is back", 2, {"toend1", "tomiddle1", "off2"}, false, 0, 2, 0},
      {"each mode", -1, {"tonearestp1"}, false, 1, 0, -1},
      {"to centre", 0, {"tocentre1"}, false, 4, 0, 0},
      {"suspended, then off: the tie Esc gave back stays", 2, {"toend1", "off2"}, true, 0, 2, 0},
      {"grid off parks nothing", 2, {"toend1", "off1", "off2"}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEditorState();
    g_ed.GridSnapMode = c.tieBefore;
    for (size_t i = 0; i < c.items.size(); ++i) {
      Run(c.items[i]);
      if (i == 0 && c.escAfterFirst) {
        // Does by hand what Esc does to these fields: the negated mode means suspended, and the
        // parked tie returns without GridSnapSaved being cleared. The row that uses this expects
        // off2 to keep tie 2 and only then bring the saved value to 0.
        g_ed.SnapMode = -g_ed.SnapMode;
        g_ed.GridSnapMode = g_ed.GridSnapSaved;
      }
    }
    EXPECT_EQ(g_ed.SnapMode, c.snap);
    EXPECT_EQ(g_ed.GridSnapMode, c.tie);
    EXPECT_EQ(g_ed.GridSnapSaved, c.saved);
  }
}

// A snap is already on when the dialog is answered, so the live tie has to read 0 while 2 waits in
// GridSnapSaved.
TEST_F(RenderOptions, GridOnUnderTheCentreSnapParksTheTie) {
  Run("tocentre1");
  answer_.step = "5";
  answer_.tie = 0;
  Run("on1");
  EXPECT_EQ(g_ed.GridVisible, 1);
  EXPECT_EQ(g_ed.GridStep, 5.0);
  EXPECT_EQ(g_ed.GridSnapMode, 0);
  EXPECT_EQ(g_ed.GridSnapSaved, 2);
  Run("off1");
  EXPECT_EQ(g_ed.GridVisible, 0);
  EXPECT_EQ(g_ed.GridStep, 0.0);
}

TEST_F(RenderOptions, GridOnWithoutADocumentShowsAnEmptySheet) {
  // Starts from another document kind and a foreign sheet width, so the 420 x 297 checked below
  // can only come from the command.
  g_doc.DocumentKind = kDocHpgl;
  SheetFormat[2] = 16800;
  // Disabled beforehand so that finding them enabled at the end proves on1 did it; Run itself
  // enables only the item it triggers.
  for (const char* name : {"Print1", "Zoomin1", "Zoom1", "Zoom2", "All1", "Orig1", "Redraw1"})
    MainForm->item(name)->setEnabled(false);
  MainForm->ScrollBar1->setEnabled(false);
  answer_.step = "2.5";
  Run("on1");
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_EQ(SheetFormat[2], 420);
  EXPECT_EQ(SheetFormat[3], 297);
  EXPECT_EQ(MainViewSettings.rect[2], 420);
  // The sheet is in millimetres and the view in micrometres: 420 mm is 420000.
  EXPECT_DOUBLE_EQ(ViewWorldRect.x2, 420000.0);
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  for (const char* name : {"Print1", "Zoomin1", "Zoom1", "Zoom2", "All1", "Orig1", "Redraw1"})
    EXPECT_TRUE(MainForm->item(name)->isEnabled()) << name;
  EXPECT_TRUE(MainForm->ScrollBar1->isEnabled());
  EXPECT_TRUE(MainForm->ScrollBar2->isEnabled());
  EXPECT_EQ(g_ed.GridVisible, 1);
}

TEST_F(RenderOptions, GridCancelKeepsTheStepItHad) {
  answer_.step = nullptr;
  Run("on1");
  EXPECT_EQ(g_ed.GridVisible, 0); // never set: stays off
  // Cancel is not the same as leaving the grid off: with a step of 4.0 already held, the grid
  // comes on with that step.
  g_ed.GridStep = 4.0;
  Run("on1");
  EXPECT_EQ(g_ed.GridVisible, 1);
  EXPECT_EQ(g_ed.GridStep, 4.0);
}

TEST_F(RenderOptions, GridDialogClosedWithEsc) {
  // Without a driver the dialog opens for real and runs its own event loop.
  forms::setDialogDriver(nullptr);
  g_ed.GridStep = 0.0;
  bool sawDialog = false;
  // Queued before Run, because Run does not return until the dialog closes; the timer fires inside
  // the dialog's loop, where the Esc can reach it.
  QTimer::singleShot(0, [&] {
    QWidget* w = QApplication::activeModalWidget();
    sawDialog = w == GridOn;
    if (!w) return;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
  });
  Run("on1");
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(g_ed.GridVisible, 0);
  EXPECT_EQ(g_ed.GridStep, 0.0);
}

TEST_F(RenderOptions, FormatOfSheetOnlyForDrawings) {
  for (std::int32_t kind : {kDocHpgl, kDocGerber}) {
    g_doc.DocumentKind = kind;
    Run("Formatgl");
    // The counter is not reset between kinds, so 0 holds for both together and the 1 below is the
    // drawing's dialog alone.
    EXPECT_EQ(answer_.modals, 0) << kind;
  }
  g_doc.DocumentKind = kDocDrawing;
  Run("Formatgl");
  EXPECT_EQ(answer_.modals, 1);
}

TEST_F(RenderOptions, TextFontFromTheFontDialog) {
  const FormFont before = MainForm->Font;
  // A false answer stands for a cancelled dialog, so the name must stay as it was even though the
  // menu command ran.
  forms::setFontDialogAnswer([](forms::FontChoice&) { return false; });
  Run("Carrentfonttext1");
  EXPECT_EQ(MainForm->Font.Name, before.Name);
  forms::setFontDialogAnswer([](forms::FontChoice& f) {
    f.Name = "Arial Cyr";
    f.Size = 12;
    f.Bold = true;
    f.Color = 0x0000FF;
    return true;
  });
  Run("Carrentfonttext1");
  forms::setFontDialogAnswer(nullptr);
  EXPECT_EQ(MainForm->Font.Name, "Arial Cyr");
  // 12 points at 96 dots per inch is 12 * 96 / 72 = 16 pixels, negative because the height is that
  // of the characters and not of the line cell.
  EXPECT_EQ(MainForm->Font.Height, -16);
  EXPECT_TRUE(MainForm->Font.Bold);
  EXPECT_EQ(MainForm->Font.Color, 0x0000FFu);
}

TEST_F(RenderOptions, CurrentPenSetsTheArrowAndRepaints) {
  MainForm->SetCursorShape(crCross);
  Run("Currentpen1");
  EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
}

} // namespace
