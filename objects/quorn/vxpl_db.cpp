// The plot database: creation, the typed adders, in-place access and the
// typed walker.

#include <cstring>
#include <vector>

#include "objects/quorn/quorn.h"

namespace {

// Writes that may have moved an entity or changed its kind, and the items
// of the latest of them, by number: those who keep something worked out
// from the entities follow the changes item by item while the ring still
// holds them.
uint64_t g_geometry_changes = 0;
constexpr uint64_t kChangeRing = 4096;
struct Changed {
  obj_handle item;
  uint8_t kind; // after the change
};
Changed g_changed_items[kChangeRing];

// Every change that may alter how an entity is drawn (its header too), by
// item: the kept picture of the drawing repaints round these.
uint64_t g_drawn_changes = 0;
constexpr uint64_t kDrawnRing = 16384;
obj_handle g_drawn_items[kDrawnRing];

void note_drawn(obj_handle item) {
  g_drawn_items[g_drawn_changes % kDrawnRing] = item;
  ++g_drawn_changes;
}

void note_geometry_change(obj_handle item, uint8_t kind) {
  g_changed_items[g_geometry_changes % kChangeRing] = Changed{item, kind};
  ++g_geometry_changes;
  note_drawn(item);
}

// The object gets a boxed copy of the entity and goes to the head; the pair
// holds its only reference.
int32_t add_boxed(list_db* db, uint8_t kind, const void* entity, uint32_t size) {
  if (!db || !entity) return 0;
  return vx_head_list_db_add_boxed(db, VXPL_TYPE(kind), entity, size);
}

bool is_boxed(obj_handle item) {
  const obj_cell* c = vx_get_obj_ptr(item);
  return c && c->form == VX_BOXED;
}

} // namespace

extern "C" {

list_db* vxpl_create_db(void) { return vx_create_list_db(VXPL_PAIR_TYPE, VXPL_NIL_TYPE); }

void vxpl_destroy_db(list_db* db) { vx_destroy_list_db(db); }

int32_t vxpl_add_entity_to_db(list_db* db, obj_handle item) {
  if (!db) return 0;
  return vx_head_list_db_add(db, item);
}

int32_t vxpl_add_arc(list_db* db, const plot_arc* e) {
  return add_boxed(db, VXPL_ARC, e, sizeof(plot_arc));
}

int32_t vxpl_add_circle(list_db* db, const plot_circle* e) {
  return add_boxed(db, VXPL_CIRCLE, e, sizeof(plot_circle));
}

int32_t vxpl_add_ellip(list_db* db, const plot_ellip* e) {
  return add_boxed(db, VXPL_ELLIP, e, sizeof(plot_ellip));
}

int32_t vxpl_add_segment(list_db* db, const plot_segment* e) {
  return add_boxed(db, VXPL_SEGMENT, e, sizeof(plot_segment));
}

int32_t vxpl_add_polyline(list_db* db, const plot_polyline* e) {
  if (!e) return 0;
  return add_boxed(db, VXPL_POLYLINE, e, sizeof(entity_header) + ko_get_polyline_size(&e->pl));
}

int32_t vxpl_add_text(list_db* db, const plot_text* e) {
  if (!e) return 0;
  return add_boxed(db, VXPL_TEXT, e, offsetof(plot_text, t) + ko_get_text_size(&e->t));
}

int32_t vxpl_add_trellip(list_db* db, const plot_trellip* e) {
  return add_boxed(db, VXPL_TRELLIP, e, sizeof(plot_trellip));
}

int32_t vxpl_add_of_kind(list_db* db, uint8_t kind, const void* e) {
  switch (kind) {
  case VXPL_ARC: return vxpl_add_arc(db, static_cast<const plot_arc*>(e));
  case VXPL_CIRCLE: return vxpl_add_circle(db, static_cast<const plot_circle*>(e));
  case VXPL_ELLIP: return vxpl_add_ellip(db, static_cast<const plot_ellip*>(e));
  case VXPL_SEGMENT: return vxpl_add_segment(db, static_cast<const plot_segment*>(e));
  case VXPL_POLYLINE: return vxpl_add_polyline(db, static_cast<const plot_polyline*>(e));
  case VXPL_TEXT: return vxpl_add_text(db, static_cast<const plot_text*>(e));
  case VXPL_TRELLIP: return vxpl_add_trellip(db, static_cast<const plot_trellip*>(e));
  default: return 0;
  }
}

uint32_t vxpl_polyline_entity_size(uint32_t n) {
  return static_cast<uint32_t>(sizeof(entity_header)) + ko_get_polyline_sizen(n);
}

uint32_t vxpl_text_entity_size(uint32_t len) {
  return static_cast<uint32_t>(offsetof(plot_text, t)) + ko_get_text_sizen(len);
}

uint8_t vxpl_entity_kind(obj_handle item) {
  return vx_is_null(item) ? static_cast<uint8_t>(VXPL_DELETED) : vx_type_kind(vx_get_obj_type(item));
}

void vxpl_delete_entity(obj_handle item) {
  obj_cell* c = vx_get_obj_ptr(item);
  if (c) reinterpret_cast<uint8_t*>(c)[1] = VXPL_DELETED;
  note_geometry_change(item, VXPL_DELETED);
}

uint32_t vxpl_read_entity(obj_handle item, void* out, uint32_t size) {
  if (!out || !is_boxed(item)) return 0;
  uint32_t n = vx_get_boxed_obj_size(item);
  if (n > size) n = size;
  std::memcpy(out, vx_get_obj_data_ptr(item), n);
  return n;
}

uint32_t vxpl_write_entity(obj_handle item, const void* in, uint32_t size) {
  if (!in || !is_boxed(item)) return 0;
  uint32_t n = vx_get_boxed_obj_size(item);
  if (n > size) n = size;
  std::memcpy(vx_get_obj_data_ptr(item), in, n);
  // A write of the header alone (marks, pens, owners) moves nothing.
  if (n > sizeof(entity_header))
    note_geometry_change(item, vxpl_entity_kind(item));
  else if (n > 0)
    note_drawn(item);
  return n;
}

uint64_t vxpl_changes(void) { return g_geometry_changes + vx_list_changes(); }

uint64_t vxpl_item_changes(void) { return g_geometry_changes; }

namespace {
struct Copy {
  uint64_t lists; // the lists' count when it was noted
  obj_handle from, to;
};
struct Reversal {
  const list_db* db = nullptr;
  uint64_t from = 0, to = 0;
  std::vector<Copy> copies;
};
Reversal& reversal() {
  static Reversal* r = new Reversal; // never destroyed: the store outlives static destruction
  return *r;
}
std::vector<Copy>& pending_copies() {
  static std::vector<Copy>* c = new std::vector<Copy>;
  return *c;
}
} // namespace

void vxpl_note_copy(obj_handle from, obj_handle to) { pending_copies().push_back(Copy{vx_list_changes(), from, to}); }

void vxpl_note_reversal(const list_db* db, uint64_t lists_before) {
  Reversal& r = reversal();
  r.db = db;
  r.from = lists_before;
  r.to = vx_list_changes();
  r.copies.clear();
  // Copies of a compaction that failed before this one are not this one's.
  for (const Copy& c : pending_copies())
    if (c.lists >= lists_before) r.copies.push_back(c);
  pending_copies().clear();
}

uint64_t vxpl_reversal_copies(void) { return reversal().copies.size(); }

int32_t vxpl_reversal_copy(uint64_t i, obj_handle* from, obj_handle* to) {
  if (!from || !to || i >= reversal().copies.size()) return 0;
  *from = reversal().copies[i].from;
  *to = reversal().copies[i].to;
  return 1;
}

int32_t vxpl_was_reversal(const list_db* db, uint64_t from, uint64_t to) {
  return db && reversal().db == db && reversal().from == from && reversal().to == to;
}

uint64_t vxpl_drawn_changes(void) { return g_drawn_changes; }

void vxpl_note_drawn_change(obj_handle item) { note_drawn(item); }

int32_t vxpl_drawn_item(uint64_t number, obj_handle* item) {
  if (!item || number >= g_drawn_changes || g_drawn_changes - number > kDrawnRing) return 0;
  *item = g_drawn_items[number % kDrawnRing];
  return 1;
}

int32_t vxpl_changed_item(uint64_t number, obj_handle* item, uint8_t* kind) {
  if (!item || !kind || number >= g_geometry_changes || g_geometry_changes - number > kChangeRing) return 0;
  *item = g_changed_items[number % kChangeRing].item;
  *kind = g_changed_items[number % kChangeRing].kind;
  return 1;
}

obj_handle vxpl_next_entity(const list_db* db, obj_handle* cursor, uint32_t kind_mask) {
  if (!db || !cursor) return vx_null_handle();
  while (!vx_is_null(*cursor) && vx_type_eq(vx_get_obj_type(*cursor), db->pair_type)) {
    obj_handle item = vx_get_first_obj(*cursor);
    *cursor = vx_get_second_obj(*cursor);
    if (vx_is_null(item)) continue;
    uint8_t kind = vxpl_entity_kind(item);
    if (kind < 32 && (kind_mask & (1u << kind))) return item;
  }
  return vx_null_handle();
}

void vxpl_draw_db(void) {}

} // extern "C"
