/*
 * Turns dialog text into numbers and back, and builds the small dialogs that ask for one value.
 * LeadingNumber accepts any text, while ReadDialogNumber first checks that a number is there, so a
 * typed 0 can be told from no number.
 */
#include "editor/forms/DialogNumbers.h"

#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Allows spaces, one sign and one point before the first digit: " -.5" and "12abc" pass, while "",
// "-" and "." do not. The unsigned char casts matter because isspace and isdigit are undefined for
// negative values.
bool StartsWithNumber(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

} // namespace

double LeadingNumber(const QString& text) { return psys::leading_number(forms::cpstr(text)); }

// On refusal out keeps its old value. A null dialog just gives an empty caption.
bool ReadDialogNumber(QWidget* dialog, const QString& text, const char* message, double& out) {
  std::string s = forms::cpstr(text);
  if (!StartsWithNumber(s)) {
    forms::messageBox(dialog, message, dialog ? forms::cpstr(dialog->windowTitle()) : std::string(), forms::mbOK);
    return false;
  }
  out = psys::leading_number(s);
  return true;
}

QString FormatSignificant(double value, int digits) {
  char buf[64];
  // to_chars ignores the locale, so the decimal sign is a point, and it writes no terminator; the
  // length therefore comes from r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

OneValueControls BuildOneValueDialog(QDialog* dialog, const char* caption, const char* label, const char* start,
                                     std::function<bool()> onOk) {
  dialog->setWindowTitle(caption);
  auto* lay = new QVBoxLayout(dialog);
  OneValueControls c{new QLabel(label, dialog), new QLineEdit(start, dialog), new QPushButton("OK", dialog),
                     new QPushButton("Cancel", dialog)};
  lay->addWidget(c.label);
  lay->addWidget(c.edit);
  auto* row = new QHBoxLayout;
  row->addWidget(c.ok);
  row->addWidget(c.cancel);
  lay->addLayout(row);
  c.edit->setFocus();
  c.ok->setDefault(true);
  // onOk is copied into the connection and runs on a click, so a caller may store the returned
  // controls in its own members afterwards.
  QObject::connect(c.ok, &QPushButton::clicked, dialog, [dialog, onOk] {
    if (onOk()) dialog->accept();
  });
  QObject::connect(c.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return c;
}
