#include "editor/exchange/Grf.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/ExchangeText.h"
#include "editor/exchange/ReadBudget.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The fields of one line: each begins one character after the end of the
// one before, so two separators in a row leave an empty field between them.
class Fields {
public:
  explicit Fields(std::string_view line) : line_(line) {
    end_ = 0;
    while (end_ < line_.size() && std::string_view("\r; ,\n").find(line_[end_]) == std::string_view::npos) ++end_;
    keyword_ = line_.substr(0, end_);
  }
  std::string_view keyword() const { return keyword_; }
  // The next field; a semicolon ends it only when `semicolon`.
  std::string_view next(bool semicolon) {
    const std::size_t start = end_ + 1;
    if (start >= line_.size()) {
      end_ = start;
      return {};
    }
    std::size_t e = start;
    while (e < line_.size()) {
      const char c = line_[e];
      if (c == '\r' || c == ',' || c == ' ' || c == '\n' || (semicolon && c == ';')) break;
      ++e;
    }
    end_ = e;
    return line_.substr(start, e - start);
  }
  double real(bool semicolon, double fallback) {
    std::string_view f = next(semicolon);
    return f.empty() ? fallback : exchange::ParseReal(f);
  }
  // A count of 0 counts as 1.
  std::int32_t count(bool semicolon) {
    std::string_view f = next(semicolon);
    const std::int32_t n = f.empty() ? 1 : exchange::ParseInt(f);
    return n == 0 ? 1 : n;
  }
  // A step that is empty or 0 is 1.0 when its count repeats.
  double step(bool semicolon, std::int32_t count) {
    std::string_view f = next(semicolon);
    const double s = f.empty() ? 0.0 : exchange::ParseReal(f);
    return s == 0.0 && count > 1 ? 1.0 : s;
  }

private:
  std::string_view line_;
  std::string_view keyword_;
  std::size_t end_;
};

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

// Kept to 7 decimal places, cut toward zero.
double Cut(double v) {
  double whole = 0;
  const double frac = std::modf(v, &whole);
  return whole + std::trunc(frac * 10000000.0) / 10000000.0;
}

struct RepeatGrid {
  double x0 = 0, y0 = 0, dx = 0, dy = 0;
  std::int32_t nx = 1, ny = 1;
};

struct Rectangles {
  double x, y, w, h;
  direct turn;
  std::int32_t c1, c2;
  double s1, s2;
};

// `corners` has room for the four corners of a rectangle.
void AddRectangle(list_db* db, polyline* corners, double x1, double y1, double x2, double y2, const direct& turn) {
  xy_rect r{ko_get_lunits(x1, 1), ko_get_lunits(y1, 1), ko_get_lunits(x2, 1), ko_get_lunits(y2, 1)};
  ko_xy_rect_norm_view(&r);
  ko_conv_xy_rect_to_polyline(corners, &r);
  const cpoint* c = corners->p;
  const cpoint base{Cut(c[0].x), Cut(c[0].y)};
  cpoint out[5];
  for (int k = 0; k < 5; ++k) {
    const cpoint p = k < 4 ? c[k] : base;
    const double dx = Cut(Cut(p.x) - base.x), dy = Cut(Cut(p.y) - base.y);
    out[k] = cpoint{Cut(dx * turn.cos) - Cut(dy * turn.sin) + base.x, Cut(dx * turn.sin) + Cut(dy * turn.cos) + base.y};
    // Numbers beyond what a real holds in micrometres make no rectangle.
    if (!std::isfinite(out[k].x) || !std::isfinite(out[k].y)) return;
  }
  exchange::AddPolyline(db, exchange::NewHeader(0, 0, 0.0), out, 5, false);
}

// How many rectangles a line makes with its grid (a negative count makes none).
double RectangleCount(const RepeatGrid& g, const Rectangles& r) {
  double total = 1.0;
  for (std::int32_t n : {g.ny, r.c2, g.nx, r.c1}) total *= n > 0 ? n : 0;
  return total;
}

void AddRectangles(list_db* db, const RepeatGrid& g, const Rectangles& r) {
  if (RectangleCount(g, r) < 1) return;
  polyline* corners = ko_alloc_buffer_for_polyline(4);
  if (!corners) return;
  for (std::int32_t i = 1; i <= g.ny; ++i)
    for (std::int32_t j = 1; j <= r.c2; ++j)
      for (std::int32_t k = 1; k <= g.nx; ++k)
        for (std::int32_t l = 1; l <= r.c1; ++l) {
          const double y1 = r.y + g.y0 + (j - 1) * r.s2 + (i - 1) * g.dy;
          const double x1 = r.x + g.x0 + (l - 1) * r.s1 + (k - 1) * g.dx;
          AddRectangle(db, corners, x1, y1, x1 + r.w, y1 + r.h, r.turn);
        }
  ko_free_buffer_for_polyline(corners);
}

// One line of the file with its line end; false at the end of input.
bool ReadLine(std::FILE* f, std::string& line) {
  line.clear();
  int c = std::getc(f);
  if (c == EOF) return false;
  for (; c != EOF; c = std::getc(f)) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return true;
}

} // namespace

bool ReadGrfFile(std::FILE* in, list_db* db) {
  if (!in || !db) return true;
  exchange::ReadingScope scope(db);
  // The whole file is read and counted before anything is added, so a file
  // past the budget leaves the drawing as it was.
  std::vector<std::pair<RepeatGrid, Rectangles>> lines;
  exchange::ReadBudget budget;
  RepeatGrid grid;
  std::string line;
  while (ReadLine(in, line)) {
    const auto first = static_cast<unsigned char>(line[0]);
    if (first == 0 || first == 0xFF) break;
    if (first == ':') continue;
    Fields f(line);
    if (SameWord(f.keyword(), "POVT")) {
      grid.x0 = f.real(false, 0);
      grid.y0 = f.real(false, 0);
      grid.nx = f.count(false);
      grid.dx = f.step(true, grid.nx);
      grid.ny = f.count(true);
      grid.dy = f.step(true, grid.ny);
    } else if (SameWord(f.keyword(), "PRAM")) {
      Rectangles r{};
      r.x = f.real(false, 0);
      r.y = f.real(false, 0);
      r.w = f.real(true, 0.1);
      r.h = f.real(true, 0.1);
      const std::string_view angle = f.next(true);
      if (angle == "45") {
        r.turn = direct{0.7071067812, 0.7071067812};
      } else {
        ko_direct_by_angle(&r.turn, (angle.empty() ? 0.0 : exchange::ParseReal(angle)) * kPi / 180.0);
      }
      r.c1 = f.count(false);
      r.s1 = f.step(true, r.c1);
      r.c2 = f.count(true);
      r.s2 = f.step(true, r.c2);
      if (!budget.Take(RectangleCount(grid, r), 5 * RectangleCount(grid, r))) {
        exchange::LastReport().overrun();
        return false;
      }
      lines.emplace_back(grid, r);
    } else {
      // END and every line the reader does not know start a fresh grid.
      grid = RepeatGrid{};
    }
  }
  for (const auto& [g, r] : lines) AddRectangles(db, g, r);
  return true;
}
