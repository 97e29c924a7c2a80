// After the pick and the search of a connection: the trace record (or the
// failure record) in the trace buffer, and the clean-up of the searched area.
#pragma once

#include "router/context.h"

namespace corbeth {

// Room a trace record keeps free for the end fitting: a jog or two bend
// points, and a junction record.
inline constexpr int kFitHeadroom = 4;

// Ends the current connection: result 0 or 2 gives a trace record (trback),
// any other result a failure record (trfail); then the clean-up (wclean).
// A trace that cannot be walked back or does not fit the trace buffer becomes
// a failure record with result 3.
void trfin(RouterContext& ctx);

// Appends the polyline of the found path (one point per corner, from the goal
// end to the start), marks its cells and fits its ends. False, with nothing
// changed, when the walk breaks or the record would not fit.
bool trback(RouterContext& ctx);

// Appends (first pin, second pin, (0, 0), (99999.0, -result)). Without room
// for the four slots the record is dropped and the console told.
void trfail(RouterContext& ctx);

// Returns every cell of the visited box to a plain cell code.
void wclean(RouterContext& ctx);

// The current net's pin values, by 1-based position.
void pinset(RouterContext& ctx, int index, float value);
float pinget(const RouterContext& ctx, int index);
// Exchanges the pair's first and second pin.
void pinswp(RouterContext& ctx);

} // namespace corbeth
