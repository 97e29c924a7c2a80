// Finishing side of the drawing writer: crinpf and konblk turn the buffers
// into record pairs.
#include "companions/stebbon/stebbon_state.h"

namespace stebbon {
namespace {

// One record pair: the count record, then n entries of X and Y.
void write_pair(const StebbonBuffer& b, int first, int n) { writer().file.write_pair(b.x + first, b.y + first, n); }

// Writes every buffer of the open drawing, in order, through `emit`, then
// finishes the file.
template <class Emit>
std::int32_t write_buffers(Emit emit) {
  Writer& w = writer();
  if (!w.active) return w.failure ? w.failure : rec::kNotOpen;
  StebbonBuffer& b = stebbon_kkk;
  bufwr();
  const std::int32_t highest = b.highest;
  for (std::int32_t r = 1; r <= highest; ++r) {
    b.current = r;
    bufrd();
    emit(b);
  }
  return finish();
}

} // namespace
} // namespace stebbon

using namespace stebbon;

extern "C" std::int32_t stebbon_crinpf(void) {
  return write_buffers([](const StebbonBuffer& b) { write_pair(b, 0, b.count); });
}

extern "C" std::int32_t stebbon_konblk(void) {
  return write_buffers([](const StebbonBuffer& b) {
    int start = 0;
    for (int i = 0; i < b.count; ++i) {
      if (b.x[i] == kStebbonEndMark) {
        write_pair(b, start, i - start + 1);
        start = i + 1;
      }
    }
    // The leading points of an item that ends in a later buffer (a polyline
    // of more than 509 points) get a record pair of their own; the item goes
    // on in the next record pair, as crinpf writes it too.
    if (start < b.count) write_pair(b, start, b.count - start);
  });
}
