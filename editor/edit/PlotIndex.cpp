#include "editor/edit/PlotIndex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "editor/document/PlotEntityBytes.h"
#include "editor/document/Undo.h"
#include "editor/edit/SnapCandidates.h"

namespace plotindex {

namespace {

constexpr std::uint32_t kSnapKinds = VXPL_KIND_BIT(VXPL_ARC) | VXPL_KIND_BIT(VXPL_CIRCLE) | VXPL_KIND_BIT(VXPL_ELLIP) |
                                     VXPL_KIND_BIT(VXPL_SEGMENT) | VXPL_KIND_BIT(VXPL_POLYLINE) |
                                     VXPL_KIND_BIT(VXPL_TRELLIP);
// A box over more cells than this is looked at by every query instead.
constexpr std::int64_t kMostCells = 64;

bool Finite(const xy_rect& r) {
  return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2);
}

} // namespace

void Index::build(const list_db* db) {
  entries_.clear();
  wide_.clear();
  snap::Walker walk(db, kSnapKinds);
  snap::Object o;
  while (walk.next(o)) entries_.push_back(Entry{walk.item(), snap::ObjectBox(o), o.kind});

  // The grid: about one cell per object over the boxes that are finite.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;
  for (const Entry& e : entries_) {
    if (!Finite(e.box)) continue;
    if (!any) x1 = e.box.x1, y1 = e.box.y1, x2 = e.box.x2, y2 = e.box.y2;
    x1 = std::min(x1, e.box.x1), y1 = std::min(y1, e.box.y1);
    x2 = std::max(x2, e.box.x2), y2 = std::max(y2, e.box.y2);
    any = true;
  }
  const double n = std::max<double>(1.0, static_cast<double>(entries_.size()));
  const double w = x2 - x1, h = y2 - y1;
  double side = std::sqrt(w * h / n);
  if (!(side > 0.0) || !std::isfinite(side)) side = std::max(w, h) / n;
  if (!(side > 0.0) || !std::isfinite(side)) side = 1.0;
  // Never more cells than twice the objects (a few for a tiny drawing).
  auto cells = [&](double s) { return (std::floor(w / s) + 1) * (std::floor(h / s) + 1); };
  while (cells(side) > 2.0 * n + 64) side *= 1.5;
  x0_ = x1, y0_ = y1, side_ = side;
  nx_ = static_cast<std::int64_t>(std::floor(w / side)) + 1;
  ny_ = static_cast<std::int64_t>(std::floor(h / side)) + 1;

  auto cellRange = [&](const xy_rect& b, std::int64_t& i1, std::int64_t& j1, std::int64_t& i2, std::int64_t& j2) {
    auto col = [&](double x) { return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((x - x0_) / side_)), 0, nx_ - 1); };
    auto row = [&](double y) { return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((y - y0_) / side_)), 0, ny_ - 1); };
    i1 = col(b.x1), i2 = col(b.x2), j1 = row(b.y1), j2 = row(b.y2);
  };
  std::vector<std::uint32_t> count(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
  std::vector<bool> isWide(entries_.size(), false);
  for (std::uint32_t k = 0; k < entries_.size(); ++k) {
    const xy_rect& b = entries_[k].box;
    std::int64_t i1, j1, i2, j2;
    if (Finite(b)) cellRange(b, i1, j1, i2, j2);
    if (!Finite(b) || (i2 - i1 + 1) * (j2 - j1 + 1) > kMostCells) {
      isWide[k] = true;
      wide_.push_back(k);
      continue;
    }
    for (std::int64_t j = j1; j <= j2; ++j)
      for (std::int64_t i = i1; i <= i2; ++i) ++count[static_cast<std::size_t>(j * nx_ + i)];
  }
  if (!grid_ || grid_.use_count() > 1) grid_ = std::make_shared<Grid>(); // a kept copy may share the old one
  std::vector<std::uint32_t>& cellStart_ = grid_->start;
  std::vector<std::uint32_t>& cellItems_ = grid_->items;
  cellStart_.assign(count.size(), 0);
  std::uint32_t total = 0;
  for (std::size_t c = 0; c + 1 < count.size(); ++c) {
    cellStart_[c] = total;
    total += count[c];
  }
  cellStart_.back() = total;
  cellItems_.assign(total, 0);
  std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end());
  for (std::uint32_t k = 0; k < entries_.size(); ++k) {
    if (isWide[k]) continue;
    std::int64_t i1, j1, i2, j2;
    cellRange(entries_[k].box, i1, j1, i2, j2);
    for (std::int64_t j = j1; j <= j2; ++j)
      for (std::int64_t i = i1; i <= i2; ++i) cellItems_[fill[static_cast<std::size_t>(j * nx_ + i)]++] = k;
  }
  seen_.assign(entries_.size(), 0);
  query_ = 0;
  sign_ = 1;
  offset_ = 0;
  front_.clear();
}

bool Index::prepend(const std::vector<obj_handle>& items) {
  std::vector<Entry> fresh;
  snap::Object o;
  for (const obj_handle& item : items)
    if ((kSnapKinds & VXPL_KIND_BIT(vxpl_entity_kind(item))) && snap::Load(item, o))
      fresh.push_back(Entry{item, snap::ObjectBox(o), o.kind});
  const std::size_t limit = std::max<std::size_t>(256, entries_.size() / 32);
  if (front_.size() + fresh.size() > limit) return false;
  const auto m = static_cast<std::uint32_t>(fresh.size());
  entries_.insert(entries_.begin(), fresh.begin(), fresh.end());
  offset_ += m;
  for (std::uint32_t& k : front_) k += m;
  for (std::uint32_t k = 0; k < m; ++k) front_.push_back(k);
  seen_.assign(entries_.size(), 0);
  query_ = 0;
  return true;
}

namespace {
std::uint64_t Key(obj_handle h) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(h.page)) << 32) | h.offset;
}
bool SameBox(const xy_rect& a, const xy_rect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
} // namespace

bool Index::follow(const std::vector<std::pair<obj_handle, std::uint8_t>>& changed) {
  // The items that may have moved, and whether an entry holds each.
  std::vector<std::uint64_t> keys;
  for (const auto& [item, kind] : changed) keys.push_back(Key(item));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  // The deleted ones: nothing brings an entity back, and a compaction may
  // have released its item since, so its entry dies unread.
  std::vector<std::uint64_t> gone;
  for (const auto& [item, kind] : changed)
    if (kind == VXPL_DELETED) gone.push_back(Key(item));
  std::sort(gone.begin(), gone.end());
  std::vector<bool> held(keys.size(), false);
  std::vector<std::uint32_t> moved;
  snap::Object o;
  for (std::uint32_t k = 0; k < entries_.size(); ++k) {
    if (entries_[k].kind == VXPL_DELETED) continue; // its item may be another's now
    const auto at = std::lower_bound(keys.begin(), keys.end(), Key(entries_[k].item));
    if (at == keys.end() || *at != Key(entries_[k].item)) continue;
    held[static_cast<std::size_t>(at - keys.begin())] = true;
    if (std::binary_search(gone.begin(), gone.end(), Key(entries_[k].item))) {
      entries_[k].kind = VXPL_DELETED; // no query takes it, no walk meets it
      continue;
    }
    // An entity the walk now passes over (a polyline of fewer than two
    // points): its entry dies, as the snapshot an Undo restores would have
    // none for it; should it get its points back, no live entry holds it and
    // the index is built again.
    if (!snap::Load(entries_[k].item, o)) {
      entries_[k].kind = VXPL_DELETED;
      continue;
    }
    const xy_rect box = snap::ObjectBox(o);
    if (SameBox(box, entries_[k].box) && o.kind == entries_[k].kind) continue;
    entries_[k].box = box;
    entries_[k].kind = o.kind;
    moved.push_back(k);
  }
  // An item no entry holds: nothing to snapping when it is of another kind
  // now (a text, a deleted entity); otherwise it may be an entity the walk
  // now meets and the index has no place for.
  for (const auto& [item, kind] : changed) {
    if (!(kSnapKinds & VXPL_KIND_BIT(kind))) continue;
    const auto at = std::lower_bound(keys.begin(), keys.end(), Key(item));
    if (!held[static_cast<std::size_t>(at - keys.begin())]) return false;
  }
  const std::size_t limit = std::max<std::size_t>(256, entries_.size() / 32);
  if (front_.size() + moved.size() > limit) return false;
  front_.insert(front_.end(), moved.begin(), moved.end());
  std::sort(front_.begin(), front_.end());
  front_.erase(std::unique(front_.begin(), front_.end()), front_.end());
  return true;
}

void Index::replaceItems(std::vector<std::pair<obj_handle, obj_handle>> copies) {
  if (copies.empty()) return;
  // Every entry is looked up: one probe of a small open-addressed table of
  // the copied items each, most of them finding an empty slot at once.
  std::size_t size = 16;
  while (size < 4 * copies.size()) size *= 2;
  const std::size_t mask = size - 1;
  constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::vector<std::uint32_t> slots(size, kNone);
  auto slotOf = [&](std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask; };
  for (std::uint32_t c = 0; c < copies.size(); ++c) {
    std::size_t i = slotOf(Key(copies[c].first));
    while (slots[i] != kNone) i = (i + 1) & mask;
    slots[i] = c;
  }
  for (Entry& e : entries_) {
    if (e.kind == VXPL_DELETED) continue; // its item may be another's now
    const std::uint64_t key = Key(e.item);
    for (std::size_t i = slotOf(key); slots[i] != kNone; i = (i + 1) & mask)
      if (Key(copies[slots[i]].first) == key) {
        e.item = copies[slots[i]].second;
        break;
      }
  }
}

void Index::reverse() {
  const auto n = static_cast<std::int64_t>(entries_.size());
  std::reverse(entries_.begin(), entries_.end());
  sign_ = -sign_;
  offset_ = n - 1 - offset_;
  for (std::uint32_t& k : front_) k = static_cast<std::uint32_t>(n - 1 - k);
  std::sort(front_.begin(), front_.end());
}

void Index::query(const xy_rect& area, std::uint32_t kinds, std::uint32_t from, std::vector<std::uint32_t>& out) const {
  out.clear();
  if (++query_ == 0) { // the stamps wrapped: start them again
    std::fill(seen_.begin(), seen_.end(), 0);
    query_ = 1;
  }
  auto take = [&](std::uint32_t k) {
    if (k < from || seen_[k] == query_) return;
    seen_[k] = query_;
    if (kinds & VXPL_KIND_BIT(entries_[k].kind)) out.push_back(k);
  };
  for (std::uint32_t k : wide_) take(place(k));
  for (std::uint32_t k : front_) {
    const xy_rect& b = entries_[k].box;
    // As on the grid: a box that is not finite always, another where it meets.
    if (!Finite(b) || (Finite(area) && !(b.x1 > area.x2 || b.x2 < area.x1 || b.y1 > area.y2 || b.y2 < area.y1)))
      take(k);
  }
  if (grid_ && nx_ > 0 && ny_ > 0 && Finite(area) && area.x2 >= x0_ && area.y2 >= y0_ &&
      area.x1 <= x0_ + side_ * static_cast<double>(nx_) && area.y1 <= y0_ + side_ * static_cast<double>(ny_)) {
    auto col = [&](double x) { return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((x - x0_) / side_)), 0, nx_ - 1); };
    auto row = [&](double y) { return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((y - y0_) / side_)), 0, ny_ - 1); };
    const std::int64_t i1 = col(area.x1), i2 = col(area.x2), j1 = row(area.y1), j2 = row(area.y2);
    for (std::int64_t j = j1; j <= j2; ++j)
      for (std::int64_t i = i1; i <= i2; ++i) {
        const std::size_t c = static_cast<std::size_t>(j * nx_ + i);
        for (std::uint32_t at = grid_->start[c]; at < grid_->start[c + 1]; ++at) {
          const std::uint32_t k = place(grid_->items[at]);
          const xy_rect& b = entries_[k].box;
          if (b.x1 > area.x2 || b.x2 < area.x1 || b.y1 > area.y2 || b.y2 < area.y1) continue;
          take(k);
        }
      }
  }
  std::sort(out.begin(), out.end());
}

namespace {
bool g_enabled = true;
std::uint64_t g_builds = 0;
constexpr std::uint64_t kMostAdds = 4096;
} // namespace

std::uint64_t Builds() { return g_builds; }

bool SetEnabled(bool on) {
  const bool old = g_enabled;
  g_enabled = on;
  return old;
}

namespace {

struct Held {
  Index index;
  const list_db* db = nullptr;
  obj_handle head{};
  std::uint64_t lists = 0; // vx_list_changes as the index follows it
  std::uint64_t items = 0; // vxpl_item_changes as the index follows it
  bool built = false;
};
Held& TheHeld() {
  static Held* held = new Held; // never destroyed: used up to the end
  return *held;
}

void TakeBackRestored(const list_db* db);

// Brings the index up to db as it stands; false when that needs a build and
// `mayBuild` is false (the index is then left to be built at its next use).
bool Update(const list_db* db, bool mayBuild) {
  TakeBackRestored(db);
  Held& held = TheHeld();
  const std::uint64_t lists = vx_list_changes(), items = vxpl_item_changes();
  const bool sameHead = held.head.page == db->head.page && held.head.offset == db->head.offset;
  const bool same = held.built && held.db == db && held.lists == lists && held.items == items && sameHead;
  if (!same && held.built && held.db == db && lists >= held.lists && items >= held.items) {
    bool ok = true;
    // Only adds at the head since: each counted one list change, and the
    // old head follows right after the added pairs.
    bool reversed = false;
    if (lists != held.lists && vxpl_was_reversal(db, held.lists, lists)) {
      reversed = true;
    } else {
      std::vector<obj_handle> fresh;
      ok = plotbytes::ItemsAddedSince(db, held.head, lists - held.lists, kMostAdds, fresh) &&
           (fresh.empty() || held.index.prepend(fresh));
    }
    // Then the entities written or deleted in place, all of them still in
    // the store's log.
    if (ok && items != held.items) {
      std::vector<std::pair<obj_handle, std::uint8_t>> changed;
      for (std::uint64_t n = held.items; ok && n < items; ++n) {
        std::pair<obj_handle, std::uint8_t> c;
        ok = vxpl_changed_item(n, &c.first, &c.second) != 0;
        changed.push_back(c);
      }
      ok = ok && held.index.follow(changed);
    }
    // The compaction after the changes it dropped the deleted ones of.
    if (ok && reversed) {
      std::vector<std::pair<obj_handle, obj_handle>> copies(vxpl_reversal_copies());
      for (std::uint64_t i = 0; i < copies.size(); ++i) vxpl_reversal_copy(i, &copies[i].first, &copies[i].second);
      held.index.replaceItems(copies);
      held.index.reverse();
    }
    if (ok) {
      held.head = db->head;
      held.lists = lists;
      held.items = items;
      return true;
    }
  }
  if (!same && !mayBuild) {
    held.built = false; // followed in part: only a build puts it right
    return false;
  }
  if (!same) {
    ++g_builds;
    held.index.build(db);
    held.db = db;
    held.head = db->head;
    held.lists = lists;
    held.items = items;
    held.built = true;
  }
  return true;
}

// The index as it stood when the latest snapshot was written.
struct Kept {
  Index index;
  const list_db* db = nullptr;
  std::uint64_t snapshot = 0;
  bool valid = false;
  // Given back by an Undo and not yet taken: the store's counters and head
  // as the Undo left them.
  bool restored = false;
  std::uint64_t lists = 0, items = 0;
  obj_handle head{};
  std::vector<RestoredItem> restoredItems; // as the Undo told them, from the head
};
Kept& TheKept() {
  static Kept* kept = new Kept;
  return *kept;
}

// The snapshot is written: the index, brought up to the drawing if it can be
// without a build, is kept with it (one that cannot keeps nothing: the first
// snap after the Undo builds it).
void SnapshotTaken(const list_db* db, std::uint64_t snapshot) {
  Kept& kept = TheKept();
  kept.valid = false;
  if (!g_enabled || !db || !TheHeld().built || TheHeld().db != db || !Update(db, false)) return;
  kept.index.copyFrom(TheHeld().index);
  kept.db = db;
  kept.snapshot = snapshot;
  kept.valid = true;
}

// The Undo gave back the drawing of the snapshot, in its order, without its
// deleted entities: the kept index's live entries are the items a walk
// meets, one for one, in the same order; each takes its restored item, as
// the Undo told them, so that the store is not walked. Anything else
// (another snapshot, entities left out by a limit, items not told) leaves
// the index to be built again.
// The items are taken at the index's next use (the window's idle moment
// after the Undo's paint, as a rule), so the Undo does not pay for that;
// by then the store must stand as the Undo left it.
void SnapshotRestored(const list_db* db, std::uint64_t snapshot, std::vector<RestoredItem>* items) {
  Kept& kept = TheKept();
  kept.restored = false;
  kept.restoredItems.clear();
  if (!kept.valid || kept.db != db || kept.snapshot != snapshot || !g_enabled) return;
  kept.valid = false;
  if (!items) return;
  std::swap(kept.restoredItems, *items);
  kept.restored = true;
  kept.lists = vx_list_changes();
  kept.items = vxpl_item_changes();
  kept.head = db->head;
}

void TakeBackRestored(const list_db* db) {
  Kept& kept = TheKept();
  if (!kept.restored || kept.db != db) return;
  kept.restored = false;
  if (kept.lists != vx_list_changes() || kept.items != vxpl_item_changes() || kept.head.page != db->head.page ||
      kept.head.offset != db->head.offset || !kept.index.takeItems(kept.restoredItems))
    return;
  Held& held = TheHeld();
  std::swap(held.index, kept.index);
  held.db = db;
  held.head = db->head;
  held.lists = kept.lists;
  held.items = kept.items;
  held.built = true;
}

const bool g_listening = (SetUndoListener(UndoListener{SnapshotTaken, SnapshotRestored}), true);

} // namespace

const Index* For(const list_db* db) {
  if (!db || !g_enabled) return nullptr;
  Update(db, true);
  return &TheHeld().index;
}

bool Index::takeItems(const std::vector<RestoredItem>& items) {
  std::size_t k = 0;
  for (const RestoredItem& r : items) {
    // What a walk passes over: another kind, a polyline of fewer than two points.
    if (!(kSnapKinds & VXPL_KIND_BIT(r.kind)) || r.fewPoints) continue;
    while (k < entries_.size() && entries_[k].kind == VXPL_DELETED) ++k;
    if (k == entries_.size() || entries_[k].kind != r.kind) return false;
    entries_[k++].item = r.item;
  }
  while (k < entries_.size() && entries_[k].kind == VXPL_DELETED) ++k;
  if (k != entries_.size()) return false;
  seen_.assign(entries_.size(), 0);
  query_ = 0;
  return true;
}

void Index::copyFrom(const Index& other) {
  entries_ = other.entries_;
  grid_ = other.grid_;
  wide_ = other.wide_;
  sign_ = other.sign_;
  offset_ = other.offset_;
  front_ = other.front_;
  x0_ = other.x0_, y0_ = other.y0_, side_ = other.side_;
  nx_ = other.nx_, ny_ = other.ny_;
  query_ = 0; // seen_ is sized when the copy is taken back
}

} // namespace plotindex
