#include "editor/exchange/Gerber.h"

#include <algorithm>
#include <cmath>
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
// The longest parameter block kept; a longer one is no parameter we read.
constexpr std::size_t kParameterRoom = 4096;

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
// its diameter (or first size) in inches, and for rectangles and obrounds
// their height.
struct Aperture {
  char shape = 'C';
  double inches = 0;
  double height = 0;
};

// What a pad of each shape but the circle becomes, for the report.
const char* PadKind(char shape) {
  switch (shape) {
  case 'R': return "rectangular pads (read as round contacts as wide as their shorter side)";
  case 'O': return "obround pads (read as round contacts as wide as their shorter side)";
  case 'P': return "polygon pads (read as round contacts of their outer diameter)";
  default: return "pads of aperture macros (read as contact marks of no width)";
  }
}

class GerberReader {
public:
  GerberReader(list_db* db, std::FILE* f, const float* apertures) : db_(db), in_(f), table_(apertures) {}

  void run() {
    GerberBlock block;
    while (!report().stopped() && ReadGerberBlock(in_, block, gSeen_) == 1) {
      if (block.isParameters) {
        parameters(block.parameters);
        continue;
      }
      if (!act(block)) break;
    }
    // Whatever was drawn up to the end of the input stays.
    endPath();
    if (stepRepeat_) report().leave("step-and-repeat blocks (only the first copy is read)", stepRepeat_);
    for (const auto& [shape, n] : pads_) report().leave(PadKind(shape), n);
    if (macroPaths_) report().leave("paths drawn with aperture macros (read with no width)", macroPaths_);
  }

private:
  static exchange::Report& report() { return exchange::LastReport(); }

  // ---- parameter blocks

  void parameters(const std::string& text) {
    gSeen_ = true;
    // A parameter block may hold several parameters, each ending in '*'.
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t star = text.find('*', from);
      if (star == std::string::npos) star = text.size();
      parameter(std::string_view(text).substr(from, star - from));
      from = star + 1;
      // An aperture macro's primitives follow its name up to the '%'.
      if (macroOpen_) break;
    }
    macroOpen_ = false;
  }

  void parameter(std::string_view p) {
    while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
    if (p.size() < 2) return;
    const std::string_view name = p.substr(0, 2);
    const std::string_view rest = p.substr(2);
    if (name == "FS") format(rest);
    else if (name == "MO") units_ = rest.substr(0, 2) == "MM" ? 1000.0 : kMicrometresPerInch;
    else if (name == "AD") define(rest);
    else if (name == "AM") {
      macroOpen_ = true;
    } else if (name == "LP") {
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

  // AD: D code, shape and its sizes (C,diameter; R,x X y; O,x X y; P,d...).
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
    const std::string_view shape = d.substr(0, comma);
    if (shape != "C" && shape != "R" && shape != "O" && shape != "P") {
      a.shape = 'M';
      return;
    }
    a.shape = shape[0];
    if (comma == std::string_view::npos) return;
    const std::string_view sizes = d.substr(comma + 1);
    auto inches = [&](double size) { return std::isfinite(size) && size > 0 ? size * units_ / kMicrometresPerInch : 0; };
    a.inches = inches(exchange::ParseReal(sizes));
    const std::size_t x = sizes.find('X');
    if (x != std::string_view::npos) a.height = inches(exchange::ParseReal(sizes.substr(x + 1)));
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
        if (word.value == 2) {
          endPath();
          return false;
        }
        dWord(word.value == 0 ? 2 : word.value);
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
      if (operation == 1) down_ = true;
      else if (operation == 2) {
        down_ = false;
        endPath();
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
    if (trailing_ && word.digits < whole + decimals) v *= std::pow(10.0, whole + decimals - word.digits);
    return v / std::pow(10.0, decimals) * units_;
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

  // A pad: a contact as wide as a round aperture; of other shapes the
  // widest round contact that fits, and the report counts them.
  void flash(cpoint at) {
    double inches = 0;
    const auto it = apertures_.find(aperture_);
    if (it != apertures_.end()) {
      const Aperture& a = it->second;
      inches = a.inches;
      if ((a.shape == 'R' || a.shape == 'O') && a.height > 0) inches = std::min(inches, a.height);
      if (a.shape != 'C') ++pads_[a.shape];
    }
    AddGerberFlash(db_, placed(at), 5, 0, inches * kMicrometresPerInch);
  }

  // A position of the file where the drawing has it: moved by the image
  // offset.
  cpoint placed(cpoint p) const { return cpoint{p.x + offset_.x, p.y + offset_.y}; }

  // A draw from the current position: a straight one, or an arc about the
  // centre that I and J give.
  void draw(cpoint to, double i, double j) {
    if (path_.empty()) {
      path_.push_back(placed(current_));
      const auto it = apertures_.find(aperture_);
      if (it != apertures_.end() && it->second.shape == 'M' && !region_) ++macroPaths_;
    }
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
  }

  list_db* db_;
  TextInput in_;
  const float* table_;
  std::map<std::int32_t, Aperture> apertures_;
  bool gSeen_ = false;
  bool formatSeen_ = false, trailing_ = false, incremental_ = false;
  int xWhole_ = 2, xDecimals_ = 3, yWhole_ = 2, yDecimals_ = 3;
  double units_ = kMicrometresPerInch;
  bool macroOpen_ = false;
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
// Six decimals of the unit: a nanometre in millimetres, finer than the
// drawing's micrometres.
constexpr double kGridPerUnit = 1e6;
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
    const std::pair<std::int32_t, double> used{penOf(*h), widthOf(*h)};
    if (seen.insert(used).second) widths.push_back(used);
    for (const cpoint& p : pts) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
  });

  const bool inches = std::llround(largest / kMicrometresPerMm * kGridPerUnit) / 1000000 > kMostWhole;
  const double unit = inches ? kMicrometresPerInch : kMicrometresPerMm;
  auto onGrid = [&](double micrometres) {
    const long long n = std::llround(micrometres / unit * kGridPerUnit);
    return n == 0 ? 0LL : n; // never "-0"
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
  const int whole = WholeDigits(onGrid(largest) / 1000000);
  out.lines(inches ? "G04 Dorvik photoplot, inches*\n" : "G04 Dorvik photoplot, millimetres*\n");
  out.raw("%FSLAX").integer(whole).raw("6Y").integer(whole).lines(inches ? "6*%\n%MOIN*%\n%LPD*%\n"
                                                                         : "6*%\n%MOMM*%\n%LPD*%\n");
  for (const auto& [d, size] : sizes)
    out.raw("%ADD").integer(d).raw("C,").fixed(static_cast<double>(size) / kGridPerUnit, 6).lines("*%\n");
  out.lines("G01*\n");
  auto xy = [&](cpoint p, const char* tail) { out.raw("X").integer(onGrid(p.x)).raw("Y").integer(onGrid(p.y)).lines(tail); };
  std::int32_t aperture = -1;
  auto choose = [&](std::int32_t d) {
    if (d != aperture) out.raw("D").integer(d).lines("*\n");
    aperture = d;
  };
  std::uint64_t outOfRange = 0;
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
    choose(apertureOf(penOf(*h), widthOf(*h)));
    // A segment whose ends meet is a pad.
    if (kind == VXPL_SEGMENT && pts[0].x == pts[1].x && pts[0].y == pts[1].y) {
      xy(pts[0], "D03*\n");
      return;
    }
    // A filled polyline is an area: a region, its contour closed.
    const bool region = kind == VXPL_POLYLINE && reinterpret_cast<const plot_polyline*>(buf.data())->pl.closed == 1 &&
                        pts.size() >= 3;
    if (region) out.lines("G36*\n");
    xy(pts[0], "D02*\n");
    // A polyline of one point is drawn as a dot.
    if (pts.size() == 1) xy(pts[0], "D01*\n");
    for (std::size_t i = 1; i < pts.size(); ++i) xy(pts[i], "D01*\n");
    if (closed && (onGrid(pts.back().x) != onGrid(pts[0].x) || onGrid(pts.back().y) != onGrid(pts[0].y) || !region))
      xy(pts[0], "D01*\n");
    if (region) out.lines("G37*\n");
  });
  if (outOfRange) report.leave(exchange::kOutOfRange, outOfRange);
  out.lines("M02*\n");
  return out.flush();
}
