// The geometric edits on single records and through the engine's apply walk.
#include "editor/edit/EditApply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "editor/edit/PickEngine.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Both the angle and its direction are filled from one value, so the two agree; the shift and the
// scale keep their defaults. The turn is about the origin.
EditTransform Rotation(double a) {
  EditTransform tr;
  tr.angle = a;
  ko_direct_by_angle(&tr.dir, a);
  return tr;
}

trline Axis(double ox, double oy, double theta) {
  trline l{};
  l.origin = {ox, oy};
  ko_direct_by_angle(&l.dir, theta);
  return l;
}

TEST(EditApply, RotationOfSegmentAndArc) {
  plot_segment s = fx::Segment(fx::Header(), 10, 0, 20, 0);
  // A quarter turn takes (10, 0) to (0, 10) and (20, 0) to (0, 20), so the end points keep their
  // order.
  TransformEntity(VXPL_SEGMENT, &s, Rotation(kPi / 2));
  EXPECT_NEAR(s.s.p1.x, 0, 1e-9);
  EXPECT_NEAR(s.s.p1.y, 10, 1e-9);
  EXPECT_NEAR(s.s.p2.x, 0, 1e-9);
  EXPECT_NEAR(s.s.p2.y, 20, 1e-9);

  plot_arc a = fx::Arc(fx::Header(), 0, 0, 5, 0, kPi / 2);
  // An arc about the origin turns by its angles alone: 0 to 90 degrees becomes 90 to 180.
  TransformEntity(VXPL_ARC, &a, Rotation(kPi / 2));
  EXPECT_NEAR(a.arc.start, kPi / 2, 1e-12);
  EXPECT_NEAR(a.arc.end, kPi, 1e-12);
}

TEST(EditApply, MirroredEllipseAxisIsTwiceTheLineLessItsOwn) {
  struct Case {
    double phi, expected; // degrees
  };
  // The mirror line stands at 45 degrees, so an axis at 30 goes to 2 * 45 - 30 = 60 and one at 0
  // goes to 90.
  for (const Case c : {Case{30, 60}, Case{0, 90}}) {
    SCOPED_TRACE(c.phi);
    plot_ellip e{};
    ko_direct_by_angle(&e.e.axis, c.phi * kPi / 180);
    e.e.a = 10;
    e.e.b = 5;
    MirrorEntity(VXPL_ELLIP, &e, Axis(0, 0, kPi / 4), 0.0);
    EXPECT_NEAR(ko_angle_by_direct(&e.e.axis) * 180 / kPi, c.expected, 1e-9);
  }
}

TEST(EditApply, MirroredArcKeepsItsSense) {
  // The quarter from 0 to 90 degrees mirrored in x = 0 runs from 90 to 180.
  plot_arc a = fx::Arc(fx::Header(), 0, 0, 5, 0, kPi / 2);
  // Mirroring sends the start from 0 to 180 and leaves the end at 90. The two must therefore
  // change places, or the arc would cover the other three quarters of the circle.
  MirrorEntity(VXPL_ARC, &a, Axis(0, 0, kPi / 2), 0.0);
  EXPECT_NEAR(a.arc.start, kPi / 2, 1e-9);
  EXPECT_NEAR(a.arc.end, kPi, 1e-9);
}

TEST(EditApply, TextsKeepTheirRotation) {
  fx::Buffer b = FaceText(fx::Header(), "AB", "Redarazi", 100, 200, 1000);
  plot_text* t = b.as<plot_text>();
  ko_direct_by_angle(&t->t.dir, kPi / 6);
  // The font counts in tenths of a degree with the opposite sign, so 30 degrees in the direction
  // is -300 here. A plain move must leave it alone.
  t->font.lfOrientation = -300;
  EditTransform move;
  move.t = {10000, 0};
  TransformEntity(VXPL_TEXT, t, move);
  EXPECT_EQ(t->font.lfOrientation, -300);
  EXPECT_EQ(t->font.lfEscapement, 0); // a stroke text keeps its slant
  EXPECT_NEAR(t->t.origin.x, 10100, 1e-9);

  fx::Buffer g = fx::Text(fx::Header(), "AB", 0, 0, 100, 1000);
  // A turned GDI text takes the angle in both font fields: 90 degrees gives -900 in each.
  TransformEntity(VXPL_TEXT, g.as<plot_text>(), Rotation(kPi / 2));
  EXPECT_EQ(g.as<plot_text>()->font.lfOrientation, -900);
  EXPECT_EQ(g.as<plot_text>()->font.lfEscapement, -900);
}

TEST(EditApply, GdiTextMirroredInAVerticalLine) {
  fx::Buffer b = fx::Text(fx::Header(), "AB", 300, 700, 100, 1000);
  // The origin at 300 mirrors in x = 1000 to 1700. The last argument, 250, then comes off, which
  // leaves 1450; the height stays at 700.
  MirrorEntity(VXPL_TEXT, b.as<plot_text>(), Axis(1000, 0, kPi / 2), 250.0);
  EXPECT_NEAR(b.as<plot_text>()->t.origin.x, 2 * 1000 - 300 - 250, 1e-9);
  EXPECT_NEAR(b.as<plot_text>()->t.origin.y, 700, 1e-9);
}

// The apply walk on a committed drawing (positions are numbers).
class EditApplyWalk : public ::testing::Test {
protected:
  // The engine works on global state, so it is cleared before and after each test. The mapping
  // makes one pixel 100 drawing units and turns y upwards.
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(100, 100);
    dc.set_viewport_ext(1, -1);
    vs.PlotterMode = 0;
  }
  void TearDown() override {
    ResetEditorState();
    ResetDocumentState();
  }
  // The point has two meanings: for a pick it is the place pointed at, for an apply it is the
  // displacement.
  void run(list_db*& db, int mode, double x, double y, double angle = 0, double scale = 1) {
    const double p[2] = {x, y};
    PickTransformDb(db, dc, &vs, p, mode, angle, scale);
  }
  // Returns the segments in list order, which is newest first for a drawing built by adding. An
  // empty list gives a null handle at once and an empty result.
  std::vector<plot_segment> segments(list_db* db) {
    std::vector<plot_segment> out;
    obj_handle cursor = db->head;
    for (obj_handle i = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT)); !vx_is_null(i);
         i = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT)))
      out.push_back(vxpl_get<plot_segment>(i));
    return out;
  }
  gdi::RecordingDeviceContext dc;
  ViewSettings vs{};
};

TEST_F(EditApplyWalk, PickThenMoveRotateScale) {
  struct Case {
    const char* what;
    double tx, ty, angle, scale;
    double x2, y2; // where (20000, 0) goes
  };
  // Rotation and scaling come as their second call: about the origin, then
  // back to the base point.
  const Case cases[] = {
      {"move", 1000, 500, 0, 1, 21000, 500},
      {"rotate 90 about (10000, 0)", 10000, 0, kPi / 2, 1, 10000, 10000},
      {"scale 2 about (1000, 1000)", 1000, 1000, 0, 2, 39000, -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEditorState();
    ScopedDb d;
    // Added first, so it is second in the list and is read back as s[1] below. At y = 9000 it lies
    // far from the pick point.
    d.add(fx::Segment(fx::Header(0, 0, 0, 2), 0, 9000, 1000, 9000)); // not picked
    d.add(fx::Segment(fx::Header(0, 0, 0, 1), 10000, 0, 20000, 0));
    g_doc.EntityCount = 2;
    run(d.db, pickengine::kPick, 15000, 0);
    ASSERT_EQ(g_ed.PickFound, 1);
    // The first call takes the base point to the origin, and the second turns or scales before it
    // shifts back. For the scale row, (20000, 0) goes to (19000, -1000), doubles to (38000, -2000)
    // and ends at (39000, -1000).
    const bool twoCalls = c.angle != 0 || c.scale != 1;
    if (twoCalls) {
      // The flag is up only for the shift to the origin, and the scale row uses it too. No new
      // pick is made between the calls, so the selection has to survive the first one.
      g_ed.RotatePending = 1;
      run(d.db, pickengine::kApply, -c.tx, -c.ty);
      g_ed.RotatePending = 0;
    }
    run(d.db, pickengine::kApply, c.tx, c.ty, c.angle, c.scale);
    const auto s = segments(d.db);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(s[0].s.p2.x, c.x2, 1e-6);
    EXPECT_NEAR(s[0].s.p2.y, c.y2, 1e-6);
    EXPECT_EQ(s[0].h.mark, 1);
    EXPECT_DOUBLE_EQ(s[1].s.p1.y, 9000);
  }
}

TEST_F(EditApplyWalk, ElementMoveDragsItsConnectionEnds) {
  ScopedDb d;
  // Builds the header of an element's part: role 1, with the owner index one above the element's
  // number.
  auto part = [](int number, int owner) {
    entity_header h = fx::Header(0, 0, 0, number);
    h.grouped = 1;
    h.role = 1;
    h.owner = owner;
    h.owner_index = owner + 1;
    return h;
  };
  // Builds the header of a connection, role 6. ref1 names the element at its first point and ref3
  // the one at its last.
  auto link = [](int number, int e1, int e2) {
    entity_header h = fx::Header(0, 0, 0, number);
    h.grouped = 1;
    h.role = 6;
    h.ref1 = e1;
    h.ref3 = e2;
    return h;
  };
  // Added in reverse: the list runs element 1, element 2, then the link.
  d.addPolyline(fx::Polyline(link(3, 1, 2), false, {{0, 0}, {10000, 0}}));
  d.add(fx::Segment(part(2, 2), 10000, 0, 11000, 0));
  d.add(fx::Segment(part(1, 1), 0, 0, 1000, 0));
  g_doc.EntityCount = 3;
  run(d.db, pickengine::kPick, 10500, 0);
  EXPECT_EQ(g_ed.PickCount, 2);
  run(d.db, pickengine::kApply, 0, 5000);
  const auto s = segments(d.db);
  EXPECT_DOUBLE_EQ(s[0].s.p1.y, 0);    // element 1 stays
  EXPECT_DOUBLE_EQ(s[1].s.p1.y, 5000); // element 2 moved
  obj_handle cursor = d.db->head;
  const obj_handle pl = vxpl_next_entity(d.db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE));
  // A polyline's size depends on its points, so it is read into a buffer of its boxed size. The
  // bytes are rounded up to whole doubles, which also aligns the coordinates: 20 bytes would take
  // 3 doubles.
  std::vector<double> buf((vx_get_boxed_obj_size(pl) + 7) / 8);
  vxpl_read_entity(pl, buf.data(), vx_get_boxed_obj_size(pl));
  const auto* p = reinterpret_cast<const plot_polyline*>(buf.data());
  // Only the end tied to element 2 follows it, so the level line now slopes from 0 up to 5000.
  EXPECT_DOUBLE_EQ(p->pl.p[0].y, 0);
  EXPECT_DOUBLE_EQ(p->pl.p[1].y, 5000);
}

TEST_F(EditApplyWalk, CopyInTheDrawingRegime) {
  // Copy_pr: the list was compacted (reversed) before the apply call, so
  // positions count down from EntityCount.
  ScopedDb d;
  d.add(fx::Circle(fx::Header(0, 0, 0, 1), 0, 0, 500));
  g_doc.EntityCount = 1;
  // The pick point lies on the circle itself, one radius from the centre.
  run(d.db, pickengine::kPick, 500, 0);
  ASSERT_EQ(g_ed.PickFound, 1);
  g_ed.CopyKind = 1;
  run(d.db, pickengine::kApply, 3000, 0);
  EXPECT_EQ(g_doc.EntityCount, 2);
  std::vector<plot_circle> circles;
  obj_handle cursor = d.db->head;
  for (obj_handle i = vxpl_next_entity(d.db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(i);
       i = vxpl_next_entity(d.db, &cursor, VXPL_LIVE_KINDS))
    circles.push_back(vxpl_get<plot_circle>(i));
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_DOUBLE_EQ(circles[0].c.centre.x, 3000); // the copy, at the head
  EXPECT_EQ(circles[0].h.number, 2);
  EXPECT_DOUBLE_EQ(circles[1].c.centre.x, 0);
}

} // namespace

#include "editor/forms/Curp.h"
#include "tests/editor/shell_support.h"

namespace {

TEST_F(EditApplyWalk, PenChangeTakesTheCurrentPen) {
  // Qt needs its application object before a widget is made, so this comes before the pen form.
  ShellApp();
  TCrpen1* saved = Crpen1;
  TCrpen1 pens;
  // The global form pointer is aimed at a local form, so it must be set back before that form goes
  // out of scope.
  Crpen1 = &pens;
  // Pen 3 in the edit is stored as 2, counted from zero, and a width of 0.5 is stored as 500.
  pens.Edit1->setText("3");
  pens.Edit2->setText("0.5");
  g_ed.CurrentLineType = 2;
  ScopedDb d;
  entity_header link = fx::Header(0, 0, 100, 2);
  link.role = 6;
  link.owner_index = 4;
  d.addPolyline(fx::Polyline(link, false, {{0, 0}, {0, 5000}}));
  d.add(fx::Segment(fx::Header(0, 0, 100, 1), 0, 0, 5000, 0));
  g_doc.EntityCount = 2;
  // Both picked: the segment by the aperture, the connection by its record.
  g_ed.PenChangeState = 1;
  run(d.db, pickengine::kPick, 2000, 0);
  SelectConnectionLines(d.db, 4);
  // The displacement is zero, so this apply changes the pen attributes and moves nothing.
  run(d.db, pickengine::kApply, 0, 0);
  Crpen1 = saved;
  obj_handle cursor = d.db->head;
  // The header leads each record, so it can be read without knowing the kind. The segment was
  // added last and comes first.
  const auto seg = vxpl_get<entity_header>(vxpl_next_entity(d.db, &cursor, VXPL_LIVE_KINDS));
  const auto con = vxpl_get<entity_header>(vxpl_next_entity(d.db, &cursor, VXPL_LIVE_KINDS));
  EXPECT_EQ(seg.pen, 2);
  EXPECT_EQ(seg.line_type, 2);
  EXPECT_DOUBLE_EQ(seg.width, 500);
  EXPECT_EQ(seg.mark, 1);
  // A connection takes the new width only.
  EXPECT_EQ(con.pen, 0);
  EXPECT_EQ(con.line_type, 0);
  EXPECT_DOUBLE_EQ(con.width, 500);
}

} // namespace
