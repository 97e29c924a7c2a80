// Quorn: the plot database that holds every entity of a drawing, on top of
// Tessary's lists, with the entity adders, typed walkers, selection, the
// dash patterns of the line types and HPGL token support and writer.
//
// The database is a list_db (pair type 0x0307, nil type 0x0407) whose items
// are boxed objects of family 7; the kind byte of an item's type is the
// entity kind. An entity is an entity_header followed by the kind's geometry
// record. Writing 4 into the kind byte (byte 1 of the object's cell) deletes
// it in place: every walker skips it until the database is compacted.
//
// Alignment: an entity's data address (vx_get_obj_data_ptr) is only 4-byte
// aligned, because each data block starts with its 4-byte size word. Copy an
// entity out and back with memcpy (or vxpl_read_entity / vxpl_write_entity)
// rather than reading doubles through a cast pointer (vxpl_get / vxpl_put
// in C++).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "geometry/lumet.h"
#include "objects/tessary/tessary.h"

// The 60-byte Windows logical font kept in text entities.
#ifdef __cplusplus
#include "platform/gdi/font_description.h"
typedef gdi::FontDescription vxpl_font_description;
#else
typedef struct vxpl_font_description {
  uint8_t bytes[60];
} vxpl_font_description;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- entity kinds and types ------------------------------------------------------

#define VXPL_FAMILY 7
enum vxpl_kind {
  VXPL_ARC = 0,
  VXPL_CIRCLE = 1,
  VXPL_ELLIP = 2,
  VXPL_PAIR = 3,    // the database chain's pairs (no entity)
  VXPL_DELETED = 4, // the chain's nil object, and a deleted entity
  VXPL_SEGMENT = 5,
  VXPL_POLYLINE = 6,
  VXPL_TEXT = 7,
  VXPL_TRELLIP = 8
};
#define VXPL_TYPE(kind) ((obj_type)(VXPL_FAMILY | ((kind) << 8)))
#define VXPL_PAIR_TYPE VXPL_TYPE(VXPL_PAIR)
#define VXPL_NIL_TYPE VXPL_TYPE(VXPL_DELETED)
// Kind masks for the walker: bit k stands for kind k.
#define VXPL_KIND_BIT(kind) (1u << (kind))
#define VXPL_LIVE_KINDS                                                                    \
  (VXPL_KIND_BIT(VXPL_ARC) | VXPL_KIND_BIT(VXPL_CIRCLE) | VXPL_KIND_BIT(VXPL_ELLIP) |      \
   VXPL_KIND_BIT(VXPL_SEGMENT) | VXPL_KIND_BIT(VXPL_POLYLINE) | VXPL_KIND_BIT(VXPL_TEXT) | \
   VXPL_KIND_BIT(VXPL_TRELLIP))

// ---- entity layouts (stored in memory and in dumps byte for byte) ----------------------

typedef struct entity_header {
  int32_t pen;       // pen number from 0
  int32_t line_type; // 0 solid; 1 to 6 the patterns of reseive_font
  double width;      // micrometres
  int32_t mark;      // 1 drawn plainly, 0 marked
  int32_t grouped;   // 1: a pick takes the other entities of its owner along
  int32_t role;      // what the entity is to the editor
  int32_t owner;
  int32_t owner_index;
  int32_t number; // running entity number
  int32_t ref1;
  int32_t ref2;
  int32_t ref3;
  int32_t ref4;
} entity_header;

typedef struct plot_arc {
  entity_header h;
  double chord_angle;
  trcircle arc;
} plot_arc;

typedef struct plot_circle {
  entity_header h;
  double chord_angle;
  circle c;
} plot_circle;

typedef struct plot_ellip {
  entity_header h;
  ellip e;
} plot_ellip;

typedef struct plot_segment {
  entity_header h;
  segment s;
} plot_segment;

// n points: 16n + 64 bytes (vxpl_polyline_entity_size).
typedef struct plot_polyline {
  entity_header h;
  polyline pl;
} plot_polyline;

// The font description holds height, width, escapement and orientation in
// tenths of a degree, ..., and the face name ("Redarazi" selects the stroke
// font). Length L: L + 176 bytes (vxpl_text_entity_size).
typedef struct plot_text {
  entity_header h;
  vxpl_font_description font;
  uint8_t reserved[4];
  text t;
} plot_text;

typedef struct plot_trellip {
  entity_header h;
  trellip e;
} plot_trellip;

// ---- the database ---------------------------------------------------------------------

list_db* vxpl_create_db(void);
void vxpl_destroy_db(list_db* db);
int32_t vxpl_add_entity_to_db(list_db* db, obj_handle item);

// The adders store a copy of the caller's entity at the head; 1 on success,
// 0 when the store is exhausted (the database is then as it was).
int32_t vxpl_add_arc(list_db* db, const plot_arc* e);
int32_t vxpl_add_circle(list_db* db, const plot_circle* e);
int32_t vxpl_add_ellip(list_db* db, const plot_ellip* e);
int32_t vxpl_add_segment(list_db* db, const plot_segment* e);
int32_t vxpl_add_polyline(list_db* db, const plot_polyline* e);
int32_t vxpl_add_text(list_db* db, const plot_text* e);
int32_t vxpl_add_trellip(list_db* db, const plot_trellip* e);
// The adder of `kind` (VXPL_ARC ... VXPL_TRELLIP) for a complete entity of
// that kind at e; 0 for a kind that has none.
int32_t vxpl_add_of_kind(list_db* db, uint8_t kind, const void* e);

uint32_t vxpl_polyline_entity_size(uint32_t n); // 56 + ko_get_polyline_sizen(n)
uint32_t vxpl_text_entity_size(uint32_t len);   // 120 + ko_get_text_sizen(len)

// The kind byte of an item (its type's high byte); 4 for the null handle.
uint8_t vxpl_entity_kind(obj_handle item);
// Deletes an item in place: its kind byte becomes 4.
void vxpl_delete_entity(obj_handle item);
// Copies up to `size` bytes of an item's data out or in; the number of bytes
// copied (at most the item's own size).
uint32_t vxpl_read_entity(obj_handle item, void* out, uint32_t size);
uint32_t vxpl_write_entity(obj_handle item, const void* in, uint32_t size);
// A count that grows with every change that may move an entity, change its
// kind or change the order of a database: the lists' changes (vx_list_changes)
// and every write through vxpl_write_entity beyond the header and every
// vxpl_delete_entity. Writes through a data pointer are not counted.
uint64_t vxpl_changes(void);
// The part of vxpl_changes that writes and deletes make (the lists' changes
// left out), and the item of change number `number` (from 0) with its kind
// right after the change (4 for a delete): 0 when the store no longer
// remembers it (only the latest 4096 are kept). The item may have been
// released since; only its kind at the time is safe to read here.
uint64_t vxpl_item_changes(void);
int32_t vxpl_changed_item(uint64_t number, obj_handle* item, uint8_t* kind);
// Every change that may alter how an entity is drawn: the item changes
// above, every write through vxpl_write_entity (of the header alone too),
// and the writes through a data pointer that their writers announce with
// vxpl_note_drawn_change. The item of change `number` (from 0): 0 when the
// store no longer remembers it (only the latest 16384 are kept).
uint64_t vxpl_drawn_changes(void);
int32_t vxpl_drawn_item(uint64_t number, obj_handle* item);
void vxpl_note_drawn_change(obj_handle item);
// Told by the compaction that the lists' changes from `lists_before` to now
// did nothing but drop db's deleted entities and reverse the order of the
// rest, every one kept as the same item or as a copy it noted
// (vxpl_note_copy); the latest such note is kept.
void vxpl_note_reversal(const list_db* db, uint64_t lists_before);
// 1 when the latest note says exactly that of db's lists' changes from
// `from` to `to`.
int32_t vxpl_was_reversal(const list_db* db, uint64_t from, uint64_t to);
// Told by the compaction that it put a copy `to` of item `from` in its place
// (the item itself is released once the compaction is done): the reversal
// noted next (from the lists' count before the copy) says so, and every
// other item is kept as itself. A compaction that fails notes no reversal,
// and its copies are forgotten.
void vxpl_note_copy(obj_handle from, obj_handle to);
// The copies the latest reversal note holds: their number, and copy i.
uint64_t vxpl_reversal_copies(void);
int32_t vxpl_reversal_copy(uint64_t i, obj_handle* from, obj_handle* to);

// Typed walker. Start with *cursor = db->head; each call returns the next
// item whose kind bit is in kind_mask (newest first) and moves the cursor
// past it, or the null handle at the end of the list. Deleted entities are
// returned only when bit 4 is in the mask.
obj_handle vxpl_next_entity(const list_db* db, obj_handle* cursor, uint32_t kind_mask);

// mark := 1 for every item, deleted ones included; 1 when there is any item.
int32_t vxpl_select_all_db(list_db* db);
// mark := whether the entity lies inside or crosses the rectangle (segments
// along an edge too); texts and deleted entities get 0. 1 when any passed.
// The rectangle is normalised in place.
int32_t vxpl_select_xy_rect_db(list_db* db, xy_rect* r);
void vxpl_draw_db(void);

// Dash pattern of a line type in micrometres: a count and the lengths,
// drawn and skipped in turn. `out` needs room for 6 lengths; line types other
// than 1 to 6 give count 0 (solid) with a first length 0.
struct curve_font;
void reseive_font(int32_t line_type, struct curve_font* out);

// ---- HPGL -------------------------------------------------------------------------------

enum hpgl_token_kind {
  HPGL_END = 9,
  HPGL_OTHER = 10,
  HPGL_MNEMONIC = 11,
  HPGL_INTEGER = 12,
  HPGL_REAL = 13
};

typedef struct hpgl_token {
  uint32_t kind;
  union {
    int32_t i;          // HPGL_INTEGER
    float f;            // HPGL_REAL
    uint8_t letters[4]; // HPGL_MNEMONIC: first letter, second letter
  } value;
} hpgl_token;

typedef enum hpgl_command {
  HPGL_CMD_OTHER = 14,
  HPGL_CMD_PU = 15,
  HPGL_CMD_PD = 16,
  HPGL_CMD_PA = 17,
  HPGL_CMD_AA = 18,
  HPGL_CMD_CI = 19,
  HPGL_CMD_SP = 20,
  HPGL_CMD_LT = 21,
  HPGL_CMD_LO = 22,
  HPGL_CMD_LB = 23,
  HPGL_CMD_DI = 24,
  HPGL_CMD_SI = 25
} hpgl_command;

typedef struct hpgl_circ_params {
  double cx;
  double cy;
  double radius;
  double chord; // degrees
} hpgl_circ_params;

typedef struct hpgl_arc_params {
  float pen_x; // where the arc starts
  float pen_y;
  float cx;
  float cy;
  float sweep; // degrees, positive counter-clockwise
  float chord; // degrees
} hpgl_arc_params;

// The command of a mnemonic token's two letters (upper case only).
int32_t hp_com_sort(hpgl_token token);
// 1 for line feed, blank, comma and semicolon.
int32_t pl_is_delimiter(int32_t c);
// 1 for '+' and '-', 2 for '.', else 0.
int32_t isch(int32_t c);

// Stores *p at (*buffer)[*index] and advances *index by one; the caller
// keeps the buffer large enough.
void vxpl_add_point(cpoint** buffer, const cpoint* p, int32_t* index);
// Builders of HPGL geometry: width 1.0, mark 1, other header words 0; circles
// and arcs get chord_angle 1.0. `unused` is not read.
int32_t vxpl_add_hpgl_seg(list_db* db, const cpoint* two_points, int32_t unused, int32_t pen,
                          int32_t line_type);
void vxpl_add_hpgl_poly(list_db* db, cpoint** points, uint32_t count, int32_t unused, int32_t pen,
                        int32_t line_type);
// Chord below 10 degrees: one circle; otherwise a ring of chords as an open
// polyline, or nothing when fewer than 3 chords result.
void vxpl_add_hpgl_circ(list_db* db, const hpgl_circ_params* c, int32_t pen, int32_t line_type);
// Chord below 10 degrees: one counter-clockwise arc; otherwise a run of
// segments. Writes the pen position where the sweep ends to *out.
cpoint* vxpl_add_hpgl_arc(cpoint* out, list_db* db, const hpgl_arc_params* a, int32_t pen,
                          int32_t line_type);
// Writes the database as HPGL in plotter units; the result of the last
// write, or EOF when any write failed.
int32_t vxpl_write_hpgl(list_db* db, FILE* out);
void vxpl_hpgl_read_db(void);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(entity_header) == 56);
static_assert(offsetof(entity_header, line_type) == 4);
static_assert(offsetof(entity_header, width) == 8);
static_assert(offsetof(entity_header, mark) == 16);
static_assert(offsetof(entity_header, grouped) == 20);
static_assert(offsetof(entity_header, role) == 24);
static_assert(offsetof(entity_header, owner) == 28);
static_assert(offsetof(entity_header, owner_index) == 32);
static_assert(offsetof(entity_header, number) == 36);
static_assert(offsetof(entity_header, ref1) == 40);
static_assert(offsetof(entity_header, ref4) == 52);
static_assert(sizeof(plot_arc) == 104 && offsetof(plot_arc, chord_angle) == 56 && offsetof(plot_arc, arc) == 64);
static_assert(sizeof(plot_circle) == 88 && offsetof(plot_circle, chord_angle) == 56 &&
              offsetof(plot_circle, c) == 64);
static_assert(sizeof(plot_ellip) == 104 && offsetof(plot_ellip, e) == 56);
static_assert(sizeof(plot_segment) == 88 && offsetof(plot_segment, s) == 56);
static_assert(sizeof(plot_polyline) == 80 && offsetof(plot_polyline, pl) == 56);
static_assert(sizeof(vxpl_font_description) == 60);
static_assert(sizeof(plot_text) == 176 && offsetof(plot_text, font) == 56 &&
              offsetof(plot_text, reserved) == 116 && offsetof(plot_text, t) == 120);
static_assert(sizeof(plot_trellip) == 120 && offsetof(plot_trellip, e) == 56);
static_assert(sizeof(hpgl_token) == 8);
static_assert(sizeof(hpgl_circ_params) == 32);
static_assert(sizeof(hpgl_arc_params) == 24);

// A copy of an item's entity of a fixed layout (zero-filled where the item
// is shorter), and the way back; safe whatever the item's alignment.
template <class Entity>
inline Entity vxpl_get(obj_handle item) {
  Entity e{};
  vxpl_read_entity(item, &e, sizeof e);
  return e;
}
template <class Entity>
inline uint32_t vxpl_put(obj_handle item, const Entity& e) {
  return vxpl_write_entity(item, &e, sizeof e);
}
#endif
