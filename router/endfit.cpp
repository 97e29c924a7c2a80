// End fitting of a traced polyline. All arithmetic is single precision, in
// the order written, as the cell mapping is.
#include "router/endfit.h"

#include <cmath>

#include "router/pick.h"
#include "router/search.h"

namespace corbeth {

namespace {

using Buf = SlotBuffer<kTraceSlots>;

struct Pt {
  float x, y;
};

inline std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

Pt at(const Buf& tb, int i) { return {tb.at(i).x(), tb.at(i).y()}; }
void put(Buf& tb, int i, Pt p) { tb.at(i).set(p.x, p.y); }

// Inserts p at slot pos, moving pos..n up by one. The trace-back leaves room
// for this; false (nothing changed) if there is none.
bool insert_slot(Buf& tb, int pos, Pt p) {
  if (tb.n >= Buf::kCapacity) return false;
  tb.n = i16(tb.n + 1);
  for (int i = tb.n; i > pos; --i) tb.at(i) = tb.at(i - 1);
  put(tb, pos, p);
  return true;
}

bool same_cell(const RouterContext& ctx, Pt a, Pt b) {
  return ctx.cell_x(a.x) == ctx.cell_x(b.x) && ctx.cell_y(a.y) == ctx.cell_y(b.y);
}

// Attribute pair (0, 0) and end pair (99999.0, k) in the two reserved slots.
void end_pairs(RouterContext& ctx) {
  Buf& tb = ctx.search.trbuf;
  const WaveState& w = ctx.search.wavst;
  float k;
  if (w.result == kSameCell)
    k = 99999.0f;
  else
    k = w.steps < 1 ? 1.0f : static_cast<float>(w.steps);
  tb.at(tb.n - 1).set(0.0f, 0.0f);
  tb.at(tb.n).set(kEndX, k);
}

struct Pins {
  Pt p1, p2;
};

Pins pair_pins(const RouterContext& ctx) {
  const int i1 = pair_first(ctx);
  const PinList& p = ctx.pinlst;
  return {{p.pin(i1), p.pin(i1 + 1)}, {p.pin(i1 + 2), p.pin(i1 + 3)}};
}

// Line a x + b y + c = 0 through e and n; coefficients within 0.0001 of zero
// are taken as zero, so near-axis legs count as exactly on the axis.
struct Line {
  float a, b, c;
};

Line line_through(Pt e, Pt n) {
  float a = n.y - e.y;
  float b = e.x - n.x;
  if (std::fabs(a) <= 0.0001f) a = 0.0f;
  if (std::fabs(b) <= 0.0001f) b = 0.0f;
  const float c = -(a * e.x + b * e.y);
  return {a, b, c};
}

float distance(Line l, Pt t) {
  return std::fabs(l.a * t.x + l.b * t.y + l.c) / std::sqrt(l.a * l.a + l.b * l.b);
}

int join_cell(float v, float step) { return trunc_real(v / step + 1.501f); }

// First point of the record ending at slot e (its end pair).
int record_start(const Buf& tb, int e) {
  int s = e - 2;
  while (s - 1 >= 1 && !tb.at(s - 1).is_end()) --s;
  return s;
}

// ---- fitort ---------------------------------------------------------------------

// Target of the first end when it starts on an earlier trace of the net: the
// earlier segment through F's cell gives the line F must keep.
Pt join_target(RouterContext& ctx, int b, Pt f) {
  const Buf& tb = ctx.search.trbuf;
  const int fcx = ctx.cell_x(f.x), fcy = ctx.cell_y(f.y);
  Pt t = f;
  int i = b;
  for (int rec = 0; rec < ctx.run.tree_records - 1 && i >= 3; ++rec) {
    const int s = record_start(tb, i);
    for (int k = i - 2; k > s; --k) {
      const Pt p = at(tb, k), q = at(tb, k - 1);
      const int pcx = ctx.cell_x(p.x), pcy = ctx.cell_y(p.y);
      const int qcx = ctx.cell_x(q.x), qcy = ctx.cell_y(q.y);
      const bool at_p = fcx == pcx && fcy == pcy, at_q = fcx == qcx && fcy == qcy;
      if (pcy == fcy && qcy == fcy &&
          std::abs(fcx - qcx) + std::abs(fcx - pcx) == std::abs(qcx - pcx)) {
        t.y = q.y;
        t.x = at_p ? p.x : (at_q ? q.x : f.x);
        return t;
      }
      if (pcx == fcx && qcx == fcx &&
          std::abs(fcy - qcy) + std::abs(fcy - pcy) == std::abs(qcy - pcy)) {
        t.x = q.x;
        t.y = at_p ? p.y : (at_q ? q.y : f.y);
        return t;
      }
    }
    i = s - 1;
  }
  return t;
}

bool near_a_pin(const RouterContext& ctx, Pt t) {
  const PinList& sav = ctx.pinsav;
  for (int k = 1; k + 1 <= sav.npin - 1; k += 2)
    if (std::fabs(t.x - sav.pin(k)) <= 0.004f && std::fabs(t.y - sav.pin(k + 1)) <= 0.004f) return true;
  return false;
}

} // namespace

void fitort(RouterContext& ctx) {
  Buf& tb = ctx.search.trbuf;
  const WaveState& w = ctx.search.wavst;
  const int b = w.restarted;
  const int f = b + 1;
  int l = tb.n - 2;
  if (f > l) return end_pairs(ctx);
  const Pins pins = pair_pins(ctx);

  Pt t1 = pins.p1;
  const Pt fpt = at(tb, f);
  if (!same_cell(ctx, fpt, pins.p1)) t1 = join_target(ctx, b, fpt);

  const bool vfirst = f < l && at(tb, f + 1).x == fpt.x;
  int e1 = f; // last point of the first run
  while (e1 < l && (vfirst ? at(tb, e1 + 1).x == fpt.x : at(tb, e1 + 1).y == fpt.y)) ++e1;

  if (e1 == l) { // a single run
    if (vfirst) {
      tb.at(f).set_y(t1.y);
      tb.at(l).set_y(pins.p2.y);
      if (fpt.x != t1.x)
        for (int i = f; i <= l; ++i) tb.at(i).set_x(t1.x);
      if (pins.p2.x != t1.x) insert_slot(tb, l + 1, {pins.p2.x, at(tb, l).y});
    } else {
      tb.at(f).set_x(t1.x);
      tb.at(l).set_x(pins.p2.x);
      if (fpt.y != t1.y)
        for (int i = f; i <= l; ++i) tb.at(i).set_y(t1.y);
      if (pins.p2.y != t1.y) insert_slot(tb, l + 1, {at(tb, l).x, pins.p2.y});
    }
  } else {
    const Pt lpt = at(tb, l);
    const bool vlast = at(tb, l - 1).x == lpt.x;
    int s2 = l; // first point of the last run
    while (s2 > f && (vlast ? at(tb, s2 - 1).x == lpt.x : at(tb, s2 - 1).y == lpt.y)) --s2;
    if (vfirst) {
      tb.at(f).set_y(t1.y);
      for (int i = f; i <= e1; ++i) tb.at(i).set_x(t1.x);
    } else {
      tb.at(f).set_x(t1.x);
      for (int i = f; i <= e1; ++i) tb.at(i).set_y(t1.y);
    }
    if (vlast) {
      tb.at(l).set_y(pins.p2.y);
      for (int i = s2; i <= l; ++i) tb.at(i).set_x(pins.p2.x);
    } else {
      tb.at(l).set_x(pins.p2.x);
      for (int i = s2; i <= l; ++i) tb.at(i).set_y(pins.p2.y);
    }
  }
  end_pairs(ctx);

  // A branch of a tree net that ends on an earlier trace, away from any pin,
  // gets a junction mark there.
  if (ctx.mode() == 1 && ctx.run.tree_flag && ctx.run.tree_records != 1 && !near_a_pin(ctx, t1)) {
    if (tb.n + 3 > Buf::kCapacity) return;
    tb.push(t1.x, t1.y);
    PointSlot attr;
    attr.set_x(kJunctionKind);
    attr.set_y_int(kJunctionPen);
    tb.push_raw(attr);
    tb.push(kEndX, 0.0f);
    ctx.run.tree_records = i16(ctx.run.tree_records + 1);
  }
}

// ---- fitdia -----------------------------------------------------------------------

namespace {

// Fits end slot e (its neighbour in the polyline at slot nb) to target t.
// Returns true when a bend point was inserted.
bool fit_end(Buf& tb, int e, int nb, bool first, Pt t) {
  const Pt ep = at(tb, e), np = at(tb, nb);
  const Line ln = line_through(ep, np);
  if (ln.a == 0.0f && ln.b == 0.0f) { // the leg has no direction: just move the end
    put(tb, e, t);
    return false;
  }
  if (distance(ln, t) <= 0.001f) {
    put(tb, e, t);
    return false;
  }
  const bool has1 = ln.a != 0.0f, has2 = ln.b != 0.0f;
  const Pt i1 = has1 ? Pt{-(ln.b * t.y + ln.c) / ln.a, t.y} : Pt{0.0f, 0.0f};
  const Pt i2 = has2 ? Pt{t.x, -(ln.a * t.x + ln.c) / ln.b} : Pt{0.0f, 0.0f};
  Pt bend;
  if (has1 && has2) {
    // The bend lies further towards the neighbour point in y.
    if (np.y > ep.y)
      bend = i2.y > i1.y ? i2 : i1;
    else
      bend = i2.y < i1.y ? i2 : i1;
  } else {
    bend = has1 ? i1 : i2;
  }
  put(tb, e, bend);
  if (first)
    insert_slot(tb, e, t);
  else
    insert_slot(tb, e + 1, t);
  return true;
}

} // namespace

void fitdia(RouterContext& ctx) {
  Buf& tb = ctx.search.trbuf;
  const WaveState& w = ctx.search.wavst;
  const int b = w.restarted;
  const int f = b + 1;
  const Pins pins = pair_pins(ctx);
  if (w.result == kSameCell || f >= tb.n - 2) {
    put(tb, f, pins.p1);
    if (f + 1 <= tb.n - 2) put(tb, tb.n - 2, pins.p2);
    return end_pairs(ctx);
  }

  // An end is at a pin when it lies in the pin's cell; P2 is tested last.
  auto target_of = [&](Pt e, const Pt** t) {
    *t = nullptr;
    if (same_cell(ctx, e, pins.p1)) *t = &pins.p1;
    if (same_cell(ctx, e, pins.p2)) *t = &pins.p2;
  };
  const Pt *tf, *tl;
  target_of(at(tb, f), &tf);
  target_of(at(tb, tb.n - 2), &tl);
  if (tf) fit_end(tb, f, f + 1, true, *tf);
  bool l_bent = false;
  if (tl) {
    const int l = tb.n - 2;
    l_bent = fit_end(tb, l, l - 1, false, *tl);
  }

  // A branch of a tree net that starts on an earlier trace: take F onto it.
  if (!tf && l_bent && ctx.run.net_connections >= 2) {
    const Pt j = at(tb, f);
    const int jx = join_cell(j.x, ctx.geo.sx), jy = join_cell(j.y, ctx.geo.sy);
    auto in_j = [&](Pt p) { return ctx.cell_x(p.x) == jx && ctx.cell_y(p.y) == jy; };
    bool found = false;
    float best = 0.0f;
    Pt la{}, lb{};
    for (int e = 1; e <= b; ++e) {
      if (!tb.at(e).is_end()) continue;
      const int s = record_start(tb, e);
      if (tb.at(e).y() < 0.0f) continue; // failure record
      for (int i = s; i + 1 <= e - 2; ++i) {
        const Pt p = at(tb, i), q = at(tb, i + 1);
        if (!in_j(p) && !in_j(q)) continue;
        const Line ln = line_through(p, q);
        const float d = ln.a * ln.a + ln.b * ln.b <= 0.001f ? 0.0f : distance(ln, j);
        if (!found || d <= best) found = true, best = d, la = p, lb = q;
      }
    }
    if (found) {
      const bool inside = j.x >= std::fmin(la.x, lb.x) && j.x <= std::fmax(la.x, lb.x) &&
                          j.y >= std::fmin(la.y, lb.y) && j.y <= std::fmax(la.y, lb.y);
      if (!inside) {
        const float da = (j.x - la.x) * (j.x - la.x) + (j.y - la.y) * (j.y - la.y);
        const float db = (j.x - lb.x) * (j.x - lb.x) + (j.y - lb.y) * (j.y - lb.y);
        insert_slot(tb, f, db <= da ? lb : la);
      }
    } else {
      for (int e = 1; e <= b; ++e) {
        if (!tb.at(e).is_end()) continue;
        const int s = record_start(tb, e);
        int hit = 0;
        for (int i = s; i <= e - 2 && !hit; ++i)
          if (in_j(at(tb, i))) hit = i;
        if (hit) {
          fit_end(tb, f, f + 1, true, at(tb, hit));
          break;
        }
      }
    }
  }
  end_pairs(ctx);
}

} // namespace corbeth
