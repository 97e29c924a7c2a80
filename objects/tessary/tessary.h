// Tessary: typed, reference-counted objects and lists kept in paged memory.
//
// Objects are named by handles passed by value. An address handed out by
// vx_get_obj_ptr or vx_get_obj_data_ptr is good only until the next store
// call: pages are locked on demand and the one locked longest ago is
// unlocked when another is needed. Use such an address at once and ask again
// after calling the store.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A page index and a byte offset. Page -1 is the null handle.
typedef struct obj_handle {
  int32_t page;
  uint32_t offset;
} obj_handle;

// Low byte: family; high byte: kind.
typedef uint16_t obj_type;

enum obj_form { VX_UNBOXED = 0, VX_BOXED = 1, VX_PAIR = 2 };

// Reference count of an object that is never released.
#define VX_PERMANENT_COUNT 0xFFFFFFFFu

// The 24-byte cell of one object. The kind byte is byte 1 of the cell: the
// editor deletes a plot entity by writing it.
typedef struct obj_cell {
  obj_type type;
  uint8_t form;
  uint8_t spare;
  union {
    uint8_t inline_data[16];
    struct {
      obj_handle block;
      uint32_t size;
      uint32_t unused;
    } boxed;
    struct {
      obj_handle first;
      obj_handle second;
    } pair;
  } payload;
  uint32_t refcount;
} obj_cell;

// A list: a chain of pair objects of pair_type (first part the item, second
// part the rest) ending in the nil object of nil_type. The record holds the
// one reference to head; nil is only a copy of the end handle.
typedef struct list_db {
  obj_type nil_type;
  obj_type pair_type;
  obj_handle head;
  obj_handle nil;
} list_db;

int32_t vx_type_eq(obj_type a, obj_type b);
obj_cell* vx_get_obj_ptr(obj_handle h);
obj_handle vx_create_obj(void);
int32_t vx_tie_obj(obj_handle h);
uint32_t vx_untie_obj(obj_handle h);
int32_t vx_set_boxed_obj(obj_handle h, obj_type type, const void* data, uint32_t size);
void vx_set_unboxed_obj_NULL(obj_handle h, obj_type type);
int32_t vx_set_pair_obj(obj_handle h, obj_type type, obj_handle first, obj_handle second);
obj_type vx_get_obj_type(obj_handle h);
uint32_t vx_get_boxed_obj_size(obj_handle h);
obj_handle vx_get_first_obj(obj_handle h);
obj_handle vx_get_second_obj(obj_handle h);
void* vx_get_obj_data_ptr(obj_handle h);
int32_t vx_trace_objs(void);

list_db* vx_create_list_db(obj_type pair_type, obj_type nil_type);
void vx_destroy_list_db(list_db* list);
int32_t vx_is_empty_list_db(const list_db* list);
int32_t vx_head_list_db_add(list_db* list, obj_handle item);
// A new boxed object of `type` holding a copy of the `size` bytes at data,
// put at the head of the list: what vx_create_obj, vx_set_boxed_obj,
// vx_head_list_db_add and dropping the creator's reference do, in one call.
// 0 (nothing changed) when memory cannot be had.
int32_t vx_head_list_db_add_boxed(list_db* list, obj_type type, const void* data, uint32_t size);
// Takes the head pair off the list and returns it, still holding its item
// but linked to nothing; the list's reference to it passes to the caller.
// Null (nothing changed) when the head is no pair of the list. A pair
// something else holds too loses its link for that holder as well.
obj_handle vx_list_db_take_head(list_db* list);
// Puts a pair the caller holds a reference to at the head of the list, the
// reference passing to the list. 0 (nothing changed) when it is no pair of
// the list or already linked to something. Neither call changes a count or
// allocates, so moving items between lists this way cannot fail.
int32_t vx_list_db_push_pair(list_db* list, obj_handle pair);
// A count that grows with every change to the chain of any list (a list made
// or destroyed, an item added, a pair taken off or pushed on).
uint64_t vx_list_changes(void);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(obj_handle) == 8);
static_assert(sizeof(obj_cell) == 24);
static_assert(offsetof(obj_cell, form) == 2);
static_assert(offsetof(obj_cell, payload) == 4);
static_assert(offsetof(obj_cell, refcount) == 20);
static_assert(sizeof(list_db) == 20);
static_assert(offsetof(list_db, pair_type) == 2);
static_assert(offsetof(list_db, head) == 4);
static_assert(offsetof(list_db, nil) == 12);

constexpr obj_type vx_make_type(uint8_t family, uint8_t kind) {
  return static_cast<obj_type>(family | (kind << 8));
}
constexpr uint8_t vx_type_family(obj_type t) { return static_cast<uint8_t>(t & 0xFF); }
constexpr uint8_t vx_type_kind(obj_type t) { return static_cast<uint8_t>(t >> 8); }
inline bool vx_is_null(obj_handle h) { return h.page < 0; }
inline obj_handle vx_null_handle() { return obj_handle{-1, 0}; }
// Null handles are equal whatever their offsets.
inline bool vx_handle_eq(obj_handle a, obj_handle b) {
  return a.page == b.page && (a.page < 0 || a.offset == b.offset);
}
#endif
