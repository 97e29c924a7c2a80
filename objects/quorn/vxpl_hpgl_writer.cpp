// The HPGL plot writer: the whole database in plotter units of 0.025 mm.
// Numbers are formatted without the C library's locale, so a decimal comma
// locale cannot change the file.

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

// Walks a plot database from its head and writes the entities it can express as HPGL text. Each
// one is first copied whole into a byte vector, and the writer for its kind checks that vector's
// length before taking the geometry out of it. The commands gather in one Out buffer, which goes
// to the stream and is emptied after each pair. The selected pen is carried from entity to entity,
// so pen commands appear only when it changes. Other kinds, deleted items among them, leave just
// an empty line.
constexpr double kDegreesPerRadian = 57.29577951308232;

// Micrometres to plotter units, truncated toward zero; values beyond the
// 32-bit range are held at its ends.
int32_t plotter(double v) {
  double u = std::trunc(ko_set_lunits(v, KO_LU_PLOTTER));
  // NaN is the one value unequal to itself; it must not reach the cast below, which is undefined
  // for it.
  if (!(u == u)) return 0;
  if (u > 2147483647.0) return INT32_MAX;
  if (u < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(u);
}

class Out {
 public:
  void text(const char* s) { buf_ += s; }
  void chars(const char* s, size_t n) { buf_.append(s, n); }
  void num(long long v) {
    // The longest long long takes 20 characters with its sign, so the conversion cannot run out of
    // room. to_chars writes no terminating zero, hence the append by range.
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
  }
  void real(double v) { buf_ += psys::format_fixed(v, 0, 6); }
  void point(const char* cmd, const cpoint& p) {
    text(cmd);
    num(plotter(p.x));
    text(",");
    num(plotter(p.y));
    text(";\n");
  }
  const std::string& str() const { return buf_; }
  void clear() { buf_.clear(); }

 private:
  std::string buf_;
};

// Copies the bytes out because the offset need not be aligned for Rec. There is no bounds check
// here: callers compare the buffer's size first.
template <class Rec>
Rec record_at(const std::vector<uint8_t>& buf, size_t offset) {
  Rec r;
  std::memcpy(&r, buf.data() + offset, sizeof r);
  return r;
}

cpoint on_circle(const cpoint& c, double r, double a) {
  return cpoint{c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

void write_segment(Out& o, const std::vector<uint8_t>& b) {
  if (b.size() < sizeof(plot_segment)) return;
  auto s = record_at<segment>(b, offsetof(plot_segment, s));
  o.point("PU", s.p1);
  o.point("PD", s.p2);
}

void write_polyline(Out& o, const std::vector<uint8_t>& b) {
  const size_t at = offsetof(plot_polyline, pl);
  if (b.size() < at + 8) return;
  uint32_t closed, n;
  std::memcpy(&closed, b.data() + at, 4);
  std::memcpy(&n, b.data() + at + 4, 4);
  // Dividing the bytes left cannot overflow, whatever n says. An 80-byte entity leaves 16 bytes,
  // room for one point, so n = 2 is refused.
  if (n == 0 || (b.size() - at - 8) / sizeof(cpoint) < n) return;
  auto point = [&](uint32_t i) { return record_at<cpoint>(b, at + 8 + i * sizeof(cpoint)); };
  o.point("PU", point(0));
  for (uint32_t i = 1; i < n; ++i) o.point("PD", point(i));
  // The edge from the last point back to the first is drawn explicitly; a lone point has none.
  if (closed == 1 && n >= 2) o.point("PD", point(0));
}

void write_circle(Out& o, const std::vector<uint8_t>& b) {
  if (b.size() < sizeof(plot_circle)) return;
  auto c = record_at<circle>(b, offsetof(plot_circle, c));
  // CI draws round the current pen position, so the pen must be at the centre first.
  o.point("PU", c.centre);
  o.text("PD;CI");
  o.num(plotter(c.r));
  o.text(",1;\n");
}

void write_arc(Out& o, const std::vector<uint8_t>& b) {
  if (b.size() < sizeof(plot_arc)) return;
  auto a = record_at<trcircle>(b, offsetof(plot_arc, arc));
  // AA takes its radius from the distance between pen and centre, so the pen has to stand on the
  // arc's start.
  o.point("PU", on_circle(a.centre, a.r, a.start));
  // Stored arcs run counter-clockwise; one that passes through angle 0 has
  // its end below its start and still sweeps forward.
  float sweep = (static_cast<float>(a.end) - static_cast<float>(a.start)) *
                static_cast<float>(kDegreesPerRadian);
  // From 350 to 10 degrees the difference is -340, and adding 360 gives the 20 degrees to sweep.
  if (sweep < 0.0f) sweep += 360.0f;
  o.text("PD;AA");
  o.num(plotter(a.centre.x));
  o.text(",");
  o.num(plotter(a.centre.y));
  o.text(",");
  o.real(sweep);
  o.text(",1;\n");
}

void write_text(Out& o, const std::vector<uint8_t>& b) {
  const size_t at = offsetof(plot_text, t);
  if (b.size() < sizeof(plot_text)) return;
  auto t = record_at<text>(b, at);
  static const int kLabelOrigin[9] = {11, 13, 1, 17, 19, 7, 14, 16, 4};
  const size_t room = b.size() - at - offsetof(text, str);
  size_t len = t.len < room ? t.len : room;
  const char* chars = reinterpret_cast<const char*>(b.data() + at + offsetof(text, str));
  // The label stops at the smallest of the stored length, the bytes the entity holds and the first
  // zero byte: a length of 20 with room for 12 and a zero at index 5 writes 5 characters.
  len = strnlen(chars, len);

  o.point("PU", t.origin);
  o.text("LO");
  // An align above 8 would read past the table and gets origin 1 instead.
  o.num(t.align <= 8 ? kLabelOrigin[t.align] : 1);
  o.text(";\nDI");
  o.real(t.dir.cos);
  o.text(",");
  o.real(t.dir.sin);
  o.text(";\nSI");
  double mm = std::trunc(ko_set_lunits(t.height, KO_LU_MM));
  // NaN, infinity and huge heights give 0, as casting them could be undefined.
  long long size = mm == mm && std::fabs(mm) < 2147483647.0 ? static_cast<long long>(mm) / 10 : 0;
  o.num(size);
  o.text(",");
  o.num(size);
  o.text(";\nLB");
  o.chars(chars, len);
  // Byte 3 is HPGL's default label terminator; without it the plotter would print the commands
  // that follow as text.
  o.text(",\x03\n");
}

} // namespace

extern "C" {

int32_t vxpl_write_hpgl(list_db* db, FILE* stream) {
  if (!db || !stream) return EOF;
  Out o;
  o.text("IN;\n");
  // No pen number from 0 up maps to -1, so the first such entity always sends SP.
  int32_t last_pen = -1;
  std::vector<uint8_t> buf;
  for (obj_handle cur = db->head; vx_type_eq(vx_get_obj_type(cur), db->pair_type);
       cur = vx_get_second_obj(cur)) {
    obj_handle item = vx_get_first_obj(cur);
    const uint8_t kind = vxpl_entity_kind(item);
    const obj_cell* c = vx_get_obj_ptr(item);
    const bool drawn = kind == VXPL_ARC || kind == VXPL_CIRCLE || kind == VXPL_SEGMENT ||
                       kind == VXPL_POLYLINE || kind == VXPL_TEXT;
    // The form is tested before payload.boxed is read, and the size test keeps the header copy
    // below inside buf.
    if (drawn && c && c->form == VX_BOXED && c->payload.boxed.size >= sizeof(entity_header)) {
      buf.resize(c->payload.boxed.size);
      std::memcpy(buf.data(), vx_get_obj_data_ptr(item), buf.size());
      entity_header h;
      std::memcpy(&h, buf.data(), sizeof h);
      // Pens count from 0 here and from 1 in HPGL, and high ones share pen 8: 0 becomes 1, 7
      // becomes 8, 12 becomes 8.
      int32_t pen = h.pen >= 8 ? 8 : h.pen + 1;
      if (pen != last_pen) {
        o.text("SP");
        o.num(pen);
        o.text(";\nLT;\nVS2;\n");
        last_pen = pen;
      }
      switch (kind) {
        case VXPL_SEGMENT: write_segment(o, buf); break;
        case VXPL_POLYLINE: write_polyline(o, buf); break;
        case VXPL_CIRCLE: write_circle(o, buf); break;
        case VXPL_ARC: write_arc(o, buf); break;
        case VXPL_TEXT: write_text(o, buf); break;
        default: break;
      }
    }
    o.text("\n");
    if (std::fwrite(o.str().data(), 1, o.str().size(), stream) != o.str().size()) return EOF;
    o.clear();
  }
  // For an empty database the loop never runs and this sends the opening IN; otherwise the buffer
  // is empty and 0 == 0 passes.
  if (std::fwrite(o.str().data(), 1, o.str().size(), stream) != o.str().size()) return EOF;
  // Lifts the pen, moves it to the origin and puts it away, as SP without a number does.
  int32_t last = std::fputs("PU0,0;SP;", stream);
  // A full disk shows only when the buffer goes out.
  if (std::fflush(stream) != 0 || std::ferror(stream)) return EOF;
  return last;
}

} // extern "C"
