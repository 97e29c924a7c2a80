// Whole elements: an element placed from a bloc file is the set of entities
// whose `owner` is its number (its drawing, role 1, and its contacts, role 2),
// with the connection pieces (role 6, two-point polylines) that end at it.
#pragma once

#include <cstdint>

struct list_db;

namespace gdi {
class DeviceContext;
}

// Marks (mark 0) and highlights every entity of element e and the connection
// pieces attached to it, and reports the numbers of its first and last
// member met in the walk (0 when none). While a deletion is confirmed
// (DeleteState 4) it erases and deletes the element instead, rejoins the
// connections that ran through it, closes the numbering gap, lowers the
// element numbers above e and sets EntityCount to the live count; with e 0
// it deletes just the entity at position PickFound. Relies on the list
// running oldest first, as a committed drawing does (positions are numbers).
// While a copy is armed (CopyKind 1) connection pieces are left alone.
void SelectElement(list_db* db, gdi::DeviceContext& dc, std::int32_t e, std::int32_t* first, std::int32_t* last);

// The pin number of the first segment of the list when it is a contact,
// else 0 (also without segments): where a contact set's numbering goes on.
std::int32_t GetLastContactNumber(list_db* db);
