#include "editor/exchange/Gerber.h"

#include <cmath>
#include <string>

#include "editor/exchange/ExchangeEntities.h"

using exchange::TextInput;
using exchange::TextOutput;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMicrometresPerMil = 25.4;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsWordLetter(int c) { return c == 'G' || c == 'M' || c == 'D' || c == 'X' || c == 'Y' || c == 'R'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Skips the rest of a block; 1 when its '*' came, 0 at the end of input.
int SkipBlock(TextInput& in) {
  for (int c = in.get(); c != EOF; c = in.get())
    if (c == '*') return 1;
  return 0;
}

// A number's characters: a word is read for every coordinate.
using NumberChars = exchange::NumberChars<40>;

// Digits and minus signs, blanks skipped; the first other character is
// pushed back. False when no digit came.
bool ReadNumber(TextInput& in, NumberChars& chars) {
  bool digit = false;
  for (;;) {
    const int c = in.get();
    if (c == ' ') continue;
    if (IsDigit(c) || c == '-') {
      digit = digit || IsDigit(c);
      // The value saturates; the characters beyond a few dozen change nothing.
      if (chars.size() < 40) chars.push_back(static_cast<char>(c));
      else if (IsDigit(c) && IsDigit(chars.back())) chars.back() = '9';
      continue;
    }
    in.unget(c);
    return digit;
  }
}

// The pen of a drawn path from the size of its aperture, in inches.
std::int32_t PenOfAperture(float size) {
  struct Entry {
    double size;
    std::int32_t pen;
  };
  static const Entry kOrder[] = {{0.012, 0}, {0.025, 2}, {0.039, 4}, {0.011, 3}, {0.055, 1}};
  for (const Entry& e : kOrder)
    if (std::fabs(static_cast<double>(size) - e.size) < 0.001) return e.pen;
  return 0;
}

} // namespace

int ReadGerberBlock(TextInput& in, GerberBlock& block, bool& gSeen) {
  block.words.clear();
  NumberChars chars;
  for (;;) {
    const int c = in.get();
    if (c == EOF) return 0;
    if (c == '*') return 1;
    if (IsWordLetter(c) || IsDigit(c) || c == '-') {
      chars.clear();
      char letter = 0;
      if (IsWordLetter(c)) letter = static_cast<char>(c);
      else chars.push_back(static_cast<char>(c));
      const bool digit = ReadNumber(in, chars) || IsDigit(c);
      if (letter && !digit) {
        // A word letter without a number spoils the whole block.
        block.words.clear();
        return SkipBlock(in);
      }
      const std::int32_t value = exchange::ParseInt(chars);
      block.words.push_back(GerberWord{letter, value});
      if (letter == 'G' && value == 54) gSeen = true;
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

void AddGerberFlash(list_db* db, cpoint at, std::int32_t pen, std::int32_t lineType) {
  entity_header h = exchange::NewHeader(pen, lineType, 0.0);
  h.role = 2; // contact
  h.ref1 = 1;
  exchange::AddSegment(db, h, at, at);
}

void FlashGerberAperture(list_db* db, cpoint thousandths) {
  AddGerberFlash(db, cpoint{thousandths.x * kMicrometresPerMil, thousandths.y * kMicrometresPerMil}, 5, 0);
}

// ---- reader -----------------------------------------------------------------------------------

namespace {

class GerberReader {
public:
  GerberReader(list_db* db, std::FILE* f, const float* apertures) : db_(db), in_(f), apertures_(apertures) {}

  void run() {
    GerberBlock block;
    while (ReadGerberBlock(in_, block, gSeen_) == 1)
      if (!act(block)) return;
    // Whatever was drawn up to the end of the input stays.
    endPath();
  }

private:
  // The words from the last to the first, so that a block's D code is seen
  // before its coordinates. False after M02.
  bool act(const GerberBlock& block) {
    coordinateActed_ = false;
    flashDue_ = false;
    flashDeferred_ = false;
    const auto& w = block.words;
    for (std::size_t k = w.size(); k-- > 0;) {
      switch (w[k].letter) {
      case 'R': incremental_ = true; break;
      case 'M':
        if (!gSeen_) break;
        if (w[k].value == 2) {
          endPath();
          return false;
        }
        dCode(w[k].value == 0 ? 2 : w[k].value);
        break;
      case 'D':
        if (gSeen_) dCode(w[k].value);
        break;
      case 'X':
      case 'Y':
        if (gSeen_) coordinate(block, k);
        break;
      default: break; // G54 was taken while the block was read
      }
    }
    return true;
  }

  void dCode(std::int32_t d) {
    switch (d) {
    case 1: down_ = true; break;
    case 2:
      down_ = false;
      endPath();
      break;
    case 3:
      down_ = false;
      flashDue_ = true;
      endPath();
      break;
    default:
      if (d == 0 || (d >= 4 && d < kGerberApertureCount)) aperture_ = apertures_[d];
      break;
    }
  }

  void coordinate(const GerberBlock& block, std::size_t k) {
    const bool first = !coordinateActed_;
    coordinateActed_ = true;
    if (first && down_) path_.push_back(world(position()));
    const char letter = block.words[k].letter;
    (letter == 'X' ? x_ : y_) = block.words[k].value;
    if (!flashDue_) return;
    if (first) {
      const char other = letter == 'X' ? 'Y' : 'X';
      if (k > 0 && block.words[k - 1].letter == other) {
        flashDeferred_ = true;
        return;
      }
    } else if (!flashDeferred_) {
      return;
    }
    FlashGerberAperture(db_, position());
    flashDue_ = flashDeferred_ = false;
  }

  // The current position in thousandths of an inch. Incremental mode takes
  // the first position as the origin and adds each coordinate to the
  // previous position.
  cpoint position() {
    const cpoint p{x_ + origin_.x + offset_.x, y_ + origin_.y + offset_.y};
    if (incremental_) {
      if (!originSet_) {
        origin_ = p;
        originSet_ = true;
      }
      offset_ = cpoint{p.x - origin_.x, p.y - origin_.y};
    }
    return p;
  }
  static cpoint world(cpoint thousandths) {
    return cpoint{thousandths.x * kMicrometresPerMil, thousandths.y * kMicrometresPerMil};
  }

  void endPath() {
    const std::int32_t pen = PenOfAperture(aperture_);
    if (!path_.empty()) path_.push_back(world(position()));
    if (path_.size() >= 3)
      path_.store(db_, exchange::NewHeader(pen, 0, 0.0));
    else if (path_.size() == 2)
      AddGerberSegment(db_, path_.data(), pen, 0);
    path_.clear();
  }

  list_db* db_;
  TextInput in_;
  const float* apertures_;
  bool gSeen_ = false;
  bool incremental_ = false;
  bool down_ = false;
  std::int32_t x_ = 0, y_ = 0;
  float aperture_ = 0.0f;
  exchange::PointPath path_;
  cpoint origin_{0, 0}, offset_{0, 0};
  bool originSet_ = false;
  bool coordinateActed_ = false, flashDue_ = false, flashDeferred_ = false;
};

} // namespace

int ReadGerberFile(list_db* db, std::FILE* in, const float apertures[kGerberApertureCount]) {
  if (!in || !db || !apertures) return 0;
  GerberReader(db, in, apertures).run();
  return 1;
}

// ---- writer -----------------------------------------------------------------------------------

namespace {

cpoint ToMils(cpoint p) { return cpoint{p.x / kMicrometresPerMil, p.y / kMicrometresPerMil}; }

void Xy(TextOutput& out, cpoint mils, const char* tail) {
  out.raw("X").fixed(mils.x, 0).raw("Y").fixed(mils.y, 0).lines(tail);
}

std::int32_t ApertureOfPen(std::int32_t pen) { return pen + 14 > 18 ? 18 : pen + 14; }

void PathStart(TextOutput& out, std::int32_t aperture) { out.raw("D02*G54D").integer(aperture).lines("*\n"); }

} // namespace

bool WriteGerberFile(list_db* db, std::FILE* f) {
  TextOutput out(f);
  // Selecting an aperture first lets a flash before any draw read back.
  out.lines("G54D11*\n");
  std::int32_t aperture = 11;
  std::vector<double> buf;
  exchange::ForEachPlottedItem(db, [&](std::uint8_t kind, obj_handle item) {
    if (kind != VXPL_ARC && kind != VXPL_CIRCLE && kind != VXPL_SEGMENT && kind != VXPL_POLYLINE) return;
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    buf.assign(size / sizeof(double) + 8, 0.0);
    vxpl_read_entity(item, buf.data(), size);
    const auto* h = reinterpret_cast<const entity_header*>(buf.data());
    switch (kind) {
    case VXPL_SEGMENT: {
      const auto* e = reinterpret_cast<const plot_segment*>(buf.data());
      // Flashes (pen 5) keep the aperture of the drawing around them.
      if (h->pen != 5) aperture = ApertureOfPen(h->pen);
      const cpoint a = ToMils(e->s.p1), b = ToMils(e->s.p2);
      if (a.x == b.x && a.y == b.y) {
        Xy(out, a, "D03*");
      } else {
        PathStart(out, aperture);
        Xy(out, a, "D02*");
        Xy(out, b, "D01*\n");
      }
      break;
    }
    case VXPL_POLYLINE: {
      const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
      std::uint32_t n = e->pl.n;
      const std::uint32_t room = (size - offsetof(plot_polyline, pl.p)) / sizeof(cpoint);
      if (n > room) n = room;
      aperture = ApertureOfPen(h->pen);
      if (n == 0) break;
      PathStart(out, aperture);
      Xy(out, ToMils(e->pl.p[0]), "D02*");
      // A polyline of one point is drawn as a dot.
      Xy(out, ToMils(e->pl.p[n > 1 ? 1 : 0]), "D01*");
      for (std::uint32_t i = 2; i < n; ++i) Xy(out, ToMils(e->pl.p[i]), "*");
      if (e->pl.closed != 0) Xy(out, ToMils(e->pl.p[0]), "*");
      break;
    }
    case VXPL_CIRCLE:
    case VXPL_ARC: {
      aperture = ApertureOfPen(h->pen);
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
      }
      PathStart(out, aperture);
      for (int k = 0; k <= 40; ++k) {
        cpoint p;
        ko_conv_cirpar_to_cpoint(&p, &c, start + sweep * k / 40.0);
        Xy(out, ToMils(p), k == 0 ? "D02*" : k == 1 ? "D01*" : "*");
      }
      break;
    }
    }
  });
  out.lines("D02*M02*\n");
  return out.flush();
}
