#include "editor/exchange/Dxf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/ExchangeText.h"
#include "platform/sys/sys.h"

using exchange::TextInput;
using exchange::TextOutput;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Millimetres to micrometres as the files of this editor always converted
// them: divided by 0.001 held in single precision.
const double kMmStep = static_cast<double>(0.001f);
// Longest polyline the reader makes; longer ones continue in the next,
// which starts at the last point of the one before.
constexpr std::size_t kMaxPolylinePoints = 500;
// Blocks inside blocks deeper than this are a loop or a hostile file.
constexpr int kMaxInsertDepth = 16;
constexpr std::int32_t kByBlock = 0, kByLayer = 256, kBlackWhite = 7;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A whole value as a number; false when it is none.
bool Number(std::string_view s, double& v) {
  s = Trim(s);
  std::size_t used = 0;
  v = exchange::ParseReal(s, &used);
  return used != 0 && used == s.size();
}

// ---- geometry in the file's units, before it is placed -------------------------------------

// x' = m p + t in space: an entity's own plane (its object coordinate
// system) and a block copy's placing are both of this kind.
struct Space {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double t[3] = {0, 0, 0};
  Space then(const Space& o) const { // o after this
    Space r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) r.m[i][j] = o.m[i][0] * m[0][j] + o.m[i][1] * m[1][j] + o.m[i][2] * m[2][j];
      r.t[i] = o.m[i][0] * t[0] + o.m[i][1] * t[1] + o.m[i][2] * t[2] + o.t[i];
    }
    return r;
  }
  // The plane z = 0 of this frame lies parallel to the drawing's plane.
  bool flat() const {
    const double size = std::fabs(m[0][0]) + std::fabs(m[0][1]) + std::fabs(m[1][0]) + std::fabs(m[1][1]);
    return std::fabs(m[2][0]) <= 1e-9 * size && std::fabs(m[2][1]) <= 1e-9 * size;
  }
};

// The object coordinate system of an extrusion direction, by the arbitrary
// axis algorithm of the DXF reference: its x axis is the world's y axis (near
// the poles) or z axis crossed with the normal, its y axis the normal
// crossed with that. Columns x, y, normal; a direction of no length is +z.
Space PlaneOf(double nx, double ny, double nz) {
  Space s;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(len > 0) || !std::isfinite(len)) return s;
  nx /= len, ny /= len, nz /= len;
  double ax, ay, az;
  if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) ax = nz, ay = 0, az = -nx; // (0,1,0) x N
  else ax = -ny, ay = nx, az = 0;                                                       // (0,0,1) x N
  const double la = std::sqrt(ax * ax + ay * ay + az * az);
  ax /= la, ay /= la, az /= la;
  double bx = ny * az - nz * ay, by = nz * ax - nx * az, bz = nx * ay - ny * ax; // N x Ax
  const double lb = std::sqrt(bx * bx + by * by + bz * bz);
  bx /= lb, by /= lb, bz /= lb;
  const double cols[3][3] = {{ax, ay, az}, {bx, by, bz}, {nx, ny, nz}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s.m[i][j] = cols[j][i];
  return s;
}

struct Shape {
  enum Kind { Line, Poly, Circle, Arc } kind = Line;
  std::vector<cpoint> pts; // line ends, polyline points, the centre
  bool closed = false;
  double r = 0, start = 0, end = 0; // degrees, counter-clockwise
  std::int32_t colour = kByLayer;
  std::string layer = "0";
  double width = 0;
  // The plane the points lie in and their height in it (lines lie in the
  // world's frame).
  Space plane;
  double elevation = 0, z2 = 0; // z2: a line's second end
  // A true colour (group 420) given the pen nearest it, a radius the file
  // gave negative: drawn, and said.
  std::int32_t truePen = -1;
  bool negativeRadius = false;
  // A SOLID: a filled area of its three or four corners.
  bool filled = false;
};

struct Insert {
  std::string name;
  cpoint at{0, 0};
  double sx = 1, sy = 1, rotation = 0;
  std::int32_t columns = 1, rows = 1;
  double dx = 0, dy = 0;
  std::int32_t colour = kByLayer;
  std::string layer = "0";
  double sz = 1, z = 0; // the insertion point's height in its plane
  Space plane;
};

// An entity of the drawing or of a block as it is kept until it is placed:
// a shape, an INSERT, or a kind left out (told once for every copy a
// block's INSERTs place), by its place in the reader's store of that sort.
// Small, so that the entities a file keeps cost what the budget counts.
struct Item {
  enum class Sort : std::uint8_t { Shape, Insert, LeftOut } sort = Sort::Shape;
  std::uint32_t index = 0;
};

struct Block {
  cpoint base{0, 0};
  double baseZ = 0;
  std::vector<Item> items;
};

// x' = a x + b y + e, y' = c x + d y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  cpoint operator()(cpoint p) const { return {a * p.x + b * p.y + e, c * p.x + d * p.y + f}; }
  Affine then(const Affine& o) const { // o after this
    return {o.a * a + o.b * c, o.a * b + o.b * d, o.c * a + o.d * c, o.c * b + o.d * d, o.a * e + o.b * f + o.e,
            o.c * e + o.d * f + o.f};
  }
  double det() const { return a * d - b * c; }
  // A turn, a mirror and one scale: circles stay circles.
  bool similar(double& scale) const {
    const double s1 = std::hypot(a, c), s2 = std::hypot(b, d);
    scale = s1;
    return s1 > 0 && std::fabs(s1 - s2) <= 1e-9 * s1 && std::fabs(a * b + c * d) <= 1e-9 * s1 * s2;
  }
};

// What the drawing's plane sees of the points at height z of a frame: the
// frame seen from above.
Affine Flat(const Space& s, double z) {
  return {s.m[0][0], s.m[0][1], s.m[1][0], s.m[1][1], s.t[0] + s.m[0][2] * z, s.t[1] + s.m[1][2] * z};
}

Space Scaling(double sx, double sy, double sz) {
  Space s;
  s.m[0][0] = sx, s.m[1][1] = sy, s.m[2][2] = sz;
  return s;
}

// What the report says of shapes the reader drew otherwise than the file
// has them.
constexpr const char* kTilted = "DXF entities in a tilted plane (drawn as projected onto the drawing's plane)";
constexpr const char* kNegativeRadius = "DXF circles and arcs of negative radius (drawn at the radius's size)";
constexpr const char* kTrueColour = "DXF true colours (each drawn with the pen nearest to it)";
constexpr const char* kUnknownUnits = "unknown $INSUNITS values (the drawing read in millimetres)";

// Chords of an arc no further from it than `tolerance` or a ten-thousandth
// of its radius, whichever is more, and at most 720 a turn: no curve gets
// more points than its size needs.
int ChordsOf(double r, double sweepRad, double tolerance) {
  if (!(r > 0) || !std::isfinite(r) || !std::isfinite(sweepRad)) return 1;
  const double t = std::min(std::max(tolerance, 1e-4 * r), r);
  const double step = std::max(2 * std::acos(1 - t / r), 2 * kPi / 720);
  return std::max(1, static_cast<int>(std::ceil(std::fabs(sweepRad) / step)));
}

// The points of an arc from `start` over `sweep` radians, both ends included.
void ArcPoints(std::vector<cpoint>& out, cpoint c, double r, double start, double sweep, double tolerance,
               bool first) {
  const int n = ChordsOf(r, sweep, tolerance);
  for (int k = first ? 0 : 1; k <= n; ++k) {
    const double t = start + sweep * k / n;
    out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
}

// A bulged polyline edge from p to q: the bulge is the tangent of a quarter
// of the included angle, positive counter-clockwise. Adds the points after p.
void BulgeEdge(std::vector<cpoint>& out, cpoint p, cpoint q, double bulge, double tolerance) {
  const double chord = std::hypot(q.x - p.x, q.y - p.y);
  if (!std::isfinite(bulge) || std::fabs(bulge) < 1e-12 || chord == 0) {
    out.push_back(q);
    return;
  }
  const double theta = 4 * std::atan(bulge);
  const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
  // The centre lies off the chord's middle: to the left of p to q for a
  // counter-clockwise arc of less than half a turn, across for more.
  const cpoint m{(p.x + q.x) / 2, (p.y + q.y) / 2};
  const cpoint left{-(q.y - p.y) / chord, (q.x - p.x) / chord};
  const double off = (theta > 0 ? 1.0 : -1.0) * r * std::cos(theta / 2);
  const cpoint centre{m.x + left.x * off, m.y + left.y * off};
  const double start = std::atan2(p.y - centre.y, p.x - centre.x);
  ArcPoints(out, centre, r, start, theta, tolerance, false);
  out.back() = q; // the end exactly where the file put it
}

// ---- colours --------------------------------------------------------------------------------

std::int32_t ColourOfLayer(const std::map<std::string, std::int32_t>& layers, const std::string& layer) {
  const auto it = layers.find(layer);
  if (it == layers.end()) return kBlackWhite;
  // A negative colour is a layer switched off; its entities keep the colour.
  const std::int32_t c = std::abs(it->second);
  return c >= 1 && c <= 255 ? c : kBlackWhite;
}

// Pens of the red, yellow, green, cyan, blue and magenta of the default pen
// table, by hue in steps of 60 degrees.
constexpr std::int32_t kPenOfHue[6] = {4, 6, 2, 3, 1, 5};

// The pen nearest a true colour: greys, black and white pen 7, the others
// by their hue.
std::int32_t PenOfRgb(std::uint32_t rgb) {
  const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi < 48 || hi - lo < 0.25 * hi) return 7;
  double hue = hi == r ? 60 * (g - b) / (hi - lo) : hi == g ? 120 + 60 * (b - r) / (hi - lo) : 240 + 60 * (r - g) / (hi - lo);
  if (hue < 0) hue += 360;
  return kPenOfHue[static_cast<int>((hue + 30) / 60) % 6];
}

// The pen our own writer named the layer after ("PEN0" to "PEN7"), or -1.
std::int32_t PenOfLayerName(const std::string& layer) {
  if (layer.size() == 4 && layer.compare(0, 3, "PEN") == 0 && layer[3] >= '0' && layer[3] <= '7') return layer[3] - '0';
  return -1;
}

// ---- the reader -----------------------------------------------------------------------------

// The groups of the entity being read; their strings are kept from entity
// to entity, so reading a group seldom allocates.
class Groups {
public:
  using Group = std::pair<std::int32_t, std::string>;
  void clear() { n_ = 0; }
  void add(std::int32_t code, std::string_view value) {
    if (n_ == v_.size()) v_.emplace_back();
    v_[n_].first = code;
    v_[n_].second.assign(value);
    ++n_;
  }
  std::size_t size() const { return n_; }
  const Group& operator[](std::size_t i) const { return v_[i]; }
  const Group* begin() const { return v_.data(); }
  const Group* end() const { return v_.data() + n_; }

private:
  std::vector<Group> v_;
  std::size_t n_ = 0;
};

class DxfReader {
public:
  explicit DxfReader(list_db* db) : db_(db) {}

  void run(TextInput& in) {
    std::string codeLine, valueLine;
    bool first = true;
    while (!report().stopped() && in.line(codeLine)) {
      if (first && codeLine.compare(0, 18, "AutoCAD Binary DXF") == 0) {
        report().stop("The file is a binary DXF file. Dorvik reads DXF files written as text (ASCII DXF); save "
                      "the drawing in that form.");
        return;
      }
      first = false;
      std::string_view code = Trim(codeLine);
      std::size_t used = 0;
      const std::int32_t group = exchange::ParseInt(code, &used);
      if (used == 0 || used != code.size()) break; // no group code: the reading ends
      if (!in.line(valueLine)) break;
      if (!pair(group, Trim(valueLine))) break;
    }
    // An entity cut off by the end of input adds nothing; a SEQEND needs no
    // groups, so a polyline read up to it is whole.
    if (name_ == "SEQEND") endPolyline();
    groups_.clear();
    emitAll();
  }

private:
  enum class Section { None, Header, Tables, Blocks, Entities, Other };

  static exchange::Report& report() { return exchange::LastReport(); }

  static void leave(const std::string& what) { report().leave(what); }

  // One group; false ends the reading.
  bool pair(std::int32_t group, std::string_view value) {
    if (group != 0) {
      if (groups_.size() < 1u << 24) groups_.add(group, value);
      return true;
    }
    // A 0 group ends the entity (or table entry) collected so far.
    if (!finishEntity()) return false;
    name_ = std::string(value);
    return name_ != "EOF";
  }

  const std::string* groupValue(std::int32_t code) const {
    for (const auto& g : groups_)
      if (g.first == code) return &g.second;
    return nullptr;
  }
  double real(std::int32_t code, double otherwise, bool* bad = nullptr) const {
    const std::string* v = groupValue(code);
    double x = otherwise;
    if (v && !Number(*v, x)) {
      if (bad) *bad = true;
      return otherwise;
    }
    return x;
  }

  // The entity whose groups have just ended.
  bool finishEntity() {
    const std::string name = std::move(name_);
    name_.clear();
    bool ok = true;
    if (name == "SECTION") {
      const std::string* s = groupValue(2);
      section_ = !s ? Section::Other
                 : *s == "HEADER" ? Section::Header
                 : *s == "TABLES" ? Section::Tables
                 : *s == "BLOCKS" ? Section::Blocks
                 : *s == "ENTITIES" ? Section::Entities
                                    : Section::Other;
      // The header's variables are groups of the SECTION itself.
      if (section_ == Section::Header) header();
    } else if (name == "ENTITIES" || name == "BLOCKS") {
      // Files of the editor's first writer name the section without SECTION.
      section_ = name == "BLOCKS" ? Section::Blocks : Section::Entities;
    } else if (name == "ENDSEC") {
      endPolyline();
      section_ = Section::None;
    } else if (section_ == Section::Header) {
      header();
    } else if (section_ == Section::Tables) {
      if (name == "LAYER") {
        const std::string* layer = groupValue(2);
        if (layer) layers_[*layer] = exchange::ClampToInt32(real(62, kBlackWhite));
      }
    } else if (section_ == Section::Blocks && name == "BLOCK") {
      const std::string* n = groupValue(2);
      blockName_ = n ? *n : std::string();
      Block& b = blocks_[blockName_];
      b = Block{};
      b.base = {real(10, 0), real(20, 0)};
      b.baseZ = real(30, 0);
      inBlock_ = true;
    } else if (section_ == Section::Blocks && name == "ENDBLK") {
      endPolyline();
      inBlock_ = false;
    } else if (!name.empty()) {
      ok = entity(name);
    }
    groups_.clear();
    return ok;
  }

  void header() {
    // $INSUNITS: the unit of every coordinate and length of the file.
    for (std::size_t i = 0; i + 1 < groups_.size(); ++i)
      if (groups_[i].first == 9 && Trim(groups_[i].second) == "$INSUNITS" && groups_[i + 1].first == 70) {
        // Unitless, inches, feet, miles, mm, cm, m, km, microinches, mils,
        // yards, angstroms, nm, microns, dm, dam, hm, Gm, astronomical
        // units, light years, parsecs, US survey feet, inches, yards, miles.
        static const double kMm[] = {1,      25.4,   304.8,  1609344, 1,     10,   1000,   1e6, 2.54e-5,
                                     0.0254, 914.4,  1e-7,   1e-6,    1e-3,  100,  1e4,    1e5, 1e12,
                                     1.495978707e14, 9.4607304725808e18, 3.0856775814913673e19,
                                     1200000.0 / 3937, 100000.0 / 3937, 3600000.0 / 3937, 6336000000.0 / 3937};
        constexpr double kCodes = sizeof kMm / sizeof kMm[0];
        double u = 0;
        if (Number(groups_[i + 1].second, u) && u >= 0 && u < kCodes && u == std::trunc(u))
          unitMm_ = kMm[static_cast<int>(u)];
        else
          report().alter(kUnknownUnits);
      }
  }

  // Where an entity goes: a block being defined, the drawing, or nowhere.
  std::vector<Item>* target() {
    if (section_ == Section::Blocks) {
      if (!inBlock_) return nullptr;
      // Layout blocks hold paper space or nothing.
      if (blockName_.size() > 1 && blockName_[0] == '*' &&
          (blockName_.compare(1, 5, "Paper") == 0 || blockName_.compare(1, 5, "PAPER") == 0))
        return nullptr;
      return &blocks_[blockName_].items;
    }
    return &drawing_;
  }

  Shape base(std::int32_t defaultColour = kByLayer) const {
    Shape s;
    s.colour = exchange::ClampToInt32(real(62, defaultColour));
    if (const std::string* l = groupValue(8)) s.layer = *l;
    // A line weight, in hundredths of a millimetre, where the file gives one.
    const double weight = real(370, -1);
    if (weight > 0) s.width = weight / 100.0;
    const double rgb = real(420, -1);
    if (rgb >= 0 && rgb <= 0xFFFFFF) s.truePen = PenOfRgb(static_cast<std::uint32_t>(rgb));
    return s;
  }

  // The entity's own plane (groups 210, 220 and 230; the drawing's when
  // absent).
  Space plane() const { return PlaneOf(real(210, 0), real(220, 0), real(230, 1)); }

  // A kind left out: told at once in the drawing, for every copy in a block.
  void leaveKind(const std::string& kind) {
    if (section_ != Section::Blocks) return leave(kind);
    if (std::vector<Item>* to = target()) {
      auto [at, added] = leftOutIndex_.try_emplace(kind, static_cast<std::uint32_t>(leftOutKinds_.size()));
      if (added) leftOutKinds_.push_back(kind);
      keep(Item{Item::Sort::LeftOut, at->second}, to);
    }
  }

  // Every entity kept for later (in a block, or an INSERT waiting for its
  // block) takes one entity from the file's budget as it is kept: a block
  // of millions of entities is refused while it is read, placed or not.
  void keep(Item item, std::vector<Item>* to) {
    if (report().take(0)) to->push_back(item);
  }

  bool entity(const std::string& name) {
    const bool inPolyline = polylineOpen_;
    if (inPolyline && name != "VERTEX" && name != "SEQEND") endPolyline();
    if (name == "VERTEX") {
      if (polylineOpen_) vertex();
      return true;
    }
    if (name == "SEQEND") {
      endPolyline();
      return true;
    }
    if (name == "ATTRIB" || name == "ATTDEF") {
      leave("DXF " + name + " entities");
      return true;
    }
    // Objects and classes are no drawing; a POLYLINE counts only inside a
    // section of entities or blocks (the first writer's files have none).
    if (section_ == Section::Other || (section_ == Section::None && name == "POLYLINE")) return true;
    if (real(67, 0) == 1) {
      if (section_ == Section::Entities || section_ == Section::None) leave("paper-space entities");
      return true;
    }
    std::vector<Item>* to = target();
    if (!to) return true;
    bool bad = false;
    Shape s;
    Insert i;
    bool isInsert = false;
    if (name == "LINE") {
      // Only a LINE that came to its end point is a line.
      if (!groupValue(21)) return true;
      s = base();
      s.kind = Shape::Line;
      s.pts = {{real(10, 0, &bad), real(20, 0, &bad)}, {real(11, 0, &bad), real(21, 0, &bad)}};
      s.elevation = real(30, 0);
      s.z2 = real(31, 0);
    } else if (name == "CIRCLE" || name == "ARC") {
      if (!groupValue(40) || (name == "ARC" && !groupValue(51))) return true;
      s = base();
      s.kind = name == "ARC" ? Shape::Arc : Shape::Circle;
      s.pts = {{real(10, 0, &bad), real(20, 0, &bad)}};
      s.elevation = real(30, 0);
      s.r = real(40, 0, &bad);
      // Drawn at its size, as other programs draw it, and said.
      if (s.r < 0) s.r = -s.r, s.negativeRadius = true;
      s.start = real(50, 0, &bad);
      s.end = real(51, 0, &bad);
      s.plane = plane();
    } else if (name == "SOLID") {
      // Corners 1, 2, 4, 3 in order round the area; a triangle repeats its
      // third corner as the fourth.
      if (!groupValue(22)) return true;
      s = base();
      s.kind = Shape::Poly;
      s.filled = true;
      s.plane = plane();
      s.elevation = real(30, 0);
      const cpoint c[4] = {{real(10, 0, &bad), real(20, 0, &bad)},
                           {real(11, 0, &bad), real(21, 0, &bad)},
                           {real(12, 0, &bad), real(22, 0, &bad)},
                           {real(13, real(12, 0), &bad), real(23, real(22, 0), &bad)}};
      s.pts = {c[0], c[1]};
      if (c[3].x != c[2].x || c[3].y != c[2].y) s.pts.push_back(c[3]);
      s.pts.push_back(c[2]);
    } else if (name == "LWPOLYLINE") {
      s = base();
      s.elevation = real(38, 0);
      s.plane = plane();
      if (!lightPolyline(s)) return false;
    } else if (name == "POLYLINE") {
      const std::int32_t flags = exchange::ClampToInt32(real(70, 0, &bad));
      if (flags & (16 | 64)) {
        leaveKind("DXF polygon meshes");
        return !bad;
      }
      polyline_ = base();
      polyline_.kind = Shape::Poly;
      polyline_.closed = (flags & 1) != 0;
      // The default start width, else the end width.
      const double w = real(40, 0, &bad), w2 = real(41, 0, &bad);
      if (w != 0 || w2 != 0) polyline_.width = w != 0 ? w : w2;
      // A 3D polyline's vertices lie in the world's frame, a 2D one's in its
      // plane at its height.
      if ((flags & 8) == 0) {
        polyline_.plane = plane();
        polyline_.elevation = real(30, 0);
      }
      polylineOpen_ = !bad;
      return !bad;
    } else if (name == "INSERT") {
      isInsert = true;
      const std::string* n = groupValue(2);
      i.name = n ? *n : std::string();
      i.at = {real(10, 0, &bad), real(20, 0, &bad)};
      i.sx = real(41, 1, &bad);
      i.sy = real(42, 1, &bad);
      i.rotation = real(50, 0, &bad);
      i.columns = exchange::ClampToInt32(real(70, 1, &bad));
      i.rows = exchange::ClampToInt32(real(71, 1, &bad));
      i.dx = real(44, 0, &bad);
      i.dy = real(45, 0, &bad);
      i.colour = exchange::ClampToInt32(real(62, kByLayer, &bad));
      if (const std::string* l = groupValue(8)) i.layer = *l;
      i.z = real(30, 0);
      i.sz = real(43, 1);
      i.plane = plane();
    } else {
      leaveKind("DXF " + name + " entities");
      return true;
    }
    if (bad) return false; // a number that cannot be read ends the reading
    if (isInsert) add(std::move(i), to);
    else add(std::move(s), to);
    return true;
  }

  // An entity of the drawing is placed at once (the header, tables and
  // blocks come before it); an INSERT of a block defined further on waits
  // for the end of the file. Block contents wait for their INSERTs.
  void add(Shape&& s, std::vector<Item>* to) {
    if (to == &drawing_) return emitShape(s, units(), kByLayer, "0", false);
    keep(Item{Item::Sort::Shape, static_cast<std::uint32_t>(shapes_.size())}, to);
    if (!report().stopped()) shapes_.push_back(std::move(s));
  }
  void add(Insert&& i, std::vector<Item>* to) {
    if (to == &drawing_ && blocks_.count(i.name)) return place(i, units(), kByLayer, "0", 0, false);
    keep(Item{Item::Sort::Insert, static_cast<std::uint32_t>(inserts_.size())}, to);
    if (!report().stopped()) inserts_.push_back(std::move(i));
  }
  Space units() const {
    const double k = unitMm_ / kMmStep;
    return Scaling(k, k, k);
  }

  // LWPOLYLINE: its vertices in order, each 10 starting one; a 42 is the
  // bulge of the edge from the vertex it follows.
  bool lightPolyline(Shape& s) {
    s.kind = Shape::Poly;
    const std::int32_t flags = exchange::ClampToInt32(real(70, 0));
    s.closed = (flags & 1) != 0;
    const double constant = real(43, 0);
    if (constant != 0) s.width = constant;
    std::vector<std::pair<cpoint, double>> vertices;
    bool widthTaken = constant != 0;
    for (const auto& [code, value] : groups_) {
      double v = 0;
      if (code != 10 && code != 20 && code != 42 && code != 40) continue;
      if (!Number(value, v)) continue;
      if (code == 10) vertices.push_back({{v, 0}, 0});
      else if (vertices.empty()) continue;
      else if (code == 20) vertices.back().first.y = v;
      else if (code == 42) vertices.back().second = v;
      else if (!widthTaken && v != 0) s.width = v, widthTaken = true;
    }
    return flattenVertices(s, vertices);
  }

  // The points of a file's curves are counted as they are made, before any
  // entity is added: a few bytes of bulges cannot take gigabytes.
  bool made(std::size_t n) {
    pointsMade_ += n;
    if (pointsMade_ <= exchange::kFilePointBudget) return true;
    report().overrun();
    return false;
  }

  // False when the points are past the budget (the reading stops).
  bool flattenVertices(Shape& s, const std::vector<std::pair<cpoint, double>>& vertices) {
    s.pts.clear();
    const double tolerance = 0.001 / unitMm_; // a micrometre
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      const std::size_t before = s.pts.size();
      if (k == 0) s.pts.push_back(vertices[0].first);
      else BulgeEdge(s.pts, vertices[k - 1].first, vertices[k].first, vertices[k - 1].second, tolerance);
      if (!made(s.pts.size() - before)) {
        s.pts = {};
        return false;
      }
    }
    // The closing edge of a closed polyline may bulge too.
    if (s.closed && vertices.size() >= 2 && std::fabs(vertices.back().second) >= 1e-12) {
      const std::size_t before = s.pts.size();
      BulgeEdge(s.pts, vertices.back().first, vertices.front().first, vertices.back().second, tolerance);
      s.pts.pop_back();
      if (!made(s.pts.size() - before)) {
        s.pts = {};
        return false;
      }
    }
    return true;
  }

  void vertex() {
    const std::int32_t flags = exchange::ClampToInt32(real(70, 0));
    // Spline frame points and mesh faces are no vertices of the line.
    if (flags & (16 | 128)) return;
    bool bad = false;
    const cpoint p{real(10, 0, &bad), real(20, 0, &bad)};
    if (bad || !groupValue(20)) return;
    polylineVertices_.push_back({p, real(42, 0)});
  }

  void endPolyline() {
    if (!polylineOpen_) return;
    polylineOpen_ = false;
    Shape& s = polyline_;
    const bool whole = flattenVertices(s, polylineVertices_);
    polylineVertices_ = {};
    if (!whole) return;
    if (std::vector<Item>* to = target()) add(std::move(polyline_), to);
  }

  // ---- placing what was read

  void emitAll() {
    for (const Item& item : drawing_) {
      if (report().stopped()) return;
      emit(item, units(), kByLayer, "0", 0, false);
    }
  }

  void emit(const Item& item, const Space& placing, std::int32_t blockColour, const std::string& blockLayer,
            int depth, bool inBlock) {
    switch (item.sort) {
    case Item::Sort::Insert: return place(inserts_[item.index], placing, blockColour, blockLayer, depth, inBlock);
    case Item::Sort::LeftOut:
      // Every copy's entity is work the file asked for, drawn or not.
      if (report().take(0)) leave(leftOutKinds_[item.index]);
      return;
    case Item::Sort::Shape: return emitShape(shapes_[item.index], placing, blockColour, blockLayer, inBlock);
    }
  }

  void emitShape(const Shape& s, const Space& placing, std::int32_t blockColour, const std::string& blockLayer,
                 bool inBlock) {
    // The shape's plane placed, then seen from above: a plane tilted to the
    // drawing's shows its shapes projected, and the report says so.
    const Space space = s.plane.then(placing);
    if (s.kind != Shape::Line && !space.flat()) report().alter(kTilted);
    if (s.negativeRadius) report().alter(kNegativeRadius);
    if (s.truePen >= 0) report().alter(kTrueColour);
    const Affine t = Flat(space, s.elevation);
    // Entities on layer 0 inside a block take the layer of their INSERT.
    const std::string& layer = inBlock && s.layer == "0" ? blockLayer : s.layer;
    std::int32_t colour = s.colour;
    if (colour == kByBlock) colour = inBlock ? blockColour : kBlackWhite;
    if (colour == kByLayer || colour < 0 || colour > 256) colour = ColourOfLayer(layers_, layer);
    std::int32_t pen = PenOfLayerName(layer);
    if (pen < 0 || (s.colour != kByLayer && layers_.count(layer) && s.colour != ColourOfLayer(layers_, layer)))
      pen = DxfColorToPen(colour);
    if (s.truePen >= 0) pen = s.truePen;
    double scale = 1;
    const bool similar = t.similar(scale);
    // The transform holds the file's unit and every scale the INSERTs gave.
    const double widthUm = s.width * (similar ? scale : unitMm_ / kMmStep);
    auto header = [&] { return exchange::NewHeader(pen, 0, std::isfinite(widthUm) ? std::fabs(widthUm) : 0.0); };
    switch (s.kind) {
    case Shape::Line:
      exchange::AddSegment(db_, header(), t(s.pts[0]), Flat(space, s.z2)(s.pts[1]));
      break;
    case Shape::Poly: {
      std::vector<cpoint> pts;
      pts.reserve(s.pts.size() + 1);
      for (const cpoint& p : s.pts) pts.push_back(t(p));
      if (s.filled) {
        exchange::AddPolyline(db_, header(), pts.data(), static_cast<std::uint32_t>(pts.size()), true);
        break;
      }
      addPolyline(pts, s.closed, header, s.width != 0);
      break;
    }
    case Shape::Circle:
    case Shape::Arc: {
      const cpoint c = s.pts[0];
      if (similar) {
        const cpoint centre = t(c);
        const double r = s.r * scale;
        if (s.kind == Shape::Circle) {
          exchange::AddCircle(db_, header(), centre, r);
          break;
        }
        auto angleOf = [&](double degrees) {
          const double a = degrees * kPi / 180.0;
          const cpoint p = t({c.x + s.r * std::cos(a), c.y + s.r * std::sin(a)});
          return std::atan2(p.y - centre.y, p.x - centre.x);
        };
        double a0 = angleOf(s.start), a1 = angleOf(s.end);
        if (std::fmod(s.end - s.start, 360.0) == 0) a1 = a0; // a whole turn stays one
        if (t.det() < 0) std::swap(a0, a1);
        exchange::AddArc(db_, header(), centre, r, a0, a1);
        break;
      }
      // Scaled unevenly: an ellipse, kept as the chords of its shape.
      std::vector<cpoint> local;
      double sweep = 2 * kPi, start = 0;
      if (s.kind == Shape::Arc) {
        start = s.start * kPi / 180.0;
        sweep = (s.end - s.start) * kPi / 180.0;
        while (sweep <= 0) sweep += 2 * kPi;
      }
      ArcPoints(local, c, s.r, start, sweep, 0.001 / unitMm_, true);
      for (cpoint& p : local) p = t(p);
      addPolyline(local, false, header, false);
      break;
    }
    }
  }

  template <class H>
  void addPolyline(std::vector<cpoint>& pts, bool closed, H&& header, bool wide) {
    // Our writer gives a wide segment as a polyline of two points.
    if (!closed && wide && pts.size() == 2) {
      exchange::AddSegment(db_, header(), pts[0], pts[1]);
      return;
    }
    if (closed && !pts.empty()) pts.push_back(pts.front());
    if (pts.size() < 2) return;
    for (std::size_t first = 0; first + 1 < pts.size() && !report().stopped();) {
      const std::size_t last = std::min(first + kMaxPolylinePoints - 1, pts.size() - 1);
      exchange::AddPolyline(db_, header(), pts.data() + first, static_cast<std::uint32_t>(last - first + 1), false);
      first = last;
    }
  }

  void place(const Insert& in, const Space& outer, std::int32_t blockColour, const std::string& blockLayer, int depth,
             bool inBlock) {
    const auto it = blocks_.find(in.name);
    if (it == blocks_.end()) {
      leave("INSERTs of blocks the file does not define");
      return;
    }
    if (depth >= kMaxInsertDepth) {
      leave("INSERTs nested deeper than 16 blocks");
      return;
    }
    const std::string& layer = inBlock && in.layer == "0" ? blockLayer : in.layer;
    std::int32_t colour = in.colour;
    if (colour == kByBlock) colour = inBlock ? blockColour : kBlackWhite;
    if (colour == kByLayer || colour < 0 || colour > 256) colour = ColourOfLayer(layers_, layer);
    const Block& b = it->second;
    const double rot = in.rotation * kPi / 180.0;
    const std::int64_t columns = std::max(1, in.columns), rows = std::max(1, in.rows);
    for (std::int64_t row = 0; row < rows; ++row)
      for (std::int64_t col = 0; col < columns; ++col) {
        // Every copy is work, also of an empty block: the budget bounds it.
        if (++copies_ > exchange::kFileEntityBudget) {
          report().overrun();
          return;
        }
        if (report().stopped()) return;
        // Block point p: moved off the base, scaled, the array's step added
        // in the block's turned frame, turned, moved to the insertion point
        // of the INSERT's plane, placed with that plane.
        Space local = Scaling(in.sx, in.sy, in.sz);
        local.t[0] = -b.base.x * in.sx + col * in.dx;
        local.t[1] = -b.base.y * in.sy + row * in.dy;
        local.t[2] = -b.baseZ * in.sz;
        Space turn;
        turn.m[0][0] = std::cos(rot), turn.m[0][1] = -std::sin(rot);
        turn.m[1][0] = std::sin(rot), turn.m[1][1] = std::cos(rot);
        turn.t[0] = in.at.x, turn.t[1] = in.at.y, turn.t[2] = in.z;
        const Space t = local.then(turn).then(in.plane).then(outer);
        for (const Item& item : b.items) emit(item, t, colour, layer, depth + 1, true);
      }
  }

  list_db* db_;
  Section section_ = Section::None;
  std::string name_;
  Groups groups_;
  std::map<std::string, std::int32_t> layers_;
  std::map<std::string, Block> blocks_;
  std::string blockName_;
  bool inBlock_ = false;
  std::vector<Item> drawing_;
  // What the items kept for later stand for.
  std::deque<Shape> shapes_;
  std::deque<Insert> inserts_;
  std::vector<std::string> leftOutKinds_;
  std::unordered_map<std::string, std::uint32_t> leftOutIndex_;
  Shape polyline_;
  std::vector<std::pair<cpoint, double>> polylineVertices_;
  bool polylineOpen_ = false;
  double unitMm_ = 1;
  std::uint64_t copies_ = 0;
  std::uint64_t pointsMade_ = 0;
};

} // namespace

std::int32_t DxfColorToPen(std::int32_t colour) {
  switch (colour) {
  case 1: return 4;
  case 2: return 6;
  case 3: return 2;
  case 4: return 3;
  case 5: return 1;
  case 6: return 5;
  default: break;
  }
  if (colour >= 10 && colour <= 249) {
    const int hue = ((colour - 10) / 10) * 15; // degrees
    return kPenOfHue[((hue + 30) / 60) % 6];
  }
  return 7; // black, white, greys, and numbers no colour has
}

std::int32_t PenToDxfColor(float /*width*/, float red, float green, float blue) {
  auto full = [](float c) { return std::fabs(c - 1.0f) < 0.00001f; };
  // Index: red 4, green 2, blue 1; ACI 1 red, 2 yellow, 3 green, 4 cyan,
  // 5 blue, 6 magenta, 7 black or white.
  static const std::int32_t kColours[8] = {7, 5, 3, 4, 1, 6, 2, 7};
  return kColours[(full(red) ? 4 : 0) | (full(green) ? 2 : 0) | (full(blue) ? 1 : 0)];
}

void ReadDxfStream(list_db* db, std::FILE* in) {
  if (!db || !in) return;
  exchange::ReadingScope scope(db);
  TextInput text(in);
  DxfReader(db).run(text);
}

bool ReadDxfFile(list_db* db, const std::string& path) {
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) return false;
  ReadDxfStream(db, f);
  std::fclose(f);
  return true;
}

// ---- writer -----------------------------------------------------------------------------------

namespace {

void Coordinates(TextOutput& out, const char* xCode, const char* yCode, cpoint p) {
  out.lines(xCode).fixed(p.x * 0.001, 6).lines("\n").lines(yCode).fixed(p.y * 0.001, 6).lines("\n");
}

constexpr const char* kFilledAsOutline = "filled areas (written as their outlines)";

void EntityStart(TextOutput& out, const char* name, std::int32_t pen, std::int32_t colour) {
  out.lines("  0\n").lines(name).lines("\n  8\nPEN").integer(pen).lines("\n 62\n").integer(colour).lines("\n");
}

// A polyline of millimetre points with one width throughout.
void Polyline(TextOutput& out, std::int32_t pen, std::int32_t colour, const cpoint* p, std::uint32_t n, bool closed,
              double widthMm) {
  EntityStart(out, "POLYLINE", pen, colour);
  out.lines(" 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n");
  if (widthMm != 0) out.lines(" 40\n").fixed(widthMm, 6).lines("\n 41\n").fixed(widthMm, 6).lines("\n");
  out.lines(" 70\n").integer(closed ? 1 : 0).lines("\n");
  for (std::uint32_t i = 0; i < n; ++i) {
    out.lines("  0\nVERTEX\n  8\nPEN").integer(pen).lines("\n");
    Coordinates(out, " 10\n", " 20\n", p[i]);
    out.lines(" 30\n0.0\n");
  }
  out.lines("  0\nSEQEND\n  8\nPEN").integer(pen).lines("\n");
}

// The triangles of a simple polygon, by cutting off ears; false when none
// can be cut (the edges cross) or the polygon has too many corners for it.
bool Triangulate(const cpoint* p, std::uint32_t n, std::vector<std::array<cpoint, 3>>& out) {
  constexpr std::uint32_t kMostCorners = 500;
  std::vector<cpoint> v(p, p + n);
  // A repeated closing point is no corner.
  while (v.size() > 3 && v.back().x == v.front().x && v.back().y == v.front().y) v.pop_back();
  if (v.size() < 3 || v.size() > kMostCorners) return false;
  double area = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const cpoint& a = v[i];
    const cpoint& b = v[(i + 1) % v.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (!(std::fabs(area) > 0)) return false;
  if (area < 0) std::reverse(v.begin(), v.end());
  auto cross = [](cpoint a, cpoint b, cpoint c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  auto inside = [&](cpoint q, cpoint a, cpoint b, cpoint c) {
    return cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0;
  };
  while (v.size() > 3) {
    bool cut = false;
    for (std::size_t i = 0; i < v.size() && !cut; ++i) {
      const std::size_t ia = (i + v.size() - 1) % v.size(), ic = (i + 1) % v.size();
      const cpoint a = v[ia], b = v[i], c = v[ic];
      const double turn = cross(a, b, c);
      if (turn < 0) continue; // a reflex corner
      bool ear = true;
      if (turn > 0)
        for (std::size_t k = 0; k < v.size() && ear; ++k)
          if (k != ia && k != i && k != ic && !(v[k].x == a.x && v[k].y == a.y) &&
              !(v[k].x == c.x && v[k].y == c.y) && inside(v[k], a, b, c))
            ear = false;
      if (!ear) continue;
      if (turn > 0) out.push_back({a, b, c}); // a corner on a straight edge adds no area
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
    }
    if (!cut) return false;
  }
  if (cross(v[0], v[1], v[2]) > 0) out.push_back({v[0], v[1], v[2]});
  return true;
}

// A filled polygon as SOLIDs: one for a convex four-cornered area (a filled
// rectangle), otherwise one a triangle. False (nothing written) when it
// cannot be cut into triangles.
bool Solids(TextOutput& out, std::int32_t pen, std::int32_t colour, const cpoint* p, std::uint32_t n) {
  std::vector<std::array<cpoint, 4>> solids;
  std::vector<std::array<cpoint, 3>> triangles;
  if (!Triangulate(p, n, triangles)) return false;
  if (triangles.size() == 2 && (n == 4 || (n == 5 && p[4].x == p[0].x && p[4].y == p[0].y))) {
    double turn[4];
    for (int i = 0; i < 4; ++i) {
      const cpoint a = p[(i + 3) % 4], b = p[i], c = p[(i + 1) % 4];
      turn[i] = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    }
    const bool convex = (turn[0] > 0 && turn[1] > 0 && turn[2] > 0 && turn[3] > 0) ||
                        (turn[0] < 0 && turn[1] < 0 && turn[2] < 0 && turn[3] < 0);
    // The third and fourth corners of a SOLID are crossed.
    if (convex) solids.push_back({p[0], p[1], p[3], p[2]});
  }
  if (solids.empty())
    for (const auto& t : triangles) solids.push_back({t[0], t[1], t[2], t[2]});
  for (const auto& c : solids) {
    EntityStart(out, "SOLID", pen, colour);
    static const char* const kCodes[4][2] = {{" 10\n", " 20\n"}, {" 11\n", " 21\n"}, {" 12\n", " 22\n"}, {" 13\n", " 23\n"}};
    static const char* const kHeights[4] = {" 30\n0.0\n", " 31\n0.0\n", " 32\n0.0\n", " 33\n0.0\n"};
    for (int k = 0; k < 4; ++k) {
      Coordinates(out, kCodes[k][0], kCodes[k][1], c[k]);
      out.lines(kHeights[k]);
    }
  }
  return true;
}

} // namespace

bool WriteDxfFile(list_db* db, std::FILE* f, const float penColors[8][3]) {
  exchange::ReportScope scope(false);
  exchange::Report& report = exchange::LastReport();
  std::int32_t colours[8];
  for (int p = 0; p < 8; ++p) colours[p] = PenToDxfColor(0, penColors[p][0], penColors[p][1], penColors[p][2]);

  TextOutput out(f);
  // Release 12, in millimetres; one layer a pen, in the pen's colour.
  out.lines("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$INSUNITS\n 70\n4\n  0\nENDSEC\n");
  out.lines("  0\nSECTION\n  2\nTABLES\n");
  out.lines("  0\nTABLE\n  2\nLTYPE\n 70\n1\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n0\n  3\nSolid line\n 72\n65\n"
            " 73\n0\n 40\n0.0\n  0\nENDTAB\n");
  out.lines("  0\nTABLE\n  2\nLAYER\n 70\n9\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n");
  for (int p = 0; p < 8; ++p)
    out.lines("  0\nLAYER\n  2\nPEN").integer(p).lines("\n 70\n0\n 62\n").integer(colours[p]).lines(
        "\n  6\nCONTINUOUS\n");
  out.lines("  0\nENDTAB\n  0\nENDSEC\n");
  out.lines("  0\nSECTION\n  2\nENTITIES\n");
  std::vector<double> buf;
  exchange::ForEachPlottedItem(db, [&](std::uint8_t kind, obj_handle item) {
    if (kind == VXPL_TEXT) report.leave("texts");
    if (kind == VXPL_ELLIP) report.leave("ellipses");
    if (kind == VXPL_TRELLIP) report.leave("elliptic arcs");
    if (kind != VXPL_ARC && kind != VXPL_CIRCLE && kind != VXPL_SEGMENT && kind != VXPL_POLYLINE) return;
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    buf.assign(size / sizeof(double) + 8, 0.0);
    vxpl_read_entity(item, buf.data(), size);
    const auto* h = reinterpret_cast<const entity_header*>(buf.data());
    const std::int32_t pen = h->pen >= 0 && h->pen <= 7 ? h->pen : 0;
    const std::int32_t colour = colours[pen];
    // Widths are micrometres in the drawing, millimetres in the file.
    const double widthMm = std::isfinite(h->width) ? std::fabs(h->width) * 0.001 : 0.0;
    switch (kind) {
    case VXPL_POLYLINE: {
      const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
      std::uint32_t n = e->pl.n;
      const std::uint32_t room = (size - offsetof(plot_polyline, pl.p)) / sizeof(cpoint);
      if (n > room) n = room;
      // A filled area is filled with SOLIDs (release 12 has no other fill);
      // one whose triangles cannot be found (its edges cross, or too many
      // corners) keeps its outline only, and the user is told.
      if (e->pl.closed == 1 && n >= 3) {
        if (Solids(out, pen, colour, e->pl.p, n)) break;
        report.alter(kFilledAsOutline);
      }
      Polyline(out, pen, colour, e->pl.p, n, e->pl.closed != 0, widthMm);
      break;
    }
    case VXPL_SEGMENT: {
      const auto* e = reinterpret_cast<const plot_segment*>(buf.data());
      if (widthMm != 0) {
        // A LINE has no width: a wide one is a polyline of two points.
        const cpoint two[2] = {e->s.p1, e->s.p2};
        Polyline(out, pen, colour, two, 2, false, widthMm);
        break;
      }
      EntityStart(out, "LINE", pen, colour);
      Coordinates(out, " 10\n", " 20\n", e->s.p1);
      out.lines(" 30\n0.0\n");
      Coordinates(out, " 11\n", " 21\n", e->s.p2);
      out.lines(" 31\n0.0\n");
      break;
    }
    case VXPL_CIRCLE: {
      const auto* e = reinterpret_cast<const plot_circle*>(buf.data());
      if (widthMm != 0) report.leave("widths of circles and arcs (a DXF circle or arc has none)");
      EntityStart(out, "CIRCLE", pen, colour);
      Coordinates(out, " 10\n", " 20\n", e->c.centre);
      out.lines(" 30\n0.0\n 40\n").fixed(e->c.r * 0.001, 6).lines("\n");
      break;
    }
    case VXPL_ARC: {
      const auto* e = reinterpret_cast<const plot_arc*>(buf.data());
      if (widthMm != 0) report.leave("widths of circles and arcs (a DXF circle or arc has none)");
      EntityStart(out, "ARC", pen, colour);
      Coordinates(out, " 10\n", " 20\n", e->arc.centre);
      out.lines(" 30\n0.0\n 40\n").fixed(e->arc.r * 0.001, 6).lines("\n");
      out.lines(" 50\n").fixed(e->arc.start * 180.0 / kPi, 6).lines("\n");
      out.lines(" 51\n").fixed(e->arc.end * 180.0 / kPi, 6).lines("\n");
      break;
    }
    }
  });
  out.lines("  0\nENDSEC\n  0\nEOF\n");
  return out.flush();
}
