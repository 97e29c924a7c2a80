// The sheet-format dialog: sheet width and height in millimetres, with the
// standard sizes A4 to A0 to choose from.
#pragma once

#include "platform/forms/dialog.h"

#include <cstdint>
#include <string>

#include "platform/forms/forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The last confirmed sheet.
struct formatkas {
  double width = 420.0;
  double height = 297.0;
  std::string widthText = "420";
  std::string heightText = "297";
  std::int32_t gostIndex = 1; // -1 when the size is no standard size
};

class TFormat0 : public forms::Dialog {
public:
  explicit TFormat0(QWidget* parent = nullptr);
  void Format0Create();
  void gostClick();
  // OK: a valid size becomes the sheet; an invalid one brings the last
  // confirmed values back and leaves the sheet as it was. Either way the
  // dialog closes with OK so the caller recomputes the view.
  void okClick();
  void cancelClick();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* Width;
  QLineEdit* Height;
  forms::RadioGroup* gost;
  QPushButton* ok;
  QPushButton* cancel;

  formatkas LastSheetFormat;

private:
  void showLast();
};

extern TFormat0* Format0;
