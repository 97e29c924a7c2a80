// Reading the record pairs of a drawing file (.i, .b, .I) and cutting their
// entries into items. A drawing file is a segmented record file whose records
// come in pairs: a count record (one 16-bit n) and a pair record of n entries
// (X, Y: 32 bits each). An item is its points, then the attribute pair (X the
// kind code as a float, Y the word line type x 256 + pen, then 0x00 0x01) and
// the end pair (X 99999.0, Y the width as a float).
#pragma once

#include "companions/common/record_files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rec {

struct DrawingEntry {
  std::uint32_t x = 0; // raw bits: a float, or the kind code / end mark
  std::uint32_t y = 0; // raw bits: a float, or the attribute word / width
};

// X of an end pair: 99999.0 as a 32-bit float.
constexpr std::uint32_t kDrawingEndMark = 0x47C34F80u;
inline bool is_end_pair(const DrawingEntry& e) { return e.x == kDrawingEndMark; }

class DrawingRecordReader {
public:
  int open(std::string_view name);
  // The caller's stream, positioned at the lead byte; the caller closes it.
  int attach(std::FILE* stream, std::string_view name) { return file_.attach(stream, name); }
  // The entries of the next record pair; a negative count reads as 0.
  // kEndOfData after the last pair; kRecordTooShort when the pair record holds
  // fewer entries than its count (surplus bytes of a longer one are skipped);
  // other codes as SegmentedReader gives them.
  int next(std::vector<DrawingEntry>& entries);
  int close() { return file_.close(); }
  const std::string& message() const { return file_.message(); }

private:
  SegmentedReader file_;
  std::string count_, pairs_;
};

// Cuts successive pair records into items. The entries after a record's last
// end pair are the leading points of an item that ends in a later record (a
// polyline of more than 509 points); they are carried over, so that item
// comes back whole.
class DrawingItemSplitter {
public:
  using Item = std::vector<DrawingEntry>; // points, attribute pair, end pair

  // Appends every item that ends within `entries` to `items`.
  void feed(const std::vector<DrawingEntry>& entries, std::vector<Item>& items);
  // The same items handed one by one to f(const DrawingEntry* item, size_t n)
  // without a copy of their own unless they began in an earlier record;
  // valid during the call. f returns false to stop; each then returns false
  // and forgets what it carried.
  template <class F>
  bool each(const std::vector<DrawingEntry>& entries, F&& f);
  // Entries of an item not finished yet (dropped at the end of the file).
  std::size_t pending() const { return carry_.size(); }
  void reset() { carry_.clear(); }

private:
  // A damaged file without end pairs must not make the carry grow without end.
  static constexpr std::size_t kMaxCarry = std::size_t(1) << 20;
  Item carry_;
};

template <class F>
bool DrawingItemSplitter::each(const std::vector<DrawingEntry>& entries, F&& f) {
  const DrawingEntry* e = entries.data();
  const std::size_t n = entries.size();
  std::size_t start = 0; // first entry of this record not handed over yet
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_end_pair(e[i])) {
      // As feed: the carry is dropped once it grows beyond its bound.
      if (carry_.size() + (i + 1 - start) > kMaxCarry) {
        carry_.clear();
        start = i + 1;
      }
      continue;
    }
    bool go;
    if (carry_.empty()) {
      go = f(e + start, i + 1 - start);
    } else {
      carry_.insert(carry_.end(), e + start, e + i + 1);
      go = f(carry_.data(), carry_.size());
      carry_.clear();
    }
    start = i + 1;
    if (!go) return false;
  }
  carry_.insert(carry_.end(), e + start, e + n);
  return true;
}

} // namespace rec
