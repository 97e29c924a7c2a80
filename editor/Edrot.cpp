/*
 * Asks for a rotation angle in degrees and leaves it in the editor state for the paint to apply.
 * OK runs Button1Click, and the dialog is accepted only when that returns true. Cancel and a
 * refused text leave g_ed as it was.
 */
#include "editor/Edrot.h"

#include "editor/DialogNumbers.h"
#include "editor/EditorState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TRotate* Rotate = nullptr;

TRotate::TRotate(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Rotating");
  auto* lay = new QVBoxLayout(this);
  Corner = new QLabel("Enter a corner", this);
  Edit1 = new QLineEdit("0", this);
  Button1 = new QPushButton("OK", this);
  Button2 = new QPushButton("Cancel", this);
  lay->addWidget(Corner);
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

bool TRotate::Button1Click() {
  double degrees = 0;
  if (!ReadDialogNumber(this, Edit1->text(), "Enter the rotation angle in degrees.", degrees)) return false;
  // The editor state holds radians: 90 typed here is stored as about 1.5708, and a negative angle
  // keeps its sign.
  g_ed.RotateAngle = M_PI * degrees * (1.0 / 180.0);
  g_ed.EditStep = -1;
  g_ed.RotatePending = 1;
  return true;
}
