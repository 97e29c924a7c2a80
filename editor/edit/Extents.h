// The bounding rectangle of every live entity of a plot database, texts
// included, in world micrometres.
#pragma once

#include "geometry/lumet.h"

struct list_db;
namespace gdi {
class DeviceContext;
}

// Writes the box into *out and returns true when at least one live entity
// was met; otherwise leaves *out as the caller put it and returns false.
// Outline-font texts are measured in the logical units of `dc`.
bool GetPlotDbExtents(xy_rect* out, list_db* db, gdi::DeviceContext& dc);
