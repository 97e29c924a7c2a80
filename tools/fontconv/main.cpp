// fontconv: builds the stroke font files let1.dat and let2.dat from the
// Hershey simplex glyphs and the converter's own table of letters that the
// simplex set lacks (the Cyrillic alphabet and the signs of code page 1251).
//
//   fontconv <hershey folder> <glyph table> <output folder>
//
// The table composes every glyph from Latin simplex letters, strokes drawn
// in the table itself and a few transforms; see glyphs.txt.
#include "tools/fontconv/hershey.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

using namespace fontconv;

namespace {

// The font files' own limits per glyph.
constexpr int kMaxWords = 150;
// Both limits are inclusive: a glyph is thinned only when it exceeds one of them.
constexpr int kMaxSegments = 50;
// Hershey units to glyph units: a glyph unit is 0.023 of the text width
// across and 0.031 of the height up, so these keep the letters' proportions
// and give a cap height of about one text height.
constexpr double kScaleX = 2.0, kScaleY = 1.5;
constexpr double kBaseLine = 9;
// With the scale of 2 across, the leftmost point lands at glyph x 5.
constexpr double kLeftBearing = 2.5; // Hershey units before the leftmost point

// Filled while the table is read from top to bottom, so a line can use only the pieces and glyphs
// defined above it.
struct Table {
  std::vector<Strokes> latin; // ASCII 32..127
  std::map<std::string, Strokes> pieces;
  std::map<int, Strokes> glyphs; // by code page 1251 byte
  std::map<int, bool> blank;     // codes that are glyphs without strokes
};

// Evaluates the right side of one table line by recursive descent, reading the table but not
// changing it. Operators stand before their operand and bind tighter than "+", so "move 0 2 latin
// A + piece X" moves only the A. An object serves for one expr() call, since the position is not
// reset.
class Parser {
public:
  Parser(const Table& t, std::vector<std::string> toks) : t_(t), toks_(std::move(toks)) {}

  std::optional<Strokes> expr() {
    auto r = term();
    if (!r) return r;
    while (pos_ < toks_.size() && toks_[pos_] == "+") {
      ++pos_;
      auto more = term();
      if (!more) return more;
      r->insert(r->end(), more->begin(), more->end());
    }
    // A term stops once it has its operands, so leftover tokens show up here.
    if (pos_ != toks_.size()) return fail("unexpected '" + toks_[pos_] + "'");
    return r;
  }
  const std::string& error() const { return error_; }

private:
  std::optional<Strokes> fail(const std::string& why) {
    // The first reason is kept, being the one closest to the mistake.
    if (error_.empty()) error_ = why;
    return std::nullopt;
  }
  bool next(std::string& tok) {
    if (pos_ >= toks_.size()) return false;
    tok = toks_[pos_++];
    return true;
  }
  bool number(double& v) {
    std::string tok;
    if (!next(tok)) return false;
    char* end = nullptr;
    v = std::strtod(tok.c_str(), &end);
    // The whole token must be a number; "3x" is refused.
    return end && *end == '\0';
  }
  std::optional<Strokes> term() {
    std::string op;
    if (!next(op)) return fail("missing term");
    if (op == "latin") {
      std::string c;
      if (!next(c) || c.size() != 1 || c[0] < 32 || c[0] > 126) return fail("bad latin character");
      // The source glyphs are taken to be in ASCII order from the space, so 'A' (65) is entry 33.
      size_t i = size_t(c[0] - 32);
      if (i >= t_.latin.size()) return fail("latin glyph missing from the source");
      return t_.latin[i];
    }
    if (op == "draw") {
      std::string s;
      Strokes out;
      // Tokens are split at blanks, so strokes written in the table lift the pen with "/" and
      // cannot use " R".
      if (!next(s) || !decode_strokes(s, out)) return fail("bad strokes");
      return out;
    }
    if (op == "glyph") {
      std::string h;
      if (!next(h)) return fail("missing code");
      int code = int(std::strtol(h.c_str(), nullptr, 16));
      auto it = t_.glyphs.find(code);
      if (it == t_.glyphs.end()) return fail("glyph " + h + " not defined yet");
      return it->second;
    }
    if (op == "piece") {
      std::string name;
      if (!next(name)) return fail("missing piece name");
      auto it = t_.pieces.find(name);
      if (it == t_.pieces.end()) return fail("unknown piece " + name);
      return it->second;
    }
    if (op == "small" || op == "mirror" || op == "turn") {
      // The operand is evaluated first, so "small mirror latin R" mirrors the letter and then
      // shrinks it.
      auto s = term();
      if (!s) return s;
      return op == "small" ? small_form(*s) : op == "mirror" ? mirrored(*s) : turned(*s);
    }
    if (op == "move") {
      double dx, dy;
      if (!number(dx) || !number(dy)) return fail("move needs dx dy");
      auto s = term();
      if (!s) return s;
      return moved(*s, dx, dy);
    }
    if (op == "fit") {
      Box b;
      if (!number(b.x0) || !number(b.y0) || !number(b.x1) || !number(b.y1))
        return fail("fit needs x0 y0 x1 y1");
      b.empty = false;
      auto s = term();
      if (!s) return s;
      return fitted(*s, b);
    }
    return fail("unknown operation '" + op + "'");
  }

  const Table& t_;
  std::vector<std::string> toks_;
  size_t pos_ = 0;
  std::string error_;
};

// Stops at the first bad line and reports its number; entries read before it remain in the table.
bool read_table(const std::string& path, Table& t, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ss(line);
    std::vector<std::string> toks;
    for (std::string tok; ss >> tok;) toks.push_back(tok);
    // "#" starts a comment only as the first character of a line's first token; further on it is
    // an ordinary token, as in "latin #".
    if (toks.empty() || toks[0][0] == '#') continue;
    auto where = path + ":" + std::to_string(no) + ": ";
    if (toks.size() < 3 || toks[2] != "=" || (toks[0] != "glyph" && toks[0] != "piece")) {
      error = where + "expected 'glyph HH = ...' or 'piece NAME = ...'";
      return false;
    }
    std::vector<std::string> rhs(toks.begin() + 3, toks.end());
    Strokes s;
    // "empty" counts only as the whole right side. It marks a glyph that is meant to have no
    // strokes, which main would otherwise refuse.
    bool empty = rhs.size() == 1 && rhs[0] == "empty";
    if (!empty) {
      Parser p(t, rhs);
      auto r = p.expr();
      if (!r) {
        error = where + p.error();
        return false;
      }
      s = std::move(*r);
    }
    if (toks[0] == "piece") {
      // A piece may be defined again, and later lines then see the new form; a glyph code may not.
      t.pieces[toks[1]] = s;
      continue;
    }
    char* end = nullptr;
    long code = std::strtol(toks[1].c_str(), &end, 16);
    if (!end || *end || code < 0x21 || code > 0xFF) {
      error = where + "bad code " + toks[1];
      return false;
    }
    if (t.glyphs.count(int(code))) {
      error = where + "code " + toks[1] + " defined twice";
      return false;
    }
    t.glyphs[int(code)] = s;
    t.blank[int(code)] = empty;
  }
  return true;
}

struct GPt {
  int x, y;
  bool operator==(const GPt&) const = default;
};
using GStroke = std::vector<GPt>;

// Shifts the glyph to its left bearing, turns y upwards from the base line and rounds to whole
// units. With the leftmost x at -9, the point (-9, -12) becomes (5, 32), since 31.5 rounds away
// from zero.
std::vector<GStroke> to_glyph_units(const Strokes& s) {
  Box b = bounds(s);
  std::vector<GStroke> out;
  for (const auto& st : s) {
    GStroke g;
    for (const auto& p : st) {
      GPt q{int(std::lround((p.x - b.x0 + kLeftBearing) * kScaleX)),
            int(std::lround((kBaseLine - p.y) * kScaleY))};
      // Neighbouring points that round to the same place become one. A stroke left with a single
      // point draws nothing and is dropped below.
      if (g.empty() || !(g.back() == q)) g.push_back(q);
    }
    if (g.size() >= 2) out.push_back(std::move(g));
  }
  return out;
}

// Must match what main writes: the code, two words a point and one separator between strokes. Two
// strokes of two points make 1 + 4 + 1 + 4 = 10, and a blank glyph makes 1.
int words_of(const std::vector<GStroke>& g) {
  int w = 1;
  for (size_t i = 0; i < g.size(); ++i) w += int(g[i].size()) * 2 + (i ? 1 : 0);
  return w;
}
int segments_of(const std::vector<GStroke>& g) {
  int n = 0;
  for (const auto& s : g) n += int(s.size()) - 1;
  return n;
}

// Drops every other inner point of the longest stroke until the glyph fits
// the per-glyph limits; curves lose a little smoothness, never their ends.
bool fit_limits(std::vector<GStroke>& g) {
  // Each round removes at least the second point of the longest stroke, so the loop ends. A single
  // stroke of 52 points has 51 segments; it keeps the even indexes 0 to 50 and the last point,
  // which leaves 27 points and 26 segments.
  while (words_of(g) > kMaxWords || segments_of(g) > kMaxSegments) {
    GStroke* longest = nullptr;
    for (auto& s : g)
      if (!longest || s.size() > longest->size()) longest = &s;
    // If even the longest stroke is a bare line, there is no inner point left to drop.
    if (!longest || longest->size() <= 2) return false;
    GStroke thin;
    for (size_t i = 0; i < longest->size(); ++i)
      if (i == 0 || i + 1 == longest->size() || i % 2 == 0) thin.push_back((*longest)[i]);
    *longest = thin;
  }
  return true;
}

bool printable(int code) { return code >= 0x21 && code != 0x7F && code != 0x98; }

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fontconv <hershey folder> <glyph table> <output folder>\n";
    return 2;
  }
  Table t;
  std::string error;
  std::vector<Strokes> source;
  if (!read_jhf(std::string(argv[1]) + "/futural.jhf", source, error)) {
    std::cerr << "fontconv: " << error
              << " (install the Debian package hershey-fonts-data)\n";
    return 1;
  }
  t.latin = std::move(source);
  // The Latin glyphs must be in place first, because the table's expressions are evaluated as its
  // lines are read.
  if (!read_table(argv[2], t, error)) {
    std::cerr << "fontconv: " << error << "\n";
    return 1;
  }
  // Coverage is checked before any output is opened, so an incomplete table leaves existing font
  // files untouched.
  for (int c = 0x21; c <= 0xFF; ++c)
    if (printable(c) && !t.glyphs.count(c)) {
      std::fprintf(stderr, "fontconv: no glyph for byte 0x%02X\n", c);
      return 1;
    }

  std::string dir1, dir2;
  int total = 0, count = 0;
  // Both texts grow in this one loop, in ascending code order, because a word count in let1.dat
  // belongs to the glyph at the same position in let2.dat.
  for (const auto& [code, strokes] : t.glyphs) {
    std::vector<GStroke> g;
    if (!t.blank[code]) {
      g = to_glyph_units(strokes);
      if (g.empty() || !fit_limits(g)) {
        std::fprintf(stderr, "fontconv: glyph 0x%02X is empty or cannot be simplified\n", code);
        return 1;
      }
    }
    // Counted after thinning, so that the directory agrees with the points written below.
    int words = words_of(g);
    dir2 += std::to_string(code) + "\r\n";
    for (size_t i = 0; i < g.size(); ++i) {
      // The pen lift stands only between strokes, not after the last one.
      if (i) dir2 += "-128\r\n";
      for (const auto& p : g[i]) dir2 += std::to_string(p.x) + "\r\n" + std::to_string(p.y) + "\r\n";
    }
    dir1 += std::to_string(words) + "\r\n";
    total += words;
    ++count;
  }
  // The totals head the directory but are known only after the loop, so the line is put in front
  // here.
  std::string let1 = std::to_string(count) + " " + std::to_string(total) + "\r\n" + dir1;
  std::string out = argv[3];
  for (auto [name, data] : {std::pair{"/let1.dat", &let1}, std::pair{"/let2.dat", &dir2}}) {
    std::ofstream f(out + name, std::ios::binary | std::ios::trunc);
    f << *data;
    // Flushing brings out write errors, such as a full disk, while they can still be reported.
    if (!f.flush()) {
      std::cerr << "fontconv: cannot write " << out << name << "\n";
      return 1;
    }
  }
  return 0;
}
