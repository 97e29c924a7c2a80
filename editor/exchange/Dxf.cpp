#include "editor/exchange/Dxf.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "editor/exchange/ExchangeEntities.h"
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

class DxfReader {
public:
  explicit DxfReader(list_db* db) : db_(db) {}

  void run(TextInput& in) {
    std::string codeLine, valueLine;
    while (in.line(codeLine)) {
      std::string_view code = Trim(codeLine);
      std::size_t used = 0;
      const std::int32_t group = exchange::ParseInt(code, &used);
      if (used == 0 || used != code.size()) return; // no group code: the reading ends
      if (!in.line(valueLine)) return;
      if (!pair(group, Trim(valueLine))) return;
    }
  }

private:
  enum class State { None, PolyHeader, Vertex, InPolySkip, Line, Circle, Arc };

  // One group; false ends the reading.
  bool pair(std::int32_t group, std::string_view value) {
    if (group == 0) return entityStart(value);
    if (group == 2 && sectionName_) {
      sectionName_ = false;
      if (value == "ENTITIES" || value == "BLOCKS") entities_ = true;
      return true;
    }
    double v = 0;
    switch (state_) {
    case State::PolyHeader:
      if (group == 62 || group == 40 || group == 41 || group == 70) {
        if (!Number(value, v)) return false;
        if (group == 62) colour(v);
        else if (group == 70) closed_ = exchange::ClampToInt32(v) != 0;
        else width_ = v;
      }
      return true;
    case State::Vertex:
      if (group == 10 || group == 20) {
        if (!Number(value, v)) return false;
        (group == 10 ? vx_ : vy_) = v;
        if (group == 20) haveY_ = true;
      }
      return true;
    case State::Line:
    case State::Circle:
    case State::Arc: return entityGroup(group, value);
    default: return true;
    }
  }

  bool entityGroup(std::int32_t group, std::string_view value) {
    double v = 0;
    const bool used = group == 62 || group == 39 || group == 10 || group == 20 ||
                      (state_ == State::Line && (group == 11 || group == 21)) ||
                      (state_ != State::Line && group == 40) || (state_ == State::Arc && (group == 50 || group == 51));
    if (!used) return true;
    if (!Number(value, v)) return false;
    switch (group) {
    case 62: colour(v); break;
    case 39: width_ = v; break;
    case 10: a_.x = v; break;
    case 20: a_.y = v; break;
    case 11: b_.x = v; break;
    case 21:
      b_.y = v;
      complete_ = true;
      break;
    case 40:
      radius_ = v;
      if (state_ == State::Circle) complete_ = true;
      break;
    case 50: start_ = v; break;
    case 51:
      end_ = v;
      complete_ = true;
      break;
    }
    return true;
  }

  void colour(double v) {
    const std::int32_t c = exchange::ClampToInt32(v);
    colour_ = c < 0 || c > 7 ? 0 : c;
  }

  cpoint toWorld(cpoint mm) const { return cpoint{mm.x / kMmStep, mm.y / kMmStep}; }
  entity_header header() const { return exchange::NewHeader(DxfColorToPen(colour_), 0, width_); }

  // The entity whose groups have just ended.
  void finish() {
    switch (state_) {
    case State::Vertex:
      if (haveY_) points_.push_back(toWorld(cpoint{vx_, vy_}));
      break;
    case State::Line:
      if (complete_) exchange::AddSegment(db_, header(), toWorld(a_), toWorld(b_));
      break;
    case State::Circle:
      if (complete_) exchange::AddCircle(db_, header(), toWorld(a_), radius_ / kMmStep);
      break;
    case State::Arc:
      if (complete_)
        exchange::AddArc(db_, header(), toWorld(a_), radius_ / kMmStep, start_ * kPi / 180.0, end_ * kPi / 180.0);
      break;
    default: break;
    }
  }

  void polylineEnd() {
    if (closed_ && !points_.empty()) points_.push_back(points_.front());
    closed_ = false;
    if (points_.size() < 2) return;
    for (std::size_t first = 0; first + 1 < points_.size();) {
      const std::size_t last = std::min(first + kMaxPolylinePoints - 1, points_.size() - 1);
      exchange::AddPolyline(db_, header(), points_.data() + first, static_cast<std::uint32_t>(last - first + 1),
                            false);
      first = last;
    }
  }

  bool entityStart(std::string_view name) {
    finish();
    const bool inPolyline = state_ == State::PolyHeader || state_ == State::Vertex || state_ == State::InPolySkip;
    complete_ = false;
    if (name == "EOF") return false;
    if (inPolyline) {
      // Everything up to SEQEND belongs to the polyline.
      if (name == "VERTEX") {
        state_ = State::Vertex;
        vx_ = vy_ = 0;
        haveY_ = false;
      } else if (name == "SEQEND") {
        polylineEnd();
        state_ = State::None;
      } else {
        state_ = State::InPolySkip;
      }
      return true;
    }
    state_ = State::None;
    if (name == "SECTION") {
      sectionName_ = true;
    } else if (name == "ENTITIES" || name == "BLOCKS") {
      entities_ = true;
    } else if (name == "ENDSEC") {
      entities_ = false;
    } else if (name == "POLYLINE") {
      if (entities_) {
        state_ = State::PolyHeader;
        width_ = 0;
        closed_ = false;
        points_.clear();
      }
    } else if (name == "LINE") {
      state_ = State::Line;
      a_ = b_ = cpoint{0, 0};
    } else if (name == "CIRCLE" || name == "ARC") {
      state_ = name == "ARC" ? State::Arc : State::Circle;
      a_ = cpoint{0, 0};
      radius_ = start_ = end_ = 0;
    }
    return true;
  }

  list_db* db_;
  State state_ = State::None;
  bool entities_ = false;
  bool sectionName_ = false;
  std::int32_t colour_ = 0;
  double width_ = 0;
  bool closed_ = false;
  std::vector<cpoint> points_;
  double vx_ = 0, vy_ = 0;
  bool haveY_ = false;
  cpoint a_{0, 0}, b_{0, 0};
  double radius_ = 0, start_ = 0, end_ = 0;
  bool complete_ = false;
};

} // namespace

std::int32_t DxfColorToPen(std::int32_t colour) {
  switch (colour) {
  case 1: return 5;
  case 2: return 2;
  case 3: return 1;
  case 4: return 3;
  case 5: return 1;
  case 6: return 4;
  default: return 7;
  }
}

std::int32_t PenToDxfColor(float /*width*/, float red, float green, float blue) {
  auto full = [](float c) { return std::fabs(c - 1.0f) < 0.00001f; };
  // Index: red 4, green 2, blue 1.
  static const std::int32_t kColours[8] = {7, 8, 2, 3, 5, 1, 4, 6};
  return kColours[(full(red) ? 4 : 0) | (full(green) ? 2 : 0) | (full(blue) ? 1 : 0)];
}

void ReadDxfStream(list_db* db, std::FILE* in) {
  if (!db || !in) return;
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

} // namespace

bool WriteDxfFile(list_db* db, std::FILE* f, const float penColors[8][3]) {
  TextOutput out(f);
  out.lines("  0\nSECTION\n  2\nENTITIES\n");
  std::vector<double> buf;
  exchange::ForEachPlottedItem(db, [&](std::uint8_t kind, obj_handle item) {
    if (kind != VXPL_ARC && kind != VXPL_CIRCLE && kind != VXPL_SEGMENT && kind != VXPL_POLYLINE) return;
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    buf.assign(size / sizeof(double) + 8, 0.0);
    vxpl_read_entity(item, buf.data(), size);
    const auto* h = reinterpret_cast<const entity_header*>(buf.data());
    const float* rgb = penColors[h->pen >= 0 && h->pen <= 7 ? h->pen : 0];
    const float width = static_cast<float>(h->width);
    const std::int32_t colour = PenToDxfColor(width, rgb[0], rgb[1], rgb[2]);
    const char* name = kind == VXPL_POLYLINE ? "POLYLINE" : kind == VXPL_SEGMENT ? "LINE"
                                                          : kind == VXPL_CIRCLE  ? "CIRCLE"
                                                                                 : "ARC";
    out.lines("  0\n").lines(name).lines("\n  8\n0\n  62\n   ").integer(colour).lines("\n");
    switch (kind) {
    case VXPL_POLYLINE: {
      const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
      std::uint32_t n = e->pl.n;
      const std::uint32_t room = (size - offsetof(plot_polyline, pl.p)) / sizeof(cpoint);
      if (n > room) n = room;
      out.lines("  6\nCONTINUOUS\n 66\n  1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n");
      out.lines(" 40\n").fixed(width, 5, 6).lines("\n 41\n").fixed(width, 5, 6).lines("\n");
      if (e->pl.closed != 0) out.lines(" 70\n     1\n");
      for (std::uint32_t i = 0; i < n; ++i) {
        out.lines("  0\nVERTEX\n  8\n0\n");
        Coordinates(out, " 10\n", " 20\n", e->pl.p[i]);
      }
      out.lines("  0\nSEQEND\n  8\n0\n");
      break;
    }
    case VXPL_SEGMENT: {
      const auto* e = reinterpret_cast<const plot_segment*>(buf.data());
      out.lines(" 39\n").fixed(width, 5, 6).lines("\n");
      Coordinates(out, " 10\n", " 20\n", e->s.p1);
      out.lines(" 30\n0.0\n");
      Coordinates(out, " 11\n", " 21\n", e->s.p2);
      out.lines(" 31\n0.0\n");
      break;
    }
    case VXPL_CIRCLE: {
      const auto* e = reinterpret_cast<const plot_circle*>(buf.data());
      out.lines(" 39\n").fixed(width, 5, 6).lines("\n");
      Coordinates(out, " 10\n", " 20\n", e->c.centre);
      out.lines(" 30\n0.0\n 40\n").fixed(e->c.r * 0.001, 6).lines("\n");
      break;
    }
    case VXPL_ARC: {
      const auto* e = reinterpret_cast<const plot_arc*>(buf.data());
      out.lines(" 39\n").fixed(width, 5, 6).lines("\n");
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
