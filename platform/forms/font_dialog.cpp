/*
 * Lets the user pick a font in Qt's dialog and copies the choice back only on OK; an answer
 * function, when one is set, takes the dialog's place and its result is returned as it is.
 */
#include "platform/forms/font_dialog.h"

#include <QColorDialog>
#include <QFontDialog>

#include "platform/forms/forms.h"

namespace forms {

namespace {
FontDialogAnswer& Answer() {
  static FontDialogAnswer answer;
  return answer;
}
} // namespace

void setFontDialogAnswer(FontDialogAnswer answer) { Answer() = std::move(answer); }

bool chooseFont(QWidget* parent, FontChoice& font) {
  if (Answer()) return Answer()(font);
  QFont initial(qstr(font.Name), font.Size > 0 ? font.Size : 10);
  initial.setBold(font.Bold);
  initial.setItalic(font.Italic);
  initial.setUnderline(font.Underline);
  initial.setStrikeOut(font.StrikeOut);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, parent, "Font");
  if (!ok) return false;
  font.Name = cpstr(chosen.family());
  // pointSize() is -1 for a font sized in pixels; the caller's size is kept then.
  font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
  font.Bold = chosen.bold();
  font.Italic = chosen.italic();
  font.Underline = chosen.underline();
  font.StrikeOut = chosen.strikeOut();
  return true;
}

} // namespace forms
