#include "editor/exchange/Hpgl.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/PrinterWrapper.h"

using exchange::TextInput;
using exchange::TextOutput;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPlotterUnits = 2;

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Plotter steps are nearly always whole numbers, whose product by 25 a
// double holds exactly: that is what the library's wider product rounds to,
// got without it.
double FromPlotter(double v) {
  constexpr double kExact = 4503599627370496.0 / 32; // 2^47: v * 25 stays below 2^52
  if (v == std::trunc(v) && std::fabs(v) < kExact) return v * 25.0;
  return ko_get_lunits(v, kPlotterUnits);
}
cpoint FromPlotter(double x, double y) { return {FromPlotter(x), FromPlotter(y)}; }

} // namespace

hpgl_token ReadHpglToken(hpgl_token* out, TextInput& in, double* number, bool* printerDataCut) {
  hpgl_token t{};
  int c = in.get();
  // Delimiters, and the printer's commands a driver wraps the plot in.
  for (;;) {
    if (c != EOF && pl_is_delimiter(c)) {
      c = in.get();
    } else if (c == exchange::kEscape) {
      if (!exchange::SkipPrinterEscape(in) && printerDataCut) *printerDataCut = true;
      c = in.get();
    } else if (c == '@' && exchange::SkipJobLanguageLine(in)) {
      c = in.get();
    } else {
      break;
    }
  }
  if (c == EOF) {
    t.kind = HPGL_END;
  } else if (IsLetter(c)) {
    const int d = in.get();
    if (IsLetter(d)) {
      t.kind = HPGL_MNEMONIC;
      auto upper = [](int l) { return static_cast<uint8_t>(l >= 'a' && l <= 'z' ? l - 'a' + 'A' : l); };
      t.value.letters[0] = upper(c);
      t.value.letters[1] = upper(d);
    } else {
      t.kind = HPGL_OTHER; // the character after the single letter is used up
    }
  } else if (IsDigit(c) || isch(c) != 0) {
    // Sign, digits and at most one point; a number of any length is read,
    // its value saturating.
    // In a buffer of fixed size: numbers are most of a plot file.
    exchange::NumberChars<402> digits;
    digits.assign(static_cast<char>(c));
    bool real = isch(c) == 2;
    for (;;) {
      const int d = in.get();
      if (IsDigit(d)) {
        if (digits.size() < 400) digits.push_back(static_cast<char>(d));
        else if (!real) digits.back() = '9'; // keeps the integer saturating
      } else if (d == '.' && !real) {
        real = true;
        digits.push_back('.');
      } else {
        in.unget(d);
        break;
      }
    }
    if (real) {
      t.kind = HPGL_REAL;
      const double v = exchange::ParseReal(digits);
      t.value.f = exchange::ClampToFloat(v);
      if (number) *number = v;
    } else {
      t.kind = HPGL_INTEGER;
      t.value.i = exchange::ParseInt(digits);
      // Up to nine digits the integer is exact; longer ones are read whole.
      if (number) *number = digits.size() <= 9 ? t.value.i : exchange::ParseReal(digits);
    }
  } else {
    t.kind = HPGL_OTHER;
  }
  if (out) *out = t;
  return t;
}

// ---- builders ---------------------------------------------------------------------------------

void AddHpglSegment(list_db* db, const cpoint two[2], std::int32_t pen, std::int32_t lineType) {
  // A dot (both ends equal) is drawn as a spot of 1016 micrometres.
  const bool dot = two[0].x == two[1].x && two[0].y == two[1].y;
  exchange::AddSegment(db, exchange::NewHeader(pen, lineType, dot ? 1016.0 : 0.0), two[0], two[1]);
}

void AddHpglPolyline(list_db* db, const cpoint* points, std::uint32_t count, bool closed, std::int32_t pen,
                     std::int32_t lineType) {
  exchange::AddPolyline(db, exchange::NewHeader(pen, lineType, 0.0), points, count, closed);
}

void AddHpglCircle(list_db* db, const hpgl_circ_params& c, std::int32_t pen, std::int32_t lineType) {
  if (std::isnan(c.chord)) return;
  if (c.chord < 10.0) {
    exchange::AddCircle(db, exchange::NewHeader(pen, lineType, 0.0), cpoint{c.cx, c.cy}, c.radius);
    return;
  }
  const int n = static_cast<int>(std::trunc(360.0 / c.chord + 1.0));
  if (n < 3) return;
  // Whole degrees per step, summed in single precision: the last chord
  // closes the ring and is the longer one.
  const float step = static_cast<float>((360 / n) * kPi / 180.0);
  std::vector<cpoint> ring(static_cast<size_t>(n) + 1);
  ring[0] = cpoint{c.cx + c.radius, c.cy};
  float angle = 0.0f;
  for (int k = 1; k < n; ++k) {
    angle += step;
    ring[k] = cpoint{c.cx + c.radius * std::cos(static_cast<double>(angle)),
                     c.cy + c.radius * std::sin(static_cast<double>(angle))};
  }
  ring[n] = ring[0];
  // A circle is an outline however coarse its chords: stored open (the
  // editor fills a closed polyline, the Gerber writer makes it a region).
  AddHpglPolyline(db, ring.data(), static_cast<std::uint32_t>(ring.size()), false, pen, lineType);
}

cpoint AddHpglArc(list_db* db, const hpgl_arc_params& a, std::int32_t pen, std::int32_t lineType) {
  const cpoint p{a.pen_x, a.pen_y};
  const cpoint o{a.cx, a.cy};
  const double sweep = a.sweep, chord = a.chord;
  if ((p.x == o.x && p.y == o.y) || !std::isfinite(sweep) || std::isnan(chord)) return p;
  const double dx = p.x - o.x, dy = p.y - o.y;
  const double r = std::sqrt(dx * dx + dy * dy);
  const direct fromCentre{dy / r, dx / r};
  const double a0 = ko_angle_by_direct(&fromCentre);

  if (chord >= 10.0) {
    const double m = std::fabs(std::trunc(sweep / chord));
    if (!(m <= 1e6)) return p; // millions of turns are no arc
    const double step = sweep / (m + 1.0) * kPi / 180.0;
    cpoint ends[2] = {p, p};
    double angle = a0;
    for (int i = 0; i <= static_cast<int>(m); ++i) {
      angle += step;
      ends[0] = ends[1];
      ends[1] = cpoint{o.x + r * std::cos(angle), o.y + r * std::sin(angle)};
      AddHpglSegment(db, ends, pen, lineType);
    }
    return ends[1];
  }

  direct d1;
  ko_direct_by_angle(&d1, a0 + sweep * kPi / 180.0);
  const double a1 = ko_angle_by_direct(&d1);
  // Stored arcs run counter-clockwise from start to end.
  exchange::AddArc(db, exchange::NewHeader(pen, lineType, 0.0), o, r, sweep >= 0 ? a0 : a1, sweep >= 0 ? a1 : a0);
  return cpoint{o.x + r * std::cos(a1), o.y + r * std::sin(a1)};
}

// ---- reader -----------------------------------------------------------------------------------

namespace {

// Text alignment of a label origin code; codes without an alignment of
// their own take that of code 1 (left, on the base line).
std::uint8_t AlignmentOfOrigin(std::int32_t code) {
  switch (code) {
  case 4: return 8;
  case 7: return 5;
  case 11: return 0;
  case 13: return 1;
  case 14: return 6;
  case 16: return 7;
  case 17: return 3;
  case 19: return 4;
  default: return 2;
  }
}

class HpglReader {
public:
  HpglReader(list_db* db, std::FILE* f, std::int32_t plotterMode) : db_(db), in_(f), plotterMode_(plotterMode) {}

  void run() {
    next();
    for (;;) {
      if (tok_.kind == HPGL_END || report().stopped()) {
        flush();
        // Said after the plot read up to there is kept.
        if (printerDataCut_) report().stop(exchange::kPrinterDataCut);
        break;
      }
      if (tok_.kind == HPGL_MNEMONIC)
        command();
      else
        next();
    }
  }

private:
  static exchange::Report& report() { return exchange::LastReport(); }
  void next() { ReadHpglToken(&tok_, in_, &number_, &printerDataCut_); }
  bool isNumber() const { return tok_.kind == HPGL_INTEGER || tok_.kind == HPGL_REAL; }
  double numberValue() const { return number_; }
  cpoint current() const { return FromPlotter(cx_, cy_); }

  // The path drawn since the last flush becomes an entity (in polygon mode
  // a ring of the polygon); the path then starts again at the current
  // position.
  void flush() {
    if (polygonMode_) {
      if (path_.size() >= 2) {
        polygonPoints_ += path_.size();
        if (polygonPoints_ > exchange::kFilePointBudget) report().overrun();
        else polygon_.emplace_back(path_.data(), path_.data() + path_.size());
      }
    } else if (path_.size() >= 3)
      path_.store(db_, exchange::NewHeader(pen_, lineType_, 0.0));
    else if (path_.size() == 2)
      AddHpglSegment(db_, path_.data(), pen_, lineType_);
    path_.assign(1, current());
  }

  // Up to `max` numbers (stopping at the first other token), then the rest
  // of the command's numbers up to the next mnemonic are skipped when
  // `toMnemonic`. Returns how many numbers were taken.
  int numbers(double* values, int max, bool toMnemonic) {
    int n = 0;
    while (tok_.kind != HPGL_END && tok_.kind != HPGL_MNEMONIC) {
      if (isNumber()) {
        if (n < max) values[n++] = numberValue();
        else if (!toMnemonic) break;
      } else if (!toMnemonic) {
        break;
      }
      next();
    }
    return n;
  }

  void command() {
    const char name[3] = {static_cast<char>(tok_.value.letters[0]), static_cast<char>(tok_.value.letters[1]), 0};
    const std::string_view m(name, 2);
    switch (hp_com_sort(tok_)) {
    case HPGL_CMD_PU: move(false); return;
    case HPGL_CMD_PD: move(true); return;
    case HPGL_CMD_PA:
      relative_ = false;
      move(down_);
      return;
    case HPGL_CMD_AA: arc(false); return;
    case HPGL_CMD_CI: circleCmd(); return;
    case HPGL_CMD_SP: selectPen(); return;
    case HPGL_CMD_LT: lineTypeCmd(); return;
    case HPGL_CMD_LO:
      next();
      if (tok_.kind == HPGL_MNEMONIC) {
        origin_ = 1;
      } else if (isNumber()) {
        origin_ = exchange::ClampToInt32(numberValue());
        next();
      }
      return;
    case HPGL_CMD_LB: label(); return;
    case HPGL_CMD_DI: direction(); return;
    case HPGL_CMD_SI: size(); return;
    default: break;
    }
    if (m == "IN" || m == "DF") {
      resetCmd(m == "IN");
    } else if (m == "PM") {
      polygonModeCmd();
    } else if (m == "FP" || m == "EP") {
      polygonCmd(m == "FP");
    } else if (m == "PR") {
      relative_ = true;
      move(down_);
    } else if (m == "AR") {
      arc(true);
    } else if (m == "DT") {
      terminatorCmd();
    } else if (m == "CT") {
      // The chord tolerance of CI, AA and AR: 0 an angle in degrees, 1 the
      // chords' largest distance from the curve in plotter units.
      next();
      double mode = 0;
      numbers(&mode, 1, true);
      chordByDistance_ = mode == 1;
    } else {
      // Commands that change nothing this editor keeps pass silently; any
      // other is counted.
      static const char* const kQuiet[] = {"VS", "PS", "IP", "PG", "BP", "PW", "CO", "NP", "PC", "WU",
                                           "FS", "AS", "CS", "CA", "SS", "SA", "TD", "LA", "FT", "DV", "MC",
                                           "PP", "QL", "OP", "OI", "OS", "OE", "OH", "OW", "OC", "OF", "NR", "EC"};
      bool quiet = false;
      for (const char* q : kQuiet) quiet = quiet || m == q;
      if (!quiet) report().leave(std::string("HPGL ") + name + " commands");
      next();
    }
  }

  // IN and DF: the plot's state back to its defaults (absolute plotting,
  // the solid line, the label's origin, direction, size and terminator, the
  // chord tolerance as an angle). IN also lifts the pen and takes it to the
  // origin, so a second plot in the file starts where the first one did;
  // DF leaves the pen where it is. The pen number stays: a plot selects its
  // pen before drawing.
  void resetCmd(bool initialize) {
    if (initialize) {
      flush();
      down_ = false;
      cx_ = cy_ = 0;
      path_.assign(1, current());
    } else if (lineType_ != 0) {
      flush();
    }
    relative_ = false;
    polygonMode_ = false;
    polygon_.clear();
    polygonPoints_ = 0;
    lineType_ = 0;
    origin_ = 1;
    direction_ = 0.0;
    labelWidth_ = kLabelWidth;
    labelHeight_ = kLabelHeight;
    terminator_ = 0x03;
    chordByDistance_ = false;
    next();
  }

  // PM0 starts a polygon in the buffer (pen moves draw nothing, each path a
  // ring of it), PM1 closes a ring, PM2 the polygon.
  void polygonModeCmd() {
    next();
    double mode = 0;
    numbers(&mode, 1, true);
    flush();
    if (mode == 0) {
      polygon_.clear();
      polygonPoints_ = 0;
      polygonMode_ = true;
    } else if (mode == 2) {
      polygonMode_ = false;
    }
  }

  // FP fills the polygon in the buffer, EP draws its edges. A polygon of
  // one ring is a filled area of the drawing; one of several rings may
  // have holes, which a filled area cannot keep: its rings are drawn as
  // outlines and the report says so.
  void polygonCmd(bool fill) {
    next();
    while (tok_.kind != HPGL_END && tok_.kind != HPGL_MNEMONIC) next(); // fill method, rule
    if (polygon_.empty() || polygonMode_) return;
    const bool area = fill && polygon_.size() == 1 && polygon_[0].size() >= 3;
    if (fill && !area) report().alter("filled polygons of several rings (drawn as their outlines)");
    for (std::vector<cpoint> ring : polygon_) {
      if (area) {
        // The area is closed by its flag, not by a repeated point.
        if (ring.size() > 3 && ring.back().x == ring.front().x && ring.back().y == ring.front().y) ring.pop_back();
        AddHpglPolyline(db_, ring.data(), static_cast<std::uint32_t>(ring.size()), true, pen_, lineType_);
      } else {
        if (ring.back().x != ring.front().x || ring.back().y != ring.front().y) ring.push_back(ring.front());
        if (ring.size() == 2) AddHpglSegment(db_, ring.data(), pen_, lineType_);
        else AddHpglPolyline(db_, ring.data(), static_cast<std::uint32_t>(ring.size()), false, pen_, lineType_);
      }
    }
  }

  // PU, PD, PA and PR: every pair of numbers is one move, absolute or
  // relative to the pen, drawn when the pen is down. A pair left half
  // given moves nothing.
  void move(bool down) {
    // Lifting the pen ends the path; a path goes on while the pen is down.
    if (!down) flush();
    down_ = down;
    next();
    double pair[2] = {0, 0};
    int k = 0;
    while (tok_.kind != HPGL_END && tok_.kind != HPGL_MNEMONIC) {
      if (isNumber()) {
        pair[k++] = numberValue();
        if (k == 2) {
          k = 0;
          if (relative_) {
            cx_ += pair[0];
            cy_ += pair[1];
          } else {
            cx_ = pair[0];
            cy_ = pair[1];
          }
          if (down_) path_.push_back(current());
          else path_.assign(1, current());
          if (path_.size() >= exchange::kFilePointBudget) flush();
        }
      }
      next();
    }
  }

  void arc(bool relative) {
    next();
    double v[4] = {0, 0, 0, 0};
    // Without a centre and a sweep there is no arc.
    const int n = numbers(v, 4, false);
    if (!down_) {
      if (n >= 3) moveAlongArc(v, relative);
      return;
    }
    flush();
    if (n < 3) return;
    const cpoint from = path_.front();
    if (relative) {
      v[0] += cx_;
      v[1] += cy_;
    }
    const cpoint centre = FromPlotter(v[0], v[1]);
    if (n >= 4) v[3] = chordAngle(v[3], std::hypot(from.x - centre.x, from.y - centre.y));
    const hpgl_arc_params a{static_cast<float>(from.x),
                            static_cast<float>(from.y),
                            static_cast<float>(centre.x),
                            static_cast<float>(centre.y),
                            exchange::ClampToFloat(sweepOf(v[2])),
                            exchange::ClampToFloat(n >= 4 ? v[3] : 0.0)};
    const cpoint to = AddHpglArc(db_, a, pen_, lineType_);
    path_.assign(1, to);
    cx_ = ko_set_lunits(to.x, kPlotterUnits);
    cy_ = ko_set_lunits(to.y, kPlotterUnits);
  }

  // An arc with the pen up only moves the pen to where the sweep ends.
  void moveAlongArc(const double* v, bool relative) {
    const double ox = relative ? cx_ + v[0] : v[0], oy = relative ? cy_ + v[1] : v[1];
    const double a = std::atan2(cy_ - oy, cx_ - ox) + sweepOf(v[2]) * kPi / 180.0;
    const double r = std::hypot(cx_ - ox, cy_ - oy);
    if (!std::isfinite(a) || !std::isfinite(r)) return;
    cx_ = ox + r * std::cos(a);
    cy_ = oy + r * std::sin(a);
    path_.assign(1, current());
  }

  // The chord angle in degrees of a tolerance as the file gave it: under
  // CT1 a distance in plotter units, the angle whose chords of a circle of
  // radius `r` (micrometres) stay that close to it.
  double chordAngle(double tolerance, double r) const {
    if (!chordByDistance_ || !std::isfinite(tolerance)) return tolerance;
    const double d = FromPlotter(std::fabs(tolerance));
    if (!(r > 0) || d >= r) return 180.0;
    return 2.0 * std::acos(1.0 - d / r) * 180.0 / kPi;
  }

  // A sweep is at most one turn either way; more is no drawing of an arc.
  double sweepOf(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    if (std::fabs(degrees) > 360.0) {
      report().leave("arcs of more than one turn (drawn as one turn)");
      return degrees > 0 ? 360.0 : -360.0;
    }
    return degrees;
  }

  void circleCmd() {
    flush();
    next();
    double v[2] = {0, 0};
    if (numbers(v, 2, true) < 1) return; // no radius, no circle
    const cpoint c = current();
    const double r = FromPlotter(std::fabs(v[0]));
    const hpgl_circ_params p{c.x, c.y, r, chordAngle(v[1], r)};
    AddHpglCircle(db_, p, pen_, lineType_);
  }

  // SP and LT act from the next path: the path drawn so far keeps the pen
  // and line type it was drawn with.
  void selectPen() {
    next();
    std::int32_t pen = pen_;
    if (tok_.kind == HPGL_MNEMONIC) {
      pen = 0;
    } else if (isNumber()) {
      const std::int32_t n = exchange::ClampToInt32(numberValue());
      // Every negative number is taken as -1 (n - 1 would overflow at the
      // lowest).
      if (n != 0) pen = n < 0 ? -1 : n - 1;
      next();
    }
    // Compared without sign: a negative number gives the highest pen.
    const std::uint32_t highest = plotterMode_ == 0 ? 4 : 7;
    if (static_cast<std::uint32_t>(pen) > highest) pen = static_cast<std::int32_t>(highest);
    if (pen != pen_) flush();
    pen_ = pen;
  }

  void lineTypeCmd() {
    next();
    std::int32_t lineType = lineType_;
    if (tok_.kind == HPGL_MNEMONIC) {
      lineType = 0;
    } else if (isNumber()) {
      const std::int32_t n = exchange::ClampToInt32(numberValue());
      lineType = n == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                               : (n < 0 ? -n : n);
      // The pattern length that may follow changes nothing we keep.
      while (tok_.kind != HPGL_END && tok_.kind != HPGL_MNEMONIC && tok_.kind != HPGL_OTHER) next();
    }
    if (lineType != lineType_) flush();
    lineType_ = lineType;
  }

  // DT: the character that ends labels (the end-of-text character until
  // set); DT without one restores it.
  void terminatorCmd() {
    int c = in_.get();
    while (c == ' ') c = in_.get();
    if (c == ';' || c == EOF) {
      terminator_ = 0x03;
      return next();
    }
    terminator_ = c;
    next();
    // The mode number that may follow.
    double mode = 0;
    numbers(&mode, 1, true);
  }

  void label() {
    flush();
    std::string chars;
    for (int c = in_.get(); c != EOF && c != terminator_ && c != '\n'; c = in_.get())
      chars.push_back(static_cast<char>(c));
    vxpl_font_description font{};
    font.lfHeight = exchange::ClampToInt32(labelHeight_);
    font.lfWidth = exchange::ClampToInt32(labelWidth_);
    // The renderer reads the escapement as a slant of the characters; the
    // label's turn is the orientation alone.
    font.lfEscapement = 0;
    font.lfOrientation = exchange::ClampToInt32(-10.0 * direction_);
    font.lfWeight = 100;
    font.lfCharSet = gdi::kCharSetCyrillic;
    gdi::set_face_name(font, "Redarazi");
    text t{};
    t.origin = path_.front();
    ko_direct_by_angle(&t.dir, direction_ * kPi / 180.0);
    t.align = AlignmentOfOrigin(origin_);
    t.height = labelHeight_;
    exchange::AddText(db_, exchange::NewHeader(pen_, lineType_, 1.0), font, t, chars);
    do next();
    while (tok_.kind != HPGL_END && tok_.kind != HPGL_MNEMONIC);
  }

  void direction() {
    flush();
    next();
    double v[2] = {1.0, 0.0};
    numbers(v, 2, true);
    // The angle of (run, rise), also for a run and rise that are not a unit
    // vector (DI 1,1 is 45 degrees).
    const double len = std::hypot(v[0], v[1]);
    direction_ = len > 0 && std::isfinite(len) ? std::atan2(v[1], v[0]) * 180.0 / kPi : 0.0;
  }

  // SI: character width and height in centimetres.
  void size() {
    flush();
    next();
    double v[2] = {0.29, 0.38};
    const int n = numbers(v, 2, true);
    if (n == 0) {
      labelWidth_ = kLabelWidth;
      labelHeight_ = kLabelHeight;
      return;
    }
    auto micrometres = [](double cm, double keep) {
      const double um = std::fabs(cm) * 10000.0;
      return std::isfinite(um) && um <= exchange::kCoordinateLimit ? um : keep;
    };
    labelWidth_ = micrometres(v[0], labelWidth_);
    labelHeight_ = micrometres(v[1], labelHeight_);
  }

  list_db* db_;
  TextInput in_;
  std::int32_t plotterMode_;
  hpgl_token tok_{};
  double number_ = 0;
  exchange::PointPath path_;
  double cx_ = 0, cy_ = 0; // current position, plotter units
  bool down_ = false;
  bool relative_ = false;
  bool printerDataCut_ = false;
  // The polygon buffer: its rings in plotter-unit micrometres.
  bool polygonMode_ = false;
  std::vector<std::vector<cpoint>> polygon_;
  std::size_t polygonPoints_ = 0;
  std::int32_t pen_ = 0, lineType_ = 0;
  std::int32_t origin_ = 1;
  int terminator_ = 0x03;
  bool chordByDistance_ = false; // CT1
  double direction_ = 0.0; // degrees
  static constexpr double kLabelWidth = 2900.0, kLabelHeight = 3800.0; // micrometres
  double labelWidth_ = kLabelWidth, labelHeight_ = kLabelHeight;
};

} // namespace

void ReadHpglFile(list_db* db, std::FILE* in, std::int32_t plotterMode) {
  if (!db || !in) return;
  exchange::ReadingScope scope(db);
  HpglReader(db, in, plotterMode).run();
}

// ---- writer -----------------------------------------------------------------------------------

namespace {

// Plotter units, rounded to the nearest unit on either side of zero.
long long ToPlotter(double micrometres) {
  return exchange::ClampToInt32(std::floor(ko_set_lunits(micrometres, kPlotterUnits) + 0.5));
}

void Point(TextOutput& out, const char* command, cpoint p) {
  out.raw(command).integer(ToPlotter(p.x)).raw(",").integer(ToPlotter(p.y)).lines(";\n");
}

std::uint8_t OriginOfAlignment(std::uint8_t align) {
  static const std::uint8_t kCodes[9] = {11, 13, 1, 17, 19, 7, 14, 16, 4};
  return align < 9 ? kCodes[align] : 1;
}

} // namespace

bool WriteHpglFile(list_db* db, std::FILE* f) {
  exchange::ReportScope scope(false);
  TextOutput out(f);
  out.lines("IN;\n");
  std::int32_t lastPen = -1;
  std::vector<double> buf;
  exchange::ForEachPlottedItem(db, [&](std::uint8_t kind, obj_handle item) {
    if (kind == VXPL_ARC || kind == VXPL_CIRCLE || kind == VXPL_SEGMENT || kind == VXPL_POLYLINE ||
        kind == VXPL_TEXT) {
      const std::uint32_t size = vx_get_boxed_obj_size(item);
      buf.assign(size / sizeof(double) + 8, 0.0);
      vxpl_read_entity(item, buf.data(), size);
      const auto* h = reinterpret_cast<const entity_header*>(buf.data());
      std::int32_t pen = h->pen + 1;
      if (pen > 8) pen = 8;
      if (pen != lastPen) {
        out.raw("SP").integer(pen).lines(";\nVS2;\n");
        lastPen = pen;
      }
      // LT without a number is the solid line everywhere; "LT0" means dots
      // to other plotters.
      if (h->line_type == 0) out.lines("LT;\n");
      else out.raw("LT").integer(h->line_type).lines(";\n");
      switch (kind) {
      case VXPL_SEGMENT: {
        const auto* e = reinterpret_cast<const plot_segment*>(buf.data());
        Point(out, "PU", e->s.p1);
        Point(out, "PD", e->s.p2);
        Point(out, "PU", e->s.p2);
        break;
      }
      case VXPL_POLYLINE: {
        const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
        std::uint32_t n = e->pl.n;
        const std::uint32_t room = (size - offsetof(plot_polyline, pl.p)) / sizeof(cpoint);
        if (n > room) n = room;
        if (n == 0) break;
        // A filled area (a Gerber region, a filled polyline) is a polygon
        // filled with the pen: drawn into the polygon buffer, then filled.
        const bool filled = e->pl.closed == 1 && n >= 3;
        Point(out, "PU", e->pl.p[0]);
        if (filled) out.lines("PM0;\n");
        for (std::uint32_t i = 1; i < n; ++i) Point(out, "PD", e->pl.p[i]);
        if (e->pl.closed == 1) Point(out, "PD", e->pl.p[0]);
        if (filled) out.lines("PM2;\nFP;\n");
        Point(out, "PU", e->pl.p[n - 1]);
        break;
      }
      case VXPL_CIRCLE: {
        const auto* e = reinterpret_cast<const plot_circle*>(buf.data());
        // CI draws with the pen up: a pen put down first leaves a dot at
        // the centre on a plotter.
        Point(out, "PU", e->c.centre);
        out.raw("CI").integer(ToPlotter(e->c.r)).lines(",1;\n");
        Point(out, "PU", e->c.centre);
        break;
      }
      case VXPL_ARC: {
        const auto* e = reinterpret_cast<const plot_arc*>(buf.data());
        const trcircle& a = e->arc;
        const cpoint start{a.centre.x + a.r * std::cos(a.start), a.centre.y + a.r * std::sin(a.start)};
        // Stored arcs run counter-clockwise; one whose end angle lies below
        // its start angle passes through zero.
        double sweep = (a.end - a.start) * 180.0 / kPi;
        if (sweep < 0) sweep += 360.0;
        // An arc whose ends meet is drawn whole by the editor.
        if (sweep == 0) sweep = 360.0;
        Point(out, "PU", start);
        out.raw("PD;AA").integer(ToPlotter(a.centre.x)).raw(",").integer(ToPlotter(a.centre.y)).raw(",");
        out.fixed(static_cast<float>(sweep), 6).lines(",1;\n");
        Point(out, "PU", start);
        break;
      }
      case VXPL_TEXT: {
        const auto* e = reinterpret_cast<const plot_text*>(buf.data());
        std::uint32_t len = e->t.len;
        const std::uint32_t room = size - static_cast<std::uint32_t>(offsetof(plot_text, t.str));
        if (len > room) len = room;
        Point(out, "PU", e->t.origin);
        out.raw("LO").integer(OriginOfAlignment(e->t.align)).lines(";\n");
        out.raw("DI").fixed(e->t.dir.cos, 6).raw(",").fixed(e->t.dir.sin, 6).lines(";\n");
        // Character width and height in centimetres.
        out.raw("SI").fixed(e->font.lfWidth / 10000.0, 4).raw(",").fixed(e->t.height / 10000.0, 4).lines(";\n");
        // The characters run on past the declared four: read them from the
        // record's bytes, not through the array.
        const char* chars = reinterpret_cast<const char*>(&e->t) + offsetof(text, str);
        out.raw("LB").raw(std::string_view(chars, len)).raw("\x03").lines("\n");
        Point(out, "PU", e->t.origin);
        break;
      }
      default: break;
      }
    } else if (kind == VXPL_ELLIP) {
      exchange::LastReport().leave("ellipses");
    } else if (kind == VXPL_TRELLIP) {
      exchange::LastReport().leave("elliptic arcs");
    }
    out.lines("\n");
  });
  out.raw("PU0,0;SP;");
  return out.flush();
}
