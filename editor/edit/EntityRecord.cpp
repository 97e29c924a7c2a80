/*
 * Draws one entity from its copied record in the caller's colour and width. The header's line type
 * decides between plain and dashed drawing, the kind picks the draw call, and the context gets its
 * old pen and text colour back at the end.
 */
#include "editor/edit/EntityRecord.h"

#include "editor/render/EntityRenderer.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {
// Curves are drawn in chords of this length.
constexpr double kChordStep = 10.0;
} // namespace

void DrawEntityInColour(EntityRecord& r, std::uint8_t kind, gdi::DeviceContext& dc, double width, gdi::ColorRef colour) {
  // h() reads the buffer without a size check, so r must come from a read() that returned true.
  const entity_header h = r.h();
  curve_font dash{};
  reseive_font(h.line_type, &dash);
  // A null pattern means plain drawing: line type 0, or a pattern with no entries.
  const curve_font* pattern = h.line_type != 0 && dash.n > 0 ? &dash : nullptr;
  gdi::GdiObject* pen = gdi::create_pen(gdi::PenStyle::Solid, TruncToInt32(width), colour);
  gdi::GdiObject* oldPen = dc.select_object(pen);
  switch (kind) {
  case VXPL_SEGMENT:
    // A record too short for its kind gives null here, and nothing is drawn.
    if (auto* e = r.as<plot_segment>()) pattern ? ko_segment_draw16(&e->s, &dc, pattern) : ko_segment_draw(&e->s, &dc);
    break;
  case VXPL_POLYLINE:
    if (auto* e = r.polyline()) pattern ? ko_polyline_draw16(&e->pl, &dc, pattern) : ko_polyline_draw(&e->pl, &dc);
    break;
  case VXPL_CIRCLE:
    if (auto* e = r.as<plot_circle>()) {
      thick_circle tc;
      ko_set_thick_circle(&tc, width, &e->c);
      pattern ? ko_thick_circle_draw16(&tc, &dc, kChordStep, pattern) : ko_thick_circle_draw(&tc, &dc);
    }
    break;
  case VXPL_ARC:
    if (auto* e = r.as<plot_arc>()) {
      thick_trcircle tc;
      ko_set_thick_trcircle(&tc, width, &e->arc);
      pattern ? ko_thick_trcircle_draw16(&tc, &dc, kChordStep, pattern) : ko_thick_trcircle_draw(&tc, &dc);
    }
    break;
  case VXPL_ELLIP:
    // Ellipses get the width only through the pen; circles and arcs also carry it in their thick
    // shape.
    if (auto* e = r.as<plot_ellip>())
      pattern ? ko_ellip_draw16(&e->e, &dc, kChordStep, pattern) : ko_ellip_draw(&e->e, &dc, kChordStep);
    break;
  case VXPL_TRELLIP:
    if (auto* e = r.as<plot_trellip>())
      pattern ? ko_trellip_draw16(&e->e, &dc, kChordStep, pattern) : ko_trellip_draw(&e->e, &dc, kChordStep);
    break;
  case VXPL_TEXT:
    if (auto* e = r.text()) {
      const gdi::ColorRef oldColour = dc.set_text_color(colour);
      if (IsStrokeFace(e->font)) DrawStrokeText(&e->t, e->font, dc);
      else DrawGdiText(&e->t, dc, e->font);
      dc.set_text_color(oldColour);
    }
    break;
  default: break;
  }
  // The old pen goes back first: GDI must not delete an object still selected in a context.
  dc.select_object(oldPen);
  gdi::delete_object(pen);
}

