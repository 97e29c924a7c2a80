/*
 * Builds the box around a plot database's entities in one walk, merging one rectangle per item.
 * Each record is copied into an aligned buffer, checked against the size its kind needs, and
 * measured by the geometry calls. Texts need a width first: outline fonts take it from the device
 * context, stroke fonts from how far the companion's pen travels.
 */
#include "editor/edit/Extents.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "editor/document/PlotEntityBytes.h"
#include "editor/render/EntityRenderer.h"
#include "editor/document/CompanionBinding.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

// Width and descent of an outline-font text in the context's logical units.
void MeasureGdiText(gdi::DeviceContext& dc, const gdi::FontDescription& entityFont, const text& t, double* w,
                    double* b) {
  gdi::FontDescription desc{};
  gdi::get_font_desc(gdi::stock_object(gdi::StockObject::VariableFont), &desc);
  desc = entityFont;
  // The face name may fill its whole array, so the last byte is forced to zero.
  desc.lfFaceName[sizeof desc.lfFaceName - 1] = '\0';
  gdi::GdiObject* font = gdi::create_font(desc);
  gdi::GdiObject* old = dc.select_object(font);
  gdi::Size extent;
  gdi::TextMetrics metrics;
  *w = dc.text_extent(std::string_view(TextChars(&t), t.len), &extent) ? extent.cx : 0.0;
  *b = dc.text_metrics(&metrics) ? metrics.descent : 0.0;
  // The font must leave the context before it is deleted.
  dc.select_object(old);
  gdi::delete_object(font);
}

// The straight distance from a stroke text's origin to the pen position
// after its last character.
double StrokeTextWidth(const gdi::FontDescription& f, const text& t) {
  const CompanionCalls& v = g_companions;
  // Without the companion's calls the text counts as having zero width.
  if (!v.gradx || !v.font) return 0.0;
  float x = ToStrokeFloat(t.origin.x), y = ToStrokeFloat(t.origin.y);
  const float size = static_cast<float>(f.lfHeight);
  // One character per call: the pen position left in font is where the next one starts, so the
  // order matters.
  for (std::uint32_t i = 0; i < t.len; ++i) {
    if (v.KTS) *v.KTS = 0;
    // Font angles are held in tenths of a degree, so an escapement of 900 is passed as -90.
    v.gradx(0, x, y, size, size, static_cast<float>(-0.1 * f.lfEscapement), static_cast<float>(-0.1 * f.lfOrientation),
            TextChars(&t) + i, 1);
    x = v.font->x;
    y = v.font->y;
  }
  // Measured along the slant: a pen that moved by (30, 40) gives 50.
  return std::hypot(double(x) - t.origin.x, double(y) - t.origin.y);
}

} // namespace

bool GetPlotDbExtents(xy_rect* out, list_db* db, gdi::DeviceContext& dc) {
  if (!out || !db) return false;
  bool found = false;
  xy_rect total{};
  std::vector<double> store;
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    const void* data = vx_get_obj_data_ptr(item);
    if (!data) return;
    // Doubles align the copy for the casts below, and the tail stays zero: 20 bytes get 4 doubles,
    // or 32 bytes.
    store.assign(size / 8 + 2, 0.0);
    std::memcpy(store.data(), data, size);
    const char* bytes = reinterpret_cast<const char*>(store.data());
    xy_rect r{};
    switch (kind) {
    case plotbytes::kArc:
      // Returning leaves the lambda for this item alone, so a short record adds nothing and does
      // not set found.
      if (size < plotbytes::kArcSize) return;
      ko_get_trcircle_dims(&r, &reinterpret_cast<const plot_arc*>(bytes)->arc);
      break;
    case plotbytes::kCircle:
      if (size < plotbytes::kCircleSize) return;
      ko_get_circle_dims(&r, &reinterpret_cast<const plot_circle*>(bytes)->c);
      break;
    case plotbytes::kEllipse:
      if (size < plotbytes::kEllipseSize) return;
      ko_get_ellip_dims(&r, &reinterpret_cast<const plot_ellip*>(bytes)->e);
      break;
    case plotbytes::kSegment: {
      if (size < plotbytes::kSegmentSize) return;
      const segment& s = reinterpret_cast<const plot_segment*>(bytes)->s;
      r = xy_rect{s.p1.x, s.p1.y, s.p2.x, s.p2.y};
      // The corners must be in order before the widening, which also gives level segments some
      // height: (10, 5) to (0, 5) becomes (-1, 4) to (11, 6).
      ko_xy_rect_norm_view(&r);
      r.x1 -= 1.0;
      r.y1 -= 1.0;
      r.x2 += 1.0;
      r.y2 += 1.0;
      break;
    }
    case plotbytes::kPolyline: {
      if (size < plotbytes::kPolyPoints) return;
      auto* pl = reinterpret_cast<plot_polyline*>(store.data());
      // A point takes 16 bytes, so 40 bytes of points allow 2. The cut changes the copy, not the
      // stored entity.
      pl->pl.n = std::min<std::uint32_t>(pl->pl.n, (size - plotbytes::kPolyPoints) / 16);
      if (pl->pl.n == 0) return;
      ko_get_polyline_dims(&r, &pl->pl);
      break;
    }
    case plotbytes::kText: {
      if (size < plotbytes::kTextChars) return;
      auto* e = reinterpret_cast<plot_text*>(store.data());
      // Cut before measuring, because both width calculations run over len characters.
      e->t.len = std::min<std::uint32_t>(e->t.len, size - static_cast<std::uint32_t>(plotbytes::kTextChars));
      double w = 0.0, b = 0.0;
      if (IsStrokeFace(e->font)) w = StrokeTextWidth(e->font, e->t);
      else MeasureGdiText(dc, e->font, e->t, &w, &b);
      ko_get_text_dims(&r, w, b, &e->t);
      break;
    }
    case plotbytes::kEllArc: {
      if (size < plotbytes::kEllArcSize) return;
      ko_get_trellip_dims(&r, &reinterpret_cast<plot_trellip*>(store.data())->e);
      break;
    }
    default: return;
    }
    // The first box replaces the zero rectangle; merging with it would pull the origin in, turning
    // (100, 100, 200, 200) into (0, 0, 200, 200).
    if (!found) {
      total = r;
      found = true;
    } else {
      total.x1 = std::min(total.x1, r.x1);
      total.y1 = std::min(total.y1, r.y1);
      total.x2 = std::max(total.x2, r.x2);
      total.y2 = std::max(total.y2, r.y2);
    }
  });
  if (found) *out = total;
  return found;
}
