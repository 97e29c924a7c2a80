/*
 * Counts what an exchange run left out or altered, words it for the user, and undoes a reading
 * that overran its budget. A run begins the shared report, adds to it while it works, and its
 * message is taken afterwards. ReadingScope and ReadApart look at the report's budget flag once
 * the reading is over, so no other run may begin before they have looked. They also put
 * g_doc.EntityCount back when entities are withdrawn or held apart.
 */
#include "editor/exchange/ExchangeReport.h"

#include <algorithm>

#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

namespace exchange {

void Report::begin(bool reading) {
  reading_ = reading;
  active_ = true;
  leftOut_.clear();
  altered_.clear();
  stopReason_.clear();
  budget_ = ReadBudget();
  overBudget_ = false;
}

void Report::Tally::add(std::string_view kind, std::uint64_t n) {
  if (const auto it = index.find(kind); it != index.end()) {
    kinds[it->second].second += n;
    return;
  }
  // The size before the append is the position the new entry will get, so these two lines must
  // keep their order.
  index.emplace(std::string(kind), kinds.size());
  kinds.emplace_back(std::string(kind), n);
}

std::uint64_t Report::Tally::count(std::string_view kind) const {
  const auto it = index.find(kind);
  return it == index.end() ? 0 : kinds[it->second].second;
}

namespace {

bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xD0 gives 2, while a stray continuation byte such as 0x9F
    // gives 0 and fails. C0 and C1 could only start overlong forms.
    const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A kind as the message shows it. Messages are in code page 1251, as every
// message of the editor; a name a file wrote in UTF-8 is converted first,
// so cutting it at the limit, one byte a character, never splits a
// character. Cut short, a name keeps the message a few lines whatever the
// file holds.
std::string ShownKind(std::string_view kind) {
  constexpr std::size_t kLongestKind = 80;
  const bool ascii = std::all_of(kind.begin(), kind.end(), [](char c) { return (c & 0x80) == 0; });
  std::string text = !ascii && IsUtf8(kind) ? psys::utf8_to_cp1251(kind) : std::string(kind);
  if (text.size() > kLongestKind) text = text.substr(0, kLongestKind) + "...";
  return text;
}

} // namespace

std::string Report::Tally::line(const char* heading) const {
  std::string text = heading;
  const std::size_t shown = std::min(kinds.size(), kMessageKinds);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i) text += ", ";
    text += std::to_string(kinds[i].second) + " ";
    text += ShownKind(kinds[i].first);
  }
  // This counts kinds, not occurrences: with 12 kinds, ten are named and the text ends in "and 2
  // other kinds".
  if (kinds.size() > shown) text += ", and " + std::to_string(kinds.size() - shown) + " other kinds";
  return text + ".";
}

void Report::leave(std::string_view kind, std::uint64_t n) { leftOut_.add(kind, n); }

void Report::alter(std::string_view kind, std::uint64_t n) { altered_.add(kind, n); }

void Report::stop(std::string_view reason) {
  if (stopReason_.empty()) stopReason_ = reason;
}

bool Report::take(std::uint64_t points) {
  if (stopped()) return false;
  if (!budget_.Take(1, static_cast<double>(points))) {
    overrun();
    return false;
  }
  return true;
}

bool Report::takeTextChars(std::uint64_t chars) {
  if (stopped()) return false;
  if (!budget_.TakeTextChars(static_cast<double>(chars))) {
    overrun();
    // Has to follow overrun(), which writes the general budget message over any earlier reason.
    stopReason_ = ReadBudget::TextCharMessage();
    return false;
  }
  return true;
}

void Report::overrun() {
  if (overBudget_) return;
  // Whatever stopped the reading before, the file is refused as a whole.
  stopReason_ = ReadBudget::Message();
  overBudget_ = true;
}

std::string Report::message() const {
  // Nothing of the file was kept, so nothing was left out of it either.
  if (overBudget_) return stopReason_;
  std::string text = stopReason_;
  auto add = [&](const Tally& t, const char* heading) {
    if (t.kinds.empty()) return;
    if (!text.empty()) text += "\n";
    text += t.line(heading);
  };
  add(leftOut_, reading_ ? "Not read from the file: " : "Not written to the file: ");
  add(altered_, reading_ ? "Read otherwise than the file has it: " : "Written otherwise than the drawing has it: ");
  return text;
}

Report& LastReport() {
  static Report report;
  return report;
}

ReadingScope::ReadingScope(list_db* db)
    : db_(db), head_(db ? db->head : vx_null_handle()), counter_(g_doc.EntityCount) {}

// Only a spent budget takes entities back; a reading stopped for another reason keeps what it had
// read until then.
ReadingScope::~ReadingScope() {
  if (!LastReport().overBudget()) return;
  TakeBackTo(db_, head_);
  g_doc.EntityCount = counter_;
}

ReadApart::ReadApart(const std::function<void(list_db*)>& read) {
  // With 100 entities before and 20 in the file, counter_ becomes 120 and the global count returns
  // to 100 until into() sets it to 120.
  const std::int32_t before = g_doc.EntityCount;
  db_ = vxpl_create_db();
  if (db_) read(db_);
  counter_ = g_doc.EntityCount;
  g_doc.EntityCount = before;
  // The flag belongs to the run begun last, so `read` has to begin a report of its own; otherwise
  // an earlier run's flag would decide here.
  if (db_ && LastReport().overBudget()) {
    vxpl_destroy_db(db_);
    db_ = nullptr;
  }
}

ReadApart::~ReadApart() {
  if (db_) vxpl_destroy_db(db_);
}

void ReadApart::into(list_db* to) {
  if (!db_ || !to) return;
  MoveAllItems(db_, to);
  // The count is set, not added to, so nothing else may change it between the reading and this
  // call.
  g_doc.EntityCount = counter_;
}

std::string TakeReportMessage() {
  Report& r = LastReport();
  std::string text = r.message();
  // The text is built first because begin() clears the report. begin() also makes it active, hence
  // the finish() straight after.
  r.begin(true);
  r.finish();
  return text;
}

} // namespace exchange
