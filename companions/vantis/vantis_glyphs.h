// The loaded glyph table: checked glyphs back to back and, per byte value,
// the first glyph with that code (a code that stands twice uses the first).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vantis {

class GlyphTable {
public:
  void clear();
  // Appends one glyph's words (code, then pairs with -128 before a pair that
  // starts a stroke). Refuses, leaving the table as it was, a glyph whose
  // code is not a byte value, whose words do not make whole pairs, or that
  // exceeds 150 words or 50 segments. A negative code is the signed form of
  // a byte of the upper half.
  bool add(const std::vector<std::int16_t>& words);
  // Points the exported font record at the table.
  void publish();
  // Words of the first glyph for byte `c`, nullptr when there is none.
  const std::int16_t* find(unsigned char c, int& count) const;

private:
  std::vector<std::int16_t> counts_;
  std::vector<std::int16_t> words_;
  std::array<std::int32_t, 256> first_{}; // word offset + 1, 0 = none
  std::array<std::int16_t, 256> first_count_{};
};

GlyphTable& glyph_table();

} // namespace vantis
