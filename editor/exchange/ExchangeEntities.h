// Entities the exchange readers add: every one is numbered from the
// document's entity counter, marked, and stored at the head of the database.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string_view>
#include <vector>

#include "objects/quorn/quorn.h"

namespace exchange {

// A header with the pen, line type and width given, mark 1, the next entity
// number (the counter is increased first) and every other word 0.
inline constexpr const char* kOutOfRange = "entities with coordinates not finite or beyond 1 km";

entity_header NewHeader(std::int32_t pen, std::int32_t lineType, double width);

// The adders build the entity around `h` and store it; false when the store
// or the heap refused it, when a coordinate lies outside the drawing's range
// (counted in the report as kOutOfRange, and taken from the file's budget
// all the same) or when the file's budget is spent (the report stops the
// reading).
bool AddSegment(list_db* db, const entity_header& h, cpoint a, cpoint b);
bool AddPolyline(list_db* db, const entity_header& h, const cpoint* points, std::uint32_t count, bool closed);
bool AddCircle(list_db* db, const entity_header& h, cpoint centre, double r);
bool AddArc(list_db* db, const entity_header& h, cpoint centre, double r, double start, double end);
bool AddText(list_db* db, const entity_header& h, const vxpl_font_description& font, const text& record,
             std::string_view chars);

// The points of a path in progress, kept behind room for a polyline
// entity's header so that a long path is stored without another copy.
class PointPath {
public:
  std::size_t size() const { return v_.size() - kHead; }
  bool empty() const { return size() == 0; }
  const cpoint* data() const { return v_.data() + kHead; }
  cpoint front() const { return v_[kHead]; }
  void push_back(cpoint p) { v_.push_back(p); }
  void clear() { v_.resize(kHead); }
  void assign(std::size_t n, cpoint p) { v_.assign(kHead + n, p); }
  // Stores the points as one open polyline with the header given.
  bool store(list_db* db, const entity_header& h);

private:
  static constexpr std::size_t kHead = offsetof(plot_polyline, pl.p) / sizeof(cpoint);
  static_assert(offsetof(plot_polyline, pl.p) % sizeof(cpoint) == 0);
  std::vector<cpoint> v_ = std::vector<cpoint>(kHead);
};

// Every item of the database from the head, deleted ones included, for the
// writers: f(kind, item).
template <class F>
void ForEachItem(const list_db* db, F&& f) {
  if (!db) return;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS | VXPL_KIND_BIT(VXPL_DELETED));
    if (item.page == -1) break;
    f(vxpl_entity_kind(item), item);
  }
}

// The owner word of a temporary marker that shows a connection the router
// failed to lay: drawn on the screen, never plotted.
inline constexpr std::int32_t kFailedConnectionOwner = -1;

// Whether a board's entity goes into a plot or exchange file: a connection
// still to be routed, and one the router failed to lay, is no copper.
bool IsPlotted(obj_handle item);

// The items the writers plot: ForEachItem without what IsPlotted refuses.
template <class F>
void ForEachPlottedItem(const list_db* db, F&& f) {
  ForEachItem(db, [&](std::uint8_t kind, obj_handle item) {
    if (IsPlotted(item)) f(kind, item);
  });
}

} // namespace exchange
