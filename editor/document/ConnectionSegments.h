// What the connection commands share about the drawing's connection
// segments: a polyline copied out of the store whatever its point count,
// the pick aperture around a point, and drawing with a pen of one colour.
// The net edits below and the net highlight of the renderer both use them.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace connection_segments {

class PolylineCopy {
public:
  bool read(obj_handle item) {
    plot_polyline head{};
    if (vxpl_read_entity(item, &head, sizeof head) < sizeof head) return false;
    const std::uint32_t size = vxpl_polyline_entity_size(head.pl.n);
    buf_.assign((size + 7) / 8, 0.0);
    return vxpl_read_entity(item, buf_.data(), size) == size;
  }
  plot_polyline& e() { return *reinterpret_cast<plot_polyline*>(buf_.data()); }
  const entity_header& h() { return e().h; }
  std::uint32_t size() { return vxpl_polyline_entity_size(e().pl.n); }
  cpoint& end(bool second) { return e().pl.p[second ? e().pl.n - 1 : 0]; }

private:
  std::vector<double> buf_;
};

// The square of `pixels` device pixels either side of `point` (logical
// units), in logical units.
inline xy_rect Aperture(gdi::DeviceContext& dc, const std::int32_t point[2], int pixels) {
  const gdi::Point d = dc.lp_to_dp(gdi::Point{point[0], point[1]});
  const gdi::Point a = dc.dp_to_lp(gdi::Point{d.x - pixels, d.y + pixels});
  const gdi::Point b = dc.dp_to_lp(gdi::Point{d.x + pixels, d.y - pixels});
  return xy_rect{double(a.x), double(a.y), double(b.x), double(b.y)};
}

// A layout answer of the geometry library that means "touches the rectangle".
inline bool Hit(std::uint8_t layout) { return layout >= 1 && layout <= 3; }

template <class Draw>
void WithPen(gdi::DeviceContext& dc, std::int32_t width, gdi::ColorRef colour, Draw draw) {
  gdi::GdiObject* pen = gdi::create_pen(gdi::PenStyle::Solid, width, colour);
  gdi::GdiObject* old = dc.select_object(pen);
  draw();
  dc.select_object(old);
  gdi::delete_object(pen);
}

} // namespace connection_segments
