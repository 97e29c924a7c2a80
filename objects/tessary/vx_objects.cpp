// Typed, reference-counted objects in the cell store.
//
// Every address of a cell or a data block is fetched again after any call
// that may lock another page of the same store: the page it lies on may have
// been unlocked (and, in poison mode, moved) meanwhile.

#include <cstdlib>
#include <cstring>

#include "objects/tessary/tessary.h"
#include "objects/tessary/tessary_debug.h"
#include "objects/tessary/vx_pages.h"

using namespace tessary;

namespace {

obj_cell* cell_at(obj_handle h) {
  return reinterpret_cast<obj_cell*>(obj_cell_manager().Address(h));
}

// A pair whose count reached 0 waits on a stack of pending pairs linked
// through its own cell: the page index in the type/form bytes and the offset
// in the count word, so its two parts stay readable. Releasing therefore
// needs constant stack depth however long or deep the structure is.
void push_pending(obj_cell* c, obj_handle& pending) {
  std::memcpy(reinterpret_cast<uint8_t*>(c), &pending.page, 4);
  c->refcount = pending.offset;
}

obj_handle pop_link(const obj_cell* c) {
  obj_handle next;
  std::memcpy(&next.page, reinterpret_cast<const uint8_t*>(c), 4);
  next.offset = c->refcount;
  return next;
}

void release_leaf(obj_handle h) {
  obj_cell* c = cell_at(h);
  if (c->form == VX_BOXED) obj_data_manager().Free(c->payload.boxed.block);
  obj_cell_manager().Free(h);
}

// Drops one reference of a part; a part that reaches 0 is released now when
// it is a leaf, or queued when it is a pair.
void drop(obj_handle h, obj_handle& pending) {
  if (vx_is_null(h)) return;
  obj_cell* c = cell_at(h);
  if (c->refcount == VX_PERMANENT_COUNT || c->refcount == 0) return;
  if (--c->refcount > 0) return;
  if (c->form == VX_PAIR)
    push_pending(c, pending), pending = h;
  else
    release_leaf(h);
}

void drain(obj_handle pending) {
  while (!vx_is_null(pending)) {
    obj_handle cur = pending;
    const obj_cell* c = cell_at(cur);
    pending = pop_link(c);
    obj_handle first = c->payload.pair.first;
    obj_handle second = c->payload.pair.second;
    drop(first, pending);
    drop(second, pending);
    obj_cell_manager().Free(cur);
  }
}

// Boxed: the data block goes back; pair: the first part is untied, then the
// second.
void release_payload(obj_handle h) {
  obj_cell* c = cell_at(h);
  if (c->form == VX_BOXED) {
    obj_data_manager().Free(c->payload.boxed.block);
  } else if (c->form == VX_PAIR) {
    obj_handle first = c->payload.pair.first;
    obj_handle second = c->payload.pair.second;
    obj_handle pending = vx_null_handle();
    drop(first, pending);
    drop(second, pending);
    drain(pending);
  }
}

// True when the bytes lie in a page of the store that may move before they
// are copied: the allocation that follows may unlock a page, and an unlocked
// page really moves only in poison mode (the platform's blocks keep their
// address), so only then are the caller's bytes looked for in the store.
bool inside_store(const void* p, uint32_t n) {
  if (!store_debug().poison) return false;
  return obj_cell_manager().Contains(p, n) || obj_data_manager().Contains(p, n);
}

// A fresh object holding a copy of B's value; null when it cannot be had.
obj_handle copy_value(obj_handle b) {
  obj_handle a = vx_create_obj();
  if (vx_is_null(a)) return a;
  obj_cell v = *cell_at(b);
  if (v.form == VX_BOXED) {
    uint32_t size = v.payload.boxed.size;
    // The buffer keeps the bytes while the allocation may evict B's page.
    void* tmp = std::malloc(size ? size : 1);
    if (!tmp) {
      vx_untie_obj(a);
      return vx_null_handle();
    }
    std::memcpy(tmp, obj_data_manager().DataAddress(v.payload.boxed.block), size);
    Location block = obj_data_manager().Alloc(size);
    if (is_null(block)) {
      std::free(tmp);
      vx_untie_obj(a);
      return vx_null_handle();
    }
    std::memcpy(obj_data_manager().DataAddress(block), tmp, size);
    std::free(tmp);
    v.payload.boxed.block = block;
  } else if (v.form == VX_PAIR) {
    vx_tie_obj(v.payload.pair.first);
    vx_tie_obj(v.payload.pair.second);
  }
  obj_cell* c = cell_at(a);
  c->type = v.type;
  c->form = v.form;
  c->payload = v.payload;
  return a;
}

} // namespace

extern "C" {

int32_t vx_type_eq(obj_type a, obj_type b) { return a == b ? 1 : 0; }

obj_cell* vx_get_obj_ptr(obj_handle h) { return vx_is_null(h) ? nullptr : cell_at(h); }

obj_handle vx_create_obj(void) {
  Location l = obj_cell_manager().Alloc();
  if (is_null(l)) return vx_null_handle();
  obj_cell* c = cell_at(l);
  std::memset(c, 0, sizeof *c);
  c->form = VX_UNBOXED;
  c->refcount = 1;
  return l;
}

int32_t vx_tie_obj(obj_handle h) {
  if (vx_is_null(h)) return 0;
  obj_cell* c = cell_at(h);
  if (c->refcount == VX_PERMANENT_COUNT) return 0;
  ++c->refcount;
  return 1;
}

uint32_t vx_untie_obj(obj_handle h) {
  if (vx_is_null(h)) return 0;
  obj_cell* c = cell_at(h);
  if (c->refcount == VX_PERMANENT_COUNT) return VX_PERMANENT_COUNT;
  if (c->refcount == 0) return 0; // already released: nothing left to drop
  if (--c->refcount > 0) return c->refcount;
  release_payload(h);
  obj_cell_manager().Free(h);
  return 0;
}

int32_t vx_set_boxed_obj(obj_handle h, obj_type type, const void* data, uint32_t size) {
  if (vx_is_null(h) || (!data && size)) return 0;
  void* tmp = nullptr;
  if (size && inside_store(data, size)) {
    tmp = std::malloc(size);
    if (!tmp) return 0;
    std::memcpy(tmp, data, size);
    data = tmp;
  }
  Location block = obj_data_manager().Alloc(size);
  if (is_null(block)) {
    std::free(tmp);
    return 0;
  }
  if (size) std::memcpy(obj_data_manager().DataAddress(block), data, size);
  std::free(tmp);
  release_payload(h);
  obj_cell* c = cell_at(h);
  c->type = type;
  c->form = VX_BOXED;
  std::memset(&c->payload, 0, sizeof c->payload);
  c->payload.boxed.block = block;
  c->payload.boxed.size = size;
  return 1;
}

int32_t vx_head_list_db_add_boxed(list_db* list, obj_type type, const void* data, uint32_t size) {
  if (!list) return 0;
  obj_handle o = vx_create_obj();
  if (vx_is_null(o)) return 0;
  if (!vx_set_boxed_obj(o, type, data, size)) {
    vx_untie_obj(o);
    return 0;
  }
  obj_handle pair = vx_create_obj();
  if (vx_is_null(pair)) {
    vx_untie_obj(o);
    return 0;
  }
  // The object's one reference and the list's reference to the old head
  // both pass to the pair: no count changes.
  obj_cell* c = cell_at(pair);
  c->type = list->pair_type;
  c->form = VX_PAIR;
  c->payload.pair.first = o;
  c->payload.pair.second = list->head;
  list->head = pair;
  tessary::note_list_change();
  return 1;
}

void vx_set_unboxed_obj_NULL(obj_handle h, obj_type type) {
  if (vx_is_null(h)) return;
  release_payload(h);
  obj_cell* c = cell_at(h);
  c->type = type;
  c->form = VX_UNBOXED;
}

int32_t vx_set_pair_obj(obj_handle h, obj_type type, obj_handle first, obj_handle second) {
  if (vx_is_null(h)) return 0;
  // A part that is the object itself stands for a copy of its present value.
  obj_handle copies[2] = {vx_null_handle(), vx_null_handle()};
  obj_handle* parts[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    if (!vx_handle_eq(*parts[i], h)) continue;
    copies[i] = copy_value(h);
    if (vx_is_null(copies[i])) {
      for (int j = 0; j < i; ++j) vx_untie_obj(copies[j]);
      return 0;
    }
    *parts[i] = copies[i];
  }
  vx_tie_obj(first);
  vx_tie_obj(second);
  release_payload(h);
  obj_cell* c = cell_at(h);
  c->type = type;
  c->form = VX_PAIR;
  c->payload.pair.first = first;
  c->payload.pair.second = second;
  for (obj_handle copy : copies) vx_untie_obj(copy);
  return 1;
}

obj_type vx_get_obj_type(obj_handle h) { return vx_is_null(h) ? 0 : cell_at(h)->type; }

uint32_t vx_get_boxed_obj_size(obj_handle h) {
  return vx_is_null(h) ? 0 : cell_at(h)->payload.boxed.size;
}

obj_handle vx_get_first_obj(obj_handle h) {
  return vx_is_null(h) ? vx_null_handle() : cell_at(h)->payload.pair.first;
}

obj_handle vx_get_second_obj(obj_handle h) {
  return vx_is_null(h) ? vx_null_handle() : cell_at(h)->payload.pair.second;
}

void* vx_get_obj_data_ptr(obj_handle h) {
  if (vx_is_null(h)) return nullptr;
  obj_cell* c = cell_at(h);
  if (c->form == VX_UNBOXED) return c->payload.inline_data;
  if (c->form == VX_BOXED) return obj_data_manager().DataAddress(c->payload.boxed.block);
  return nullptr;
}

int32_t vx_trace_objs(void) { return 0; }

// ---- debug controls ------------------------------------------------------------------

void vx_debug_stats(vx_store_stats* out) {
  if (!out) return;
  VXFLCellManager& cells = obj_cell_manager();
  VXVLCellManager& data = obj_data_manager();
  out->live_cells = cells.LiveCells();
  out->live_blocks = data.LiveBlocks();
  out->cell_pages = cells.PageCount();
  out->data_pages = data.PageCount();
  out->cell_locked = cells.LockedCount();
  out->data_locked = data.LockedCount();
}

int32_t vx_debug_set_poison(int32_t on) {
  int32_t old = store_debug().poison ? 1 : 0;
  store_debug().poison = on != 0;
  return old;
}

void vx_debug_set_page_budget(int32_t pages) { store_debug().page_budget = pages < 0 ? -1 : pages; }

} // extern "C"
