// Where an entered point lands: on the nearest grid knot, or on a drawing
// object by the current "Tie current point" mode. The mouse move, its
// previews and the completions of the draw commands all take points
// through these two, so a point previewed is the point stored.
#pragma once

#include <cstdint>

namespace gdi {
class DeviceContext;
}

// The nearest knot of the grid (multiples of GridWorldStep from world 0, each
// axis with its own step); halfway goes away from 0. An axis whose step is 0
// or not finite keeps its value.
void RoundToGridKnot(std::int32_t point[2]);
void RoundToGridKnot(double point[2]);

// Snaps the point by the current SnapMode (1 nearest point, 2 end, 3 middle,
// 4 centre); 0 and negative modes leave it. dc carries the main view mapping.
void SnapByMode(gdi::DeviceContext& dc, std::int32_t point[2]);
