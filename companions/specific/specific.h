// specific: the specification (list of elements) built from a model's
// component list Podspec.blk: entries gathered under their group names,
// designators counted, a four-column table written as Podspec.txt and cut
// into sheet files of text commands (0001.g, 0002.G, ...).
//
// The editor binds the library by export number through `specific_exports`:
//   1 _ISQ   2 obspel
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "companions/common/exports.h"

extern "C" {

// Number of sheet files that the last obspel wrote.
extern std::int32_t specific_ISQ;

// Works in the current folder: reads Podspec.blk, replaces Podspec.txt,
// writes the sheet files and sets specific_ISQ. Without a list the sheets
// are made from an existing Podspec.txt. Returns 1 on success; 0 when there
// was nothing to build from, the list is malformed (no sheets, _ISQ = 0) or
// a file could not be written.
std::int32_t specific_obspel();

extern const CompanionExport specific_exports[];
extern const std::int32_t specific_export_count;

} // extern "C"

namespace specific {

// One entry of the component list: its four text lines, 80 columns each.
struct Group {
  std::string name, designators, parameters, remark;
};

// Parses the list's records (lines without their line ends) by walking the
// headers forward. False, with a reason, when a header is not two digits, a
// back-link points before the start of the list, or a group runs past its end.
bool parse_list(const std::vector<std::string>& records, std::vector<Group>& groups,
                std::string& error);

// The grouping key: trailing blanks cut, letters folded to upper case by the
// code page 1251 byte rules.
std::string group_key(std::string_view name);

// Quantity of a designator text: ranges "R1-R5" count their members.
int designator_quantity(std::string_view designators);
// The designator cell's lines ('-' shown as "..."), without the closing '!'.
std::vector<std::string> wrap_designators(std::string_view designators);

// The table lines (without padding) of the whole list.
std::vector<std::string> build_table(const std::vector<Group>& groups);

// Writes the sheet files for the table lines; returns the sheet count, or -1
// when a file could not be written.
int write_sheets(const std::vector<std::string>& table);

// Why the last obspel returned 0 (empty after a success).
const char* report();

// Table geometry on the sheet, in millimetres.
constexpr double kFirstX = 21.5, kFirstY = 271.5, kLineStep = 8.0;
constexpr double kCellX[4] = {21.5, 41.5, 150.5, 161.5};
constexpr int kFirstSheetLines = 27, kSheetLines = 30;
constexpr int kTableWidth = 96;

} // namespace specific
