/*
 * Applies a node edit to the picked polyline while walking the live entities of the database. The
 * walk counts positions by the same prefilter as the pick, so the entity whose position equals
 * PickFound is the one picked. A moved node keeps the point count and is written back into the
 * same record; an inserted node makes the record longer, so the whole database is built anew and
 * the old one destroyed. Other polylines that carry a mark are unmarked and redrawn on the way.
 */
#include "editor/edit/NodeEdit.h"

#include <cstring>

#include "editor/document/DrawingWriter.h"
#include "editor/edit/EngineWalk.h"
#include "editor/edit/EntityRecord.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"

namespace {

constexpr gdi::ColorRef kErase = 0xFFFFFF;

// Neighbour cases of the node pick.
constexpr int kInnerEdge = 0, kFirstEdge = 1, kLastEdge = 2, kTwoPoints = 3;

// Storage in doubles keeps the record aligned for its coordinates, and the byte size is rounded up
// to whole doubles: 100 bytes take (100 + 7) / 8 = 13 of them.
std::vector<double> PolylineRecord(const entity_header& h, std::uint32_t closed, const std::vector<cpoint>& pts) {
  std::vector<double> b((vxpl_polyline_entity_size(static_cast<std::uint32_t>(pts.size())) + 7) / 8, 0.0);
  auto* e = reinterpret_cast<plot_polyline*>(b.data());
  e->h = h;
  e->pl.closed = closed;
  e->pl.n = static_cast<std::uint32_t>(pts.size());
  std::memcpy(e->pl.p, pts.data(), pts.size() * sizeof(cpoint));
  return b;
}

// The database again with `replacement` in the place of `old`, in the same
// order, without the deleted entities. Null when the store refused an entity.
list_db* Rebuilt(list_db* db, obj_handle old, const std::vector<double>& replacement) {
  struct Item {
    std::uint8_t kind;
    std::vector<double> bytes;
  };
  std::vector<Item> items;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    if (vx_handle_eq(item, old)) {
      items.push_back({VXPL_POLYLINE, replacement});
      continue;
    }
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    Item it{vxpl_entity_kind(item), std::vector<double>((size + 7) / 8 + 1, 0.0)};
    vxpl_read_entity(item, it.bytes.data(), size);
    items.push_back(std::move(it));
  }
  list_db* fresh = vxpl_create_db();
  if (!fresh) return nullptr;
  // The store adds at the head: the last item first keeps the order.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // The half-built database is dropped here; the caller's own has only been read, so it stays
    // usable after a refusal.
    if (vxpl_add_of_kind(fresh, it->kind, it->bytes.data()) != 1) {
      vxpl_destroy_db(fresh);
      return nullptr;
    }
  }
  return fresh;
}

} // namespace

// Only an inner edge uses k; the other cases find the edge from its place in the line. With 5
// points the last edge has a = 3, so step 2 moves point 3 and step 3 moves point 4.
bool MoveNode(std::vector<cpoint>& pts, std::int32_t k, int neighbourCase, int step, cpoint q) {
  const auto n = static_cast<std::int32_t>(pts.size());
  if (n < 2 || (step != 2 && step != 3)) return false;
  std::int32_t a = 0; // the edge's first point
  switch (neighbourCase) {
  case kTwoPoints:
  case kFirstEdge: a = 0; break;
  case kInnerEdge: a = k; break;
  case kLastEdge: a = n - 2; break;
  default: return false;
  }
  const std::int32_t i = step == 2 ? a : a + 1;
  if (a < 0 || i >= n) return false;
  pts[static_cast<size_t>(i)] = q;
  return true;
}

bool InsertNode(std::vector<cpoint>& pts, std::int32_t k, int neighbourCase, cpoint q) {
  const auto n = static_cast<std::int32_t>(pts.size());
  if (n < 2) return false;
  std::int32_t at = 0; // index the new node takes
  switch (neighbourCase) {
  case kTwoPoints:
  case kFirstEdge: at = 1; break;
  case kInnerEdge: at = k + 1; break;
  case kLastEdge: at = n - 1; break;
  default: return false;
  }
  // A node at 0 or n would lengthen the line instead of splitting an edge. With 4 points and the
  // last edge, at is 3: the new node takes index 3 and the old end goes to 4.
  if (at < 1 || at >= n) return false;
  pts.insert(pts.begin() + at, q);
  return true;
}

void NodeEditWalk(list_db*& db, gdi::DeviceContext& dc, const ViewSettings* vs, const double point[2]) {
  if (!db || g_ed.NodeEditKind != 3) return;
  const int step = g_ed.NodeEditStep;
  const bool insert = step == 1;
  const cpoint q{point[0], point[1]};
  const auto neighbourCase = static_cast<int>(g_ed.NodeNeighbourCount);
  // position follows the pick's count, while liveIndex counts each live item, even one that cannot
  // be read, to find the same place in a rebuilt list. A segment, a circle and a polyline give the
  // polyline position 2 and liveIndex 3, since a node edit leaves circles uncounted.
  std::int32_t position = 0, liveIndex = 0;
  EntityRecord r;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    const std::uint8_t kind = vxpl_entity_kind(item);
    ++liveIndex;
    if (!r.read(item)) continue;
    const EnginePass pass = EnginePrefilter(kind, r.h());
    if (pass == EnginePass::SkipUncounted) continue;
    ++position;
    if (pass == EnginePass::SkipCounted || kind != VXPL_POLYLINE) continue;
    entity_header& h = r.h();
    const bool picked = position == g_ed.PickFound;
    if (!picked && h.mark != 0) continue;
    const double width = EngineDrawWidth(kind, h, dc, vs);
    DrawEntityInColour(r, kind, dc, width, kErase);
    // Set before an insertion copies the header, so the longer polyline is stored unmarked as
    // well.
    h.mark = 1;
    plot_polyline* p = r.polyline();
    // Only the picked polyline takes the node: the engine's pick measured
    // its edge, and an element it belongs to stays where it is.
    if (picked && p && p->pl.n >= 2 && step >= 1 && step <= 3) {
      std::vector<cpoint> pts(p->pl.p, p->pl.p + p->pl.n);
      if (insert) {
        if (InsertNode(pts, g_ed.NodeEdgeIndex, neighbourCase, q)) {
          const std::vector<double> longer = PolylineRecord(h, p->pl.closed, pts);
          list_db* fresh = Rebuilt(db, item, longer);
          if (!fresh) return; // the old polyline stays as it was
          // The old list may go only now that the new one is complete. item and cursor belong to
          // the old list, so the walk cannot go on and returns below.
          vxpl_destroy_db(db);
          if (g_doc.PlotDb == db) g_doc.PlotDb = fresh;
          db = fresh;
          if (!g_doc.DrawingPath.empty()) WriteDrawingFile(db, kWriteWorking);
          // The new polyline in its colour, where the old one stood.
          obj_handle c = db->head;
          for (obj_handle it = vxpl_next_entity(db, &c, VXPL_LIVE_KINDS); !vx_is_null(it);
               it = vxpl_next_entity(db, &c, VXPL_LIVE_KINDS)) {
            if (--liveIndex > 0) continue;
            if (r.read(it)) DrawEntityInColour(r, kind, dc, width, EngineNormalColour(r.h(), vs));
            break;
          }
          return;
        }
      } else if (MoveNode(pts, g_ed.NodeEdgeIndex, neighbourCase, step, q)) {
        std::memcpy(p->pl.p, pts.data(), pts.size() * sizeof(cpoint));
      }
    }
    r.write(item);
    DrawEntityInColour(r, kind, dc, width, EngineNormalColour(h, vs));
  }
}
