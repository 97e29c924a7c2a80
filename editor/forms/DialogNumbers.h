// Reading numbers typed into the option dialogs.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// The number at the start of the text. A text that does not start with a
// number is refused: the message is shown (caption: the dialog's title) and
// false returned, so the dialog stays open and nothing is stored.
bool ReadDialogNumber(QWidget* dialog, const QString& text, const char* message, double& out);
// The number at the start of the text, 0 when there is none.
double LeadingNumber(const QString& text);
// Shortest text of a value with at most `digits` significant digits
// ("0.3", "1.4", "1", "2.5e-05").
QString FormatSignificant(double value, int digits);

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// The layout of the one-value dialogs (rotation, scale): a label, an edit
// with its start text, OK and Cancel. OK runs `onOk` and closes the dialog
// only when that stored the value.
struct OneValueControls {
  QLabel* label;
  QLineEdit* edit;
  QPushButton* ok;
  QPushButton* cancel;
};
OneValueControls BuildOneValueDialog(QDialog* dialog, const char* caption, const char* label, const char* start,
                                     std::function<bool()> onOk);
