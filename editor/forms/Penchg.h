// The output-pen dialog ("OutPen"): the colours of the eight pens for the
// plotter, the widths of pens 1 to 5 for the photoplotter, and the choice
// between the two pen sets.
#pragma once

#include "platform/forms/dialog.h"

#include <string>

#include "editor/render/ViewSettings.h"
#include "platform/forms/forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

// What Cancel puts back: the controls and the whole pen table.
struct oldform {
  std::string penText;
  std::string widthText;
  unsigned color = 0;
  ViewSettings settings{};
  int plotterChecked = 1;
};

extern int EditedPenIndex; // the pen whose width Edit2 shows; -1 none

class TOKBottomDlg : public forms::Dialog {
public:
  explicit TOKBottomDlg(QWidget* parent = nullptr);
  void OKBotActive();
  void MousDown();
  void Edit1Change();
  void Edit2Change();
  void UpDown2Click();
  void R1Click();
  void R2Click();
  void OKBtnClick();
  void CanceBtnClick();

  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  forms::Shape* Shape1;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  forms::UpDown* UpDown1;
  forms::UpDown* UpDown2;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  forms::RadioButton* RadioButton1;
  forms::RadioButton* RadioButton2;

  oldform Saved;

protected:
  void showEvent(QShowEvent* e) override;
};

extern TOKBottomDlg* OKBottomDlg;
