// Restamping of a net routed as a tree. While such a net is routed its traces
// lie in the grid as cells holding 0, so later connections of the net may end
// on them; when the net is finished they become ordinary trace cells.
#pragma once

#include <cstdint>

#include "router/context.h"

namespace corbeth {

// Called by the pass loop at the end of every tree net, before the trace
// buffer is written out. Does nothing when the net left no record; otherwise
// stamps every record and sets the tree record count to 0.
void fixnet(RouterContext& ctx);

// Stamps all records of the trace buffer: straight stretches with the
// horizontal or vertical code, every point of a polyline with 9999; a failure
// record only blocks its first pin's cell.
void stampn(RouterContext& ctx, std::int16_t hcode, std::int16_t vcode);

} // namespace corbeth
