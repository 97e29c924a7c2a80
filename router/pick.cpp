// Connection pick and enclosure tests.
#include "router/pick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/sys/sys.h"
#include "router/search.h"
#include "router/traceback.h"

namespace corbeth {

namespace {

struct Off {
  int dx, dy;
};

inline std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

// True when every listed cell around (x, y) holds code.
template <std::size_t N>
bool all_are(RouterContext& ctx, int x, int y, const Off (&cells)[N], int code) {
  for (const Off& o : cells)
    if (laid_code(ctx.mget(x + o.dx, y + o.dy)) != code) return false;
  return true;
}

// Sides in the order +y, -y, -x, +x. Walls lie two cells away.
constexpr Off k4Wall[4][3] = {{{-1, 2}, {0, 2}, {1, 2}},
                              {{-1, -2}, {0, -2}, {1, -2}},
                              {{-2, 1}, {-2, 0}, {-2, -1}},
                              {{2, 1}, {2, 0}, {2, -1}}};
constexpr Off k4Beside[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
// Each side of the 8-direction tests takes one corner of the 5 x 5 ring,
// turning with the side.
constexpr Off k8Wall[4][6] = {{{-1, 2}, {0, 2}, {2, 2}, {1, 1}, {1, 2}, {0, 1}},
                              {{-1, -2}, {0, -2}, {-2, -2}, {-1, -1}, {1, -2}, {0, -1}},
                              {{-2, 1}, {-2, 0}, {-2, 2}, {-1, 1}, {-2, -1}, {-1, 0}},
                              {{2, 1}, {2, 0}, {2, -2}, {1, -1}, {2, -1}, {1, 0}}};
constexpr Off k8Trace[4][4] = {{{-1, 2}, {0, 2}, {1, 2}, {2, 2}},
                               {{-1, -2}, {0, -2}, {1, -2}, {-2, -2}},
                               {{-2, 1}, {-2, 0}, {-2, -1}, {-2, 2}},
                               {{2, 1}, {2, 0}, {2, -1}, {2, -2}}};
// Trace codes that run along each side: vertical on the y sides, horizontal
// on the x sides; a move out through such a wall would run along the trace.
constexpr int kAlong[4][2] = {{9992, 9994}, {9992, 9994}, {9991, 9993}, {9991, 9993}};

void init_search(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  OpenList& o = ctx.search.opnlst;
  w.result = kRouted;
  w.in_list = 0;
  w.list_pos = 0;
  w.restarted = 0;
  w.steps = 0;
  o.hot_v = kEmptyEntry;
  o.best_v = kEmptyEntry;
  w.vis_xmin = w.vis_xmax = w.start_x;
  w.vis_ymin = w.vis_ymax = w.start_y;
  ctx.search.stats = SearchStats{};
}

float dist2(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// Runs the enclosure tests of the mode on both ends (start first, then goal;
// obstacle walls before trace walls); true at the first that counts 4.
bool an_end_enclosed(RouterContext& ctx) {
  const WaveState& w = ctx.search.wavst;
  if (!(std::abs(w.start_x - w.goal_x) > 2 && std::abs(w.start_y - w.goal_y) > 2)) return false;
  const bool eight = ctx.mode() == 0;
  auto a = eight ? encl8a : encl4a;
  auto b = eight ? encl8b : encl4b;
  return a(ctx, w.start_x, w.start_y) == 4 || a(ctx, w.goal_x, w.goal_y) == 4 ||
         b(ctx, w.start_x, w.start_y) == 4 || b(ctx, w.goal_x, w.goal_y) == 4;
}

// A pin off the board cannot be routed; the log names it once per run.
void report_off_board(RouterContext& ctx, float x, float y) {
  ctx.say_once("Net " + std::to_string(ctx.run.net_to_route) + ": the pin at (" + psys::format_fixed(x, 0, 2) +
               ", " + psys::format_fixed(y, 0, 2) + ") lies outside the board (0, 0) - (" +
               psys::format_fixed(ctx.geo.xmax, 0, 2) + ", " + psys::format_fixed(ctx.geo.ymax, 0, 2) +
               "); its connections fail.");
}

// Cells of the pair's pins; false when either lies outside the grid.
bool pair_cells(RouterContext& ctx, int i1) {
  WaveState& w = ctx.search.wavst;
  const PinList& p = ctx.pinlst;
  const int gx = ctx.cell_x(p.pin(i1)), gy = ctx.cell_y(p.pin(i1 + 1));
  const int sx = ctx.cell_x(p.pin(i1 + 2)), sy = ctx.cell_y(p.pin(i1 + 3));
  if (!ctx.in_grid(gx, gy)) report_off_board(ctx, p.pin(i1), p.pin(i1 + 1));
  if (!ctx.in_grid(sx, sy)) report_off_board(ctx, p.pin(i1 + 2), p.pin(i1 + 3));
  if (!ctx.in_grid(gx, gy) || !ctx.in_grid(sx, sy)) return false;
  w.goal_x = i16(gx), w.goal_y = i16(gy);
  w.start_x = i16(sx), w.start_y = i16(sy);
  return true;
}

int crowd(RouterContext& ctx, int x, int y) {
  int n = 0;
  for (int j = y - 3; j <= y + 3; ++j)
    for (int i = x - 3; i <= x + 3; ++i) {
      const int v = laid_code(ctx.mget(i, j));
      if (v >= 9991 && v <= 9999) ++n;
    }
  return n;
}

bool box7_leaves_grid(const RouterContext& ctx, int x, int y) {
  return x - 3 < 1 || y - 3 < 1 || x + 3 > ctx.geo.nx || y + 3 > ctx.geo.ny;
}

} // namespace

int pair_first(const RouterContext& ctx) {
  return ctx.run.pass <= 1 ? ctx.run.idx - 4 : 2 * ctx.run.pair - 1;
}

int encl4a(RouterContext& ctx, int x, int y) {
  int n = 0;
  for (int s = 0; s < 4; ++s)
    if (all_are(ctx, x, y, k4Wall[s], kObstacle) ||
        ctx.mget(x + k4Beside[s].dx, y + k4Beside[s].dy) == kObstacle)
      ++n;
  return n;
}

int encl4b(RouterContext& ctx, int x, int y) {
  int n = 0;
  for (int s = 0; s < 4; ++s)
    if (all_are(ctx, x, y, k4Wall[s], kAlong[s][0]) || all_are(ctx, x, y, k4Wall[s], kAlong[s][1]))
      ++n;
  return n;
}

int encl8a(RouterContext& ctx, int x, int y) {
  int n = 0;
  for (int s = 0; s < 4; ++s)
    if (all_are(ctx, x, y, k8Wall[s], kObstacle)) ++n;
  return n;
}

int encl8b(RouterContext& ctx, int x, int y) {
  int n = 0;
  for (int s = 0; s < 4; ++s)
    if (all_are(ctx, x, y, k8Trace[s], kAlong[s][0]) || all_are(ctx, x, y, k8Trace[s], kAlong[s][1]))
      ++n;
  return n;
}

void pickpr(RouterContext& ctx) {
  ctx.search.stats = SearchStats{}; // a refused pick reports no search
  ctx.search.touched.reset();       // no cell holds a wave value now
  if (ctx.run.tree_flag)
    pickt(ctx);
  else
    pick1(ctx);
}

void pick1(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  const int i1 = pair_first(ctx);
  w.result = kBoxedIn;
  if (!pair_cells(ctx, i1)) return;
  if (w.start_x == w.goal_x && w.start_y == w.goal_y) {
    w.result = kSameCell;
    ctx.mput(w.start_x, w.start_y, kObstacle);
    w.meet_x = w.start_x, w.meet_y = w.start_y;
    return;
  }
  if (an_end_enclosed(ctx)) return;
  init_search(ctx);
  // Start from the end nearer the grid edge, or else from the more crowded
  // end; the pair's first pin always stays at the goal end.
  bool exchange = false;
  if (!box7_leaves_grid(ctx, w.start_x, w.start_y)) {
    if (box7_leaves_grid(ctx, w.goal_x, w.goal_y))
      exchange = true;
    else
      exchange = crowd(ctx, w.goal_x, w.goal_y) > crowd(ctx, w.start_x, w.start_y);
  }
  if (exchange) {
    std::swap(w.start_x, w.goal_x);
    std::swap(w.start_y, w.goal_y);
    pinswp(ctx);
  }
  w.vis_xmin = w.vis_xmax = w.start_x;
  w.vis_ymin = w.vis_ymax = w.start_y;
}

void pickt(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  PinList& pin = ctx.pinlst;
  const PinList& sav = ctx.pinsav;
  const int i1 = pair_first(ctx);
  w.result = kBoxedIn;
  if (!pair_cells(ctx, i1)) return;

  // Nearest pin already placed: the pair's first pin unless an earlier one
  // is strictly nearer to the second.
  const int j = i1 + 2;
  const float px = sav.pin(j), py = sav.pin(j + 1);
  int chosen = j - 2;
  float best = dist2(sav.pin(chosen), sav.pin(chosen + 1), px, py);
  for (int k = j - 4; k >= 1; k -= 2) {
    const float d = dist2(sav.pin(k), sav.pin(k + 1), px, py);
    if (d < best) best = d, chosen = k;
  }
  if (chosen != j - 2) {
    const float cx = sav.pin(chosen), cy = sav.pin(chosen + 1);
    const int gx = ctx.cell_x(cx), gy = ctx.cell_y(cy);
    if (!ctx.in_grid(gx, gy)) return report_off_board(ctx, cx, cy);
    w.goal_x = i16(gx), w.goal_y = i16(gy);
    pin.pin(i1) = cx;
    pin.pin(i1 + 1) = cy;
  }

  // A start whose every neighbour is blocked cannot even begin a wave.
  const int ndir = ctx.mode() == 0 ? 8 : 4;
  bool isolated = true;
  for (int d = 1; d <= ndir && isolated; ++d)
    if (ctx.mget(w.start_x + kDirDx[d], w.start_y + kDirDy[d]) != kObstacle) isolated = false;
  if (isolated) return;
  if (an_end_enclosed(ctx)) return;

  if (ctx.run.tree_records != 0) {
    nearpt(ctx);
    if (!ctx.in_grid(w.goal_x, w.goal_y)) return;
  }
  ctx.run.tree_records = i16(ctx.run.tree_records + 1);

  if (w.start_x == w.goal_x && w.start_y == w.goal_y) {
    w.result = kSameCell;
    ctx.mput(w.start_x, w.start_y, kObstacle);
    w.meet_x = w.start_x, w.meet_y = w.start_y;
    return;
  }
  init_search(ctx);
  ctx.mput(w.start_x, w.start_y, kTreeCell);
  ctx.mput(w.goal_x, w.goal_y, kTreeCell);
  RunState& r = ctx.run;
  if (r.tree_ends + 2 <= static_cast<int>(r.tree_end_x.size())) {
    r.tree_end_x[static_cast<std::size_t>(r.tree_ends)] = w.start_x;
    r.tree_end_y[static_cast<std::size_t>(r.tree_ends++)] = w.start_y;
    r.tree_end_x[static_cast<std::size_t>(r.tree_ends)] = w.goal_x;
    r.tree_end_y[static_cast<std::size_t>(r.tree_ends++)] = w.goal_y;
  }
}

void nearpt(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  PinList& pin = ctx.pinlst;
  const SlotBuffer<kTraceSlots>& tb = ctx.search.trbuf;
  const int i1 = pair_first(ctx);
  const float px = pin.pin(i1 + 2), py = pin.pin(i1 + 3);
  float bx = pin.pin(i1), by = pin.pin(i1 + 1);
  float bestd = dist2(bx, by, px, py);

  // Backwards over the net's last records, each ending with its attribute
  // and end pair; a later candidate within 0.001 of the best wins.
  int i = tb.n;
  for (int rec = 0; rec < ctx.run.tree_records && i >= 3; ++rec) {
    i -= 2; // skip the end pair and the attribute pair
    for (; i >= 1 && !tb.at(i).is_end(); --i) {
      const float x = tb.at(i).x(), y = tb.at(i).y();
      const float d = dist2(x, y, px, py);
      if (std::fabs(d - bestd) <= 0.001f || d <= bestd) bx = x, by = y, bestd = d;
    }
  }
  pin.pin(i1) = bx;
  pin.pin(i1 + 1) = by;
  w.goal_x = i16(std::clamp(ctx.cell_x(bx), -32768, 32767));
  w.goal_y = i16(std::clamp(ctx.cell_y(by), -32768, 32767));
}

} // namespace corbeth
