// The paint cycle on the recording context: grid, sheet frames, the
// completion blocks in order, the early end, the cursor rule and the tracing
// picture after the mapping is restored.
#include "editor/render/PaintCycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/exchange/Rbmp.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/state/DocumentState.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"

namespace {

using Kind = gdi::RecordedPrimitive::Kind;
// Grid lines are told from the sheet frame by this colour alone, so gridLines depends on it.
constexpr gdi::ColorRef kYellow = gdi::rgb(255, 255, 0);
// W 1600, Hc 1100, tool bar 36, status bar 20, scroll bars 16 and 20.
constexpr ClientGeometry kClient{1600, 1100, 36, 20, 16, 20};

// Supplies the line type a paint asks for and counts its requests for the arrow cursor; the count
// builds up over paints until a test zeroes it.
struct TestHost : PaintHost {
  int lineType = 0;
  int arrows = 0;
  int LineTypeIndex() override { return lineType; }
  void SetArrowCursor() override { ++arrows; }
};

// Each block's body replaced by one that records its own index.
std::vector<int>& Recorded() {
  static std::vector<int> r;
  return r;
}
// The index is a template argument, so each table entry gets a function of its own that needs no
// captured data.
template <int I>
void RecordBlock(PaintContext&) {
  Recorded().push_back(I);
}
// Overwrites the global table in place; the caller has to save the entries first and put them back
// afterwards.
template <int... I>
void SetRecorders(std::integer_sequence<int, I...>) {
  ((g_completionBlocks[I].run = RecordBlock<I>), ...);
}

class RenderPaint : public ::testing::Test {
protected:
  // The view rectangle is derived from MainViewSettings.rect, so the defaults have to be set
  // before RectMmToWorld is called.
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
    SetDefaultViewSettings(MainViewSettings);
    const std::int32_t sheet[4] = {0, 0, 420, 297};
    std::copy(sheet, sheet + 4, SheetFormat);
    RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
  }
  void TearDown() override {
    ResetEditorState();
    ResetDocumentState();
    BackgroundBitmap.Free();
  }
  void paint() {
    // Cleared so that the records belong to the latest paint only, which the tests that paint more
    // than once rely on.
    dc_.clear();
    RunPaintCycle(dc_, kClient, host_);
  }
  // The paint's mapping on a context of its own, to convert expectations.
  static void Map(gdi::RecordingDeviceContext& m) { ApplyViewMapping(m, kClient); }
  std::vector<gdi::RecordedPrimitive> gridLines() const {
    std::vector<gdi::RecordedPrimitive> out;
    for (const auto& r : dc_.records_of(Kind::Line))
      if (r.pen.color == kYellow) out.push_back(r);
    return out;
  }

  gdi::RecordingDeviceContext dc_;
  TestHost host_;
};

// Builds the expected columns with the same mapping as the paint, so that both sides round to
// pixels alike, then compares them with the recorded lines.
TEST_F(RenderPaint, GridEveryStepThroughTheOrigin) {
  g_ed.GridVisible = 1;
  g_ed.GridStep = 5.0;
  paint();
  EXPECT_EQ(g_ed.GridWorldStep.x, 5000.0);
  EXPECT_EQ(g_ed.GridWorldStep.y, 5000.0);
  gdi::RecordingDeviceContext m;
  Map(m);
  const gdi::Point origin = m.lp_to_dp(gdi::Point{0, 0});
  const std::int32_t eastX = m.dp_to_lp(gdi::Point{1500, 0}).x;
  std::set<std::int32_t> want;
  // Inserts before it tests the edge, so the set includes the first line at or past the right
  // side. With the edge at 297200, for instance, the last one would be i = 60, at 300000.
  for (std::int32_t i = 0;; ++i) {
    want.insert(m.lp_to_dp(gdi::Point{i * 5000, 0}).x);
    if (i * 5000 >= eastX) break;
  }
  // A multiset for the columns, because how often a column is drawn matters here; a plain set
  // would hide the second line through the origin.
  std::multiset<std::int32_t> vertical;
  std::set<std::int32_t> rows;
  for (const auto& l : gridLines()) {
    EXPECT_EQ(l.pen.width, 1);
    if (l.points[0].x == l.points[1].x) {
      vertical.insert(l.points[0].x);
      EXPECT_NEAR(l.points[0].y, 1000, 1);
      EXPECT_NEAR(l.points[1].y, 0, 1);
    } else {
      ASSERT_EQ(l.points[0].y, l.points[1].y);
      rows.insert(l.points[0].y);
      EXPECT_NEAR(l.points[0].x, 0, 1);
      EXPECT_NEAR(l.points[1].x, 1500, 1);
    }
  }
  EXPECT_EQ(std::set<std::int32_t>(vertical.begin(), vertical.end()), want);
  EXPECT_EQ(vertical.count(origin.x), 2u); // the line through the origin is drawn by two runs
  EXPECT_EQ(*want.rbegin() >= 1500, true);
  // Rows: every 5000 µm up and down from the origin's row.
  for (std::int32_t y : rows) {
    const gdi::Point lp = m.dp_to_lp(gdi::Point{0, y});
    // Takes the distance to the nearest multiple of 5000 from either side: 14800 leaves 4800,
    // which is 200 short of the next line. The 500 allows for rows having been rounded to whole
    // pixels.
    EXPECT_NEAR(std::fmod(std::fabs(double(lp.y)), 5000.0) < 2500 ? std::fmod(std::fabs(double(lp.y)), 5000.0)
                                                                  : 5000.0 - std::fmod(std::fabs(double(lp.y)), 5000.0),
                0.0, 500.0);
  }
  EXPECT_TRUE(rows.count(origin.y));
}

TEST_F(RenderPaint, GridAtTinyStepsPaintsTheBandItsLinesFill) {
  g_ed.GridVisible = 1;
  g_ed.GridStep = 0.00001; // 0.01 µm: hundreds of lines per pixel
  paint();
  // At this density the grid comes out as filled polygons instead of single lines, so the number
  // of records stays at four however small the step.
  EXPECT_TRUE(gridLines().empty());
  auto bands = dc_.records_of(Kind::Polygon);
  ASSERT_EQ(bands.size(), 4u); // one per run
  // Inverted extremes, so the first point of the first band replaces all four.
  std::int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
  for (const auto& b : bands) {
    EXPECT_EQ(b.brush.color, kYellow);
    for (const auto& p : b.points) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  }
  // The bands cover the grid's rectangle, and no more than a margin beyond.
  EXPECT_LE(left, 1);
  EXPECT_GE(right, 1499);
  EXPECT_LE(top, 1);
  EXPECT_GE(bottom, 999);
  EXPECT_GE(left, -3);
  EXPECT_LE(right, 1503);
}

TEST_F(RenderPaint, GridFarFromTheOriginStaysBounded) {
  g_ed.GridVisible = 1;
  g_ed.GridStep = 1.0;
  // At a step of 1000 µm this view lies 900000 steps from the origin, so drawing each line from
  // there would break the limit below.
  ViewWorldRect = xy_rect{9e8, 9e8, 9e8 + 420000, 9e8 + 297000}; // a view scrolled far away
  paint();
  EXPECT_FALSE(gridLines().empty());
  // Two runs over at most one line per pixel of 1500 columns and 1000 rows, with ten to spare:
  // 5020 lines.
  EXPECT_LE(gridLines().size(), 2u * (1500 + 1000 + 10));
}

TEST_F(RenderPaint, NoGridWhileDeleteIsArmed) {
  g_ed.GridVisible = 1;
  g_ed.GridStep = 5.0;
  // Differs from the 5000 that a step of 5.0 would give, so finding 7 afterwards shows that the
  // paint skipped the step calculation as well as the lines.
  g_ed.GridWorldStep = vect{7.0, 7.0};
  g_ed.DeleteState = 1;
  paint();
  EXPECT_TRUE(gridLines().empty());
  EXPECT_EQ(g_ed.GridWorldStep.x, 7.0);
}

TEST_F(RenderPaint, SheetFrameByDocumentKind) {
  struct Case {
    const char* what;
    std::int32_t kind;
    bool database;
    xy_rect frame;
  } cases[] = {
      {"HPGL: the A3 sheet whatever the format held", kDocHpgl, false, {0, 0, 420000, 297000}},
      {"Gerber", kDocGerber, false, {0, 0, 419989.0, 297002.2}},
      {"drawing without a database: the view", kDocDrawing, false, {0, 0, 300000, 200000}},
      {"drawing: the sheet format", kDocDrawing, true, {0, 0, 594000, 420000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedDb db;
    g_doc.DocumentKind = c.kind;
    g_doc.PlotDb = c.database ? db.db : nullptr;
    // The same 594 x 420 format is set for each row, so only a frame really taken from the format
    // can match it.
    const std::int32_t sheet[4] = {0, 0, 594, 420};
    std::copy(sheet, sheet + 4, SheetFormat);
    ViewWorldRect = xy_rect{0, 0, 300000, 200000};
    paint();
    gdi::RecordingDeviceContext m;
  Map(m);
    // The grid is off, so the recorded lines are the frame's; their end points are gathered
    // without regard to the order or direction of the sides.
    std::set<std::pair<int, int>> corners;
    for (const auto& l : dc_.records_of(Kind::Line))
      for (const auto& p : l.points) corners.insert({p.x, p.y});
    for (double x : {c.frame.x1, c.frame.x2})
      for (double y : {c.frame.y1, c.frame.y2}) {
        // Logical coordinates are whole numbers, so the Gerber height 297002.2 is cut to 297002
        // before mapping.
        const gdi::Point d = m.lp_to_dp(gdi::Point{std::int32_t(x), std::int32_t(y)});
        EXPECT_TRUE(corners.count({d.x, d.y})) << x << "," << y;
      }
    EXPECT_EQ(dc_.records_of(Kind::Line).size(), 4u);
    // The pointer must not outlive the row's ScopedDb, which is destroyed at the end of this pass.
    g_doc.PlotDb = nullptr;
  }
  EXPECT_EQ(SheetFormat[2], 594); // drawings keep their format
  g_doc.DocumentKind = kDocHpgl;
  paint();
  // An HPGL paint writes the sheet format itself, replacing the 594 that the drawing paint left
  // alone.
  EXPECT_EQ(SheetFormat[2], 16800);
}

TEST_F(RenderPaint, BlocksRunInTableOrderEachSeeingTheStateBefore) {
  // The table is global, so a copy is kept here; it also supplies the block names once the
  // recorders have run.
  CompletionBlock saved[kCompletionBlockCount];
  std::copy(g_completionBlocks, g_completionBlocks + kCompletionBlockCount, saved);
  Recorded().clear();
  SetRecorders(std::make_integer_sequence<int, kCompletionBlockCount>{});
  // Sets off all twelve blocks in a single paint. The recorders change no state, so no block can
  // switch off a later one and the order seen is that of the table.
  g_ed.TextState = 3;
  g_doc.DocumentKind = kDocRouteGraph;
  g_ed.EditStep = 1;
  g_ed.PickFound = 1;
  g_ed.PlacingState = 1;
  g_ed.SaveBlocState = 4;
  g_ed.DelContactState = 2;
  g_ed.DelConnectionState = 2;
  g_ed.DeleteState = 2;
  g_ed.ConnectionState = 3;
  g_ed.PolylineState = 3;
  g_ed.ContourState = 3;
  g_ed.CircleState = 3;
  paint();
  std::copy(saved, saved + kCompletionBlockCount, g_completionBlocks);
  const std::vector<std::string> want = {"texts",      "graph axes", "edit commands", "placing",
                                         "Save bloc",  "Del contact", "Del connection", "Delete",
                                         "connection", "polylines",  "contact sets",  "shapes"};
  std::vector<std::string> order;
  for (int i : Recorded()) order.push_back(saved[i].name);
  EXPECT_EQ(order, want);

  // A block that ends its command hides it from a later test of the same paint.
  static int shapesRuns = 0;
  shapesRuns = 0;
  ResetEditorState();
  g_doc.DocumentKind = kDocDrawing;
  // Entry 0 is the texts block and entry 11 the shapes block, first and last in the order above.
  // Clearing CircleState in the first must stop the last, so each condition has to be tested when
  // its turn comes and not collected beforehand.
  g_completionBlocks[0].run = [](PaintContext&) { g_ed.CircleState = 0; };
  g_completionBlocks[11].run = [](PaintContext&) { ++shapesRuns; };
  g_ed.TextState = 3;
  g_ed.CircleState = 3;
  paint();
  std::copy(saved, saved + kCompletionBlockCount, g_completionBlocks);
  EXPECT_EQ(shapesRuns, 0);
}

TEST_F(RenderPaint, EarlyEndAfterAnEmptyPick) {
  ScopedDb db;
  db.add(fx::Segment(fx::Header(4, 0, 10.0), 0, 0, 100000, 0));
  g_doc.PlotDb = db.db;
  // An edit command waiting for a pick that found nothing ends the paint early: no entities are
  // redrawn and the cursor is left alone, yet the mapping is restored and the picture is shown.
  g_ed.EditStep = 1;
  g_ed.PickFound = 0;
  // A 2 x 2 picture to show after the mapping is back.
  TestFolder folder("render_paint");
  folder.put("p.bmp", Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  ASSERT_EQ(BackgroundBitmap.LoadFile("p.bmp"), 1);
  g_ed.TracingImageLoaded = 1;
  paint();
  for (const auto& l : dc_.records_of(Kind::Line)) EXPECT_NE(l.pen.color, gdi::rgb(255, 0, 0)); // no redraw
  EXPECT_EQ(host_.arrows, 0);
  EXPECT_EQ(dc_.map_mode(), gdi::MapMode::Text);
  auto blits = dc_.records_of(Kind::Blit);
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].points[0], (gdi::Point{0, 40}));
  EXPECT_EQ(blits[0].box.right, 2);
  // The picture keeps its size in pixels: two rows starting at 40 end at 42.
  EXPECT_EQ(blits[0].box.bottom, 42);

  // Only the pick result changes, so the red line that now appears shows that its absence before
  // was due to the early end and not to the entity's colour.
  g_ed.PickFound = 1;
  paint();
  bool red = false;
  for (const auto& l : dc_.records_of(Kind::Line)) red |= l.pen.color == gdi::rgb(255, 0, 0);
  EXPECT_TRUE(red);
  g_doc.PlotDb = nullptr;
}

TEST_F(RenderPaint, ArrowCursorOnlyWhenNoCommandKeepsItsOwn) {
  struct Case {
    const char* what;
    // A pointer to member lets each row set a single state field on a freshly reset editor, so the
    // cursor result depends on that field alone. Save bloc shows that the value counts too: 1
    // still gives the arrow, 3 does not.
    std::int32_t EditorState::*field;
    std::int32_t value;
    bool arrow;
  } cases[] = {
      {"idle", &EditorState::CircleState, 0, true},
      {"circle waits for its radius", &EditorState::CircleState, 2, false},
      {"placing", &EditorState::PlacingState, 2, false},
      {"Save bloc window drawn", &EditorState::SaveBlocState, 3, false},
      {"Save bloc armed", &EditorState::SaveBlocState, 1, true},
      {"connection parked", &EditorState::ConnectionStateSaved, 1, false},
      {"text", &EditorState::TextState, 1, false},
      {"contact set", &EditorState::ContourState, -1, false},
      {"rectangle keeps nothing", &EditorState::RectangleState, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEditorState();
    g_ed.*c.field = c.value;
    host_.arrows = 0;
    paint();
    EXPECT_EQ(host_.arrows, c.arrow ? 1 : 0);
  }
}

TEST_F(RenderPaint, LineTypeTakenFromTheCurrentPenDialog) {
  // The paint asks the host for the index and stores it in the editor state, so the value must
  // come through unchanged.
  host_.lineType = 4;
  paint();
  EXPECT_EQ(g_ed.CurrentLineType, 4);
}

} // namespace
