/*
 * Exercises the editor's settings dialogs by filling their widgets and calling the button handlers
 * directly, then checks what reaches the shared state in g_ed, SheetFormat and MainViewSettings.
 * Since that state outlives each dialog object, the fixture resets it before a test starts.
 * Messages and the colour choice pass through a scripted driver, so a refusal shows up as a
 * counted message instead of a box waiting for a click. The tests set accepted input against
 * refused or cancelled input, which must leave the last confirmed values in force.
 */
#include "editor/forms/Curp.h"
#include "editor/state/EditorState.h"
#include "editor/forms/Edrot.h"
#include "editor/forms/Edscale.h"
#include "editor/forms/Frmt0.h"
#include "editor/forms/Penchg.h"
#include "editor/forms/Rtext.h"
#include "editor/forms/Setk.h"
#include "editor/render/ViewSettings.h"

#include "shell_support.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class ShellDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    ShellApp();
    ResetEditorState();
    SetDefaultViewSettings(MainViewSettings);
    // Elements 2 and 3 are the sheet's width and height; 420 by 297 is A3 lying on its side, so a
    // test that picks A2 sees both values change.
    SheetFormat[0] = SheetFormat[1] = 0;
    SheetFormat[2] = 420;
    SheetFormat[3] = 297;
  }
  DriverScope driver;
};

TEST_F(ShellDialogs, RotateStoresRadiansAndRefusesNonNumbers) {
  TRotate d;
  d.Edit1->setText("90");
  ASSERT_TRUE(d.Button1Click());
  // The edit takes degrees: 90 * pi / 180 gives pi / 2.
  EXPECT_DOUBLE_EQ(g_ed.RotateAngle, M_PI / 2);
  EXPECT_EQ(g_ed.EditStep, -1);
  EXPECT_EQ(g_ed.RotatePending, 1);

  // The accepted angle left RotatePending at 1, so without this reset the check after the refusal
  // could not pass.
  ResetEditorState();
  d.Edit1->setText("ninety");
  EXPECT_FALSE(d.Button1Click());
  EXPECT_EQ(g_ed.RotatePending, 0);
  EXPECT_EQ(driver.dialogs.messages.size(), 1u);
}

TEST_F(ShellDialogs, ScaleRefusesZeroAndNonNumbers) {
  TScale d;
  // "0." parses as zero while "abc" and "" hold no number; all four are refused alike, with one
  // message each.
  for (const char* bad : {"0", "0.", "abc", ""}) {
    d.Edit1->setText(bad);
    EXPECT_FALSE(d.Button1Click()) << bad;
    EXPECT_EQ(g_ed.ScalePending, 0) << bad;
    EXPECT_DOUBLE_EQ(g_ed.ScaleFactor, 1.0) << bad;
  }
  EXPECT_EQ(driver.dialogs.messages.size(), 4u);
  // The leading number counts and the trailing text is ignored, so "2.5x" scales by 2.5.
  d.Edit1->setText("2.5x");
  ASSERT_TRUE(d.Button1Click());
  EXPECT_DOUBLE_EQ(g_ed.ScaleFactor, 2.5);
  EXPECT_EQ(g_ed.ScalePending, 1);
  EXPECT_EQ(g_ed.EditStep, -1);
}

TEST_F(ShellDialogs, GridStepTieAndCancel) {
  TGridOn d;
  EXPECT_DOUBLE_EQ(g_ed.SavedGridStep, 5.0);
  EXPECT_EQ(g_ed.SavedGridChoice, 2);
  d.OnActivate();
  EXPECT_EQ(d.Edit2->text(), "5");
  // The sign of the step is dropped: -2.5 is stored, and shown at the next activation, as 2.5.
  d.Edit2->setText("-2.5");
  d.RadioGroup1->setItemIndex(0);
  ASSERT_TRUE(d.Button1Click());
  EXPECT_DOUBLE_EQ(g_ed.GridStep, 2.5);
  EXPECT_EQ(g_ed.GridSnapMode, 2);
  d.OnActivate();
  EXPECT_EQ(d.Edit2->text(), "2.5");

  // The radio items do not map to the snap mode in order: item 0 gave 2, item 1 gives -1 and item
  // 2 gives 0.
  d.RadioGroup1->setItemIndex(1);
  ASSERT_TRUE(d.Button1Click());
  EXPECT_EQ(g_ed.GridSnapMode, -1);
  d.RadioGroup1->setItemIndex(2);
  ASSERT_TRUE(d.Button1Click());
  EXPECT_EQ(g_ed.GridSnapMode, 0);
  EXPECT_EQ(g_ed.SavedGridChoice, 2);

  d.Edit2->setText("step");
  EXPECT_FALSE(d.Button1Click());
  EXPECT_DOUBLE_EQ(g_ed.GridStep, 2.5);
  // Cancel replaces the refused text with the last confirmed step.
  d.B2Click();
  EXPECT_EQ(d.Edit2->text(), "2.5");
}

TEST_F(ShellDialogs, SheetFormatStandardAndOwnSizes) {
  TFormat0 d;
  d.gost->setItemIndex(2); // A2 fills the edits
  EXPECT_EQ(d.Width->text(), "594");
  d.okClick();
  EXPECT_EQ(SheetFormat[2], 594);
  EXPECT_EQ(SheetFormat[3], 420);
  EXPECT_EQ(d.LastSheetFormat.gostIndex, 2);

  // 600 by 420 matches no standard sheet, so the choice drops to -1 on OK, although A2 was picked
  // before.
  d.Width->setText("600");
  d.okClick();
  EXPECT_EQ(SheetFormat[2], 600);
  EXPECT_EQ(d.LastSheetFormat.gostIndex, -1);
  EXPECT_EQ(d.gost->ItemIndex(), -1);
  d.Width->setText("1");
  d.cancelClick();
  EXPECT_EQ(d.Width->text(), "600");
  EXPECT_EQ(d.Height->text(), "420");

  // "0.5" is refused like zero. A refused width leaves SheetFormat alone and the edit goes back to
  // the last accepted 600.
  for (const char* bad : {"0", "", " ", "x", "0.5"}) {
    d.Width->setText(bad);
    d.okClick();
    EXPECT_EQ(SheetFormat[2], 600) << bad;
    EXPECT_EQ(d.Width->text(), "600") << bad;
  }
}

TEST_F(ShellDialogs, CurrentPenPlotterAndPhotoplotterSets) {
  TCrpen1 d;
  d.Saved.widthText = "0.64";
  d.FormActivate();
  EXPECT_EQ(d.Edit2->text(), "0.");

  // In mode 0 the width is shown; before this switch the edit read "0." in spite of the saved
  // 0.64.
  SetPlotterMode(MainViewSettings, 0);
  d.FormActivate();
  EXPECT_EQ(d.UpDowncol->Max(), 5);
  d.UpDowncol->stepUp();
  d.UpDowncol->stepUp();
  EXPECT_EQ(d.UpDowncol->Position(), 3);
  EXPECT_EQ(d.Edit2->text(), "0.64");
  EXPECT_FLOAT_EQ(d.Preview.width, 0.64f);
  // Five more steps from 3 would make 8; the position stops at the maximum, 5.
  for (int i = 0; i < 5; ++i) d.UpDowncol->stepUp();
  EXPECT_EQ(d.UpDowncol->Position(), 5);
  EXPECT_EQ(d.Shapecol->BrushColor(), 0x00FF0000u);
}

TEST_F(ShellDialogs, CurrentPenCancelRestoresTheConfirmedType) {
  TCrpen1 d;
  d.tline->setItemIndex(4); // DashDot
  d.tlineChange();
  EXPECT_EQ(d.Preview.n, 4u);
  EXPECT_FLOAT_EQ(d.Preview.len[0], 8.0f);
  // Nothing was confirmed yet, so Cancel goes back to Solid, whose pattern has no lengths.
  d.Button2Click();
  EXPECT_EQ(d.tline->ItemIndex(), 0);
  EXPECT_EQ(d.tline->Text(), "Solid");
  EXPECT_EQ(d.Preview.n, 0u);

  d.tline->setItemIndex(6);
  d.tlineChange();
  d.Button1Click();
  EXPECT_EQ(d.Saved.typeIndex, 6);
  EXPECT_EQ(d.Saved.style.n, 6u);
  EXPECT_EQ(d.LineType(), 6);
  // A typed text that is no type becomes Solid on OK.
  d.tline->setText("Zigzag");
  d.Button1Click();
  EXPECT_EQ(d.Saved.typeText, "Solid");
  EXPECT_EQ(d.Saved.typeIndex, 0);
}

TEST_F(ShellDialogs, OutputPenCancelPutsThePensBack) {
  TOKBottomDlg d;
  d.OKBotActive();
  // Copied after activation, so whatever activation itself sets is not taken for a change that
  // Cancel must undo.
  const ViewSettings before = MainViewSettings;
  // Positions count from 1 and the pens array from 0, so position 2 edits pens[1].
  d.UpDown1->setPosition(2);
  driver.dialogs.colorAnswer = true;
  driver.dialogs.colorChosen = RGB(255, 0, 0);
  d.MousDown();
  EXPECT_FLOAT_EQ(MainViewSettings.pens[1].rgb[0], 1.0f);
  EXPECT_FLOAT_EQ(MainViewSettings.pens[1].rgb[2], 0.0f);
  d.CanceBtnClick();
  EXPECT_EQ(0, std::memcmp(&MainViewSettings, &before, sizeof before));
  EXPECT_EQ(MainViewSettings.PlotterMode, 1);
}

TEST_F(ShellDialogs, OutputPenPhotoplotterWidths) {
  TOKBottomDlg d;
  d.OKBotActive();
  // The mode changes as soon as the button is checked, before OK is pressed.
  d.RadioButton2->setCheckedByCode(true);
  EXPECT_EQ(MainViewSettings.PlotterMode, 0);
  EXPECT_EQ(MainViewSettings.pens[0].flag, 1u);
  d.UpDown1->setPosition(4);
  EXPECT_EQ(d.Edit2->text(), "0.28");
  d.OKBtnClick();
  EXPECT_FLOAT_EQ(MainViewSettings.pens[3].width, 0.28f);

  // A zero width is not kept: OK stores 1.0 in its place. The pen is zeroed before the position
  // moves to it.
  MainViewSettings.pens[2].width = 0.0f;
  d.UpDown1->setPosition(3);
  d.OKBtnClick();
  EXPECT_FLOAT_EQ(MainViewSettings.pens[2].width, 1.0f);

  d.RadioButton1->setCheckedByCode(true);
  EXPECT_EQ(MainViewSettings.PlotterMode, 1);
  EXPECT_EQ(MainViewSettings.pens[0].flag, 0u);
}

TEST_F(ShellDialogs, TextDialogBevelLiesInItsLayoutBelowTheTextLabel) {
  TRtextForm d;
  // The dialog is not shown, so its layout has to be forced here; otherwise the geometries
  // compared below would not be the laid-out ones.
  d.adjustSize();
  d.layout()->activate();
  EXPECT_FALSE(d.Bevel1->geometry().intersects(d.Text->geometry()));
  EXPECT_TRUE(d.Bevel1->geometry().contains(d.Edit1->geometry()));
}

} // namespace
