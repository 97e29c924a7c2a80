// The grid dialog ("GridOn"): grid step and the tie to grid knots.
#pragma once

#include "platform/forms/dialog.h"

#include "platform/forms/forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TGridOn : public forms::Dialog {
public:
  explicit TGridOn(QWidget* parent = nullptr);
  void OnCreat();
  void OnActivate(); // each time the dialog is shown
  // OK: stores step and tie. A step that is no number is refused with a
  // message; returns whether the values were stored.
  bool Button1Click();
  void B2Click(); // Cancel

  QLabel* Label1;
  QLineEdit* Edit2;
  forms::RadioGroup* RadioGroup1;
  QPushButton* Button1;
  QPushButton* Button2;

protected:
  void showEvent(QShowEvent* e) override;
};

extern TGridOn* GridOn;
