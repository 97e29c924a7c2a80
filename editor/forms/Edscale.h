// The scale-factor dialog ("Scale").
#pragma once

#include "platform/forms/dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TScale : public forms::Dialog {
public:
  explicit TScale(QWidget* parent = nullptr);
  // OK: stores the factor and arms the scaling. A factor of 0 or an entry
  // that is no number is refused with a message: it would collapse the
  // picked objects and later divide by zero.
  bool Button1Click();

  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;
};

extern TScale* Scale;
