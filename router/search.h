// The wave search: a best-first expansion over the cell grid from the start
// cell of a connection towards its goal cell.
//
// Entry points for the pass loop, per connection:
//   pickpr(ctx)            (pick.h)      sets up wavst; result 0, 2 or 3
//   wavrun(ctx)            (this file)   only when the pick left result 0
//   trfin(ctx)             (traceback.h) always: trace or failure record, clean-up
// route_connection() runs the three in that order.
//
// The pass loop sets ctx.run.tree_flag for nets of more than two pins, resets
// ctx.run.tree_records at every net and ctx.run.wave_failures at every pass.
#pragma once

#include <cstdint>

#include "router/context.h"

namespace corbeth {

// Directions 1..8 and their cell offsets; index 0 is no direction.
inline constexpr int kDirDx[9] = {0, 1, 0, -1, 0, 1, -1, -1, 1};
inline constexpr int kDirDy[9] = {0, 0, 1, 0, -1, 1, 1, -1, -1};
inline constexpr int kDirOpposite[9] = {0, 3, 4, 1, 2, 7, 8, 5, 6};
// 0 horizontal, 1 vertical, 2 diagonal, 3 anti-diagonal.
inline constexpr int kDirAxis[9] = {-1, 0, 1, 0, 1, 2, 3, 2, 3};

// Answers of the admissibility test.
inline constexpr int kRefused = 1;
inline constexpr int kGoal = 2;
inline constexpr int kAdmissible = 3;

// One search, from wavst as the pick left it. Leaves result 0 with the arrival
// direction (ctx.run.arrival_dir) and the meeting cell (or, after a restart,
// the second meeting cell and direction), or result 3, 5 or 6.
void wavrun(RouterContext& ctx);

// Is neighbour (x, y), entered by direction d, refused, a goal, or admissible?
// first_ring: the cells around the start (no open-list lookup).
int wvtest(RouterContext& ctx, int x, int y, int d, bool first_ring);

// Open-list upkeep: mode 1 removes the entry of the last lookup, any other
// mode rescans the list for its cheapest entry.
void opnmin(RouterContext& ctx, int mode);

// Reach of the wave: the longest span |dx| + |dy|, in cells, of a connection
// whose first step keeps its cost under the ceiling of the wave values (a
// cost of 998) with these task parameters; -1 when the distance weight sets
// no limit, 0 when not even a neighbouring cell can be entered.
int wave_reach(const RouteParams& p);
// Says once, at the end of the run, how many connections were beyond the
// wave's reach and which was the longest; nothing when there were none.
void report_reach(RouterContext& ctx);

// Pick, search and trace-back or failure record of the current connection.
void route_connection(RouterContext& ctx);

// INT() of the router's single-precision cost terms, truncated towards zero;
// values beyond +-10^6 come back as +-10^6 (far beyond any wave value).
inline int trunc_real(float v) {
  if (!(v < 1.0e6f)) return v > 0.0f ? 1000000 : 0; // also NaN: 0
  if (v <= -1.0e6f) return -1000000;
  return static_cast<int>(v);
}

} // namespace corbeth
