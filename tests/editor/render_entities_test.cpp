// The entity renderer on the recording context: pens by mode and mark, the
// mark reset, fills, pixel widths of contacts, snap markers, stroke and
// outline texts, the alignment table.
#include "editor/render/EntityRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "editor/document/PlotEntityBytes.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"

namespace {

using Kind = gdi::RecordedPrimitive::Kind;
constexpr gdi::ColorRef kRed = gdi::rgb(255, 0, 0);
constexpr gdi::ColorRef kBlue = gdi::rgb(0, 0, 255);
constexpr gdi::ColorRef kOlive = gdi::rgb(128, 128, 0);
constexpr gdi::ColorRef kGreen = gdi::rgb(0, 255, 0);

// Fixture that paints a small plot database through DrawPlotDb into a context which records the
// primitives; tests then read kinds, pens and boxes from the records. The renderer also looks at
// the global g_ed, so that is reset before and after a test to keep modes from leaking into the
// next one.
class RenderEntities : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEditorState();
    SetDefaultViewSettings(vs_);
  }
  void TearDown() override { ResetEditorState(); }
  // One paint of the database on a fresh recording.
  void draw() {
    // Cleared first, so the records hold one paint and can be counted.
    dc_.clear();
    DrawPlotDb(db_.db, dc_, &vs_);
  }
  std::vector<gdi::RecordedPrimitive> of(Kind k) const { return dc_.records_of(k); }
  // Scale: 100 world units per pixel, y up.
  void zoomed(int unitsPerPixel) {
    // The mode comes first because extents are ignored in the default one. With 10 units per
    // pixel, a window of 1000 units falls on 100 pixels; the negative viewport height turns y
    // upwards.
    dc_.set_map_mode(gdi::MapMode::Anisotropic);
    dc_.set_window_ext(100 * unitsPerPixel, 100 * unitsPerPixel);
    dc_.set_viewport_ext(100, -100);
  }

  ViewSettings vs_{};
  ScopedDb db_;
  gdi::RecordingDeviceContext dc_;
};

TEST_F(RenderEntities, PenColourAndWidthByModeAndMark) {
  struct Case {
    const char* what;
    // A mark of 0 means marked and 1 unmarked; markAfter is what the stored header holds once
    // painted.
    int plotter, mark, editStep;
    gdi::ColorRef color;
    int width;
    int markAfter;
  } cases[] = {
      {"plotter, unmarked: own width, pen colour", 1, 1, 0, kRed, 250, 1},
      {"photoplotter, unmarked: pen width, blue", 0, 1, 0, kBlue, 1000, 1},
      {"plotter, marked during an edit: olive", 1, 0, 1, kOlive, 250, 0},
      {"photoplotter, marked during an edit: olive", 0, 0, 1, kOlive, 1000, 0},
      {"plotter, mark left after the edit: reset", 1, 0, 0, kRed, 250, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedDb db;
    entity_header h = fx::Header(4, 0, 250.0);
    h.mark = c.mark;
    db.add(fx::Segment(h, 0, 0, 100, 0));
    SetPlotterMode(vs_, c.plotter);
    g_ed.EditStep = c.editStep;
    dc_.clear();
    DrawPlotDb(db.db, dc_, &vs_);
    auto lines = of(Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen.color, c.color);
    EXPECT_EQ(lines[0].pen.width, c.width);
    entity_header after{};
    // Read from the database again because the paint itself writes there: with no edit running it
    // sets a leftover mark back to 1.
    vxpl_read_entity(vx_get_first_obj(db.db->head), &after, sizeof after);
    EXPECT_EQ(after.mark, c.markAfter);
  }
  // A Save bloc in progress keeps the mark as an edit step does.
  ScopedDb db;
  entity_header h = fx::Header(4, 0, 250.0);
  h.mark = 0;
  db.add(fx::Segment(h, 0, 0, 100, 0));
  SetPlotterMode(vs_, 1);
  g_ed.EditStep = 0;
  g_ed.SaveBlocState = 3;
  dc_.clear();
  DrawPlotDb(db.db, dc_, &vs_);
  EXPECT_EQ(of(Kind::Line).at(0).pen.color, kOlive);
}

TEST_F(RenderEntities, ClosedPolylineFilledOutlinedWhenMarkedHiddenInNodeEdit) {
  db_.addPolyline(fx::Polyline(fx::Header(2, 0, 10.0), true, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  draw();
  auto polys = of(Kind::Polygon);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].brush.color, kGreen);
  EXPECT_EQ(polys[0].brush.style, gdi::BrushStyle::Solid);
  EXPECT_EQ(polys[0].pen.color, kGreen);

  // The mark is written straight into the stored header. EditStep has to be set as well, or the
  // paint would reset the mark, as in the last case of the table above.
  plotbytes::PutHeaderWord(vx_get_first_obj(db_.db->head), plotbytes::kMark, 0);
  g_ed.EditStep = 1;
  draw();
  EXPECT_TRUE(of(Kind::Polygon).empty());
  auto lines = of(Kind::Line);
  EXPECT_GE(lines.size(), 3u);
  for (const auto& l : lines) EXPECT_EQ(l.pen.color, kOlive);

  // A node edit keeps the polyline in sight: its outline in the highlight
  // colour and the picked edge (edge 1 here) once more, wider.
  g_ed.NodeEditKind = 2;
  g_ed.NodeEdgeIndex = 1;
  draw();
  lines = of(Kind::Line);
  ASSERT_GE(lines.size(), 4u);
  for (const auto& l : lines) EXPECT_EQ(l.pen.color, kOlive);
  // The wide stroke of the picked edge comes first in the records and the thin outline last.
  EXPECT_GT(lines.front().pen.width, lines.back().pen.width);
  g_ed.NodeEdgeIndex = 0;
}

TEST_F(RenderEntities, ContactWidthInPixelsAtEveryZoomAndWhilePrinting) {
  // The three segments carry a width of 5, which the paint does not use: the contact gets 4 pixels
  // and the role 7 marker 6, at both scales. A ref1 of 0 keeps the orphan out of the picture.
  entity_header contact = fx::Header(0, 0, 5.0);
  contact.role = 2;
  contact.ref1 = 3;
  db_.add(fx::Segment(contact, 0, 0, 100000, 0));
  entity_header orphan = contact;
  orphan.ref1 = 0;
  db_.add(fx::Segment(orphan, 0, 500, 100000, 500));
  entity_header marker = fx::Header(0, 0, 5.0);
  marker.role = 7;
  db_.add(fx::Segment(marker, 0, 900, 100000, 900));
  for (int scale : {10, 370}) {
    SCOPED_TRACE(scale);
    zoomed(scale);
    // The pass before leaves the flag at 1.
    g_ed.PrintingFlag = 0;
    draw();
    auto lines = of(Kind::Line);
    ASSERT_EQ(lines.size(), 2u); // the contact without reference is not drawn
    EXPECT_EQ(lines[0].pen.width, 6); // the marker, newest first
    EXPECT_EQ(lines[1].pen.width, 4);
    g_ed.PrintingFlag = 1;
    draw();
    // Printing makes the contact's pen four times as wide, from 4 to 16.
    EXPECT_EQ(of(Kind::Line).at(1).pen.width, 16);
  }
}

TEST_F(RenderEntities, SnapMarkersOfTheMiddleSnap) {
  g_ed.SnapMode = 3;
  db_.addPolyline(fx::Polyline(fx::Header(), false, {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}));
  draw();
  // Five points make four edges, with one circle for each.
  EXPECT_EQ(of(Kind::Ellipse).size(), 4u);

  // A closed polyline's closing edge gets none (it is filled, not outlined).
  ScopedDb closed;
  closed.addPolyline(fx::Polyline(fx::Header(), true, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}}));
  dc_.clear();
  DrawPlotDb(closed.db, dc_, &vs_);
  EXPECT_EQ(dc_.records_of(Kind::Ellipse).size(), 4u);

  // A circle: its centre cross only, before the circle.
  ScopedDb circ;
  circ.add(fx::Circle(fx::Header(), 1000, 1000, 300));
  dc_.clear();
  DrawPlotDb(circ.db, dc_, &vs_);
  // Records keep the order of drawing, so the two strokes of the cross must stand before the
  // circle.
  auto recs = dc_.records();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].kind, Kind::Line);
  EXPECT_EQ(recs[1].kind, Kind::Line);
  EXPECT_EQ(recs[2].kind, Kind::Ellipse);

  // An arc from 0 to 90 degrees: the cross, the arc and a circle at 45 degrees.
  ScopedDb arc;
  arc.add(fx::Arc(fx::Header(), 0, 0, 1000, 0.0, 1.5707963267948966));
  dc_.clear();
  DrawPlotDb(arc.db, dc_, &vs_);
  auto circles = dc_.records_of(Kind::Ellipse);
  ASSERT_EQ(circles.size(), 1u);
  // The middle of the recorded box is the marker's centre; at 45 degrees on a radius of 1000 both
  // coordinates are 1000 * 0.7071 = 707.1.
  const double cx = (circles[0].box.left + circles[0].box.right) / 2.0;
  const double cy = (circles[0].box.top + circles[0].box.bottom) / 2.0;
  EXPECT_NEAR(cx, 707.1, 1.5);
  EXPECT_NEAR(cy, 707.1, 1.5);
  EXPECT_EQ(dc_.records_of(Kind::Arc).size(), 1u);
  EXPECT_EQ(dc_.records_of(Kind::Line).size(), 2u);

  // The same arc with the snap off: cross and circle belong to the snap mode, not to the arc.
  g_ed.SnapMode = 0;
  dc_.clear();
  DrawPlotDb(arc.db, dc_, &vs_);
  EXPECT_TRUE(dc_.records_of(Kind::Ellipse).empty());
  EXPECT_TRUE(dc_.records_of(Kind::Line).empty());
}

TEST_F(RenderEntities, StrokeFaceIsExactOtherFacesGetAnOutlineFont) {
  // Puts the test's stroke font in place for the length of the scope.
  StrokeFontScope font;
  db_.addText(FaceText(fx::Header(4), "AA", "Redarazi", 0, 0, 10));
  draw();
  EXPECT_TRUE(of(Kind::Text).empty());
  auto lines = of(Kind::Line);
  ASSERT_EQ(lines.size(), 4u); // two strokes per letter of the test font
  for (const auto& l : lines) EXPECT_EQ(l.pen.color, kRed);

  ScopedDb lower;
  // The face name is compared exactly, so the small r is enough to send this text to the context
  // as a font text, coloured by the 16-colour index, with no stroke lines.
  lower.addText(FaceText(fx::Header(4), "AA", "redarazi", 0, 0, 10));
  dc_.clear();
  DrawPlotDb(lower.db, dc_, &vs_);
  EXPECT_TRUE(dc_.records_of(Kind::Line).empty());
  auto texts = dc_.records_of(Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "AA");
  EXPECT_EQ(texts[0].color, IndexToColor16(4)); // the 16-colour index
}

TEST_F(RenderEntities, StrokeCountBeyondTheBlocksIsBounded) {
  StrokeFontScope font;
  // A character without strokes draws nothing and moves on.
  text t{};
  t.len = 1;
  t.str[0] = 'B';
  gdi::FontDescription f{};
  f.lfHeight = 10;
  // The text routines are called directly, without a database, so a record could come from nowhere
  // else.
  DrawStrokeText(&t, f, dc_);
  EXPECT_TRUE(dc_.records().empty());
  // A zero-length text draws nothing either way.
  t.len = 0;
  DrawStrokeText(&t, f, dc_);
  DrawGdiText(&t, dc_, f);
  EXPECT_TRUE(dc_.records().empty());
}

TEST_F(RenderEntities, AlignmentTableAndUnknownCode) {
  using namespace gdi::text_align;
  // Indexed by the align code: left, right and center in turn, each with bottom, top and baseline.
  // Code 4 is thus Right | Top.
  const std::uint32_t expected[9] = {Left | Bottom,    Left | Top,      Left | Baseline,
                                     Right | Bottom,   Right | Top,     Right | Baseline,
                                     Center | Bottom,  Center | Top,    Center | Baseline};
  gdi::FontDescription f{};
  f.lfHeight = 12;
  gdi::set_face_name(f, "Arial Cyr");
  text t{};
  t.len = 1;
  t.str[0] = 'x';
  // Serves two checks: code 9 lies past the table and must leave this alignment in force, and
  // after a draw with any code the context must have it back.
  dc_.set_text_align(Right | Baseline);
  for (int code = 0; code <= 9; ++code) {
    SCOPED_TRACE(code);
    t.align = static_cast<std::uint8_t>(code);
    dc_.clear();
    DrawGdiText(&t, dc_, f);
    auto texts = of(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].align, code < 9 ? expected[code] : (Right | Baseline));
    EXPECT_EQ(texts[0].background, gdi::BackgroundMode::Transparent);
    EXPECT_EQ(dc_.text_align(), Right | Baseline); // restored
  }
}

TEST_F(RenderEntities, DeletedAndOutOfRangeValuesAreHarmless) {
  db_.add(fx::Segment(fx::Header(), 0, 0, 1, 1));
  // The newest entity is the one deleted, so this comes right after the first add; of four
  // segments three remain to be drawn.
  fx::DeleteHead(db_.db);
  entity_header wide = fx::Header(0, 0, 1e300);
  db_.add(fx::Segment(wide, 0, 0, 100, 0));
  entity_header nan = fx::Header(0, 0, std::nan(""));
  db_.add(fx::Segment(nan, 0, 0, 100, 0));
  entity_header pen99 = fx::Header(99, 0, 1.0);
  db_.add(fx::Segment(pen99, 0, 0, 100, 0));
  draw();
  auto lines = of(Kind::Line);
  ASSERT_EQ(lines.size(), 3u);
  // The newest entity is painted first, so record 0 is the segment with pen 99.
  EXPECT_EQ(lines[0].pen.color, gdi::rgb(0, 0, 0)); // pen 99 reads pen 0
  // Values past the range stop at its ends, NaN becomes 0, and fractions are cut towards zero, so
  // -2.7 gives -2 and not -3.
  EXPECT_EQ(TruncToInt32(1e300), INT32_MAX);
  EXPECT_EQ(TruncToInt32(-1e300), INT32_MIN);
  EXPECT_EQ(TruncToInt32(std::nan("")), 0);
  EXPECT_EQ(TruncToInt32(-2.7), -2);
  // A null database has to be accepted; the check is that the call returns.
  DrawPlotDb(nullptr, dc_, &vs_);
}

} // namespace
