// Edit > Delete applied by the edit engine: the picked entities deleted in
// place (DeleteState 4) or given back their plain mark (DeleteState 3), and
// the renumbering that closes the gaps.
#pragma once

struct list_db;
struct ViewSettings;

namespace gdi {
class DeviceContext;
}

// The deletion branch of the engine's apply mode. With DeleteState 4 every
// picked entity is erased and deleted; a picked element goes whole through
// SelectElement and, in a model, leaves its element record, its element-list
// line and its pins in the net files, and the routing task is rebuilt; a
// grouped entity of no element shifts the element records and the nets
// after it. A contact set's head (pin 0) is deleted after the walk, which
// ends at the next contact beyond the pick. Entities of no element are
// renumbered afterwards and EntityCount lowered. With DeleteState 3 the
// picked entities are only unmarked and drawn again in their colour.
void DeleteWalk(list_db*& db, gdi::DeviceContext& dc, const ViewSettings* vs);

// Numbers the live entities 1..n from the head and the contacts of every
// contact set 1..k after its head (pin 0). The count of a set also starts
// again where the contacts' element changes, so the contacts of placed
// elements keep the pins their element gave them.
void RenumberEntities(list_db* db);
