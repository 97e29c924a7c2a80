// Bezier curves, cubic pieces, the spline through points and the
// tridiagonal solver.
#include "geometry/lumet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A record with room for n points (bezier and polyline share the layout size).
template <class R>
struct Buf {
  // Storage for a header of 8 bytes and n points of 16: the 24 bytes already include one point, so
  // n = 3 gives 56. The test for zero keeps the unsigned n - 1 from wrapping to a huge size. The
  // bytes start as zero, so a test has to set the record's n itself.
  std::vector<unsigned char> bytes;
  explicit Buf(uint32_t n) : bytes(16 * (n ? n - 1 : 0) + 24) {}
  // The pointer refers to this buffer's bytes and is valid only while the buffer lives.
  R* get() { return reinterpret_cast<R*>(bytes.data()); }
};

Buf<bezier> quadratic() {
  Buf<bezier> b(3);
  b.get()->n = 3;
  b.get()->p[0] = {0, 0};
  b.get()->p[1] = {5, 10};
  b.get()->p[2] = {10, 0};
  return b;
}

// At t = 0.5 the weights are 0.25, 0.5 and 0.25, so y = 0.5 * 10 = 5. The tangent is the
// derivative by t and is not normalised, which is why it has length above 1. Parameters outside 0
// to 1 are refused by both functions, not extrapolated.
TEST(GeomBezier, PointsAndTangents) {
  auto b = quadratic();
  struct Case {
    double t;
    int ok;
    cpoint p;
    vect tangent;
  } cases[] = {
      {0, 1, {0, 0}, {10, 20}},
      {0.5, 1, {5, 5}, {10, 0}},
      {1, 1, {10, 0}, {10, -20}},
      {1.2, 0, {}, {}},
      {-0.1, 0, {}, {}},
  };
  for (const auto& c : cases) {
    cpoint p{-1, -1};
    vect v{-1, -1};
    EXPECT_EQ(ko_get_bezier_pnt(&p, b.get(), c.t), c.ok) << c.t;
    EXPECT_EQ(ko_get_bezier_tangent(&v, b.get(), c.t), c.ok) << c.t;
    if (!c.ok) continue;
    EXPECT_NEAR(p.x, c.p.x, 1e-12) << c.t;
    EXPECT_NEAR(p.y, c.p.y, 1e-12) << c.t;
    EXPECT_NEAR(v.x, c.tangent.x, 1e-12) << c.t;
    EXPECT_NEAR(v.y, c.tangent.y, 1e-12) << c.t;
  }
  Buf<bezier> single(1);
  single.get()->n = 1;
  single.get()->p[0] = {3, 4};
  cpoint p;
  vect v;
  // One control point is a curve of degree 0: it has a position at any valid t but no tangent.
  EXPECT_EQ(ko_get_bezier_pnt(&p, single.get(), 0.5), 1);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(ko_get_bezier_tangent(&v, single.get(), 0.5), 0);
}

TEST(GeomBezier, ConversionToPolyline) {
  auto b = quadratic();
  Buf<polyline> out(4);
  out.get()->closed = 7; // not written
  // The points are taken at t = 0, 0.25, 0.5 and 1: the step is one quarter for four points, and
  // the last is the curve's end. The closed flag stays the caller's to set.
  ko_conv_bezier_to_polyline(b.get(), out.get(), 4);
  EXPECT_EQ(out.get()->n, 4u);
  EXPECT_EQ(out.get()->closed, 7u);
  const cpoint want[4] = {{0, 0}, {2.5, 3.75}, {5, 5}, {10, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out.get()->p[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(out.get()->p[i].y, want[i].y, 1e-12) << i;
  }
}

TEST(GeomBezier, HighDegreeFailsInsteadOfEndingTheProcess) {
  // Degree 33 still has exact 32-bit coefficients; degree 40 does not.
  for (uint32_t n : {34u, 41u}) {
    Buf<bezier> b(n);
    b.get()->n = n;
    for (uint32_t i = 0; i < n; ++i) b.get()->p[i] = {double(i), 1.0};
    cpoint p{-1, -1};
    vect v;
    Buf<polyline> out(5);
    ko_conv_bezier_to_polyline(b.get(), out.get(), 5);
    if (n == 34) {
      ASSERT_EQ(ko_get_bezier_pnt(&p, b.get(), 0.5), 1);
      EXPECT_NEAR(p.x, 16.5, 1e-9); // evenly spaced control points: linear
      EXPECT_NEAR(p.y, 1, 1e-9);
      EXPECT_EQ(ko_get_bezier_tangent(&v, b.get(), 0.5), 1);
      EXPECT_EQ(out.get()->n, 5u);
    } else {
      EXPECT_EQ(ko_get_bezier_pnt(&p, b.get(), 0.5), 0);
      EXPECT_EQ(ko_get_bezier_tangent(&v, b.get(), 0.5), 0);
      // The conversion has no return value, so an empty polyline is how a caller sees the failure.
      EXPECT_EQ(out.get()->n, 0u);
    }
  }
}

TEST(GeomSpline, PiecesThroughThePoints) {
  Buf<polyline> two(2);
  two.get()->n = 2;
  two.get()->p[0] = {0, 0};
  two.get()->p[1] = {10, 0};
  trpolynom3 piece[1];
  // The parameter of a piece is chord length, here 0 to 10. On a straight run x grows by 1 per
  // unit, so the linear coefficient is 1 and the higher ones vanish.
  ASSERT_EQ(ko_conv_cubspline_to_trpolynom3s(two.get(), piece), 1);
  EXPECT_NEAR(piece[0].p.c1.x, 1, 1e-12);
  EXPECT_NEAR(piece[0].p.c2.x, 0, 1e-12);
  EXPECT_NEAR(piece[0].p.c3.x, 0, 1e-12);
  EXPECT_EQ(piece[0].t0, 0);
  EXPECT_EQ(piece[0].t1, 10);
  cpoint end;
  ko_get_polynom3_pnt(&end, &piece[0].p, piece[0].t1);
  EXPECT_NEAR(end.x, 10, 1e-12);
  EXPECT_NEAR(end.y, 0, 1e-12);

  // Every piece starts and ends on its points, and neighbours share tangents.
  const cpoint pts[5] = {{0, 0}, {10, 5}, {20, -3}, {25, 8}, {40, 0}};
  Buf<polyline> five(5);
  five.get()->n = 5;
  for (int i = 0; i < 5; ++i) five.get()->p[i] = pts[i];
  trpolynom3 pieces[4];
  // Five points give four pieces, so the caller has to supply room for one piece fewer than there
  // are points.
  ASSERT_EQ(ko_conv_cubspline_to_trpolynom3s(five.get(), pieces), 1);
  for (int i = 0; i < 4; ++i) {
    cpoint a, b;
    ko_get_polynom3_pnt(&a, &pieces[i].p, 0);
    ko_get_polynom3_pnt(&b, &pieces[i].p, pieces[i].t1);
    EXPECT_NEAR(a.x, pts[i].x, 1e-9);
    EXPECT_NEAR(b.x, pts[i + 1].x, 1e-9);
    EXPECT_NEAR(b.y, pts[i + 1].y, 1e-9);
    // Each piece restarts its parameter at 0 and ends at its own chord, for the first sqrt(10 * 10
    // + 5 * 5), about 11.18.
    EXPECT_NEAR(pieces[i].t1, std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y), 1e-12);
    if (i < 3) {
      vect out, in;
      ko_get_polynom3_tangent(&out, &pieces[i].p, pieces[i].t1);
      ko_get_polynom3_tangent(&in, &pieces[i + 1].p, 0);
      EXPECT_NEAR(out.x, in.x, 1e-9);
      EXPECT_NEAR(out.y, in.y, 1e-9);
    }
  }
}

TEST(GeomSpline, UnusablePointsFailInOrder) {
  trpolynom3 pieces[3];
  // A mark in the output that both failing calls must leave untouched.
  pieces[0].t1 = -7;
  Buf<polyline> one(1);
  one.get()->n = 1;
  one.get()->p[0] = {1, 1};
  EXPECT_EQ(ko_conv_cubspline_to_trpolynom3s(one.get(), pieces), 0);
  Buf<polyline> repeated(4);
  repeated.get()->n = 4;
  repeated.get()->p[0] = {0, 0};
  // Equal neighbours give a chord of length 0, which leaves the piece no parameter range. The
  // first chord is usable, so the mark also shows that the points are checked before any piece is
  // stored.
  repeated.get()->p[1] = {5, 5};
  repeated.get()->p[2] = {5, 5};
  repeated.get()->p[3] = {9, 0};
  EXPECT_EQ(ko_conv_cubspline_to_trpolynom3s(repeated.get(), pieces), 0);
  EXPECT_EQ(pieces[0].t1, -7); // nothing written
}

TEST(GeomNumeric, TridiagonalSolver) {
  {
    // The arrays hold the coefficients below, on and above the diagonal, then the right-hand side.
    // With n = 1 this is just 2x = 4, and a zero on the diagonal leaves nothing to divide by, so
    // the solver returns 0.
    double a[1] = {0}, b[1] = {2}, c[1] = {0}, d[1] = {4}, x[1] = {0};
    EXPECT_EQ(ko_progon3(1, a, b, c, d, x), 1);
    EXPECT_EQ(x[0], 2);
    b[0] = 0;
    EXPECT_EQ(ko_progon3(1, a, b, c, d, x), 0);
  }
  {
    // 2x0 + x1 = 4; x0 + 3x1 + x2 = 9.5; x1 + 2x2 = 7  ->  x = (1, 2, 2.5)
    double a[3] = {0, 1, 1}, b[3] = {2, 3, 2}, c[3] = {1, 1, 0}, d[3] = {4, 9.5, 7}, x[3];
    ASSERT_EQ(ko_progon3(3, a, b, c, d, x), 1);
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 2, 1e-12);
    EXPECT_NEAR(x[2], 2.5, 1e-12);
  }
  double none[1] = {0};
  EXPECT_EQ(ko_progon3(0, none, none, none, none, none), 0);
}

TEST(GeomNumeric, PolynomialPieces) {
  // The coefficients go from the constant term up to the cubic one. At t = 2 they are weighted 1,
  // 2, 4 and 8 for the point, and 0, 1, 4 and 12 for the tangent. These small whole numbers are
  // exact in double, so plain equality is enough.
  polynom3 p{{1, 2}, {1, 0}, {0, 1}, {1, -1}};
  cpoint q;
  vect v;
  ko_get_polynom3_pnt(&q, &p, 2);
  EXPECT_EQ(q.x, 1 + 2 + 0 + 8);
  EXPECT_EQ(q.y, 2 + 0 + 4 - 8);
  ko_get_polynom3_tangent(&v, &p, 2);
  EXPECT_EQ(v.x, 1 + 0 + 12);
  EXPECT_EQ(v.y, 0 + 4 - 12);
}

} // namespace
