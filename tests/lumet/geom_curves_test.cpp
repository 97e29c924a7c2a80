// Circles, arcs, ellipses and elliptic arcs.
#include "geometry/lumet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

void expect_rect(const xy_rect& r, double x1, double y1, double x2, double y2, double tol = 1e-9) {
  EXPECT_NEAR(r.x1, x1, tol);
  EXPECT_NEAR(r.y1, y1, tol);
  EXPECT_NEAR(r.x2, x2, tol);
  EXPECT_NEAR(r.y2, y2, tol);
}

TEST(GeomCircle, PolarAngleOfPoint) {
  // Angles run from just above -pi up to pi: (-1, 0) gives +pi and (0, -1) gives -pi/2. A point
  // 0.00009 off the circle is accepted, one 0.0002 off is refused.
  circle unit{{0, 0}, 1};
  struct Case {
    cpoint p;
    int ok;
    double angle;
  } cases[] = {
      {{0, 1}, 1, kPi / 2}, {{-1, 0}, 1, kPi}, {{1.00009, 0}, 1, 0}, {{1.0002, 0}, 0, 42}, {{0, -1}, 1, -kPi / 2},
  };
  for (const auto& c : cases) {
    // The refused point expects 42 back, so on a 0 return the output is left as it was and must
    // not be used as an angle.
    double a = 42;
    EXPECT_EQ(ko_conv_cpoint_to_cirpar(&a, &unit, &c.p), c.ok) << c.p.x;
    EXPECT_NEAR(a, c.angle, 1e-12) << c.p.x;
  }
  cpoint q;
  circle c{{1, 2}, 2};
  ko_conv_cirpar_to_cpoint(&q, &c, kPi / 2);
  EXPECT_NEAR(q.x, 1, 1e-12);
  EXPECT_NEAR(q.y, 4, 1e-12);
}

TEST(GeomCircle, LineIntersections) {
  circle c{{0, 0}, 5};
  // A direction is written {sin, cos}, so {0, 1} points along +x and t is the distance from the
  // line's origin. From (-10, 0) the circle is entered at x = -5, t = 5, and left at x = 5, t =
  // 15. At y = 4.999995 the exact chord still reaches 0.007 either side of t = 10, yet it counts
  // as one touch.
  struct Case {
    line l;
    int count;
    double t0, t1;
  } cases[] = {
      {{{-10, 0}, {0, 1}}, 2, 5, 15},
      {{{-10, 5}, {0, 1}}, 1, 10, 0},
      {{{-10, 4.999995}, {0, 1}}, 1, 10, 0},
      {{{-10, 6}, {0, 1}}, 0, 0, 0},
  };
  for (const auto& k : cases) {
    double t[2] = {0, 0};
    ASSERT_EQ(ko_isct_line_circle(t, &k.l, &c), k.count) << k.l.origin.y;
    if (k.count >= 1) EXPECT_NEAR(t[0], k.t0, 1e-9);
    if (k.count == 2) EXPECT_NEAR(t[1], k.t1, 1e-9);
  }
}

TEST(GeomCircle, LineAgainstArcNormalisesTheArc) {
  line x_axis{{-10, 0}, {0, 1}};
  // Meets x = 5 at t = 5 and x = -5 at t = 15. The arc pi/2..pi rejects the first meeting, and the
  // second must then land in t[0].
  line back{{10, 0}, {0, -1}};
  // Both ends belong to the arc, so pi..2*pi still gives two points. The call rewrites the
  // caller's angles into one turn from 0: -pi/2 becomes 3*pi/2 and 2*pi becomes 0. A full turn is
  // the exception and is stored as 0..2*pi, since reducing both ends would leave them equal.
  struct Case {
    const line* l;
    double start, end;
    int count;
    double t0;
    double nstart, nend; // the arc's angles afterwards
  } cases[] = {
      {&x_axis, 0, kPi, 2, 5, 0, kPi},
      {&x_axis, kPi, 2 * kPi, 2, 5, kPi, 0},
      {&back, kPi / 2, kPi, 1, 15, kPi / 2, kPi},
      {&x_axis, -kPi / 2, kPi / 2, 1, 15, 3 * kPi / 2, kPi / 2},
      {&x_axis, 1, 1 + 2 * kPi, 2, 5, 0, 2 * kPi},
  };
  for (const auto& c : cases) {
    trcircle arc{{0, 0}, 5, c.start, c.end};
    double t[2] = {0, 0};
    EXPECT_EQ(ko_isct_line_trcircle(t, c.l, &arc), c.count) << c.start << ".." << c.end;
    EXPECT_NEAR(t[0], c.t0, 1e-9) << c.start << ".." << c.end;
    EXPECT_NEAR(arc.start, c.nstart, 1e-12);
    EXPECT_NEAR(arc.end, c.nend, 1e-12);
  }
}

TEST(GeomCircle, DistancesToCircleAndArc) {
  circle c{{0, 0}, 5};
  // The circle distance is radius minus distance from the centre: 5 - 0 = 5 inside, 5 - 7 = -2
  // outside. A point 0.000005 off gives exactly 0.
  cpoint centre{0, 0}, far{7, 0}, near{5.000005, 0};
  EXPECT_EQ(ko_deriv_circle_cpoint(&c, &centre), 5);
  EXPECT_EQ(ko_deriv_circle_cpoint(&c, &far), -2);
  EXPECT_EQ(ko_deriv_circle_cpoint(&c, &near), 0);

  trcircle arc{{0, 0}, 5, 0, kPi / 2};
  // The arc distance has no such sign: (0, 8) is outside and gives +3. (3, -4) lies on the full
  // circle but off the quarter turn, so it is measured to an end.
  cpoint end{5, 0}, outside{0, 8}, below{3, -4}, left{-8, 0};
  EXPECT_EQ(ko_deriv_trcircle_cpoint(&arc, &end), 0);
  EXPECT_NEAR(ko_deriv_trcircle_cpoint(&arc, &outside), 3, 1e-9);
  EXPECT_NEAR(ko_deriv_trcircle_cpoint(&arc, &below), std::hypot(2, 4), 1e-9); // nearest end (5, 0)
  EXPECT_NEAR(ko_deriv_trcircle_cpoint(&arc, &left), std::hypot(8, 5), 1e-9);
}

TEST(GeomCircle, BoxesOfCirclesAndArcs) {
  xy_rect r;
  circle c{{1, 2}, 3};
  ko_get_circle_dims(&r, &c);
  expect_rect(r, -2, -1, 4, 5);
  // An arc's box spans its two ends and the axis extremes it sweeps over. For pi/4..3*pi/4 the
  // ends give y = 3.54, and passing pi/2 raises the top to 5. The sweep is counter-clockwise, so
  // pi/2..-pi/2 covers the left half.
  struct Case {
    double start, end;
    xy_rect box;
  } cases[] = {
      {0, kPi / 2, {0, 0, 5, 5}},
      {kPi / 4, 3 * kPi / 4, {-5 * M_SQRT1_2, 5 * M_SQRT1_2, 5 * M_SQRT1_2, 5}},
      {-kPi / 2, kPi / 2, {0, -5, 5, 5}},
      {kPi / 2, -kPi / 2, {-5, -5, 0, 5}},
      {0, 2 * kPi, {-5, -5, 5, 5}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.start << ".." << k.end);
    trcircle arc{{0, 0}, 5, k.start, k.end};
    ko_get_trcircle_dims(&r, &arc);
    expect_rect(r, k.box.x1, k.box.y1, k.box.x2, k.box.y2, 1e-9);
  }
}

TEST(GeomCircle, RectangleClassification) {
  circle c{{0, 0}, 5};
  // INSIDE means the curve lies in the rectangle, ENCLOSES that the circle surrounds it. An arc
  // bounds no area, so {1, 1, 2, 2} is ENCLOSES for the circle but OUTSIDE for the arc. {-8, -8,
  // -3, -3} has a corner 4.24 from the centre and crosses the circle, away from the arc.
  struct Case {
    xy_rect r;
    int circle_code, arc_code; // arc: start 0, end pi/2
  } cases[] = {
      {{-10, -10, 10, 10}, KO_LAYOUT_INSIDE, KO_LAYOUT_INSIDE},
      {{-1, -1, 1, 1}, KO_LAYOUT_ENCLOSES, KO_LAYOUT_OUTSIDE},
      {{4, -1, 8, 1}, KO_LAYOUT_CROSSES, KO_LAYOUT_CROSSES},
      {{20, 20, 30, 30}, KO_LAYOUT_OUTSIDE, KO_LAYOUT_OUTSIDE},
      {{1, 1, 2, 2}, KO_LAYOUT_ENCLOSES, KO_LAYOUT_OUTSIDE},
      {{3, 3, 8, 8}, KO_LAYOUT_CROSSES, KO_LAYOUT_CROSSES},
      {{-8, -8, -3, -3}, KO_LAYOUT_CROSSES, KO_LAYOUT_OUTSIDE},
      {{-1, 4, 6, 6}, KO_LAYOUT_CROSSES, KO_LAYOUT_CROSSES},
      {{2, 2, 6, 6}, KO_LAYOUT_CROSSES, KO_LAYOUT_CROSSES},
  };
  for (const auto& k : cases) {
    xy_rect r = k.r;
    EXPECT_EQ(ko_layout_rect_circle(&r, &c), k.circle_code) << k.r.x1 << "," << k.r.y1;
    trcircle arc{{0, 0}, 5, 0, kPi / 2};
    r = k.r;
    EXPECT_EQ(ko_layout_rect_trcircle(&r, &arc), k.arc_code) << k.r.x1 << "," << k.r.y1;
  }
  xy_rect reversed{10, 10, -10, -10};
  // The call puts the corners in order in the caller's own record, which is why the loop above
  // copies its rectangle before each call.
  EXPECT_EQ(ko_layout_rect_circle(&reversed, &c), KO_LAYOUT_INSIDE);
  expect_rect(reversed, -10, -10, 10, 10);

  // A part of the arc inside the rectangle, its ends outside it.
  trcircle wide{{0, 0}, 5, -kPi / 4, kPi / 4};
  // The ends lie at (3.54, -3.54) and (3.54, 3.54), left of the strip. The arc crosses x = 4.9 at
  // y = -0.995 and 0.995, so testing the ends alone would miss it.
  xy_rect strip{4.9, -1, 6, 1};
  EXPECT_EQ(ko_layout_rect_trcircle(&strip, &wide), KO_LAYOUT_CROSSES);
}

TEST(GeomCircle, ThickRecords) {
  circle c{{1, 2}, 3};
  thick_circle tc;
  ko_set_thick_circle(&tc, 0.5, &c);
  EXPECT_EQ(tc.c.r, 3);
  EXPECT_EQ(tc.thickness, 0.5);
  trcircle a{{1, 2}, 3, 0.1, 0.2};
  thick_trcircle ta;
  ko_set_thick_trcircle(&ta, 0.25, &a);
  EXPECT_EQ(ta.c.end, 0.2);
  EXPECT_EQ(ta.thickness, 0.25);
}

// b is the distance of vb from the a axis, not from the centre, and vb need not lie on the
// ellipse: (3, 4) is 5 from the centre but 4 from the x axis, so b = 4.
ellip ellipse_10_4() {
  ellip e;
  cpoint c{0, 0}, va{10, 0}, vb{3, 4};
  ko_set_ellip_c_va_vb(&e, &c, &va, &vb);
  return e;
}

TEST(GeomEllipse, Builders) {
  ellip e = ellipse_10_4();
  EXPECT_EQ(e.axis.sin, 0);
  EXPECT_EQ(e.axis.cos, 1);
  EXPECT_EQ(e.a, 10);
  EXPECT_EQ(e.b, 4);

  // a-axis end on the centre: the segment through vb
  ellip d;
  cpoint c{0, 0}, vb{0, 3};
  // With a zero, the axis turns towards vb and b is measured along it instead of across it.
  ko_set_ellip_c_va_vb(&d, &c, &c, &vb);
  EXPECT_EQ(d.a, 0);
  EXPECT_EQ(d.b, 3);
  EXPECT_DOUBLE_EQ(d.axis.sin, 1);

  trellip arc;
  ko_set_trellip_ellip(&arc, &e, 0, kPi / 2);
  EXPECT_NEAR(arc.start, 0, 1e-12);
  EXPECT_NEAR(arc.end, kPi / 2, 1e-12);
  // The arguments are polar angles, while the arc stores ellipse parameters. On the 45 degree ray
  // x = y, so 10*cos(t) = 4*sin(t) and t = atan2(10, 4), about 1.19. At 0 and pi/2 the two agree.
  ko_set_trellip_ellip(&arc, &e, kPi / 4, kPi / 2);
  EXPECT_NEAR(arc.start, std::atan2(10, 4), 1e-12);
  trellip deg;
  cpoint va{10, 0}, vb4{3, 4};
  ko_set_trellip_c_va_vb(&deg, &c, &va, &vb4, 45, 90);
  EXPECT_NEAR(deg.start, arc.start, 1e-12);
  EXPECT_NEAR(deg.end, arc.end, 1e-12);
}

TEST(GeomEllipse, FullSweepIsStoredAsWholeEllipse) {
  ellip e = ellipse_10_4();
  trellip arc{e, 99, 99};
  ko_set_trellip_ellip(&arc, &e, 0, 2 * kPi);
  EXPECT_EQ(arc.start, 0);
  EXPECT_EQ(arc.end, 2 * kPi);
  cpoint c{0, 0}, va{10, 0}, vb{3, 4};
  // 30 and 390 degrees are the same direction, so ends converted one by one would coincide. The
  // full turn is kept and the start angle is dropped.
  ko_set_trellip_c_va_vb(&arc, &c, &va, &vb, 30, 390);
  EXPECT_EQ(arc.start, 0);
  EXPECT_EQ(arc.end, 2 * kPi);

  // A degenerate ellipse still gets its arc written.
  arc.start = arc.end = 99;
  ko_set_trellip_c_va_vb(&arc, &c, &c, &vb, 0, 90);
  EXPECT_EQ(arc.start, 0);
  EXPECT_NEAR(arc.end, kPi / 2, 1e-12);
}

TEST(GeomEllipse, PointsAndParameters) {
  ellip e = ellipse_10_4();
  // (0, 9) is far off the ellipse and still gets pi/2: unlike the circle call, this one accepts
  // it.
  struct Case {
    cpoint p;
    double t;
  } cases[] = {{{0, 4}, kPi / 2}, {{-10, 0}, kPi}, {{10, 0}, 0}, {{0, -4}, -kPi / 2}, {{0, 9}, kPi / 2}};
  for (const auto& c : cases) {
    double t = -1;
    EXPECT_EQ(ko_conv_cpoint_to_ellpar(&t, &e, &c.p), 1);
    EXPECT_NEAR(t, c.t, 1e-12) << c.p.x << "," << c.p.y;
  }
  cpoint q;
  ko_conv_ellpar_to_cpoint(&q, &e, kPi / 2);
  EXPECT_NEAR(q.x, 0, 1e-12);
  EXPECT_NEAR(q.y, 4, 1e-12);
  ellip turned = e;
  turned.axis = direct{1, 0};
  ko_conv_ellpar_to_cpoint(&q, &turned, 0);
  EXPECT_NEAR(q.x, 0, 1e-12);
  EXPECT_NEAR(q.y, 10, 1e-12);

  ellip point{{1, 1}, {0, 1}, 0, 0};
  double t;
  EXPECT_EQ(ko_conv_cpoint_to_ellpar(&t, &point, &q), 0);
}

TEST(GeomEllipse, LineIntersections) {
  ellip e = ellipse_10_4();
  // An exact touch at y = 4 counts once, but 0.000005 above it there is no meeting. Upwards from
  // (0, -10), y = -4 and y = 4 give t = 6 and 14.
  struct Case {
    line l;
    int count;
    double t0, t1;
  } cases[] = {
      {{{-20, 0}, {0, 1}}, 2, 10, 30},
      {{{-20, 4}, {0, 1}}, 1, 20, 0},
      {{{-20, 4.000005}, {0, 1}}, 0, 0, 0},
      {{{-20, 5}, {0, 1}}, 0, 0, 0},
      {{{0, -10}, {1, 0}}, 2, 6, 14},
  };
  for (const auto& k : cases) {
    double t[2] = {0, 0};
    ASSERT_EQ(ko_isct_line_ellip(t, &k.l, &e), k.count) << k.l.origin.x << "," << k.l.origin.y;
    if (k.count >= 1) EXPECT_NEAR(t[0], k.t0, 1e-9);
    if (k.count == 2) EXPECT_NEAR(t[1], k.t1, 1e-9);
  }
  // Degenerate ellipse along the x axis from -3 to 3, a line containing it.
  ellip seg{{0, 0}, {0, 1}, 3, 0};
  line along{{-10, 0}, {0, 1}};
  double t[2];
  ASSERT_EQ(ko_isct_line_ellip(t, &along, &seg), 2);
  EXPECT_NEAR(t[0], 7, 1e-12);
  EXPECT_NEAR(t[1], 13, 1e-12);
  line across{{1, -5}, {1, 0}};
  ASSERT_EQ(ko_isct_line_ellip(t, &across, &seg), 1);
  EXPECT_NEAR(t[0], 5, 1e-12);
}

TEST(GeomEllipse, LineAgainstArc) {
  ellip e = ellipse_10_4();
  line x_axis{{-20, 0}, {0, 1}};
  line y_axis{{0, -10}, {1, 0}};
  line back{{20, 0}, {0, -1}};
  // t0 is the first value left after meetings off the arc are dropped. An arc whose end is below
  // its start runs on through pi, and one ending at 3*pi/2 must still take in the lower point,
  // whose parameter is also -pi/2.
  struct Case {
    const line* l;
    double start, end;
    int count;
    double t0;
  } cases[] = {
      {&x_axis, 0, kPi, 2, 10},
      {&x_axis, kPi / 4, kPi, 1, 10},
      {&y_axis, 0, kPi, 1, 14},           // only the upper point (0, 4)
      {&y_axis, kPi, 0, 1, 6},            // lower half through -pi/2
      {&y_axis, 0, 2 * kPi, 2, 6},        // whole ellipse, lower half included
      {&y_axis, kPi / 2, 3 * kPi / 2, 2, 6}, // ends beyond pi
      {&back, kPi / 2, -kPi / 2, 1, 30},     // the second point, at parameter pi
  };
  for (const auto& c : cases) {
    trellip arc{e, c.start, c.end};
    double t[2] = {0, 0};
    EXPECT_EQ(ko_isct_line_trellip(t, c.l, &arc), c.count) << c.start << ".." << c.end;
    EXPECT_NEAR(t[0], c.t0, 1e-9) << c.start << ".." << c.end;
  }
}

TEST(GeomEllipse, Boxes) {
  ellip e = ellipse_10_4();
  xy_rect r;
  ko_get_ellip_dims(&r, &e);
  expect_rect(r, -10, -4, 10, 4);
  ellip turned = e;
  turned.axis = direct{1, 0};
  ko_get_ellip_dims(&r, &turned);
  expect_rect(r, -4, -10, 4, 10);
  ellip diag = e;
  diag.axis = direct{M_SQRT1_2, M_SQRT1_2};
  ko_get_ellip_dims(&r, &diag);
  double h = std::sqrt((100 + 16) / 2.0);
  expect_rect(r, -h, -h, h, h);

  struct Case {
    double start, end;
    xy_rect box;
  } cases[] = {
      {0, kPi / 2, {0, 0, 10, 4}},
      {kPi / 2, kPi, {-10, 0, 0, 4}},
      {-kPi / 2, kPi / 2, {0, -4, 10, 4}},
      {kPi / 2, -kPi / 2, {-10, -4, 0, 4}},
      {0, 2 * kPi, {-10, -4, 10, 4}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.start << ".." << k.end);
    trellip arc{e, k.start, k.end};
    ko_get_trellip_dims(&r, &arc);
    expect_rect(r, k.box.x1, k.box.y1, k.box.x2, k.box.y2);
  }
}

TEST(GeomEllipse, BoxesOfDegenerateEllipsesAreThoseOfTheirSegment) {
  // A vanishing semi-axis leaves the segment centre +- the other one along
  // the axis; both vanishing leave the centre.
  const double s = std::sin(0.5), c = std::cos(0.5);
  struct Case {
    ellip e;
    xy_rect box;
  } cases[] = {
      {{{0, 0}, {0, 1}, 0, 10}, {-10, 0, 10, 0}},
      {{{0, 0}, {0, 1}, 10, 0}, {-10, 0, 10, 0}},
      {{{5, 7}, {1, 0}, 0, 3}, {5, 4, 5, 10}},
      {{{1, 2}, {s, c}, 4, 1e-7}, {1 - 4 * c, 2 - 4 * s, 1 + 4 * c, 2 + 4 * s}},
      {{{1, 2}, {0, 1}, 0, 0}, {1, 2, 1, 2}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.e.a << " " << k.e.b);
    xy_rect r;
    ko_get_ellip_dims(&r, &k.e);
    expect_rect(r, k.box.x1, k.box.y1, k.box.x2, k.box.y2);
    // The parameters do not shorten the box of a vanished ellipse. For a = 10, b = 0 they cover
    // only x = 5.40..9.69, yet -10..10 is expected. The case with b = 1e-7 follows the same rule,
    // so that axis counts as zero.
    trellip arc{k.e, 0.25, 1.0};
    ko_get_trellip_dims(&r, &arc);
    expect_rect(r, k.box.x1, k.box.y1, k.box.x2, k.box.y2);
  }
}

TEST(GeomEllipse, ArcBoxesHoldEverySampledPoint) {
  // Turned ellipses and arcs with both ends anywhere in (-pi, pi]: the box
  // equals the extent of points sampled along the arc.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> angle(-kPi, kPi), size(1, 100);
  for (int k = 0; k < 400; ++k) {
    double F = angle(gen);
    ellip e{{size(gen), size(gen)}, {std::sin(F), std::cos(F)}, size(gen), size(gen)};
    double start = angle(gen), end = angle(gen);
    // The arc runs counter-clockwise, so an end at or below the start lies one turn further on:
    // start 3, end -3 gives -6 + 2*pi, about 0.28.
    double sweep = end - start <= 0 ? end - start + 2 * kPi : end - start;
    xy_rect want{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i <= 2000; ++i) {
      cpoint q;
      ko_conv_ellpar_to_cpoint(&q, &e, start + sweep * i / 2000);
      want = xy_rect{std::fmin(want.x1, q.x), std::fmin(want.y1, q.y), std::fmax(want.x2, q.x), std::fmax(want.y2, q.y)};
    }
    trellip arc{e, start, end};
    xy_rect got;
    ko_get_trellip_dims(&got, &arc);
    SCOPED_TRACE(testing::Message() << "F " << F << " a " << e.a << " b " << e.b << " " << start << ".." << end);
    // Samples are at most 0.0032 apart in parameter, so with semi-axes up to 100 an extreme
    // between two of them is missed by about 0.00012, well within 0.01.
    expect_rect(got, want.x1, want.y1, want.x2, want.y2, 0.01);
  }
}

TEST(GeomEllipse, DistancesByChords) {
  // Chords are about 10 units long, so a large ellipse is measured closely.
  ellip e{{0, 0}, {0, 1}, 1000, 400};
  // The centre is nearest to (0, 400) and (0, -400). The curve bends there with radius 1000^2 /
  // 400 = 2500, so a 10 unit chord strays only about 0.005 from it.
  cpoint centre{0, 0}, above{0, 600};
  EXPECT_NEAR(ko_deriv_point_ellip(&e, &centre), 400, 0.1);  // inside: positive
  EXPECT_NEAR(ko_deriv_point_ellip(&e, &above), -200, 0.1);  // outside: negative
  trellip upper{e, 0, kPi};
  cpoint beyond{1300, -300};
  EXPECT_NEAR(ko_deriv_point_trellip(&upper, &beyond), std::hypot(300, 300), 1e-9); // to an end
  ellip point{{1, 1}, {0, 1}, 0, 0};
  EXPECT_DOUBLE_EQ(ko_deriv_point_ellip(&point, &centre), std::sqrt(2.0));
  ellip seg{{0, 0}, {0, 1}, 3, 0};
  cpoint over{1, 2};
  EXPECT_NEAR(std::fabs(ko_deriv_point_ellip(&seg, &over)), 2, 1e-9);
}

TEST(GeomEllipse, HugeParametersAndRadiiEndTheWalk) {
  // Values as a broken file may hold them: the walk must still end.
  ellip huge{{0, 0}, {0, 1}, 1e15, 1e14};
  cpoint p{0, 0};
  double d = ko_deriv_point_ellip(&huge, &p);
  EXPECT_TRUE(std::isfinite(d));
  EXPECT_GT(d, 0);
  ellip e = ellipse_10_4();
  // Adding 1 to 1e300 changes nothing in a double, and near 1e17 doubles are 16 apart, so adding 4
  // is lost too. A walk adding small steps to such a parameter would stand still.
  trellip far{e, 1e300, 1e300 + 1};
  EXPECT_TRUE(std::isfinite(ko_deriv_point_trellip(&far, &p)));
  trellip far2{e, 1e17, 1e17 + 4};
  EXPECT_TRUE(std::isfinite(ko_deriv_point_trellip(&far2, &p)));
}

TEST(GeomEllipse, RectangleClassification) {
  ellip e = ellipse_10_4();
  // {8, -3, 12, -1} meets the ellipse at (8, -2.4), below the quarter arc, so only the ellipse
  // code is CROSSES.
  struct Case {
    xy_rect r;
    int ellipse_code, arc_code; // arc: parameters 0 to pi/2
  } cases[] = {
      {{-1, -1, 1, 1}, KO_LAYOUT_ENCLOSES, KO_LAYOUT_OUTSIDE},
      {{-20, -20, 20, 20}, KO_LAYOUT_INSIDE, KO_LAYOUT_INSIDE},
      {{8, -1, 12, 1}, KO_LAYOUT_CROSSES, KO_LAYOUT_CROSSES},
      {{30, 30, 40, 40}, KO_LAYOUT_OUTSIDE, KO_LAYOUT_OUTSIDE},
      {{8, -3, 12, -1}, KO_LAYOUT_CROSSES, KO_LAYOUT_OUTSIDE},
      {{2, 1, 3, 2}, KO_LAYOUT_ENCLOSES, KO_LAYOUT_OUTSIDE},
      {{-1, 3, 1, 5}, KO_LAYOUT_CROSSES, KO_LAYOUT_CROSSES},
  };
  for (const auto& k : cases) {
    xy_rect r = k.r;
    EXPECT_EQ(ko_layout_rect_ellip(&r, &e), k.ellipse_code) << k.r.x1 << "," << k.r.y1;
    trellip arc{e, 0, kPi / 2};
    r = k.r;
    EXPECT_EQ(ko_layout_rect_trellip(&r, &arc), k.arc_code) << k.r.x1 << "," << k.r.y1;
  }
  trellip full{e, 0, 2 * kPi};
  xy_rect r{8, -3, 12, -1};
  EXPECT_EQ(ko_layout_rect_trellip(&r, &full), KO_LAYOUT_CROSSES);
  ellip point{{0, 0}, {0, 1}, 0, 0};
  xy_rect around{-1, -1, 1, 1};
  // An ellipse shrunk to a point is OUTSIDE even though the rectangle holds it, so INSIDE cannot
  // be expected here.
  EXPECT_EQ(ko_layout_rect_ellip(&around, &point), KO_LAYOUT_OUTSIDE);
}

} // namespace
