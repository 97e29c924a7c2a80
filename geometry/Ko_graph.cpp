// Colours and styles, and the drawing of every record on a device context:
// the pen primitive, solid and dashed lines, chord-drawn curves, filled and
// hatched areas, point markers and texts.
#include "geometry/lumet_internal.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

using gdi::DeviceContext;
using gdi::GdiObject;
using gdi::MapMode;
using gdi::ObjectKind;
using gdi::PenStyle;

namespace {

constexpr double kPrec = KO_LMES_PREC;
constexpr double kPi = lumet::kPi;
constexpr double kTwoPi = lumet::kTwoPi;
// Dash pieces one call may draw; beyond them a dashed line is drawn solid
// (its dashes are then far below a pixel, or the pattern is degenerate).
constexpr long kDashBudget = 200000;
// Patterns longer than this are taken as garbage and drawn solid.
constexpr uint32_t kMaxPatternEntries = 1u << 16;
// Pixels around the device surface that clipped dashing still walks, beyond
// the pen's own width.
constexpr double kClipMarginPixels = 64.0;

// Truncation toward zero into the 32-bit range; NaN gives 0.
int32_t trunc_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

float clamp01(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; } // NaN -> 0

// ---- selections that are undone when the scope ends ----------------------------

// Selects an object made for the call and deletes it afterwards.
class TempObject {
public:
  TempObject(ko_hdc dc, GdiObject* object) : dc_(dc), object_(object) {
    if (object_) old_ = dc_->select_object(object_);
  }
  ~TempObject() {
    if (!object_) return;
    dc_->select_object(old_);
    gdi::delete_object(object_);
  }
  TempObject(const TempObject&) = delete;
  TempObject& operator=(const TempObject&) = delete;

private:
  ko_hdc dc_;
  GdiObject* object_;
  GdiObject* old_ = nullptr;
};

// Selects a stock object for the call.
class StockSelection {
public:
  StockSelection(ko_hdc dc, gdi::StockObject which) : dc_(dc) {
    old_ = dc_->select_object(gdi::stock_object(which));
  }
  ~StockSelection() { dc_->select_object(old_); }
  StockSelection(const StockSelection&) = delete;
  StockSelection& operator=(const StockSelection&) = delete;

private:
  ko_hdc dc_;
  GdiObject* old_;
};

// A copy of the caller's current pen, so the line width always comes from it.
GdiObject* copy_of_current_pen(ko_hdc dc) {
  gdi::PenDesc d;
  if (!gdi::get_pen_desc(dc->selected(ObjectKind::Pen), &d)) return nullptr;
  return gdi::create_pen(d);
}

// ---- the pen primitive -------------------------------------------------------------

// Moves the pen (draw false) or draws a line (draw true) to a world point.
// Points beyond the 32-bit logical range are placed exactly in device space.
void ko_pen_goto(ko_hdc dc, double x, double y, bool draw) {
  if (std::isnan(x) || std::isnan(y)) return;
  switch (dc->map_mode()) {
  case MapMode::Text:
  case MapMode::LoMetric:
  case MapMode::LoEnglish:
  case MapMode::HiMetric:
  case MapMode::HiEnglish:
    x = static_cast<float>(x);
    y = static_cast<float>(y);
    break;
  case MapMode::Isotropic:
  case MapMode::Anisotropic: break;
  default: return; // twips: the library draws nothing there
  }
  if (std::fabs(x) <= 2147483647.0 && std::fabs(y) <= 2147483647.0) {
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    if (draw)
      dc->line_to(ix, iy);
    else
      dc->move_to(ix, iy);
    return;
  }
  double dx, dy;
  dc->logical_to_device(x, y, &dx, &dy);
  const gdi::Point p{trunc_i32(dx), trunc_i32(dy)};
  if (draw)
    dc->line_to_device(p);
  else
    dc->move_to_device(p);
}

void ko_pen_goto(ko_hdc dc, const cpoint& p, bool draw) { ko_pen_goto(dc, p.x, p.y, draw); }

// ---- dashing ------------------------------------------------------------------------

struct Pattern {
  std::vector<double> len; // negative and non-finite entries read as 0
  double total = 0.0;
  bool solid() const { return len.empty() || !(total > 0.0) || !std::isfinite(total); }
};

Pattern make_pattern(const curve_font* f) {
  Pattern p;
  if (!f || f->n == 0 || f->n > kMaxPatternEntries) return p;
  // The lengths run on past the declared six in longer patterns.
  const float* v = reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(f) +
                                                  offsetof(curve_font, len));
  p.len.resize(f->n);
  for (uint32_t i = 0; i < f->n; ++i) {
    double d = v[i];
    p.len[i] = (std::isfinite(d) && d > 0.0) ? d : 0.0;
    p.total += p.len[i];
  }
  return p;
}

// The part of the segment a + s·u, s in [0, L], inside a rectangle.
bool clip_interval(const double box[4], const cpoint& a, double ux, double uy, double L, double* s0,
                   double* s1) {
  double t0 = 0.0, t1 = L;
  const double p[4] = {-ux, ux, -uy, uy};
  const double q[4] = {a.x - box[0], box[2] - a.x, a.y - box[1], box[3] - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  *s0 = t0;
  *s1 = t1;
  return true;
}

// A pattern walked along consecutive edges: the remaining length of each
// entry, the current entry, and a budget of pieces for the whole call.
class Dasher {
public:
  Dasher(ko_hdc dc, const Pattern& pattern) : dc_(dc), pat_(pattern), work_(pattern.len) {
    const double margin = kClipMarginPixels + dc->device_pen().width;
    have_view_ = dc->logical_bounds(margin, &view_[0], &view_[1], &view_[2], &view_[3]);
  }

  // One edge a -> b. With `end_draws` the piece that reaches b is drawn
  // whatever its entry (a dashed segment always ends with ink); otherwise the
  // entry's kind decides, and the next edge goes on inside the same entry.
  void ko_dash_segment(const cpoint& a, const cpoint& b, bool end_draws) {
    const double L = std::hypot(b.x - a.x, b.y - a.y);
    if (!(L > kPrec) || !std::isfinite(L)) return; // nothing to walk along
    const double ux = (b.x - a.x) / L, uy = (b.y - a.y) / L;
    double s0 = 0.0, s1 = L;
    bool whole = true;
    if (have_view_) {
      if (!clip_interval(view_, a, ux, uy, L, &s0, &s1)) {
        advance(L);
        ko_pen_goto(dc_, b, false);
        return;
      }
      whole = s0 <= 0.0 && s1 >= L;
    }
    if (s0 > 0.0) {
      advance(s0);
      ko_pen_goto(dc_, point(a, ux, uy, s0), false);
    }
    const cpoint end = s1 >= L ? b : point(a, ux, uy, s1);
    const double pieces = (s1 - s0) / pat_.total * static_cast<double>(work_.size());
    if (pieces > static_cast<double>(budget_)) {
      ko_pen_goto(dc_, end, true);
      advance(s1 - s0);
      budget_ = 0;
    } else {
      walk(a, ux, uy, s0, s1, end, end_draws && s1 >= L);
    }
    if (!whole && s1 < L) {
      advance(L - s1);
      ko_pen_goto(dc_, b, false);
    }
  }

private:
  static cpoint point(const cpoint& a, double ux, double uy, double s) {
    return cpoint{a.x + s * ux, a.y + s * uy};
  }

  void refill() { work_ = pat_.len; }

  void next_entry() {
    if (++k_ >= work_.size()) {
      k_ = 0;
      refill();
    }
  }

  // Uses up distance d of the pattern without drawing.
  void advance(double d) {
    if (!(d > 0.0)) return;
    if (work_[k_] > d) {
      work_[k_] -= d;
      return;
    }
    d -= std::max(0.0, work_[k_]);
    next_entry();
    // Now at the start of an entry whose followers are all whole, so any
    // number of whole turns of the pattern can be dropped, whichever entry
    // this is; the rest is less than one turn.
    d = std::fmod(d, pat_.total);
    for (std::size_t guard = 0; guard < 2 * work_.size() + 2 && d > 0.0; ++guard) {
      if (work_[k_] > d) {
        work_[k_] -= d;
        return;
      }
      d -= work_[k_];
      next_entry();
    }
  }

  // The pattern along a + s·u from s = from to s = to (the point `end`).
  void walk(const cpoint& a, double ux, double uy, double from, double to, const cpoint& end,
            bool end_draws) {
    if (work_[k_] <= kPrec) next_entry();
    double done = from;
    std::size_t i = k_;
    for (;;) {
      const double s = work_[i] <= to - done ? done + work_[i] : to;
      const bool reached = s >= to - kPrec;
      const cpoint P = reached ? end : point(a, ux, uy, s);
      const bool draw = (reached && end_draws) || i % 2 == 0;
      ko_pen_goto(dc_, P, draw);
      --budget_;
      if (reached) {
        work_[i] -= to - done;
        k_ = i;
        return;
      }
      done = s;
      if (++i >= work_.size()) {
        i = 0;
        refill();
      }
      if (budget_ <= 0) { // the rest solid
        ko_pen_goto(dc_, end, true);
        k_ = i;
        advance(to - done);
        return;
      }
    }
  }

  ko_hdc dc_;
  const Pattern& pat_;
  std::vector<double> work_;
  std::size_t k_ = 0;
  long budget_ = kDashBudget;
  bool have_view_ = false;
  double view_[4] = {0, 0, 0, 0};
};

// ---- polylines -------------------------------------------------------------------------

// The points as ko_pen_goto would place them, for lines drawn in one call
// of the device context; false when one of them needs ko_pen_goto's own
// handling (a mapping that rounds to floats, a point that is not finite or
// lies beyond the 32-bit logical range).
bool whole_logical_points(ko_hdc dc, const cpoint* p, uint32_t n, bool close, std::vector<gdi::Point>& out) {
  if (dc->map_mode() != MapMode::Isotropic && dc->map_mode() != MapMode::Anisotropic) return false;
  out.clear();
  for (uint32_t i = 0; i < n + (close ? 1 : 0); ++i) {
    const cpoint& q = p[i < n ? i : 0];
    if (!(std::fabs(q.x) <= 2147483647.0 && std::fabs(q.y) <= 2147483647.0)) return false;
    out.push_back(gdi::Point{static_cast<int32_t>(q.x), static_cast<int32_t>(q.y)});
  }
  return true;
}

void polyline_solid(const polyline* pl, ko_hdc dc) {
  if (pl->n == 0) return;
  // One call for the whole polyline, so the device sets its pen up once.
  static std::vector<gdi::Point> pts;
  if (pl->n > 1 && whole_logical_points(dc, pl->p, pl->n, pl->closed != 0, pts)) {
    dc->polyline(pts.data(), static_cast<int>(pts.size()));
    dc->move_to(pts.back().x, pts.back().y);
    return;
  }
  ko_pen_goto(dc, pl->p[0], false);
  for (uint32_t i = 1; i < pl->n; ++i) ko_pen_goto(dc, pl->p[i], true);
  if (pl->closed && pl->n > 1) ko_pen_goto(dc, pl->p[0], true);
}

void polyline_dashed(const polyline* pl, ko_hdc dc, const Pattern& pat) {
  if (pat.solid()) {
    polyline_solid(pl, dc);
    return;
  }
  if (pl->n == 0) return;
  ko_pen_goto(dc, pl->p[0], false);
  Dasher dasher(dc, pat);
  for (uint32_t i = 1; i < pl->n; ++i) dasher.ko_dash_segment(pl->p[i - 1], pl->p[i], false);
  if (pl->closed && pl->n > 1) dasher.ko_dash_segment(pl->p[pl->n - 1], pl->p[0], false);
}

void segment_dashed(const segment* s, ko_hdc dc, const Pattern& pat) {
  ko_pen_goto(dc, s->p1, false);
  const double L = std::hypot(s->p2.x - s->p1.x, s->p2.y - s->p1.y);
  if (pat.solid() || !(L > kPrec)) {
    ko_pen_goto(dc, s->p2, true);
    return;
  }
  Dasher dasher(dc, pat);
  dasher.ko_dash_segment(s->p1, s->p2, true);
}

template <class F> void for_each_member(const polylines* set, F f) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(&set->first);
  for (uint32_t i = 0; i < set->count; ++i) {
    const polyline* m = reinterpret_cast<const polyline*>(at);
    f(m);
    at += m->n == 0 ? 8 : 16 * (std::size_t(m->n) - 1) + 24;
  }
}

// ---- chord-drawn curves ------------------------------------------------------------------

double arc_sweep(double start, double end) {
  double s = end - start;
  if (s > kTwoPi) s = kTwoPi;
  if ((start > 0.0 && end <= kPrec) || (start <= kPrec && end < 0.0 && end < start) ||
      (start > 0.0 && end >= 0.0 && end < start))
    s = end - start + kTwoPi;
  return s >= 0.0 ? s : 0.0;
}

cpoint ellipse_point(const ellip& e, double t) {
  const double ct = std::cos(t), st = std::sin(t);
  return cpoint{e.centre.x + e.a * ct * e.axis.cos - e.b * st * e.axis.sin,
                e.centre.y + e.a * ct * e.axis.sin + e.b * st * e.axis.cos};
}

bool finite_arc(const trellip& arc, double step) {
  const ellip& e = arc.e;
  return std::isfinite(e.centre.x) && std::isfinite(e.centre.y) && std::isfinite(e.axis.sin) &&
         std::isfinite(e.axis.cos) && std::isfinite(e.a) && std::isfinite(e.b) &&
         std::isfinite(arc.start) && std::isfinite(arc.end) && !std::isnan(step);
}

// Walks the chords of an elliptic arc (not degenerate in a): calls at(S)
// once for the start point, then chord(P) for each chord end. Each chord is
// about `step` long (the parameter advances by step over the point's
// distance from the centre); no more than KO_MAX_CHORDS chords are made.
template <class Start, class Chord>
void walk_chords(const trellip& arc, double step, bool stop_flat_at_pi, Start at, Chord chord) {
  const ellip& e = arc.e;
  const double start = arc.start;
  const double sweep = arc_sweep(arc.start, arc.end);
  const cpoint S = ellipse_point(e, start);
  const cpoint E = ellipse_point(e, arc.end);
  const double longest = std::max(std::fabs(e.a), std::fabs(e.b));
  double step_used = step;
  const double fewest = sweep * longest / KO_MAX_CHORDS;
  if (!(step_used >= fewest)) step_used = fewest;
  at(S);
  if (!(step_used > 0.0)) return;
  const double stop = start + sweep;
  double t = start;
  for (int count = 0; t <= stop && count <= KO_MAX_CHORDS + 2; ++count) {
    const double st = std::sin(t);
    const double rho = std::sqrt(e.b * e.b * st * st + e.a * e.a * (1.0 - st * st));
    if (rho <= kPrec) break;
    const double before = t;
    t += step_used / rho;
    if (t == before) break; // the parameter no longer moves at this magnitude
    if (stop_flat_at_pi && t > kPi) {
      chord(ellipse_point(e, kPi));
      break;
    }
    cpoint P = ellipse_point(e, t);
    if (sweep < kTwoPi && t >= stop) P = E;
    if (t >= start + kTwoPi) P = S;
    chord(P);
  }
}

// How far a flattened curve may stray from the true one, in device pixels.
constexpr double kFlatnessPixels = 0.2;

// Draws the elliptic arc as one polyline of as many chords as its size on
// the device needs (each chord within kFlatnessPixels of the curve), never
// more than the walk by `step` would make; false when the device cannot take
// it so (a mapping with rounded coordinates, points beyond the 32-bit
// logical range), which leaves the walk to draw it.
bool trellip_flattened(const trellip& arc, ko_hdc dc, double step) {
  if (dc->map_mode() != MapMode::Isotropic && dc->map_mode() != MapMode::Anisotropic) return false;
  const ellip& e = arc.e;
  const double sweep = arc_sweep(arc.start, arc.end);
  // The device images of the centre and of the two semi-axes.
  double ox, oy, ux, uy, vx, vy;
  dc->logical_to_device(e.centre.x, e.centre.y, &ox, &oy);
  dc->logical_to_device(e.centre.x + e.a * e.axis.cos, e.centre.y + e.a * e.axis.sin, &ux, &uy);
  dc->logical_to_device(e.centre.x - e.b * e.axis.sin, e.centre.y + e.b * e.axis.cos, &vx, &vy);
  ux -= ox, uy -= oy, vx -= ox, vy -= oy;
  // A curve wholly off the surface (and off its pen's reach) draws nothing.
  const gdi::Size size = dc->device_size();
  if (size.cx > 0 && size.cy > 0) {
    const double reach = dc->device_pen().width + 2.0;
    const double hx = std::sqrt(ux * ux + vx * vx) + reach, hy = std::sqrt(uy * uy + vy * vy) + reach;
    if (ox + hx < 0 || oy + hy < 0 || ox - hx > size.cx || oy - hy > size.cy) {
      const cpoint E = ellipse_point(e, sweep < kTwoPi ? arc.end : arc.start);
      ko_pen_goto(dc, E, false);
      return true;
    }
  }
  // The largest stretch of the parameter circle onto the device: a chord of
  // parameter dt then strays at most sigma (1 - cos(dt / 2)) from the curve.
  const double s2 = ux * ux + uy * uy + vx * vx + vy * vy, det = ux * vy - uy * vx;
  const double sigma = std::sqrt(std::max(0.0, (s2 + std::sqrt(std::max(0.0, s2 * s2 - 4.0 * det * det))) / 2.0));
  if (!std::isfinite(sigma)) return false;
  double dt = sigma > kFlatnessPixels ? 2.0 * std::acos(1.0 - kFlatnessPixels / sigma) : kPi / 2;
  if (!(dt > 0.0)) return false;
  double chords = std::ceil(sweep / dt);
  // Never more chords than the walk by step makes.
  const double longest = std::max(std::fabs(e.a), std::fabs(e.b));
  if (step > 0.0) chords = std::min(chords, std::ceil(sweep * longest / step));
  const int n = static_cast<int>(std::clamp(chords, 1.0, double(KO_MAX_CHORDS)));
  std::vector<gdi::Point> pts(static_cast<std::size_t>(n) + 1);
  const cpoint S = ellipse_point(e, arc.start);
  const cpoint E = sweep < kTwoPi ? ellipse_point(e, arc.end) : S;
  for (int i = 0; i <= n; ++i) {
    const cpoint P = i == 0 ? S : i == n ? E : ellipse_point(e, arc.start + sweep * i / n);
    if (!(std::fabs(P.x) <= 2147483647.0 && std::fabs(P.y) <= 2147483647.0)) return false;
    pts[i] = gdi::Point{static_cast<int32_t>(P.x), static_cast<int32_t>(P.y)};
  }
  dc->polyline(pts.data(), n + 1);
  dc->move_to(pts[n].x, pts[n].y);
  return true;
}

void trellip_solid(const trellip* arc, ko_hdc dc, double step, bool test_empty) {
  if (!finite_arc(*arc, step)) return;
  const ellip& e = arc->e;
  if (test_empty && (std::fabs(arc->start - arc->end) <= kPrec || (e.a <= kPrec && e.b <= kPrec))) return;
  if (e.a <= kPrec) {
    const cpoint u{e.b * e.axis.cos, e.b * e.axis.sin};
    ko_pen_goto(dc, e.centre.x + u.x, e.centre.y + u.y, false);
    ko_pen_goto(dc, e.centre.x - u.x, e.centre.y - u.y, true);
    ko_pen_goto(dc, e.centre.x + u.x, e.centre.y + u.y, true);
    return;
  }
  if (trellip_flattened(*arc, dc, step)) return;
  walk_chords(
      *arc, step, false, [&](const cpoint& S) { ko_pen_goto(dc, S, false); },
      [&](const cpoint& P) { ko_pen_goto(dc, P, true); });
}

void trellip_dashed(const trellip* arc, ko_hdc dc, double step, const curve_font* font) {
  if (!finite_arc(*arc, step)) return;
  const Pattern pat = make_pattern(font);
  if (pat.solid()) {
    trellip_solid(arc, dc, step, false);
    return;
  }
  const ellip& e = arc->e;
  if (e.a <= kPrec) {
    const segment s{{e.centre.x + e.b * e.axis.cos, e.centre.y + e.b * e.axis.sin},
                    {e.centre.x - e.b * e.axis.cos, e.centre.y - e.b * e.axis.sin}};
    segment_dashed(&s, dc, pat);
    return;
  }
  Dasher dasher(dc, pat);
  cpoint prev{};
  const bool flat = std::fabs(e.b) <= kPrec;
  walk_chords(
      *arc, step, flat,
      [&](const cpoint& S) {
        ko_pen_goto(dc, S, false);
        prev = S;
      },
      [&](const cpoint& P) {
        dasher.ko_dash_segment(prev, P, false);
        prev = P;
      });
}

trellip arc_as_trellip(const trcircle* arc) {
  trellip e;
  e.e.centre = arc->centre;
  e.e.axis = direct{0.0, 1.0};
  e.e.a = arc->r;
  e.e.b = arc->r;
  e.start = arc->start;
  e.end = arc->end;
  return e;
}

trellip full_ellipse(const ellip* e) {
  trellip t;
  t.e = *e;
  t.start = 0.0;
  t.end = kTwoPi;
  return t;
}

// ---- areas ---------------------------------------------------------------------------------

bool solid_fill(const fill_area_style* f) { return f->spacing >= -kPrec && f->spacing <= kPrec; }

// Truncated device-ready points of a polyline; false when memory runs out.
bool truncated_points(const polyline* pl, std::vector<gdi::Point>& out) {
  try {
    out.reserve(out.size() + pl->n);
  } catch (...) {
    return false;
  }
  for (uint32_t i = 0; i < pl->n; ++i) out.push_back({trunc_i32(pl->p[i].x), trunc_i32(pl->p[i].y)});
  return true;
}

// Crossings of one hatch line with the outline, ascending, into buf (which
// the caller sized); returns their number.
using Crossings = uint32_t (*)(const void* shape, const line* l, linepar* buf);

uint32_t polyline_crossings(const void* shape, const line* l, linepar* buf) {
  return ko_isct_line_polyline_buf(buf, l, static_cast<const polyline*>(shape), 0);
}

uint32_t polylines_crossings(const void* shape, const line* l, linepar* buf) {
  return ko_isct_line_polylines_buf(buf, l, static_cast<const polylines*>(shape), 0);
}

uint32_t circle_crossings(const void* shape, const line* l, linepar* buf) {
  linepar t[2];
  if (ko_isct_line_circle(t, l, static_cast<const circle*>(shape)) != 2) return 0;
  buf[0] = t[0];
  buf[1] = t[1];
  return 2;
}

// Parallel hatch lines over the box of the shape, drawn with the caller's pen
// between alternate crossings with the outline. Only the lines that cross the
// device's surface are visited, and at most KO_MAX_HATCH_LINES of them.
int hatch(ko_hdc dc, const fill_area_style* f, xy_rect B, const void* shape, Crossings crossings,
          std::size_t buffer_size) {
  std::unique_ptr<linepar[]> buf(new (std::nothrow) linepar[buffer_size + 2]);
  if (!buf) return 0;
  const double spacing = std::fabs(static_cast<double>(static_cast<float>(f->spacing)));
  if (!(spacing > 0.0) || !std::isfinite(spacing)) return 1;
  B.x1 -= 2 * spacing;
  B.y1 -= 2 * spacing;
  B.x2 += 2 * spacing;
  B.y2 += 2 * spacing;
  double sn = f->hatch.sin, cs = f->hatch.cos;
  if (!std::isfinite(sn) || !std::isfinite(cs)) return 1;
  const bool vertical = std::fabs(cs) <= kPrec;
  if (vertical) { // also a zero direction: vertical lines
    sn = sn < 0.0 ? -1.0 : 1.0;
    cs = 0.0;
  }
  // The window of interest: the box, cut to the surface when it is known.
  double R[4] = {B.x1, B.y1, B.x2, B.y2};
  double V[4];
  if (dc->logical_bounds(kClipMarginPixels, &V[0], &V[1], &V[2], &V[3])) {
    R[0] = std::max(R[0], V[0]);
    R[1] = std::max(R[1], V[1]);
    R[2] = std::min(R[2], V[2]);
    R[3] = std::min(R[3], V[3]);
    if (R[0] > R[2] || R[1] > R[3]) return 1;
  }

  line hl;
  hl.dir = direct{sn, cs};
  line stop;
  double first, gap, lo, hi; // line k lies at first + k·gap (y, or x when vertical)
  double X0 = 0.0;
  if (!vertical) {
    gap = std::fabs(spacing / cs);
    if (std::fabs(sn) > kPrec) X0 = (cs / sn) * B.y1;
    const bool falling = (sn < 0.0) != (cs < 0.0) && std::fabs(sn) > kPrec;
    const bool rising = (sn < 0.0) == (cs < 0.0) && std::fabs(sn) > kPrec;
    if (falling) {
      X0 = std::min(X0, B.x1);
      stop.origin = cpoint{B.x2, B.y2};
    } else if (rising) {
      X0 = std::max(X0, B.x2);
      stop.origin = cpoint{B.x1, B.y1};
    } else {
      stop.origin = cpoint{B.x2, B.y2};
    }
    stop.dir = direct{1.0, 0.0};
    first = B.y1;
    // Lines through (X0, y) meet the window when y lies in [lo, hi].
    const double m = sn / cs;
    const double r1 = (R[0] - X0) * m, r2 = (R[2] - X0) * m;
    lo = R[1] - std::max(r1, r2);
    hi = R[3] - std::min(r1, r2);
  } else {
    gap = spacing;
    stop.origin = cpoint{B.x2, B.y2};
    stop.dir = direct{0.0, 1.0};
    first = B.x1;
    lo = R[0];
    hi = R[2];
  }
  const double k0 = std::max(0.0, std::ceil((lo - first) / gap));
  const double k1 = std::floor((hi - first) / gap);
  if (!(k0 <= k1)) return 1;
  for (long i = 0; i < KO_MAX_HATCH_LINES && k0 + i <= k1; ++i) {
    const double at = first + (k0 + i) * gap;
    hl.origin = vertical ? cpoint{at, 0.0} : cpoint{X0, at};
    linepar t = 0.0;
    if (ko_isct_lines(&t, &hl, &stop) == 1) {
      cpoint c;
      ko_conv_linepar_to_cpoint(&c, &hl, t);
      if (vertical ? c.x >= B.x2 : c.y >= B.y2) break;
    }
    const uint32_t n = crossings(shape, &hl, buf.get());
    for (uint32_t j = 0; j + 1 < n; j += 2) {
      segment piece;
      ko_conv_linepar_to_cpoint(&piece.p1, &hl, buf[j]);
      ko_conv_linepar_to_cpoint(&piece.p2, &hl, buf[j + 1]);
      ko_segment_draw(&piece, dc);
    }
  }
  return 1;
}

} // namespace

extern "C" {

// ---- data exports ----------------------------------------------------------------------

const curve_style ko_default_curve_style = {1.0f, {0.0f, 0.0f, 0.0f}, {0u, {0, 0, 0, 0, 0, 0}}};
const marker_style ko_default_marker_style = {0u, {0, 0, 0}, {0.0f, 0.0f, 0.0f}, 100.0};

// ---- colours and styles ------------------------------------------------------------------

ko_colorref ko_get_colorref(const color* c) {
  if (!c) return 0;
  const float k = 255.0f;
  auto channel = [&](float v) { return static_cast<uint32_t>(trunc_i32(clamp01(v) * k)) & 255u; };
  return channel(c->r) + 256u * channel(c->g) + 65536u * channel(c->b);
}

void ko_create_color_by_colorref(color* out, ko_colorref c) {
  if (!out) return;
  const double k = 0.00392156862745098; // 1/255
  out->r = static_cast<float>((c & 255u) * k);
  out->g = static_cast<float>(((c >> 8) & 255u) * k);
  out->b = static_cast<float>(((c >> 16) & 255u) * k);
}

uint32_t ko_curve_font_size(const curve_font* f) { return f->n == 0 ? 28u : 4u * f->n + 4u; }

uint32_t ko_curve_font_sizen(uint32_t n) { return n == 0 ? 28u : 4u * (n - 1u) + 28u; }

uint32_t ko_curve_style_size(const curve_style* s) { return ko_curve_font_sizen(s->font.n) + 16u; }

uint32_t ko_fill_area_style_size(void) { return 48u; }

ko_hgdiobj ko_create_pen_by_curve_style(const curve_style* s) {
  if (!s) return nullptr;
  gdi::PenDesc d;
  if (s->width == -1.0f) {
    d.style = PenStyle::Null;
    d.width = 0;
  } else {
    d.style = PenStyle::Solid;
    d.width = trunc_i32(s->width);
  }
  d.color = ko_get_colorref(&s->color);
  return gdi::create_pen(d);
}

ko_hgdiobj ko_create_brush_by_fill_area_style(const fill_area_style* f) {
  if (!f) return nullptr;
  gdi::BrushDesc d;
  d.style = f->style <= 2 ? static_cast<gdi::BrushStyle>(f->style) : gdi::BrushStyle::Solid;
  d.color = ko_get_colorref(&f->color);
  d.hatch = gdi::HatchStyle::Cross;
  return gdi::create_brush(d);
}

uint32_t ko_create_curve_style_by_logpen(curve_style* out, const ko_logpen* lp) {
  if (!out || !lp) return 0;
  static const float dash[] = {4, 4};
  static const float dot[] = {1, 4};
  static const float dash_dot[] = {8, 2, 1, 2};
  static const float dash_dot_dot[] = {5, 2, 1, 2, 1, 2};
  const float* pattern = nullptr;
  uint32_t n = 0;
  switch (lp->style) {
  case PenStyle::Dash: pattern = dash, n = 2; break;
  case PenStyle::Dot: pattern = dot, n = 2; break;
  case PenStyle::DashDot: pattern = dash_dot, n = 4; break;
  case PenStyle::DashDotDot: pattern = dash_dot_dot, n = 6; break;
  default: break;
  }
  out->width = static_cast<float>(lp->width);
  if (lp->style == PenStyle::Null)
    out->color = color{1.0f, 1.0f, 1.0f};
  else
    ko_create_color_by_colorref(&out->color, lp->color);
  // The longest pattern (six entries) fills the record exactly.
  out->font.n = n;
  std::memset(out->font.len, 0, sizeof out->font.len);
  if (n) std::memcpy(out->font.len, pattern, n * sizeof(float));
  return n;
}

void ko_create_fill_area_style_by_logbrush(fill_area_style* out, const ko_logbrush* lb) {
  if (!out || !lb) return;
  out->style = static_cast<uint32_t>(lb->style);
  ko_create_color_by_colorref(&out->color, lb->color);
}

// ---- segments and polylines -----------------------------------------------------------------

void ko_segment_draw(const segment* s, ko_hdc dc) {
  if (!s || !dc) return;
  ko_pen_goto(dc, s->p1, false);
  ko_pen_goto(dc, s->p2, true);
}

void ko_segment_draw16(const segment* s, ko_hdc dc, const curve_font* font) {
  if (!s || !dc) return;
  segment_dashed(s, dc, make_pattern(font));
}

void ko_styled_segment_draw(const segment* s, const curve_style* style, ko_hdc dc) {
  if (!s || !style || !dc) return;
  TempObject pen(dc, ko_create_pen_by_curve_style(style));
  if (style->width < 0.0f) return;
  if (style->font.n != 0)
    ko_segment_draw16(s, dc, &style->font);
  else
    ko_segment_draw(s, dc);
}

void ko_thick_segment_draw(const segment* s, ko_hdc dc) {
  if (!s || !dc) return;
  TempObject pen(dc, copy_of_current_pen(dc));
  ko_segment_draw(s, dc);
}

void ko_thick_segment_draw16(const segment* s, ko_hdc dc, const curve_font* font) {
  if (!s || !dc) return;
  TempObject pen(dc, copy_of_current_pen(dc));
  ko_segment_draw16(s, dc, font);
}

void ko_polyline_draw(const polyline* pl, ko_hdc dc) {
  if (!pl || !dc) return;
  polyline_solid(pl, dc);
}

void ko_polyline_draw16(const polyline* pl, ko_hdc dc, const curve_font* font) {
  if (!pl || !dc) return;
  polyline_dashed(pl, dc, make_pattern(font));
}

void ko_styled_polyline_draw(const polyline* pl, const curve_style* style, ko_hdc dc) {
  if (!pl || !style || !dc) return;
  TempObject pen(dc, ko_create_pen_by_curve_style(style));
  if (style->width < 0.0f) return;
  if (style->font.n != 0)
    ko_polyline_draw16(pl, dc, &style->font);
  else
    ko_polyline_draw(pl, dc);
}

void ko_thick_polyline_draw(const thick_polyline* tpl, ko_hdc dc) {
  if (!tpl || !dc) return;
  TempObject pen(dc, copy_of_current_pen(dc));
  ko_polyline_draw(&tpl->pl, dc);
}

void ko_thick_polyline_draw16(const thick_polyline* tpl, ko_hdc dc, const curve_font* font) {
  if (!tpl || !dc) return;
  TempObject pen(dc, copy_of_current_pen(dc));
  ko_polyline_draw16(&tpl->pl, dc, font);
}

void ko_polylines_draw(const polylines* set, ko_hdc dc) {
  if (!set || !dc) return;
  for_each_member(set, [&](const polyline* m) { polyline_solid(m, dc); });
}

void ko_polylines_draw16(const polylines* set, ko_hdc dc, const curve_font* font) {
  if (!set || !dc) return;
  const Pattern pat = make_pattern(font);
  for_each_member(set, [&](const polyline* m) { polyline_dashed(m, dc, pat); });
}

// ---- curves ------------------------------------------------------------------------------------

void ko_circle_draw(const circle* c, ko_hdc dc) {
  if (!c || !dc) return;
  StockSelection hollow(dc, gdi::StockObject::NullBrush);
  xy_rect box;
  ko_get_circle_dims(&box, c);
  dc->ellipse(trunc_i32(box.x1), trunc_i32(box.y2), trunc_i32(box.x2), trunc_i32(box.y1));
}

void ko_circle_draw16(const circle* c, ko_hdc dc, double step, const curve_font* font) {
  if (!c || !dc) return;
  StockSelection hollow(dc, gdi::StockObject::NullBrush);
  const ellip e{c->centre, direct{0.0, 1.0}, c->r, c->r};
  ko_ellip_draw16(&e, dc, step, font);
}

void ko_styled_circle_draw(const circle* c, const curve_style* style, ko_hdc dc) {
  if (!c || !style || !dc) return;
  TempObject pen(dc, ko_create_pen_by_curve_style(style));
  if (style->width < 0.0f) return;
  if (style->font.n != 0)
    ko_circle_draw16(c, dc, 10.0, &style->font);
  else
    ko_circle_draw(c, dc);
}

void ko_thick_circle_draw(const thick_circle* tc, ko_hdc dc) {
  if (!tc || !dc) return;
  TempObject pen(dc, copy_of_current_pen(dc));
  ko_circle_draw(&tc->c, dc);
}

void ko_thick_circle_draw16(const thick_circle* tc, ko_hdc dc, double step, const curve_font* font) {
  if (!tc || !dc) return;
  TempObject pen(dc, copy_of_current_pen(dc));
  ko_circle_draw16(&tc->c, dc, step, font);
}

void ko_trcircle_draw(const trcircle* arc, ko_hdc dc) {
  if (!arc || !dc) return;
  xy_rect box;
  ko_get_circle_dims(&box, reinterpret_cast<const circle*>(arc));
  cpoint S, E;
  ko_conv_cirpar_to_cpoint(&S, reinterpret_cast<const circle*>(arc), arc->start);
  ko_conv_cirpar_to_cpoint(&E, reinterpret_cast<const circle*>(arc), arc->end);
  dc->arc(trunc_i32(box.x1), trunc_i32(box.y2), trunc_i32(box.x2), trunc_i32(box.y1), trunc_i32(S.x),
          trunc_i32(S.y), trunc_i32(E.x), trunc_i32(E.y));
}

void ko_trcircle_draw16(const trcircle* arc, ko_hdc dc, double step, const curve_font* font) {
  if (!arc || !dc) return;
  StockSelection hollow(dc, gdi::StockObject::NullBrush);
  const trellip e = arc_as_trellip(arc);
  ko_trellip_draw16(&e, dc, step, font);
}

void ko_thick_trcircle_draw(const thick_trcircle* tarc, ko_hdc dc) {
  if (!tarc || !dc) return;
  TempObject pen(dc, copy_of_current_pen(dc));
  const trellip e = arc_as_trellip(&tarc->c);
  ko_trellip_draw(&e, dc, 10.0);
}

void ko_thick_trcircle_draw16(const thick_trcircle* tarc, ko_hdc dc, double step, const curve_font* font) {
  if (!tarc || !dc) return;
  TempObject pen(dc, copy_of_current_pen(dc));
  ko_trcircle_draw16(&tarc->c, dc, step, font);
}

void ko_ellip_draw(const ellip* e, ko_hdc dc, double step) {
  if (!e || !dc) return;
  const trellip t = full_ellipse(e);
  ko_trellip_draw(&t, dc, step);
}

void ko_ellip_draw16(const ellip* e, ko_hdc dc, double step, const curve_font* font) {
  if (!e || !dc) return;
  const trellip t = full_ellipse(e);
  ko_trellip_draw16(&t, dc, step, font);
}

void ko_trellip_draw(const trellip* arc, ko_hdc dc, double step) {
  if (!arc || !dc) return;
  trellip_solid(arc, dc, step, true);
}

void ko_trellip_draw16(const trellip* arc, ko_hdc dc, double step, const curve_font* font) {
  if (!arc || !dc) return;
  trellip_dashed(arc, dc, step, font);
}

// ---- areas, markers, texts ----------------------------------------------------------------------

int ko_filled0_polyline_draw(const polyline* pl, ko_hdc dc) {
  if (!pl || !dc) return 0;
  std::vector<gdi::Point> pts;
  if (!truncated_points(pl, pts)) return 0;
  if (pts.size() >= 2) dc->polygon(pts.data(), static_cast<int>(pts.size()));
  return 1;
}

int ko_filled0_polylines_draw(const polylines* set, ko_hdc dc) {
  if (!set || !dc) return 0;
  std::vector<gdi::Point> pts;
  std::vector<int> counts;
  bool ok = true;
  for_each_member(set, [&](const polyline* m) {
    if (!ok || m->n < 2) return;
    ok = truncated_points(m, pts);
    if (ok) counts.push_back(static_cast<int>(m->n));
  });
  if (!ok) return 0;
  if (counts.empty()) return 1;
  const gdi::FillMode old = dc->set_fill_mode(gdi::FillMode::Alternate);
  dc->poly_polygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
  dc->set_fill_mode(old);
  return 1;
}

int ko_filled_polyline_draw(const polyline* pl, const fill_area_style* f, ko_hdc dc) {
  if (!pl || !f || !dc) return 0;
  if (solid_fill(f)) {
    TempObject brush(dc, ko_create_brush_by_fill_area_style(f));
    return ko_filled0_polyline_draw(pl, dc);
  }
  if (pl->n == 0) return 1;
  xy_rect B;
  ko_get_polyline_dims(&B, pl);
  return hatch(dc, f, B, pl, polyline_crossings, 2 * std::size_t(pl->n) + 2);
}

int ko_filled_polylines_draw(const polylines* set, const fill_area_style* f, ko_hdc dc) {
  if (!set || !f || !dc) return 0;
  if (solid_fill(f)) {
    TempObject brush(dc, ko_create_brush_by_fill_area_style(f));
    return ko_filled0_polylines_draw(set, dc);
  }
  if (set->count == 0) return 1;
  std::size_t edges = 0;
  for_each_member(set, [&](const polyline* m) { edges += m->n; });
  xy_rect B;
  ko_get_polylines_dims(&B, set);
  return hatch(dc, f, B, set, polylines_crossings, edges + 2);
}

int ko_filled_circle_draw(const circle* c, const fill_area_style* f, ko_hdc dc) {
  if (!c || !f || !dc) return 0;
  if (solid_fill(f)) {
    gdi::Point pts[72];
    for (int i = 0; i < 72; ++i) {
      const double a = i * kPi * (1.0 / 36.0);
      pts[i] = {trunc_i32(c->centre.x + c->r * std::cos(a)), trunc_i32(c->centre.y + c->r * std::sin(a))};
    }
    TempObject brush(dc, ko_create_brush_by_fill_area_style(f));
    dc->polygon(pts, 72);
    return 1;
  }
  xy_rect B;
  ko_get_circle_dims(&B, c);
  return hatch(dc, f, B, c, circle_crossings, 2);
}

void ko_styled_cpoint_draw(const cpoint* p, const marker_style* ms, ko_hdc dc) {
  if (!p || !ms || !dc) return;
  const double x = p->x, y = p->y, s = ms->size, h = s / 2.0;
  const ko_colorref c = ko_get_colorref(&ms->color);
  const int8_t shape = static_cast<int8_t>(ms->shape);
  if (shape == 0) {
    TempObject brush(dc, gdi::create_solid_brush(c));
    if (s == 0.0) {
      dc->set_pixel(trunc_i32(x), trunc_i32(y), c);
    } else {
      const circle dot{{x, y}, h};
      xy_rect box;
      ko_get_circle_dims(&box, &dot);
      dc->ellipse(trunc_i32(box.x1), trunc_i32(box.y2), trunc_i32(box.x2), trunc_i32(box.y1));
    }
    return;
  }
  if (shape < 0 || shape > 6) return;
  TempObject pen(dc, gdi::create_pen(PenStyle::Solid, 0, c));
  auto line = [&](double x1, double y1, double x2, double y2) {
    ko_pen_goto(dc, x1, y1, false);
    ko_pen_goto(dc, x2, y2, true);
  };
  switch (shape) {
  case 1:
  case 3:
    line(x - h, y - h, x + h, y + h);
    line(x + h, y - h, x - h, y + h);
    if (shape == 1) break;
    [[fallthrough]];
  case 2:
    line(x, y - h, x, y + h);
    line(x - h, y, x + h, y);
    break;
  case 4: {
    const circle ring{{x, y}, h};
    ko_circle_draw(&ring, dc);
    break;
  }
  case 5:
    ko_pen_goto(dc, x - h, y - h, false);
    ko_pen_goto(dc, x + h, y - h, true);
    ko_pen_goto(dc, x + h, y + h, true);
    ko_pen_goto(dc, x - h, y + h, true);
    ko_pen_goto(dc, x - h, y - h, true);
    break;
  case 6:
    ko_pen_goto(dc, x - h, y - h, false);
    ko_pen_goto(dc, x + h, y - h, true);
    ko_pen_goto(dc, x, y + h, true);
    ko_pen_goto(dc, x - h, y - h, true);
    break;
  default: break;
  }
}

void ko_text_draw(const text* t, ko_hdc dc) {
  if (!t || !dc) return;
  gdi::FontDescription f;
  if (!gdi::get_font_desc(gdi::stock_object(gdi::StockObject::VariableFont), &f)) return;
  const int32_t height = trunc_i32(t->height);
  f.lfHeight = height;
  f.lfWidth = height;
  const double angle = ko_angle_by_direct(&t->dir);
  f.lfEscapement = f.lfOrientation = trunc_i32(-angle * 180.0 * 10.0 / kPi);
  gdi::set_face_name(f, "Time New Roman Cyr");
  TempObject font(dc, gdi::create_font(f));
  const gdi::BackgroundMode old_mode = dc->set_background_mode(gdi::BackgroundMode::Transparent);
  const uint32_t old_align = dc->set_text_align(gdi::text_align::Left | gdi::text_align::Bottom);
  const char* chars = reinterpret_cast<const char*>(t) + offsetof(text, str);
  dc->text_out(trunc_i32(t->origin.x), trunc_i32(t->origin.y), std::string_view(chars, t->len));
  dc->set_text_align(old_align);
  dc->set_background_mode(old_mode);
}

} // extern "C"
