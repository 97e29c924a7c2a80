/*
 * Reads and edits in place the fixed-column text files that record the placed elements of a model.
 * The record file has a header holding the number of its last line, then one line per element with
 * its first and last entity numbers and its class; the element list has one line per element with
 * path, scheme point, board point and designator. Element n is line n + 1 of the record file and
 * line n of the list, so deleting or copying an element has to treat both files alike. A list line
 * is begun when placing starts and appended only when the element is put down.
 */
#include "editor/document/ElementRecords.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "editor/document/WorkFiles.h"
#include "platform/sys/sys.h"

namespace {

constexpr const char* kCrLf = "\r\n";

// Closes the file on every way out of a function and accepts null, so a failed open needs no
// branch of its own. The result of the close is dropped; write errors show in write_at, which
// flushes.
struct FileCloser {
  std::FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

// An empty result means there is no model folder to work in; it must not be joined to a file name.
std::string model_file(const char* rel) {
  std::string dir = workfiles::EnterModelFolder();
  return dir.empty() ? std::string() : workfiles::WorkFilePath(dir, rel);
}

// Up to `count` bytes at `offset`; shorter at the end of the file.
std::string read_at(std::FILE* f, long offset, size_t count) {
  std::string buf(count, '\0');
  if (std::fseek(f, offset, SEEK_SET) != 0) return std::string();
  // Cut to what was really read, so the caller can tell a missing or short line by its size.
  buf.resize(std::fread(buf.data(), 1, count, f));
  return buf;
}

// The flush brings a full disk to light here, while the caller can still stop before its next
// write. The seek before each transfer is also what C requires between reading and writing on one
// stream.
bool write_at(std::FILE* f, long offset, std::string_view bytes) {
  return std::fseek(f, offset, SEEK_SET) == 0 &&
         std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
}

long zapis_offset(std::int32_t line) { return static_cast<long>(kZapisLineBytes) * (line - 1); }

std::int32_t read_header(std::FILE* f) { return ReadIntField(read_at(f, 0, kZapisLineBytes), 0, 5); }

// The class is in columns 14 to 21. Blanks are dropped wherever they stand, and text that is no
// number reads as 0.
double read_class(std::string_view line) {
  std::string digits;
  for (size_t i = 14; i < 22 && i < line.size(); ++i)
    if (line[i] != ' ' && line[i] != '\r' && line[i] != '\n' && line[i] != '\0') digits += line[i];
  double v = 0.0;
  return psys::parse_double(digits, v) ? v : 0.0;
}

// A record line that is present in full; false at the end of the file.
bool read_record(std::FILE* f, std::int32_t line, ElementRecord& r) {
  std::string s = read_at(f, zapis_offset(line), kZapisLineBytes);
  // The 22 columns are enough, so a last line without its line end still counts as a record.
  if (s.size() < 22) return false;
  r.first = ReadIntField(s, 0, 7);
  r.last = ReadIntField(s, 7, 7);
  r.cls = read_class(s);
  return true;
}

// A record whose numbers or class do not fit their columns is not written:
// it would run over the next line.
bool write_record(std::FILE* f, std::int32_t line, const ElementRecord& r) {
  std::optional<std::string> text = FormatZapisRecordChecked(r.first, r.last, r.cls);
  return text && write_at(f, zapis_offset(line), *text);
}

// A record with its numbers moved down by `by`; nullopt when they leave
// their seven columns.
std::optional<ElementRecord> shifted(const ElementRecord& r, std::int64_t by) {
  // The subtraction is done in 64 bits so that it cannot overflow; numbers that pass the column
  // check fit 32 bits again.
  const std::int64_t first = std::int64_t{r.first} - by, last = std::int64_t{r.last} - by;
  if (!FormatZapisRecordChecked(first, last, r.cls)) return std::nullopt;
  return ElementRecord{static_cast<std::int32_t>(first), static_cast<std::int32_t>(last), r.cls};
}

// The header after one more record, or nullopt (and a message) when the
// header's five columns are full.
std::optional<std::int32_t> grown_header(std::int32_t H) {
  if (H < 1) H = 1;
  if (H < kZapisMaxLine) return H + 1;
  ShowCoreMessage("The element record file of the model is full (" + std::to_string(kZapisMaxLine - 1) +
                  " elements); the element is not recorded.");
  return std::nullopt;
}

// Byte offsets at which the lines of a text start (a last line without a
// line end included).
std::vector<size_t> line_starts(const std::string& text) {
  // "ab\ncd" gives 0 and 3, while "ab\n" gives only 0: a final line end opens no further line.
  std::vector<size_t> starts;
  size_t pos = 0;
  while (pos < text.size()) {
    starts.push_back(pos);
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return starts;
}

// The line keeps its line end, so joining all lines gives back the text unchanged. `k` must be
// below the number of starts.
std::string line_at(const std::string& text, const std::vector<size_t>& starts, size_t k) {
  size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
  return text.substr(starts[k], end - starts[k]);
}

// A transformed reference point truncated toward zero; nullopt when it no
// longer fits its ten-column field.
std::optional<std::int64_t> truncated(double v) {
  // Casting NaN or a value too large for the integer is undefined, so both are refused first.
  // Below 1e9 the longest result, -999999999, takes exactly ten columns; 12.9 becomes 12 and -12.9
  // becomes -12.
  if (!std::isfinite(v) || std::fabs(v) >= 1e9) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(v));
}

// Finds the foot of the perpendicular on the mirror axis and goes as far again beyond it. The axis
// direction must have length 1. With an axis along x through the origin, (3, 4) has its foot at
// (3, 0) and becomes (3, -4).
void reflect(double& x, double& y) {
  const trline& ax = g_ed.MirrorAxis;
  double t = (x - ax.origin.x) * ax.dir.cos + (y - ax.origin.y) * ax.dir.sin;
  double fx = ax.origin.x + t * ax.dir.cos;
  double fy = ax.origin.y + t * ax.dir.sin;
  x = 2 * fx - x;
  y = 2 * fy - y;
}

// Gives both coordinates or nothing, so a point is never written half moved.
std::optional<std::string> moved_pair(double x, double y) {
  auto tx = truncated(x), ty = truncated(y);
  if (!tx || !ty) return std::nullopt;
  return FormatPointPair(*tx, *ty);
}

} // namespace

// ---- line formats -------------------------------------------------------------

std::string FormatZapisHeader(std::int32_t lastLine) {
  // Five columns and 17 blanks make the 22 of a record line, which keeps the offsets of the later
  // lines right.
  return psys::format_int(lastLine, 5) + std::string(17, ' ') + kCrLf;
}

std::string FormatZapisRecord(const ElementRecord& r) {
  return psys::format_int(r.first, 7) + psys::format_int(r.last, 7) + psys::format_fixed(r.cls, 8, 1) +
         kCrLf;
}

// The length test catches a number that outgrew its columns: 10000000 takes eight characters
// instead of seven, the text has 23, and the record is refused.
std::optional<std::string> FormatZapisRecordChecked(std::int64_t first, std::int64_t last, double cls) {
  if (!std::isfinite(cls)) return std::nullopt;
  std::string text = psys::format_int(first, 7) + psys::format_int(last, 7) + psys::format_fixed(cls, 8, 1);
  if (text.size() != 22) return std::nullopt;
  return text + kCrLf;
}

std::string FormatZapisBlankLine() { return std::string(22, ' ') + kCrLf; }

// Shorter paths are filled with blanks so that the coordinates begin at column 80; a longer one is
// refused rather than cut, as a cut path would name another file.
std::optional<std::string> FormatElementListPath(std::string_view path) {
  if (path.size() > static_cast<size_t>(kPriznPathColumns)) return std::nullopt;
  std::string field(path);
  field.resize(kPriznPathColumns, ' ');
  return field;
}

std::optional<std::string> FormatPointPair(std::int64_t x, std::int64_t y) {
  std::string sx = psys::format_int(x, 10), sy = psys::format_int(y, 10);
  if (sx.size() > 10 || sy.size() > 10) return std::nullopt;
  return sx + sy;
}

std::string FormatElementListTail(std::int32_t sx, std::int32_t sy, std::int32_t bx, std::int32_t by,
                                  std::string_view designator) {
  // The designator is cut to nine characters and set to the right of its field: "R12" follows six
  // blanks.
  std::string des(designator.substr(0, 9));
  return psys::format_int(sx, 10) + psys::format_int(sy, 10) + psys::format_int(bx, 10) +
         psys::format_int(by, 10) + std::string(9 - des.size(), ' ') + des + kCrLf;
}

// Blanks are dropped inside the field too, so "1 2" reads as 12. Columns past the end of the line
// are skipped, and an empty, malformed or too large number gives 0, which the caller cannot tell
// from a written 0.
std::int32_t ReadIntField(std::string_view line, size_t from, size_t count) {
  std::string digits;
  for (size_t i = from; i < from + count && i < line.size(); ++i)
    if (line[i] != ' ' && line[i] != '\r' && line[i] != '\n' && line[i] != '\0') digits += line[i];
  long long v = 0;
  if (!psys::parse_int(digits, v) || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(v);
}

// ---- whole-file reads -----------------------------------------------------------

std::string ZapisPath() { return model_file(workfiles::kZapisFile); }
std::string PriznPath() { return model_file(workfiles::kPriznFile); }
std::string Prizn1Path() { return model_file(workfiles::kPrizn1File); }

bool ReadElementRecords(std::int32_t& lastLine, std::vector<ElementRecord>& records) {
  records.clear();
  lastLine = 0;
  std::string path = ZapisPath();
  if (path.empty()) return false;
  FileCloser f{psys::open_file(path, "rb")};
  if (!f.f) return false;
  lastLine = read_header(f.f);
  ElementRecord r;
  // Reading stops at the first incomplete line, so there may be fewer records than the header
  // promises; the result is still true.
  for (std::int32_t L = 2; L <= lastLine && read_record(f.f, L, r); ++L) records.push_back(r);
  return true;
}

bool ReadElementList(std::vector<ElementListLine>& lines) {
  lines.clear();
  std::string path = PriznPath();
  std::string text;
  if (path.empty() || !psys::read_file(path, text)) return false;
  std::vector<size_t> starts = line_starts(text);
  // A short line still gives an entry, with zeros for the missing numbers, so entry k remains line
  // k of the list.
  for (size_t k = 0; k < starts.size(); ++k) {
    std::string s = line_at(text, starts, k);
    ElementListLine e;
    e.path = s.substr(0, std::min<size_t>(kPriznPathColumns, s.size()));
    while (!e.path.empty() && (e.path.back() == ' ' || e.path.back() == '\n' || e.path.back() == '\r'))
      e.path.pop_back();
    e.schemeX = ReadIntField(s, 80, 10);
    e.schemeY = ReadIntField(s, 90, 10);
    e.boardX = ReadIntField(s, 100, 10);
    e.boardY = ReadIntField(s, 110, 10);
    for (size_t i = 120; i < 129 && i < s.size(); ++i)
      if (s[i] != ' ' && s[i] != '\r' && s[i] != '\n') e.designator += s[i];
    lines.push_back(std::move(e));
  }
  return true;
}

// ---- writers used while elements are placed ----------------------------------------

bool WriteEmptyElementRecords() {
  // A header of 1 names itself as the last line: no records.
  std::string path = ZapisPath();
  return !path.empty() && psys::write_file(path, FormatZapisHeader(1));
}

bool AppendElementRecord(const ElementRecord& r) {
  std::string path = ZapisPath();
  if (path.empty()) return false;
  FileCloser f{psys::open_file(path, "r+b")};
  // Only a file that cannot be opened for update is created anew, because this mode empties an
  // existing one.
  if (!f.f) f.f = psys::open_file(path, "w+b");
  if (!f.f) return false;
  const std::optional<std::int32_t> H = grown_header(read_header(f.f));
  // The record goes in before the header that counts it. If its write fails, the header still ends
  // at the old last line and readers do not reach the broken one.
  return H && write_record(f.f, *H, r) && write_at(f.f, 0, FormatZapisHeader(*H));
}

namespace {

// The line of an element being placed: its file's path field and the element
// list it goes to, kept until the element is put down.
struct PendingListLine {
  // Fixed when placing begins, so the line goes to that list even if the model folder changes
  // before the element is put down.
  std::string listPath;
  std::string field;
};
std::optional<PendingListLine> g_pendingLine;

} // namespace

bool BeginElementListLine(std::string_view drawingPath) {
  // Dropped first, so that a refused path leaves no line of an earlier element pending.
  g_pendingLine.reset();
  std::optional<std::string> field = FormatElementListPath(drawingPath);
  if (!field) {
    ShowCoreMessage("The path of the element's file is longer than 80 characters and cannot be "
                    "kept in the element list:\n" + std::string(drawingPath));
    return false;
  }
  std::string path = PriznPath();
  if (path.empty()) return false;
  g_pendingLine = PendingListLine{std::move(path), std::move(*field)};
  return true;
}

bool ElementListLinePending() { return g_pendingLine.has_value(); }

void DropElementListLine() { g_pendingLine.reset(); }

bool CompleteElementListLine(std::int32_t x, std::int32_t y) {
  if (!g_pendingLine) return false;
  // Taken out before the write, so one Begin yields at most one line; after a failed write a
  // second call returns false instead of appending again.
  const PendingListLine line = std::move(*g_pendingLine);
  g_pendingLine.reset();
  // The scheme and the board point both start at the place where the element was put down, and the
  // designator is blank.
  const std::string whole = line.field + FormatElementListTail(x, y, x, y, "");
  std::FILE* f = psys::open_file(line.listPath, "ab");
  if (!f) return false;
  const bool ok = std::fwrite(whole.data(), 1, whole.size(), f) == whole.size();
  // Buffered bytes may reach the disk only at the close, so its result counts too. It stands first
  // in the condition so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

bool WriteViewFlag(std::int32_t modelView) {
  std::string path = Prizn1Path();
  return !path.empty() && workfiles::OverwriteFile(path, modelView == kViewBoard ? "M" : "S");
}

std::int32_t ReadViewFlag(std::string_view prizn1Path) {
  std::string text;
  if (!psys::read_file(prizn1Path, text) || text.empty()) return kViewNone;
  // Any first character other than M counts as the scheme; only a missing or empty file gives no
  // view.
  return text[0] == 'M' ? kViewBoard : kViewScheme;
}

// ---- maintenance ------------------------------------------------------------------

void ShiftElementRecords(std::int32_t from, std::int32_t by) {
  std::string path = ZapisPath();
  if (path.empty()) return;
  FileCloser f{psys::open_file(path, "r+b")};
  if (!f.f) return;
  const std::int32_t H = read_header(f.f);
  // Every shifted record must fit its columns before any is written, so an
  // absurd shift leaves the file as it was rather than half renumbered.
  std::vector<std::pair<std::int32_t, ElementRecord>> moved;
  ElementRecord r;
  for (std::int32_t L = 2; L <= H && read_record(f.f, L, r); ++L) {
    // With `from` 100 and `by` 5, a record 120 to 130 becomes 115 to 125, while one starting at 99
    // or below stays whole, its last number included.
    if (r.first < from) continue;
    std::optional<ElementRecord> m = shifted(r, by);
    if (!m) return;
    moved.emplace_back(L, *m);
  }
  for (const auto& [L, m] : moved)
    if (!write_record(f.f, L, m)) return;
}

void DeleteElementRecord(std::int32_t line, std::int32_t count) {
  if (line < 2) return;
  std::string zapis = ZapisPath();
  if (zapis.empty()) return;
  if (FileCloser f{psys::open_file(zapis, "r+b")}; f.f) {
    std::int32_t H = read_header(f.f);
    // A line that holds no record: removing it would only drop the last one.
    if (line > H) return;
    // All later records are read and checked before the first write, since each is to overwrite
    // the line before it.
    std::vector<ElementRecord> moved;
    ElementRecord r;
    for (std::int32_t L = line + 1; L <= H && read_record(f.f, L, r); ++L) {
      std::optional<ElementRecord> m = shifted(r, count);
      if (!m) return; // numbers that would leave their columns: nothing changes
      moved.push_back(*m);
    }
    if (!write_at(f.f, 0, FormatZapisHeader(H - 1))) return;
    for (std::size_t i = 0; i < moved.size(); ++i)
      if (!write_record(f.f, line + static_cast<std::int32_t>(i), moved[i])) return;
    // The file keeps its length; the freed last line is blanked and lies beyond the header's
    // number.
    if (!write_at(f.f, zapis_offset(H), FormatZapisBlankLine())) return;
  }

  std::string prizn = PriznPath();
  std::string text;
  if (!psys::read_file(prizn, text)) return;
  std::vector<size_t> starts = line_starts(text);
  size_t drop = static_cast<size_t>(line) - 2; // element line - 1, counted from 0
  // The list may be shorter than the record file; then there is no line to drop.
  if (drop >= starts.size()) return;
  std::string kept;
  for (size_t k = 0; k < starts.size(); ++k)
    if (k != drop) kept += line_at(text, starts, k);
  std::string tmp = workfiles::WorkFilePath(workfiles::ModelWorkDir(), workfiles::kTmpPriznFile);
  // The element list is replaced only once its shortened copy is complete.
  if (!psys::write_file(tmp, kept)) {
    psys::delete_file(tmp);
    return;
  }
  if (!psys::rename_file(tmp, prizn)) psys::delete_file(tmp);
}

void TransformElementPosition(const double point[2], std::int32_t elem, double angle, double scale) {
  // Elements count from 1, and while a copy is being made the stored point of the source stays as
  // it is.
  if (g_ed.CopyKind != 0 || elem < 1) return;
  std::string path = PriznPath();
  std::string text;
  if (path.empty() || !psys::read_file(path, text)) return;
  std::vector<size_t> starts = line_starts(text);
  if (static_cast<size_t>(elem) > starts.size()) return;
  std::string s = line_at(text, starts, elem - 1);
  // Only the point of the current view moves; the other drawing's point keeps its value.
  size_t field = g_doc.ModelView == kViewBoard ? 100 : 80;
  // Both fields must be there in full, because 20 bytes are overwritten in place and must not run
  // into the next line.
  if (s.size() < field + 20) return;
  double x = ReadIntField(s, field, 10) * scale;
  double y = ReadIntField(s, field + 10, 10) * scale;
  if (g_ed.MirrorState == 0) {
    double c = std::cos(angle), sn = std::sin(angle);
    // Scaled, then turned about the origin, then shifted: (100, 0) with scale 2, a quarter turn
    // and point (10, 20) becomes (200, 0), (0, 200) and finally (10, 220). When mirroring, the
    // scale still applies but angle and point are not used.
    double nx = x * c - y * sn + point[0];
    double ny = x * sn + y * c + point[1];
    x = nx;
    y = ny;
  } else {
    reflect(x, y);
  }
  std::optional<std::string> pair = moved_pair(x, y);
  if (!pair) return;
  FileCloser f{psys::open_file(path, "r+b")};
  if (f.f) write_at(f.f, static_cast<long>(starts[elem - 1] + field), *pair);
}

bool SetElementRecordRange(std::int32_t line, std::int32_t first, std::int32_t last) {
  const std::string zapis = ZapisPath();
  if (zapis.empty() || line < 2) return false;
  FileCloser f{psys::open_file(zapis, "r+b")};
  if (!f.f || line > read_header(f.f)) return false;
  ElementRecord r;
  // The record is read first so that its class survives the rewrite.
  if (!read_record(f.f, line, r)) return false;
  r.first = first;
  r.last = last;
  return write_record(f.f, line, r);
}

void CopyElementRecord(const double point[2], std::int32_t elem, std::int32_t* newFirst) {
  if (elem < 1) return;
  std::string zapis = ZapisPath();
  if (zapis.empty()) return;
  bool refused = false;
  if (FileCloser f{psys::open_file(zapis, "r+b")}; f.f) {
    std::int32_t H = read_header(f.f);
    if (H < 1) H = 1;
    ElementRecord src;
    // The record of `elem` is in line elem + 1, which must not lie beyond the header's last line
    // H.
    if (elem < H && read_record(f.f, elem + 1, src)) {
      // The copy keeps the length of the source range: with EntityCount 50 and a source of 10 to
      // 14 it is recorded as 49 to 53.
      const std::int64_t first = std::int64_t{g_doc.EntityCount} - 1;
      const std::int64_t last = first + (std::int64_t{src.last} - src.first);
      std::optional<std::string> copy = FormatZapisRecordChecked(first, last, src.cls);
      const std::optional<std::int32_t> grown = copy ? grown_header(H) : std::nullopt;
      // A record that cannot be kept takes its element-list line with it, so
      // the two files keep numbering the same elements.
      refused = !grown;
      if (grown && write_at(f.f, zapis_offset(*grown), *copy) && write_at(f.f, 0, FormatZapisHeader(*grown)))
        write_at(f.f, zapis_offset(*grown + 1), FormatZapisBlankLine());
    }
  }
  // Set even when the record was refused, but left untouched when `elem` is below 1 or there is no
  // record path.
  if (newFirst) *newFirst = g_doc.EntityCount;
  if (refused) return;

  std::string prizn = PriznPath();
  std::string text;
  if (!psys::read_file(prizn, text)) return;
  std::vector<size_t> starts = line_starts(text);
  if (static_cast<size_t>(elem) > starts.size()) return;
  std::string s = line_at(text, starts, elem - 1);
  // The path and both points must be complete, as the new line is built from them.
  if (s.size() < 120) return;
  std::string out = s.substr(0, kPriznPathColumns);
  // A copy moves the scheme point and the board point alike, whatever the current view.
  for (size_t field : {size_t{80}, size_t{100}}) {
    double x = ReadIntField(s, field, 10), y = ReadIntField(s, field + 10, 10);
    if (g_ed.CopyKind == 1) {
      reflect(x, y);
    } else {
      x += point[0];
      y += point[1];
    }
    std::optional<std::string> pair = moved_pair(x, y);
    if (!pair) return;
    out += *pair;
  }
  // The copy gets a blank designator instead of repeating that of its source.
  out += std::string(9, ' ') + kCrLf;
  FileCloser f{psys::open_file(prizn, "ab")};
  if (f.f) std::fwrite(out.data(), 1, out.size(), f.f);
}
