/*
 * Edits the output pens directly in MainViewSettings while the dialog is open: showing it takes a
 * snapshot in Saved, and Cancel puts that snapshot back. In plotter mode a click on Shape1 sets a
 * pen's colour at once. In photoplotter mode the width stands in Edit2 and reaches the pen table
 * only when the pen number changes or OK is pressed. EditedPenIndex ties the two edits together by
 * naming the pen the width text belongs to.
 */
#include "editor/forms/Penchg.h"

#include "editor/forms/DialogNumbers.h"
#include "editor/state/WindowTerms.h"
#include "editor/render/PenColors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

TOKBottomDlg* OKBottomDlg = nullptr;
int EditedPenIndex = -1;

namespace {
// Blue sits in the third byte of these colour values, so 0x00FF0000 is blue and not red.
constexpr unsigned kPureBlue = 0x00FF0000;

// Widths of 0.001 or less become 1.0, so no pen is stored with a zero or negative width: 0.3 stays
// 0.3, 0.0005 gives 1.0.
float StoredWidth(double w) { return w > 0.001 ? static_cast<float>(w) : 1.0f; }
} // namespace

TOKBottomDlg::TOKBottomDlg(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle("OutPen");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel("Number", this);
  Label2 = new QLabel("Color", this);
  Label3 = new QLabel("Width mm", this);
  Edit1 = new QLineEdit("1", this);
  Edit1->setReadOnly(true);
  Edit1->setMaxLength(1);
  UpDown1 = new forms::UpDown(Edit1, 1, 8, 1, this);
  Edit2 = new QLineEdit("0.3", this);
  Edit2->setReadOnly(true);
  Edit2->setMaxLength(4);
  UpDown2 = new forms::UpDown(nullptr, 0, 8, 0, this);
  UpDown2->OnClick = [this] { UpDown2Click(); };
  Shape1 = new forms::Shape(this);
  Shape1->OnMouseDown = [this] { MousDown(); };
  RadioButton1 = new forms::RadioButton("Plotter", this);
  RadioButton2 = new forms::RadioButton("FotoPlotter", this);
  RadioButton1->setChecked(true);
  RadioButton1->OnClick = [this] { R1Click(); };
  RadioButton2->OnClick = [this] { R2Click(); };
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  setCancelButton(CancelBtn);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(UpDown1, 0, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Shape1, 1, 1);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(Edit2, 2, 1);
  grid->addWidget(UpDown2, 2, 2);
  grid->addWidget(RadioButton1, 3, 0);
  grid->addWidget(RadioButton2, 3, 1);
  grid->addWidget(OKBtn, 4, 0);
  grid->addWidget(CancelBtn, 4, 1);
  Label3->hide();
  Edit2->hide();
  UpDown2->hide();
  // The class library's OnChange runs for changes made in code too.
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    CanceBtnClick();
    reject();
  });
}

void TOKBottomDlg::showEvent(QShowEvent* e) {
  OKBotActive();
  QDialog::showEvent(e);
}

void TOKBottomDlg::OKBotActive() {
  Saved.penText = forms::cpstr(Edit1->text());
  Saved.widthText = forms::cpstr(Edit2->text());
  Saved.color = Shape1->BrushColor();
  Saved.settings = MainViewSettings;
  Saved.plotterChecked = RadioButton1->isChecked() ? 1 : 0;
}

// The radio button is checked before Edit1Change runs, because Edit1Change branches on it to show
// a colour rather than a width.
void TOKBottomDlg::R1Click() {
  RadioButton1->setChecked(true);
  SetPlotterMode(MainViewSettings, 1);
  UpDown1->setMax(8);
  Label3->hide();
  Edit2->hide();
  UpDown2->hide();
  Edit1Change();
}

void TOKBottomDlg::R2Click() {
  SetPlotterMode(MainViewSettings, 0);
  UpDown1->setPosition(1);
  Edit1->setText("1");
  Shape1->setBrushColor(kPureBlue);
  // Lowered only after the position went back to 1, which lies in both ranges.
  UpDown1->setMax(5);
  Edit2->show();
  Label3->show();
}

void TOKBottomDlg::Edit1Change() {
  // The text counts pens from 1, the table from 0: "3" gives k = 2. The clamps below keep k inside
  // the table for other texts.
  int k = static_cast<int>(LeadingNumber(Edit1->text())) - 1;
  if (RadioButton1->isChecked()) {
    k = std::clamp(k, 0, 7);
    Shape1->setBrushColor(PenColorRef(k, &MainViewSettings));
    return;
  }
  const double w = LeadingNumber(Edit2->text());
  k = std::clamp(k, 0, 4);
  // Must come before the setText below, which runs Edit2Change and moves EditedPenIndex on. Going
  // from pen 2 to pen 3, the index is still 1, so pens[1] takes the shown width; then the width
  // for k = 2 appears and the index becomes 2.
  if (EditedPenIndex >= 0 && EditedPenIndex <= 7) MainViewSettings.pens[EditedPenIndex].width = StoredWidth(w);
  Edit2->setText(FormatSignificant(GetPenWidth(k, &MainViewSettings), 4));
}

void TOKBottomDlg::Edit2Change() { EditedPenIndex = static_cast<int>(LeadingNumber(Edit1->text())) - 1; }

void TOKBottomDlg::MousDown() {
  if (!RadioButton1->isChecked()) return;
  unsigned c = Shape1->BrushColor();
  if (!forms::chooseColor(this, c)) return;
  Shape1->setBrushColor(c);
  SetPenColorRef(UpDown1->Position() - 1, &MainViewSettings, c);
}

void TOKBottomDlg::UpDown2Click() {
  if (!RadioButton2->isChecked()) return;
  // Positions 0 to 3 go round in a cycle; each offers the width GetPenWidth gives for that index
  // as the new text, which is not yet stored.
  if (UpDown2->Position() >= 4) UpDown2->setPosition(0);
  Edit2->setText(FormatSignificant(GetPenWidth(UpDown2->Position(), &MainViewSettings), 4));
}

void TOKBottomDlg::OKBtnClick() {
  if (RadioButton1->isChecked()) {
    SetPlotterMode(MainViewSettings, 1);
  } else {
    SetPlotterMode(MainViewSettings, 0);
    const int k = static_cast<int>(LeadingNumber(Edit1->text())) - 1;
    // The width of the pen on show has not been stored if the pen number did not change since, so
    // it is written here.
    if (k >= 0 && k <= 7) MainViewSettings.pens[k].width = StoredWidth(LeadingNumber(Edit2->text()));
  }
  if (g_windowTerms) g_windowTerms->Relayout();
}

void TOKBottomDlg::CanceBtnClick() {
  Edit1->setText(forms::qstr(Saved.penText));
  UpDown1->setPosition(static_cast<int>(LeadingNumber(Edit1->text())));
  Edit2->setText(forms::qstr(Saved.widthText));
  Shape1->setBrushColor(Saved.color);
  // Assigned after the texts, since setting them can run Edit1Change, which writes a width into
  // the table.
  MainViewSettings = Saved.settings;
  // Checking a radio button runs its click handler, which must not edit the
  // pens that were just put back.
  EditedPenIndex = -1;
  if (Saved.plotterChecked) {
    RadioButton1->setCheckedByCode(true);
  } else {
    RadioButton2->setCheckedByCode(true);
  }
  // The click handler calls SetPlotterMode on the table, so the snapshot is assigned once more at
  // the end.
  MainViewSettings = Saved.settings;
}
