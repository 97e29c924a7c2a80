// Small plot entities built byte for byte, added through the store's adders,
// and the list walked back as (kind, bytes).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "objects/quorn/quorn.h"

namespace fx {

// Fields not set here are zero from the initialiser, which keeps the entity's contents predictable
// when its bytes are compared.
inline entity_header Header(int pen = 0, int lt = 0, double width = 0.0, int number = 1) {
  entity_header h{};
  h.pen = pen;
  h.line_type = lt;
  h.width = width;
  h.mark = 1;
  h.number = number;
  return h;
}

inline plot_segment Segment(entity_header h, double x1, double y1, double x2, double y2) {
  plot_segment e{};
  e.h = h;
  e.s = {{x1, y1}, {x2, y2}};
  return e;
}

inline plot_circle Circle(entity_header h, double x, double y, double r) {
  plot_circle e{};
  e.h = h;
  e.chord_angle = 1.0;
  e.c = {{x, y}, r};
  return e;
}

inline plot_arc Arc(entity_header h, double x, double y, double r, double s, double en) {
  plot_arc e{};
  e.h = h;
  e.chord_angle = 1.0;
  e.arc = {{x, y}, r, s, en};
  return e;
}

// The axis direction is passed as sine and cosine, sine first; an unrotated ellipse takes 0, 1.
inline plot_ellip Ellipse(entity_header h, double x, double y, double sn, double cs, double a, double b) {
  plot_ellip e{};
  e.h = h;
  e.e = {{x, y}, {sn, cs}, a, b};
  return e;
}

inline plot_trellip EllArc(entity_header h, double x, double y, double sn, double cs, double a, double b, double s,
                           double en) {
  plot_trellip e{};
  e.h = h;
  e.e = {{{x, y}, {sn, cs}, a, b}, s, en};
  return e;
}

// Buffers of the variable kinds, 8-aligned.
struct Buffer {
  // A vector of double gives the alignment the entities need. Pointers from as() point into it, so
  // they hold only while this storage lives and is not resized.
  std::vector<double> store;
  template <typename T>
  T* as() {
    return reinterpret_cast<T*>(store.data());
  }
};

// The byte size is rounded up to whole doubles, so 41 bytes would take 6. An empty list still gets
// room for one point, while n stays 0.
inline Buffer Polyline(entity_header h, bool closed, const std::vector<std::pair<double, double>>& pts) {
  Buffer b;
  b.store.assign((vxpl_polyline_entity_size(static_cast<uint32_t>(pts.size() ? pts.size() : 1)) + 7) / 8, 0.0);
  plot_polyline* e = b.as<plot_polyline>();
  e->h = h;
  e->pl.closed = closed ? 1 : 0;
  e->pl.n = static_cast<uint32_t>(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) e->pl.p[i] = {pts[i].first, pts[i].second};
  return b;
}

inline Buffer Text(entity_header h, std::string_view s, double x, double y, double height, int fontHeight = 1000) {
  Buffer b;
  // The extra double leaves zero bytes after the text, which is copied without a terminator.
  b.store.assign((vxpl_text_entity_size(static_cast<uint32_t>(s.size())) + 7) / 8 + 1, 0.0);
  plot_text* e = b.as<plot_text>();
  e->h = h;
  char* font = reinterpret_cast<char*>(&e->font);
  std::memcpy(font, &fontHeight, 4);
  // The face name starts at byte 28 of the font description, the height at byte 0. Nine characters
  // are copied, and the zeroed store ends the name.
  std::memcpy(font + 28, "Arial Cyr", 9);
  e->t.origin = {x, y};
  e->t.dir = {0.0, 1.0};
  e->t.height = height;
  e->t.len = static_cast<uint32_t>(s.size());
  std::memcpy(e->t.str, s.data(), s.size());
  return b;
}

// Raw bytes of a record, for building expected streams.
template <typename T>
std::string Bytes(const T& v, size_t n = sizeof(T)) {
  // With n above sizeof(T) the copy runs past the struct, so v must then lie in a buffer holding
  // at least n bytes, as the variable kinds do.
  return std::string(reinterpret_cast<const char*>(&v), n);
}

// The list from the head: kind byte followed by the entity's bytes.
inline std::vector<std::string> Walk(const list_db* db) {
  std::vector<std::string> out;
  obj_handle h = db->head;
  // The first handle that is not a pair ends the walk, so an empty list gives an empty vector.
  while (vx_get_obj_type(h) == db->pair_type) {
    obj_handle item = vx_get_first_obj(h);
    std::string s(1, static_cast<char>(vx_type_kind(vx_get_obj_type(item))));
    uint32_t size = vx_get_boxed_obj_size(item);
    const char* p = static_cast<const char*>(vx_get_obj_data_ptr(item));
    // A deleted item adds its kind byte alone, so it still counts as an entry.
    if (p && s[0] != VXPL_DELETED) s.append(p, size);
    out.push_back(std::move(s));
    h = vx_get_second_obj(h);
  }
  return out;
}

// Deletes the item at the head in place, as the editor does.
inline void DeleteHead(list_db* db) {
  // The list must not be empty, since the head is taken as a pair unchecked.
  obj_handle item = vx_get_first_obj(db->head);
  obj_cell* c = vx_get_obj_ptr(item);
  // Only the item's type changes; its pair stays linked, so Walk still finds the later items in
  // their places.
  c->type = VXPL_TYPE(VXPL_DELETED);
}

} // namespace fx
