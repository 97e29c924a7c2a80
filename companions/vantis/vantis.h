// Vantis: the stroke font. Loads let1.dat / let2.dat once and lays out one
// character a call as straight stroke segments, scaled, slanted and rotated
// in the caller's coordinates.
//
// The editor binds the library by export number through `vantis_exports`:
//   1 _KTS   2 _XLTS   3 _YLTS   4 _font   5 alf   6 gradx
#pragma once

#include <cstdint>

#include "companions/common/exports.h"

extern "C" {

// Room of the stroke blocks: 50 segments of three entries and one spare.
constexpr int kVantisStrokeRoom = 151;

// Origin of the next character, then the loaded glyph table. The table is
// sized from the counts in the font files: `counts` holds the word count of
// each glyph, `words` the glyphs' words back to back (code, then point pairs,
// -128 before a pair that starts a new stroke).
struct VantisFont {
  float x;
  float y;
  std::int32_t glyph_count;
  std::int32_t word_count;
  const std::int16_t* counts;
  const std::int16_t* words;
};

// Values the last drawn character left in vantis_XLTS / vantis_YLTS
// (three per segment: start, end, pen lift).
extern std::int32_t vantis_KTS;
// Per segment: start x, end x, 99999.0 (pen lift).
extern float vantis_XLTS[kVantisStrokeRoom];
// Per segment: start y, end y, 0.0 beside the pen lift.
extern float vantis_YLTS[kVantisStrokeRoom];
extern VantisFont vantis_font;

// Loads the font from let1.dat and let2.dat in the current folder and puts
// the origin at (10, 30). Returns 1 when both files were read as announced
// and every glyph was accepted; 0 when a file is missing or damaged. Glyphs
// read completely and within the limits stay loaded either way; the others
// advance as blanks.
std::int32_t vantis_alf();

// Lays out `n` characters of `text` (code page 1251) from (x, y); width and
// height scale the glyphs, slant and rotation are in degrees. Leaves the
// strokes of the last character that has any in vantis_KTS / _XLTS / _YLTS
// and the origin of the character after the last in vantis_font. `mode` 0 is
// the only mode.
void vantis_gradx(std::int32_t mode, float x, float y, float width, float height, float slant,
                  float rotation, const char* text, std::int32_t n);

extern const CompanionExport vantis_exports[];
extern const std::int32_t vantis_export_count;

} // extern "C"

namespace vantis {

// Limits of one glyph: the stroke blocks hold at most 50 segments.
constexpr int kMaxGlyphWords = 150;
constexpr int kMaxGlyphSegments = 50;
// Beyond these the directory is taken as damaged rather than allocated.
constexpr int kMaxGlyphs = 4096;
constexpr std::int16_t kPenUp = -128;
constexpr float kPenLift = 99999.0f;

// Why the last load was incomplete (empty after a complete load).
const char* load_report();

} // namespace vantis
