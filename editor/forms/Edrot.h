// The rotation-angle dialog ("Rotating").
#pragma once

#include "platform/forms/dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TRotate : public forms::Dialog {
public:
  explicit TRotate(QWidget* parent = nullptr);
  // OK: stores the angle in radians and arms the rotation. An entry that is
  // no number is refused with a message; returns whether it was stored.
  bool Button1Click();

  QLabel* Corner;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;
};

extern TRotate* Rotate;
