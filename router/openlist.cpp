// The open list in its two forms; see openlist.h.
#include "router/openlist.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace corbeth {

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
  low_word_ = (kCosts + 63) / 64;
  nfree_ = 0;
  used_ = 0;
  if (++gen_ == 0) { // after four billion searches the stamps start again
    for (Slot& sl : slot_) sl.gen = 0;
    gen_ = 1;
  }
}

} // namespace corbeth
