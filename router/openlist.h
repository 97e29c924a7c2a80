// opnlst, the open list of the wave search: entries (LF, x, y) kept in the
// order they were appended; a removal keeps the order of the others. The
// search asks three things of it: the earliest entry of a cell, the earliest
// of the cheapest entries (cost LF / 10), and every entry at a restart.
//
// Two forms give the same answers. The literal form is the historical array
// of 16-bit words, scanned from the start for every question; it stays as the
// reference that the tests compare against. The indexed form, the default,
// answers each question without a scan: every cell's entries in a small hash
// table (a queue per cell, in append order), and one queue per cost with a
// bitmap of the costs that hold entries, so the earliest of the cheapest is
// the head of the lowest non-empty queue.
#pragma once

#include <cstdint>

namespace corbeth {

inline constexpr int mxopen = 10000;          // open-list words, and the step budget
inline constexpr int kMaxOpenEntries = mxopen / 3; // 3333 entries of three words
inline constexpr std::int16_t kEmptyEntry = 10000; // empty hot entry or list best

class OpenList {
public:
  // Hot entry and list best: kept by the search itself; value 10000 means
  // empty, and an empty one keeps its last coordinates.
  std::int16_t hot_v = kEmptyEntry, hot_x = 0, hot_y = 0;
  std::int16_t best_v = kEmptyEntry, best_x = 0, best_y = 0;

  // Chooses the form; the list must be cleared afterwards.
  void set_literal(bool literal) { literal_ = literal; }
  bool literal() const { return literal_; }

  void clear();
  // Appends an entry; false (nothing changed) when 3333 entries are held.
  bool append(int lf, int x, int y);
  // The earliest entry of cell (x, y): a handle above 0, or 0 when none.
  int find(int x, int y) const;
  // Removes the entry of a handle that find() returned, list unchanged since.
  void remove(int handle);
  // The earliest of the entries of least cost; false when the list is empty.
  bool cheapest(int& lf, int& x, int& y) const;
  bool empty() const { return entries_ == 0; }
  int entries() const { return entries_; }
  // Calls f(x, y) for every entry (in no particular order).
  template <typename F>
  void each(F f) const;

  // The literal form's words (1-based; word 0 unused), for tests.
  const std::int16_t* words() const { return word_; }

private:
  // ---- literal form ----
  bool literal_ = false;
  std::int16_t word_[mxopen + 1] = {};
  int entries_ = 0;

  // ---- indexed form ----
  static constexpr int kCosts = 1000;     // LF / 10 stays below 999
  static constexpr int kSlots = 8192;     // hash slots, a power of two above 2 x 3333
  struct Entry {
    std::int16_t lf = 0, x = 0, y = 0;
    std::int16_t prev = 0, next = 0; // neighbours in the cost queue (0: none)
    std::int16_t cell_next = 0;      // next entry of the same cell
  };
  struct Slot {
    std::uint32_t key = 0;
    std::uint32_t gen = 0; // in use when equal to gen_
    std::int16_t head = 0, tail = 0;
  };
  Entry pool_[kMaxOpenEntries + 1] = {}; // entry 0 unused: 0 is "none"
  std::int16_t free_[kMaxOpenEntries] = {};
  int nfree_ = 0, used_ = 0; // free stack and high-water mark of the pool
  std::int16_t qhead_[kCosts] = {}, qtail_[kCosts] = {};
  std::uint64_t nonempty_[(kCosts + 63) / 64] = {};
  Slot slot_[kSlots] = {};
  std::uint32_t gen_ = 1;

  static std::uint32_t key_of(int x, int y) {
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) << 16) |
           static_cast<std::uint16_t>(y);
  }
  static int cost_of(int lf);
  int slot_of(std::uint32_t key) const; // the cell's slot, or -1
  int claim_slot(std::uint32_t key);
  void free_slot(int s);
};

template <typename F>
void OpenList::each(F f) const {
  if (literal_) {
    for (int k = 3; k <= mxopen && word_[k] != 0; k += 3) f(word_[k - 1], word_[k]);
    return;
  }
  for (int c = 0; c < kCosts; ++c)
    for (int e = qhead_[c]; e != 0; e = pool_[e].next) f(pool_[e].x, pool_[e].y);
}

} // namespace corbeth
