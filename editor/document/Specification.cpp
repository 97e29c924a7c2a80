/*
 * Turns numbered sheet files into text entities of a drawing. FindSheetFile gives the path,
 * ParseSheet splits the file's bytes, which the caller passes in, into positioned texts in
 * millimetres, and AddSheetTexts scales these and adds them to the database. The functions keep no
 * state of their own; a parse stops quietly at the first incomplete command and keeps those before
 * it.
 */
#include "editor/document/Specification.h"

#include "editor/exchange/ExchangeEntities.h"
#include "platform/gdi/font_description.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstdlib>

namespace spec {

namespace {

// The number at the start of `s` as the C library reads it: leading blanks
// and line ends skipped, 0 when there is none.
double number_of(std::string_view s) {
  // strtod needs a terminating zero, which a view into the sheet's bytes does not have.
  std::string t(s);
  return std::strtod(t.c_str(), nullptr);
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (psys::fold_cp1251(static_cast<unsigned char>(a[i])) != psys::fold_cp1251(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

} // namespace

std::string FindSheetFile(const std::string& folder, int k) {
  if (k < 1 || k > 9999) return {};
  char name[16];
  std::snprintf(name, sizeof name, "%04d.g", k);
  // The path returned has the spelling found in the folder, so it also opens where file names are
  // case-sensitive.
  for (const std::string& f : psys::list_dir(folder, "*"))
    if (same_name(psys::file_name_of(f), name)) return psys::join_path(folder, psys::file_name_of(f));
  return {};
}

std::string SheetDrawingName(int k) {
  char name[16];
  // The number is kept to four digits: a negative k gives "Spec0000", 12345 gives "Spec2345".
  std::snprintf(name, sizeof name, "Spec%04d", k < 0 ? 0 : k % 10000);
  return name;
}

std::vector<SheetText> ParseSheet(std::string_view bytes) {
  std::vector<SheetText> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t c1 = bytes.find(',', at);
    if (c1 == std::string_view::npos) break;
    const std::size_t c2 = bytes.find(',', c1 + 1);
    if (c2 == std::string_view::npos) break;
    const std::size_t blank = bytes.find(' ', c2 + 1);
    if (blank == std::string_view::npos) break;
    const std::size_t lineEnd = bytes.find('\n', blank + 1);
    const std::string_view rest = bytes.substr(0, lineEnd == std::string_view::npos ? bytes.size() : lineEnd);
    std::size_t semi = rest.rfind(';');
    // A last ';' at or before the blank belongs to an earlier command; this text then runs over
    // its line end to the next ';'.
    if (semi == std::string_view::npos || semi <= blank) semi = bytes.find(';', blank + 1);
    if (semi == std::string_view::npos) break;
    SheetText t;
    t.x = number_of(bytes.substr(at, c1 - at));
    t.y = number_of(bytes.substr(c1 + 1, c2 - c1 - 1));
    t.height = number_of(bytes.substr(c2 + 1, blank - c2 - 1));
    t.chars = std::string(bytes.substr(blank + 1, semi - blank - 1));
    out.push_back(std::move(t));
    // For "10,20,5 A;B;" the text is "A;B" and the next command starts at 12; a line end there is
    // skipped by number_of.
    at = semi + 1;
  }
  return out;
}

int AddSheetTexts(list_db* db, const std::vector<SheetText>& texts, const TextStyle& style) {
  int added = 0;
  for (const SheetText& s : texts) {
    // Millimetres become thousandths: height 2.5 gives 2500. The font takes the whole part, the
    // entity the unrounded value.
    const double h = 1000.0 * s.height;
    vxpl_font_description font{};
    font.lfHeight = static_cast<std::int32_t>(h);
    font.lfWidth = static_cast<std::int32_t>(h);
    font.lfWeight = 100;
    font.lfItalic = style.italic ? 1 : 0;
    font.lfUnderline = style.underline ? 1 : 0;
    font.lfStrikeOut = style.strikeOut ? 1 : 0;
    font.lfCharSet = gdi::kCharSetCyrillic;
    gdi::set_face_name(font, "Redarazi");
    entity_header hd = exchange::NewHeader(style.pen, 2, 1.0);
    hd.grouped = style.modelRegime ? 1 : 0;
    hd.role = style.modelRegime ? 3 : 0;
    text t{};
    t.origin = {1000.0 * s.x, 1000.0 * s.y};
    t.dir = {0.0, 1.0}; // sine, cosine of angle 0
    t.align = 0;
    t.height = h;
    if (exchange::AddText(db, hd, font, t, s.chars)) ++added;
  }
  return added;
}

} // namespace spec
