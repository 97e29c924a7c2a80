// The specification sheets on the drawing: the sheet files the specification
// library writes ("0001.g" ...), one text command per line
// ("x,y,height text;", millimetres), drawn as stroke-font texts on an A4 sheet.
#pragma once

#include "objects/quorn/quorn.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spec {

// The file of sheet k in `folder`, its name matched without regard to case
// ("0012.G" is sheet 12); empty when there is none.
std::string FindSheetFile(const std::string& folder, int k);

// The name (without extension) of the drawing sheet k is drawn into:
// "Spec0001" for sheet 1.
std::string SheetDrawingName(int k);

struct SheetText {
  double x = 0, y = 0, height = 0; // millimetres
  std::string chars;               // code page 1251
};
// The commands of a sheet file; a last command without ';' is left out. A
// command's text runs to the last ';' of its line, so a ';' typed into a
// component-list field stays part of the text.
std::vector<SheetText> ParseSheet(std::string_view bytes);

// How the texts are made: the pen (font colour's 16-colour index), the
// main window font's styles, and whether a model is open (model texts are
// grouped with role 3).
struct TextStyle {
  std::int32_t pen = 0;
  bool italic = false, underline = false, strikeOut = false;
  bool modelRegime = false;
};
// Adds each text as a text entity numbered from the entity counter; returns
// how many were added.
int AddSheetTexts(list_db* db, const std::vector<SheetText>& texts, const TextStyle& style);

} // namespace spec
