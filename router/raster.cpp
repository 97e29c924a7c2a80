// Grid build: every cell free, then every item of the board drawing turned
// into obstacle cells.
#include <algorithm>
#include <cmath>

#include "platform/sys/sys.h"
#include "router/run.h"

namespace corbeth {

namespace {

// Builds the grid that the search runs on. grdbld sizes it, frees its cells, then reads the
// drawing record by record and hands each to rasbrd, which splits it into items and picks a
// drawing routine by the item's kind. Lines and curves go through Outline, which clips each
// segment in board units with clipsg before rasln marks its cells; point items mark cells
// directly. The chord count sits in the context and adds up over the whole drawing, so grdbld
// resets it before the first item. opage only reads a drawing through, and closes the pass files
// before it stops on a fault.
constexpr float kRad = 57.29578f;
constexpr float kChord = 0.15707964f; // 9 degrees
constexpr float kEllipseStep = 0.1570796f;
constexpr float kFullTurn = 6.283184f;
constexpr float kOneTurn = 360.0f / kRad; // the span of a full circle
// A curve item never needs more chords than one turn takes; a guard for the
// loops below.
constexpr long kMaxCurvePoints = 64;

// Draws the outline point by point: each new point is joined to the last.
// Curve chords are counted against the drawing's limit.
struct Outline {
  RouterContext& ctx;
  // Polylines set this to false, so their segments do not use up the chord limit.
  bool curve = true;
  bool have = false;
  float px = 0.0f, py = 0.0f;
  void add(float x, float y) {
    if (have) {
      if (curve && ++ctx.curve_chords > ctx.max_curve_chords)
        ctx.stop("The board drawing " + ctx.board_drawing + " needs more than " +
                     std::to_string(ctx.max_curve_chords) +
                     " curve chords in all; it is probably damaged.",
                 2);
      // clipsg moves the ends it is given, so it works on copies. The next segment must start from
      // the true point, not from where this one was cut at the board edge.
      float x1 = px, y1 = py, x2 = x, y2 = y;
      if (clipsg(ctx, x1, y1, x2, y2))
        rasln(ctx, ctx.cell_x(x1), ctx.cell_y(y1), ctx.cell_x(x2), ctx.cell_y(y2));
    }
    px = x;
    py = y;
    have = true;
  }
};

// Converting a float outside the int range is undefined, and NaN fails both comparisons, so such
// values become INT32_MIN, a kind rasbrd draws nothing for. Fractions are cut: 14.9 gives 14.
int int_of(float v) {
  if (!(v > -2.0e9f && v < 2.0e9f)) return INT32_MIN;
  return static_cast<int>(v);
}

// A single point draws nothing, as Outline needs two. Closing a two-point line would only retrace
// it.
void raspl(RouterContext& ctx, const PointSlot* p, int n, bool closed) {
  Outline o{ctx, false};
  for (int i = 0; i < n; ++i) o.add(p[i].x(), p[i].y());
  if (closed && n > 2) o.add(p[0].x(), p[0].y());
}

// Circles (kind 1) and circular arcs (kind 2): O + U cos t + V sin t.
void rassh1(RouterContext& ctx, const PointSlot* p, int n, int kind) {
  // The last three slots are U, V and the centre O; an arc has its start and end angles, in
  // degrees, in the slot before them.
  if (n < 3 || (kind == 2 && n < 4)) return;
  float ux = p[n - 3].x(), uy = p[n - 3].y();
  float vx = p[n - 2].x(), vy = p[n - 2].y();
  float ox = p[n - 1].x(), oy = p[n - 1].y();
  float t0 = 0.0f, t1 = 360.0f / kRad;
  if (kind == 2) {
    t0 = p[n - 4].x() / kRad;
    t1 = p[n - 4].y() / kRad;
  }
  float span = t1 - t0;
  // A sweep of more than one turn covers no cell that one turn misses.
  if (span > kOneTurn) span = kOneTurn;
  float q = span / kChord;
  // Written as a negated range so that a NaN sweep is refused too, before the cast below.
  if (!(q > -1.0f && q < static_cast<float>(kMaxCurvePoints))) return;
  // Rounds up so that no chord spans more than about 9 degrees: a 50 degree arc gives q = 5.56, so
  // 6 chords of 8.33 degrees.
  int m = static_cast<int>(q) + 1;
  if (m < 1) return;
  float h = span / static_cast<float>(m);
  // Starts one step early because the loop turns before it draws; k = 0 then lands on t0 and k = m
  // on t1.
  float c = std::cos(t0 - h), s = std::sin(t0 - h);
  float ch = std::cos(h), sh = std::sin(h);
  Outline o{ctx};
  for (int k = 0; k <= m; ++k) {
    // Turns (c, s) by h with the angle sum formulas, so no sine or cosine is computed per point.
    // The new cosine waits in nc because ns still needs the old c.
    float a = ch * c;
    float b = sh * s;
    float nc = a - b;
    float d = c * sh;
    float e = ch * s;
    float ns = d + e;
    c = nc;
    s = ns;
    float x1 = ux * c;
    float x2 = vx * s;
    float y1 = uy * c;
    float y2 = vy * s;
    float xs = x1 + x2;
    float ys = y1 + y2;
    o.add(ox + xs, oy + ys);
  }
}

// Ellipses (kind 6) and elliptic arcs (kind 16).
void rassh2(RouterContext& ctx, const PointSlot* p, int n, int kind) {
  // Slots in order: a and s, c and b, the centre, and for arcs the two angles in degrees. The
  // points lie on an ellipse with semi-axes a and b, turned by the angle whose cosine is c and
  // sine is s.
  if (n < 3 || (kind == 16 && n < 4)) return;
  float a = p[0].x(), s = p[0].y();
  float c = p[1].x(), b = p[1].y();
  float xc = p[2].x(), yc = p[2].y();
  float t0 = 0.0f, t1 = 360.0f / kRad;
  if (kind == 16) {
    t0 = p[3].x() / kRad;
    t1 = p[3].y() / kRad;
  }
  // An arc from 350 to 10 degrees becomes 350 to 370 and so passes through 0.
  if (t1 < t0) t1 = t1 + kFullTurn;
  if (!std::isfinite(t0) || !std::isfinite(t1)) return;
  if (t1 - t0 > kOneTurn) t1 = t0 + kOneTurn;
  Outline o{ctx};
  auto point = [&](float t) {
    float ct = std::cos(t), st = std::sin(t);
    float ca = c * a;
    float sb = s * b;
    float sa = s * a;
    float cb = c * b;
    float x1 = ca * ct;
    float x2 = sb * st;
    float y1 = sa * ct;
    float y2 = cb * st;
    float x = x1 - x2;
    float y = y1 + y2;
    o.add(x + xc, y + yc);
  };
  float t = t0;
  long count = 0;
  while (t <= t1 && count < kMaxCurvePoints) {
    point(t);
    float nt = t + kEllipseStep;
    // At very large angles the step is lost in float rounding and t would stand still.
    if (nt == t) break;
    t = nt;
    ++count;
  }
  // The steps seldom land on t1, so the end is added by itself: an arc from 0 to 20 degrees gets
  // 0, 9, 18 and then 20. This also closes a full ellipse.
  point(t1);
}

void raspt(RouterContext& ctx, const PointSlot* p, int n) {
  for (int i = 0; i < n; ++i) {
    int cx = ctx.cell_x(p[i].x()), cy = ctx.cell_y(p[i].y());
    if (ctx.in_grid(cx, cy)) ctx.mput(cx, cy, kObstacle);
  }
}

} // namespace

// Cohen-Sutherland clipping to the board rectangle. Returns 1 with the visible part in the
// arguments, its ends possibly exchanged, or 0 when nothing is to be drawn. With xmax = 100, a
// segment from (-10, 5) to (10, 5) gets t = 0.5 and starts at (0, 5).
int clipsg(const RouterContext& ctx, float& x1, float& y1, float& x2, float& y2) {
  const float xmin = 0.0f, ymin = 0.0f, xmax = ctx.geo.xmax, ymax = ctx.geo.ymax;
  auto code = [&](float x, float y) {
    int c = 0;
    if (y > ymax) c |= 8;
    if (y < ymin) c |= 4;
    if (x > xmax) c |= 2;
    if (x < xmin) c |= 1;
    return c;
  };
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return 0;
  // Computed once, since only end 1 is ever moved; an exchange swaps the codes along with the
  // points.
  int c2 = code(x2, y2);
  for (int iter = 0; iter < 16; ++iter) {
    int c1 = code(x1, y1);
    if (c1 == 0 && c2 == 0) return 1;
    // A shared bit puts both ends beyond the same edge. Past this test the other end is not beyond
    // the edge being cut, so the divisors below cannot be zero.
    if (c1 & c2) return 0;
    if (c1 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
    }
    if (c1 & 8) {
      float t = (ymax - y1) / (y2 - y1);
      x1 = x1 + (x2 - x1) * t;
      y1 = ymax;
    } else if (c1 & 4) {
      float t = (ymin - y1) / (y2 - y1);
      x1 = x1 + (x2 - x1) * t;
      y1 = ymin;
    } else if (c1 & 2) {
      float t = (xmax - x1) / (x2 - x1);
      y1 = y1 + (y2 - y1) * t;
      x1 = xmax;
    } else {
      float t = (xmin - x1) / (x2 - x1);
      y1 = y1 + (y2 - y1) * t;
      x1 = xmin;
    }
  }
  return 0;
}

// Takes one sample per cell along the longer axis, both ends included. From (1, 1) to (4, 2), n is
// 3 and y runs 1.5, 1.83, 2.17, 2.5, marking (1, 1), (2, 1), (3, 2) and (4, 2).
void rasln(RouterContext& ctx, int cx1, int cy1, int cx2, int cy2) {
  // Cells come from clipped board points; anything else is outside the grid.
  const int lim = 40000;
  if (std::abs(cx1) > lim || std::abs(cy1) > lim || std::abs(cx2) > lim || std::abs(cy2) > lim)
    return;
  int n = std::max(std::abs(cx2 - cx1), std::abs(cy2 - cy1));
  // Equal ends still mark their one cell, without dividing by zero.
  int d = n == 0 ? 1 : n;
  // Starting at the cell centre keeps small rounding errors in the sums from tipping an end into
  // the neighbouring cell.
  float x = static_cast<float>(cx1) + 0.5f, y = static_cast<float>(cy1) + 0.5f;
  float dx = static_cast<float>(cx2 - cx1) / static_cast<float>(d);
  float dy = static_cast<float>(cy2 - cy1) / static_cast<float>(d);
  for (int k = 0; k <= n; ++k) {
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (ctx.in_grid(ix, iy)) ctx.mput(ix, iy, kObstacle);
    x = x + dx;
    y = y + dy;
  }
}

// An item is its points, then one attribute slot, then an end slot. Items do not carry over
// between calls, and slots after the last end slot are ignored.
void rasbrd(RouterContext& ctx, const PointSlot* slots, int n) {
  int s = 0; // first slot of the item (0-based)
  while (s < n) {
    int e = s;
    while (e < n && !slots[e].is_end()) ++e;
    if (e >= n) return;
    if (e > s) {
      const PointSlot& attr = slots[e - 1];
      int kind = int_of(attr.x());
      int pts = e - 1 - s;
      const PointSlot* p = slots + s;
      // The low byte of the attribute's yw closes the polyline when above 10. A kind matching no
      // branch marks nothing.
      if (kind == 0 || kind == 14)
        raspl(ctx, p, pts, (attr.yw & 0xffu) > 10u);
      else if (kind == 1 || kind == 2)
        rassh1(ctx, p, pts, kind);
      else if (kind == 6 || kind == 16)
        rassh2(ctx, p, pts, kind);
      else if (kind >= 100)
        raspt(ctx, p, pts);
    }
    s = e + 1;
  }
}

void grdbld(RouterContext& ctx, PassFiles& f) {
  int nx = cell_of(ctx.board_x, ctx.geo.sx);
  int ny = cell_of(ctx.board_y, ctx.geo.sy);
  if (nx < 1 || ny < 1 || nx > INT16_MAX || ny > INT16_MAX)
    ctx.stop("The board size and the cell steps give a grid of " + std::to_string(nx) + " x " +
                 std::to_string(ny) + " cells; at most 32767 x 32767 can be routed.",
             2);
  // From here board_x and board_y hold cell counts; clipping uses geo.xmax and geo.ymax.
  ctx.board_x = static_cast<float>(nx);
  ctx.board_y = static_cast<float>(ny);
  ctx.geo.xmax = coord_of(nx, ctx.geo.sx);
  ctx.geo.ymax = coord_of(ny, ctx.geo.sy);
  ctx.mopen(nx, ny);
  ctx.curve_chords = 0;
  ctx.board_drawing = ctx.run.pass == 1 ? "RIS.I" : "RIS2.I";
  // Vertical strips of one tile's width keep the tile exchanges few.
  int w = ctx.win.tile_x;
  // Cells count from 1, so a strip covers x0 + 1 to x1: with nx = 100 and w = 64, cells 1 to 64,
  // then 65 to 100. The width must be positive or the loop would not advance.
  for (int x0 = 0; x0 < nx; x0 += w) {
    int x1 = std::min(nx, x0 + w);
    for (int iy = 1; iy <= ny; ++iy) {
      ctx.check_signal();
      for (int ix = x0 + 1; ix <= x1; ++ix) ctx.mput(ix, iy, kFree);
    }
  }
  std::vector<PointSlot> pts;
  int record = 0; // point records read, for the messages
  for (;;) {
    std::int16_t n = 0;
    DrawingReader::Status s = f.board.count(n);
    if (s == DrawingReader::kEnd) break;
    if (s != DrawingReader::kOk || n < 0)
      ctx.stop("The board drawing cannot be read (a count record is broken).", 2);
    if (n > kTraceSlots)
      ctx.stop("The board drawing holds a record of " + std::to_string(n) +
                   " points; at most 1024 can be read.",
               2);
    if (n == 0) {
      f.board.skip_empty();
      continue;
    }
    if (f.board.points(pts, n) != DrawingReader::kOk)
      ctx.stop("The board drawing cannot be read (a point record is broken).", 2);
    ++record;
    // A point that is no number would mark no cell: the obstacle would be
    // lost without a word, and traces laid over it.
    for (int i = 0, item = 1; i < n; ++i) {
      const PointSlot& p = pts[static_cast<std::size_t>(i)];
      if (p.is_end()) {
        ++item;
        continue;
      }
      // The slot before an end slot is the attribute. rasbrd reads its second half as raw bits,
      // which may look like a non-finite float, so only x is tested.
      const bool attribute = i + 1 < n && pts[static_cast<std::size_t>(i) + 1].is_end();
      if (!std::isfinite(p.x()) || (!attribute && !std::isfinite(p.y())))
        ctx.stop("The board drawing " + ctx.board_drawing + " holds a coordinate that is not a finite number (record " +
                     std::to_string(record) + ", item " + std::to_string(item) + "); nothing was routed.",
                 2);
    }
    rasbrd(ctx, pts.data(), n);
  }
  f.board.close();
}

void opage(RouterContext& ctx, PassFiles& f) {
  DrawingReader r;
  const char* fault = nullptr;
  if (!r.open(ctx.path(f.board_name))) {
    fault = "                /OPAGE/  ERROR   BBODA";
  } else {
    std::vector<PointSlot> pts;
    for (;;) {
      std::int16_t n = 0;
      DrawingReader::Status s = r.count(n);
      if (s == DrawingReader::kEnd) break;
      if (s != DrawingReader::kOk || n < 0) {
        fault = "                /OPAGE/  ERROR   BBODA";
        break;
      }
      if (n == 0) {
        r.skip_empty();
        continue;
      }
      if (r.points(pts, n) != DrawingReader::kOk) {
        fault = "            /OPAGE/  ERROR INPUT  XLEN,YLEN";
        break;
      }
    }
  }
  r.close();
  // Faults are held until here so that the pass files are closed before the stop, whichever read
  // failed.
  if (fault) {
    f.rev.close(true);
    f.badg.close(true);
    f.burda.close(true);
    f.mrak.close(true);
    f.task.close();
    f.board.close();
    ctx.stop(fault, 2);
  }
  ctx.search.trbuf.clear_all();
}

} // namespace corbeth
