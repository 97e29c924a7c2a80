// The boxes the pick's walk tests before it classifies an entity (and the
// entities' numbers, whose order every pick checks first), kept in
// list order between picks and brought up to date from the store (adds at
// the head, and its notes of the entities written, deleted or re-marked in
// place), so that a pick reads from the store only the entities its aperture
// or window may reach and those whose marks it must look at. Whatever the
// store cannot account for (another list, any other list change, a log that
// no longer reaches back) builds them again from the entities.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/edit/EntityRecord.h"
#include "objects/quorn/quorn.h"

namespace pickboxes {

// A box round what an entity's record holds, wide enough for the tolerance
// of the layout functions: the geometry's box grown by `grow + growPerPixel`
// times a logical pixel (a text: a disc round its origin that no measure of
// its characters can leave). False when no box can be given (a record too
// short, a polyline of no points): such an entity is always classified.
struct Box {
  xy_rect r{};
  double grow = 0.0, growPerPixel = 0.0;
};
bool BoxOf(EntityRecord& r, std::uint8_t kind, Box* box);
// True when the entity surely lies apart from the rectangle (anything not
// finite is not).
bool Apart(const Box& box, const xy_rect& rect, double pixel);

struct Entry {
  obj_handle item;
  Box box;
  std::int32_t role = 0;
  std::int32_t number = 0;
  std::uint8_t kind = VXPL_DELETED; // 4 for a null or deleted item
  bool read = false;                // the record could be read
  bool boxed = false;               // it has a box
  bool marked = false;              // mark 0
  bool grouped = false;             // grouped 1
  bool firstOfOwner = false;        // owner_index 1
};

// The entries of db's list, the tail first (the head is at the back); null
// when db is null.
const std::vector<Entry>* For(const list_db* db);
// How many times the entries were built whole, for the tests.
std::uint64_t Builds();
// Whether picks use the kept boxes (on by default; off, the walk reads and
// tests every entity's record); returns the previous setting.
bool SetEnabled(bool on);

} // namespace pickboxes
