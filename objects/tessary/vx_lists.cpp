// Lists of pair objects with new items at the head.

#include <cstdlib>

#include "objects/tessary/tessary.h"
#include "objects/tessary/vx_pages.h"

namespace {
// Changes to the chain of any list; those who keep something worked out
// from a list (an index by place) compare it to know it still holds.
uint64_t g_list_changes = 0;
} // namespace

void tessary::note_list_change() { ++g_list_changes; }

extern "C" {

uint64_t vx_list_changes(void) { return g_list_changes; }

list_db* vx_create_list_db(obj_type pair_type, obj_type nil_type) {
  auto* list = static_cast<list_db*>(std::calloc(1, sizeof(list_db)));
  if (!list) return nullptr;
  obj_handle nil = vx_create_obj();
  if (vx_is_null(nil)) {
    std::free(list);
    return nullptr;
  }
  vx_set_unboxed_obj_NULL(nil, nil_type);
  list->nil_type = nil_type;
  list->pair_type = pair_type;
  list->head = nil;
  list->nil = nil;
  ++g_list_changes;
  return list;
}

void vx_destroy_list_db(list_db* list) {
  if (!list) return;
  ++g_list_changes;
  vx_untie_obj(list->head);
  std::free(list);
}

int32_t vx_is_empty_list_db(const list_db* list) {
  if (!list) return 1;
  return vx_type_eq(vx_get_obj_type(list->head), list->nil_type);
}

int32_t vx_head_list_db_add(list_db* list, obj_handle item) {
  if (!list) return 0;
  obj_handle pair = vx_create_obj();
  if (vx_is_null(pair)) return 0;
  if (!vx_set_pair_obj(pair, list->pair_type, item, list->head)) {
    vx_untie_obj(pair);
    return 0;
  }
  vx_untie_obj(list->head); // the pair holds it now
  list->head = pair;
  ++g_list_changes;
  return 1;
}

obj_handle vx_list_db_take_head(list_db* list) {
  if (!list || vx_is_null(list->head)) return vx_null_handle();
  obj_cell* pair = vx_get_obj_ptr(list->head);
  if (pair->type != list->pair_type || pair->form != VX_PAIR) return vx_null_handle();
  // The pair's reference to the rest becomes the list's, the list's
  // reference to the pair the caller's: no count changes.
  const obj_handle taken = list->head;
  ++g_list_changes;
  list->head = pair->payload.pair.second;
  pair->payload.pair.second = vx_null_handle();
  return taken;
}

int32_t vx_list_db_push_pair(list_db* list, obj_handle pair) {
  if (!list || vx_is_null(pair)) return 0;
  obj_cell* cell = vx_get_obj_ptr(pair);
  if (cell->type != list->pair_type || cell->form != VX_PAIR || !vx_is_null(cell->payload.pair.second)) return 0;
  cell->payload.pair.second = list->head;
  list->head = pair;
  ++g_list_changes;
  return 1;
}

} // extern "C"
