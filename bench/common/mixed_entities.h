// The one drawing every benchmark uses: seven kinds in turn (segments,
// circles, arcs, ellipses, elliptic arcs, 8-point polylines and texts, the
// texts alternately in the stroke font and in an outline font), one seventh
// each, entity i numbered i + 1, each in its own 1 mm cell of a 400 x 280
// grid over the A3 sheet. Drawings larger than the grid lay further copies
// over it, each shifted a little, so that no two entities coincide.
//
// `MixedShape` describes entity i in world units; the adders and the
// baselines of the benchmarks both read it, so a baseline draws, decodes or
// searches exactly the geometry the system holds.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/quorn/quorn.h"

namespace benchmix {

// The drawing sizes a bench runs: those on its command line, or 1k to 1M.
inline std::vector<int> SizesFromArgs(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000, 1000000};
  return sizes;
}

constexpr int kKinds = 7;
constexpr int kColumns = 400, kRows = 280;
constexpr int kPolylinePoints = 8;
constexpr int kTextLength = 6;
inline const char kTextChars[kTextLength + 1] = "DD1234";
inline const char kStrokeFace[] = "Redarazi";
inline const char kOutlineFace[] = "Arial Cyr";

enum class MixKind { Segment, Circle, Arc, Ellipse, EllArc, Polyline, StrokeText, OutlineText };

// The geometry of entity i.
struct MixedShape {
  MixKind kind;
  int pen;
  double x, y; // the cell's origin
  // Segment
  cpoint p1, p2;
  // Circle, arc, ellipse, elliptic arc
  cpoint centre;
  double r = 0, a = 0, b = 0, start = 0, end = 0;
  direct axis{0.0, 1.0};
  // Polyline
  cpoint pts[kPolylinePoints];
  // Text: the font height in world units
  std::int32_t fontHeight = 0;
};

inline MixedShape ShapeOf(int i) {
  MixedShape s{};
  const int cell = i % (kColumns * kRows), layer = i / (kColumns * kRows);
  s.pen = i % 8;
  s.x = 1000.0 * (cell % kColumns) + 10000 + 37.0 * layer;
  s.y = 1000.0 * (cell / kColumns) + 10000 + 23.0 * layer;
  const double x = s.x, y = s.y;
  s.centre = {x + 450, y + 450};
  switch (i % kKinds) {
  case 0:
    s.kind = MixKind::Segment;
    s.p1 = {x, y};
    s.p2 = {x + 800, y + 600};
    break;
  case 1:
    s.kind = MixKind::Circle;
    s.r = 400;
    break;
  case 2:
    s.kind = MixKind::Arc;
    s.r = 400;
    s.start = 0.25;
    s.end = 2.5;
    break;
  case 3:
    s.kind = MixKind::Ellipse;
    s.a = 420;
    s.b = 180;
    s.axis = {0.5, std::sqrt(0.75)}; // 30 degrees
    break;
  case 4:
    s.kind = MixKind::EllArc;
    s.a = 420;
    s.b = 250;
    s.axis = {std::sqrt(0.5), std::sqrt(0.5)}; // 45 degrees
    s.start = 0.5;
    s.end = 4.0;
    break;
  case 5:
    s.kind = MixKind::Polyline;
    for (int k = 0; k < kPolylinePoints; ++k) s.pts[k] = {x + 110.0 * k, y + 100 + (k % 2) * 600.0};
    break;
  default:
    s.kind = (i / kKinds) % 2 ? MixKind::OutlineText : MixKind::StrokeText;
    s.fontHeight = 400;
    break;
  }
  return s;
}

// Room for the largest entity of the mix, 8-aligned, reused entity after entity.
struct MixBuffers {
  std::vector<double> poly = std::vector<double>((vxpl_polyline_entity_size(kPolylinePoints) + 7) / 8 + 1);
  std::vector<double> text = std::vector<double>((vxpl_text_entity_size(kTextLength) + 7) / 8 + 1);
};

// The characters of text i: the mix's own, or with `distinct` one of its
// own (a letter and the text's place in five base-36 digits), so that no
// measure of one text serves another.
inline void TextChars(int i, bool distinct, char* out) {
  std::memcpy(out, kTextChars, kTextLength);
  if (!distinct) return;
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int k = kTextLength - 1, v = i / kKinds; k >= 1; --k, v /= 36) out[k] = digits[v % 36];
}

inline void AddMixedEntity(list_db* db, int i, MixBuffers& buf, bool distinctTexts = false) {
  const MixedShape s = ShapeOf(i);
  entity_header h{};
  h.mark = 1;
  h.width = 300;
  h.pen = s.pen;
  h.number = i + 1;
  switch (s.kind) {
  case MixKind::Segment: {
    plot_segment e{h, {s.p1, s.p2}};
    vxpl_add_segment(db, &e);
    break;
  }
  case MixKind::Circle: {
    plot_circle e{h, 1.0, {s.centre, s.r}};
    vxpl_add_circle(db, &e);
    break;
  }
  case MixKind::Arc: {
    plot_arc e{h, 1.0, {s.centre, s.r, s.start, s.end}};
    vxpl_add_arc(db, &e);
    break;
  }
  case MixKind::Ellipse: {
    plot_ellip e{h, {s.centre, s.axis, s.a, s.b}};
    vxpl_add_ellip(db, &e);
    break;
  }
  case MixKind::EllArc: {
    plot_trellip e{h, {{s.centre, s.axis, s.a, s.b}, s.start, s.end}};
    vxpl_add_trellip(db, &e);
    break;
  }
  case MixKind::Polyline: {
    auto* p = reinterpret_cast<plot_polyline*>(buf.poly.data());
    p->h = h;
    p->pl.closed = 0;
    p->pl.n = kPolylinePoints;
    for (int k = 0; k < kPolylinePoints; ++k) p->pl.p[k] = s.pts[k];
    vxpl_add_polyline(db, p);
    break;
  }
  case MixKind::StrokeText:
  case MixKind::OutlineText: {
    auto* t = reinterpret_cast<plot_text*>(buf.text.data());
    std::memset(t, 0, buf.text.size() * sizeof(double));
    t->h = h;
    char* font = reinterpret_cast<char*>(&t->font);
    std::memcpy(font, &s.fontHeight, 4);
    const char* face = s.kind == MixKind::StrokeText ? kStrokeFace : kOutlineFace;
    std::memcpy(font + 28, face, std::strlen(face));
    t->t.origin = {s.x, s.y};
    t->t.dir = {0.0, 1.0};
    t->t.height = s.fontHeight;
    t->t.len = kTextLength;
    TextChars(i, distinctTexts, t->t.str);
    vxpl_add_text(db, t);
    break;
  }
  }
}

// A database of entities 0 .. count - 1 of the mix; head-first in number
// order when `numberOrder` (the order a commit leaves), else in adding order.
inline list_db* MixedDrawing(int count, bool numberOrder = false, bool distinctTexts = false) {
  list_db* db = vxpl_create_db();
  MixBuffers buf;
  if (numberOrder)
    for (int i = count - 1; i >= 0; --i) AddMixedEntity(db, i, buf, distinctTexts);
  else
    for (int i = 0; i < count; ++i) AddMixedEntity(db, i, buf, distinctTexts);
  return db;
}

} // namespace benchmix
