#include "platform/forms/dialog.h"

#include <QAbstractButton>

namespace forms {

Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

void Dialog::reject() {
  // A reject that the button's own click delivers (its handler ends in
  // reject()) just closes; so does the inner one of a click made here.
  if (cancelButton_ && !cancelling_ && sender() != cancelButton_ && cancelButton_->isEnabled()) {
    cancelling_ = true;
    cancelButton_->click();
    cancelling_ = false;
    if (result() == QDialog::Rejected && !isVisible()) return;
  }
  QDialog::reject();
}

} // namespace forms
