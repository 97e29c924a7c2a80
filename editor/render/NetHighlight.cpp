/*
 * Walks the drawing's polylines up to twice: a hit test that finds the net when the caller names
 * none, then a pass that draws that net's connection segments thick.
 */
#include "editor/render/NetHighlight.h"

#include <cmath>
#include <vector>

#include "editor/document/ConnectionSegments.h"
#include "editor/document/NetConnections.h"
#include "editor/render/PenColors.h"

using namespace connection_segments;

namespace {

constexpr gdi::ColorRef kOlive = 0x008080; // red 128, green 128, blue 0
constexpr int kConnectionAperture = 6;

void DrawThick(gdi::DeviceContext& dc, plot_polyline& e, gdi::ColorRef colour) {
  // The size in bytes is rounded up to whole doubles, so 20 bytes take 3, which also aligns the
  // storage for a double.
  std::vector<double> buf((ko_get_thick_polyline_sizen(e.pl.n) + 7) / 8, 0.0);
  auto* t = reinterpret_cast<thick_polyline*>(buf.data());
  ko_set_thick_polyline(t, e.h.width, &e.pl);
  const double w = std::fabs(e.h.width);
  // The cap comes before the cast because converting a double beyond the 32-bit range is
  // undefined.
  WithPen(dc, w > 2147483647.0 ? 2147483647 : std::int32_t(w), colour, [&] { ko_thick_polyline_draw(t, &dc); });
}

obj_handle Next(list_db* db, obj_handle& cursor) {
  return vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE));
}

} // namespace

std::int32_t HighlightConnection(list_db* db, gdi::DeviceContext& dc, const std::int32_t point[2],
                                 const ViewSettings* vs, std::int32_t net) {
  if (!db) return -1;
  PolylineCopy pc;
  std::int32_t result = -1;
  if (net == 0) {
    const xy_rect aperture = Aperture(dc, point, kConnectionAperture);
    obj_handle cursor = db->head;
    for (obj_handle item = Next(db, cursor); !vx_is_null(item); item = Next(db, cursor)) {
      entity_header h{};
      vxpl_read_entity(item, &h, sizeof h);
      if (h.role != kRoleConnection || !pc.read(item)) continue;
      if (Hit(ko_layout_rect_polyline(&aperture, &pc.e().pl))) {
        // A net passed in by the caller leaves result at -1, which selects the pens' colours
        // below.
        net = result = h.owner;
        break;
      }
    }
    if (result < 0) return -1;
  }
  // Starts again from the head, since segments of the net may lie before the one hit.
  obj_handle cursor = db->head;
  for (obj_handle item = Next(db, cursor); !vx_is_null(item); item = Next(db, cursor)) {
    entity_header h{};
    vxpl_read_entity(item, &h, sizeof h);
    if (h.role != kRoleConnection || h.owner != net || !pc.read(item)) continue;
    DrawThick(dc, pc.e(), result > 0 ? kOlive : PenColorRef(h.pen, vs));
  }
  return result;
}
