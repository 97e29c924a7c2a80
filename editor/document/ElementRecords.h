// The model's element bookkeeping in three text files of Serv:
//   Zapis.ink   element records: 22 columns + CR LF a line; line 1 holds the
//               number of the last line in use ("%5d" and 17 blanks), line
//               L >= 2 the object range and class of element L - 1
//               ("%7d%7d%8.1f");
//   Prizn.dat   element list: 129 columns + CR LF a line, element k on line
//               k: drawing path "%-80s", scheme point and board point
//               "%10d%10d" each (micrometres), designator "%9s";
//   Prizn1.dat  the view flag, 'M' board or 'S' principal scheme.
// Lines are rewritten in place at their byte positions, so every line is
// written in binary with an explicit CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kZapisLineBytes = 24;  // 22 + CR LF
inline constexpr int kPriznLineBytes = 131; // 129 + CR LF
inline constexpr int kPriznPathColumns = 80;
inline constexpr double kElementRecordClass = 99999.0;
// The header's five columns number lines up to this one.
inline constexpr std::int32_t kZapisMaxLine = 99999;

struct ElementRecord {
  std::int32_t first = 0; // the element's objects are first < number <= last
  std::int32_t last = 0;
  double cls = kElementRecordClass;
};

struct ElementListLine {
  std::string path; // blank padding removed
  std::int32_t schemeX = 0, schemeY = 0;
  std::int32_t boardX = 0, boardY = 0;
  std::string designator; // blanks removed
};

// ---- line formats ----
std::string FormatZapisHeader(std::int32_t lastLine);
std::string FormatZapisRecord(const ElementRecord& r);
// The record line, or nullopt when a value does not fit its columns.
std::optional<std::string> FormatZapisRecordChecked(std::int64_t first, std::int64_t last, double cls);
std::string FormatZapisBlankLine();
// The 80-column path field; nullopt (and a message) when the path is longer.
std::optional<std::string> FormatElementListPath(std::string_view path);
// "%10d%10d": nullopt when a value does not fit ten columns.
std::optional<std::string> FormatPointPair(std::int64_t x, std::int64_t y);
// The rest of a line after its path: scheme point, board point, designator, CR LF.
std::string FormatElementListTail(std::int32_t sx, std::int32_t sy, std::int32_t bx,
                                  std::int32_t by, std::string_view designator);

// A field read the way these files are read: the non-blank characters of
// the columns as a decimal integer (0 when there are none or they are no number).
std::int32_t ReadIntField(std::string_view line, size_t from, size_t count);

// ---- whole-file reads (for the view rebuild, the tests and the designators) ----
// Paths of the three files in the model work folder; empty without one.
std::string ZapisPath();
std::string PriznPath();
std::string Prizn1Path();

// The header value H and the records of lines 2..H that are present.
bool ReadElementRecords(std::int32_t& lastLine, std::vector<ElementRecord>& records);
bool ReadElementList(std::vector<ElementListLine>& lines);

// ---- writers used while elements are placed ----
// Starts Zapis.ink anew with the header only.
bool WriteEmptyElementRecords();
// Appends a record after the last line in use and raises the header
// (a header of 0 counts as 1). Refused with a message when the header would
// pass its five columns, and when the record's values do not fit theirs.
bool AppendElementRecord(const ElementRecord& r);
// The element-list line of an element being placed (File > Add, File > Copy
// of a bloc) is written whole when the element is put down, so a placement
// that never ends leaves no part of a line behind.
// Begin keeps the path field and the model's Serv\Prizn.dat; a path longer
// than its 80 columns is refused with a message and nothing is kept.
bool BeginElementListLine(std::string_view drawingPath);
bool ElementListLinePending();
// Appends the kept path with the placing point as scheme and board point and
// a blank designator; false when no line is pending or the write failed.
bool CompleteElementListLine(std::int32_t x, std::int32_t y);
// Forgets a pending line (the document closes before the element is put down).
void DropElementListLine();

// View flag: writes 'M' for the board view, 'S' otherwise.
bool WriteViewFlag(std::int32_t modelView);
// 'M' gives 1, any other first character 2, a missing or empty file 0.
std::int32_t ReadViewFlag(std::string_view prizn1Path);

// ---- maintenance called by the edit engine and the connection edits ----
void ShiftElementRecords(std::int32_t from, std::int32_t by);
void DeleteElementRecord(std::int32_t line, std::int32_t count);
void TransformElementPosition(const double point[2], std::int32_t elem, double angle,
                              double scale);
void CopyElementRecord(const double point[2], std::int32_t elem, std::int32_t* newFirst);
// Gives record `line` (2 and above) the object range (first, last]; false
// when there is no such record or it cannot be written.
bool SetElementRecordRange(std::int32_t line, std::int32_t first, std::int32_t last);
