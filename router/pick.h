// The connection pick: turns the two pins of the current connection into the
// start and goal cells of the search, refuses ends that are walled in before
// any search runs, and in a tree net joins each new pin to the nearest pin or
// trace point already placed.
#pragma once

#include "router/context.h"

namespace corbeth {

// Position in the pin list of the pair's first pin x: idx - 4 on the first
// pass, 2 * pair - 1 on later passes. The second pin follows at +2.
int pair_first(const RouterContext& ctx);

// Leaves wavst.result 0 (search), 2 (both ends in one cell) or 3 (an end
// boxed in, or outside the grid); on 0 the search state is initialised.
void pickpr(RouterContext& ctx);
void pick1(RouterContext& ctx);
void pickt(RouterContext& ctx);

// Number of sides (0..4) of cell (x, y) that are walled in; 4 is enclosed.
// a: obstacle walls, b: walls of trace cells running along the side.
// 4-direction modes use encl4*, mode 0 encl8*. Cells beyond the board edge
// read as obstacles.
int encl4a(RouterContext& ctx, int x, int y);
int encl4b(RouterContext& ctx, int x, int y);
int encl8a(RouterContext& ctx, int x, int y);
int encl8b(RouterContext& ctx, int x, int y);

// Replaces the pair's first pin and the goal cell by the point of the net's
// records nearest to the pair's second pin.
void nearpt(RouterContext& ctx);

} // namespace corbeth
