// Esc and the window frame's close button cancel a form the way its Cancel
// button does: the values the Cancel handler puts back come back. Driven
// through real key and close events on a dialog shown modally.
#include "editor/forms/Curp.h"
#include "editor/forms/Frmt0.h"
#include "editor/forms/Penchg.h"
#include "editor/forms/Setk.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/EditorState.h"

#include "shell_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

enum class Closing { Esc, Frame };

// Shows `dialog` modally with no driver, runs `whileOpen` inside it, then
// presses Esc on the focused control (or closes the window by its frame).
int RunModal(QDialog& dialog, const std::function<void()>& whileOpen, Closing how) {
  bool ran = false;
  QTimer::singleShot(0, &dialog, [&] {
    ran = true;
    whileOpen();
    if (how == Closing::Esc) {
      QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(target, &release);
    } else {
      dialog.close();
    }
    // A dialog that did not close would hang the test: close it for good.
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      dialog.done(QDialog::Rejected);
    }
  });
  const int r = dialog.exec();
  EXPECT_TRUE(ran);
  return r;
}

class ShellCancel : public ::testing::TestWithParam<Closing> {
protected:
  void SetUp() override {
    ShellApp();
    ResetEditorState();
    SetDefaultViewSettings(MainViewSettings);
    SetPlotterMode(MainViewSettings, 1);
    SheetFormat[0] = SheetFormat[1] = 0;
    SheetFormat[2] = 420;
    SheetFormat[3] = 297;
    forms::setDialogDriver(nullptr);
  }
};

TEST_P(ShellCancel, OutputPensAndThePenSetComeBack) {
  TOKBottomDlg d;
  const ViewSettings before = MainViewSettings;
  int r = RunModal(d, [&] {
    d.UpDown1->stepUp(); // pen 2
    d.RadioButton2->click(); // FotoPlotter
    ASSERT_EQ(MainViewSettings.pens[0].flag, 1u);
  }, GetParam());
  EXPECT_EQ(r, QDialog::Rejected);
  EXPECT_EQ(0, std::memcmp(&MainViewSettings, &before, sizeof before));
  EXPECT_EQ(MainViewSettings.PlotterMode, 1);
  EXPECT_TRUE(d.RadioButton1->isChecked());

  // Shown again: still the plotter set, pen 1's colour in the swatch.
  RunModal(d, [&] {
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_FALSE(d.Edit2->isVisible());
  }, GetParam());
  EXPECT_EQ(MainViewSettings.PlotterMode, 1);
}

TEST_P(ShellCancel, CurrentPenControlsShowTheSavedPen) {
  TCrpen1 d;
  RunModal(d, [&] {
    for (int i = 0; i < 3; ++i) d.UpDowncol->stepUp();
    d.Edit2->setText("2.5");
    d.tline->setItemIndex(4);
    d.tlineChange();
  }, GetParam());
  EXPECT_EQ(d.Edit1->text(), "1");
  EXPECT_EQ(d.UpDowncol->Position(), 1);
  EXPECT_EQ(d.Edit2->text(), "0.");
  EXPECT_EQ(d.tline->ItemIndex(), 0);
  EXPECT_EQ(d.Preview.n, 0u);
}

TEST_P(ShellCancel, SheetFormatEditsComeBack) {
  TFormat0 d;
  RunModal(d, [&] { d.Width->setText("600"); }, GetParam());
  EXPECT_EQ(d.Width->text(), "420");
  EXPECT_EQ(d.gost->ItemIndex(), 1);
  EXPECT_EQ(SheetFormat[2], 420);
}

TEST_P(ShellCancel, GridDialogShowsTheSavedStep) {
  TGridOn d;
  RunModal(d, [&] {
    d.Edit2->setText("7");
    d.RadioGroup1->setItemIndex(0);
  }, GetParam());
  EXPECT_EQ(d.Edit2->text(), "5");
  EXPECT_EQ(d.RadioGroup1->ItemIndex(), 2);
  EXPECT_EQ(g_ed.GridSnapMode, 0);
}

INSTANTIATE_TEST_SUITE_P(EscAndFrame, ShellCancel, ::testing::Values(Closing::Esc, Closing::Frame),
                         [](const auto& info) { return info.param == Closing::Esc ? "Esc" : "Frame"; });

TEST(ShellCurrentPen, PenSevenSurvivesThePhotoplotterSet) {
  ShellApp();
  SetDefaultViewSettings(MainViewSettings);
  SetPlotterMode(MainViewSettings, 1);
  TCrpen1 d;
  d.FormActivate();
  for (int i = 0; i < 6; ++i) d.UpDowncol->stepUp();
  ASSERT_EQ(d.Edit1->text(), "7");
  d.Button1Click();

  SetPlotterMode(MainViewSettings, 0);
  d.FormActivate();
  EXPECT_EQ(d.UpDowncol->Max(), 5);
  EXPECT_EQ(d.UpDowncol->Position(), 5);
  d.Button2Click();

  SetPlotterMode(MainViewSettings, 1);
  d.FormActivate();
  EXPECT_EQ(d.UpDowncol->Max(), 8);
  EXPECT_EQ(d.UpDowncol->Position(), 7);
  EXPECT_EQ(d.Edit1->text(), "7");
  EXPECT_EQ(d.PenNumber(), 7);
}

} // namespace
