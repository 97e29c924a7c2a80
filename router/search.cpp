// The wave search. Every reached cell holds base * 10000 + LF, LF = 10 * cost
// + d, so the cell itself records both its cost and the direction it was
// reached from; the trace-back follows those digits. The open list is an
// unsorted array; the cheapest entry is remembered as the list best, and the
// cheapest cell found during the current expansion waits outside the list as
// the hot entry. Ties are broken exactly as below, because they decide which
// of several equal paths is laid.
#include "router/search.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/sys/sys.h"
#include "router/pick.h"
#include "router/traceback.h"

namespace corbeth {

namespace {

constexpr int kOrder8[8] = {1, 5, 2, 6, 3, 7, 4, 8};
constexpr int kOrder4[4] = {1, 2, 3, 4};

// Result of one insertion into the open structures.
enum class Ins { Ok, Full };

inline std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

inline bool is_wave_value(int v) { return v > kWaveBase && v < 30000 && v != kCrossOpen; }

int manhattan(int ax, int ay, int bx, int by) { return std::abs(ax - bx) + std::abs(ay - by); }

// Appends (LF, x, y); Full when the list would pass mxopen words.
Ins append(RouterContext& ctx, int lf, int x, int y) {
  OpenList& o = ctx.search.opnlst;
  if (!o.append(lf, x, y)) return Ins::Full;
  SearchStats& s = ctx.search.stats;
  s.peak_open = std::max<std::int32_t>(s.peak_open, o.entries());
  return Ins::Ok;
}

// Insertion of a newly valued cell. first_ring: ties with the hot entry go to
// the hot entry; in the cost step they go to the list.
[[gnu::always_inline]] inline Ins insert(RouterContext& ctx, int lf, int x, int y, bool first_ring) {
  OpenList& o = ctx.search.opnlst;
  const int c = lf / 10, hot = o.hot_v / 10;
  if (first_ring ? c <= hot : c < hot) {
    if (o.hot_v == kEmptyEntry) {
      o.hot_v = i16(lf), o.hot_x = i16(x), o.hot_y = i16(y);
      return Ins::Ok;
    }
    // The hot entry always moves into the list; it becomes the list best only
    // when it is cheaper than the present one.
    if (hot < o.best_v / 10) o.best_v = o.hot_v, o.best_x = o.hot_x, o.best_y = o.hot_y;
    if (append(ctx, o.hot_v, o.hot_x, o.hot_y) == Ins::Full) return Ins::Full;
    o.hot_v = i16(lf), o.hot_x = i16(x), o.hot_y = i16(y);
    return Ins::Ok;
  }
  if (c <= o.best_v / 10) o.best_v = i16(lf), o.best_x = i16(x), o.best_y = i16(y);
  return append(ctx, lf, x, y);
}

// The earliest of the cheapest entries becomes the list best; an empty list
// leaves the best empty with its last coordinates.
[[gnu::always_inline]] inline void rescan_best(OpenList& o) {
  o.best_v = kEmptyEntry;
  int lf, x, y;
  if (o.cheapest(lf, x, y)) o.best_v = i16(lf), o.best_x = i16(x), o.best_y = i16(y);
}

void report_lf(RouterContext& ctx, int lf) {
  ctx.say_repeated("/G2  FUM/ ********  LF.GE.9990   = " + std::to_string(lf));
}

// Counts the connection just refused by the ceiling (once per run) and keeps
// the longest; report_reach says it all at the end of the run.
void report_beyond_reach(RouterContext& ctx) {
  const int i1 = pair_first(ctx);
  const PinList& p = ctx.pinlst;
  const WaveState& w = ctx.search.wavst;
  auto f2 = [](float v) { return psys::format_fixed(v, 0, 2); };
  std::string text = "net " + std::to_string(ctx.run.net_to_route) + ", from (" + f2(p.pin(i1)) + ", " +
                     f2(p.pin(i1 + 1)) + ") to (" + f2(p.pin(i1 + 2)) + ", " + f2(p.pin(i1 + 3)) + ")";
  RouterContext::BeyondReach& b = ctx.beyond;
  if (!b.seen.insert(text).second) return;
  const int span = manhattan(w.start_x, w.start_y, w.goal_x, w.goal_y);
  if (span > b.longest) {
    b.longest = span;
    b.longest_text = std::move(text);
  }
}

// Wave value of a cell that the cost terms give; a negative cost (possible
// only with negative task weights) is taken as 0 so that no wave value can
// fall into the range of the trace codes.
int wave_lf(int cost, int d) { return 10 * std::max(cost, 0) + d; }

// The task's cost terms, read once per search rather than at every step.
// When the distance weight and the step cost are whole numbers of modest
// size, every partial sum of an orthogonal (or straight-on) step's cost is a
// whole number below 2^24, which single precision holds exactly: the sum in
// integers is then the same number, without the float chain.
// With |p3| <= 100 and |p4| <= 10^5 no partial sum passes 1.6 * 10^7 (the
// Manhattan distance and the heuristic stay below 65536 cells, bend and band
// costs below 10^6 each).
bool whole_within(float v, float limit) {
  return v >= -limit && v <= limit && v == static_cast<float>(static_cast<int>(v));
}

struct CostTerms {
  float p3, p4;
  int bend, band;
  bool whole;   // p3 and p4 whole and small: see above
  int p3i, p4i; // their values when whole
  explicit CostTerms(const RouteParams& p)
      : p3(p(3)), p4(p(4)), bend(trunc_real(p(5))), band(trunc_real(p(6))),
        whole(whole_within(p3, 100.0f) && whole_within(p4, 1.0e5f)),
        p3i(whole ? static_cast<int>(p3) : 0), p4i(whole ? static_cast<int>(p4) : 0) {}
};

// What the expansion loop reads on every neighbour, held in locals: the grid
// and the search state are 16-bit words like the cells, so the compiler
// would reload them after every cell it writes. Cells are read and written
// in place in the tile that the last access went to (the whole grid when it
// is one tile); an access outside it goes through the paging accessor, which
// may bring another tile in. Only the view touches the grid while it is in
// use. Single: the grid is known to be one tile, so an access is an index
// and no more; a cell's address then stays good for the whole search.
template <bool Single>
struct ViewT {
  bool single = false;          // the grid is one tile
  std::int16_t* tile = nullptr; // cells of the current tile, row by row
  int tx0 = 0, ty0 = 0;         // its origin
  std::int16_t* alt = nullptr;  // the tile current before it, when still held
  int ax0 = 0, ay0 = 0;
  unsigned tw = 0, th = 0;      // its size
  int nx = 0, ny = 0;
  int bx0 = 0, bx1 = 0, by0 = 0, by1 = 0; // search box
  int gx = 0, gy = 0;                     // goal
  int vx0 = 1, vy0 = 1, vx1 = 0, vy1 = 0; // visited box

  explicit ViewT(RouterContext& ctx) {
    const WaveState& w = ctx.search.wavst;
    tw = static_cast<unsigned>(ctx.win.tile_x), th = static_cast<unsigned>(ctx.win.tile_y);
    if (ctx.win.single) {
      single = true;
      tile = ctx.win.cells.data();
      ctx.win.dirty = true;
    }
    nx = ctx.geo.nx, ny = ctx.geo.ny;
    bx0 = w.box_xmin, bx1 = w.box_xmax, by0 = w.box_ymin, by1 = w.box_ymax;
    gx = w.goal_x, gy = w.goal_y;
    vx0 = w.vis_xmin, vx1 = w.vis_xmax, vy0 = w.vis_ymin, vy1 = w.vis_ymax;
  }
  // The visited box back into the search state.
  void store(WaveState& w) const {
    w.vis_xmin = i16(vx0), w.vis_xmax = i16(vx1), w.vis_ymin = i16(vy0), w.vis_ymax = i16(vy1);
  }
  // Cell (x, y) of the grid (never outside it). Without Single the address
  // holds only until the next access, which may page another tile in.
  std::int16_t* at(RouterContext& ctx, int x, int y) {
    if (Single || single) return &tile[static_cast<std::size_t>(y - 1) * tw + static_cast<std::size_t>(x - 1)];
    unsigned a = static_cast<unsigned>(x - tx0 - 1), b = static_cast<unsigned>(y - ty0 - 1);
    if (tile && a < tw && b < th) return &tile[static_cast<std::size_t>(b) * tw + a];
    a = static_cast<unsigned>(x - ax0 - 1), b = static_cast<unsigned>(y - ay0 - 1);
    if (alt && a < tw && b < th) return &alt[static_cast<std::size_t>(b) * tw + a];
    return paged(ctx, x, y);
  }
  // Outside the two tiles a paged grid reaches without paging (the current
  // one and the one before it). Both are marked written: the search writes
  // most cells it reads, and a tile written back unchanged costs only time.
  [[gnu::noinline]] std::int16_t* paged(RouterContext& ctx, int x, int y) {
    std::int16_t* c = ctx.cell_ptr(x, y, true);
    GridWindow& w = ctx.win;
    tile = w.cells.data();
    tx0 = w.ix0, ty0 = w.iy0;
    w.dirty = true;
    alt = w.alt_cells;
    ax0 = w.alt_ix0, ay0 = w.alt_iy0;
    if (w.alt_dirty) *w.alt_dirty = true;
    return c;
  }
  int get(RouterContext& ctx, int x, int y) { return *at(ctx, x, y); }
  void put(RouterContext& ctx, int x, int y, int code) { *at(ctx, x, y) = i16(code); }
  void extend_visited(int x, int y) {
    if (vx0 > vx1) { // empty box
      vx0 = vx1 = x;
      vy0 = vy1 = y;
      return;
    }
    vx0 = std::min(vx0, x), vx1 = std::max(vx1, x);
    vy0 = std::min(vy0, y), vy1 = std::max(vy1, y);
  }
};
using View = ViewT<false>;

// Cost step of neighbour (x, y) entered by d from the cell being expanded,
// which was reached by `arrival`; `cell` is its place in the grid and `v` its
// code, both as the admissibility test left them.
template <class V>
[[gnu::always_inline]] inline Ins fum(RouterContext& ctx, const V& view, const CostTerms& k, std::int16_t* cell,
                                      int v, int x, int y, int d, int arrival, int g, int h) {
  int bend = 0, band = 0, base = 1;
  if (v == kCrossOpen) {
    base = 2;
    band = k.band;
  }
  if (d != arrival) bend = k.bend;
  const bool diagonal_turn = d >= 5 && d != arrival;
  const int dist = manhattan(view.gx, view.gy, x, y);
  int cost;
  if (k.whole && !diagonal_turn) {
    // Exact in single precision (see CostTerms), so the same number.
    const long r = static_cast<long>(k.p3i) * dist + g + k.p4i - h + bend + band;
    cost = r >= 1000000 ? 1000000 : (r <= -1000000 ? -1000000 : static_cast<int>(r));
  } else {
    const float f = diagonal_turn ? 1.414f : 1.0f;
    float r = k.p3 * f;
    r = r * static_cast<float>(dist);
    r = r + static_cast<float>(g);
    r = r + k.p4;
    r = r - static_cast<float>(h);
    // Adding a zero changes no sum (a -0 becomes +0, which truncates alike).
    if (bend != 0) r = r + static_cast<float>(bend);
    if (band != 0) r = r + static_cast<float>(band);
    cost = trunc_real(r);
  }
  const int lf = wave_lf(cost, d);
  if (lf >= mxlf) {
    report_lf(ctx, lf);
    return Ins::Ok;
  }
  const int old = v - base * 10000;
  // lf / 10 is the cost itself (a direction digit is below 10).
  if (!(old == 0 || std::max(cost, 0) < old / 10)) return Ins::Ok;
  // Only a cell that already holds a value can have an entry to replace; the
  // list is looked up only now that the value is known to be stored.
  if (old != 0) {
    OpenList& o = ctx.search.opnlst;
    if (const int entry = o.find(x, y)) {
      o.remove(entry);
      rescan_best(o);
    }
  } else {
    ctx.search.touched.add(x, y);
  }
  *cell = i16(base * 10000 + lf);
  ++ctx.search.stats.cells_reached;
  return insert(ctx, lf, x, y, false);
}

enum class Ring { Goal, Full, Done };

// The cells around the start.
Ring first_ring(RouterContext& ctx) {
  const RouteParams& p = ctx.rtprm;
  WaveState& w = ctx.search.wavst;
  const bool eight = ctx.mode() == 0;
  const int n = eight ? 8 : 4;
  int over_ceiling[8];
  int refused = 0;
  for (int k = 0; k < n; ++k) {
    const int d = eight ? kOrder8[k] : kOrder4[k];
    const int x = w.start_x + kDirDx[d], y = w.start_y + kDirDy[d];
    ctx.run.arrival_dir = i16(d);
    const int a = wvtest(ctx, x, y, d, true);
    if (a == kRefused) continue;
    if (a == kGoal) return Ring::Goal;
    const int v = ctx.mget(x, y);
    const int base = v == kCrossOpen ? 2 : 1;
    const int band = base == 2 ? trunc_real(p(6)) : 0;
    float r = p(3) * static_cast<float>(manhattan(w.goal_x, w.goal_y, x, y));
    r = r + p(4);
    r = r + static_cast<float>(band);
    const int lf = wave_lf(trunc_real(r), d);
    if (lf >= mxlf) {
      over_ceiling[refused++] = lf;
      continue;
    }
    ctx.mput(x, y, i16(base * 10000 + lf));
    ctx.search.touched.add(x, y);
    ++ctx.search.stats.cells_reached;
    if (insert(ctx, lf, x, y, true) == Ins::Full) return Ring::Full;
  }
  // Nothing could be entered, and the cost ceiling refused some of it: this
  // connection is beyond the wave's reach on every pass. It is counted, and
  // one line at the end of the run says how many and the longest; otherwise
  // each refused value is reported as the cost step reports it.
  if (ctx.search.opnlst.hot_v == kEmptyEntry && refused > 0 && !w.restarted) {
    report_beyond_reach(ctx);
  } else {
    for (int k = 0; k < refused; ++k) report_lf(ctx, over_ceiling[k]);
  }
  return Ring::Done;
}

// Negates a cell of the first search's front so the second search meets it.
// Only cells that hold a wave value of this search are touched: the last
// coordinates of an empty entry may name a cell of an earlier search.
void negate_front_cell(RouterContext& ctx, int x, int y) {
  if (!ctx.in_grid(x, y)) return;
  const int v = ctx.mget(x, y);
  if (is_wave_value(v)) ctx.mput(x, y, i16(-v));
}

void restart(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  OpenList& o = ctx.search.opnlst;
  o.hot_v = kEmptyEntry;
  o.best_v = kEmptyEntry;
  w.restarted = 1;
  std::swap(w.start_x, w.goal_x);
  std::swap(w.start_y, w.goal_y);
  negate_front_cell(ctx, o.hot_x, o.hot_y);
  negate_front_cell(ctx, o.best_x, o.best_y);
  o.each([&](int x, int y) { negate_front_cell(ctx, x, y); });
  o.clear();
}

void fail(RouterContext& ctx, std::int16_t code) {
  WaveState& w = ctx.search.wavst;
  w.result = code;
  if (!(ctx.run.tree_flag && ctx.mode() == 1)) {
    ctx.mput(w.start_x, w.start_y, kObstacle);
    ctx.mput(w.goal_x, w.goal_y, kObstacle);
  }
  if (ctx.run.tree_flag) ctx.run.tree_records = i16(ctx.run.tree_records - 1);
}

} // namespace

void opnmin(RouterContext& ctx, int mode) {
  OpenList& o = ctx.search.opnlst;
  WaveState& w = ctx.search.wavst;
  if (mode != 1) return rescan_best(o);
  if (w.in_list == 0) return;
  o.remove(w.list_pos);
  w.in_list = 0;
  w.list_pos = 0;
}

namespace {

// Whether a move by d may cross the trace cell (x, y) that this search
// opened for crossing (the scheme mode's): the axis of the move must differ
// from the trace's, as for a trace cell not yet crossed. The trace's own
// code is the one kept when the cell was opened (every opened cell is
// listed).
[[gnu::noinline, gnu::cold]] bool crossing_allowed(const CrossedCells& cc, int x, int y, int d) {
  for (int k = cc.count - 1; k >= 0; --k) {
    if (cc.x[k] != x || cc.y[k] != y) continue;
    const int t = cc.code[k] % 10;
    return t <= 4 && kDirAxis[d] != kDirAxis[t];
  }
  return false;
}

// The admissibility test with the search's mode given: the expansion loop
// runs it for every neighbour of every cell it expands. `arrival` is the
// direction that reached the cell being expanded (in the first ring, d).
// `seen`: the 3 x 3 cells around the expanded cell lie in the visited box
// (and so in the grid), so neither test nor widening can change anything;
// `boxed`: they lie in the search box. An admissible cell comes back with
// its place in the grid (`cell`) and its code after the test (`value`).
template <int Mode, class V>
[[gnu::always_inline]] inline int wave_test(RouterContext& ctx, V& view, int x, int y, int d, int arrival,
                                            std::int16_t*& cell, int& value, bool seen = false,
                                            bool boxed = false) {
  WaveState& w = ctx.search.wavst;
  if (!seen) {
    if (x < 1 || y < 1 || x > view.nx || y > view.ny) return kRefused;
    view.extend_visited(x, y);
  }
  if (!boxed && (x < view.bx0 || x > view.bx1 || y < view.by0 || y > view.by1)) return kRefused;
  // The corners first: on a paged grid the address of n holds only until
  // the next access.
  bool corner_blocked = false;
  if (Mode == 0 && d >= 5) {
    // The two cells that a diagonal move passes at its corner: both share a
    // row or a column with the cell it comes from, so both lie in the grid.
    const int sx = -kDirDx[d], sy = -kDirDy[d];
    corner_blocked = view.get(ctx, x + sx, y) == kObstacle || view.get(ctx, x, y + sy) == kObstacle;
  }
  cell = view.at(ctx, x, y);
  const int v = *cell;
  if (corner_blocked) return kRefused;
  // Most cells are free or hold a wave value (10000..19999): of the tests
  // below only the goal cell and mode 1's refusal of reached cells apply.
  if (static_cast<unsigned>(v - kFree) < 10000u && !(x == view.gx && y == view.gy)) {
    if (Mode == 1 && v != kFree) return kRefused;
    value = v;
    return kAdmissible;
  }
  const bool tree_goal = v == kTreeCell && (Mode != 0 || d == arrival);
  if (tree_goal || v < 0 || (x == view.gx && y == view.gy)) {
    // A trace cell that the first half crossed is met only across its
    // trace: met along it, the two halves would join along another net's
    // trace. Only the scheme mode opens trace cells for crossing.
    if (Mode == 1 && v < -kCrossOpen && !crossing_allowed(ctx.search.crossed, x, y, d)) return kRefused;
    if (!w.restarted) {
      w.meet_x = i16(x), w.meet_y = i16(y);
    } else {
      w.meet2_x = i16(x), w.meet2_y = i16(y);
      w.meet2_dir = i16(std::abs(v) % 10);
    }
    return kGoal;
  }
  if (v == kObstacle) return kRefused;
  if (Mode == 1 && is_crossing_cell(v)) {
    ++ctx.search.stats.crossings_refused;
    return kRefused;
  }
  if (Mode == 1 && v > kWaveBase && v < 30000) return kRefused;
  if (v > kCrossOpen && v < 30000) return kRefused;
  value = v;
  if (v > 30000) *cell = kFree, value = kFree;
  if (v >= 9991 && v <= 9998) {
    const int t = v % 10;
    const bool axes_counted = Mode == 0 || t <= 4;
    if (!axes_counted || kDirAxis[d] == kDirAxis[t]) return kRefused;
    CrossedCells& cc = ctx.search.crossed;
    if (cc.count >= CrossedCells::kMax) return kRefused; // cannot be restored later
    cc.x[cc.count] = i16(x);
    cc.y[cc.count] = i16(y);
    cc.code[cc.count] = i16(v);
    ++cc.count;
    *cell = kCrossOpen, value = kCrossOpen;
    return kAdmissible;
  }
  // A cell already reached is looked up in the open list only when the cost
  // step is about to give it a new value (see fum).
  return kAdmissible;
}

template <int Mode>
int wave_test_once(RouterContext& ctx, int x, int y, int d, int arrival) {
  View view(ctx);
  std::int16_t* cell = nullptr;
  int value = 0;
  const int a = wave_test<Mode>(ctx, view, x, y, d, arrival, cell, value);
  view.store(ctx.search.wavst);
  return a;
}

} // namespace

int wvtest(RouterContext& ctx, int x, int y, int d, bool first_ring) {
  WaveState& w = ctx.search.wavst;
  w.in_list = 0;
  w.list_pos = 0;
  const int arrival = first_ring ? d : ctx.run.arrival_dir;
  switch (ctx.mode()) {
  case 0: return wave_test_once<0>(ctx, x, y, d, arrival);
  case 1: return wave_test_once<1>(ctx, x, y, d, arrival);
  default: return wave_test_once<2>(ctx, x, y, d, arrival);
  }
}

namespace {

// How the step loop of one search (from the start, or after a restart from
// the goal) ended.
enum class Steps { Goal, Restart, Failed };

// The step loop, with the mode and the single-tile grid known at compile
// time: the directions, the diagonal corner test and the mode-1 refusal
// cost no branch per neighbour, and on a one-tile grid a cell is an index.
template <int Mode, bool Single>
Steps step_loop(RouterContext& ctx, const CostTerms& terms) {
  WaveState& w = ctx.search.wavst;
  OpenList& o = ctx.search.opnlst;
  ViewT<Single> view(ctx); // after the ring: its cells widened the visited box
  for (;;) {
    w.steps = i16(w.steps + 1);
    ctx.search.stats.expansions = w.steps;
    if (w.steps >= kRestartAt) {
      if (w.steps >= mxopen) {
        view.store(w);
        fail(ctx, kBudgetSpent);
        return Steps::Failed;
      }
      if (!ctx.run.tree_flag && !w.restarted) {
        view.store(w);
        restart(ctx);
        return Steps::Restart;
      }
    }
    // The current cell: the hot entry unless the list holds a cheaper one.
    int cx, cy;
    bool from_list = false;
    if (o.hot_v / 10 <= o.best_v / 10) {
      if (o.hot_v == kEmptyEntry) { // nothing left anywhere
        view.store(w);
        ctx.run.wave_failures = i16(std::min(ctx.run.wave_failures + 1, 32767));
        fail(ctx, kFrontEmpty);
        return Steps::Failed;
      }
      cx = o.hot_x, cy = o.hot_y;
    } else {
      cx = o.best_x, cy = o.best_y;
      from_list = true;
      if (o.hot_v != kEmptyEntry && append(ctx, o.hot_v, o.hot_x, o.hot_y) == Ins::Full) {
        view.store(w);
        fail(ctx, kBoxedIn);
        return Steps::Failed;
      }
    }
    const int v = view.get(ctx, cx, cy); // an entry's cell: in the grid
    const int arrival = std::abs(v) % 10;
    ctx.run.arrival_dir = i16(arrival);
    const int g = (std::abs(v) % 10000) / 10;
    const int h = trunc_real(terms.p3 * static_cast<float>(manhattan(view.gx, view.gy, cx, cy)));
    o.hot_v = kEmptyEntry;
    // Every neighbour lies within one cell of the expanded one.
    const bool seen = cx - 1 >= view.vx0 && cx + 1 <= view.vx1 && cy - 1 >= view.vy0 && cy + 1 <= view.vy1;
    const bool boxed = cx - 1 >= view.bx0 && cx + 1 <= view.bx1 && cy - 1 >= view.by0 && cy + 1 <= view.by1;
    const int skip = kDirOpposite[arrival];

    // One neighbour, its direction a constant: the directions are unrolled.
    // Answers true when the search has ended.
    Steps end = Steps::Goal;
    auto neighbour = [&]<int D>() __attribute__((always_inline)) -> bool {
      if (D == skip) return false;
      const int nx = cx + kDirDx[D], ny = cy + kDirDy[D];
      std::int16_t* cell = nullptr;
      int value = 0;
      const int a = wave_test<Mode>(ctx, view, nx, ny, D, arrival, cell, value, seen, boxed);
      if (a == kRefused) return false;
      if (a == kGoal) {
        view.store(w);
        ctx.run.arrival_dir = i16(D);
        return true;
      }
      if (fum(ctx, view, terms, cell, value, nx, ny, D, arrival, g, h) == Ins::Full) {
        view.store(w);
        fail(ctx, kBoxedIn);
        end = Steps::Failed;
        return true;
      }
      return false;
    };
    // The expansion order of the mode.
    bool ended;
    if constexpr (Mode == 0)
      ended = neighbour.template operator()<1>() || neighbour.template operator()<5>() ||
              neighbour.template operator()<2>() || neighbour.template operator()<6>() ||
              neighbour.template operator()<3>() || neighbour.template operator()<7>() ||
              neighbour.template operator()<4>() || neighbour.template operator()<8>();
    else
      ended = neighbour.template operator()<1>() || neighbour.template operator()<2>() ||
              neighbour.template operator()<3>() || neighbour.template operator()<4>();
    if (ended) return end;

    if (o.hot_v == kEmptyEntry && o.best_v == kEmptyEntry && o.empty()) {
      view.store(w);
      ctx.run.wave_failures = i16(std::min(ctx.run.wave_failures + 1, 32767));
      fail(ctx, kFrontEmpty);
      return Steps::Failed;
    }
    if (const int entry = o.find(cx, cy)) {
      // A removed entry that was the list best leaves the best stale when
      // the cell came from the hot entry: rescan then as well.
      const bool was_best = o.best_x == cx && o.best_y == cy;
      o.remove(entry);
      if (from_list || was_best) rescan_best(o);
    }
  }
}

template <int Mode>
Steps step_loop(RouterContext& ctx, const CostTerms& terms) {
  return ctx.win.single ? step_loop<Mode, true>(ctx, terms) : step_loop<Mode, false>(ctx, terms);
}

} // namespace

void wavrun(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  OpenList& o = ctx.search.opnlst;
  const CostTerms terms(ctx.rtprm);
  const int mode = ctx.mode();

  o.clear();
  ctx.search.crossed.count = 0;
  const int m = ctx.mrgn;
  auto clamp16 = [](int v) { return i16(std::clamp(v, -32768, 32767)); };
  w.box_xmin = clamp16(std::min(w.start_x, w.goal_x) - m);
  w.box_xmax = clamp16(std::max(w.start_x, w.goal_x) + m);
  w.box_ymin = clamp16(std::min(w.start_y, w.goal_y) - m);
  w.box_ymax = clamp16(std::max(w.start_y, w.goal_y) + m);

  for (;;) { // once, or twice after a restart
    const Ring ring = first_ring(ctx);
    if (ring == Ring::Goal) return;
    if (ring == Ring::Full || o.hot_v == kEmptyEntry) return fail(ctx, kBoxedIn);
    const Steps end = mode == 0   ? step_loop<0>(ctx, terms)
                      : mode == 1 ? step_loop<1>(ctx, terms)
                                  : step_loop<2>(ctx, terms);
    if (end != Steps::Restart) return;
  }
}

int wave_reach(const RouteParams& p) {
  // A neighbour one cell nearer the goal costs INT(p3 * (span - 1) + p4),
  // computed as the first ring computes it; the cost grows with the span.
  auto fits = [&](int span) {
    float r = p(3) * static_cast<float>(span - 1);
    r = r + p(4);
    return wave_lf(trunc_real(r), 8) < mxlf;
  };
  if (!fits(1)) return 0;
  if (fits(65535)) return -1;
  int lo = 1, hi = 65535; // fits(lo), !fits(hi)
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

void report_reach(RouterContext& ctx) {
  const RouterContext::BeyondReach& b = ctx.beyond;
  if (b.seen.empty()) return;
  auto f2 = [](float v) { return psys::format_fixed(v, 0, 2); };
  const int reach = wave_reach(ctx.rtprm);
  const std::size_t n = b.seen.size();
  std::string text = std::to_string(n) + (n == 1 ? " connection lies" : " connections lie") +
                     " beyond the wave's reach and cannot start; the longest spans " + std::to_string(b.longest) +
                     " cells (" + b.longest_text + "). With distance weight " + f2(ctx.rtprm(3)) + " and step cost " +
                     f2(ctx.rtprm(4));
  if (reach > 0)
    text += " a connection can start up to about " + std::to_string(reach) + " cells (|dx| + |dy|)";
  else
    text += " no connection can start";
  text += "; a smaller distance weight or a coarser cell step reaches further (README: \"Reach of the wave\").";
  ctx.say(text);
}

void route_connection(RouterContext& ctx) {
  pickpr(ctx);
  if (ctx.search.wavst.result == kRouted) wavrun(ctx);
  trfin(ctx);
}

} // namespace corbeth
