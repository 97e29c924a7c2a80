// A modal form whose Esc key and window-frame close run its Cancel button.
// Qt rejects a dialog on Esc or close without the form's Cancel handler,
// so values the handler puts back would stay changed; here both take the
// same road as a click on the button named as the cancel button.
#pragma once

#include <QDialog>

class QAbstractButton;

namespace forms {

class Dialog : public QDialog {
public:
  explicit Dialog(QWidget* parent = nullptr);
  // The button whose click Esc and close stand for (nullptr: plain reject).
  void setCancelButton(QAbstractButton* button) { cancelButton_ = button; }
  QAbstractButton* cancelButton() const { return cancelButton_; }
  void reject() override;

private:
  QAbstractButton* cancelButton_ = nullptr;
  bool cancelling_ = false;
};

} // namespace forms
