/*
 * Edits the grid step and the way points tie to grid knots, both kept in g_ed. Each showing loads
 * the controls from the saved step and choice; OK writes the live values and the saved ones
 * together, and Cancel reloads the controls from the saved ones.
 */
#include "editor/forms/Setk.h"

#include "editor/forms/DialogNumbers.h"
#include "editor/state/EditorState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

TGridOn* GridOn = nullptr;

TGridOn::TGridOn(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle("GridOn");
  auto* lay = new QVBoxLayout(this);
  Label1 = new QLabel("Grid step  [mm]", this);
  Edit2 = new QLineEdit("5.", this);
  Edit2->setMaxLength(5);
  RadioGroup1 = new forms::RadioGroup("Tie to knot ", {"All", "Origin point", "No"}, 2, this);
  RadioGroup1->setItemIndex(2);
  Button1 = new QPushButton("OK", this);
  Button2 = new QPushButton("Cancel", this);
  setCancelButton(Button2);
  lay->addWidget(Label1);
  lay->addWidget(Edit2);
  lay->addWidget(RadioGroup1);
  auto* row = new QHBoxLayout;
  row->addWidget(Button1);
  row->addWidget(Button2);
  lay->addLayout(row);
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (Button1Click()) accept();
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    B2Click();
    reject();
  });
  OnCreat();
}

// Resets only the saved pair; GridStep and GridSnapMode change no earlier than the first OK.
void TGridOn::OnCreat() {
  g_ed.SavedGridStep = 5.0;
  g_ed.SavedGridChoice = 2;
}

void TGridOn::OnActivate() {
  Edit2->setText(FormatSignificant(g_ed.SavedGridStep, 5));
  RadioGroup1->setItemIndex(g_ed.SavedGridChoice);
  if (g_ed.SavedGridChoice == 1) RadioGroup1->button(1)->setFocus();
}

void TGridOn::showEvent(QShowEvent* e) {
  OnActivate();
  QDialog::showEvent(e);
}

bool TGridOn::Button1Click() {
  double step = 0;
  // Returning before any assignment keeps the old step and tie together, and the dialog stays
  // open.
  if (!ReadDialogNumber(this, Edit2->text(), "Enter the grid step in millimetres.", step)) return false;
  // The sign is dropped: -5 is stored as 5.
  g_ed.GridStep = std::fabs(step);
  // "All" gives 2, "Origin point" -1 and "No" 0, so the mode is not the item index; the index is
  // saved separately to restore the radio button.
  switch (RadioGroup1->ItemIndex()) {
  case 0: g_ed.GridSnapMode = 2; break;
  case 1: g_ed.GridSnapMode = -1; break;
  default: g_ed.GridSnapMode = 0; break;
  }
  g_ed.SavedGridStep = g_ed.GridStep;
  g_ed.SavedGridChoice = RadioGroup1->ItemIndex();
  return true;
}

void TGridOn::B2Click() {
  Edit2->setText(FormatSignificant(g_ed.SavedGridStep, 5));
  RadioGroup1->setItemIndex(g_ed.SavedGridChoice);
}
