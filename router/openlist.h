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

#include <algorithm>
#include <bit>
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
  // No word of nonempty_ below this one has a bit set: the search of the
  // cheapest starts here (a word that empties is passed over next time).
  mutable int low_word_ = 0;
  Slot slot_[kSlots] = {};
  std::uint32_t gen_ = 1;
  mutable int found_slot_ = -1; // slot of the last find(), -1: none

  static std::uint32_t key_of(int x, int y) {
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) << 16) |
           static_cast<std::uint16_t>(y);
  }
  static int cost_of(int lf);
  int slot_of(std::uint32_t key) const; // the cell's slot, or -1
  int claim_slot(std::uint32_t key);
  void free_slot(int s);
};

// The search calls these for nearly every cell it values: defined here so
// that they are inlined into it.
inline int OpenList::cost_of(int lf) { return std::clamp(lf / 10, 0, kCosts - 1); }

inline int OpenList::slot_of(std::uint32_t key) const {
  std::uint32_t s = (key * 2654435761u) >> 19; // 13 bits
  for (;;) {
    const Slot& sl = slot_[s];
    if (sl.gen != gen_) return -1;
    if (sl.key == key) return static_cast<int>(s);
    s = (s + 1) & (kSlots - 1);
  }
}

inline int OpenList::claim_slot(std::uint32_t key) {
  std::uint32_t s = (key * 2654435761u) >> 19;
  while (slot_[s].gen == gen_) {
    if (slot_[s].key == key) return static_cast<int>(s);
    s = (s + 1) & (kSlots - 1);
  }
  slot_[s] = Slot{key, gen_, 0, 0};
  return static_cast<int>(s);
}

inline bool OpenList::append(int lf, int x, int y) {
  if (entries_ >= kMaxOpenEntries) return false;
  ++entries_;
  if (literal_) {
    const int k = 3 * entries_;
    word_[k - 2] = static_cast<std::int16_t>(lf);
    word_[k - 1] = static_cast<std::int16_t>(x);
    word_[k] = static_cast<std::int16_t>(y);
    return true;
  }
  const int e = nfree_ > 0 ? free_[--nfree_] : ++used_;
  Entry& en = pool_[e];
  en.lf = static_cast<std::int16_t>(lf);
  en.x = static_cast<std::int16_t>(x);
  en.y = static_cast<std::int16_t>(y);
  en.next = 0;
  en.cell_next = 0;
  const int c = cost_of(lf);
  en.prev = qtail_[c];
  if (qtail_[c])
    pool_[qtail_[c]].next = static_cast<std::int16_t>(e);
  else
    qhead_[c] = static_cast<std::int16_t>(e);
  qtail_[c] = static_cast<std::int16_t>(e);
  nonempty_[c >> 6] |= std::uint64_t{1} << (c & 63);
  low_word_ = std::min(low_word_, c >> 6);
  Slot& sl = slot_[claim_slot(key_of(x, y))];
  if (sl.tail)
    pool_[sl.tail].cell_next = static_cast<std::int16_t>(e);
  else
    sl.head = static_cast<std::int16_t>(e);
  sl.tail = static_cast<std::int16_t>(e);
  return true;
}

inline int OpenList::find(int x, int y) const {
  if (literal_) {
    for (int k = 3; k <= mxopen && word_[k] != 0; k += 3)
      if (word_[k - 1] == x && word_[k] == y) return k;
    return 0;
  }
  const int s = slot_of(key_of(x, y));
  found_slot_ = s;
  return s < 0 ? 0 : slot_[s].head;
}

inline void OpenList::remove(int handle) {
  if (handle <= 0 || entries_ == 0) return;
  if (literal_) {
    const int k = handle;
    if (k < 3 || k > mxopen) return;
    // The later words move down by one entry, up to the first empty word.
    for (int j = k + 1; j <= mxopen; ++j) {
      word_[j - 3] = word_[j];
      if (word_[j] == 0) break;
    }
    const int last = 3 * entries_;
    for (int q = last - 2; q <= last; ++q) word_[q] = 0;
    --entries_;
    return;
  }
  if (handle > used_) return;
  Entry& en = pool_[handle];
  // Out of its cell's queue (find() names the head; any other is looked for).
  // The slot that find() went to is the entry's own when it heads it.
  const int f = found_slot_;
  const int s = f >= 0 && slot_[f].gen == gen_ && slot_[f].head == handle ? f : slot_of(key_of(en.x, en.y));
  if (s < 0) return;
  Slot& sl = slot_[s];
  if (sl.head == handle) {
    sl.head = en.cell_next;
    if (sl.tail == handle) sl.tail = 0;
  } else {
    int p = sl.head;
    while (p != 0 && pool_[p].cell_next != handle) p = pool_[p].cell_next;
    if (p == 0) return;
    pool_[p].cell_next = en.cell_next;
    if (sl.tail == handle) sl.tail = static_cast<std::int16_t>(p);
  }
  if (sl.head == 0) free_slot(s);
  // Out of its cost queue.
  const int c = cost_of(en.lf);
  if (en.prev)
    pool_[en.prev].next = en.next;
  else
    qhead_[c] = en.next;
  if (en.next)
    pool_[en.next].prev = en.prev;
  else
    qtail_[c] = en.prev;
  if (qhead_[c] == 0) nonempty_[c >> 6] &= ~(std::uint64_t{1} << (c & 63));
  free_[nfree_++] = static_cast<std::int16_t>(handle);
  --entries_;
}

inline bool OpenList::cheapest(int& lf, int& x, int& y) const {
  if (literal_) {
    int best = -1, best_cost = kEmptyEntry / 10;
    for (int k = 3; k <= mxopen && word_[k] != 0; k += 3)
      if (word_[k - 2] / 10 < best_cost) best = k, best_cost = word_[k - 2] / 10;
    if (best < 0) return false;
    lf = word_[best - 2], x = word_[best - 1], y = word_[best];
    return true;
  }
  for (int w = low_word_; w < (kCosts + 63) / 64; low_word_ = ++w)
    if (nonempty_[w] != 0) {
      const Entry& en = pool_[qhead_[w * 64 + std::countr_zero(nonempty_[w])]];
      lf = en.lf, x = en.x, y = en.y;
      return true;
    }
  return false;
}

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
