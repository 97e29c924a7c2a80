// Edits of the model's net files for the connection commands: a whole net
// taken out of the connection index and the net list.
#pragma once

#include <cstdint>

// Empties the net whose count record is `net` (W = 4, last = first, every
// net-list entry of it element 00000) and lowers the segment numbers of
// every later net with pins by the net's segment count. `first` and `last`
// receive the net's segment range (both 0 when it was not found). No file
// changes, and a message says why, when the index is damaged or holds no
// net at that record. False when nothing was changed.
bool RemoveConnectionFromNets(std::int32_t net, std::int32_t* first, std::int32_t* last);

// ---- contacts and connections in the drawing ----
struct list_db;
namespace gdi {
class DeviceContext;
}

// Connection segments: open two-point polylines of this role; contacts are
// segments of role 2 whose ref1 is the pin number.
inline constexpr std::int32_t kRoleContact = 2;
inline constexpr std::int32_t kRoleConnection = 6;

// The first pickable contact (pin not 0) under the 4-pixel aperture of
// `point` (logical units) becomes the last contact of the connection under
// construction: its element and pin join ContactPins, its point in
// millimetres ContactCoords. From the second contact on (PointCount > 1) a
// connection segment from the previous contact is numbered, stored and drawn
// in cyan. A contact the net files cannot hold (a 51st pin, a pin above 99,
// an element or segment number beyond 32767) is refused with a message and
// changes nothing. 1 when a contact was taken, else 0.
int PickConnectionContact(list_db* db, gdi::DeviceContext& dc, const std::int32_t point[2]);

// Takes the contact at `point` out of its net: the first connection segment
// with an end there is erased and deleted, the net's segment that shares the
// point takes over the deleted one's other end, and every entity numbered
// above the deleted segment is numbered one lower. Then the element records
// are shifted, the net files edited and the routing task rebuilt. 1 when a
// segment was removed, else 0.
int DeleteContact(list_db* db, gdi::DeviceContext& dc, const std::int32_t point[2]);

// Deletes every segment of the net at index record `net` from the drawing
// (erased, deleted, EntityCount lowered), numbers the later objects down by
// the net's segment count, empties the net in the net files, shifts the
// element records and rebuilds the routing task. 1 when the net had a
// segment in the drawing, else 0 and nothing changed.
int DeleteConnection(list_db* db, gdi::DeviceContext& dc, std::int32_t net);

// The net-file side of taking a contact out (number of the removed segment,
// the element of its end at the contact in pair[0] for its first end or
// pair[1] for its second, the net's index record, shift 0) belongs to the
// net edits of the element commands (RemoveContactFromNets); DeleteContact
// calls it through this hook, which tests may point elsewhere to watch the
// calls.
using RemoveContactHook = bool (*)(std::int32_t number, const std::int32_t pair[2], std::int32_t net,
                                   std::int32_t shift);
extern RemoveContactHook g_removeContactFromNets;
