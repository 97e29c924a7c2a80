// Element designators (R1, R2, DD1 ...): stroke-font texts at the elements'
// reference points, recognised by owner_index 1. On the principal scheme
// the elements are numbered here, per kind (the first two letters of their
// file's name) in order of x, then of y from the top, and the designators
// are written into columns 120-128 of the element list; on the board the
// designators stored there are shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/ElementRecords.h"

struct list_db;
struct entity_header;

inline constexpr double kDesignatorHeight = 3500.0; // 3.5 mm
inline constexpr int kDesignatorColumn = 120;
inline constexpr int kDesignatorColumns = 9;

// A text entity whose owner_index is 1 is a designator.
bool IsDesignatorText(const entity_header& h);

// Adds one designator text numbered EntityCount (the caller counts it
// first). False when the store refused it.
// `owner` is the element the text names (its line in the element list), so
// a pick of the text takes the element along, as with a placed designator.
bool AddDesignatorText(list_db* db, const char* designator, std::int32_t x, std::int32_t y,
                       std::int32_t owner = 0);

// Deletes every designator text and closes the gaps their numbers leave:
// with D the designators' numbers, every other entity numbered n becomes
// n - |{d in D : d < n}|, and the element records and the nets' segment
// ranges follow, once per removed number from the highest down. Returns
// how many were removed. (Drawing them out of the picture first is the
// renderer's part.)
int RemoveDesignatorTexts(list_db* db);

// Whether every line of the element list text is 129 characters and CR LF,
// the layout the designator columns are written into. `problem` says which
// line breaks it.
bool ElementListLinesWhole(std::string_view text, std::string& problem);

// The numbering of the scheme: for each element-list line, in the order the
// texts are added (kind groups in order of first appearance, each ordered
// by x ascending and, for equal x, y descending).
struct NumberedElement {
  int line = 0; // from 0
  std::string designator;
  std::int32_t x = 0, y = 0; // the scheme reference point
};
std::vector<NumberedElement> NumberElements(const std::vector<ElementListLine>& lines);

// Numbers the model's elements, writes the designators into the element
// list and adds their texts. Nothing is done outside a model. When the list
// breaks its layout, a message says so and nothing is written or added.
bool NumberSchemeElements(list_db* db);

// Adds a text for every element-list line's stored designator (possibly
// empty) at its board point.
bool ReadBoardDesignators(list_db* db);
