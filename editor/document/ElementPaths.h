// The element files an element-list path stands for. An element has two
// drawings: its scheme symbol X.b in a library folder and its board
// footprint X.b in that folder's subfolder Mont. The list names either one;
// the other is found beside it.
//
// The path is read by components: columns 0-79 of the line, blanks around
// it dropped; '\' and '/' both separate; "Mont" is the name of the named
// file's folder without regard to case (a folder "Montage" is not Mont).
#pragma once

#include <string>
#include <string_view>

struct ElementPaths {
  std::string named;     // the path as the list gives it, trimmed
  std::string name;      // the file name without its extension
  std::string kind;      // up to the first two characters of `name`
  std::string board;     // the board drawing: the footprint in Mont
  std::string scheme;    // the scheme drawing: the symbol beside Mont
};

// False when the path names no file (empty, or ending in a separator).
// The derived paths keep the separator the path uses last.
bool ParseElementPath(std::string_view field, ElementPaths& out);

// The drawing of the given model view (1 board, anything else the scheme).
const std::string& ElementFileOfView(const ElementPaths& p, int modelView);

// The text companion of a drawing: its extension replaced by ".ppb" (only
// the file name's own extension, so folders such as "lib.v2" stay).
std::string CompanionOf(std::string_view drawing);
