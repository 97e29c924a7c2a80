/*
 * Paints the designators out of the picture and then takes them out of the drawing. The first pass
 * walks the text entities and redraws each designator from a byte copy, leaving the stored entity
 * unchanged. RemoveDesignatorTexts runs only after that walk has ended, and its count is the
 * result.
 */
#include "editor/commands/DesignatorErase.h"

#include <string>

#include "editor/document/Designators.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/render/EntityRenderer.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

int EraseDesignators(list_db* db, gdi::DeviceContext& dc, const ViewSettings* vs) {
  if (!db) return 0;
  const gdi::ColorRef white = gdi::rgb(255, 255, 255);
  const gdi::ColorRef oldText = dc.set_text_color(white);
  obj_handle cursor = db->head;
  for (obj_handle item; !vx_is_null(item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_TEXT)));) {
    std::string bytes = plotbytes::CopyEntity(item);
    if (bytes.size() < plotbytes::kTextChars) continue;
    auto* e = reinterpret_cast<plot_text*>(bytes.data());
    if (!IsDesignatorText(e->h)) continue;
    const std::uint32_t room = static_cast<std::uint32_t>(bytes.size() - plotbytes::kTextChars);
    // The length is cut to the characters the copy holds: 50 with 12 bytes left becomes 12.
    if (e->t.len > room) e->t.len = room;
    const double width = vs && vs->PlotterMode ? e->h.width : GetPenWidth(e->h.pen, vs) * 1000.0;
    gdi::GdiObject* pen = gdi::create_pen(gdi::PenStyle::Solid, TruncToInt32(width), white);
    gdi::GdiObject* old = dc.select_object(pen);
    DrawStrokeText(&e->t, e->font, dc);
    dc.select_object(old);
    gdi::delete_object(pen);
  }
  dc.set_text_color(oldText);
  return RemoveDesignatorTexts(db);
}
