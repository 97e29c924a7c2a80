// Finishing side of the drawing writer: crinpf and konblk turn the buffers
// into record pairs.
#include "companions/stebbon/stebbon_state.h"

namespace stebbon {
namespace {

// Writes every stored buffer of the open drawing, in order, then finishes
// the file. `emit(xy, n)` gets a buffer's n entries straight from the spill
// store, X and Y in turn, as the file holds them; the point buffer is left
// holding the last buffer, as reading each one back in turn would leave it.
template <class Emit>
std::int32_t write_buffers(Emit emit) {
  Writer& w = writer();
  if (!w.active) return w.failure ? w.failure : rec::kNotOpen;
  StebbonBuffer& b = stebbon_kkk;
  bufwr();
  const std::int32_t highest = b.highest;
  const Spills& s = w.spills;
  for (std::int32_t r = 1; r <= highest; ++r) {
    if (static_cast<std::size_t>(r) > s.count()) {
      emit(nullptr, 0); // never stored: written as the empty buffer it reads as
      continue;
    }
    const std::size_t from = s.starts[static_cast<std::size_t>(r - 1)];
    emit(s.entries.data() + from, static_cast<int>((s.starts[static_cast<std::size_t>(r)] - from) / 2));
  }
  if (highest >= 1) {
    b.current = highest;
    bufrd();
  }
  return finish();
}

} // namespace
} // namespace stebbon

using namespace stebbon;

extern "C" std::int32_t stebbon_crinpf(void) {
  return write_buffers([](const std::uint32_t* xy, int n) { writer().file.write_pairs(xy, n); });
}

extern "C" std::int32_t stebbon_konblk(void) {
  return write_buffers([](const std::uint32_t* xy, int n) {
    DrawingOutput& file = writer().file;
    int start = 0;
    for (int i = 0; i < n; ++i) {
      if (xy[2 * static_cast<std::size_t>(i)] == kStebbonEndMark) {
        file.write_pairs(xy + 2 * static_cast<std::size_t>(start), i - start + 1);
        start = i + 1;
      }
    }
    // The leading points of an item that ends in a later buffer (a polyline
    // of more than 509 points) get a record pair of their own; the item goes
    // on in the next record pair, as crinpf writes it too.
    if (start < n) file.write_pairs(xy + 2 * static_cast<std::size_t>(start), n - start);
  });
}
