// The mixed drawing the renderer and edit benchmarks share: segments,
// circles, arcs and 4-point polylines spread over the sheet, entity i of
// them numbered i + 1. Each benchmark adds them in the order it needs.
#pragma once

#include <vector>

#include "objects/quorn/quorn.h"

namespace benchmix {

// A buffer that holds one 4-point polyline entity, 8-aligned.
inline std::vector<double> PolylineBuffer() { return std::vector<double>((vxpl_polyline_entity_size(4) + 7) / 8 + 1); }

inline void AddMixedEntity(list_db* db, int i, std::vector<double>& poly) {
  entity_header h{};
  h.mark = 1;
  h.width = 300;
  h.pen = i % 8;
  h.number = i + 1;
  const double x = 1000.0 * (i % 400) + 10000, y = 1000.0 * ((i / 400) % 280) + 10000;
  switch (i % 4) {
  case 0: {
    plot_segment s{h, {{x, y}, {x + 800, y + 600}}};
    vxpl_add_segment(db, &s);
    break;
  }
  case 1: {
    plot_circle c{h, 1.0, {{x, y}, 400}};
    vxpl_add_circle(db, &c);
    break;
  }
  case 2: {
    plot_arc a{h, 1.0, {{x, y}, 400, 0.0, 2.0}};
    vxpl_add_arc(db, &a);
    break;
  }
  default: {
    auto* p = reinterpret_cast<plot_polyline*>(poly.data());
    p->h = h;
    p->pl.closed = 0;
    p->pl.n = 4;
    for (int k = 0; k < 4; ++k) p->pl.p[k] = {x + 200.0 * k, y + (k % 2) * 300.0};
    vxpl_add_polyline(db, p);
    break;
  }
  }
}

} // namespace benchmix
