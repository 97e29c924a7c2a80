/*
 * Writes small routing tasks, lists drawing files as text and checks a router's results against
 * their task and board. Drawings are records of value pairs; make_item and pack build them, and
 * items_of cuts them back into points, an attribute and an end. check() reads the task, builds the
 * router's grid of the board, and gives traces their nets from the pins at their ends.
 * Connectivity, shared cells, layers and clearance rest on those nets, so they come later.
 * Violations gather in one CheckReport for format() to print, while unreadable input comes back as
 * an error text.
 */
#include "tools/routecheck/routetools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>
#include <unordered_map>

#include "platform/sys/sys.h"
#include "router/run.h"

namespace routetools {

using corbeth::PointSlot;

namespace {

using Record = std::vector<PointSlot>;
using Item = std::vector<PointSlot>; // points, attribute, end

// The attribute pair holds the kind as a float and the pen as integer bits, to be read with
// y_int(). The end pair carries width 0, which drawn_width() later replaces by the pen's width. A
// circle has three points, so five pairs in total, the size pads_of() tests for.
Item make_item(const std::vector<std::pair<float, float>>& pts, float kind, int pen) {
  Item it;
  for (auto [x, y] : pts) {
    PointSlot s;
    s.set(x, y);
    it.push_back(s);
  }
  PointSlot a;
  a.set_x(kind);
  a.set_y_int(pen);
  it.push_back(a);
  PointSlot e;
  e.set(corbeth::kEndX, 0.0f);
  it.push_back(e);
  return it;
}

// Items packed into point records of at most 511 pairs, never split.
std::vector<Record> pack(const std::vector<Item>& items) {
  std::vector<Record> recs;
  Record cur;
  for (const Item& it : items) {
    // The record is closed before an item that would take it past 511: with 509 pairs held, a
    // contact of 3 would make 512. The test for an empty record avoids storing one with nothing in
    // it.
    if (!cur.empty() && cur.size() + it.size() > 511) {
      recs.push_back(cur);
      cur.clear();
    }
    cur.insert(cur.end(), it.begin(), it.end());
  }
  if (!cur.empty()) recs.push_back(cur);
  return recs;
}

std::vector<Item> items_of(const std::vector<Record>& recs) {
  std::vector<Item> out;
  // Kept outside the loop over records, so an item that runs on into the next record is joined up
  // again. Pairs after the last end mark are dropped.
  Item cur;
  for (const Record& r : recs)
    for (const PointSlot& s : r) {
      cur.push_back(s);
      if (s.is_end()) {
        out.push_back(cur);
        cur.clear();
      }
    }
  return out;
}

std::string f82(double v) { return psys::fortran_f(v, 8, 2); }

// A scratch folder that goes away with the object. If it cannot be made, path stays empty and
// nothing is removed. Removal uses the error code form, so the destructor does not throw.
struct TempFolder {
  std::string path;
  TempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "routecheck-XXXXXX").string();
    std::vector<char> b(t.begin(), t.end());
    b.push_back('\0');
    if (mkdtemp(b.data())) path = b.data();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

struct Net {
  std::vector<std::pair<float, float>> pins;
};

// Union-find over pins and traces: add() makes a node that is its own root, and two nodes are
// connected when find() gives the same root for both.
struct DisjointSets {
  std::vector<int> p;
  int add() {
    p.push_back(static_cast<int>(p.size()));
    return static_cast<int>(p.size()) - 1;
  }
  // Halves the path on the way up. In the chain 0, 1, 2, 3, find(0) points 0 at 2, moves there and
  // then reaches 3, so later lookups are shorter.
  int find(int a) {
    while (p[static_cast<std::size_t>(a)] != a) a = p[static_cast<std::size_t>(a)] = p[static_cast<std::size_t>(p[static_cast<std::size_t>(a)])];
    return a;
  }
  void join(int a, int b) { p[static_cast<std::size_t>(find(a))] = find(b); }
};

// Projects the point on the segment and clamps the foot to its ends. From (5, 3) to the segment
// (0, 0)-(4, 0), t is 20 / 16, clamped to 1, and the distance is about 3.16. A segment of zero
// length gives t = 0 and so the distance to its point, which the pads rely on.
double seg_dist(double px, double py, double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1;
  double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / l2, 0.0, 1.0) : 0.0;
  double qx = x1 + t * dx - px, qy = y1 + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

// Points are the same when they round to the same hundredth, the precision of the task's
// coordinates. Thus (1.5, 2) packs 150 in the high half and 200 in the low half. The mask stops
// the sign bits of a negative y from spilling into the x half.
long long key_of(float x, float y) {
  return (static_cast<long long>(std::llround(x * 100.0)) << 32) ^
         static_cast<long long>(std::llround(y * 100.0) & 0xffffffffLL);
}

struct Trace {
  int drawing = 0;
  // Stays -1 until check() finds a pin at one of the ends; steps that need a net skip a trace
  // still at -1.
  int net = -1;
  float width = 0.0f;
  std::int32_t pen = 0; // the attribute's pen word
  std::vector<std::pair<float, float>> pts;
};

// Distance between segments ab and cd (0 when they meet).
double seg_seg_dist(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  auto cross = [](double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; };
  const double d1 = cross(bx - ax, by - ay, cx - ax, cy - ay), d2 = cross(bx - ax, by - ay, dx - ax, dy - ay);
  const double d3 = cross(dx - cx, dy - cy, ax - cx, ay - cy), d4 = cross(dx - cx, dy - cy, bx - cx, by - cy);
  // Strictly opposite signs on both sides mean a true crossing: (0,0)-(2,2) against (0,2)-(2,0)
  // gives 4, -4, -4 and 4. Touching or overlapping segments fail this test, but then an end lies
  // on the other segment and the end distances below yield 0.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0.0;
  return std::min({seg_dist(ax, ay, cx, cy, dx, dy), seg_dist(bx, by, cx, cy, dx, dy),
                   seg_dist(cx, cy, ax, ay, bx, by), seg_dist(dx, dy, ax, ay, bx, by)});
}

// A piece of copper for the clearance: a segment (a == b for a pad's
// centre) widened by `half`.
struct Copper {
  double ax, ay, bx, by, half;
  int net;     // 0-based net
  int drawing; // result drawing of a trace; 0 for a pad (every layer)
  int owner;   // trace index, or -1 - pad index
};

// The width an item is drawn with, as the editor's Gerber export draws it:
// its own width, else its pen's (a pen outside the table draws as pen 0).
double drawn_width(double width, std::int32_t pen_word, const CheckOptions& options) {
  // A width that is zero, negative or not finite falls back to the pen, whose number is the low
  // byte of the word.
  if (std::isfinite(width) && width > 0.0) return width;
  const int pen = pen_word & 0xff;
  return options.pens[static_cast<std::size_t>(pen <= 7 ? pen : 0)];
}

// The pads: what the board drawings (RIS.I, and RIS_M.I, where the editor
// leaves the board's footprints whole) draw around a pin, each the pin's
// net's: a circle that holds the pin (its ring at its drawn width) and a
// contact on the pin (flashed at its drawn width). A pin without either is
// a point.
std::vector<Copper> pads_of(const std::string& dir, const std::vector<Net>& nets, const CheckOptions& options) {
  std::vector<Copper> pads;
  std::vector<std::pair<double, double>> circles; // centre x, y ...
  std::vector<double> radius;
  std::vector<std::pair<double, double>> contacts;
  std::vector<double> contact_half;
  for (const char* name : {"RIS.I", "RIS_M.I"}) {
    std::vector<Record> recs;
    // A board drawing that is missing or unreadable is passed over, so pads may come from one of
    // the two or shrink to points.
    if (!corbeth::read_drawing(psys::join_path(dir, name), recs)) continue;
    for (const Item& it : items_of(recs)) {
      if (it.size() == 3 && (it[1].x() == 100.0f || it[1].x() == 77.0f)) { // point, attribute, end
        if (!std::isfinite(it[0].x()) || !std::isfinite(it[0].y())) continue;
        contacts.emplace_back(it[0].x(), it[0].y());
        contact_half.push_back(drawn_width(it[2].y(), it[1].y_int(), options) / 2.0);
        continue;
      }
      if (it.size() != 5 || it[3].x() != 1.0f) continue; // U, V, centre, attribute, end
      // The first pair is a radius vector, so its length is the radius. The stored radius reaches
      // the outer edge of the ring: 1.0 drawn 0.4 wide gives 1.2.
      const double r = std::hypot(it[0].x(), it[0].y());
      if (!std::isfinite(r)) continue;
      circles.emplace_back(it[2].x(), it[2].y());
      radius.push_back(r + drawn_width(it[4].y(), it[3].y_int(), options) / 2.0);
    }
  }
  for (std::size_t n = 0; n < nets.size(); ++n) {
    if (nets[n].pins.size() < 2) continue;
    for (const auto& p : nets[n].pins) {
      double half = 0.0;
      // A pad is modelled as a disc centred on the pin, the largest that fits in a circle around
      // it. With an outer radius of 1.2 and the pin 0.2 off centre, half becomes 1.0. The contact
      // tolerance of 0.006 lies just above the 0.005 that rounding to two decimals can move a
      // coordinate.
      for (std::size_t c = 0; c < circles.size(); ++c)
        if (std::hypot(circles[c].first - p.first, circles[c].second - p.second) < radius[c])
          half = std::max(half, radius[c] - std::hypot(circles[c].first - p.first, circles[c].second - p.second));
      // The contact's point is the pin as the task has it (two decimals).
      for (std::size_t c = 0; c < contacts.size(); ++c)
        if (std::fabs(contacts[c].first - p.first) < 0.006 && std::fabs(contacts[c].second - p.second) < 0.006)
          half = std::max(half, contact_half[c]);
      // Pads get the owners -1, -2, -3 and so on, which keeps them apart from trace indexes
      // starting at 0. The number is decoded as an index into the copper list, which works because
      // the pads are placed there first.
      pads.push_back({p.first, p.second, p.first, p.second, half, static_cast<int>(n), 0,
                      -1 - static_cast<int>(pads.size())});
    }
  }
  return pads;
}

// Sorts the copper into square buckets and compares pieces that share one, instead of trying all
// pairs. The least gap is kept per pair of owners, so two long traces running side by side produce
// one violation and not one per segment.
template <class Problem>
void measure_clearance(const std::string& dir, const std::vector<Net>& nets, const std::vector<Trace>& traces,
                       int mode, double cell, const CheckOptions& options, CheckReport& rep, Problem problem) {
  std::vector<Copper> cu = pads_of(dir, nets, options);
  double widest = 0.0;
  for (const Copper& c : cu) widest = std::max(widest, c.half);
  for (std::size_t i = 0; i < traces.size(); ++i) {
    const Trace& t = traces[i];
    // A trace without a net has no other net to be compared with; check() has reported it already.
    if (t.net < 0) continue;
    // A trace of width 0 (the task's) is drawn at its pen's width.
    const double half = drawn_width(t.width, t.pen, options) / 2.0;
    widest = std::max(widest, half);
    for (std::size_t s = 0; s + 1 < t.pts.size(); ++s)
      cu.push_back({t.pts[s].first, t.pts[s].second, t.pts[s + 1].first, t.pts[s + 1].second, half, t.net, t.drawing,
                    static_cast<int>(i)});
  }
  // Only copper this near is compared: two cells, or the clearance asked for.
  const double radius = std::max(2.0 * cell, options.min_clearance);
  // With a step of 0.5 the radius is 1.0, and a requested clearance of 2 raises it to 2. When none
  // was requested the option is negative and the two cells decide. The radius is reported so that
  // format() can say what was searched when nothing was found.
  rep.clearance_radius = radius;
  // Two of the widest pieces can have centre lines this far apart and still be within the radius.
  // The boxes of both pieces are grown by it, so such a pair is sure to meet in a bucket. The
  // floor on the bucket size avoids dividing by zero.
  const double reach = radius + 2.0 * widest;
  const double bucket = std::max(reach, 1e-3);
  std::unordered_map<long long, std::vector<int>> grid;
  // Different buckets may fall on one key. That merely adds comparisons, since the true distance
  // is measured for each pair.
  auto bkey = [](long long i, long long j) { return i * 4000037LL + j; };
  auto span = [&](const Copper& c, long long& i0, long long& i1, long long& j0, long long& j1) {
    i0 = static_cast<long long>(std::floor((std::min(c.ax, c.bx) - reach) / bucket));
    i1 = static_cast<long long>(std::floor((std::max(c.ax, c.bx) + reach) / bucket));
    j0 = static_cast<long long>(std::floor((std::min(c.ay, c.by) - reach) / bucket));
    j1 = static_cast<long long>(std::floor((std::max(c.ay, c.by) + reach) / bucket));
    return (i1 - i0 + 1) * (j1 - j0 + 1) <= 1000000;
  };
  for (std::size_t k = 0; k < cu.size(); ++k) {
    long long i0, i1, j0, j1;
    // The finite test must come first, because span() turns the coordinates into integers. Pieces
    // that would fill more than a million buckets are left out, which bounds the memory of the
    // grid.
    if (!std::isfinite(cu[k].ax + cu[k].ay + cu[k].bx + cu[k].by) || !span(cu[k], i0, i1, j0, j1)) continue;
    for (long long i = i0; i <= i1; ++i)
      for (long long j = j0; j <= j1; ++j) grid[bkey(i, j)].push_back(static_cast<int>(k));
  }
  // The least clearance of each pair of pieces that belong to two nets: a
  // trace against a pad, or two traces of one result drawing.
  std::map<std::pair<int, int>, std::pair<double, std::pair<double, double>>> pair_min; // owners -> clearance, where
  for (const auto& [key, list] : grid) {
    (void)key;
    for (std::size_t u = 0; u < list.size(); ++u)
      for (std::size_t v = u + 1; v < list.size(); ++v) {
        const Copper& a = cu[static_cast<std::size_t>(list[u])];
        const Copper& b = cu[static_cast<std::size_t>(list[v])];
        // Copper of one net may touch, and two pads are the board's own business, not the
        // router's. A pad has no layer of its own and is compared with traces of every result
        // drawing, while traces need the same drawing.
        if (a.net == b.net || (a.owner < 0 && b.owner < 0)) continue;
        if (a.owner >= 0 && b.owner >= 0 && a.drawing != b.drawing) continue;
        const double d = seg_seg_dist(a.ax, a.ay, a.bx, a.by, b.ax, b.ay, b.bx, b.by);
        // The scheme mode crosses traces on purpose.
        if (mode == 1 && d == 0.0 && a.owner >= 0 && b.owner >= 0) continue;
        const double gap = d - a.half - b.half;
        if (gap > radius) continue;
        // Ordering the owners gives a pair one key whichever piece comes first. It also puts a
        // pad's negative number in front, so the message below needs to look at the first owner
        // alone.
        const std::pair<int, int> owners = std::minmax(a.owner, b.owner);
        // The mean of the four end points: a place to look at, not the exact point of closest
        // approach.
        const std::pair<double, double> where{(a.ax + a.bx + b.ax + b.bx) / 4.0, (a.ay + a.by + b.ay + b.by) / 4.0};
        auto [it, fresh] = pair_min.emplace(owners, std::make_pair(gap, where));
        // A pair can meet in several buckets and through several segments; keeping the smaller gap
        // makes the repeats harmless.
        if (!fresh && gap < it->second.first) it->second = {gap, where};
      }
  }
  auto net_of = [&](int owner) {
    return owner >= 0 ? traces[static_cast<std::size_t>(owner)].net : cu[static_cast<std::size_t>(-1 - owner)].net;
  };
  auto f3 = [](double v) { return psys::format_fixed(v, 0, 3); };
  for (const auto& [owners, m] : pair_min) {
    const double gap = m.first;
    const int na = net_of(owners.first) + 1, nb = net_of(owners.second) + 1;
    const std::string what = owners.first < 0 ? "a pad of net " + std::to_string(na) + " and a trace of net " +
                                                    std::to_string(nb)
                                              : "traces of nets " + std::to_string(na) + " and " + std::to_string(nb);
    const std::string where = what + " near (" + f3(m.second.first) + ", " + f3(m.second.second) + ")";
    if (!rep.clearance_found || gap < rep.clearance) {
      rep.clearance_found = true;
      rep.clearance = gap;
      rep.clearance_where = where;
    }
    // A gap equal to the limit passes, with a slack of 1e-6 for rounding. A negative limit means
    // none was asked for, and the gap is then reported without a violation.
    if (options.min_clearance >= 0.0 && gap < options.min_clearance - 1e-6)
      problem("clearance " + f3(gap) + " between " + where + ", less than " + f3(options.min_clearance));
  }
}

// The obstacle cells of the built grid, one bit each. The grid is read tile
// by tile in the order of its swap file, each tile paged in once: read cell
// by cell along whole rows, a grid of many tiles pages every tile in again
// for each of its rows.
struct Obstacles {
  int nx = 0;
  std::vector<std::uint64_t> bits;
  bool at(int x, int y) const { // 1-based, inside the grid
    // Cells are numbered along the rows. With nx = 100, cell (3, 2) is bit 102, which is bit 38 of
    // word 1.
    const std::size_t i = static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x - 1);
    return (bits[i >> 6] >> (i & 63)) & 1u;
  }
};

Obstacles obstacles_of(corbeth::RouterContext& ctx) {
  Obstacles o;
  const int nx = ctx.geo.nx, ny = ctx.geo.ny;
  o.nx = nx;
  o.bits.assign((static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) + 63) / 64, 0);
  // At least 1, since a tile size of 0 would keep the loops below from advancing.
  const int tx = std::max(1, ctx.win.tile_x), ty = std::max(1, ctx.win.tile_y);
  for (int y0 = 0; y0 < ny; y0 += ty)
    for (int x0 = 0; x0 < nx; x0 += tx) {
      // The last tile of a row may stick out past the grid, so its width is cut at nx, as the row
      // loop cuts its height at ny.
      const int w = std::min(tx, nx - x0);
      for (int y = y0 + 1; y <= std::min(ny, y0 + ty); ++y) {
        // A tile's row lies in one piece of its memory.
        const std::int16_t* row = ctx.cell_ptr(x0 + 1, y, false);
        const std::size_t base = static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x0);
        for (int a = 0; a < w; ++a)
          if (row[a] == corbeth::kObstacle) o.bits[(base + a) >> 6] |= std::uint64_t{1} << ((base + a) & 63);
      }
    }
  return o;
}

} // namespace

// Parses the whole description before writing, so a bad line leaves the folder untouched. Returns
// an empty string on success, else a message with the line number or the files that failed.
// Repeated settings overwrite earlier ones, while shapes and nets add up.
std::string author(const std::string& description, const std::string& dir) {
  // Starting values for what the description leaves out: a board of 100 by 100, then the mode in
  // p[0], the costs in p[1] to p[5] and the grid step in p[6] and p[7].
  float bw = 100, bh = 100, p[8] = {2, 0, 1, 1, 5, 20, 1, 1};
  bool layers = false;
  std::vector<Item> items;
  std::vector<std::vector<float>> nets;
  std::istringstream in(description);
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
    std::istringstream ls(line);
    std::string word;
    if (!(ls >> word)) continue;
    std::vector<float> v;
    std::string tok;
    std::string flag;
    while (ls >> tok) {
      double d = 0;
      // The layers directive is the one that takes a word; elsewhere a token that is not a number
      // ends the parse with an error.
      if (!psys::parse_double(tok, d)) {
        if (word == "layers") {
          flag = tok;
          continue;
        }
        return "line " + std::to_string(no) + ": not a number: " + tok;
      }
      v.push_back(static_cast<float>(d));
    }
    auto need = [&](std::size_t n, bool at_least = false) {
      return at_least ? v.size() >= n : v.size() == n;
    };
    auto points = [&](std::size_t from) {
      std::vector<std::pair<float, float>> pts;
      for (std::size_t i = from; i + 1 < v.size(); i += 2) pts.emplace_back(v[i], v[i + 1]);
      return pts;
    };
    std::string bad = "line " + std::to_string(no) + ": wrong values for " + word;
    if (word == "board") {
      if (!need(2)) return bad;
      bw = v[0];
      bh = v[1];
    } else if (word == "mode") {
      if (!need(1)) return bad;
      p[0] = v[0];
    } else if (word == "costs") {
      if (!need(5)) return bad;
      for (int i = 0; i < 5; ++i) p[i + 1] = v[static_cast<std::size_t>(i)];
    } else if (word == "step") {
      if (!need(2)) return bad;
      p[6] = v[0];
      p[7] = v[1];
    } else if (word == "layers") {
      layers = flag == "Y" || flag == "y";
    } else if (word == "line" || word == "poly") {
      // At least two points and no odd value left over. The pen 11 given to poly is the closed
      // form of pen 1.
      if (!need(4, true) || v.size() % 2) return bad;
      items.push_back(make_item(points(0), 0.0f, word == "poly" ? 11 : 1));
    } else if (word == "circle") {
      if (!need(3)) return bad;
      items.push_back(make_item({{v[2], 0}, {0, v[2]}, {v[0], v[1]}}, 1.0f, 1));
    } else if (word == "arc") {
      if (!need(5)) return bad;
      // The pairs are stored as angles, two radius vectors and centre, so the order of the
      // directive's values is turned round here.
      items.push_back(make_item({{v[3], v[4]}, {v[2], 0}, {0, v[2]}, {v[0], v[1]}}, 2.0f, 1));
    } else if (word == "contact") {
      if (!need(2)) return bad;
      items.push_back(make_item({{v[0], v[1]}}, 100.0f, 1));
    } else if (word == "net") {
      // An odd count is right here: the value V and then whole points.
      if (!need(1, true) || v.size() % 2 == 0) return bad;
      std::vector<float> vals(v.begin() + 1, v.end());
      // V moves behind the points, where the task file has it: "net 5 1 2 3 4" is stored as 1 2 3
      // 4 5. The loop below stops before it, so contacts are drawn at (1, 2) and (3, 4).
      vals.push_back(v[0]);
      for (std::size_t i = 0; i + 1 < vals.size(); i += 2)
        items.push_back(make_item({{vals[i], vals[i + 1]}}, 100.0f, 1));
      nets.push_back(vals);
    } else {
      return "line " + std::to_string(no) + ": unknown directive " + word;
    }
  }
  auto recs = pack(items);
  if (!corbeth::write_drawing(psys::join_path(dir, "RIS.I"), recs) ||
      !corbeth::write_drawing(psys::join_path(dir, "RIS2.I"), recs))
    return "the board drawings cannot be written";
  std::string t;
  // Fixed columns of eight: six values with two decimals, two with four, then an integer. check()
  // reads the line by position, so a changed width would shift every later value.
  for (int i = 0; i < 8; ++i) t += psys::fortran_f(p[i], 8, i < 6 ? 2 : 4);
  t += psys::fortran_i(2, 8) + "\r\n";
  auto block = [&](const std::vector<float>& vals) {
    // The count stands on a line of its own and the values follow, ten to a line: 23 values take
    // lines of 10, 10 and 3.
    t += psys::fortran_i(static_cast<long long>(vals.size()), 8) + "\r\n";
    std::string l;
    for (std::size_t i = 0; i < vals.size(); ++i) {
      l += f82(vals[i]);
      if ((i + 1) % 10 == 0 || i + 1 == vals.size()) {
        t += l + "\r\n";
        l.clear();
      }
    }
  };
  for (const auto& n : nets) block(n);
  // A block with a count of 1 ends the list of nets; check() stops reading at that count.
  block({9888.0f});
  if (!psys::write_file(psys::join_path(dir, "VESKD8.DAT"), t) ||
      !psys::write_file(psys::join_path(dir, "gabar"), f82(bw) + f82(bh) + "\r\n") ||
      !psys::write_file(psys::join_path(dir, "Sloitr.dat"), layers ? "Y" : "N"))
    return "the task files cannot be written";
  return {};
}

std::string dump(const std::string& path) {
  std::vector<Record> recs;
  if (!corbeth::read_drawing(path, recs)) return "cannot read " + path + "\n";
  std::ostringstream o;
  int r = 0;
  for (const Record& rec : recs) {
    o << "record " << ++r << ": " << rec.size() << " pairs\n";
    std::string pts;
    int k = 0;
    // The attribute pair is printed among the points here, its pen bits shown as a float. The
    // second listing below reads the same pair properly as kind and pen.
    for (const PointSlot& s : rec) {
      if (s.is_end()) {
        o << "  item " << pts << " width " << s.y() << "\n";
        pts.clear();
        k = 0;
        continue;
      }
      ++k;
      pts += "(" + std::to_string(s.x()) + ", " + std::to_string(s.y()) + ") ";
      (void)k;
    }
    if (!pts.empty()) o << "  unfinished " << pts << "\n";
  }
  // Kind and pen read off the attribute pairs, as a second listing.
  for (const Item& it : items_of(recs)) {
    // An item of one pair is a bare end mark and has no attribute to read.
    if (it.size() < 2) continue;
    const PointSlot& a = it[it.size() - 2];
    o << "kind " << a.x() << " pen " << (a.y_int() & 0xff) << " points " << it.size() - 2 << "\n";
  }
  return o.str();
}

namespace {

// The layer drawings of the split: a layer is one sheet of copper, so no
// cell of it may hold pieces of two nets, crossings included. A piece's net
// is that of the trace of the pass's result drawing it was cut from (pass 1:
// SL1.I and SL2.I from S0001.I; the last later pass: SL4.I and SL5.I from
// the last result drawing). Its cells are taken as the result drawing's are.
void check_layers(const std::string& dir, corbeth::RouterContext& ctx, const std::vector<Trace>& traces,
                  int passes, const std::function<void(const std::string&)>& problem) {
  const int nx = ctx.geo.nx, ny = ctx.geo.ny;
  for (int first : {1, 4}) {
    const int drawing = first == 1 ? 1 : passes;
    // With a single pass there are no later layer drawings to check.
    if (first == 4 && passes < 2) break;
    std::map<std::pair<long long, long long>, int> piece_net; // the ends, either way round -> net
    for (const Trace& t : traces) {
      if (t.drawing != drawing || t.net < 0) continue;
      for (std::size_t s = 0; s + 1 < t.pts.size(); ++s) {
        const long long a = key_of(t.pts[s].first, t.pts[s].second);
        const long long b = key_of(t.pts[s + 1].first, t.pts[s + 1].second);
        // The ends are ordered so that a piece cut in the opposite direction still finds its
        // trace. If two traces hold the same piece, the first keeps it.
        piece_net.emplace(std::make_pair(std::min(a, b), std::max(a, b)), t.net);
      }
    }
    for (int layer = first; layer < first + 2; ++layer) {
      const std::string name = "SL" + std::to_string(layer) + ".I";
      std::vector<Record> recs;
      if (!corbeth::read_drawing(psys::join_path(dir, name), recs)) continue;
      std::map<long long, std::pair<int, bool>> owner; // cell -> net, reported
      for (const Item& it : items_of(recs)) {
        if (it.size() != 4 || it[2].x() != 0.0f) continue; // a piece: two ends, attribute, end
        const long long a = key_of(it[0].x(), it[0].y()), b = key_of(it[1].x(), it[1].y());
        const auto pn = piece_net.find(std::make_pair(std::min(a, b), std::max(a, b)));
        // A piece must match a whole trace segment, both ends to the hundredth; otherwise its net
        // is unknown and it takes no part in the cell test.
        if (pn == piece_net.end()) {
          problem(name + ": a piece from (" + std::to_string(it[0].x()) + ", " + std::to_string(it[0].y()) +
                  ") that no trace of " + corbeth::result_name(drawing) + " holds");
          continue;
        }
        const int net = pn->second;
        const int cx1 = ctx.cell_x(it[0].x()), cy1 = ctx.cell_y(it[0].y());
        const int cx2 = ctx.cell_x(it[1].x()), cy2 = ctx.cell_y(it[1].y());
        const int n = std::max(std::abs(cx2 - cx1), std::abs(cy2 - cy1));
        for (int k = 0; k <= n; ++k) {
          // Steps along the longer axis and scales the other with integer division. From (10, 10)
          // to (13, 11), n is 3 and the cells are (10, 10), (11, 10), (12, 10) and (13, 11). A
          // piece inside one cell has n = 0, which the test guards against dividing by.
          const int cx = n ? cx1 + (cx2 - cx1) * k / n : cx1, cy = n ? cy1 + (cy2 - cy1) * k / n : cy1;
          if (cx < 1 || cy < 1 || cx > nx || cy > ny) continue;
          const auto [o, fresh] = owner.emplace(static_cast<long long>(cx) * 65536 + cy, std::make_pair(net, false));
          // The first net to reach a cell keeps it. Later pieces of that net pass, and the flag
          // limits the report to one message per cell however many nets meet there.
          if (fresh || o->second.first == net || o->second.second) continue;
          o->second.second = true; // once per cell
          problem("nets " + std::to_string(o->second.first + 1) + " and " + std::to_string(net + 1) + " share cell (" +
                  std::to_string(cx) + ", " + std::to_string(cy) + ") on " + name);
        }
      }
    }
  }
}

} // namespace

CheckReport check(const std::string& dir, std::string& error) { return check(dir, error, CheckOptions{}); }

// A non-empty error means the folder could not be checked and the report is incomplete; violations
// are counted in the report instead. The stages depend on one another: the task gives pins, the
// pins give traces their nets, and the later tests use both.
CheckReport check(const std::string& dir, std::string& error, const CheckOptions& options) {
  CheckReport rep;
  auto problem = [&](const std::string& s) {
    ++rep.violations;
    // The count goes on, but the texts stop at 50, so violations can exceed the number of messages
    // printed.
    if (rep.problems.size() < 50) rep.problems.push_back(s);
  };
  // Task.
  corbeth::RouterContext ctx;
  TempFolder tmp;
  // The router code works in the scratch folder, which keeps its files out of the folder being
  // checked.
  ctx.dir = tmp.path;
  std::vector<Net> nets;
  try {
    corbeth::TextIn task;
    if (!task.open(psys::join_path(dir, "VESKD8.DAT"))) {
      error = "VESKD8.DAT cannot be read";
      return rep;
    }
    std::string line;
    task.read_line(line);
    for (int i = 0; i < 8; ++i)
      corbeth::field_f(line, i < 6 ? i * 8 : 48 + (i - 6) * 8, 8, i < 6 ? 2 : 4, ctx.rtprm.p[static_cast<std::size_t>(i)]);
    for (;;) {
      long long n = 0;
      // Reading stops at the closing block, whose count is 1, or where the file ends or no longer
      // parses.
      if (!task.read_line(line) || !corbeth::field_i(line, 0, 8, n) || n == 1) break;
      // Must be tested before the values are read, because they go into the router's own pin
      // buffer.
      if (n > corbeth::kMaxPinValues) {
        error = "a net of more than 500 values";
        return rep;
      }
      int k = n < 0 ? 0 : static_cast<int>(n);
      if (!task.values(ctx.pinlst.values.data(), k, 8, 2)) break;
      ctx.pinlst.npin = static_cast<std::int16_t>(k);
      Net net;
      if (k > 0) {
        corbeth::duppin(ctx.pinlst, ctx.pinsav);
        // The last value belongs to no pin: with 5 values, i takes 1 and 3 and the fifth is left.
        // The bound is npin as it stands after duppin().
        for (int i = 1; i + 1 < ctx.pinlst.npin; i += 2) net.pins.emplace_back(ctx.pinlst.pin(i), ctx.pinlst.pin(i + 1));
      }
      // Nets with fewer than two pins are kept too, so that an index plus one remains the net's
      // number in the task. Later steps skip them.
      nets.push_back(net);
    }
    std::string g;
    psys::read_file(psys::join_path(dir, "gabar"), g);
    if (!corbeth::parse_gabar(g.substr(0, g.find('\n')), ctx.board_x, ctx.board_y)) {
      error = "gabar cannot be read";
      return rep;
    }
    // The parameters are numbered from 1 here, so these are the seventh and eighth. The step and
    // the board size must be set before grdbld() builds the grid.
    ctx.geo.sx = ctx.rtprm(7);
    ctx.geo.sy = ctx.rtprm(8);
    corbeth::PassFiles f;
    if (!f.board.open(psys::join_path(dir, "RIS.I"))) {
      error = "RIS.I cannot be read";
      return rep;
    }
    corbeth::grdbld(ctx, f);
  } catch (const corbeth::RouterStop& e) {
    error = e.what();
    return rep;
  }
  const int nx = ctx.geo.nx, ny = ctx.geo.ny, mode = ctx.mode();
  // The obstacles are copied out first, because the next line discards the grid. The geometry in
  // ctx is still used afterwards by cell_x() and cell_y().
  const Obstacles board = obstacles_of(ctx);
  ctx.mclose_delete();

  std::unordered_map<long long, int> pin_net;
  std::map<long long, std::vector<int>> pin_cells; // cell -> the nets with a pin there
  for (std::size_t n = 0; n < nets.size(); ++n) {
    const auto& pins = nets[n].pins;
    if (pins.size() < 2) continue;
    ++rep.nets;
    rep.connections += static_cast<int>(pins.size()) - 1;
    for (std::size_t k = 0; k < pins.size(); ++k) {
      // At a point shared by two nets the later net wins in pin_net, while pin_cells lists both,
      // so neither is accused of running over its own pin.
      pin_net[key_of(pins[k].first, pins[k].second)] = static_cast<int>(n);
      std::vector<int>& at = pin_cells[static_cast<long long>(ctx.cell_x(pins[k].first)) * 65536 + ctx.cell_y(pins[k].second)];
      if (std::find(at.begin(), at.end(), static_cast<int>(n)) == at.end()) at.push_back(static_cast<int>(n));
      if (k > 0) {
        double dx = std::fabs(pins[k].first - pins[k - 1].first), dy = std::fabs(pins[k].second - pins[k - 1].second);
        // The bound follows the pins in task order. Mode 0 measures with diagonals: 5 across and 3
        // up cost 5 + 0.414 * 3, about 6.24. The other modes add the two sides, which gives 8.
        rep.bound += mode == 0 ? std::max(dx, dy) + (std::sqrt(2.0) - 1.0) * std::min(dx, dy) : dx + dy;
      }
    }
  }

  // Result drawings.
  std::vector<Trace> traces;
  for (int d = 1;; ++d) {
    std::string name = corbeth::result_name(d);
    // Results are numbered from 1 without gaps: the first missing number ends the search, and
    // passes is the last one found.
    if (!psys::file_exists(psys::join_path(dir, name))) break;
    std::vector<Record> recs;
    if (!corbeth::read_drawing(psys::join_path(dir, name), recs)) {
      error = name + " cannot be read";
      return rep;
    }
    rep.passes = d;
    for (const Item& it : items_of(recs)) {
      // A trace has at least two points besides its attribute and end, and the kind 0; other items
      // are passed over.
      if (it.size() < 4 || it[it.size() - 2].x() != 0.0f) continue;
      Trace t;
      t.drawing = d;
      t.width = it.back().y();
      t.pen = it[it.size() - 2].y_int();
      for (std::size_t i = 0; i + 2 < it.size(); ++i) t.pts.emplace_back(it[i].x(), it[i].y());
      traces.push_back(t);
    }
  }
  rep.traces = static_cast<int>(traces.size());
  for (const char* name : {"SL3.I", "SL6.I"}) {
    std::vector<Record> recs;
    if (corbeth::read_drawing(psys::join_path(dir, name), recs))
      for (const Item& it : items_of(recs))
        if (it.size() >= 2 && it[it.size() - 2].x() == 108.0f) ++rep.vias;
  }
  std::vector<int> failed_in_net(nets.size(), 0);
  {
    std::vector<Record> recs;
    if (corbeth::read_drawing(psys::join_path(dir, "BAD.I"), recs))
      for (const Item& it : items_of(recs)) {
        ++rep.failed;
        // The tree pick may have put a trace point in place of the first pin.
        for (std::size_t k = 0; k < 2 && k < it.size(); ++k) {
          auto pn = pin_net.find(key_of(it[k].x(), it[k].y()));
          if (pn != pin_net.end()) {
            // Counts against one net per failure, found through the first of the two points that
            // is a pin. A net with such a record may later be unconnected without a violation.
            ++failed_in_net[static_cast<std::size_t>(pn->second)];
            break;
          }
        }
      }
  }

  // Nets of the traces, and their connectivity.
  DisjointSets ds;
  std::vector<std::vector<int>> pin_node(nets.size());
  // Pins get their nodes before the traces do; a net is whole when its pin nodes share one root.
  for (std::size_t n = 0; n < nets.size(); ++n)
    for (std::size_t k = 0; k < nets[n].pins.size(); ++k) pin_node[n].push_back(ds.add());
  std::vector<int> trace_node;
  auto pin_at = [&](float x, float y) -> int {
    auto it = pin_net.find(key_of(x, y));
    return it == pin_net.end() ? -1 : it->second;
  };
  for (Trace& t : traces) {
    trace_node.push_back(ds.add());
    int a = pin_at(t.pts.back().first, t.pts.back().second);
    int b = pin_at(t.pts.front().first, t.pts.front().second);
    // The last point is asked first and the first point is the fallback, since a branch may have
    // one end on a trace instead of a pin.
    t.net = a >= 0 ? a : b;
    if (t.net < 0) problem("a trace of " + corbeth::result_name(t.drawing) + " from (" +
                           std::to_string(t.pts.front().first) + ", " + std::to_string(t.pts.front().second) +
                           ") has no end on a pin");
  }
  // A branch joins an earlier trace at a grid point: within the same cell.
  const double join_tol = 0.75 * std::max(ctx.geo.sx, ctx.geo.sy);
  for (std::size_t i = 0; i < traces.size(); ++i) {
    const Trace& t = traces[i];
    if (t.net < 0) continue;
    // Each end is looked up among the net's pins first and then on its other traces, whatever
    // their drawing. One joined trace is enough, because further links follow through the sets.
    for (const auto& e : {t.pts.front(), t.pts.back()}) {
      bool joined = false;
      const auto& pins = nets[static_cast<std::size_t>(t.net)].pins;
      for (std::size_t k = 0; k < pins.size(); ++k)
        if (key_of(pins[k].first, pins[k].second) == key_of(e.first, e.second)) {
          ds.join(trace_node[i], pin_node[static_cast<std::size_t>(t.net)][k]);
          joined = true;
        }
      if (joined) continue;
      for (std::size_t j = 0; j < traces.size() && !joined; ++j) {
        if (j == i || traces[j].net != t.net) continue;
        const auto& q = traces[j].pts;
        for (std::size_t s = 0; s + 1 < q.size(); ++s)
          if (seg_dist(e.first, e.second, q[s].first, q[s].second, q[s + 1].first, q[s + 1].second) <= join_tol) {
            ds.join(trace_node[i], trace_node[j]);
            joined = true;
            break;
          }
      }
      if (!joined)
        problem("net " + std::to_string(t.net + 1) + ": a trace end (" + std::to_string(e.first) + ", " +
                std::to_string(e.second) + ") is neither on a pin nor on the net's traces");
    }
  }
  for (std::size_t n = 0; n < nets.size(); ++n) {
    if (nets[n].pins.size() < 2) continue;
    int root = ds.find(pin_node[n][0]);
    bool all = true;
    for (int p : pin_node[n]) all = all && ds.find(p) == root;
    if (all)
      ++rep.nets_connected;
    else if (failed_in_net[n] == 0)
      problem("net " + std::to_string(n + 1) + " is not connected and no failure is recorded for it");
  }

  // Length of the connected nets against the bound of their trees.
  {
    auto dist = [&](std::pair<float, float> a, std::pair<float, float> b) {
      double dx = std::fabs(a.first - b.first), dy = std::fabs(a.second - b.second);
      return mode == 0 ? std::max(dx, dy) + (std::sqrt(2.0) - 1.0) * std::min(dx, dy) : dx + dy;
    };
    std::vector<double> net_length(nets.size(), 0.0);
    for (const Trace& t : traces) {
      if (t.net < 0) continue;
      for (std::size_t s = 0; s + 1 < t.pts.size(); ++s)
        net_length[static_cast<std::size_t>(t.net)] +=
            std::hypot(t.pts[s + 1].first - t.pts[s].first, t.pts[s + 1].second - t.pts[s].second);
    }
    for (std::size_t n = 0; n < nets.size(); ++n) {
      const auto& pins = nets[n].pins;
      if (pins.size() < 2) continue;
      int root = ds.find(pin_node[n][0]);
      bool all = true;
      for (int p : pin_node[n]) all = all && ds.find(p) == root;
      // Only connected nets count here, so that connected_length and tree_bound cover the same
      // nets and can be compared.
      if (!all) continue;
      rep.connected_length += net_length[n];
      // For up to three pins without diagonals the shortest tree is half the perimeter of the
      // enclosing box. Pins (0, 0), (4, 0) and (2, 3) give 4 + 3 = 7, where a tree of pin-to-pin
      // links would need 9.
      if (mode != 0 && pins.size() <= 3) {
        float x0 = pins[0].first, x1 = x0, y0 = pins[0].second, y1 = y0;
        for (auto [x, y] : pins) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        rep.tree_bound += (x1 - x0) + (y1 - y0);
        continue;
      }
      // Prim's spanning tree.
      std::vector<double> d(pins.size(), 1e300);
      std::vector<char> in(pins.size(), 0);
      d[0] = 0;
      for (std::size_t it = 0; it < pins.size(); ++it) {
        std::size_t u = pins.size();
        for (std::size_t v = 0; v < pins.size(); ++v)
          if (!in[v] && (u == pins.size() || d[v] < d[u])) u = v;
        in[u] = 1;
        rep.tree_bound += d[u];
        for (std::size_t v = 0; v < pins.size(); ++v)
          if (!in[v]) d[v] = std::min(d[v], dist(pins[u], pins[v]));
      }
    }
  }

  // Length, bends, and the cells of every trace.
  std::map<std::pair<int, long long>, std::pair<int, int>> owner; // (drawing, cell) -> (net, axis)
  for (const Trace& t : traces) {
    for (std::size_t s = 0; s + 1 < t.pts.size(); ++s) {
      double dx = t.pts[s + 1].first - t.pts[s].first, dy = t.pts[s + 1].second - t.pts[s].second;
      rep.length += std::sqrt(dx * dx + dy * dy);
      if (s > 0) {
        double ex = t.pts[s].first - t.pts[s - 1].first, ey = t.pts[s].second - t.pts[s - 1].second;
        // A cross product near zero means the direction has not turned, so a straight run stored
        // as several segments adds no bend.
        if (std::fabs(ex * dy - ey * dx) > 1e-6) ++rep.bends;
      }
      if (t.net < 0) continue;
      int cx1 = ctx.cell_x(t.pts[s].first), cy1 = ctx.cell_y(t.pts[s].second);
      int cx2 = ctx.cell_x(t.pts[s + 1].first), cy2 = ctx.cell_y(t.pts[s + 1].second);
      int n = std::max(std::abs(cx2 - cx1), std::abs(cy2 - cy1));
      // 0 is along a row, 1 along a column and 2 a slanted step; the crossing test below depends
      // on it.
      int axis = cy1 == cy2 ? 0 : (cx1 == cx2 ? 1 : 2);
      for (int k = 0; k <= n; ++k) {
        int cx = n ? cx1 + (cx2 - cx1) * k / n : cx1, cy = n ? cy1 + (cy2 - cy1) * k / n : cy1;
        if (cx < 1 || cy < 1 || cx > nx || cy > ny) {
          problem("net " + std::to_string(t.net + 1) + ": a trace leaves the board");
          // Ends the walk along this segment, so it is reported once and not for each cell
          // outside.
          break;
        }
        long long cell = static_cast<long long>(cx) * 65536 + cy;
        auto pc = pin_cells.find(cell);
        // A cell with one of the trace's own pins is allowed even when the board marks it as an
        // obstacle, as a trace could not reach its pin otherwise.
        bool own_pin = pc != pin_cells.end() &&
                       std::find(pc->second.begin(), pc->second.end(), t.net) != pc->second.end();
        if (!own_pin && board.at(cx, cy))
          problem("net " + std::to_string(t.net + 1) + ": a trace on an obstacle at cell (" + std::to_string(cx) +
                  ", " + std::to_string(cy) + ")");
        else if (!own_pin && pc != pin_cells.end())
          // The pin is no obstacle of the drawing, but it is the other net's.
          problem("net " + std::to_string(t.net + 1) + ": a trace on a pin of net " +
                  std::to_string(pc->second.front() + 1) + " at cell (" + std::to_string(cx) + ", " +
                  std::to_string(cy) + ")");
        // The drawing is part of the key, so nets may use one cell in different passes. Within a
        // drawing the first net holds the cell.
        auto [it, fresh] = owner.emplace(std::make_pair(t.drawing, cell), std::make_pair(t.net, axis));
        if (fresh || it->second.first == t.net) continue;
        // Mode 1 accepts a row crossing a column and counts it. Two nets along the same axis, or a
        // slanted step, remain a violation there, and in other modes sharing is always one.
        if (mode == 1 && axis != 2 && it->second.second != 2 && axis != it->second.second)
          ++rep.crossings;
        else
          problem("nets " + std::to_string(it->second.first + 1) + " and " + std::to_string(t.net + 1) +
                  " share cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
      }
    }
  }
  // Both calls need the nets given to the traces above, and this one also needs the number of
  // passes.
  check_layers(dir, ctx, traces, rep.passes, problem);
  measure_clearance(dir, nets, traces, mode, std::max(ctx.geo.sx, ctx.geo.sy), options, rep, problem);
  return rep;
}

std::string usage(const std::string& tool) {
  if (tool == "routeauthor")
    return "usage: routeauthor DESCRIPTION [FOLDER]\n"
           "Writes RIS.I, RIS2.I, VESKD8.DAT, gabar and Sloitr.dat into FOLDER (default: the\n"
           "current folder) from a board description, one directive a line:\n"
           "  board W H | mode P1 | costs P2 P3 P4 P5 P6 | step SX SY | layers Y|N\n"
           "  line x1 y1 x2 y2 ... | poly x1 y1 ... | circle cx cy r | arc cx cy r a0 a1\n"
           "  contact x y | net V x1 y1 x2 y2 ...\n";
  if (tool == "routedump")
    return "usage: routedump FILE...\n"
           "Lists the records and items of the router's drawing files.\n";
  return "usage: routecheck [--clearance MM] [--pens W0,...,W7] [FOLDER]\n"
         "Checks the router's results in FOLDER (default: the current folder) against its\n"
         "task and board: connectivity, obstacles, shared cells, length and failures.\n"
         "The clearance between copper of two nets is measured on the outlines the\n"
         "editor's Gerber export draws: traces at the task's width, pads as the circles and\n"
         "contacts of the board drawings on the pins, each at its own width, else at its\n"
         "pen's (--pens: the widths of the pens 0 to 7 in MM; default the editor's pens\n"
         "0.3,1.4,0.64,0.28,1.0,3.0,1.0,1.0). With --clearance, a place closer than MM is\n"
         "a violation.\n"
         "Exit status: 0 no violation, 1 violations found, 2 the folder cannot be read.\n";
}

std::string format(const CheckReport& r) {
  std::ostringstream o;
  o << "nets " << r.nets << ", connected " << r.nets_connected << "\n";
  o << "connections " << r.connections << ", traces " << r.traces << ", failed " << r.failed << "\n";
  o << "passes " << r.passes << "\n";
  o << "length " << psys::format_fixed(r.length, 0, 2) << ", bound " << psys::format_fixed(r.bound, 0, 2) << "\n";
  o << "connected length " << psys::format_fixed(r.connected_length, 0, 2) << ", tree bound "
    << psys::format_fixed(r.tree_bound, 0, 2) << "\n";
  o << "bends " << r.bends << ", crossings " << r.crossings << ", vias " << r.vias << "\n";
  // Without a pair inside the search radius there is no measured value, so the radius is printed
  // as a lower limit.
  if (r.clearance_found)
    o << "clearance " << psys::format_fixed(r.clearance, 0, 3) << " (" << r.clearance_where << ")\n";
  else
    o << "clearance above " << psys::format_fixed(r.clearance_radius, 0, 3) << "\n";
  o << "violations " << r.violations << "\n";
  for (const auto& p : r.problems) o << "  " << p << "\n";
  return o.str();
}

} // namespace routetools
