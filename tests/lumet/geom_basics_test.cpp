// Units, directions, rectangles, transforms, lines and segments.
#include "geometry/lumet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Micrometres are the common unit: ko_get_lunits converts into them and ko_set_lunits out of them,
// so one table row checks both ways. A plotter unit is 25 micrometres, and the codes 0 and 7 pass
// the value through unchanged.
TEST(GeomUnits, ConversionsByKind) {
  struct Case {
    double v;
    int kind;
    double micrometres;
  } cases[] = {
      {1.5, KO_LU_MM, 1500}, {2, KO_LU_PLOTTER, 50}, {1, KO_LU_INCH, 25400}, {7, 0, 7}, {7, 7, 7},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ko_get_lunits(c.v, lunits(c.kind)), c.micrometres) << c.kind;
    EXPECT_NEAR(ko_set_lunits(c.micrometres, lunits(c.kind)), c.v, 1e-12) << c.kind;
  }
  EXPECT_EQ(ko_get_lunits(1, KO_LU_INCH), 25400.0); // exact, not 25399.99...
  EXPECT_NEAR(ko_conv_lunits(1, KO_LU_INCH, KO_LU_MM), 25.4, 1e-12);
}

// A direction is stored as sine first, then cosine. The angle comes from the arcsine, and the
// cosine's sign alone decides whether it is folded to the other half: for (-0.5, -0.866) the
// arcsine is -pi/6, which becomes -5pi/6. A straight reversal gives +pi, not -pi.
TEST(GeomDirections, AngleOfDirection) {
  struct Case {
    direct d;
    double angle;
  } cases[] = {
      {{0, 1}, 0},
      {{0, -1}, kPi},
      {{-0.5, -0.866}, -2.6179938779914944},
      {{1.0000001, 0}, kPi / 2}, // sine clamped
      {{-1, 0}, -kPi / 2},
      {{0.5, 0.2}, std::asin(0.5)}, // the cosine's size is not used
  };
  for (const auto& c : cases) EXPECT_NEAR(ko_angle_by_direct(&c.d), c.angle, 1e-9) << c.d.sin << " " << c.d.cos;
}

TEST(GeomDirections, VectorDirectionAndBetween) {
  direct d;
  vect zero{0, 0}, v{3, 4};
  // A zero vector has no direction of its own and gets angle 0 here, unlike in the call with two
  // vectors below.
  ko_vect_dir(&d, &zero);
  EXPECT_EQ(d.sin, 0.0);
  EXPECT_EQ(d.cos, 1.0);
  ko_vect_dir(&d, &v);
  EXPECT_DOUBLE_EQ(d.sin, 0.8);
  EXPECT_DOUBLE_EQ(d.cos, 0.6);

  vect a{1, 0}, b{0, 2};
  ko_dir_between_vects(&d, &a, &b);
  EXPECT_NEAR(ko_angle_by_direct(&d), kPi / 2, 1e-12);
  ko_dir_between_vects(&d, &b, &a);
  EXPECT_NEAR(ko_angle_by_direct(&d), -kPi / 2, 1e-12);
  // This call divides by the lengths, so a zero vector yields a non-finite result without any
  // error return. Callers have to rule it out beforehand.
  ko_dir_between_vects(&d, &zero, &a);
  EXPECT_FALSE(std::isfinite(d.cos));

  ko_vect_sum(&v, &v, &a); // out may be an input
  EXPECT_EQ(v.x, 4);
  // The cross product is 1 * 2 - 0 * 0 = 2. The dot product on the next line uses the updated v =
  // (4, 4).
  EXPECT_EQ(ko_vect_vmult(&a, &b), 2);
  EXPECT_EQ(ko_vect_smult(&a, &v), 4);
}

TEST(GeomRects, InflateNormaliseUnion) {
  struct Case {
    xy_rect r;
    double dx, dy;
    xy_rect want;
  } cases[] = {
      {{0, 0, 10, 4}, -5, -1, {0, 1, 10, 3}}, // x would vanish: left alone
      {{0, 0, 10, 4}, 2, 1, {-2, -1, 12, 5}},
      {{0, 0, 10, 4}, -4.9, -3, {4.9, 0, 5.1, 4}},
  };
  for (const auto& c : cases) {
    xy_rect r = c.r;
    ko_xy_rect_inflate(&r, c.dx, c.dy);
    EXPECT_DOUBLE_EQ(r.x1, c.want.x1);
    EXPECT_DOUBLE_EQ(r.y1, c.want.y1);
    EXPECT_DOUBLE_EQ(r.x2, c.want.x2);
    EXPECT_DOUBLE_EQ(r.y2, c.want.y2);
  }
  xy_rect r{5, 1, 2, 3};
  ko_xy_rect_norm_view(&r);
  EXPECT_EQ(r.x1, 2);
  EXPECT_EQ(r.x2, 5);
  EXPECT_EQ(r.y1, 1);
  EXPECT_EQ(r.y2, 3);

  xy_rect a{0, 0, 5, 5}, b{-1, 2, 3, 9};
  // The result overwrites the first operand, so the function has to cope with its output being one
  // of its inputs.
  ko_union_xy_rect(&a, &a, &b);
  EXPECT_EQ(a.x1, -1);
  EXPECT_EQ(a.y1, 0);
  EXPECT_EQ(a.x2, 5);
  EXPECT_EQ(a.y2, 9);
}

TEST(GeomTransforms, PointsCirclesAndRegions) {
  // The initialiser gives shift, scale, direction as sine and cosine, then the signs of the two
  // axes. Here (1, 1) is doubled and y mirrored, giving (2, -2).
  ctrans t{0, 0, 2, {0, 1}, 1, -1};
  cpoint p;
  ko_vector_ctrans(&p, cpoint{1, 1}, &t);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, -2);
  // A null transform stands for the identity.
  ko_vector_ctrans(&p, cpoint{3, 4}, nullptr);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);

  circle c{{1, 1}, 3};
  ko_circle_ctrans(&c, &c, &t);
  EXPECT_EQ(c.r, 6); // the scale, never the sign
  EXPECT_EQ(c.centre.y, -2);

  // Rotation by +90 degrees in this transform's sense: (1, 0) -> (0, -1).
  ctrans rot{10, 20, 1, {1, 0}, 1, 1};
  trcircle arc{{1, 0}, 2, 0.5, 1.5};
  // The shift comes after the rotation: (1, 0) turns to (0, -1), and adding (10, 20) gives (10,
  // 19).
  ko_trcircle_ctrans(&arc, &arc, &rot);
  EXPECT_NEAR(arc.centre.x, 10, 1e-12);
  EXPECT_NEAR(arc.centre.y, 19, 1e-12);
  EXPECT_EQ(arc.start, 0.5); // angles copied unchanged
  EXPECT_EQ(arc.end, 1.5);

  xy_rect from{0, 0, 100, 50}, to{10, 20, 60, 120};
  ctrans m;
  // The two axes would need scales of 50 / 100 and 100 / 50. The smaller is used for both, so the
  // source fits with its proportions kept: y ends at 20 + 50 * 0.5 = 45, short of the 120
  // available.
  ko_map_rect_regions(&m, &from, &to);
  EXPECT_EQ(m.scale, 0.5);
  EXPECT_EQ(m.tx, 10);
  EXPECT_EQ(m.ty, 20);
  xy_rect mapped;
  ko_xy_rect_ctrans(&mapped, &from, &m);
  EXPECT_EQ(mapped.x2, 60);
  EXPECT_EQ(mapped.y2, 45);
}

TEST(GeomLines, DistancesProjectionsAndBuilders) {
  line l{{0, 0}, {0, 1}};
  cpoint above{3, 2}, below{3, -2};
  // The distance is signed, positive to the left of the line's direction.
  EXPECT_NEAR(ko_deriv_line_cpoint(&l, &above), 2, 1e-9);
  EXPECT_NEAR(ko_deriv_line_cpoint(&l, &below), -2, 1e-9);
  EXPECT_EQ(ko_proj_cpoint_on_line(&above, &l), 3);
  line none{{1, 1}, {0, 0}};
  // With a zero direction there is no line to measure from, so the plain distance to the origin
  // point is returned: the offset (2, 1) has length sqrt(5).
  EXPECT_DOUBLE_EQ(ko_deriv_line_cpoint(&none, &above), std::sqrt(5.0));

  line out{{9, 9}, {0.25, 0.75}};
  cpoint p1{1, 1}, p2{1.000001, 1};
  // Points a millionth apart count as the same. The failing call has already moved the origin but
  // leaves the direction alone, so the output is partly changed.
  EXPECT_EQ(ko_line_by_two_points(&out, &p1, &p2), 0);
  EXPECT_EQ(out.origin.x, 1);
  EXPECT_EQ(out.dir.sin, 0.25); // left as it was
  cpoint p3{1, 3};
  EXPECT_EQ(ko_line_by_two_points(&out, &p1, &p3), 1);
  EXPECT_EQ(out.dir.sin, 1);

  trline tl;
  segment s{{1, 1}, {4, 5}};
  // The parameter is length along the line: the offset (3, 4) is 5 long, so t runs from 0 to 5.
  ko_create_trline_by_segment(&tl, &s);
  EXPECT_EQ(tl.t0, 0);
  EXPECT_EQ(tl.t1, 5);
  EXPECT_DOUBLE_EQ(tl.dir.cos, 0.6);
}

TEST(GeomLines, LineAgainstSegment) {
  line x_axis{{0, 0}, {0, 1}};
  struct Case {
    segment s;
    // The count is 2 when the segment lies along the line, as no single crossing exists then.
    // Touching with an end point counts as 1. The position t is written only for a count of 1.
    int count;
    double t; // NAN: t left as it was
  } cases[] = {
      {{{1, 1}, {3, -1}}, 1, 2},
      {{{1, 1}, {3, 2}}, 0, NAN},
      {{{1, 0}, {5, 0}}, 2, NAN},
      {{{4, 0}, {4, 5}}, 1, 4},
      {{{4, 5}, {6, 0}}, 1, 6},
  };
  for (const auto& c : cases) {
    // A value no case can produce shows whether the function wrote to t.
    double t = -99;
    EXPECT_EQ(ko_isct_line_segment(&t, &x_axis, &c.s), c.count);
    if (std::isnan(c.t))
      EXPECT_EQ(t, -99);
    else
      EXPECT_NEAR(t, c.t, 1e-9);
    EXPECT_EQ(ko_isct_line_segment(nullptr, &x_axis, &c.s), c.count);
  }
}

TEST(GeomLines, PointAgainstSegment) {
  segment s{{0, 0}, {10, 0}};
  struct Case {
    cpoint p;
    int code;
  } cases[] = {
      {{5, 0}, KO_CPOINT_INSIDE}, {{0.000005, 0}, KO_CPOINT_ON}, {{10, 0}, KO_CPOINT_ON},
      {{11, 0}, KO_CPOINT_OFF},   {{5, 0.1}, KO_CPOINT_OFF},
  };
  for (const auto& c : cases) EXPECT_EQ(ko_layout_cpoint_segment(&c.p, &s), c.code) << c.p.x << "," << c.p.y;
  // This segment is shorter than the tolerance, so it has no inside and acts as a single point.
  segment tiny{{0, 0}, {0.000001, 0}};
  cpoint at{0, 0}, away{1, 0};
  EXPECT_EQ(ko_layout_cpoint_segment(&at, &tiny), KO_CPOINT_ON);
  EXPECT_EQ(ko_layout_cpoint_segment(&away, &tiny), KO_CPOINT_OFF);
}

TEST(GeomLines, DistanceToSegmentByMode) {
  segment s{{0, 0}, {10, 0}};
  cpoint p{5, 3}, n;
  EXPECT_DOUBLE_EQ(ko_dist_cpoint_segment(&n, &p, &s, KO_DIST_NEAREST), 3);
  EXPECT_EQ(n.x, 5);
  EXPECT_EQ(n.y, 0);
  EXPECT_DOUBLE_EQ(ko_dist_cpoint_segment(&n, &p, &s, KO_DIST_END), std::sqrt(34.0));
  EXPECT_EQ(n.x, 10); // equal end distances choose p2
  cpoint beyond{13, 4};
  // The foot at x = 13 lies past the end (10, 0), so the distance is taken to that end: offset (3,
  // 4), length 5. The line mode ignores the ends and gives 4.
  EXPECT_DOUBLE_EQ(ko_dist_cpoint_segment(&n, &beyond, &s, KO_DIST_NEAREST), 5); // foot off: nearest end
  EXPECT_DOUBLE_EQ(ko_dist_cpoint_segment(&n, &beyond, &s, KO_DIST_LINE), 4);
  EXPECT_EQ(n.x, 13); // the foot on the line

  EXPECT_DOUBLE_EQ(ko_deriv_segment_cpoint(&s, &p), 3);
  cpoint under{5, -3};
  EXPECT_DOUBLE_EQ(ko_deriv_segment_cpoint(&s, &under), -3);
  // Past the end the size is the distance to the nearest end point, and the sign still tells the
  // side.
  EXPECT_DOUBLE_EQ(ko_deriv_segment_cpoint(&s, &beyond), 5);
  cpoint on{4, 0};
  EXPECT_EQ(ko_deriv_segment_cpoint(&s, &on), 0);
}

TEST(GeomLines, SegmentAgainstRectangle) {
  struct Case {
    segment s;
    int code;
  } cases[] = {
      {{{2, 2}, {8, 8}}, KO_LAYOUT_INSIDE},       {{{5, 5}, {15, 5}}, KO_LAYOUT_CROSSES},
      {{{-5, 0}, {15, 0}}, KO_LAYOUT_ALONG_EDGE}, {{{3, 0}, {7, 0}}, KO_LAYOUT_ALONG_EDGE},
      {{{-5, -5}, {-1, -1}}, KO_LAYOUT_OUTSIDE},  {{{0, 0}, {10, 10}}, KO_LAYOUT_CROSSES},
      {{{12, 0}, {20, 0}}, KO_LAYOUT_OUTSIDE},
  };
  for (const auto& c : cases) {
    // The corners are passed in reverse on purpose, since the function sorts them in the caller's
    // rectangle.
    xy_rect r{10, 10, 0, 0};
    EXPECT_EQ(ko_layout_rect_segm(&r, &c.s), c.code) << c.s.p1.x << "," << c.s.p1.y;
    EXPECT_EQ(r.x1, 0); // normalised in place
    EXPECT_EQ(r.y2, 10);
  }
}

TEST(GeomAsserts, BrokenPreconditionReportsExpressionAndSource) {
  double a[1] = {1}, b[1] = {2}, c[1] = {0}, d[1] = {4}, x[1];
  // With n = 1 the only broken condition is a[0] = 1, which should be zero because the first row
  // has no left neighbour. The death test runs the call in a child process and matches its error
  // output, so brackets in the pattern are escaped.
  EXPECT_DEATH(ko_progon3(1, a, b, c, d, x),
               "Assertion failed: fabs\\(a\\[0\\]\\)<KO_LMES_PREC && fabs\\(c\\[n-1\\]\\)<KO_LMES_PREC, "
               "file Ko_math, line [0-9]+");
}

} // namespace
