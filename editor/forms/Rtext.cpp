/*
 * Builds the text-parameters dialog and checks the typed text when OK is pressed. The controls
 * themselves hold the result, so they have to be read from outside after the dialog is accepted.
 */
#include "editor/forms/Rtext.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>

TRtextForm* RtextForm = nullptr;

TRtextForm::TRtextForm(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle("Dialog:text");
  auto* grid = new QGridLayout(this);
  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::Box);
  Text = new QLabel("Text", this);
  Memo1 = new QPlainTextEdit(this);
  Label1 = new QLabel("Orientation angle of the string", this);
  Edit1 = new QLineEdit("0.", this);
  Label3 = new QLabel("Alignment", this);
  ComboBox1 = new forms::ComboBox(this);
  ComboBox1->addItems({"   LEFT_BOTTOM", "   LEFT_TOP", "   LEFT_BASELINE", "   RIGHT_BOTTOM", "   RIGHT_TOP",
                       "   RIGHT_BASELINE", "   CENTER_BOTTOM", "   CENTER _TOP", "   CENTER_BASELINE"});
  // The items run in threes, left, right and center, each with bottom, top and baseline. The index
  // is therefore 3 * horizontal + vertical: RIGHT_TOP is 3 * 1 + 1 = 4.
  ComboBox1->setItemIndex(0);
  Label2 = new QLabel("Orientation angle of the simbol", this);
  Edit2 = new QLineEdit("0.", this);
  Edit2->setEnabled(false);
  Label4 = new QLabel("Height of simbol", this);
  ComboBox2 = new forms::ComboBox(this);
  ComboBox2->addItems({"  2.5", "  3.5", "  5.", "  7.", "  10.", "  14.", "  20.", "  40."});
  // Index 3 is the height "  7.".
  ComboBox2->setItemIndex(3);
  // Five characters hold the longest items, such as "  2.5" and "  10.", with their leading
  // spaces.
  ComboBox2->lineEdit()->setMaxLength(5);
  ComboBox2->setEnabled(false);
  OKBtn = new QPushButton("OK", this);
  CancelBtn = new QPushButton("Cancel", this);
  // Enter in a single-line field presses Cancel, not OK.
  CancelBtn->setDefault(true);
  setCancelButton(CancelBtn);
  grid->addWidget(Text, 0, 0);
  grid->addWidget(Memo1, 1, 0, 1, 2);
  grid->addWidget(Label1, 2, 0);
  grid->addWidget(Edit1, 2, 1);
  grid->addWidget(Label3, 3, 0);
  grid->addWidget(ComboBox1, 3, 1);
  grid->addWidget(Label2, 4, 0);
  grid->addWidget(Edit2, 4, 1);
  grid->addWidget(Label4, 5, 0);
  grid->addWidget(ComboBox2, 5, 1);
  // The bevel frames the parameters behind them, inside the layout, so it
  // never covers the "Text" label.
  grid->addWidget(Bevel1, 2, 0, 4, 2);
  Bevel1->lower();
  grid->addWidget(OKBtn, 6, 0);
  grid->addWidget(CancelBtn, 6, 1);
  Memo1->setFocus();
  // A text the drawing cannot record is refused here, naming the characters;
  // the dialog stays open so the user can mend it.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // Serves the check only; the converted text is dropped, and Memo1 keeps what was typed.
    std::string text;
    if (forms::textFromWidget(this, Memo1->toPlainText(), text)) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}
