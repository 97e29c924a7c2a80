/*
 * Derives from one element path both drawings of the element, the one in a folder named Mont and
 * the one beside that folder. ParseElementPath does this from the text alone, without asking
 * whether either file exists, and ElementFileOfView then picks one of the two results by model
 * view. CompanionOf stands apart from them and shares only the search for the extension.
 */
#include "editor/document/ElementPaths.h"

#include "editor/document/ElementRecords.h"
#include "platform/sys/sys.h"

#include <algorithm>

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

// The casts keep letters above 127 from reaching the fold as negative numbers where char is
// signed.
bool same_folder_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (psys::fold_cp1251(static_cast<unsigned char>(a[i])) != psys::fold_cp1251(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Where the extension of the file name starting at `nameAt` begins; npos
// without one.
size_t extension_at(std::string_view path, size_t nameAt) {
  const size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder: "lib.v2/X" has no extension.
  return dot == std::string_view::npos || dot <= nameAt ? std::string_view::npos : dot;
}

} // namespace

bool ParseElementPath(std::string_view field, ElementPaths& out) {
  out = ElementPaths{};
  // The cut comes before the trimming, since in a whole list line coordinates follow these
  // columns.
  field = field.substr(0, std::min<size_t>(field.size(), kPriznPathColumns));
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r' ||
                            field.back() == '\n' || field.back() == '\0'))
    field.remove_suffix(1);
  out.named = std::string(field);
  if (field.empty() || is_sep(field.back())) return false;

  const size_t lastSep = field.find_last_of("/\\");
  const size_t nameAt = lastSep == std::string_view::npos ? 0 : lastSep + 1;
  const size_t ext = extension_at(field, nameAt);
  out.name = std::string(field.substr(nameAt, ext == std::string_view::npos ? std::string_view::npos : ext - nameAt));
  if (out.name.empty()) return false; // ".b" alone names no element
  out.kind = out.name.substr(0, 2);

  const std::string_view folder = field.substr(0, nameAt); // with its trailing separator
  // A bare "R1.b" has no separator to copy, so its board drawing becomes "Mont\R1.b".
  const char sep = lastSep == std::string_view::npos ? '\\' : field[lastSep];
  std::string_view parent = folder;
  if (!parent.empty()) parent.remove_suffix(1);
  const size_t parentSep = parent.find_last_of("/\\");
  const std::string_view parentName =
      parentSep == std::string_view::npos ? parent : parent.substr(parentSep + 1);

  // "Lib\Mont\R1.b" is itself the board and gives the scheme "Lib\R1.b"; "Lib\R1.b" is the scheme
  // and gives the board "Lib\Mont\R1.b".
  if (same_folder_name(parentName, "Mont")) {
    out.board = out.named;
    out.scheme = std::string(parent.substr(0, parentSep == std::string_view::npos ? 0 : parentSep + 1)) + out.name + ".b";
  } else {
    out.board = std::string(folder) + "Mont" + sep + out.name + ".b";
    out.scheme = out.named;
  }
  return true;
}

// The reference points into `p`, which must outlive its use.
const std::string& ElementFileOfView(const ElementPaths& p, int modelView) {
  return modelView == 1 ? p.board : p.scheme;
}

std::string CompanionOf(std::string_view drawing) {
  const size_t lastSep = drawing.find_last_of("/\\");
  const size_t nameAt = lastSep == std::string_view::npos ? 0 : lastSep + 1;
  const size_t ext = extension_at(drawing, nameAt);
  return std::string(drawing.substr(0, ext)) + ".ppb";
}
