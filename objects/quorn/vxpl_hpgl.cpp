// HPGL token support and the builders that turn HPGL segments, paths,
// circles and arcs into plot entities.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "objects/quorn/quorn.h"

namespace {

// Classifies HPGL letters and separators and turns decoded geometry into entities at the head of a
// plot database. Each geometry builder fills a zeroed record, takes its header from one shared
// helper and passes it to the typed adder, which stores a copy, so the record can be dropped at
// once. Chord angles of 10 degrees and more become straight pieces, finer ones a true circle or
// arc. The arc builder also hands back the pen position.
constexpr double kPi = 3.14159265358979323846;

entity_header hpgl_header(int32_t pen, int32_t line_type) {
  entity_header h{};
  h.pen = pen;
  h.line_type = line_type;
  h.width = 1.0;
  h.mark = 1;
  return h;
}

double radians(double degrees) { return degrees * kPi / 180.0; }

} // namespace

extern "C" {

int32_t hp_com_sort(hpgl_token token) {
  struct Entry {
    char a, b;
    hpgl_command code;
  };
  static const Entry kTable[] = {
      {'P', 'U', HPGL_CMD_PU}, {'P', 'D', HPGL_CMD_PD}, {'P', 'A', HPGL_CMD_PA},
      {'A', 'A', HPGL_CMD_AA}, {'C', 'I', HPGL_CMD_CI}, {'S', 'P', HPGL_CMD_SP},
      {'L', 'T', HPGL_CMD_LT}, {'L', 'O', HPGL_CMD_LO}, {'L', 'B', HPGL_CMD_LB},
      {'D', 'I', HPGL_CMD_DI}, {'S', 'I', HPGL_CMD_SI},
  };
  // Only the letters are compared, never token.kind, so the caller must already know that the
  // token is a mnemonic.
  for (const Entry& e : kTable)
    if (token.value.letters[0] == static_cast<uint8_t>(e.a) &&
        token.value.letters[1] == static_cast<uint8_t>(e.b))
      return e.code;
  return HPGL_CMD_OTHER;
}

int32_t pl_is_delimiter(int32_t c) {
  return c == '\n' || c == ' ' || c == ',' || c == ';' ? 1 : 0;
}

int32_t isch(int32_t c) {
  if (c == '+' || c == '-') return 1;
  if (c == '.') return 2;
  return 0;
}

void vxpl_add_point(cpoint** buffer, const cpoint* p, int32_t* index) {
  if (!buffer || !*buffer || !p || !index || *index < 0) return;
  (*buffer)[*index] = *p;
  ++*index;
}

int32_t vxpl_add_hpgl_seg(list_db* db, const cpoint* two_points, int32_t /*unused*/, int32_t pen,
                          int32_t line_type) {
  if (!two_points) return 0;
  plot_segment e{};
  e.h = hpgl_header(pen, line_type);
  e.s.p1 = two_points[0];
  e.s.p2 = two_points[1];
  return vxpl_add_segment(db, &e);
}

void vxpl_add_hpgl_poly(list_db* db, cpoint** points, uint32_t count, int32_t /*unused*/, int32_t pen,
                        int32_t line_type) {
  // An empty path may come with a null buffer; it still goes on to the adder.
  if (!points || (!*points && count)) return;
  // The record's size must fit the 32-bit size of a data block.
  if (count > (UINT32_MAX - 1024) / sizeof(cpoint)) return;
  uint32_t size = vxpl_polyline_entity_size(count);
  // With 0 points the entity takes 64 bytes, less than the 80 of the struct with its built-in
  // point, so the larger size is allocated.
  auto* e = static_cast<plot_polyline*>(std::calloc(1, size < sizeof(plot_polyline) ? sizeof(plot_polyline) : size));
  if (!e) return;
  e->h = hpgl_header(pen, line_type);
  e->pl.closed = 0;
  e->pl.n = count;
  if (count) std::memcpy(e->pl.p, *points, count * sizeof(cpoint));
  vxpl_add_polyline(db, e);
  std::free(e);
}

void vxpl_add_hpgl_circ(list_db* db, const hpgl_circ_params* c, int32_t pen, int32_t line_type) {
  // NaN would fail the test below and reach the cast to int32_t, which is undefined for it.
  if (!c || std::isnan(c->chord)) return;
  if (c->chord < 10.0) {
    plot_circle e{};
    e.h = hpgl_header(pen, line_type);
    e.chord_angle = 1.0;
    e.c.centre = cpoint{c->cx, c->cy};
    e.c.r = c->radius;
    vxpl_add_circle(db, &e);
    return;
  }
  // A chord of 10 gives n = 37 and 360 / 37 = 9 whole degrees per step, so ring[36] lies at 324
  // degrees and the closing chord spans 36. A chord above 180 gives n below 3.
  const int32_t n = static_cast<int32_t>(std::trunc(360.0 / c->chord + 1.0));
  if (n < 3) return;
  // Whole degrees per step: the last chord closes the ring and is longer.
  const float step = static_cast<float>(radians(360 / n));
  cpoint* ring = static_cast<cpoint*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(cpoint)));
  if (!ring) return;
  ring[0] = cpoint{c->cx + c->radius, c->cy};
  float angle = 0.0f;
  for (int32_t k = 1; k < n; ++k) {
    angle += step;
    ring[k] = cpoint{c->cx + c->radius * std::cos(static_cast<double>(angle)),
                     c->cy + c->radius * std::sin(static_cast<double>(angle))};
  }
  // The polyline is stored open, so the first point is repeated exactly to close the ring without
  // a rounding gap.
  ring[n] = ring[0];
  vxpl_add_hpgl_poly(db, &ring, static_cast<uint32_t>(n) + 1, 0, pen, line_type);
  std::free(ring);
}

cpoint* vxpl_add_hpgl_arc(cpoint* out, list_db* db, const hpgl_arc_params* a, int32_t pen,
                          int32_t line_type) {
  if (!out || !a) return out;
  const cpoint p{a->pen_x, a->pen_y};
  const cpoint o{a->cx, a->cy};
  const double sweep = a->sweep, chord = a->chord;
  // With a zero radius the division by r below would be 0 / 0, so nothing is added and the pen
  // stays put.
  if (p.x == o.x && p.y == o.y) {
    *out = p;
    return out;
  }
  const double dx = p.x - o.x, dy = p.y - o.y;
  const double r = std::sqrt(dx * dx + dy * dy);
  // The sine comes first, then the cosine.
  const direct from_centre{dy / r, dx / r};
  const double a0 = ko_angle_by_direct(&from_centre);

  if (chord >= 10.0) {
    if (!std::isfinite(sweep) || !std::isfinite(chord)) {
      *out = p;
      return out;
    }
    // A damaged file can ask for a sweep of thousands of turns: like the
    // geometry library, no arc is cut into more than KO_MAX_CHORDS chords,
    // longer ones being taken instead; the pen still ends where the sweep does.
    const double m = std::min(std::fabs(std::trunc(sweep / chord)), double{KO_MAX_CHORDS - 1});
    // A sweep of 90 with a chord of 30 gives m = 3, hence four steps of 22.5 degrees that end on
    // the full sweep. A negative sweep makes the step negative and runs clockwise.
    const double step = radians(sweep / (m + 1.0));
    cpoint ends[2] = {p, p};
    double angle = a0;
    for (int32_t i = 0; i <= static_cast<int32_t>(m); ++i) {
      angle += step;
      ends[0] = ends[1];
      ends[1] = cpoint{o.x + r * std::cos(angle), o.y + r * std::sin(angle)};
      vxpl_add_hpgl_seg(db, ends, 0, pen, line_type);
    }
    *out = ends[1];
    return out;
  }

  // Going through a direction and back drops whole turns: a start of 30 degrees with a sweep of
  // 400 ends at 70.
  direct d1;
  ko_direct_by_angle(&d1, a0 + radians(sweep));
  const double a1 = ko_angle_by_direct(&d1);
  plot_arc e{};
  e.h = hpgl_header(pen, line_type);
  e.chord_angle = 1.0;
  e.arc.centre = o;
  e.arc.r = r;
  // Stored arcs always run counter-clockwise from start to end.
  e.arc.start = sweep >= 0 ? a0 : a1;
  // A sweep of -60 from 90 degrees is stored as 30 to 90; the pen still ends at a1, here the
  // stored start.
  e.arc.end = sweep >= 0 ? a1 : a0;
  vxpl_add_arc(db, &e);
  *out = cpoint{o.x + r * std::cos(a1), o.y + r * std::sin(a1)};
  return out;
}

void vxpl_hpgl_read_db(void) {}

} // extern "C"
