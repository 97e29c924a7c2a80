/*
 * Checks that the live entities' numbers run unbroken from the head of the list, and mends the
 * order where it can. One walk tests both directions at once, and the public functions work from
 * its two answers. Mending tries a compaction for a reversed list first, then renumbering outside
 * a model; failing both, the user gets a message.
 */
#include "editor/edit/NumberOrder.h"

#include "editor/document/Dump.h"
#include "editor/edit/EditDelete.h"
#include "editor/edit/PickBoxes.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"

namespace {

constexpr const char* kRefused =
    "The drawing's entities are not in the order of their numbers, so the model's files could not follow this "
    "edit. Nothing was changed. Save the model with File > Save as, close it and open it again: Open numbers the "
    "entities afresh.";

bool ModelFilesInUse() { return g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0; }

} // namespace

namespace {

// Whether the live entities run 1..n and n..1 from the head (both for a
// list of one entity or none).
void Runs(const list_db* db, bool& up, bool& down) {
  up = down = true;
  if (!db) return;
  std::int32_t position = 0;
  const std::int32_t count = g_doc.EntityCount;
  // Every pick asks first: the numbers kept with the pick's boxes answer
  // without reading every entity from the store.
  if (const std::vector<pickboxes::Entry>* boxes = pickboxes::For(db)) {
    // The boxes are kept tail first, so going backwards visits them from the head.
    for (auto e = boxes->rbegin(); e != boxes->rend(); ++e) {
      // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
      if (e->kind >= 32 || !(VXPL_LIVE_KINDS & (1u << e->kind))) continue;
      ++position;
      const std::int32_t number = e->read ? e->number : vxpl_get<entity_header>(e->item).number;
      up = up && number == position;
      // With a count of 3, the numbers 3, 2, 1 pass: at the first position 3 + 1 - 1 is 3.
      down = down && number == count + 1 - position;
      if (!up && !down) return;
    }
    // Numbers 1, 2 under a count of 3 match as far as they go but leave the run short, so the list
    // is in neither order.
    if (position != count) up = down = false;
    return;
  }
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    ++position;
    const std::int32_t number = vxpl_get<entity_header>(item).number;
    up = up && number == position;
    down = down && number == count + 1 - position;
    if (!up && !down) return;
  }
  if (position != count) up = down = false;
}

} // namespace

NumberOrder ReadNumberOrder(const list_db* db) {
  bool up = false, down = false;
  Runs(db, up, down);
  return up ? NumberOrder::Ascending : down ? NumberOrder::Descending : NumberOrder::Broken;
}

bool PutInNumberOrder() {
  switch (ReadNumberOrder(g_doc.PlotDb)) {
  case NumberOrder::Ascending: return true;
  case NumberOrder::Descending:
    // The compaction reverses the list back into number order.
    if (CompactPlotDb() && ReadNumberOrder(g_doc.PlotDb) == NumberOrder::Ascending) return true;
    break;
  case NumberOrder::Broken: break;
  }
  if (!ModelFilesInUse()) {
    // A plain drawing's numbers name nothing outside it.
    RenumberEntities(g_doc.PlotDb);
    // Counted afresh, because the order test measures the run against EntityCount.
    g_doc.EntityCount = 0;
    obj_handle cursor = g_doc.PlotDb ? g_doc.PlotDb->head : vx_null_handle();
    for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS))
      ++g_doc.EntityCount;
    return true;
  }
  ShowCoreMessage(kRefused);
  return false;
}

// Looks at both runs instead of calling ReadNumberOrder, which reports a single entity as
// Ascending and would make this refuse it when Descending is expected.
bool CheckNumberOrder(const list_db* db, NumberOrder expected) {
  bool up = false, down = false;
  Runs(db, up, down);
  if (expected == NumberOrder::Ascending ? up : down) return true;
  ShowCoreMessage(kRefused);
  return false;
}
