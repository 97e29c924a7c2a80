// What an exchange reader or writer could not carry across: the things it
// left out, counted by kind, and the reason it stopped early, if it did.
// Every reader and writer starts a fresh report; the caller shows its
// message once (a message box in the editor, standard error in plotdump).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/exchange/ReadBudget.h"
#include "objects/quorn/quorn.h"

namespace exchange {

// Coordinates beyond this many micrometres (1 km) from the origin are no
// drawing: the view's logical units are 32-bit micrometres.
constexpr double kCoordinateLimit = 1.0e9;

class Report {
public:
  // A fresh report for reading ("read") or writing ("written"); the
  // adders check range and budget only between begin and finish, so other
  // units that build entities with them are not limited.
  void begin(bool reading);
  void finish() { active_ = false; }
  bool active() const { return active_; }
  // One more (or `n` more) of a kind left out.
  void leave(std::string_view kind, std::uint64_t n = 1);
  // One more of a kind carried across otherwise than the file has it (the
  // kind says how), told apart from what was left out.
  void alter(std::string_view kind, std::uint64_t n = 1);
  // Reading ends early for this reason; the first reason stands.
  void stop(std::string_view reason);
  bool stopped() const { return !stopReason_.empty(); }
  // Takes room for an entity of `points` points; false (and the reading
  // stops) when the file's budget is spent.
  bool take(std::uint64_t points);
  // Takes room for a text's characters, as `take` does for its entity.
  bool takeTextChars(std::uint64_t chars);
  // The file asks for more than the budget in some other way (block
  // copies): the reading stops as at the budget.
  void overrun();
  // The reading stopped at the budget: the reader keeps nothing of the file,
  // and the budget's message is the only one.
  bool overBudget() const { return overBudget_; }
  // The one message for the user; empty when everything came across. It
  // names at most kMessageKinds kinds, in the order they were first met,
  // and counts the others.
  std::string message() const;
  static constexpr std::size_t kMessageKinds = 10;
  const std::vector<std::pair<std::string, std::uint64_t>>& leftOut() const { return leftOut_.kinds; }
  std::uint64_t count(std::string_view kind) const { return leftOut_.count(kind); }
  std::uint64_t altered(std::string_view kind) const { return altered_.count(kind); }

private:
  // Counts by kind in the order the kinds were first met, found through an
  // index: a file may name a hundred thousand kinds of its own.
  struct Tally {
    std::vector<std::pair<std::string, std::uint64_t>> kinds;
    std::map<std::string, std::size_t, std::less<>> index;
    void add(std::string_view kind, std::uint64_t n);
    std::uint64_t count(std::string_view kind) const;
    void clear() { kinds.clear(), index.clear(); }
    // "heading: 2 a, 1 b, and 3 other kinds."
    std::string line(const char* heading) const;
  };
  bool reading_ = true;
  bool active_ = false;
  Tally leftOut_, altered_;
  std::string stopReason_;
  ReadBudget budget_;
  bool overBudget_ = false;
};

// The report of the last reader or writer run (the editor has one thread).
Report& LastReport();

// The last report's message, once: the report is emptied, so a later
// caller never shows it again.
std::string TakeReportMessage();

// Begins the last report for one reader or writer run and finishes it when
// the run ends; the message stays for the caller.
class ReportScope {
public:
  explicit ReportScope(bool reading) { LastReport().begin(reading); }
  ~ReportScope() { LastReport().finish(); }
  ReportScope(const ReportScope&) = delete;
  ReportScope& operator=(const ReportScope&) = delete;
};

// One reading of a file into `db`: the report begins, and when the reading
// ends past the budget, everything it added to `db` is taken back and the
// entity counter is as it was.
class ReadingScope {
public:
  explicit ReadingScope(list_db* db);
  ~ReadingScope();
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;

private:
  ReportScope report_{true};
  list_db* db_;
  obj_handle head_;
  std::int32_t counter_;
};

// A file read whole into a database of its own before anything of the
// document changes (Add and Open): refused when it was past the budget. The
// entity counter stays as it was until into(), so an undo snapshot taken in
// between records the drawing as it stood before the file.
class ReadApart {
public:
  explicit ReadApart(const std::function<void(list_db*)>& read);
  ~ReadApart();
  ReadApart(const ReadApart&) = delete;
  ReadApart& operator=(const ReadApart&) = delete;
  bool refused() const { return db_ == nullptr; }
  // Nothing of the file made an entity (refused, or only kinds left out).
  bool empty() const { return !db_ || vx_handle_eq(db_->head, db_->nil); }
  // Moves what was read to the head of `to`, in order, and the counter on.
  void into(list_db* to);

private:
  list_db* db_ = nullptr;
  std::int32_t counter_ = 0;
};

// True when the point lies within the drawing's range.
inline bool InRange(double v) { return v >= -kCoordinateLimit && v <= kCoordinateLimit; }
inline bool InRange(cpoint p) { return InRange(p.x) && InRange(p.y); }

} // namespace exchange
