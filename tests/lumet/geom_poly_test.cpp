// Polylines and polyline sets: sizes, boxes, intersections, classification,
// distances and the convex hull.
#include "geometry/lumet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

namespace {

// The buffer comes from the library's allocator and must go back to it; the default delete would
// not match. unique_ptr skips the call for a null pointer.
struct PolyDeleter {
  void operator()(polyline* p) const { ko_free_buffer_for_polyline(p); }
};
using Poly = std::unique_ptr<polyline, PolyDeleter>;

Poly make(std::initializer_list<cpoint> pts, bool closed) {
  // An empty list still gets room for one point, while n is set to 0 below, so tests can pass a
  // valid but empty polyline.
  Poly p(ko_alloc_buffer_for_polyline(pts.size() ? uint32_t(pts.size()) : 1));
  p->closed = closed ? 1 : 0;
  p->n = uint32_t(pts.size());
  uint32_t i = 0;
  for (const cpoint& q : pts) p->p[i++] = q;
  return p;
}

Poly square(bool closed = true) { return make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, closed); }

// The library takes the address of the pointer because it may replace a full array with a larger
// one. Here the memory belongs to the vector, so it is sized from the library's own upper bound
// beforehand. The extra element keeps data() usable when that bound is 0, and resize then cuts the
// result to the returned count.
std::vector<double> isct(const line& l, const polyline* pl, uint32_t all) {
  std::vector<double> buf(ko_maxn_isct_line_polyline(&l, pl) + 1);
  double* p = buf.data();
  buf.resize(ko_isct_line_polyline(&p, &l, pl, all));
  return buf;
}

TEST(GeomPolyline, SizesAndBuffers) {
  EXPECT_EQ(ko_get_polyline_sizen(1), 24u);
  EXPECT_EQ(ko_get_polyline_sizen(4), 72u);
  EXPECT_EQ(ko_get_thick_polyline_sizen(4), 80u);
  EXPECT_EQ(ko_get_polyline_size(square().get()), 72u);

  uint32_t ns[2] = {2, 3};
  polylines* set = ko_alloc_buffer_for_polylines(2, ns);
  ASSERT_NE(set, nullptr);
  set->count = 2;
  set->first.n = 2;
  // Members are packed one after another, 8 bytes of header plus 16 per point. The first has 2
  // points, so the second begins 8 + 32 = 40 bytes on. With the set's own 8 bytes the total is 8 +
  // 40 + 56 = 104.
  auto* second = reinterpret_cast<polyline*>(reinterpret_cast<char*>(&set->first) + 40);
  second->n = 3;
  EXPECT_EQ(ko_get_polylines_size(set), 104u);
  ko_free_buffer_for_polylines(set);

  // A size that cannot be expressed in 32 bits is refused, not wrapped.
  EXPECT_EQ(ko_alloc_buffer_for_polyline(0x10000000u), nullptr);

  Poly sq = square();
  std::vector<unsigned char> buf(ko_get_thick_polyline_sizen(4));
  auto* thick = reinterpret_cast<thick_polyline*>(buf.data());
  ko_set_thick_polyline(thick, 2.5, sq.get());
  EXPECT_EQ(thick->thickness, 2.5);
  EXPECT_EQ(std::memcmp(&thick->pl, sq.get(), 72), 0);
}

TEST(GeomPolyline, RectangleConversionAndBoxes) {
  Poly out(ko_alloc_buffer_for_polyline(4));
  xy_rect r{0, 0, 10, 5};
  ko_conv_xy_rect_to_polyline(out.get(), &r);
  EXPECT_EQ(out->closed, 1u);
  EXPECT_EQ(out->n, 4u);
  // The corners go up the left side first, the opposite way round to square().
  const cpoint want[4] = {{0, 0}, {0, 5}, {10, 5}, {10, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out->p[i].x, want[i].x);
    EXPECT_EQ(out->p[i].y, want[i].y);
  }
  xy_rect box;
  Poly zig = make({{3, 1}, {-2, 7}, {5, -4}}, false);
  ko_get_polyline_dims(&box, zig.get());
  EXPECT_EQ(box.x1, -2);
  EXPECT_EQ(box.y1, -4);
  EXPECT_EQ(box.x2, 5);
  EXPECT_EQ(box.y2, 7);
}

TEST(GeomPolyline, EmptyAndSinglePointPolylinesAreHandled) {
  Poly none = make({}, true), one = make({{3, 4}}, false);
  xy_rect box{9, 9, 9, 9};
  ko_get_polyline_dims(&box, none.get()); // used to end the process
  EXPECT_EQ(box.x1, 0);
  EXPECT_EQ(box.x2, 0);
  ko_get_polyline_dims(&box, one.get());
  EXPECT_EQ(box.x1, 3);
  EXPECT_EQ(box.y2, 4);

  cpoint p{0, 0}, n{-1, -1};
  EXPECT_EQ(ko_dist_cpoint_polyline(&n, &p, none.get(), KO_DIST_NEAREST), HUGE_VAL);
  EXPECT_DOUBLE_EQ(ko_dist_cpoint_polyline(&n, &p, one.get(), KO_DIST_NEAREST), 5);
  EXPECT_EQ(n.x, 3);

  line l{{-5, 4}, {0, 1}};
  EXPECT_EQ(isct(l, none.get(), 1).size(), 0u);
  EXPECT_EQ(ko_layout_cpoint_polyline(&p, none.get()), KO_CPOINT_OFF);
  xy_rect r{-1, -1, 1, 1};
  EXPECT_EQ(ko_layout_rect_polyline(&r, none.get()), KO_LAYOUT_OUTSIDE);
  xy_rect around{0, 0, 10, 10};
  EXPECT_EQ(ko_layout_rect_polyline(&around, one.get()), KO_LAYOUT_INSIDE);

  Poly hull(ko_alloc_buffer_for_polyline(1));
  EXPECT_EQ(ko_make_convex_hull(hull.get(), none.get()), 0);
  EXPECT_EQ(ko_make_convex_hull(hull.get(), one.get()), 1);
  EXPECT_EQ(hull->n, 1u);
}

TEST(GeomPolyline, PointClassification) {
  Poly closed = square(true), open = square(false);
  // An open polyline has no inside, so a point off its edges gives OPEN where the closed one tells
  // INSIDE from OFF.
  struct Case {
    cpoint p;
    int closed_code, open_code;
  } cases[] = {
      {{5, 5}, KO_CPOINT_INSIDE, KO_CPOINT_OPEN},
      {{10, 5}, KO_CPOINT_ON, KO_CPOINT_ON},
      {{0, 0}, KO_CPOINT_ON, KO_CPOINT_ON},
      {{15, 5}, KO_CPOINT_OFF, KO_CPOINT_OPEN},
      {{0, 5}, KO_CPOINT_ON, KO_CPOINT_OPEN}, // the closing edge exists only when closed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ko_layout_cpoint_polyline(&c.p, closed.get()), c.closed_code) << c.p.x << "," << c.p.y;
    EXPECT_EQ(ko_layout_cpoint_polyline(&c.p, open.get()), c.open_code) << c.p.x << "," << c.p.y;
  }
}

TEST(GeomPolyline, LineIntersections) {
  Poly sq = square();
  Poly diamond = make({{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, true);
  // With all = 0 only places where the line passes from one side to the other count; with all = 1
  // touches and the ends of an edge lying on the line count too. The line x = 0 goes through two
  // diamond vertices, each shared by two edges, and must report them once each, at t = 4 and 6.
  struct Case {
    line l;
    const polyline* pl;
    uint32_t all;
    std::vector<double> want;
  } cases[] = {
      {{{-5, 5}, {0, 1}}, sq.get(), 0, {5, 15}},
      {{{-5, 5}, {0, 1}}, sq.get(), 1, {5, 15}},
      {{{-5, 10}, {0, 1}}, sq.get(), 1, {5, 15}}, // along the top edge: its ends
      {{{-5, 10}, {0, 1}}, sq.get(), 0, {}},
      {{{0, -5}, {1, 0}}, diamond.get(), 0, {4, 6}}, // each vertex on the line once
      {{{-5, 1}, {0, 1}}, diamond.get(), 0, {}},     // touching the top vertex only
      {{{-5, 1}, {0, 1}}, diamond.get(), 1, {5}},
  };
  for (const auto& c : cases) {
    std::vector<double> got = isct(c.l, c.pl, c.all);
    ASSERT_EQ(got.size(), c.want.size()) << c.l.origin.x << "," << c.l.origin.y << " all " << c.all;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9);
  }
}

TEST(GeomPolyline, SetIntersectionsGrowTheArray) {
  // 60 squares in a row along the line y = 5: 120 crossings, beyond the
  // initial 100 values.
  const uint32_t count = 60;
  std::vector<uint32_t> ns(count, 4);
  polylines* set = ko_alloc_buffer_for_polylines(count, ns.data());
  set->count = count;
  auto* m = &set->first;
  for (uint32_t i = 0; i < count; ++i) {
    m->closed = 0; // members count as closed whatever this says
    m->n = 4;
    double x = 20.0 * i;
    m->p[0] = {x, 0};
    m->p[1] = {x + 10, 0};
    m->p[2] = {x + 10, 10};
    m->p[3] = {x, 10};
    // Members vary in length, so the next one is found by size, here 72 bytes. n must be set
    // before this line because the size depends on it.
    m = reinterpret_cast<polyline*>(reinterpret_cast<char*>(m) + ko_get_polyline_size(m));
  }
  line l{{-5, 5}, {0, 1}};
  EXPECT_GE(ko_maxn_isct_line_polylines(&l, set), 2 * count);
  // This array must come from the library's allocator, since the call below outgrows it and stores
  // a new pointer in params. Only the pointer held after the call may be read and freed.
  double* params = ko_alloc_buffer_for_linepars(100);
  uint32_t k = ko_isct_line_polylines(&params, &l, set, 0);
  ASSERT_EQ(k, 2 * count);
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_NEAR(params[2 * i], 5 + 20.0 * i, 1e-9);
    EXPECT_NEAR(params[2 * i + 1], 15 + 20.0 * i, 1e-9);
  }
  ko_free_buffer_for_linepars(params);

  xy_rect box;
  ko_get_polylines_dims(&box, set);
  EXPECT_EQ(box.x1, 0);
  EXPECT_EQ(box.x2, 20.0 * (count - 1) + 10);
  ko_free_buffer_for_polylines(set);
}

TEST(GeomPolyline, RectangleClassification) {
  Poly sq = square();
  // A rectangle equal to the square shares its edges and counts as CROSSES. Swapped corners give
  // the same answer, but unlike the circle and ellipse calls this one leaves the caller's
  // rectangle as it was.
  struct Case {
    xy_rect r;
    int code;
  } cases[] = {
      {{2, 2, 4, 4}, KO_LAYOUT_ENCLOSES}, {{-1, -1, 11, 11}, KO_LAYOUT_INSIDE}, {{11, 11, -1, -1}, KO_LAYOUT_INSIDE},
      {{5, 5, 15, 15}, KO_LAYOUT_CROSSES}, {{20, 20, 30, 30}, KO_LAYOUT_OUTSIDE}, {{0, 0, 10, 10}, KO_LAYOUT_CROSSES},
  };
  for (const auto& c : cases) {
    xy_rect r = c.r;
    EXPECT_EQ(ko_layout_rect_polyline(&r, sq.get()), c.code) << c.r.x1 << "," << c.r.y1;
    EXPECT_EQ(r.x1, c.r.x1); // not normalised
  }
}

TEST(GeomPolyline, DistanceMeasuresTheClosingEdge) {
  Poly tri = make({{0, 0}, {10, 10}, {20, 0}}, true);
  cpoint p{5, -1}, n;
  // The closing edge (20, 0)-(0, 0) is only 1 away.
  EXPECT_DOUBLE_EQ(ko_dist_cpoint_polyline(&n, &p, tri.get(), KO_DIST_NEAREST), 1);
  EXPECT_EQ(n.x, 5);
  EXPECT_EQ(n.y, 0);
  tri->closed = 0;
  // Without the closing edge the nearest place is on y = x: (5, -1) is 6 / sqrt(2) away, with its
  // foot at (2, 2). KO_DIST_END looks at the two end points instead, and (0, 0) is sqrt(25 + 1)
  // away.
  EXPECT_NEAR(ko_dist_cpoint_polyline(&n, &p, tri.get(), KO_DIST_NEAREST), 6 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(n.x, 2, 1e-12);
  EXPECT_NEAR(n.y, 2, 1e-12);
  EXPECT_NEAR(ko_dist_cpoint_polyline(&n, &p, tri.get(), KO_DIST_END), std::sqrt(26.0), 1e-12);
}

// Every input point lies inside or on the hull, which turns one way only
// (within the tolerance).
void expect_valid_hull(const polyline* hull, const polyline* in) {
  ASSERT_GE(hull->n, 3u);
  for (uint32_t i = 0; i < in->n; ++i)
    EXPECT_NE(ko_layout_cpoint_polyline(&in->p[i], hull), KO_CPOINT_OFF) << i;
  int sign = 0;
  for (uint32_t i = 0; i < hull->n; ++i) {
    const cpoint &a = hull->p[i], &b = hull->p[(i + 1) % hull->n], &c = hull->p[(i + 2) % hull->n];
    // This is twice the area of triangle abc. Divided by the length of ac it becomes the distance
    // of b from that line, which can be compared with a length tolerance whatever the size of the
    // hull.
    double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    // a vertex within the tolerance of its neighbours' line turns neither way
    if (std::fabs(cross) / std::hypot(c.x - a.x, c.y - a.y) < KO_LMES_PREC) continue;
    int s = cross > 0 ? 1 : -1;
    // The first clear turn sets the direction, so either winding is accepted as long as the rest
    // agree.
    if (sign == 0) sign = s;
    EXPECT_EQ(s, sign) << "hull turns both ways at " << i;
  }
}

TEST(GeomPolyline, ConvexHull) {
  Poly pts = make({{0, 0}, {5, 1}, {10, 0}, {10, 10}, {0, 10}}, false);
  Poly hull(ko_alloc_buffer_for_polyline(pts->n));
  ASSERT_EQ(ko_make_convex_hull(hull.get(), pts.get()), 1);
  EXPECT_EQ(hull->closed, 1u);
  ASSERT_EQ(hull->n, 4u);
  const cpoint want[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hull->p[i].x, want[i].x);
    EXPECT_EQ(hull->p[i].y, want[i].y);
  }

  // Collinear input shrinks to its two extreme points and identical points to one, and both still
  // count as success. A caller cannot assume three vertices.
  Poly line3 = make({{0, 0}, {1, 1}, {2, 2}}, false);
  ASSERT_EQ(ko_make_convex_hull(hull.get(), line3.get()), 1);
  EXPECT_EQ(hull->n, 2u);
  EXPECT_EQ(hull->p[1].x, 2);
  Poly same = make({{4, 4}, {4, 4}, {4, 4}}, false);
  ASSERT_EQ(ko_make_convex_hull(hull.get(), same.get()), 1);
  EXPECT_EQ(hull->n, 1u);
}

TEST(GeomPolyline, ConvexHullOfAwkwardInputEndsInOrder) {
  // Repeated points, points on the hull's edges and nearly collinear points
  // give a hull or a failure, never the end of the process.
  Poly repeated = make({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 5}}, true);
  Poly on_edges = make({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}}, false);
  Poly nearly = make({{0, 0}, {10, 0.000001}, {20, 0}, {30, 0.000015}, {40, 0}}, false);
  for (const polyline* in : {repeated.get(), on_edges.get(), nearly.get()}) {
    // A hull has no more vertices than its input, so the input's count is enough room.
    Poly hull(ko_alloc_buffer_for_polyline(in->n));
    if (ko_make_convex_hull(hull.get(), in))
      expect_valid_hull(hull.get(), in);
    else
      EXPECT_EQ(hull->n, 0u);
  }
  Poly hull(ko_alloc_buffer_for_polyline(8));
  ASSERT_EQ(ko_make_convex_hull(hull.get(), repeated.get()), 1);
  // Of the seven points the second (10, 0), the second (0, 0) and the inner (5, 5) must go.
  EXPECT_EQ(hull->n, 4u);
}

TEST(GeomPolyline, ConvexHullOfThinPointSets) {
  // Points a hair (up to 1e-4) off a 100-unit line at any angle: the hull is
  // a proper one, made of input points, holding every point.
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> along(0, 100), off(-1e-4, 1e-4), angle(0, 6.283185307179586);
  std::uniform_int_distribution<int> count(3, 40);
  for (int set = 0; set < 300; ++set) {
    SCOPED_TRACE(set);
    const double a = angle(gen), c = std::cos(a), s = std::sin(a);
    const int n = count(gen);
    Poly in(ko_alloc_buffer_for_polyline(uint32_t(n)));
    in->n = uint32_t(n);
    in->closed = 0;
    for (int i = 0; i < n; ++i) {
      const double u = along(gen), v = off(gen);
      // Turns (u, v) by the angle a and moves it by (50, -20), so the thin strip lies in no
      // preferred direction.
      in->p[i] = cpoint{50 + u * c - v * s, -20 + u * s + v * c};
    }
    Poly hull(ko_alloc_buffer_for_polyline(in->n));
    ASSERT_EQ(ko_make_convex_hull(hull.get(), in.get()), 1);
    if (hull->n == 2) continue; // within the tolerance of one line
    expect_valid_hull(hull.get(), in.get());
    for (uint32_t h = 0; h < hull->n; ++h) {
      bool input = false;
      // Exact equality is intended: hull vertices are taken over from the input, not computed, so
      // no rounding can enter.
      for (int i = 0; i < n && !input; ++i) input = hull->p[h].x == in->p[i].x && hull->p[h].y == in->p[i].y;
      EXPECT_TRUE(input) << h;
    }
  }
  // Points that are not numbers give no hull rather than a broken one.
  Poly bad = make({{0, 0}, {10, 0}, {NAN, 5}, {0, 10}}, false);
  Poly hull(ko_alloc_buffer_for_polyline(4));
  // Failure also sets n to 0, so a caller that overlooks the result finds an empty polyline.
  EXPECT_EQ(ko_make_convex_hull(hull.get(), bad.get()), 0);
  EXPECT_EQ(hull->n, 0u);
}

} // namespace
