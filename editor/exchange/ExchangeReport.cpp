#include "editor/exchange/ExchangeReport.h"

namespace exchange {

void Report::begin(bool reading) {
  reading_ = reading;
  active_ = true;
  leftOut_.clear();
  stopReason_.clear();
  entities_ = points_ = 0;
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
  if (++entities_ > kEntityBudget || (points_ += points) > kPointBudget) {
    stop("The file would make more than " + std::to_string(kEntityBudget) + " entities or " +
         std::to_string(kPointBudget) + " points; the rest of it is not read.");
    return false;
  }
  return true;
}

std::uint64_t Report::count(std::string_view kind) const {
  for (const auto& [k, n] : leftOut_)
    if (k == kind) return n;
  return 0;
}

std::string Report::message() const {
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

std::string TakeReportMessage() {
  Report& r = LastReport();
  std::string text = r.message();
  r.begin(true);
  r.finish();
  return text;
}

} // namespace exchange
