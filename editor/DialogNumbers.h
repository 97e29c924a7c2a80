// Reading numbers typed into the option dialogs.
#pragma once

#include <QString>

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
