/*
 * Asks for a scale factor and leaves it in the editor state for the paint to apply. OK accepts the
 * dialog only when Button1Click has read a non-zero number. Cancel and a refused entry leave g_ed
 * as it was.
 */
#include "editor/Edscale.h"

#include "editor/DialogNumbers.h"
#include "editor/EditorState.h"

#include "platform/forms/forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TScale* Scale = nullptr;

TScale::TScale(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Scale");
  auto* lay = new QVBoxLayout(this);
  Label1 = new QLabel("   Enter scale  koeff  ", this);
  Edit1 = new QLineEdit("1.", this);
  Button1 = new QPushButton("OK", this);
  Button2 = new QPushButton("Cancel", this);
  lay->addWidget(Label1);
  lay->addWidget(Edit1);
  auto* row = new QHBoxLayout;
  row->addWidget(Button1);
  row->addWidget(Button2);
  lay->addLayout(row);
  Edit1->setFocus();
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (Button1Click()) accept();
  });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TScale::Button1Click() {
  double factor = 0;
  if (!ReadDialogNumber(this, Edit1->text(), "Enter a scale factor other than 0.", factor)) return false;
  // Text that is not a number has already been reported by ReadDialogNumber, so this message
  // covers only a typed zero. Negative factors pass.
  if (factor == 0.0) {
    forms::messageBox(this, "Enter a scale factor other than 0.", "Scale", forms::mbOK);
    return false;
  }
  g_ed.ScaleFactor = factor;
  g_ed.EditStep = -1;
  g_ed.ScalePending = 1;
  return true;
}
