// What the completions of the draw and text commands share: the header of a
// new entity, the click converted to world units, the snapping of a point
// and storing an entity so that a refusal is reported and counts nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "editor/render/PaintCycle.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"

namespace complete {

// A header with the pen, width and line type of the current pen, mark 1,
// grouped 1 and role 3 in the model regime; number is left 0 until stored.
entity_header NewHeader(PaintHost& host);
// A device point of the client area in logical (world) units.
void DeviceToLogical(gdi::DeviceContext& dc, IntPoint p, std::int32_t out[2]);
// Snaps by SnapMode when it is 1 to 4.
void SnapPoint(gdi::DeviceContext& dc, std::int32_t point[2]);

// The window of a rectangle or window text tied by the grid (second corner
// with tie 2, first corner while SnapMode is 0) or with its second corner
// snapped, then normalised; left as dragged when neither applies.
void TieWindow(gdi::DeviceContext& dc, xy_rect& r);
void NormaliseRect(xy_rect& r);

// Numbers the entity (EntityCount + 1) and stores it with `add`. When the
// store refuses it the counter stays, a message names the failure and the
// result is false.
bool StoreEntity(entity_header& h, const std::function<bool()>& add);

// Tests make the store refuse the next entities while this returns true.
extern std::function<bool()> g_refuseStore;

} // namespace complete
