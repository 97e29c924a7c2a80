// Reading Hershey glyphs in the "jhf" text form and the small stroke
// algebra the font converter composes its letters with.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fontconv {

// Hershey coordinates: x to the right, y downwards, the cap line at -12,
// the x-height at -5, the base line at 9 and the descender line at 16.
struct Pt {
  double x = 0, y = 0;
};
using Stroke = std::vector<Pt>;
using Strokes = std::vector<Stroke>;

// Reads a jhf file: one glyph after the other, each a 5-column number,
// a 3-column vertex count, the left and right bounds and the vertices as
// letter pairs relative to 'R', " R" lifting the pen. Line ends carry no
// meaning. Returns false (with a reason) on a malformed file.
bool read_jhf(const std::string& path, std::vector<Strokes>& glyphs, std::string& error);

// Decodes vertex text in the jhf letter form; '/' as well as " R" lifts the pen.
bool decode_strokes(std::string_view text, Strokes& out);

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
};
Box bounds(const Strokes& s);

Strokes moved(Strokes s, double dx, double dy);
Strokes mirrored(Strokes s);          // x := -x
Strokes turned(Strokes s);            // half turn about (0, 0)
Strokes fitted(Strokes s, const Box& to); // bounding box onto `to`
// The lower-case form of a capital: the cap height shrinks to the x-height
// and the letter narrows, the base line staying where it is.
Strokes small_form(Strokes s);

} // namespace fontconv
