/*
 * Keeps checked glyphs back to back and indexes them by character code. A load runs clear, then
 * add for each glyph, then publish last, because growing the vectors can move the words that the
 * exported record points at. Layout looks glyphs up through find.
 */
#include "companions/vantis/vantis_glyphs.h"

#include "companions/vantis/vantis.h"

namespace vantis {

void GlyphTable::clear() {
  counts_.clear();
  words_.clear();
  first_.fill(0);
  first_count_.fill(0);
}

bool GlyphTable::add(const std::vector<std::int16_t>& words) {
  const int n = static_cast<int>(words.size());
  if (n < 1 || n > kMaxGlyphWords) return false;
  int code = words[0];
  // Folds a signed byte back into range: -64 becomes 192, while -300 becomes -44 and is refused
  // below.
  if (code < 0) code += 256;
  if (code < 0 || code > 255) return false;
  int segments = 0;
  bool stroke_open = false;
  for (int i = 1; i < n;) {
    if (words[i] == kPenUp) {
      stroke_open = false;
      ++i;
      continue;
    }
    if (i + 1 >= n) return false; // half a pair
    // Only a point that follows another in the same stroke makes a segment, so four points in one
    // stroke count three.
    if (stroke_open) ++segments;
    stroke_open = true;
    i += 2;
  }
  if (segments > kMaxGlyphSegments) return false;

  const auto offset = static_cast<std::int32_t>(words_.size());
  counts_.push_back(static_cast<std::int16_t>(n));
  words_.insert(words_.end(), words.begin(), words.end());
  words_[offset] = static_cast<std::int16_t>(code);
  if (first_[code] == 0) {
    first_[code] = offset + 1;
    first_count_[code] = static_cast<std::int16_t>(n);
  }
  return true;
}

void GlyphTable::publish() {
  vantis_font.glyph_count = static_cast<std::int32_t>(counts_.size());
  vantis_font.word_count = static_cast<std::int32_t>(words_.size());
  vantis_font.counts = counts_.empty() ? nullptr : counts_.data();
  vantis_font.words = words_.empty() ? nullptr : words_.data();
}

const std::int16_t* GlyphTable::find(unsigned char c, int& count) const {
  if (first_[c] == 0) return nullptr;
  count = first_count_[c];
  return words_.data() + first_[c] - 1;
}

GlyphTable& glyph_table() {
  static GlyphTable table;
  return table;
}

} // namespace vantis
