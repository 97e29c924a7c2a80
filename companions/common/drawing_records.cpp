#include "companions/common/drawing_records.h"

namespace rec {

int DrawingRecordReader::open(std::string_view name) { return file_.open(name); }

int DrawingRecordReader::next(std::vector<DrawingEntry>& entries) {
  entries.clear();
  // Kept from record to record: their room is made once, not per record.
  std::string& count = count_;
  std::string& pairs = pairs_;
  int rc = file_.read_record(count);
  if (rc != kOk) return rc;
  if (count.size() < 2) return kRecordTooShort;
  std::int16_t n = get_i16(count.data());
  if (n < 0) n = 0;
  rc = file_.read_record(pairs);
  if (rc == kEndOfData) return kEndOfFile; // a count without its pair record
  if (rc != kOk) return rc;
  // A read takes the entries the count names; bytes beyond them are skipped,
  // but a record holding fewer than asked for is damaged.
  if (pairs.size() < static_cast<std::size_t>(n) * 8) return kRecordTooShort;
  entries.resize(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].x = get_u32(&pairs[i * 8]);
    entries[i].y = get_u32(&pairs[i * 8 + 4]);
  }
  return kOk;
}

void DrawingItemSplitter::feed(const std::vector<DrawingEntry>& entries, std::vector<Item>& items) {
  for (const DrawingEntry& e : entries) {
    carry_.push_back(e);
    if (is_end_pair(e)) {
      items.push_back(std::move(carry_));
      carry_.clear();
    } else if (carry_.size() > kMaxCarry) {
      carry_.clear();
    }
  }
}

} // namespace rec
