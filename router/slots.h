// Point slots of the router's buffers (trace buffer, MRAK and BAD.I buffers,
// layer buffers). A slot is one (x, y) pair of 32-bit words exactly as the
// drawing files hold it: most words are floats, but the y word of an attribute
// pair carries the pen as an integer bit pattern. Keeping the raw words means
// that pattern is never turned into a float value and back.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace corbeth {

// x of an end pair; a slot whose x is this closes an item.
inline constexpr float kEndX = 99999.0f;

struct PointSlot {
  std::uint32_t xw = 0;
  std::uint32_t yw = 0;

  float x() const { return std::bit_cast<float>(xw); }
  float y() const { return std::bit_cast<float>(yw); }
  void set_x(float v) { xw = std::bit_cast<std::uint32_t>(v); }
  void set_y(float v) { yw = std::bit_cast<std::uint32_t>(v); }
  // The y word as an integer (pen word of an attribute pair).
  std::int32_t y_int() const { return static_cast<std::int32_t>(yw); }
  void set_y_int(std::int32_t v) { yw = static_cast<std::uint32_t>(v); }
  void set(float vx, float vy) { set_x(vx); set_y(vy); }
  bool is_end() const { return x() == kEndX; }
  void clear() { xw = 0; yw = 0; }
};

// A fixed buffer of N slots with its 16-bit count, addressed from 1 as the
// router counts. `at` checks the index; callers that may overrun test `full`.
template <int N>
struct SlotBuffer {
  static constexpr int kCapacity = N;
  std::int16_t n = 0;
  std::array<PointSlot, N> slot{};

  PointSlot& at(int i);              // 1 <= i <= N, else RouterStop
  const PointSlot& at(int i) const;
  bool full() const { return n >= N; }
  void clear_all() { n = 0; slot.fill(PointSlot{}); }
  // Appends one pair; false (nothing changed) when the buffer is full.
  bool push(float x, float y) {
    if (n >= N) return false;
    slot[static_cast<std::size_t>(n)].set(x, y);
    ++n;
    return true;
  }
  bool push_raw(const PointSlot& s) {
    if (n >= N) return false;
    slot[static_cast<std::size_t>(n)] = s;
    ++n;
    return true;
  }
};

[[noreturn]] void slot_index_fault(int index, int capacity);

template <int N>
PointSlot& SlotBuffer<N>::at(int i) {
  if (i < 1 || i > N) slot_index_fault(i, N);
  return slot[static_cast<std::size_t>(i - 1)];
}
template <int N>
const PointSlot& SlotBuffer<N>::at(int i) const {
  if (i < 1 || i > N) slot_index_fault(i, N);
  return slot[static_cast<std::size_t>(i - 1)];
}

} // namespace corbeth
