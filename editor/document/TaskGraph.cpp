#include "editor/document/TaskGraph.h"

#include <algorithm>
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
      // Cut off, or a value no real holds: the net is incomplete.
      if (!scan.next(v) || !std::isfinite(v)) return nets;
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

// A join of net `net`, the `index`th of its net.
struct Join {
  segment s;
  std::uint32_t net, index;
};

// Whether a pair of joins crosses and where, as the graph counts it: S is
// the join that comes first in the task (its net, then its place in the
// net). Within a net a crossing must lie strictly inside S; with a later
// net it may lie on an end of S, and a join lying along S gives its ends
// that lie on S.
void Cross(const Join& first, const Join& second, std::vector<cpoint>& points) {
  const segment& s = first.s;
  const segment& t = second.s;
  const Crossing c = Meet(s, t);
  if (first.net == second.net) {
    if (c.result == 1 && ko_layout_cpoint_segment(&c.at, &s) == 0) points.push_back(c.at);
  } else if (c.result == 1) {
    if (ko_layout_cpoint_segment(&c.at, &s) <= 1) points.push_back(c.at);
  } else if (c.result == 2) {
    if (ko_layout_cpoint_segment(&t.p1, &s) <= 1) points.push_back(t.p1);
    if (ko_layout_cpoint_segment(&t.p2, &s) <= 1) points.push_back(t.p2);
  }
}

// Whole-task limits: a task is compared through a grid of cells, so the work
// grows with the joins and the crossings, not with their square. A damaged
// or absurd task that would pile more than these into the cells is shown as
// a message instead of a graph.
constexpr std::size_t kMaxCellEntries = 5000000;
constexpr std::size_t kMaxPairs = 10000000;
constexpr std::size_t kMaxCrossings = 2000000;

// Every crossing of the task's joins; false (with a message) past the limits.
// Two joins can only meet where their boxes, widened by the tolerance of the
// geometry tests, overlap: the joins are filed under the cells of a uniform
// grid their boxes cover, and only joins that share a cell are compared,
// each pair once.
bool Crossings(const std::vector<Net>& nets, std::vector<cpoint>& points) {
  std::vector<Join> joins;
  for (std::size_t i = 0; i < nets.size(); ++i)
    for (std::size_t k = 1; k < nets[i].size(); ++k)
      joins.push_back(Join{segment{nets[i][k - 1], nets[i][k]}, static_cast<std::uint32_t>(i),
                           static_cast<std::uint32_t>(k)});
  if (joins.size() < 2) return true;
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL}, magnitude = 0;
  std::vector<double> sizes;
  for (const Join& j : joins) {
    const double xs[2] = {j.s.p1.x, j.s.p2.x}, ys[2] = {j.s.p1.y, j.s.p2.y};
    for (int e = 0; e < 2; ++e) {
      lo[0] = std::min(lo[0], xs[e]), hi[0] = std::max(hi[0], xs[e]);
      lo[1] = std::min(lo[1], ys[e]), hi[1] = std::max(hi[1], ys[e]);
      magnitude = std::max({magnitude, std::fabs(xs[e]), std::fabs(ys[e])});
    }
    sizes.push_back(std::max(std::fabs(xs[1] - xs[0]), std::fabs(ys[1] - ys[0])));
  }
  // Wider than the tolerance of the tests, and than the rounding of
  // coordinates of this size.
  const double margin = 4 * KO_LMES_PREC + magnitude * 1e-12;
  // Cells about as wide as a typical join, and no more of them than joins.
  std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
  const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]) + 2 * margin;
  const double perSide = std::floor(std::sqrt(static_cast<double>(joins.size())));
  double cell = std::max(sizes[sizes.size() / 2], extent / perSide);
  if (!(cell > 0) || !std::isfinite(extent / cell)) cell = extent > 0 && std::isfinite(extent) ? extent : 1.0;
  const auto side = static_cast<std::uint64_t>(std::min(extent / cell, 1048576.0)) + 1;
  auto cellOf = [&](double v, int axis) {
    const double c = std::floor((v - lo[axis] + margin) / cell);
    return static_cast<std::uint64_t>(std::clamp(c, 0.0, static_cast<double>(side - 1)));
  };

  std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
  for (std::uint32_t n = 0; n < joins.size(); ++n) {
    const segment& s = joins[n].s;
    const std::uint64_t x1 = cellOf(std::min(s.p1.x, s.p2.x) - margin, 0), x2 = cellOf(std::max(s.p1.x, s.p2.x) + margin, 0);
    const std::uint64_t y1 = cellOf(std::min(s.p1.y, s.p2.y) - margin, 1), y2 = cellOf(std::max(s.p1.y, s.p2.y) + margin, 1);
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > kMaxCellEntries - entries.size()) {
      ShowCoreMessage("The routing task is too crowded to show as a graph.");
      return false;
    }
    for (std::uint64_t x = x1; x <= x2; ++x)
      for (std::uint64_t y = y1; y <= y2; ++y) entries.emplace_back(x * side + y, n);
  }
  std::sort(entries.begin(), entries.end());
  std::vector<std::uint64_t> pairs;
  for (std::size_t a = 0; a < entries.size();) {
    std::size_t b = a;
    while (b < entries.size() && entries[b].first == entries[a].first) ++b;
    if ((b - a) * (b - a - 1) / 2 > kMaxPairs - std::min(pairs.size(), kMaxPairs)) {
      ShowCoreMessage("The routing task is too crowded to show as a graph.");
      return false;
    }
    for (std::size_t u = a; u < b; ++u)
      for (std::size_t v = u + 1; v < b; ++v) {
        const std::uint64_t p = entries[u].second, q = entries[v].second;
        pairs.push_back(p < q ? (p << 32 | q) : (q << 32 | p));
      }
    a = b;
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  // Joins are numbered in task order, so the lower number is S.
  for (const std::uint64_t p : pairs) {
    Cross(joins[p >> 32], joins[p & 0xFFFFFFFFu], points);
    if (points.size() > kMaxCrossings) {
      ShowCoreMessage("The routing task is too crowded to show as a graph.");
      return false;
    }
  }
  return true;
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
  std::vector<cpoint> points;
  if (!Crossings(ReadNets(lines), points)) return;
  PlotTaskGraph(points.data(), points.size(), p7, p8, db, mode);
}
