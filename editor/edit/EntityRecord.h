// One plot entity copied out of the store for a walk of the edit engine,
// and drawn in a single colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/quorn/quorn.h"
#include "platform/gdi/gdi_types.h"

namespace gdi {
class DeviceContext;
}

// An item's whole record, 8-aligned; a polyline's or text's count is cut to
// what the item holds.
class EntityRecord {
public:
  bool read(obj_handle item) {
    size_ = vx_get_boxed_obj_size(item);
    if (buf_.size() * sizeof(double) < size_) buf_.resize((size_ + 7) / 8);
    return size_ >= sizeof(entity_header) && vxpl_read_entity(item, buf_.data(), size_) == size_;
  }
  entity_header& h() { return *reinterpret_cast<entity_header*>(buf_.data()); }
  template <class T>
  T* as() {
    return size_ >= sizeof(T) ? reinterpret_cast<T*>(buf_.data()) : nullptr;
  }
  plot_polyline* polyline() {
    if (size_ < offsetof(plot_polyline, pl.p)) return nullptr;
    auto* e = reinterpret_cast<plot_polyline*>(buf_.data());
    const std::uint32_t held = (size_ - offsetof(plot_polyline, pl.p)) / sizeof(cpoint);
    if (e->pl.n > held) e->pl.n = held;
    return e;
  }
  plot_text* text() {
    if (size_ < offsetof(plot_text, t.str)) return nullptr;
    auto* e = reinterpret_cast<plot_text*>(buf_.data());
    const std::uint32_t held = size_ - offsetof(plot_text, t.str);
    if (e->t.len > held) e->t.len = held;
    return e;
  }
  void write(obj_handle item) const { vxpl_write_entity(item, buf_.data(), size_); }
  // Only the header goes back: the geometry was cut for reading.
  void writeHeader(obj_handle item) const { vxpl_write_entity(item, buf_.data(), sizeof(entity_header)); }

private:
  std::vector<double> buf_;
  std::uint32_t size_ = 0;
};

// The entity in `colour` with a solid pen `width` logical units wide (also
// the thickness of circles and arcs), dashed by its line type's pattern.
void DrawEntityInColour(EntityRecord& r, std::uint8_t kind, gdi::DeviceContext& dc, double width, gdi::ColorRef colour);
