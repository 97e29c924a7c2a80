// The objects of the plot database that snapping looks at (arcs, circles,
// ellipses, segments, polylines, elliptic arcs), held by place on a uniform
// grid of their boxes, so that a snap near the cursor reads the few objects
// there instead of the whole drawing. Each object keeps its place in the
// list, so that the objects found are taken in the order a walk from the
// head meets them and ties resolve as that walk resolves them.
//
// The index is built on first use and follows the store's changes after:
// entities only added at the head (each add counts one list change) are
// taken in, and entities written or deleted in place are looked up again by
// the items the store logged for them (vxpl_changed_item); a compaction the
// store was told kept every item as itself or as a copy it noted
// (vxpl_was_reversal, vxpl_reversal_copy) turns the entries round, each
// taking its copy. The index as it stood at each undo snapshot is kept, and
// an Undo that gives back the snapshot's drawing in its order takes it back
// with the restored items. Anything else — another database, any other
// change to a list (a reload, Open), a log that no
// longer reaches back far enough, a changed item the index cannot place —
// builds it again whole.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "editor/document/Dump.h"
#include "objects/quorn/quorn.h"

namespace plotindex {

struct Entry {
  obj_handle item;
  xy_rect box; // of the whole curve (a full circle for an arc)
  std::uint8_t kind;
};

class Index {
public:
  // Every object the snapping walk meets, in its order.
  const std::vector<Entry>& entries() const { return entries_; }
  // The places (indexes into entries(), ascending) from `from` on of the
  // objects of `kinds` whose boxes meet `area` or are not finite.
  void query(const xy_rect& area, std::uint32_t kinds, std::uint32_t from, std::vector<std::uint32_t>& out) const;

  void build(const list_db* db);
  // Takes in entities added at the head since the build, `items` from the
  // head; false when there are too many of them since the build, and the
  // index must be built again.
  bool prepend(const std::vector<obj_handle>& items);
  // Takes in entities written or deleted in place since, given by their
  // items and their kinds right after each change; false when a changed
  // item that snapping looks at is not among the entries (it cannot be
  // placed), or too many have changed, and the index must be built again.
  bool follow(const std::vector<std::pair<obj_handle, std::uint8_t>>& changed);
  // The list was compacted: its deleted entities dropped (their entries are
  // dead already, see follow) and the rest, the same items, reversed.
  void reverse();
  // The compaction put copies in place of some items (each pair: the item,
  // its copy): their entries take the copies, which hold the same bytes.
  void replaceItems(std::vector<std::pair<obj_handle, obj_handle>> copies);
  // The drawing was given back as it stood when this index was (a copy of)
  // the drawing's, in its order, but in items of its own, `items` from the
  // head: the live entries take those items in turn. False when the ones a
  // walk meets are not, kind for kind, those entries.
  bool takeItems(const std::vector<RestoredItem>& items);
  // A copy (the grid and the entries), kept with the undo snapshot.
  void copyFrom(const Index& other);

private:
  std::vector<Entry> entries_;
  // Cell c holds items[start[c] .. start[c + 1]). Never changed once built:
  // the copy kept with an undo snapshot shares it.
  struct Grid {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> items;
  };
  std::shared_ptr<Grid> grid_;
  std::vector<std::uint32_t> wide_; // boxes over too many cells, or not finite
  // The grid and wide_ hold places as they were at the build; entities added
  // at the head since then come first and move those places on, and a
  // compaction turns them round: a place now is sign_ * stored + offset_.
  // The added ones are not on the grid: front_ holds their places, and those
  // of entries whose boxes changed since (the grid may still hold them where
  // they were; the box test there keeps them out).
  std::int64_t sign_ = 1, offset_ = 0;
  std::uint32_t place(std::uint32_t stored) const {
    return static_cast<std::uint32_t>(sign_ * static_cast<std::int64_t>(stored) + offset_);
  }
  std::vector<std::uint32_t> front_;
  double x0_ = 0, y0_ = 0, side_ = 1;
  std::int64_t nx_ = 0, ny_ = 0;
  mutable std::vector<std::uint32_t> seen_; // the query that last met each entry
  mutable std::uint32_t query_ = 0;
};

// The index of `db` as it stands; null for a null database, and while the
// index is switched off (the callers then walk the database, which the
// differential tests compare with).
const Index* For(const list_db* db);
// Returns the previous setting.
bool SetEnabled(bool on);
// How many times an index was built whole, for the tests.
std::uint64_t Builds();

} // namespace plotindex
