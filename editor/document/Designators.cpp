/*
 * Numbers the elements of a model, keeps the designators in the element list and shows them as
 * text entities in the database. NumberSchemeElements computes designators, stores them in the
 * list and then adds the texts; ReadBoardDesignators adds texts from the designators already
 * stored, at the board positions. Entity numbers run on from g_doc.EntityCount, so
 * RemoveDesignatorTexts closes the gaps it leaves in the entities, the element records and the net
 * ranges alike.
 */
#include "editor/document/Designators.h"

#include <algorithm>
#include <functional>

#include "companions/common/record_files.h"
#include "editor/document/ElementPaths.h"
#include "editor/document/NetFiles.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/font_description.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::uint32_t kLiveKinds = VXPL_LIVE_KINDS;

// How many of the sorted numbers lie below n (or at n too, with `orAt`).
std::int32_t count_below(const std::vector<std::int32_t>& sorted, std::int32_t n, bool orAt = false) {
  // For sorted 3, 5, 9 and n = 5 this gives 1, or 2 with orAt.
  auto it = orAt ? std::upper_bound(sorted.begin(), sorted.end(), n) : std::lower_bound(sorted.begin(), sorted.end(), n);
  return static_cast<std::int32_t>(it - sorted.begin());
}

// Element records whose first number is at or above a removed number move
// down by one for each such number. Records below every removed number are
// left alone without a rewrite.
void shift_element_records(const std::vector<std::int32_t>& removed) {
  std::int32_t H = 0;
  std::vector<ElementRecord> records;
  if (!ReadElementRecords(H, records) || records.empty()) return;
  // Shifting only lowers first numbers, so this maximum, taken beforehand, stays an upper bound: a
  // removed number above it can move no record.
  std::int32_t highestFirst = records.front().first;
  for (const ElementRecord& r : records) highestFirst = std::max(highestFirst, r.first);
  for (auto d = removed.rbegin(); d != removed.rend(); ++d)
    if (*d <= highestFirst) ShiftElementRecords(*d, 1);
}

// The same for the segment ranges of the nets with at least two pins: a
// net whose first number is at or above a removed number moves down by one
// for each, highest first (which comes to the count of removed numbers at
// or below its first).
void shift_net_ranges(const std::vector<std::int32_t>& removed) {
  const std::string dir = workfiles::ModelWorkDir();
  const std::string path = workfiles::WorkFilePath(dir, workfiles::kNveskFile);
  if (path.empty() || !psys::file_exists(path)) return;
  netfiles::NetIndex index;
  std::string bytes;
  if (!index.Load(path) || !index.ok() || !psys::read_file(path, bytes)) return;
  bool changed = false;
  for (const netfiles::Net& net : index.nets()) {
    if (net.wordCount <= 5) continue;
    // A net's first is the number just before its first segment, hence "at or below". Segments 6
    // to 8 are kept as 5 and 8; removing text 5 gives k = 1 and the range 4 and 7, matching the
    // segments' new numbers 5 to 7.
    const std::int32_t k = count_below(removed, net.first, true);
    if (k == 0 || net.trailerOffset < 0 || static_cast<size_t>(net.trailerOffset) + 4 > bytes.size()) continue;
    std::string words;
    rec::put_i16(words, static_cast<std::int16_t>(net.first - k));
    rec::put_i16(words, static_cast<std::int16_t>(net.last - k));
    bytes.replace(static_cast<size_t>(net.trailerOffset), 4, words);
    changed = true;
  }
  if (changed && !psys::write_file(path, bytes))
    ShowCoreMessage("The connection index \"" + path + "\" cannot be written.");
}

std::string designator_of(const std::string& kind, int number) {
  // A one-letter kind is padded with an underscore, which is dropped: "R_" with 2 gives "R2", "VT"
  // with 2 gives "VT2".
  std::string d = kind.size() >= 2 && kind[1] == '_' ? kind.substr(0, 1) : kind;
  return d + std::to_string(number);
}

std::string designator_field(std::string_view designator) {
  std::string d(designator.substr(0, kDesignatorColumns));
  // Right-aligned to the exact column width, so putting it into a list line leaves the line's
  // length unchanged. The cut above keeps the subtraction from wrapping.
  return std::string(kDesignatorColumns - d.size(), ' ') + d;
}

} // namespace

bool IsDesignatorText(const entity_header& h) { return h.owner_index == 1; }

// Takes the current EntityCount as its number, so the caller must raise the count first. The
// owner_index of 1 is what IsDesignatorText later recognises; a null designator becomes an empty
// text.
bool AddDesignatorText(list_db* db, const char* designator, std::int32_t x, std::int32_t y, std::int32_t owner) {
  if (!db) return false;
  entity_header h{};
  h.mark = 1;
  h.grouped = 1;
  h.role = 3;
  h.owner = owner;
  h.owner_index = 1;
  h.number = g_doc.EntityCount;
  vxpl_font_description font{};
  font.lfHeight = static_cast<std::int32_t>(kDesignatorHeight);
  font.lfWeight = 100;
  font.lfCharSet = gdi::kCharSetCyrillic;
  gdi::set_face_name(font, "Redarazi");
  text t{};
  t.origin = {static_cast<double>(x), static_cast<double>(y)};
  t.dir = {0.0, 1.0}; // sine, cosine of angle 0
  t.align = 0;
  t.height = kDesignatorHeight;
  return exchange::AddText(db, h, font, t, designator ? std::string_view(designator) : std::string_view());
}

int RemoveDesignatorTexts(list_db* db) {
  if (!db) return 0;
  std::vector<std::int32_t> removed;
  std::vector<obj_handle> items;
  obj_handle cursor = db->head;
  for (obj_handle item; !vx_is_null(item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_TEXT)));) {
    const entity_header h = vxpl_get<entity_header>(item);
    if (!IsDesignatorText(h)) continue;
    removed.push_back(h.number);
    items.push_back(item);
  }
  if (removed.empty()) return 0;
  // Deletion waits until the walk above is over, so the cursor never stands on an entity being
  // deleted.
  for (obj_handle item : items) {
    entity_header h = vxpl_get<entity_header>(item);
    h.mark = 0;
    vxpl_put(item, h);
    vxpl_delete_entity(item);
    --g_doc.EntityCount;
  }
  // count_below searches by halves and needs ascending order.
  std::sort(removed.begin(), removed.end());

  cursor = db->head;
  for (obj_handle item; !vx_is_null(item = vxpl_next_entity(db, &cursor, kLiveKinds));) {
    entity_header h = vxpl_get<entity_header>(item);
    // With 4 and 9 removed, entity 6 becomes 5 and entity 10 becomes 8.
    const std::int32_t below = count_below(removed, h.number);
    if (below == 0) continue;
    h.number -= below;
    vxpl_put(item, h);
  }
  // Both files refer to entities by number and must follow the same removed list, still in the old
  // numbering.
  shift_element_records(removed);
  shift_net_ranges(removed);
  return static_cast<int>(removed.size());
}

// Each piece must have its only CR and LF as its last two bytes; a short last piece fails too. An
// empty text passes.
bool ElementListLinesWhole(std::string_view text, std::string& problem) {
  problem.clear();
  size_t line = 1;
  for (size_t at = 0; at < text.size(); at += kPriznLineBytes, ++line) {
    const std::string_view s = text.substr(at, kPriznLineBytes);
    const size_t nl = s.find('\n');
    const bool whole = s.size() == static_cast<size_t>(kPriznLineBytes) && nl == s.size() - 1 &&
                       s[s.size() - 2] == '\r' && s.find('\r') == s.size() - 2;
    if (!whole) {
      problem = "line " + std::to_string(line) + " is not 129 characters long with CR LF";
      return false;
    }
  }
  return true;
}

// Groups follow the order in which kinds first appear; within one, numbers run left to right, then
// from larger y to smaller, and ties keep list order. Two "R_" lines at x 50 and 20 become R2 and
// R1. The result is in group order, so each item carries its line index.
std::vector<NumberedElement> NumberElements(const std::vector<ElementListLine>& lines) {
  struct Entry {
    int line;
    std::string kind;
    std::int32_t x, y;
  };
  std::vector<std::string> kinds; // group g has kinds[g]
  std::vector<std::vector<Entry>> groups;
  for (size_t i = 0; i < lines.size(); ++i) {
    ElementPaths p;
    ParseElementPath(lines[i].path, p);
    const auto found = std::find(kinds.begin(), kinds.end(), p.kind);
    const size_t g = static_cast<size_t>(found - kinds.begin());
    if (found == kinds.end()) {
      kinds.push_back(p.kind);
      groups.emplace_back();
    }
    groups[g].push_back({static_cast<int>(i), p.kind, lines[i].schemeX, lines[i].schemeY});
  }
  std::vector<NumberedElement> out;
  out.reserve(lines.size());
  for (std::vector<Entry>& group : groups) {
    std::stable_sort(group.begin(), group.end(),
                     [](const Entry& a, const Entry& b) { return a.x != b.x ? a.x < b.x : a.y > b.y; });
    int n = 0;
    for (const Entry& e : group) out.push_back({e.line, designator_of(e.kind, ++n), e.x, e.y});
  }
  return out;
}

bool NumberSchemeElements(list_db* db) {
  if (!db || (g_doc.ModelFilesActive != 1 && g_doc.ModelRegime != 1)) return false;
  const std::string path = PriznPath();
  std::string text, problem;
  if (path.empty() || !psys::read_file(path, text)) return false;
  // The replacement below finds a line by multiplying its index by the line length, so one line of
  // another length would shift every later write.
  if (!ElementListLinesWhole(text, problem)) {
    ShowCoreMessage("The element list \"" + path + "\" is damaged: " + problem +
                    ". The elements were not numbered.");
    return false;
  }
  std::vector<ElementListLine> lines;
  if (!ReadElementList(lines)) return false;
  const std::vector<NumberedElement> numbered = NumberElements(lines);
  for (const NumberedElement& e : numbered)
    text.replace(static_cast<size_t>(e.line) * kPriznLineBytes + kDesignatorColumn, kDesignatorColumns,
                 designator_field(e.designator));
  // The list is committed before any text is added, so a failed write leaves the database and
  // EntityCount as they were.
  workfiles::FileReplacement out;
  if (!out.open(path)) {
    ShowCoreMessage("The element list \"" + path + "\" cannot be written. The elements were not numbered.");
    return false;
  }
  out.write(text);
  if (!out.commit()) {
    ShowCoreMessage("The element list \"" + path + "\" cannot be written. The elements were not numbered.");
    return false;
  }
  bool ok = true;
  for (const NumberedElement& e : numbered) {
    ++g_doc.EntityCount;
    // The call stands before && ok so that the remaining texts are still added after one fails.
    // Owners count from 1, line indexes from 0.
    ok = AddDesignatorText(db, e.designator.c_str(), e.x, e.y, e.line + 1) && ok;
  }
  return ok;
}

// The element number advances with every line, which gives a text the same owner as in
// NumberSchemeElements.
bool ReadBoardDesignators(list_db* db) {
  std::vector<ElementListLine> lines;
  if (!db || !ReadElementList(lines)) return false;
  bool ok = true;
  std::int32_t element = 0;
  for (const ElementListLine& l : lines) {
    ++g_doc.EntityCount;
    ok = AddDesignatorText(db, l.designator.c_str(), l.boardX, l.boardY, ++element) && ok;
  }
  return ok;
}
