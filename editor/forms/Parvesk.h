// The routing-parameters dialog ("Vesk.data"): the task kind and the seven
// numbers the router weighs, kept in g_doc.RouteParams and in the header of
// the model's routing task Veskd8.dat.
#pragma once

#include "platform/forms/dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;

class TForm1 : public forms::Dialog {
public:
  explicit TForm1(QWidget* parent = nullptr);
  // p2..p8 from the edits' start texts; p1 stays as it is.
  void FormCreate();
  // OK: stores the dialog. A field that is no number, a cell step not above
  // 0 or a value wider than its 8 columns is refused with a message, and
  // then nothing is stored. False when refused or the task file could not
  // be written.
  bool Button1Click();
  // Cancel: the stored parameters back into the controls.
  void Button2Click();
  void CheckBox1Click();
  // What the model stores, put into RouteParams and the controls: the
  // header of its routing task (a field that is no number, or no task
  // file, keeps what RouteParams holds). Called whenever the dialog shows;
  // OK with nothing changed since then writes nothing.
  void ShowStored();

  QGroupBox* GroupBox1;
  QRadioButton* Scheme1;
  QRadioButton* Plata1;
  QRadioButton* Plata2;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QCheckBox* CheckBox1;
  QPushButton* Button1;
  QPushButton* Button2;

protected:
  void showEvent(QShowEvent* e) override;

private:
  QLineEdit* edit(int i) const;
  int checkedKind() const; // 1, 0, 2 by the radio checked; -1 none
  void showKind(float p1);
  bool unchangedSinceShown() const;

  // The controls as ShowStored left them, and the values they stand for.
  struct Shown {
    bool valid = false;
    int kind = -1;
    QString texts[7];
    float p[8] = {};
  } shown_;
};

extern TForm1* Form1;

// The 64 header columns of the parameters: p1..p6 "%8.2f", p7, p8 "%8.4f".
// Empty when a value does not fit its 8 columns.
std::string FormatRouteParams(const float p[8]);
