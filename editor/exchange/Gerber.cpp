#include "editor/exchange/Gerber.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeReport.h"

using exchange::TextInput;
using exchange::TextOutput;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMicrometresPerMil = 25.4;
constexpr double kMicrometresPerInch = 25400.0;
// The longest parameter block kept; a longer one is no parameter we read,
// and of a longer aperture macro only the primitives before the cut count.
constexpr std::size_t kParameterRoom = 65536;
// No aperture is larger than this, in micrometres: no film or board is a
// metre wide, and a size beyond it is a damaged number, not a pad.
constexpr double kApertureLimit = 1.0e6;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsWordLetter(int c) {
  return c == 'G' || c == 'M' || c == 'D' || c == 'X' || c == 'Y' || c == 'R' || c == 'I' || c == 'J';
}
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Skips the rest of a block; 1 when its '*' came, 0 at the end of input.
int SkipBlock(TextInput& in) {
  for (int c = in.get(); c != EOF; c = in.get())
    if (c == '*') return 1;
  return 0;
}

// A number's characters: a word is read for every coordinate.
using NumberChars = exchange::NumberChars<40>;

// Digits and signs, blanks skipped; the first other character is pushed
// back. Returns the count of digits.
int ReadNumber(TextInput& in, NumberChars& chars) {
  int digits = 0;
  for (;;) {
    const int c = in.get();
    if (c == ' ') continue;
    if (IsDigit(c) || c == '-' || c == '+') {
      if (IsDigit(c)) ++digits;
      // The value saturates; the characters beyond a few dozen change nothing.
      if (chars.size() < 40) chars.push_back(static_cast<char>(c));
      else if (IsDigit(c) && IsDigit(chars.back())) chars.back() = '9';
      continue;
    }
    in.unget(c);
    return digits;
  }
}

// The pen of a drawn path from the size of its aperture, in inches.
std::int32_t PenOfAperture(double size) {
  struct Entry {
    double size;
    std::int32_t pen;
  };
  static const Entry kOrder[] = {{0.012, 0}, {0.025, 2}, {0.039, 4}, {0.011, 3}, {0.055, 1}};
  for (const Entry& e : kOrder)
    if (std::fabs(size - e.size) < 0.001) return e.pen;
  return 0;
}

} // namespace

int ReadGerberBlock(TextInput& in, GerberBlock& block, bool& gSeen) {
  block.words.clear();
  block.parameters.clear();
  block.isParameters = false;
  NumberChars chars;
  for (;;) {
    const int c = in.get();
    if (c == EOF) return 0;
    if (c == '*') return 1;
    if (c == '%' && block.words.empty()) {
      // A parameter block runs to the next '%', whatever '*'s it holds.
      block.isParameters = true;
      for (int d = in.get();; d = in.get()) {
        if (d == EOF) return 0;
        if (d == '%') return 1;
        if (d == '\n' || d == '\r') continue;
        if (block.parameters.size() < kParameterRoom) block.parameters.push_back(static_cast<char>(d));
      }
    }
    if (IsWordLetter(c) || IsDigit(c) || c == '-' || c == '+') {
      chars.clear();
      char letter = 0;
      if (IsWordLetter(c)) letter = static_cast<char>(c);
      else chars.push_back(static_cast<char>(c));
      const int digits = ReadNumber(in, chars) + (IsDigit(c) ? 1 : 0);
      if (letter && digits == 0) {
        // A word letter without a number spoils the whole block.
        block.words.clear();
        return SkipBlock(in);
      }
      const std::int32_t value = exchange::ParseInt(chars);
      // Up to nine digits the integer is exact; longer ones are read whole.
      const double number = digits <= 9 ? value : exchange::ParseReal(chars);
      block.words.push_back(GerberWord{letter, value, number, digits});
      if (letter == 'G' && value == 54) gSeen = true;
      // A comment: its text may hold anything, also coordinates.
      if (letter == 'G' && value == 4) return SkipBlock(in);
    } else if (IsLetter(c)) {
      // A letter of no word: the words so far stand, the rest is skipped.
      return SkipBlock(in);
    }
    // Line ends, '%' and blanks between words are skipped.
  }
}

void DefaultGerberApertures(float sizes[kGerberApertureCount]) {
  for (int i = 0; i < kGerberApertureCount; ++i) sizes[i] = 0.0f;
  sizes[14] = 0.012f;
  sizes[15] = 0.055f;
  sizes[16] = 0.025f;
  sizes[17] = 0.011f;
  sizes[18] = 0.039f;
}

// ---- builders ---------------------------------------------------------------------------------

void AddGerberSegment(list_db* db, const cpoint two[2], std::int32_t pen, std::int32_t lineType) {
  exchange::AddSegment(db, exchange::NewHeader(pen, lineType, 0.0), two[0], two[1]);
}

void AddGerberPolyline(list_db* db, const cpoint* points, std::uint32_t count, bool closed, std::int32_t pen,
                       std::int32_t lineType) {
  exchange::AddPolyline(db, exchange::NewHeader(pen, lineType, 0.0), points, count, closed);
}

void AddGerberFlash(list_db* db, cpoint at, std::int32_t pen, std::int32_t lineType, double width) {
  entity_header h = exchange::NewHeader(pen, lineType, width);
  h.role = 2; // contact
  h.ref1 = 1;
  exchange::AddSegment(db, h, at, at);
}

void FlashGerberAperture(list_db* db, cpoint thousandths) {
  AddGerberFlash(db, cpoint{thousandths.x * kMicrometresPerMil, thousandths.y * kMicrometresPerMil}, 5, 0);
}

// ---- reader -----------------------------------------------------------------------------------

namespace {

// An aperture the file defines: its shape (C, R, O, P, or M for a macro),
// its diameter (or first size) in inches, for rectangles and obrounds their
// height, and the diameter of a round hole. A macro's pad is read as the
// round contact that fits its extent: as wide as the extent's shorter side,
// centred on the extent (offset from the flash position).
struct Aperture {
  char shape = 'C';
  double inches = 0;
  double height = 0;
  double hole = 0;
  double dx = 0, dy = 0; // inches
  bool outOfRange = false; // a size not finite, negative or past the limit
  bool sized = true;       // false for a macro whose primitives give no size
};

// What a pad of each shape but the circle becomes, for the report.
const char* PadKind(char shape) {
  switch (shape) {
  case 'R': return "rectangular pads (read as round contacts as wide as their shorter side)";
  case 'O': return "obround pads (read as round contacts as wide as their shorter side)";
  case 'P': return "polygon pads (read as round contacts of their outer diameter)";
  default: return "aperture macro pads (read as round contacts as wide as their shorter side)";
  }
}

constexpr const char* kHoledPads = "pads with round holes (read as rings: circles as wide as their copper)";
constexpr const char* kZeroSize = "pads and paths of zero-size apertures (no copper; left out)";
constexpr const char* kHugeSize = "pads and paths of apertures not finite or wider than 1 m (left out)";
constexpr const char* kUnsized = "pads and paths of aperture macros of no size (no primitive read; left out)";
constexpr const char* kMacroPaths = "paths drawn with aperture macros (read as wide as the macro's shorter side)";
constexpr const char* kAfterStop = "blocks after the program stop M00 (not read)";

// The box that an aperture macro's exposed primitives cover, in the file's
// units about the flash position.
struct MacroBox {
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  bool any() const { return x1 <= x2; }
  // A point of a primitive, turned about the macro's origin by `degrees`.
  void add(double x, double y, double degrees) {
    if (degrees != 0) {
      const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
      const double rx = x * c - y * s, ry = x * s + y * c;
      x = rx, y = ry;
    }
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  }
  // A circle's box, its centre turned about the origin.
  void circle(double cx, double cy, double d, double degrees) {
    if (degrees != 0) {
      const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
      const double rx = cx * c - cy * s, ry = cx * s + cy * c;
      cx = rx, cy = ry;
    }
    const double r = std::fabs(d) / 2;
    add(cx - r, cy - r, 0);
    add(cx + r, cy + r, 0);
  }
};

// Evaluates an aperture macro for the modifiers of one aperture definition:
// arithmetic over numbers and $n variables (+, -, x or X, /, brackets),
// variable definitions, and the box of every exposed primitive.
class MacroEvaluator {
public:
  explicit MacroEvaluator(std::vector<double> modifiers) : vars_(std::move(modifiers)) {}

  // The box of the macro body (its statements, each ending in '*').
  MacroBox box(std::string_view body, bool cutShort) {
    MacroBox b;
    std::size_t from = 0;
    while (from < body.size()) {
      std::size_t star = body.find('*', from);
      // A cut block's last statement is incomplete: it does not count.
      if (star == std::string_view::npos) {
        if (cutShort) break;
        star = body.size();
      }
      statement(body.substr(from, star - from), b);
      from = star + 1;
    }
    return b;
  }

private:
  static constexpr int kDeepest = 64; // brackets within brackets

  void statement(std::string_view st, MacroBox& b) {
    while (!st.empty() && (st.front() == ' ' || st.front() == '\t')) st.remove_prefix(1);
    if (st.empty()) return;
    if (st[0] == '$') {
      // $n=expression
      st.remove_prefix(1);
      std::size_t used = 0;
      const std::int32_t n = exchange::ParseInt(st, &used);
      const std::size_t eq = st.find('=');
      if (used == 0 || eq == std::string_view::npos || n < 1 || n > kMostVariables) return;
      std::string_view e = st.substr(eq + 1);
      const double v = expression(e, 0);
      if (vars_.size() < static_cast<std::size_t>(n)) vars_.resize(n, 0.0);
      vars_[n - 1] = v;
      return;
    }
    std::vector<double> f;
    std::string_view rest = st;
    // The code: a comment's text may hold anything.
    std::size_t used = 0;
    const std::int32_t code = exchange::ParseInt(rest, &used);
    if (used == 0 || code == 0) return;
    rest.remove_prefix(used);
    while (!rest.empty() && f.size() < kMostFields) {
      if (rest[0] != ',') break;
      rest.remove_prefix(1);
      f.push_back(expression(rest, 0));
    }
    for (double v : f)
      if (!std::isfinite(v)) return;
    auto at = [&](std::size_t k) { return k < f.size() ? f[k] : 0.0; };
    const bool exposed = at(0) != 0;
    switch (code) {
    case 1: // circle: exposure, diameter, centre, rotation
      if (exposed && f.size() >= 4) b.circle(at(2), at(3), at(1), at(4));
      break;
    case 2:
    case 20: { // vector line: exposure, width, start, end, rotation
      if (!exposed || f.size() < 6) break;
      const double sx = at(2), sy = at(3), ex = at(4), ey = at(5), w = std::fabs(at(1)) / 2;
      const double len = std::hypot(ex - sx, ey - sy);
      if (!(len > 0)) break;
      const double nx = -(ey - sy) / len * w, ny = (ex - sx) / len * w;
      for (double sign : {-1.0, 1.0}) {
        b.add(sx + sign * nx, sy + sign * ny, at(6));
        b.add(ex + sign * nx, ey + sign * ny, at(6));
      }
      break;
    }
    case 21: // centre line: exposure, width, height, centre, rotation
    case 22: { // lower-left line: exposure, width, height, lower left corner, rotation
      if (!exposed || f.size() < 5) break;
      const double w = at(1), h = at(2);
      const double x0 = code == 21 ? at(3) - w / 2 : at(3), y0 = code == 21 ? at(4) - h / 2 : at(4);
      for (double x : {x0, x0 + w})
        for (double y : {y0, y0 + h}) b.add(x, y, at(5));
      break;
    }
    case 4: { // outline: exposure, n, n + 1 points, rotation
      if (!exposed || f.size() < 2) break;
      const double n = at(1);
      if (!(n >= 1) || f.size() < 2 + 2 * (static_cast<std::size_t>(n) + 1)) break;
      const std::size_t points = static_cast<std::size_t>(n) + 1;
      const double rotation = f.size() > 2 + 2 * points ? f[2 + 2 * points] : 0.0;
      for (std::size_t k = 0; k < points; ++k) b.add(f[2 + 2 * k], f[3 + 2 * k], rotation);
      break;
    }
    case 5: { // polygon: exposure, vertices, centre, diameter, rotation
      if (!exposed || f.size() < 5) break;
      const double n = at(1);
      if (!(n >= 3 && n <= 12)) break;
      const int vertices = static_cast<int>(n);
      for (int k = 0; k < vertices; ++k) {
        const double a = 2 * kPi * k / vertices;
        b.add(at(2) + at(4) / 2 * std::cos(a), at(3) + at(4) / 2 * std::sin(a), at(5));
      }
      break;
    }
    case 6: // moire: centre, outer diameter, ..., cross hair length, rotation
      if (f.size() >= 3) b.circle(at(0), at(1), std::max(std::fabs(at(2)), std::fabs(at(7))), at(8));
      break;
    case 7: // thermal: centre, outer diameter, inner, gap, rotation
      if (f.size() >= 3) b.circle(at(0), at(1), at(2), at(5));
      break;
    default: break;
    }
  }

  // expression := term {(+|-) term}; term := factor {(x|X|/) factor};
  // factor := (+|-) factor | ( expression ) | $n | number. Stops at the
  // first character that continues none of them (a ',' or the end).
  double expression(std::string_view& s, int depth) {
    double v = term(s, depth);
    for (;;) {
      skipBlanks(s);
      if (s.empty() || (s[0] != '+' && s[0] != '-')) return v;
      const char op = s[0];
      s.remove_prefix(1);
      const double t = term(s, depth);
      v = op == '+' ? v + t : v - t;
    }
  }
  double term(std::string_view& s, int depth) {
    double v = factor(s, depth);
    for (;;) {
      skipBlanks(s);
      if (s.empty() || (s[0] != 'x' && s[0] != 'X' && s[0] != '/')) return v;
      const char op = s[0];
      s.remove_prefix(1);
      const double t = factor(s, depth);
      v = op == '/' ? v / t : v * t;
    }
  }
  double factor(std::string_view& s, int depth) {
    skipBlanks(s);
    if (s.empty() || depth > kDeepest) return NAN;
    if (s[0] == '-' || s[0] == '+') {
      const bool minus = s[0] == '-';
      s.remove_prefix(1);
      const double v = factor(s, depth + 1);
      return minus ? -v : v;
    }
    if (s[0] == '(') {
      s.remove_prefix(1);
      const double v = expression(s, depth + 1);
      skipBlanks(s);
      if (!s.empty() && s[0] == ')') s.remove_prefix(1);
      return v;
    }
    std::size_t used = 0;
    if (s[0] == '$') {
      s.remove_prefix(1);
      const std::int32_t n = exchange::ParseInt(s, &used);
      s.remove_prefix(used);
      // A variable never given is 0.
      return n >= 1 && static_cast<std::size_t>(n) <= vars_.size() ? vars_[n - 1] : 0.0;
    }
    // A number: digits with one point (no exponent, whose 'e' is no operator
    // either).
    std::size_t n = 0;
    while (n < s.size() && (IsDigit(s[n]) || s[n] == '.')) ++n;
    if (n == 0) return NAN;
    const double v = exchange::ParseReal(s.substr(0, n), &used);
    s.remove_prefix(n);
    return used ? v : NAN;
  }
  static void skipBlanks(std::string_view& s) {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
  }

  static constexpr std::int32_t kMostVariables = 1000;
  static constexpr std::size_t kMostFields = 20000;
  std::vector<double> vars_;
};

class GerberReader {
public:
  GerberReader(list_db* db, std::FILE* f, const float* apertures) : db_(db), in_(f), table_(apertures) {}

  void run() {
    GerberBlock block;
    while (!report().stopped() && ReadGerberBlock(in_, block, gSeen_) == 1) {
      if (block.isParameters) {
        parameters(block.parameters, block.parameters.size() >= kParameterRoom);
        continue;
      }
      if (!act(block)) break;
    }
    // Whatever was drawn up to the end of the input stays.
    endPath();
    // The program stop ends the image as the end of the file does; what
    // a file still has after it is told.
    if (programStop_ && !report().stopped()) {
      std::uint64_t after = 0;
      bool seen = gSeen_;
      while (ReadGerberBlock(in_, block, seen) == 1) {
        const bool end = block.words.size() == 1 && block.words[0].letter == 'M' && block.words[0].value == 2;
        if (!end && (block.isParameters || !block.words.empty())) ++after;
      }
      if (after) report().leave(kAfterStop, after);
    }
    if (stepRepeat_) report().leave("step-and-repeat blocks (only the first copy is read)", stepRepeat_);
    for (const auto& [shape, n] : pads_) report().leave(PadKind(shape), n);
    if (macroPaths_) report().leave(kMacroPaths, macroPaths_);
    if (holed_) report().alter(kHoledPads, holed_);
    if (zeroSize_) report().leave(kZeroSize, zeroSize_);
    if (hugeSize_) report().leave(kHugeSize, hugeSize_);
    if (unsized_) report().leave(kUnsized, unsized_);
  }

private:
  static exchange::Report& report() { return exchange::LastReport(); }

  // ---- parameter blocks

  void parameters(const std::string& text, bool cutShort) {
    gSeen_ = true;
    // A parameter block may hold several parameters, each ending in '*'.
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t star = text.find('*', from);
      if (star == std::string::npos) star = text.size();
      std::string_view p = std::string_view(text).substr(from, star - from);
      while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
      if (p.substr(0, 2) == "AM") {
        // An aperture macro's primitives follow its name up to the '%'.
        macro(p.substr(2), star < text.size() ? std::string_view(text).substr(star + 1) : std::string_view(),
              cutShort);
        break;
      }
      parameter(p);
      from = star + 1;
    }
  }

  // AM: the macro's body is kept by name (within a budget for the file)
  // and evaluated for each aperture that uses it.
  void macro(std::string_view name, std::string_view body, bool cutShort) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    Macro& m = macros_[std::string(name)];
    m = Macro{};
    if (macroBytes_ + body.size() > kMacroBytes) return; // no size: its pads are told
    macroBytes_ += body.size();
    m.body.assign(body);
    m.cutShort = cutShort;
  }

  void parameter(std::string_view p) {
    while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
    if (p.size() < 2) return;
    const std::string_view name = p.substr(0, 2);
    const std::string_view rest = p.substr(2);
    if (name == "FS") format(rest);
    else if (name == "MO") units_ = rest.substr(0, 2) == "MM" ? 1000.0 : kMicrometresPerInch;
    else if (name == "AD") define(rest);
    else if (name == "LP") {
      if (!rest.empty() && rest[0] == 'C') report().leave("clear-polarity layers (read as dark)");
    } else if (name == "IO") {
      // The image's offset moves everything drawn after it, as in other readers.
      offset_ = cpoint{Letter(rest, 'A') * units_, Letter(rest, 'B') * units_};
    } else if (name == "IP") {
      if (rest.substr(0, 3) == "NEG") report().leave("negative images (%IPNEG; read as positive)");
    } else if (name == "KO") {
      if (!rest.empty()) report().leave("knockout areas (%KO; not cleared)");
    } else if (name == "IR" || name == "MI" || name == "SF" || name == "OF") {
      const bool none = name == "IR"   ? Letter(rest, 0) == 0
                        : name == "SF" ? Letter(rest, 'A', 1) == 1 && Letter(rest, 'B', 1) == 1
                                       : Letter(rest, 'A') == 0 && Letter(rest, 'B') == 0;
      if (!none) report().leave("image rotations, mirrors, scales and offsets (%IR, %MI, %SF, %OF; not applied)");
    } else if (name == "SR") {
      // X1Y1 is no repeat at all.
      if (rest.find_first_of("XY") != std::string_view::npos && rest != "X1Y1" && rest != "X1Y1I0J0" &&
          rest.find("X1Y1I0.0J0.0") == std::string_view::npos)
        ++stepRepeat_;
    }
    // Attributes, image and layer names, offsets and the rest change no
    // geometry we keep.
  }

  // The number after `letter` in a parameter (after its name when the
  // letter is 0), or `otherwise` when it has none.
  static double Letter(std::string_view p, char letter, double otherwise = 0) {
    std::size_t at = 0;
    if (letter) {
      at = p.find(letter);
      if (at == std::string_view::npos) return otherwise;
      ++at;
    }
    std::size_t used = 0;
    const double v = exchange::ParseReal(p.substr(at), &used);
    return used && std::isfinite(v) ? v : otherwise;
  }

  // FS: zero omission (L or T, D counting as leading), absolute or
  // incremental, then Xnm and Ynm digit counts.
  void format(std::string_view f) {
    formatSeen_ = true;
    for (std::size_t i = 0; i < f.size(); ++i) {
      const char c = f[i];
      if (c == 'T') trailing_ = true;
      else if (c == 'L' || c == 'D') trailing_ = false;
      else if (c == 'I') incremental_ = true;
      else if (c == 'A') incremental_ = false;
      else if ((c == 'X' || c == 'Y') && i + 2 < f.size() && IsDigit(f[i + 1]) && IsDigit(f[i + 2])) {
        const int whole = f[i + 1] - '0', decimals = f[i + 2] - '0';
        if (c == 'X') xWhole_ = whole, xDecimals_ = decimals;
        else yWhole_ = whole, yDecimals_ = decimals;
        i += 2;
      }
    }
  }

  // AD: D code, shape and its sizes (C,diameter; R,x X y; O,x X y;
  // P,diameter X vertices X rotation; each with an optional round hole
  // last), or a macro's name and its modifiers.
  void define(std::string_view d) {
    if (d.empty() || d[0] != 'D') return;
    d.remove_prefix(1);
    std::size_t used = 0;
    const std::int32_t code = exchange::ParseInt(d, &used);
    if (used == 0 || code < 10) return;
    d.remove_prefix(used);
    Aperture& a = apertures_[code];
    a = Aperture{};
    const std::size_t comma = d.find(',');
    std::string_view shape = d.substr(0, comma);
    while (!shape.empty() && shape.back() == ' ') shape.remove_suffix(1);
    // The modifiers, separated by 'X'.
    std::vector<double> m;
    if (comma != std::string_view::npos) {
      std::string_view rest = d.substr(comma + 1);
      while (m.size() < kMostModifiers) {
        std::size_t got = 0;
        m.push_back(exchange::ParseReal(rest, &got));
        if (got == 0) m.back() = NAN;
        const std::size_t x = rest.find('X');
        if (x == std::string_view::npos) break;
        rest.remove_prefix(x + 1);
      }
    }
    // A size is in range like a coordinate: finite, not negative, and no
    // larger than any aperture is.
    auto inches = [&](double size) {
      if (!std::isfinite(size) || size < 0 || size * units_ > kApertureLimit) a.outOfRange = true;
      return a.outOfRange ? 0.0 : size * units_ / kMicrometresPerInch;
    };
    auto at = [&](std::size_t k) { return k < m.size() ? m[k] : 0.0; };
    if (shape != "C" && shape != "R" && shape != "O" && shape != "P") {
      a.shape = 'M';
      macroSize(a, std::string(shape), m);
      return;
    }
    a.shape = shape[0];
    if (m.empty()) return;
    a.inches = inches(at(0));
    std::size_t hole = 1;
    if (a.shape == 'R' || a.shape == 'O') {
      // Without a height the shape is square.
      a.height = m.size() > 1 ? inches(at(1)) : a.inches;
      hole = 2;
    } else if (a.shape == 'P') {
      hole = 3;
    }
    if (m.size() > hole) a.hole = inches(at(hole));
  }

  // A macro aperture's pad: the box of its exposed primitives for these
  // modifiers.
  void macroSize(Aperture& a, const std::string& name, const std::vector<double>& modifiers) {
    const auto it = macros_.find(name);
    if (it == macros_.end() || it->second.body.empty() || macroWork_ > kMacroWork) {
      a.sized = false;
      return;
    }
    macroWork_ += it->second.body.size();
    const MacroBox box = MacroEvaluator(modifiers).box(it->second.body, it->second.cutShort);
    if (!box.any()) {
      a.sized = false;
      return;
    }
    // The macro's extent is in range like an aperture's size, its place
    // like a pad's.
    const double limit = kApertureLimit / units_;
    for (double v : {box.x1, box.y1, box.x2, box.y2})
      if (!std::isfinite(v) || std::fabs(v) > limit) a.outOfRange = true;
    if (box.x2 - box.x1 > limit || box.y2 - box.y1 > limit) a.outOfRange = true;
    if (a.outOfRange) return;
    const double toInches = units_ / kMicrometresPerInch;
    a.inches = std::min(box.x2 - box.x1, box.y2 - box.y1) * toInches;
    a.dx = (box.x1 + box.x2) / 2 * toInches;
    a.dy = (box.y1 + box.y2) / 2 * toInches;
  }

  // ---- blocks of words

  // The block's words taken together: modes first, then the aperture, then
  // the coordinates with the operation. False after M02.
  bool act(const GerberBlock& block) {
    const auto& w = block.words;
    bool haveX = false, haveY = false, haveI = false, haveJ = false;
    double x = 0, y = 0, i = 0, j = 0;
    std::int32_t operation = 0; // D01, D02 or D03 of the block, 0 for none
    std::int32_t selected = -1;  // an aperture the block selects
    auto dWord = [&](std::int32_t d) {
      if (d >= 1 && d <= 3) operation = d;
      else if (d >= 0) selected = d;
    };
    for (const GerberWord& word : w) {
      switch (word.letter) {
      case 'G': gCode(word.value); break;
      case 'R': incremental_ = true; break;
      case 'M':
        if (!gSeen_) break;
        // M00, the program stop, ends the image as M02 does; M01, the
        // optional stop, changes nothing on it.
        if (word.value == 2 || word.value == 0) {
          endPath();
          programStop_ = word.value == 0;
          return false;
        }
        if (word.value != 1) dWord(word.value);
        break;
      case 'D':
        if (word.value >= 10) gSeen_ = true;
        dWord(word.value);
        break;
      case 'X': haveX = true, x = coordinate(word, xWhole_, xDecimals_); break;
      case 'Y': haveY = true, y = coordinate(word, yWhole_, yDecimals_); break;
      case 'I': haveI = true, i = coordinate(word, xWhole_, xDecimals_); break;
      case 'J': haveJ = true, j = coordinate(word, yWhole_, yDecimals_); break;
      default: break;
      }
    }
    if (!gSeen_) return true;
    if (selected >= 0) select(selected);
    const bool moves = haveX || haveY;
    if (!moves) {
      // An operation alone acts at the current point: a draw there is a
      // dot, a flash a pad.
      if (operation == 1) {
        down_ = true;
        draw(current_, 0, 0);
      } else if (operation == 2) {
        down_ = false;
        endPath();
      } else if (operation == 3) {
        down_ = false;
        endPath();
        if (!region_) flash(current_);
      }
      return true;
    }
    cpoint to = current_;
    if (incremental_) {
      if (haveX) to.x += x;
      if (haveY) to.y += y;
    } else {
      if (haveX) to.x = x;
      if (haveY) to.y = y;
    }
    if (operation == 0) operation = down_ ? 1 : 2;
    switch (operation) {
    case 1:
      down_ = true;
      draw(to, haveI ? i : 0, haveJ ? j : 0);
      break;
    case 2:
      down_ = false;
      endPath();
      break;
    case 3:
      down_ = false;
      endPath();
      if (!region_) flash(to);
      break;
    default: break;
    }
    current_ = to;
    return true;
  }

  void gCode(std::int32_t g) {
    gSeen_ = true;
    switch (g) {
    case 1: interpolation_ = 1; break;
    case 2: interpolation_ = 2; break;
    case 3: interpolation_ = 3; break;
    case 36:
      endPath();
      region_ = true;
      break;
    case 37:
      endPath();
      region_ = false;
      break;
    case 70: units_ = kMicrometresPerInch; break;
    case 71: units_ = 1000.0; break;
    case 74: multiQuadrant_ = false; break;
    case 75: multiQuadrant_ = true; break;
    case 90: incremental_ = false; break;
    case 91: incremental_ = true; break;
    default: break;
    }
  }

  // A coordinate word in micrometres by the format statement: with trailing
  // zeros omitted the digits written are the leading ones.
  double coordinate(const GerberWord& word, int whole, int decimals) const {
    double v = word.number;
    if (!formatSeen_) return v * units_ / 1000.0; // whole thousandths of a unit
    if (trailing_ && word.digits < whole + decimals) v *= PowerOfTen(whole + decimals - word.digits);
    return v / PowerOfTen(decimals) * units_;
  }

  // A power of ten from a table: every coordinate word needs one or two.
  static double PowerOfTen(int n) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return n >= 0 && n < static_cast<int>(std::size(kPowers)) ? kPowers[n] : std::pow(10.0, n);
  }

  void select(std::int32_t d) {
    endPath();
    aperture_ = d;
  }

  // The pen of the aperture: the caller's table where it knows the D code,
  // else the file's own size; the width is the file's diameter.
  std::int32_t pen() const {
    if (aperture_ > 0 && aperture_ < kGerberApertureCount && table_[aperture_] != 0.0f)
      return PenOfAperture(table_[aperture_]);
    const auto it = apertures_.find(aperture_);
    return it == apertures_.end() ? 0 : PenOfAperture(it->second.inches);
  }
  double width() const {
    const auto it = apertures_.find(aperture_);
    return it == apertures_.end() ? 0.0 : it->second.inches * kMicrometresPerInch;
  }

  // The file's own aperture that makes no copper of ours, counted where it
  // leaves a pad or a path out: a zero size, a size out of range, a macro
  // whose primitives give none.
  std::uint64_t* noCopper(const Aperture& a) {
    if (a.outOfRange) return &hugeSize_;
    if (!a.sized) return &unsized_;
    if (!(a.inches > 0)) return &zeroSize_;
    return nullptr;
  }

  // A pad: a contact as wide as a round aperture; of other shapes the
  // widest round contact that fits, and the report counts them. A hole
  // leaves a ring: a circle as wide as the copper round it.
  void flash(cpoint at) {
    const auto it = apertures_.find(aperture_);
    if (it == apertures_.end()) {
      AddGerberFlash(db_, placed(at), 5, 0, 0.0);
      return;
    }
    const Aperture& a = it->second;
    if (std::uint64_t* none = noCopper(a)) {
      ++*none;
      return;
    }
    double inches = a.inches;
    if (a.shape == 'R' || a.shape == 'O') inches = std::min(inches, a.height);
    if (!(inches > 0)) {
      ++zeroSize_;
      return;
    }
    if (a.shape != 'C') ++pads_[a.shape];
    const cpoint centre = placed(cpoint{at.x + a.dx * kMicrometresPerInch, at.y + a.dy * kMicrometresPerInch});
    if (a.hole > 0) {
      if (a.hole >= inches) {
        ++zeroSize_;
        return;
      }
      ++holed_;
      const double copper = (inches - a.hole) / 2 * kMicrometresPerInch;
      exchange::AddCircle(db_, exchange::NewHeader(5, 0, copper), centre, (inches + a.hole) / 4 * kMicrometresPerInch);
      return;
    }
    AddGerberFlash(db_, centre, 5, 0, inches * kMicrometresPerInch);
  }

  // A position of the file where the drawing has it: moved by the image
  // offset.
  cpoint placed(cpoint p) const { return cpoint{p.x + offset_.x, p.y + offset_.y}; }

  // A draw from the current position: a straight one, or an arc about the
  // centre that I and J give.
  void draw(cpoint to, double i, double j) {
    if (path_.empty()) {
      if (skipping_) return;
      const auto it = apertures_.find(aperture_);
      if (it != apertures_.end() && !region_) {
        // A path of an aperture that makes no copper is left out whole.
        if (std::uint64_t* none = noCopper(it->second)) {
          ++*none;
          skipping_ = true;
          return;
        }
        if (it->second.shape == 'M') ++macroPaths_;
      }
      path_.push_back(placed(current_));
    }
    // A draw to where the path stands adds no point, but a path of one
    // such draw is a dot.
    const cpoint last = path_.data()[path_.size() - 1];
    const cpoint end = placed(to);
    const bool straight = interpolation_ == 1 || (i == 0 && j == 0);
    if (straight && path_.size() >= 2 && last.x == end.x && last.y == end.y) return;
    arc(to, i, j);
    // A path of more points than the whole file may make is refused as soon
    // as it gets there, before it takes the memory of all the points asked.
    if (path_.size() > exchange::kFilePointBudget) endPath();
  }

  void arc(cpoint to, double i, double j) {
    if (interpolation_ == 1) {
      path_.push_back(placed(to));
      return;
    }
    const bool clockwise = interpolation_ == 2;
    cpoint centre{current_.x + i, current_.y + j};
    if (!multiQuadrant_) centre = quadrantCentre(to, std::fabs(i), std::fabs(j), clockwise);
    const double r = std::hypot(current_.x - centre.x, current_.y - centre.y);
    const double a0 = std::atan2(current_.y - centre.y, current_.x - centre.x);
    const double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
    double sweep = a1 - a0;
    if (clockwise) {
      while (sweep > 0) sweep -= 2 * kPi;
      if (sweep == 0 && multiQuadrant_) sweep = -2 * kPi;
    } else {
      while (sweep < 0) sweep += 2 * kPi;
      if (sweep == 0 && multiQuadrant_) sweep = 2 * kPi;
    }
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(sweep)) {
      path_.push_back(placed(to));
      return;
    }
    // Chords no further from the arc than a micrometre or a ten-thousandth
    // of its radius, whichever is more, and at most 720 a turn.
    const double tolerance = std::min(std::max(1.0, 1e-4 * r), r / 2);
    double step = 2 * std::acos(1 - tolerance / r);
    step = std::max(step, 2 * kPi / 720);
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
    for (int k = 1; k < n; ++k) {
      const double a = a0 + sweep * k / n;
      path_.push_back(placed(cpoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)}));
    }
    path_.push_back(placed(to));
  }

  // Single-quadrant arcs give the centre's offsets without signs: the
  // centre is the one of the four whose arc of at most 90 degrees, in the
  // arc's sense, ends nearest the end point's radius.
  cpoint quadrantCentre(cpoint to, double i, double j, bool clockwise) const {
    cpoint best{current_.x + i, current_.y + j};
    double bestError = INFINITY;
    for (int s = 0; s < 4; ++s) {
      const cpoint c{current_.x + (s & 1 ? -i : i), current_.y + (s & 2 ? -j : j)};
      const double r0 = std::hypot(current_.x - c.x, current_.y - c.y);
      const double r1 = std::hypot(to.x - c.x, to.y - c.y);
      double sweep = std::atan2(to.y - c.y, to.x - c.x) - std::atan2(current_.y - c.y, current_.x - c.x);
      if (clockwise) sweep = -sweep;
      while (sweep < 0) sweep += 2 * kPi;
      if (sweep > kPi / 2 + 1e-6) continue;
      if (std::fabs(r0 - r1) < bestError) {
        bestError = std::fabs(r0 - r1);
        best = c;
      }
    }
    return best;
  }

  void endPath() {
    if (path_.size() >= 2) {
      // A region's contour is an area: the editor's filled polyline, which
      // closes itself, so a contour's closing point is not kept twice.
      std::size_t n = path_.size();
      if (region_ && n >= 3 && path_.data()[n - 1].x == path_.front().x && path_.data()[n - 1].y == path_.front().y)
        --n;
      if (region_) exchange::AddPolyline(db_, exchange::NewHeader(pen(), 0, 0.0), path_.data(),
                                         static_cast<std::uint32_t>(n), true);
      else if (path_.size() >= 3) path_.store(db_, exchange::NewHeader(pen(), 0, width()));
      else exchange::AddSegment(db_, exchange::NewHeader(pen(), 0, width()), path_.data()[0], path_.data()[1]);
    }
    path_.clear();
    skipping_ = false;
  }

  list_db* db_;
  TextInput in_;
  const float* table_;
  std::map<std::int32_t, Aperture> apertures_;
  bool gSeen_ = false;
  bool formatSeen_ = false, trailing_ = false, incremental_ = false;
  int xWhole_ = 2, xDecimals_ = 3, yWhole_ = 2, yDecimals_ = 3;
  double units_ = kMicrometresPerInch;
  // Aperture macros by name: their bodies as written.
  struct Macro {
    std::string body;
    bool cutShort = false;
  };
  std::map<std::string, Macro, std::less<>> macros_;
  // The bytes of macro bodies a file may keep, and the bytes of them it may
  // have evaluated (every aperture evaluates its macro once).
  static constexpr std::size_t kMacroBytes = 4u << 20;
  static constexpr std::size_t kMacroWork = 64u << 20;
  static constexpr std::size_t kMostModifiers = 10000;
  std::size_t macroBytes_ = 0, macroWork_ = 0;
  bool programStop_ = false;
  bool skipping_ = false; // a path of no copper is being left out
  std::uint64_t holed_ = 0, zeroSize_ = 0, hugeSize_ = 0, unsized_ = 0;
  std::uint64_t stepRepeat_ = 0;
  std::map<char, std::uint64_t> pads_; // flashes of other shapes than the circle
  std::uint64_t macroPaths_ = 0;
  cpoint offset_{0, 0};
  int interpolation_ = 1;
  bool multiQuadrant_ = false;
  bool region_ = false;
  bool down_ = false;
  std::int32_t aperture_ = 0;
  cpoint current_{0, 0};
  exchange::PointPath path_;
};

} // namespace

int ReadGerberFile(list_db* db, std::FILE* in, const float apertures[kGerberApertureCount]) {
  if (!in || !db || !apertures) return 0;
  exchange::ReadingScope scope(db);
  GerberReader(db, in, apertures).run();
  return 1;
}

// ---- writer -----------------------------------------------------------------------------------

namespace {

constexpr double kMicrometresPerMm = 1000.0;
// Aperture sizes in six decimals of the unit: a nanometre in millimetres,
// finer than the drawing's micrometres. Coordinates too, as far as the
// drawing's size lets every one of them fit 31 bits: readers keep them in
// 32-bit integers and wrap a longer one round (2,147.48 mm in six
// decimals), so a larger drawing gets fewer decimals.
constexpr double kGridPerUnit = 1e6;
constexpr int kMostDecimals = 6, kFewestDecimals = 3;
constexpr long long kMostCoordinate = 2147483647;
// The format allows six integer digits at most; a drawing that reaches a
// kilometre is written in inches.
constexpr long long kMostWhole = 999999;
// D codes of the pens' own widths, as the format's first writers chose them.
constexpr std::int32_t kFirstPenAperture = 14, kLastPenAperture = 18;
constexpr std::int32_t kFirstOtherAperture = 19;

// The entity's points as the writer writes them: segment ends, polyline
// points, 41 points along a circle or arc. A zero sweep is a whole turn, as
// the editor draws such an arc.
void CurvePoints(std::uint8_t kind, const std::vector<double>& buf, std::uint32_t size, std::vector<cpoint>& pts,
                 bool& closed) {
  pts.clear();
  closed = false;
  switch (kind) {
  case VXPL_SEGMENT: {
    const auto* e = reinterpret_cast<const plot_segment*>(buf.data());
    pts = {e->s.p1, e->s.p2};
    break;
  }
  case VXPL_POLYLINE: {
    const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
    std::uint32_t n = e->pl.n;
    const std::uint32_t room = (size - offsetof(plot_polyline, pl.p)) / sizeof(cpoint);
    if (n > room) n = room;
    pts.assign(e->pl.p, e->pl.p + n);
    closed = e->pl.closed != 0;
    break;
  }
  case VXPL_CIRCLE:
  case VXPL_ARC: {
    circle c{};
    double start = 0, sweep = 2 * kPi;
    if (kind == VXPL_CIRCLE) {
      c = reinterpret_cast<const plot_circle*>(buf.data())->c;
    } else {
      const trcircle& a = reinterpret_cast<const plot_arc*>(buf.data())->arc;
      c = circle{a.centre, a.r};
      start = a.start;
      sweep = a.end - a.start;
      if (a.end < a.start) sweep += 2 * kPi;
      if (sweep == 0 || !std::isfinite(sweep)) sweep = 2 * kPi;
      sweep = std::min(sweep, 2 * kPi);
    }
    for (int k = 0; k <= 40; ++k) {
      cpoint p;
      ko_conv_cirpar_to_cpoint(&p, &c, start + sweep * k / 40.0);
      pts.push_back(p);
    }
    break;
  }
  }
}

// Integer digits the format needs for a coordinate of `whole` whole units,
// at least 3.
int WholeDigits(long long whole) {
  int digits = 3;
  for (long long limit = 1000; digits < 6 && whole >= limit; limit *= 10) ++digits;
  return digits;
}

// The width of a pen, in micrometres: the one given, else the size the
// files of the first writers had for it.
double PenWidth(std::int32_t pen, const float* penWidthsMm) {
  if (penWidthsMm && std::isfinite(penWidthsMm[pen]) && penWidthsMm[pen] > 0 &&
      penWidthsMm[pen] * kMicrometresPerMm <= exchange::kCoordinateLimit)
    return penWidthsMm[pen] * kMicrometresPerMm;
  float defaults[kGerberApertureCount];
  DefaultGerberApertures(defaults);
  if (pen <= 4) return defaults[pen + kFirstPenAperture] * kMicrometresPerInch;
  if (pen == 5) return 0.060 * kMicrometresPerInch; // a pad a contact mark fits in
  return defaults[kLastPenAperture] * kMicrometresPerInch;
}

} // namespace

bool WriteGerberFile(list_db* db, std::FILE* f, const float* penWidthsMm) {
  exchange::ReportScope scope(false);
  exchange::Report& report = exchange::LastReport();
  std::vector<double> buf;
  std::vector<cpoint> pts;
  auto read = [&](obj_handle item) -> std::uint32_t {
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    buf.assign(size / sizeof(double) + 8, 0.0);
    vxpl_read_entity(item, buf.data(), size);
    return size;
  };
  auto writable = [&](std::uint8_t kind) {
    return kind == VXPL_ARC || kind == VXPL_CIRCLE || kind == VXPL_SEGMENT || kind == VXPL_POLYLINE;
  };
  auto inRange = [&]() {
    for (const cpoint& p : pts)
      if (!exchange::InRange(p)) return false;
    return true;
  };
  // A pen outside the table reads pen 0, as everywhere in the editor.
  auto penOf = [](const entity_header& h) { return h.pen >= 0 && h.pen <= 7 ? h.pen : 0; };
  // Every entity is drawn or flashed at its own width, its pen's where it
  // has none.
  auto widthOf = [&](const entity_header& h) {
    if (std::isfinite(h.width) && h.width > 0 && h.width <= exchange::kCoordinateLimit) return h.width;
    return PenWidth(penOf(h), penWidthsMm);
  };
  // No aperture is wider than a reader takes one to be: a wider track or
  // pad is left out and told; an area needs no aperture.
  auto isRegion = [&](std::uint8_t kind) {
    return kind == VXPL_POLYLINE && reinterpret_cast<const plot_polyline*>(buf.data())->pl.closed == 1 &&
           pts.size() >= 3;
  };
  auto tooWide = [&](const entity_header& h) { return widthOf(h) > kApertureLimit; };

  // First pass: the widths used and the largest coordinate, so that the
  // header can name the apertures and the format before the body uses them.
  std::vector<std::pair<std::int32_t, double>> widths; // pen and width, in the order first used
  std::set<std::pair<std::int32_t, double>> seen;
  double largest = 0;
  exchange::ForEachPlottedItem(db, [&](std::uint8_t kind, obj_handle item) {
    if (!writable(kind)) return;
    const std::uint32_t size = read(item);
    bool closed = false;
    CurvePoints(kind, buf, size, pts, closed);
    if (!inRange()) return;
    const auto* h = reinterpret_cast<const entity_header*>(buf.data());
    if (tooWide(*h) && !isRegion(kind)) return;
    for (const cpoint& p : pts) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    if (tooWide(*h)) return;
    const std::pair<std::int32_t, double> used{penOf(*h), widthOf(*h)};
    if (seen.insert(used).second) widths.push_back(used);
  });

  const bool inches = std::llround(largest / kMicrometresPerMm * kGridPerUnit) / 1000000 > kMostWhole;
  const double unit = inches ? kMicrometresPerInch : kMicrometresPerMm;
  int decimals = kMostDecimals;
  double coordinateGrid = 1e6;
  while (decimals > kFewestDecimals && std::llround(largest / unit * coordinateGrid) > kMostCoordinate)
    --decimals, coordinateGrid /= 10;
  auto onGrid = [&](double micrometres) { // a size
    const long long n = std::llround(micrometres / unit * kGridPerUnit);
    return n == 0 ? 0LL : n; // never "-0"
  };
  auto onCoordinateGrid = [&](double micrometres) {
    const long long n = std::llround(micrometres / unit * coordinateGrid);
    return n == 0 ? 0LL : n;
  };

  // The apertures: the pens 0 to 4 at their own widths keep D14 to D18;
  // every other width on the grid gets one of its own.
  std::map<long long, std::int32_t> other;
  std::map<std::int32_t, long long> sizes; // D code to its diameter on the grid
  auto apertureOf = [&](std::int32_t pen, double width) {
    const long long size = onGrid(width);
    if (pen <= kLastPenAperture - kFirstPenAperture && size == onGrid(PenWidth(pen, penWidthsMm)))
      return kFirstPenAperture + pen;
    const auto it = other.find(size);
    return it == other.end() ? 0 : it->second;
  };
  for (const auto& [pen, width] : widths) {
    const long long size = onGrid(width);
    std::int32_t d = apertureOf(pen, width);
    if (d == 0) {
      d = kFirstOtherAperture + static_cast<std::int32_t>(other.size());
      other.emplace(size, d);
    }
    sizes.emplace(d, size);
  }

  TextOutput out(f);
  const int whole = WholeDigits(std::llround(largest / unit * coordinateGrid) / std::llround(coordinateGrid));
  out.lines(inches ? "G04 Dorvik photoplot, inches*\n" : "G04 Dorvik photoplot, millimetres*\n");
  out.raw("%FSLAX").integer(whole).integer(decimals).raw("Y").integer(whole).integer(decimals);
  out.lines(inches ? "*%\n%MOIN*%\n%LPD*%\n" : "*%\n%MOMM*%\n%LPD*%\n");
  for (const auto& [d, size] : sizes)
    out.raw("%ADD").integer(d).raw("C,").fixed(static_cast<double>(size) / kGridPerUnit, 6).lines("*%\n");
  out.lines("G01*\n");
  auto xy = [&](cpoint p, const char* tail) {
    out.raw("X").integer(onCoordinateGrid(p.x)).raw("Y").integer(onCoordinateGrid(p.y)).lines(tail);
  };
  std::int32_t aperture = -1;
  auto choose = [&](std::int32_t d) {
    if (d != aperture) out.raw("D").integer(d).lines("*\n");
    aperture = d;
  };
  std::uint64_t outOfRange = 0, tooWideCount = 0;
  exchange::ForEachPlottedItem(db, [&](std::uint8_t kind, obj_handle item) {
    if (!writable(kind)) {
      if (kind == VXPL_TEXT) report.leave("texts");
      else if (kind == VXPL_ELLIP) report.leave("ellipses");
      else if (kind == VXPL_TRELLIP) report.leave("elliptic arcs");
      return;
    }
    const std::uint32_t size = read(item);
    bool closed = false;
    CurvePoints(kind, buf, size, pts, closed);
    if (!inRange()) {
      ++outOfRange;
      return;
    }
    if (pts.empty()) return;
    const auto* h = reinterpret_cast<const entity_header*>(buf.data());
    const bool region = isRegion(kind);
    if (tooWide(*h)) {
      if (!region) {
        ++tooWideCount;
        return;
      }
    } else {
      choose(apertureOf(penOf(*h), widthOf(*h)));
    }
    // A segment whose ends meet is a pad.
    if (kind == VXPL_SEGMENT && pts[0].x == pts[1].x && pts[0].y == pts[1].y) {
      xy(pts[0], "D03*\n");
      return;
    }
    // A filled polyline is an area: a region, its contour closed.
    if (region) out.lines("G36*\n");
    xy(pts[0], "D02*\n");
    // A polyline of one point is drawn as a dot.
    if (pts.size() == 1) xy(pts[0], "D01*\n");
    for (std::size_t i = 1; i < pts.size(); ++i) xy(pts[i], "D01*\n");
    if (closed && (onCoordinateGrid(pts.back().x) != onCoordinateGrid(pts[0].x) ||
                   onCoordinateGrid(pts.back().y) != onCoordinateGrid(pts[0].y) || !region))
      xy(pts[0], "D01*\n");
    if (region) out.lines("G37*\n");
  });
  if (outOfRange) report.leave(exchange::kOutOfRange, outOfRange);
  if (tooWideCount) report.leave("tracks and pads wider than 1 m", tooWideCount);
  out.lines("M02*\n");
  return out.flush();
}
