// The font dialog: face, size in points, colour and style. Tests (and
// scripted runs) answer it as data.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace forms {

struct FontChoice {
  std::string Name;  // code page 1251
  int Size = 10;     // points
  unsigned Color = 0; // 0x00BBGGRR
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// Shows the dialog starting from `font`; true with `font` set on OK.
bool chooseFont(QWidget* parent, FontChoice& font);

// While set, chooseFont asks this function instead of showing the dialog
// (it may change the choice; its result is OK or Cancel).
using FontDialogAnswer = std::function<bool(FontChoice&)>;
void setFontDialogAnswer(FontDialogAnswer answer);

} // namespace forms
