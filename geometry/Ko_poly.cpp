// Polylines, polyline sets, their intersections with lines, classification,
// distances and the convex hull; the text record and its box.
#include "geometry/lumet_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Works on polylines stored as variable-length records, a short header followed by the points,
// with the members of a set packed one after another. Line intersections go edge by edge through
// ko_isct_line_segment and end up as ascending parameters along the line; for the _buf functions
// the caller first sizes the array with the matching ko_maxn function. Classification and distance
// walk the same edges. The hull is computed apart, by sorting the points and then thinning the
// result. Text is reduced to a rotated five-point outline, which then takes the polyline route.
#define KO_SOURCE "Ko_poly"

namespace {

// Edges of a polyline: n when closed, n - 1 when open, none without points.
inline uint32_t edge_count(const polyline* pl, bool closed) {
  // Without this an open empty polyline would wrap n - 1 to the largest uint32_t. A closed single
  // point does have one edge, from the point to itself.
  if (pl->n == 0) return 0;
  return closed ? pl->n : pl->n - 1;
}

inline segment edge_of(const polyline* pl, uint32_t i) {
  // The last index wraps to point 0, which gives the closing edge; open polylines never reach it
  // because edge_count stops one short.
  uint32_t j = i + 1 == pl->n ? 0 : i + 1;
  return segment{pl->p[i], pl->p[j]};
}

// No offsets are stored, so a member's own n is what leads to the next one. A wrong n loses every
// member after it.
inline const polyline* next_member(const polyline* pl) {
  return reinterpret_cast<const polyline*>(reinterpret_cast<const unsigned char*>(pl) +
                                           ko_get_polyline_size(pl));
}

// Byte size of a polyline of n points without 32-bit wrap-around; 0 points
// take the 8 bytes of the closed flag and the count.
inline std::size_t polyline_bytes(uint32_t n) { return n == 0 ? 8 : 16 * (std::size_t(n) - 1) + 24; }

// Adds to the count values already in out and returns the new count, which lets several polylines
// share one sorted array. With all set, touches and both ends of edges lying on the line count;
// otherwise only places where the outline passes from one side to the other do.
uint32_t isct_line_polyline_core(linepar* out, uint32_t count, const line* l, const polyline* pl, bool closed,
                                 uint32_t all) {
  uint32_t edges = edge_count(pl, closed);
  for (uint32_t i = 0; i < edges; ++i) {
    segment e = edge_of(pl, i);
    linepar t = 0.0;
    int k = ko_isct_line_segment(&t, l, &e);
    if (k == 1) {
      if (all) {
        count += ko_insert_linepar(out, count, t);
        continue;
      }
      // A hit well within an edge is a crossing, but one at a vertex may be a mere touch, so
      // ko_vertex_crosses_line decides. Both edges at the vertex report it, and ko_insert_linepar
      // drops the repeat. An outline that crosses by running along the line yields both ends of
      // that run.
      cpoint P;
      ko_conv_linepar_to_cpoint(&P, l, t);
      double dA = ko_dist_cpoints(&P, &e.p1);
      double dB = ko_dist_cpoints(&P, &e.p2);
      uint32_t next = i + 1 == pl->n ? 0 : i + 1;
      bool take = false;
      if (dA >= KO_LMES_PREC && dB >= KO_LMES_PREC)
        take = true;
      else if (dA < KO_LMES_PREC)
        take = ko_vertex_crosses_line(l, pl, i) || (dB < KO_LMES_PREC && ko_vertex_crosses_line(l, pl, next));
      else
        take = ko_vertex_crosses_line(l, pl, next);
      if (take) count += ko_insert_linepar(out, count, t);
    } else if (k == 2 && all) {
      count += ko_insert_linepar(out, count, ko_proj_cpoint_on_line(&e.p1, l));
      count += ko_insert_linepar(out, count, ko_proj_cpoint_on_line(&e.p2, l));
    }
  }
  return count;
}

// Adds the 0, 1 or 2 returned for each edge, which is also the most values isct_line_polyline_core
// can insert for it. The sum is therefore a safe array size, not an exact count.
uint32_t maxn_core(const line* l, const polyline* pl, bool closed) {
  uint32_t sum = 0;
  uint32_t edges = edge_count(pl, closed);
  for (uint32_t i = 0; i < edges; ++i) {
    segment e = edge_of(pl, i);
    sum += static_cast<uint32_t>(ko_isct_line_segment(nullptr, l, &e));
  }
  return sum;
}

// The text box's lower-left corner, along and up vectors.
void text_frame(const text* t, double w, double base, cpoint* P, vect* d, vect* u) {
  double h = t->height;
  *d = vect{t->dir.cos, t->dir.sin};
  *u = vect{-t->dir.sin, t->dir.cos};
  double along = 0.0, up = 0.0; // multiples of d and u to subtract from the origin
  // Groups of three choose the horizontal anchor: left, right, centre. Within a group the origin
  // is at the bottom, the top, or base above the bottom. For align 7, w = 10, height 4 and
  // direction +x, the corner is 5 left of and 4 below the origin. Values above 8 act as 0.
  switch (t->align <= 8 ? t->align : 0) {
  case 0: break;
  case 1: up = h; break;
  case 2: up = base; break;
  case 3: along = w; break;
  case 4: along = w; up = h; break;
  case 5: along = w; up = base; break;
  case 6: along = w / 2; break;
  case 7: along = w / 2; up = h; break;
  case 8: along = w / 2; up = base; break;
  }
  P->x = t->origin.x - along * d->x - up * u->x;
  P->y = t->origin.y - along * d->y - up * u->y;
}

// Goes counter-clockwise from the lower-left corner, for a positive width and height, and repeats
// that corner as the fifth point so the ring is closed by its points.
void text_outline(cpoint out[5], double w, double base, const text* t) {
  cpoint P;
  vect d, u;
  text_frame(t, w, base, &P, &d, &u);
  double h = t->height;
  out[0] = P;
  out[1] = cpoint{P.x + w * d.x, P.y + w * d.y};
  out[2] = cpoint{P.x + w * d.x + h * u.x, P.y + w * d.y + h * u.y};
  out[3] = cpoint{P.x + h * u.x, P.y + h * u.y};
  out[4] = P;
}

} // namespace

extern "C" {

// ---- sizes and buffers ------------------------------------------------------------

uint32_t ko_get_polyline_size(const polyline* pl) { return ko_get_polyline_sizen(pl->n); }

// One point is part of the 24 bytes, so 4 points take 72. For n = 0 the unsigned arithmetic wraps
// round to 8, the bare header, so empty members can be stepped over in a set.
uint32_t ko_get_polyline_sizen(uint32_t n) { return 16u * (n - 1u) + 24u; }

// The buffer comes back uninitialised: closed and n must be set before any function reads it. Null
// means the size does not fit 32 bits or malloc failed.
polyline* ko_alloc_buffer_for_polyline(uint32_t n) {
  std::size_t bytes = polyline_bytes(n);
  if (bytes > UINT32_MAX) return nullptr; // its size could not be expressed
  return static_cast<polyline*>(std::malloc(bytes));
}

void ko_free_buffer_for_polyline(polyline* pl) { std::free(pl); }

uint32_t ko_get_thick_polyline_sizen(uint32_t n) { return ko_get_polyline_sizen(n) + 8u; }

void ko_set_thick_polyline(thick_polyline* out, double thickness, const polyline* pl) {
  out->thickness = thickness;
  // memmove allows pl to be the very record already inside out.
  std::memmove(&out->pl, pl, polyline_bytes(pl->n));
}

uint32_t ko_get_polylines_size(const polylines* set) {
  uint32_t size = 8;
  const polyline* m = &set->first;
  for (uint32_t i = 0; i < set->count; ++i, m = next_member(m)) size += ko_get_polyline_size(m);
  return size;
}

// n holds the point count of each member. The total is checked after every member, so it cannot
// wrap before the test sees it.
polylines* ko_alloc_buffer_for_polylines(uint32_t count, const uint32_t* n) {
  std::size_t bytes = 8;
  for (uint32_t i = 0; i < count; ++i) {
    bytes += polyline_bytes(n[i]);
    if (bytes > UINT32_MAX) return nullptr;
  }
  // A set of few points can need less than the struct itself, which embeds a first member, so the
  // struct size is the minimum.
  return static_cast<polylines*>(std::malloc(bytes < sizeof(polylines) ? sizeof(polylines) : bytes));
}

void ko_free_buffer_for_polylines(polylines* set) { std::free(set); }

linepar* ko_alloc_buffer_for_linepars(uint32_t count) {
  // malloc(0) may return null, which callers would take for a failure, so at least one element is
  // requested.
  return static_cast<linepar*>(std::malloc(sizeof(linepar) * (count ? count : 1)));
}

void ko_free_buffer_for_linepars(linepar* params) { std::free(params); }

// The step to the next member is computed after the callback returns, so a callback must not
// change the member's n.
void ko_foreach_polyline(const polylines* set, ko_polyline_callback callback, void* context) {
  const polyline* m = &set->first;
  for (uint32_t i = 0; i < set->count; ++i, m = next_member(m)) callback(m, context);
}

// ---- boxes and conversions -----------------------------------------------------------

void ko_get_polyline_dims(xy_rect* out, const polyline* pl) {
  if (pl->n == 0) { // no points: an empty box at the origin
    *out = xy_rect{0.0, 0.0, 0.0, 0.0};
    return;
  }
  xy_rect r{pl->p[0].x, pl->p[0].y, pl->p[0].x, pl->p[0].y};
  for (uint32_t i = 1; i < pl->n; ++i) {
    const cpoint& q = pl->p[i];
    if (q.x < r.x1) r.x1 = q.x;
    if (q.y < r.y1) r.y1 = q.y;
    if (q.x > r.x2) r.x2 = q.x;
    if (q.y > r.y2) r.y2 = q.y;
  }
  *out = r;
}

void ko_get_polylines_dims(xy_rect* out, const polylines* set) {
  struct Ctx {
    xy_rect box;
    bool any;
  } ctx{{0, 0, 0, 0}, false};
  ko_foreach_polyline(
      set,
      [](const polyline* m, void* c) {
        Ctx* x = static_cast<Ctx*>(c);
        xy_rect b;
        ko_get_polyline_dims(&b, m);
        // The first member replaces the zero box instead of being joined to it; otherwise every
        // result would stretch to include the origin. A set without members keeps the zeros.
        if (x->any)
          ko_union_xy_rect(&x->box, &x->box, &b);
        else
          x->box = b;
        x->any = true;
      },
      &ctx);
  *out = ctx.box;
}

// Runs clockwise from the x1, y1 corner, the opposite way to rect_edge_lines. out needs room for
// four points.
void ko_conv_xy_rect_to_polyline(polyline* out, const xy_rect* r) {
  xy_rect c = *r;
  out->closed = 1;
  out->n = 4;
  out->p[0] = cpoint{c.x1, c.y1};
  out->p[1] = cpoint{c.x1, c.y2};
  out->p[2] = cpoint{c.x2, c.y2};
  out->p[3] = cpoint{c.x2, c.y1};
}

// ---- intersections with a line -----------------------------------------------------------

int ko_insert_linepar(linepar* values, uint32_t k, linepar t) {
  uint32_t pos = k;
  for (uint32_t i = 0; i < k; ++i) {
    if (std::fabs(values[i] - t) < KO_LMES_PREC) return 0;
    if (pos == k && values[i] > t) pos = i;
  }
  for (uint32_t i = k; i > pos; --i) values[i] = values[i - 1];
  values[pos] = t;
  return 1;
}

// Tells a crossing from a touch by the nearest vertices on either side that are off the line,
// skipping any lying on it. The vertices are taken as a ring whatever closed says.
int ko_vertex_crosses_line(const line* l, const polyline* pl, uint32_t index) {
  uint32_t n = pl->n;
  if (n == 0 || index >= n) return 0;
  if (std::fabs(ko_deriv_line_cpoint(l, &pl->p[index])) >= KO_LMES_PREC) return 0;
  uint32_t back = index, fwd = index;
  double dback = 0.0, dfwd = 0.0;
  do {
    back = back == 0 ? n - 1 : back - 1;
    dback = ko_deriv_line_cpoint(l, &pl->p[back]);
  } while (back != index && std::fabs(dback) < KO_LMES_PREC);
  do {
    fwd = fwd + 1 == n ? 0 : fwd + 1;
    dfwd = ko_deriv_line_cpoint(l, &pl->p[fwd]);
  } while (fwd != index && std::fabs(dfwd) < KO_LMES_PREC);
  // Both walks end at the same vertex when at most one vertex is off the line; there is then no
  // second side to cross to.
  if (back == fwd) return 0;
  return dback * dfwd < 0.0 ? 1 : 0;
}

uint32_t ko_maxn_isct_line_polyline(const line* l, const polyline* pl) { return maxn_core(l, pl, pl->closed != 0); }

uint32_t ko_isct_line_polyline_buf(linepar* out, const line* l, const polyline* pl, uint32_t all) {
  return isct_line_polyline_core(out, 0, l, pl, pl->closed != 0, all);
}

// Allocates nothing, unlike ko_isct_line_polylines: *params must already point to an array large
// enough for the result.
uint32_t ko_isct_line_polyline(linepar** params, const line* l, const polyline* pl, uint32_t all) {
  return ko_isct_line_polyline_buf(*params, l, pl, all);
}

// out must be sized for the hits of the whole line, because the range is applied afterwards by
// packing the kept values to the front. The ends compare exactly and count only with all set.
uint32_t ko_isct_trline_polyline_buf(linepar* out, const trline* tl, const polyline* pl, uint32_t all) {
  const line* l = reinterpret_cast<const line*>(tl);
  uint32_t k = ko_isct_line_polyline_buf(out, l, pl, all);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < k; ++i) {
    double p = out[i];
    if ((tl->t0 < p && p < tl->t1) || (all && (p == tl->t0 || p == tl->t1))) out[kept++] = p;
  }
  return kept;
}

// Touches count too, since all is passed as 1. The values left in buffer are distances from s->p1.
uint32_t ko_count_isct_segment_polyline(linepar* buffer, const segment* s, const polyline* pl) {
  trline tl;
  ko_create_trline_by_segment(&tl, s);
  return ko_isct_trline_polyline_buf(buffer, &tl, pl, 1);
}

// Every member counts as closed here: the set functions treat them so, and
// this bound sizes their arrays.
uint32_t ko_maxn_isct_line_polylines(const line* l, const polylines* set) {
  struct Ctx {
    const line* l;
    uint32_t sum;
  } ctx{l, 0};
  ko_foreach_polyline(
      set,
      [](const polyline* m, void* c) {
        Ctx* x = static_cast<Ctx*>(c);
        x->sum += maxn_core(x->l, m, true);
      },
      &ctx);
  return ctx.sum;
}

// Values from different members are merged in one list, so a hit shared by two members appears
// once; ko_isct_line_polylines keeps both.
uint32_t ko_isct_line_polylines_buf(linepar* out, const line* l, const polylines* set, uint32_t all) {
  uint32_t count = 0;
  const polyline* m = &set->first;
  for (uint32_t i = 0; i < set->count; ++i, m = next_member(m))
    count = isct_line_polyline_core(out, count, l, m, true, all);
  return count;
}

// *params may be null or a buffer from ko_alloc_buffer_for_linepars with room for at least 100
// values. It can be freed and replaced on the way, so the caller must use and free the pointer
// found there afterwards.
uint32_t ko_isct_line_polylines(linepar** params, const line* l, const polylines* set, uint32_t all) {
  if (!*params) *params = ko_alloc_buffer_for_linepars(100);
  if (!*params) return 0;
  uint32_t count = 0;
  bool failed = false;
  // Ascending insert that keeps near-duplicates (after their equals); the
  // array grows by 100 whenever it is full.
  auto add = [&](linepar t) {
    if (failed) return;
    // Capacity goes up in steps of 100, so a non-zero multiple of 100 means the array may be full:
    // the 101st value triggers a move to 200 slots.
    if (count != 0 && count % 100 == 0) {
      linepar* bigger = ko_alloc_buffer_for_linepars(count + 100);
      if (!bigger) {
        // From here on further values are ignored, and the function returns those stored so far.
        failed = true;
        return;
      }
      std::memcpy(bigger, *params, sizeof(linepar) * count);
      ko_free_buffer_for_linepars(*params);
      *params = bigger;
    }
    linepar* v = *params;
    uint32_t pos = count;
    while (pos > 0 && v[pos - 1] > t && std::fabs(v[pos - 1] - t) >= KO_LMES_PREC) {
      v[pos] = v[pos - 1];
      --pos;
    }
    v[pos] = t;
    ++count;
  };
  const polyline* m = &set->first;
  for (uint32_t mi = 0; mi < set->count; ++mi, m = next_member(m)) {
    for (uint32_t i = 0; i < m->n; ++i) {
      segment e = edge_of(m, i);
      uint32_t next = i + 1 == m->n ? 0 : i + 1;
      bool onA = std::fabs(ko_deriv_line_cpoint(l, &e.p1)) < KO_LMES_PREC;
      bool onB = std::fabs(ko_deriv_line_cpoint(l, &e.p2)) < KO_LMES_PREC;
      // Each vertex is the end of exactly one edge in the ring, so reporting only edge ends yields
      // each vertex once. Without all, a crossing that runs along the line is reported once, at
      // the vertex where the run begins.
      if (onA && onB) {
        if (all) add(ko_proj_cpoint_on_line(&e.p2, l));
      } else if (onA) {
        // the vertex belongs to the edge before
      } else if (onB) {
        if (all || ko_vertex_crosses_line(l, m, next)) add(ko_proj_cpoint_on_line(&e.p2, l));
      } else {
        linepar t;
        if (ko_isct_line_segment(&t, l, &e) == 1) add(t);
      }
    }
  }
  return count;
}

// ---- classification and distance -------------------------------------------------------

uint8_t ko_layout_cpoint_polyline(const cpoint* p, const polyline* pl) {
  bool closed = pl->closed != 0;
  uint32_t edges = edge_count(pl, closed);
  double sum = 0.0;
  for (uint32_t i = 0; i < edges; ++i) {
    segment e = edge_of(pl, i);
    // This has to come before the angle: a point on a vertex would give a zero vector and a NaN
    // sum. Anywhere on an edge is reported as KO_CPOINT_ON, ends or not.
    if (ko_layout_cpoint_segment(p, &e) != KO_CPOINT_OFF) return KO_CPOINT_ON;
    vect a{e.p1.x - p->x, e.p1.y - p->y}, b{e.p2.x - p->x, e.p2.y - p->y};
    direct d;
    ko_dir_between_vects(&d, &a, &b);
    sum += ko_angle_by_direct(&d);
  }
  if (!closed) return KO_CPOINT_OPEN;
  return std::fabs(sum) > lumet::kPi ? KO_CPOINT_INSIDE : KO_CPOINT_OFF;
}

// KO_LAYOUT_ENCLOSES means the polyline surrounds the rectangle, and KO_LAYOUT_INSIDE means the
// polyline lies within it. Any contact with a rectangle edge, touches included, is
// KO_LAYOUT_CROSSES.
uint8_t ko_layout_rect_polyline(const xy_rect* r, const polyline* pl) {
  lumet::SmallPolyline box;
  ko_conv_xy_rect_to_polyline(box.get(), r);
  for (uint32_t i = 0; i < 4; ++i) {
    segment e = edge_of(box.get(), i);
    trline tl;
    ko_create_trline_by_segment(&tl, &e);
    uint32_t room = ko_maxn_isct_line_polyline(reinterpret_cast<const line*>(&tl), pl) + 1;
    linepar* work = ko_alloc_buffer_for_linepars(room);
    if (!work) continue;
    uint32_t k = ko_count_isct_segment_polyline(work, &e, pl);
    ko_free_buffer_for_linepars(work);
    if (k != 0) return KO_LAYOUT_CROSSES;
  }
  // With no contact found, single points can stand for whole shapes. If the centre is within the
  // polyline but the corner is not, the polyline is a small one around the centre of the
  // rectangle.
  cpoint c{(r->x1 + r->x2) / 2, (r->y1 + r->y2) / 2};
  if (ko_layout_cpoint_polyline(&c, pl) == KO_CPOINT_INSIDE) {
    cpoint corner{r->x1, r->y1};
    return ko_layout_cpoint_polyline(&corner, pl) == KO_CPOINT_INSIDE ? KO_LAYOUT_ENCLOSES : KO_LAYOUT_INSIDE;
  }
  if (pl->n == 0) return KO_LAYOUT_OUTSIDE;
  return ko_layout_cpoint_polyline(&pl->p[0], box.get()) == KO_CPOINT_INSIDE ? KO_LAYOUT_INSIDE : KO_LAYOUT_OUTSIDE;
}

// mode is handed on to ko_dist_cpoint_segment for each edge. nearest must not point at p, which is
// read again for every edge after nearest has been written.
double ko_dist_cpoint_polyline(cpoint* nearest, const cpoint* p, const polyline* pl, uint32_t mode) {
  if (pl->n == 0) return HUGE_VAL; // nothing to be near; nearest is left alone
  if (pl->n == 1) {
    segment s{pl->p[0], pl->p[0]};
    return std::fabs(ko_dist_cpoint_segment(nearest, p, &s, mode));
  }
  // Every edge, the closing one of a closed polyline included.
  uint32_t edges = edge_count(pl, pl->closed != 0);
  segment first = edge_of(pl, 0);
  double best = std::fabs(ko_dist_cpoint_segment(nearest, p, &first, mode));
  for (uint32_t i = 1; i < edges; ++i) {
    segment e = edge_of(pl, i);
    cpoint q;
    double d = std::fabs(ko_dist_cpoint_segment(&q, p, &e, mode));
    // Strictly less, so among equally near edges the first one supplies the nearest point.
    if (d < best) {
      best = d;
      *nearest = q;
    }
  }
  return best;
}

// ---- convex hull ---------------------------------------------------------------------------

int ko_side_of_points(const line* l, uint32_t count, const cpoint* pts) {
  int side = 0; // 0 none yet, -1 right, +1 left
  bool touching = false;
  for (uint32_t i = 0; i < count; ++i) {
    double d = ko_deriv_line_cpoint(l, &pts[i]);
    if (d < -KO_LMES_PREC) {
      if (side > 0) return 0;
      side = -1;
    } else if (d > KO_LMES_PREC) {
      if (side < 0) return 0;
      side = 1;
    } else {
      touching = true;
    }
  }
  return touching ? 1 : 2;
}

// Returns 1 with a closed hull of one, two or more points, and 0 with n = 0 for empty or unusable
// input. out needs room for as many points as pl has and may be pl itself, so points are copied
// out before being overwritten.
static int make_convex_hull(polyline* out, const polyline* pl) {
  const uint32_t n = pl->n;
  const cpoint* p = pl->p;
  if (n == 0) return 0;
  // Looks for a first point distinct from p[0] to fix a base line; if there is none, all points
  // coincide and the hull is that one point.
  uint32_t k = 1;
  while (k < n && ko_dist_cpoints(&p[k], &p[0]) < KO_LMES_PREC) ++k;
  if (k == n) {
    out->n = 1;
    out->p[0] = p[0];
    out->closed = 1;
    return 1;
  }
  line base;
  ko_line_by_two_points(&base, &p[0], &p[k]);
  bool collinear = true;
  for (uint32_t i = k + 1; i < n && collinear; ++i)
    collinear = std::fabs(ko_deriv_line_cpoint(&base, &p[i])) < KO_LMES_PREC;
  if (collinear) {
    uint32_t imin = 0, imax = 0;
    double tmin = ko_proj_cpoint_on_line(&p[0], &base), tmax = tmin;
    for (uint32_t i = 1; i < n; ++i) {
      double t = ko_proj_cpoint_on_line(&p[i], &base);
      if (t < tmin) tmin = t, imin = i;
      if (t > tmax) tmax = t, imax = i;
    }
    // Also true when a NaN coordinate has made the projections NaN, as no comparison with NaN
    // holds.
    if (!(tmin < tmax)) {
      out->n = 0;
      return 0;
    }
    cpoint a = p[imin], b = p[imax];
    out->closed = 1;
    out->n = 2;
    out->p[0] = a;
    out->p[1] = b;
    return 1;
  }

  // Thin sets (points a hair off a long line) defeat a wrap that compares
  // distances with the absolute tolerance: a short candidate edge with
  // everything "on one side" can point anywhere. The hull is therefore built
  // with the sign of the plain cross product (monotone chain), and only then
  // are vertices that stand less than the tolerance off their neighbours'
  // line dropped.
  for (uint32_t i = 0; i < n; ++i)
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) {
      // Coordinates must be finite before the sort below: a NaN would break the ordering that
      // std::sort requires.
      out->n = 0;
      return 0;
    }
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) order[i] = i;
  // Left to right, then upwards. The index as last key gives coincident points a fixed order, so
  // the result does not depend on the sort.
  std::sort(order.begin(), order.end(), [p](uint32_t a, uint32_t b) {
    if (p[a].x != p[b].x) return p[a].x < p[b].x;
    if (p[a].y != p[b].y) return p[a].y < p[b].y;
    return a < b;
  });
  auto cross = [p](uint32_t o, uint32_t a, uint32_t b) {
    return (p[a].x - p[o].x) * (p[b].y - p[o].y) - (p[a].y - p[o].y) * (p[b].x - p[o].x);
  };
  std::vector<uint32_t> chain; // counter-clockwise, lower chain then upper
  chain.reserve(2 * std::size_t(n));
  // The first pass builds the lower chain from left to right, the second the upper chain from
  // right to left. floor stops the second pass from popping vertices of the first.
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t floor = chain.size();
    for (std::size_t r = 0; r < n; ++r) {
      const uint32_t i = pass == 0 ? order[r] : order[n - 1 - r];
      // Pops the last vertex unless the path turns left at it, which removes straight-through
      // points and duplicates as well. For (0,0), (1,1), (2,0) the product is -2, so (1,1) leaves
      // the lower chain.
      while (chain.size() >= floor + 2 && cross(chain[chain.size() - 2], chain.back(), i) <= 0.0)
        chain.pop_back();
      chain.push_back(i);
    }
    chain.pop_back(); // the turning point starts the other chain
  }

  // Drop vertices within the tolerance of the edge from the kept vertex
  // before them to the vertex after them; every vertex dropped in a run is
  // checked against the edge that finally replaces it.
  std::vector<uint32_t> hull;
  if (chain.size() >= 3) {
    // Distance from the segment, not its line: a tip beyond the segment's
    // end is a corner however close it is to the line.
    auto off_line = [p](uint32_t a, uint32_t b, uint32_t q) {
      const segment s{p[a], p[b]};
      cpoint foot;
      return ko_dist_cpoint_segment(&foot, &p[q], &s, KO_DIST_NEAREST);
    };
    // The leftmost vertex is a true corner, so the walk starts there.
    const std::size_t m = chain.size();
    hull.push_back(chain[0]);
    std::size_t run = 1; // first vertex of the current run of dropped ones
    for (std::size_t c = 1; c < m; ++c) {
      const uint32_t next = chain[(c + 1) % m];
      bool drop = true;
      // Tests the whole run of dropped vertices again, not just the current one, since the
      // replacing edge changes each time next advances and could drift away from the earlier ones.
      for (std::size_t q = run; q <= c && drop; ++q) drop = off_line(hull.back(), next, chain[q]) < KO_LMES_PREC;
      if (!drop) {
        hull.push_back(chain[c]);
        run = c + 1;
      }
    }
  } else {
    hull = chain;
  }

  // What is left is treated as a line: its ends are the leftmost point and the input point
  // farthest from it.
  if (hull.size() < 3) { // everything within the tolerance of one line
    const uint32_t a = chain[0];
    uint32_t b = a;
    for (uint32_t i = 0; i < n; ++i)
      if (ko_dist_cpoints(&p[i], &p[a]) > ko_dist_cpoints(&p[b], &p[a])) b = i;
    out->closed = 1;
    out->n = 2;
    const cpoint pa = p[a], pb = p[b];
    out->p[0] = pa;
    out->p[1] = pb;
    return 1;
  }

  // Begin where a wrap over the input order would: at the hull vertex met
  // first in the input, towards the neighbour met first.
  const std::size_t h = hull.size();
  std::size_t first = 0;
  for (std::size_t c = 1; c < h; ++c)
    if (hull[c] < hull[first]) first = c;
  // The hull is counter-clockwise, but the output follows the input's order and so may run either
  // way. For hull indices {0, 3, 2, 1} the neighbours of 0 are 3 and 1, so the walk goes backwards
  // and gives 0, 1, 2, 3.
  const bool forward = hull[(first + 1) % h] < hull[(first + h - 1) % h];
  std::vector<cpoint> pts(h);
  for (std::size_t c = 0; c < h; ++c) pts[c] = p[hull[forward ? (first + c) % h : (first + h - c) % h]];
  out->closed = 1;
  out->n = static_cast<uint32_t>(h);
  std::memcpy(out->p, pts.data(), sizeof(cpoint) * h); // out may be the input record
  return 1;
}

// Turns a failed vector allocation into the same empty result and 0 as unusable input, so
// bad_alloc does not leave the C interface.
int ko_make_convex_hull(polyline* out, const polyline* pl) {
  try {
    return make_convex_hull(out, pl);
  } catch (const std::bad_alloc&) {
    out->n = 0;
    return 0;
  }
}

int ko_eqvidist_polyline(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }

// ---- text ------------------------------------------------------------------------------------

uint32_t ko_get_text_size(const text* t) { return t->len + 56u; }

uint32_t ko_get_text_sizen(uint32_t len) { return len + 56u; }

text* ko_alloc_buffer_for_text(uint32_t len) {
  // Keeps len + 56 within 32 bits, so that ko_get_text_size can state the size of any record
  // allocated here.
  if (len > UINT32_MAX - 56u) return nullptr;
  return static_cast<text*>(std::malloc(std::size_t(len) + 56));
}

void ko_free_buffer_for_text(text* t) { std::free(t); }

void ko_get_text_dims(xy_rect* out, double w, double base, const text* t) {
  cpoint o[5];
  text_outline(o, w, base, t);
  xy_rect r{o[0].x, o[0].y, o[0].x, o[0].y};
  // The fifth outline point repeats the first, so four corners are enough for the axis-aligned box
  // of the rotated text.
  for (int i = 1; i < 4; ++i) {
    if (o[i].x < r.x1) r.x1 = o[i].x;
    if (o[i].y < r.y1) r.y1 = o[i].y;
    if (o[i].x > r.x2) r.x2 = o[i].x;
    if (o[i].y > r.y2) r.y2 = o[i].y;
  }
  *out = r;
}

// Fills only the five points; closed and n are left to the caller, as ko_layout_rect_text does
// before the call.
void ko_get_text_dimsa(polyline* out, double w, double base, const text* t) {
  cpoint o[5];
  text_outline(o, w, base, t);
  std::memcpy(out->p, o, sizeof o);
}

uint8_t ko_layout_rect_text(xy_rect* r, double w, double base, const text* t) {
  // Reorders the caller's rectangle in place before it is compared with the outline.
  ko_xy_rect_norm_view(r);
  lumet::SmallPolyline outline;
  outline.get()->closed = 1;
  // The fifth point equals the first, so the closing edge has zero length and adds nothing to the
  // angle sum.
  outline.get()->n = 5;
  ko_get_text_dimsa(outline.get(), w, base, t);
  return ko_layout_rect_polyline(r, outline.get());
}

} // extern "C"
