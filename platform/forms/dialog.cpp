#include "platform/forms/dialog.h"

#include <QAbstractButton>

namespace forms {

Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

void Dialog::reject() {
  // The button's handler ends in reject() itself: that inner call closes.
  if (cancelButton_ && !cancelling_ && cancelButton_->isEnabled()) {
    cancelling_ = true;
    cancelButton_->click();
    cancelling_ = false;
    if (result() == QDialog::Rejected && !isVisible()) return;
  }
  QDialog::reject();
}

} // namespace forms
