// The text-parameters dialog ("Dialog:text"). It has no handlers of its own:
// the text commands read and arrange its controls, and the paint handler
// reads the height box.
#pragma once

#include "platform/forms/dialog.h"

#include "platform/forms/forms.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QFrame;

class TRtextForm : public forms::Dialog {
public:
  explicit TRtextForm(QWidget* parent = nullptr);

  QLabel* Text;
  QPlainTextEdit* Memo1;
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label3;
  forms::ComboBox* ComboBox1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QLabel* Label4;
  forms::ComboBox* ComboBox2;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QFrame* Bevel1;
};

extern TRtextForm* RtextForm;
