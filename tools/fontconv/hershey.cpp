/*
 * Turns jhf text into lists of pen strokes and reshapes those strokes. The reader joins the file
 * into one string, cuts it into glyph records by their vertex counts and passes each record's
 * letter pairs to the decoder. The transforms take their strokes by value and return the changed
 * copy, so they can be nested freely and a stored glyph stays as it was.
 */
#include "tools/fontconv/hershey.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace fontconv {

bool decode_strokes(std::string_view text, Strokes& out) {
  out.clear();
  Stroke cur;
  // Empty strokes are not stored, so leading, doubled or trailing lifts do no harm.
  auto lift = [&] {
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '/') {
      lift();
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    // This test must come before the one for blanks below, which would refuse the space.
    if (text[i] == ' ' && text[i + 1] == 'R') {
      lift();
      i += 2;
      continue;
    }
    if (text[i] <= ' ' || text[i + 1] <= ' ') return false;
    // "MT" gives (-5, 2), as M is five letters before R and T two after it.
    cur.push_back({double(text[i] - 'R'), double(text[i + 1] - 'R')});
    i += 2;
  }
  lift();
  return true;
}

bool read_jhf(const std::string& path, std::vector<Strokes>& glyphs, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string all, line;
  // Records may run over line ends, so the lines are joined before any column is counted.
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    all += line;
  }
  glyphs.clear();
  size_t i = 0;
  while (i < all.size()) {
    if (all.size() - i < 8) {
      error = path + ": truncated glyph header";
      return false;
    }
    int n = 0;
    bool digits = false;
    for (size_t k = i + 5; k < i + 8; ++k) {
      if (std::isdigit(static_cast<unsigned char>(all[k]))) {
        n = n * 10 + (all[k] - '0');
        digits = true;
      } else if (all[k] != ' ') {
        error = path + ": bad vertex count";
        return false;
      }
    }
    // The count includes the bearings pair: 9 means 18 letters, 8 vertices and a record of 26
    // characters. A count of 1 is a glyph without strokes.
    if (!digits || n < 1 || all.size() - (i + 8) < size_t(2 * n)) {
      error = path + ": bad vertex count";
      return false;
    }
    Strokes s;
    // The first pair holds the side bearings; the vertices follow.
    if (!decode_strokes(std::string_view(all).substr(i + 10, size_t(2 * (n - 1))), s)) {
      error = path + ": bad vertex data";
      return false;
    }
    glyphs.push_back(std::move(s));
    i += 8 + size_t(2 * n);
  }
  return true;
}

Box bounds(const Strokes& s) {
  Box b;
  for (const auto& st : s)
    for (const auto& p : st) {
      if (b.empty) {
        b = {p.x, p.y, p.x, p.y, false};
        continue;
      }
      b.x0 = std::min(b.x0, p.x);
      b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x);
      b.y1 = std::max(b.y1, p.y);
    }
  return b;
}

Strokes moved(Strokes s, double dx, double dy) {
  for (auto& st : s)
    for (auto& p : st) {
      p.x += dx;
      p.y += dy;
    }
  return s;
}

Strokes mirrored(Strokes s) {
  for (auto& st : s)
    for (auto& p : st) p.x = -p.x;
  return s;
}

Strokes turned(Strokes s) {
  for (auto& st : s)
    for (auto& p : st) {
      p.x = -p.x;
      p.y = -p.y;
    }
  return s;
}

Strokes fitted(Strokes s, const Box& to) {
  Box b = bounds(s);
  if (b.empty) return s;
  double w = b.x1 - b.x0, h = b.y1 - b.y0;
  for (auto& st : s)
    for (auto& p : st) {
      // A side without extent cannot be scaled, so a vertical line goes to the middle of the box.
      p.x = w > 0 ? to.x0 + (p.x - b.x0) * (to.x1 - to.x0) / w : (to.x0 + to.x1) / 2;
      p.y = h > 0 ? to.y0 + (p.y - b.y0) * (to.y1 - to.y0) / h : (to.y0 + to.y1) / 2;
    }
  return s;
}

Strokes small_form(Strokes s) {
  constexpr double base = 9, cap = 21, xheight = 14;
  for (auto& st : s)
    for (auto& p : st) {
      // The cap line -12 becomes 9 - 21 * 14 / 21 = -5, while 9 stays 9.
      p.y = base - (base - p.y) * xheight / cap;
      p.x *= 0.85;
    }
  return s;
}

} // namespace fontconv
