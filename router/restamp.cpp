// Tree restamping.
#include "router/restamp.h"

#include <algorithm>

namespace corbeth {

namespace {

struct Cell {
  int x, y;
};

Cell cell_of_slot(const RouterContext& ctx, const PointSlot& s) {
  return {ctx.cell_x(s.x()), ctx.cell_y(s.y())};
}

// Cells range [a, b] of one axis clipped to 1..n.
bool clip(int& a, int& b, int n) {
  if (a > b) std::swap(a, b);
  a = std::max(a, 1);
  b = std::min(b, n);
  return a <= b;
}

void stamp_segment(RouterContext& ctx, Cell c, Cell q, std::int16_t hcode, std::int16_t vcode) {
  const int mode = ctx.mode();
  if (mode == 0 && c.x != q.x && c.y != q.y) {
    // A diagonal run: only the net's own tree cells in its box change.
    const bool opposite = (q.x - c.x > 0) != (q.y - c.y > 0);
    const std::int16_t code = opposite ? vcode : hcode;
    int x0 = c.x, x1 = q.x, y0 = c.y, y1 = q.y;
    if (!clip(x0, x1, ctx.geo.nx) || !clip(y0, y1, ctx.geo.ny)) return;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (ctx.mget(x, y) == kTreeCell) ctx.mput(x, y, code);
    return;
  }
  // A cell where the tree crosses another net's trace keeps its crossing
  // mark, now with the stamped trace's direction.
  auto stamp = [&](int x, int y, std::int16_t code) {
    const bool crossing = is_crossing_cell(ctx.mget(x, y)) && code != kObstacle;
    ctx.mput(x, y, crossing ? static_cast<std::int16_t>(code - (kTraceBase - kCrossingBase)) : code);
  };
  if (c.x == q.x) {
    int y0 = c.y, y1 = q.y;
    if (c.x >= 1 && c.x <= ctx.geo.nx && clip(y0, y1, ctx.geo.ny))
      for (int y = y0; y <= y1; ++y) stamp(c.x, y, vcode);
  } else if (c.y == q.y) {
    int x0 = c.x, x1 = q.x;
    if (c.y >= 1 && c.y <= ctx.geo.ny && clip(x0, x1, ctx.geo.nx))
      for (int x = x0; x <= x1; ++x) stamp(x, c.y, hcode);
  }
}

} // namespace

void stampn(RouterContext& ctx, std::int16_t hcode, std::int16_t vcode) {
  const SlotBuffer<kTraceSlots>& tb = ctx.search.trbuf;
  int s = 1;
  for (int e = 1; e <= tb.n; ++e) {
    if (!tb.at(e).is_end()) continue;
    const int last = e - 2; // the slot before the attribute pair
    if (last >= s) {
      Cell c = cell_of_slot(ctx, tb.at(s));
      if (tb.at(e).y() >= 0.0f) { // a failure record forms no segment
        for (int i = s + 1; i <= last; ++i) {
          const Cell q = cell_of_slot(ctx, tb.at(i));
          stamp_segment(ctx, c, q, hcode, vcode);
          ctx.mput(c.x, c.y, kObstacle);
          c = q;
        }
      }
      ctx.mput(c.x, c.y, kObstacle);
    }
    s = e + 1;
  }
}

void fixnet(RouterContext& ctx) {
  RunState& r = ctx.run;
  if (r.tree_records != 0) {
    const bool directed = ctx.mode() == 1;
    stampn(ctx, directed ? kTraceH : kObstacle, directed ? kTraceV : kObstacle);
    r.tree_records = 0;
  }
  // A pick's end that no record passes (the wave met the tree elsewhere, or
  // the search failed in mode 1) would keep the tree mark, and the next net's
  // wave would take it for its own tree and join the two nets. Each such end
  // is a pin or a point of this net's traces: an obstacle now.
  for (int k = 0; k < r.tree_ends; ++k) {
    const int x = r.tree_end_x[static_cast<std::size_t>(k)], y = r.tree_end_y[static_cast<std::size_t>(k)];
    if (ctx.in_grid(x, y) && ctx.mget(x, y) == kTreeCell) ctx.mput(x, y, kObstacle);
  }
  r.tree_ends = 0;
}

} // namespace corbeth
