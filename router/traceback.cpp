// Trace-back, failure record and clean-up.
//
// The trace-back first walks the path without touching anything, to learn
// whether the walk is sound and how many points it needs; only a walk that
// fits the trace buffer is then done for real, marking the path cells. So a
// trace that cannot be recorded leaves no cells behind.
#include "router/traceback.h"

#include <algorithm>
#include <cstdlib>

#include "router/diagnostics.h"
#include "router/endfit.h"
#include "router/pick.h"
#include "router/search.h"

namespace corbeth {

namespace {

inline std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

struct Walker {
  RouterContext& ctx;
  bool apply;     // false: count and check only
  bool tree;      // tree mode: every marked cell becomes 0
  int mode;
  int maxdir;
  long budget;    // steps left; a longer walk would be a loop
  int points = 0; // points written (reserved slots not counted)

  bool point(int x, int y) {
    ++points;
    return !apply || ctx.search.trbuf.push(ctx.coord_x(x), ctx.coord_y(y));
  }
  bool reserve_pairs() { return !apply || (ctx.search.trbuf.push(0.0f, 0.0f) && ctx.search.trbuf.push(0.0f, 0.0f)); }
  void mark(int x, int y, int code) {
    if (apply) ctx.mput(x, y, tree ? kTreeCell : i16(code));
  }
  // A straight cell of the path that the wave crossed another net's trace
  // on: it keeps the mark of a crossing of two traces (see kCrossingBase).
  void mark_crossing(int x, int y, int t) {
    if (apply) ctx.mput(x, y, i16(tree ? kCrossingBase : kCrossingBase + t));
  }

  // Follows the direction digits from (cx, cy), reached by d, back to the
  // start cell (sx, sy). False when the walk leaves the grid, meets a digit
  // that is no direction of the mode, or runs longer than any path could.
  bool back_to(int cx, int cy, int d, int sx, int sy) {
    for (;;) {
      if (--budget < 0 || d < 1 || d > maxdir) return false;
      cx -= kDirDx[d];
      cy -= kDirDy[d];
      if (cx == sx && cy == sy) {
        mark(cx, cy, kObstacle);
        return true;
      }
      if (!ctx.in_grid(cx, cy)) return false;
      int v = ctx.mget(cx, cy);
      if (v < 0) {
        v = -v;
        if (apply) ctx.mput(cx, cy, i16(v));
      }
      const int t = v % 10;
      if (t == d && mode == 1 && v >= kCrossOpen && v < kAreaBase) {
        mark_crossing(cx, cy, t);
      } else if (t == d) {
        mark(cx, cy, mode == 1 ? kTraceBase + t : kObstacle);
      } else {
        if (t < 1 || t > maxdir) return false;
        d = t;
        if (!point(cx, cy)) return false;
        mark(cx, cy, kObstacle);
      }
    }
  }
};

void reverse_slots(SlotBuffer<kTraceSlots>& tb, int from, int to) {
  for (; from < to; ++from, --to) std::swap(tb.at(from), tb.at(to));
}

// One walk of the whole trace, from the goal end to the start; see Walker.
bool walk(Walker& wk) {
  RouterContext& ctx = wk.ctx;
  const WaveState& w = ctx.search.wavst;
  SlotBuffer<kTraceSlots>& tb = ctx.search.trbuf;
  const int b = tb.n;
  const bool same = w.result == kSameCell;
  // The pick does not reset the restarted word when both ends share a cell.
  const bool restarted = !same && w.restarted == 1;
  int sx = w.start_x, sy = w.start_y;

  int cx, cy;
  if (same) {
    cx = sx, cy = sy;
  } else if (restarted) {
    cx = w.meet2_x, cy = w.meet2_y;
  } else {
    cx = w.meet_x, cy = w.meet_y;
    wk.mark(cx, cy, kObstacle);
  }
  if (!ctx.in_grid(cx, cy) || !wk.point(cx, cy)) return false;
  if (!same) {
    if (!wk.back_to(cx, cy, ctx.run.arrival_dir, sx, sy)) return false;
  } else if (wk.tree && wk.apply) {
    ctx.mput(w.goal_x, w.goal_y, kTreeCell);
  }
  if (!wk.point(sx, sy)) return false;
  if (!restarted) return wk.reserve_pairs();

  // That was the second search, from the goal end to where it met the first
  // search's front. Turn it round and follow the first search's digits from
  // the meeting cell to the connection's start.
  if (wk.apply) reverse_slots(tb, b + 1, tb.n);
  sx = w.goal_x, sy = w.goal_y;
  cx = w.meet2_x, cy = w.meet2_y;
  wk.mark(cx, cy, kObstacle);
  if (cx != sx || cy != sy) { // met at the start itself: the polyline is complete
    if (!wk.back_to(cx, cy, w.meet2_dir, sx, sy)) return false;
    if (!wk.point(sx, sy)) return false;
  }
  return wk.reserve_pairs();
}

Walker make_walker(RouterContext& ctx, bool apply) {
  const WaveState& w = ctx.search.wavst;
  const long area = std::max(0L, static_cast<long>(w.vis_xmax - w.vis_xmin + 1)) *
                    std::max(0L, static_cast<long>(w.vis_ymax - w.vis_ymin + 1));
  const int mode = ctx.mode();
  return Walker{ctx, apply, ctx.run.tree_flag != 0, mode, mode == 0 ? 8 : 4, 2 * area + 4};
}

// A connection whose trace cannot be recorded fails like a search that found
// nothing: its ends are blocked and it gets a failure record.
void fail_after_search(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  w.result = kBoxedIn;
  if (!(ctx.run.tree_flag && ctx.mode() == 1)) {
    ctx.mput(w.start_x, w.start_y, kObstacle);
    ctx.mput(w.goal_x, w.goal_y, kObstacle);
  }
  if (ctx.run.tree_flag) ctx.run.tree_records = i16(ctx.run.tree_records - 1);
}

} // namespace

bool trback(RouterContext& ctx) {
  SlotBuffer<kTraceSlots>& tb = ctx.search.trbuf;
  const int b = tb.n;
  Walker dry = make_walker(ctx, false);
  if (!walk(dry)) return false;
  if (b + dry.points + 2 + kFitHeadroom > kTraceSlots) return false;
  Walker real = make_walker(ctx, true);
  if (!walk(real)) { // cannot differ from the dry walk; kept as a guard
    for (int i = b + 1; i <= tb.n; ++i) tb.at(i).clear();
    tb.n = i16(b);
    return false;
  }
  WaveState& w = ctx.search.wavst;
  w.restarted = i16(b);
  if (ctx.mode() == 0)
    fitdia(ctx);
  else
    fitort(ctx);
  return true;
}

void trfail(RouterContext& ctx) {
  SlotBuffer<kTraceSlots>& tb = ctx.search.trbuf;
  const int i1 = pair_first(ctx);
  if (tb.n + 4 > kTraceSlots) {
    ctx.say_repeated(" /trfail/ trace buffer full, connection not recorded");
    return;
  }
  const PinList& p = ctx.pinlst;
  tb.push(p.pin(i1), p.pin(i1 + 1));
  tb.push(p.pin(i1 + 2), p.pin(i1 + 3));
  tb.push(0.0f, 0.0f);
  tb.push(kEndX, -static_cast<float>(ctx.search.wavst.result));
  if (ctx.run.tree_flag) ctx.run.tree_records = i16(ctx.run.tree_records + 1);
}

void trfin(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  if (w.result == kRouted || w.result == kSameCell) {
    if (!trback(ctx)) {
      fail_after_search(ctx);
      trfail(ctx);
    }
  } else {
    trfail(ctx);
  }
  diag_connection(ctx);
  wclean(ctx);
}

void wclean(RouterContext& ctx) {
  WaveState& w = ctx.search.wavst;
  const int mode = ctx.mode();
  // The area of a hopeless restarted search keeps a mark of its own, so a
  // later search may pass it but the clean-up of this one is not confused
  // with fresh wave values. The marks stay within the 16-bit range.
  const bool area = w.result == kFrontEmpty && w.restarted == 1;
  const int fill = std::min(30000 + std::max<int>(ctx.run.wave_failures, 1), 32767);

  // Crossed trace cells take back the code they had.
  CrossedCells& cc = ctx.search.crossed;
  for (int k = 0; k < cc.count; ++k) {
    const int v = std::abs(static_cast<int>(ctx.mget(cc.x[k], cc.y[k])));
    if (v >= kCrossOpen && v < 30000) ctx.mput(cc.x[k], cc.y[k], cc.code[k]);
  }
  cc.count = 0;

  const int maxdir = mode == 0 ? 8 : 4;
  // The plain code a cell of the searched area takes back.
  auto plain = [&](int raw) {
    const int v = std::abs(raw);
    if (v >= kCrossOpen && v < 30000) {
      int t = v % 10 + 1;
      if (t > maxdir) t = 1;
      return kTraceBase + t;
    }
    if (v > kWaveBase && v < kCrossOpen) return area ? fill : static_cast<int>(kFree);
    return v;
  };
  auto clean = [&](int x, int y) {
    const int raw = ctx.mget(x, y);
    const int code = plain(raw);
    if (code != raw) ctx.mput(x, y, i16(code));
  };

  TouchedCells& tc = ctx.search.touched;
  if (tc.active && !tc.overflow) {
    // Every other cell of the box already holds a plain code. The listed
    // cells lie in the grid, and the search has written their tiles.
    for (int k = 0; k < tc.count; ++k) {
      const std::uint32_t c = tc.cell[static_cast<std::size_t>(k)];
      std::int16_t* cell =
          ctx.cell_ptr(static_cast<std::int16_t>(c >> 16), static_cast<std::int16_t>(c & 0xffffu), true);
      *cell = i16(plain(*cell));
    }
  } else {
    const int x0 = std::max<int>(w.vis_xmin, 1), x1 = std::min<int>(w.vis_xmax, ctx.geo.nx);
    const int y0 = std::max<int>(w.vis_ymin, 1), y1 = std::min<int>(w.vis_ymax, ctx.geo.ny);
    for (int band = x0; band <= x1; band += 620) {
      const int band_end = std::min(band + 619, x1);
      for (int y = y0; y <= y1; ++y)
        for (int x = band; x <= band_end; ++x) clean(x, y);
    }
  }
  tc.active = false;
  tc.overflow = false;
  tc.count = 0;
}

void pinset(RouterContext& ctx, int index, float value) { ctx.pinlst.pin(index) = value; }

float pinget(const RouterContext& ctx, int index) { return ctx.pinlst.pin(index); }

void pinswp(RouterContext& ctx) {
  PinList& p = ctx.pinlst;
  const int i1 = pair_first(ctx);
  std::swap(p.pin(i1), p.pin(i1 + 2));
  std::swap(p.pin(i1 + 1), p.pin(i1 + 3));
}

} // namespace corbeth
