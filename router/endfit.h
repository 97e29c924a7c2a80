// End fitting: moves the ends of a freshly traced polyline from the grid
// points of their cells onto the exact pin coordinates, or onto the earlier
// trace of the net that the new one joins, and writes the record's attribute
// and end pair. Called by the trace-back with wavst.restarted holding the slot
// before the polyline's first point; the polyline runs from there to
// trbuf.n - 2, and the last two slots are reserved for the two pairs.
#pragma once

#include "router/context.h"

namespace corbeth {

// Modes 1 and 2: whole first and last runs move onto the pins' lines; in mode
// 1 a tree branch that ends on an earlier trace gets a junction record.
void fitort(RouterContext& ctx);

// Mode 0: the end legs are bent through line intersections to reach the pins.
void fitdia(RouterContext& ctx);

// Pen word of a junction mark (pen 3), as the attribute pair stores it.
inline constexpr std::int32_t kJunctionPen = 3;
inline constexpr float kJunctionKind = 102.0f;

} // namespace corbeth
