// Selection by rectangle and all, and the dash patterns of the line types.

#include <cstring>
#include <vector>

#include "objects/quorn/quorn.h"

namespace {

constexpr uint32_t kMarkOffset = offsetof(entity_header, mark);

// Writes the mark straight into the item's stored bytes and notes a drawn change only when the
// value differs, so marking an entity the same way twice adds no note. Items too short to hold the
// mark are passed over.
void store_mark(obj_handle item, int32_t mark) {
  const obj_cell* c = vx_get_obj_ptr(item);
  if (!c || c->form != VX_BOXED || c->payload.boxed.size < kMarkOffset + 4) return;
  // The form and size were read above because c may be stale once the store is called again; the
  // new address is likewise used up before the next call.
  uint8_t* at = static_cast<uint8_t*>(vx_get_obj_data_ptr(item)) + kMarkOffset;
  if (std::memcmp(at, &mark, 4) == 0) return;
  std::memcpy(at, &mark, 4);
  vxpl_note_drawn_change(item);
}

// Copies the entity out (the stored bytes are only 4-byte aligned) and
// checks that it is as long as its kind needs.
bool copy_entity(obj_handle item, std::vector<uint8_t>& buf, uint32_t least) {
  const obj_cell* c = vx_get_obj_ptr(item);
  if (!c || c->form != VX_BOXED) return false;
  uint32_t size = c->payload.boxed.size;
  if (size < least) return false;
  // The length becomes exactly the stored one, which the polyline case later compares with the
  // length its n calls for; reusing one buffer spares an allocation for each item.
  buf.resize(size);
  std::memcpy(buf.data(), vx_get_obj_data_ptr(item), size);
  return true;
}

template <class Rec>
Rec record_at(const std::vector<uint8_t>& buf, size_t offset) {
  Rec r;
  std::memcpy(&r, buf.data() + offset, sizeof r);
  return r;
}

bool code_in(uint8_t code, bool along_edge_counts) {
  return code == KO_LAYOUT_INSIDE || code == KO_LAYOUT_CROSSES ||
         (along_edge_counts && code == KO_LAYOUT_ALONG_EDGE);
}

// Whether the entity is selected by the rectangle.
int32_t rect_test(obj_handle item, xy_rect* r, std::vector<uint8_t>& buf) {
  switch (vxpl_entity_kind(item)) {
    case VXPL_ARC: {
      if (!copy_entity(item, buf, sizeof(plot_arc))) return 0;
      auto arc = record_at<trcircle>(buf, offsetof(plot_arc, arc));
      return code_in(ko_layout_rect_trcircle(r, &arc), false);
    }
    case VXPL_CIRCLE: {
      if (!copy_entity(item, buf, sizeof(plot_circle))) return 0;
      auto c = record_at<circle>(buf, offsetof(plot_circle, c));
      return code_in(ko_layout_rect_circle(r, &c), false);
    }
    case VXPL_ELLIP: {
      if (!copy_entity(item, buf, sizeof(plot_ellip))) return 0;
      auto e = record_at<ellip>(buf, offsetof(plot_ellip, e));
      return code_in(ko_layout_rect_ellip(r, &e), false);
    }
    case VXPL_SEGMENT: {
      if (!copy_entity(item, buf, sizeof(plot_segment))) return 0;
      auto s = record_at<segment>(buf, offsetof(plot_segment, s));
      return code_in(ko_layout_rect_segm(r, &s), true);
    }
    case VXPL_POLYLINE: {
      // The whole length depends on n, so this first check only asks for enough bytes to begin
      // reading the polyline, and the second one below uses n.
      if (!copy_entity(item, buf, offsetof(plot_polyline, pl) + 8)) return 0;
      // The vector's storage is suitably aligned for the polyline's doubles.
      const auto* pl = reinterpret_cast<const polyline*>(buf.data() + offsetof(plot_polyline, pl));
      if (pl->n == 0 || buf.size() < vxpl_polyline_entity_size(pl->n)) return 0;
      return code_in(ko_layout_rect_polyline(r, pl), false);
    }
    case VXPL_TRELLIP: {
      if (!copy_entity(item, buf, sizeof(plot_trellip))) return 0;
      auto e = record_at<trellip>(buf, offsetof(plot_trellip, e));
      return code_in(ko_layout_rect_trellip(r, &e), false);
    }
    default: // texts and deleted entities are never selected
      return 0;
  }
}

// Marks every item with the test's result; 1 when any passed.
template <class Test>
int32_t select_walk(list_db* db, Test test) {
  if (!db) return 0;
  int32_t any = 0;
  // The walk stops at the first object that is not a pair of this list, normally its nil. Handles
  // rather than addresses are carried along, so they outlast the store calls made by the test and
  // by store_mark.
  for (obj_handle cur = db->head; vx_type_eq(vx_get_obj_type(cur), db->pair_type);
       cur = vx_get_second_obj(cur)) {
    obj_handle item = vx_get_first_obj(cur);
    if (vx_is_null(item)) continue;
    // The result must be 0 or 1, as it is stored as the mark; a failed item gets 0, which replaces
    // an earlier selection.
    int32_t passed = test(item);
    store_mark(item, passed);
    any |= passed;
  }
  return any;
}

} // namespace

extern "C" {

int32_t vxpl_select_all_db(list_db* db) {
  return select_walk(db, [](obj_handle) { return 1; });
}

// A null rectangle returns 0 with the marks untouched, whereas a rectangle that hits nothing also
// returns 0 but clears them.
int32_t vxpl_select_xy_rect_db(list_db* db, xy_rect* r) {
  if (!r) return 0;
  std::vector<uint8_t> buf;
  return select_walk(db, [&](obj_handle item) { return rect_test(item, r, buf); });
}

void reseive_font(int32_t line_type, struct curve_font* out) {
  static const float kPatterns[6][6] = {
      {125, 750},
      {2500, 2500},
      {4000, 2500},
      {6000, 2500, 1250, 2500},
      {4000, 2000, 2000, 2000},
      {3000, 1500, 1500, 1500, 1500, 1500},
  };
  static const uint32_t kCounts[6] = {2, 2, 2, 4, 4, 6};
  if (!out) return;
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  if (line_type < 1 || line_type > 6) {
    const uint32_t n = 0;
    const float solid = 0;
    std::memcpy(bytes, &n, 4);
    std::memcpy(bytes + 4, &solid, 4);
    return;
  }
  // Line type 4, for instance, takes row 3: a count of 4, then 6000, 2500, 1250, 2500 from byte 4
  // on. Row entries past the count are not copied.
  const uint32_t n = kCounts[line_type - 1];
  std::memcpy(bytes, &n, 4);
  std::memcpy(bytes + 4, kPatterns[line_type - 1], 4 * n);
}

} // extern "C"
