#include "editor/exchange/ExchangeReport.h"

#include "editor/state/DocumentState.h"

namespace exchange {

void Report::begin(bool reading) {
  reading_ = reading;
  active_ = true;
  leftOut_.clear();
  stopReason_.clear();
  budget_ = ReadBudget();
  overBudget_ = false;
}

void Report::leave(std::string_view kind, std::uint64_t n) {
  for (auto& [k, count] : leftOut_)
    if (k == kind) {
      count += n;
      return;
    }
  leftOut_.emplace_back(std::string(kind), n);
}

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

std::uint64_t Report::count(std::string_view kind) const {
  for (const auto& [k, n] : leftOut_)
    if (k == kind) return n;
  return 0;
}

std::string Report::message() const {
  // Nothing of the file was kept, so nothing was left out of it either.
  if (overBudget_) return stopReason_;
  std::string text = stopReason_;
  if (!leftOut_.empty()) {
    if (!text.empty()) text += "\n";
    text += reading_ ? "Not read from the file: " : "Not written to the file: ";
    for (std::size_t i = 0; i < leftOut_.size(); ++i) {
      if (i) text += ", ";
      text += std::to_string(leftOut_[i].second) + " " + leftOut_[i].first;
    }
    text += ".";
  }
  return text;
}

Report& LastReport() {
  static Report report;
  return report;
}

ReadingScope::ReadingScope(list_db* db)
    : db_(db), head_(db ? db->head : vx_null_handle()), counter_(g_doc.EntityCount) {}

ReadingScope::~ReadingScope() {
  if (!LastReport().overBudget()) return;
  TakeBackTo(db_, head_);
  g_doc.EntityCount = counter_;
}

ReadApart::ReadApart(const std::function<void(list_db*)>& read) {
  const std::int32_t before = g_doc.EntityCount;
  db_ = vxpl_create_db();
  if (db_) read(db_);
  counter_ = g_doc.EntityCount;
  g_doc.EntityCount = before;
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
  g_doc.EntityCount = counter_;
}

std::string TakeReportMessage() {
  Report& r = LastReport();
  std::string text = r.message();
  r.begin(true);
  r.finish();
  return text;
}

} // namespace exchange
