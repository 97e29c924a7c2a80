// The open list in its two forms; see openlist.h.
#include "router/openlist.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace corbeth {

int OpenList::cost_of(int lf) { return std::clamp(lf / 10, 0, kCosts - 1); }

int OpenList::slot_of(std::uint32_t key) const {
  std::uint32_t s = (key * 2654435761u) >> 19; // 13 bits
  for (;;) {
    const Slot& sl = slot_[s];
    if (sl.gen != gen_) return -1;
    if (sl.key == key) return static_cast<int>(s);
    s = (s + 1) & (kSlots - 1);
  }
}

int OpenList::claim_slot(std::uint32_t key) {
  std::uint32_t s = (key * 2654435761u) >> 19;
  while (slot_[s].gen == gen_) {
    if (slot_[s].key == key) return static_cast<int>(s);
    s = (s + 1) & (kSlots - 1);
  }
  slot_[s] = Slot{key, gen_, 0, 0};
  return static_cast<int>(s);
}

// Linear probing without tombstones: the slots after the freed one that
// belong further up move down into the hole.
void OpenList::free_slot(int s) {
  std::uint32_t hole = static_cast<std::uint32_t>(s);
  std::uint32_t j = hole;
  for (;;) {
    j = (j + 1) & (kSlots - 1);
    if (slot_[j].gen != gen_) break;
    const std::uint32_t home = (slot_[j].key * 2654435761u) >> 19;
    // Moves when its home does not lie cyclically in (hole, j].
    const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (stays) continue;
    slot_[hole] = slot_[j];
    hole = j;
  }
  slot_[hole].gen = 0;
}

void OpenList::clear() {
  entries_ = 0;
  if (literal_) {
    std::fill(std::begin(word_), std::end(word_), std::int16_t{0});
    return;
  }
  for (int w = 0; w < (kCosts + 63) / 64; ++w) {
    for (std::uint64_t bits = nonempty_[w]; bits != 0; bits &= bits - 1) {
      const int c = w * 64 + std::countr_zero(bits);
      qhead_[c] = qtail_[c] = 0;
    }
    nonempty_[w] = 0;
  }
  nfree_ = 0;
  used_ = 0;
  if (++gen_ == 0) { // after four billion searches the stamps start again
    for (Slot& sl : slot_) sl.gen = 0;
    gen_ = 1;
  }
}

bool OpenList::append(int lf, int x, int y) {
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
  Slot& sl = slot_[claim_slot(key_of(x, y))];
  if (sl.tail)
    pool_[sl.tail].cell_next = static_cast<std::int16_t>(e);
  else
    sl.head = static_cast<std::int16_t>(e);
  sl.tail = static_cast<std::int16_t>(e);
  return true;
}

int OpenList::find(int x, int y) const {
  if (literal_) {
    for (int k = 3; k <= mxopen && word_[k] != 0; k += 3)
      if (word_[k - 1] == x && word_[k] == y) return k;
    return 0;
  }
  const int s = slot_of(key_of(x, y));
  return s < 0 ? 0 : slot_[s].head;
}

void OpenList::remove(int handle) {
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
  const int s = slot_of(key_of(en.x, en.y));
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

bool OpenList::cheapest(int& lf, int& x, int& y) const {
  if (literal_) {
    int best = -1, best_cost = kEmptyEntry / 10;
    for (int k = 3; k <= mxopen && word_[k] != 0; k += 3)
      if (word_[k - 2] / 10 < best_cost) best = k, best_cost = word_[k - 2] / 10;
    if (best < 0) return false;
    lf = word_[best - 2], x = word_[best - 1], y = word_[best];
    return true;
  }
  for (int w = 0; w < (kCosts + 63) / 64; ++w)
    if (nonempty_[w] != 0) {
      const Entry& en = pool_[qhead_[w * 64 + std::countr_zero(nonempty_[w])]];
      lf = en.lf, x = en.x, y = en.y;
      return true;
    }
  return false;
}

} // namespace corbeth
