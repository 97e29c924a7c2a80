#include "editor/document/TaskGraph.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeText.h"
#include "editor/state/CoreMessages.h"

namespace {

// Graph constants in millimetres.
constexpr double kXLimit = 435.0, kXBase = 10.0;
constexpr double kYLimit = 297.0, kYBase = 160.0;
constexpr double kRise = kTaskGraphRiseMm, kMarkRadius = 1.0;

// The lines of the task file without their line ends.
std::vector<std::string> Lines(std::FILE* f) {
  std::vector<std::string> lines;
  std::string line;
  exchange::TextInput in(f);
  while (in.line(line)) lines.push_back(line);
  return lines;
}

// Reads values written with two decimals: blanks and line ends separate
// nothing; a value ends two characters after its point.
class ValueScanner {
public:
  ValueScanner(const std::vector<std::string>& lines, std::size_t line) : lines_(lines), line_(line) {}
  bool next(double& v) {
    std::string chars;
    int after = -1; // characters still to take after the point
    while (line_ < lines_.size()) {
      const std::string& s = lines_[line_];
      while (col_ < s.size()) {
        const char c = s[col_++];
        if (c == ' ' || c == '\r') continue;
        chars.push_back(c);
        if (after > 0 && --after == 0) break;
        if (c == '.' && after < 0) after = 2;
      }
      if (after == 0) {
        lastLine_ = line_;
        v = exchange::ParseReal(chars);
        return true;
      }
      ++line_;
      col_ = 0;
    }
    return false;
  }
  // The line after the one that held the last value read.
  std::size_t lineAfterLast() const { return lastLine_ + 1; }

private:
  const std::vector<std::string>& lines_;
  std::size_t line_;
  std::size_t col_ = 0;
  std::size_t lastLine_ = 0;
};

using Net = std::vector<cpoint>;

std::vector<Net> ReadNets(const std::vector<std::string>& lines) {
  std::vector<Net> nets;
  std::size_t countLine = 1;
  while (countLine < lines.size()) {
    std::size_t used = 0;
    const std::int32_t m = exchange::ParseInt(std::string_view(lines[countLine]).substr(0, 8), &used);
    if (used == 0 || m < 0) break;
    ValueScanner scan(lines, countLine + 1);
    std::vector<double> values;
    for (std::int32_t k = 0; k < m; ++k) {
      double v = 0;
      if (!scan.next(v)) return nets; // cut off: the net is incomplete
      values.push_back(v);
    }
    if (m == 1 && values[0] == 9888.0) break;
    // The last value is the trace width.
    Net pins;
    for (std::size_t k = 0; k + 2 < values.size(); k += 2) pins.push_back(cpoint{values[k], values[k + 1]});
    nets.push_back(std::move(pins));
    countLine = m == 0 ? countLine + 1 : scan.lineAfterLast();
  }
  return nets;
}

struct Crossing {
  int result;
  cpoint at;
};

// Where T meets the line of S: result 1 with the point, 2 when T lies on it.
Crossing Meet(const segment& s, const segment& t) {
  trline tl;
  ko_create_trline_by_segment(&tl, &s);
  const line* l = reinterpret_cast<const line*>(&tl);
  linepar par = 0;
  Crossing c{ko_isct_line_segment(&par, l, &t), {0, 0}};
  if (c.result == 1) ko_conv_linepar_to_cpoint(&c.at, l, par);
  return c;
}

std::vector<segment> Joins(const Net& pins) {
  std::vector<segment> out;
  for (std::size_t k = 1; k < pins.size(); ++k) out.push_back(segment{pins[k - 1], pins[k]});
  return out;
}

std::vector<cpoint> Crossings(const std::vector<Net>& nets) {
  std::vector<cpoint> points;
  std::vector<std::vector<segment>> joins;
  for (const Net& n : nets) joins.push_back(Joins(n));
  for (std::size_t i = 0; i < joins.size(); ++i) {
    const auto& own = joins[i];
    for (std::size_t a = 0; a < own.size(); ++a)
      for (std::size_t b = a + 1; b < own.size(); ++b) {
        const Crossing c = Meet(own[a], own[b]);
        if (c.result == 1 && ko_layout_cpoint_segment(&c.at, &own[a]) == 0) points.push_back(c.at);
      }
    for (std::size_t j = i + 1; j < joins.size(); ++j)
      for (const segment& s : own)
        for (const segment& t : joins[j]) {
          const Crossing c = Meet(s, t);
          if (c.result == 1) {
            if (ko_layout_cpoint_segment(&c.at, &s) <= 1) points.push_back(c.at);
          } else if (c.result == 2) {
            if (ko_layout_cpoint_segment(&t.p1, &s) <= 1) points.push_back(t.p1);
            if (ko_layout_cpoint_segment(&t.p2, &s) <= 1) points.push_back(t.p2);
          }
        }
  }
  return points;
}

cpoint World(double x, double y) { return cpoint{ko_get_lunits(x, 1), ko_get_lunits(y, 1)}; }

// One curve: strips [s*w, (s+1)*w) from 0 while the strip start is below
// the limit, each a point at the strip's centre risen by 10 per crossing.
void Curve(const std::vector<double>& coords, double w, double limit, double base, list_db* db, std::int32_t pen) {
  const auto strips = static_cast<std::size_t>(std::ceil(limit / w));
  std::vector<std::size_t> counts(strips, 0);
  for (double c : coords) {
    if (!(c >= 0) || c >= strips * w) continue;
    auto s = static_cast<std::size_t>(c / w);
    while (s > 0 && s * w > c) --s;
    while ((s + 1) * w <= c) ++s;
    if (s < strips && s * w < limit) ++counts[s];
  }
  cpoint previous = World(0.0, base);
  for (std::size_t s = 0; s < strips && s * w < limit; ++s) {
    const cpoint here = World(s * w + w / 2, base + kRise * static_cast<double>(counts[s]));
    exchange::AddSegment(db, exchange::NewHeader(pen, 0, 0.0), previous, here);
    if (counts[s] > 0) exchange::AddCircle(db, exchange::NewHeader(pen, 0, 0.0), here, ko_get_lunits(kMarkRadius, 1));
    previous = here;
  }
}

} // namespace

bool PlotTaskGraph(const cpoint* crossings, std::size_t count, double p7, double p8, list_db* db,
                   std::int32_t mode) {
  const double wx = p7 * 0.5, wy = p8 * 0.5;
  if (!(wx > 0) || !(wy > 0) || kXLimit / wx > kTaskGraphMaxStrips || kYLimit / wy > kTaskGraphMaxStrips) {
    ShowCoreMessage("The scale of the routing task is out of range: no graph.");
    return false;
  }
  const std::int32_t pen = mode == 1 ? 5 : 1;
  std::vector<double> xs, ys;
  for (std::size_t k = 0; k < count; ++k) {
    xs.push_back(crossings[k].x);
    ys.push_back(crossings[k].y);
  }
  Curve(xs, wx, kXLimit, kXBase, db, pen);
  Curve(ys, wy, kYLimit, kYBase, db, pen);
  return true;
}

void ReadTaskGraph(std::FILE* task, list_db* db, std::int32_t mode) {
  if (!task || !db) return;
  std::rewind(task);
  const std::vector<std::string> lines = Lines(task);
  if (lines.empty()) return;
  const std::string_view header = lines[0];
  const double p7 = header.size() > 48 ? exchange::ParseReal(header.substr(48, 8)) : 0.0;
  const double p8 = header.size() > 56 ? exchange::ParseReal(header.substr(56, 8)) : 0.0;
  const std::vector<cpoint> points = Crossings(ReadNets(lines));
  PlotTaskGraph(points.data(), points.size(), p7, p8, db, mode);
}
