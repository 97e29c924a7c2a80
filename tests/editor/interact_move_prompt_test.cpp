// The mouse move's frame: the entry test, the cursor in display units, the
// prompt table and its resets, the tail.
#include "interact_move_support.h"

#include <functional>

namespace {

using mvx::MoveFixture;

class MovePrompt : public MoveFixture {
protected:
  // A view of one micrometre per pixel round (1234, -5678).
  void SetUp() override {
    // The base fixture is set up first, then the view is replaced by this one.
    MoveFixture::SetUp();
    SetView(1000, -6000, 1);
  }
};

// When the entry test fails, the move must leave prompt, cursor shape, anchor and grid step alone
// and draw nothing. The anchor starts at (7, 8) so that a write to it would show.
TEST_F(MovePrompt, NothingChangesWithoutDatabasePolylineOrGrid) {
  g_doc.PlotDb = nullptr;
  g_ed.AnchorPoint = {7, 8};
  g_ed.GridStep = 5.0;
  g_ed.GridVisible = 0;
  MoveW(1234, -5678);
  EXPECT_EQ(host.prompt, "<none>");
  EXPECT_EQ(host.shape, 0);
  EXPECT_EQ(g_ed.AnchorPoint.x, 7);
  EXPECT_EQ(g_ed.AnchorPoint.y, 8);
  EXPECT_EQ(g_ed.GridWorldStep.x, 0.0);
  EXPECT_TRUE(dc.records().empty());
  // The grid shown, or a polyline under way, is enough to pass.
  g_ed.GridVisible = 1;
  MoveW(1234, -5678);
  EXPECT_EQ(host.prompt, "X=1.234   Y=-5.678");
  EXPECT_EQ(g_ed.GridWorldStep.x, 5000.0);
}

TEST_F(MovePrompt, CursorInTheUnitsOfEachDocumentKind) {
  const gdi::Point d = Dev(1234, -5678);
  // The expected prompts rest on this exact round trip: if the view lost a unit between device and
  // world, the rows below would test other numbers.
  ASSERT_EQ(World(d).x, 1234);
  ASSERT_EQ(World(d).y, -5678);
  struct Row {
    std::int32_t kind;
    const char* prompt;
  };
  // Drawings show thousandths, 1234 as 1.234. HPGL divides by 25, so 49.36 gives 49. Gerber
  // divides by 25.4 and cuts toward zero: 48.58 gives 48 and -223.5 gives -223. The graph's form
  // has one place and takes the x value alone.
  for (Row r : {Row{kDocDrawing, "X=1.234   Y=-5.678"}, Row{kDocHpgl, "X=49   Y=-227"},
                Row{kDocGerber, "X=48   Y=-223"}, Row{kDocRouteGraph, "X , Y=1.234000"}}) {
    g_doc.DocumentKind = r.kind;
    host.prompt.clear();
    Move(d);
    EXPECT_EQ(host.prompt, r.prompt) << r.kind;
    // The anchor keeps the device point whatever units the prompt uses.
    EXPECT_EQ(g_ed.AnchorPoint.x, d.x);
    EXPECT_EQ(g_ed.AnchorPoint.y, d.y);
  }
}

// Values left over are ignored, and a small negative keeps its sign as -0.000. The text "50% done"
// must pass unchanged, although printf would read "% d" in it as a conversion.
TEST(MovePromptFormat, FormsTakeTheValuesInTurnWithoutTheLocale) {
  EXPECT_EQ(FormatStepPrompt("Show a bloc   X=%.3f   Y=%.3f", {0.5, -1e-4}), "Show a bloc   X=0.500   Y=-0.000");
  EXPECT_EQ(FormatStepPrompt("Indicate end of arc    X=%d   Y=%d", {-3, 12}), "Indicate end of arc    X=-3   Y=12");
  EXPECT_EQ(FormatStepPrompt("X , Y=%f", {2.5, 9}), "X , Y=2.500000");
  EXPECT_EQ(FormatStepPrompt("50% done", {1, 2}), "50% done");
}

// One row of the prompt table: the states set, the document kind, the prompt
// and cursor expected.
struct PromptRow {
  const char* name;
  std::function<void()> set;
  std::int32_t kind;
  const char* prompt; // with the cursor at (1234, -5678)
  int shape;
};

// Each row sets a few states on a cleared editor and makes one move. Where two states apply, the
// later row of the table decides: with an ellipse and a connection to delete, the connection's
// prompt and pick box are shown.
TEST_F(MovePrompt, RowsByState) {
  const std::vector<PromptRow> rows = {
      {"save bloc corner", [] { g_ed.SaveBlocState = 1; }, kDocDrawing, "Show a bloc   X=1.234   Y=-5.678",
       MoveHost::Arrow},
      {"zoom window corner", [] { g_ed.ZoomWindowArmed = 1; }, kDocHpgl, "Local a window   X=49   Y=-227",
       MoveHost::Arrow},
      {"rectangle corner", [] { g_ed.RectangleState = 4; }, kDocGerber, "Indicate the base point  X=48   Y=-223",
       MoveHost::Cross},
      {"rectangle corner in the graph", [] { g_ed.RectangleState = 1; }, kDocRouteGraph,
       "Indicate the base point  X=1.234   Y=-5.678", MoveHost::Cross},
      {"pick", [] { g_ed.EditStep = -1; }, kDocDrawing, "Show a primitive   X=1.234   Y=-5.678", MoveHost::PickBox},
      {"pick with a zoom window dragged",
       [] {
         // A window being dragged takes over from the pick: the prompt is bare coordinates and the
         // cursor shape is not set.
         g_ed.EditStep = -1;
         g_ed.ZoomWindowArmed = g_ed.ZoomWindowStarted = 1;
       },
       kDocHpgl, "X=49   Y=-227", 0},
      {"delete window", [] { g_ed.DeleteState = 1, g_ed.WindowPickActive = 1; }, kDocHpgl, "  X=49   Y=-227", 0},
      {"pen change", [] { g_ed.PenChangeState = 1, g_ed.EditStep = 1; }, kDocDrawing, "<none>", MoveHost::Arrow},
      {"base of a move",
       [] {
         g_ed.EditStep = 1;
         g_ed.PickFound = 1;
       },
       kDocDrawing, "Indicate the base X=1.234   Y=-5.678", MoveHost::Cross},
      {"mirror axis", [] { g_ed.EditStep = 1, g_ed.PickFound = 1, g_ed.MirrorState = 1; }, kDocGerber,
       "first point of reflection axis X=48   Y=-223", MoveHost::Cross},
      {"placing", [] { g_ed.PlacingState = 2; }, kDocDrawing, "Base point      X=1.234   Y=-5.678", MoveHost::Cross},
      {"connection in a drawing", [] { g_ed.ConnectionState = 1; }, kDocDrawing,
       "Point a contact     X=1.234   Y=-5.678", MoveHost::Cross},
      {"connection in a plot", [] { g_ed.ConnectionState = 2; }, kDocHpgl, "<none>", 0},
      {"polyline start", [] { g_ed.PolylineState = 4; }, kDocHpgl, "Base a point     X=49   Y=-227", MoveHost::Cross},
      {"contour", [] { g_ed.ContourState = -20; }, kDocDrawing, "Locate Next contact place  X=1.234   Y=-5.678",
       MoveHost::Cross},
      {"arc first point", [] { g_ed.ArcState = 1; }, kDocGerber, "Base a point     X=48   Y=-223", MoveHost::Cross},
      {"elliptic arc begin", [] { g_ed.EllArcState = 2; }, kDocHpgl, "Indicate begin of arc    X=49   Y=-227", 0},
      {"ellipse and text: the later row", [] { g_ed.EllipseState = 1, g_ed.DelConnectionState = 1; }, kDocDrawing,
       "Show a connection  X=1.234   Y=-5.678", MoveHost::PickBox},
      {"circle centre then text", [] { g_ed.CircleState = 1, g_ed.TextState = 1; }, kDocDrawing,
       "Base a point     X=1.234   Y=-5.678", MoveHost::Cross},
      {"routing graph ends early", [] { g_ed.CircleState = 1; }, kDocRouteGraph, "X , Y=1.234000", 0},
  };
  for (const PromptRow& r : rows) {
    SCOPED_TRACE(r.name);
    // The reset has to come before set, or it would wipe the row's states. The document kind is
    // assigned for every row because this reset covers the editor state alone.
    ResetEditorState();
    r.set();
    g_doc.DocumentKind = r.kind;
    host = mvx::FakeHost{};
    MoveW(1234, -5678);
    EXPECT_EQ(host.prompt, r.prompt);
    EXPECT_EQ(host.shape, r.shape);
  }
}

TEST_F(MovePrompt, ResetsAndMenusOfTheRows) {
  // A pick that hit nothing asks for a window and switches Edit and Draw
  // off, in drawings and the graph only.
  for (std::int32_t kind : {kDocDrawing, kDocRouteGraph, kDocHpgl, kDocGerber}) {
    ResetEditorState();
    g_ed.SaveBlocState = 1;
    // This flag turns the save bloc prompt from "Show a bloc" into "Local a window".
    g_ed.WindowPickActive = 1;
    g_ed.EditStep = 2;
    g_doc.DocumentKind = kind;
    host = mvx::FakeHost{};
    MoveW(1234, -5678);
    const bool mm = kind == kDocDrawing || kind == kDocRouteGraph;
    EXPECT_EQ(host.prompt, mm ? "Local a window   X=1.234   Y=-5.678"
                              : (kind == kDocHpgl ? "Local a window   X=49   Y=-227" : "Local a window   X=48   Y=-223"));
    // The host counts the calls that switch the menus off: one for a drawing or the graph, none
    // for the two plot kinds.
    EXPECT_EQ(host.disabled, mm ? 1 : 0) << kind;
    EXPECT_EQ(g_ed.EditStep, 0) << "a first corner leaves no edit step but 1 and -1";
  }

  // Every pick move forgets what the last one found.
  g_doc.DocumentKind = kDocDrawing;
  ResetEditorState();
  g_ed.EditStep = -1;
  // The leftovers are set to nonzero values so that clearing them can be seen, while the step of
  // -1 has to survive for the pick to go on.
  g_ed.PickFound = 3;
  g_ed.PickCount = 17;
  MoveW(1234, -5678);
  EXPECT_EQ(g_ed.PickFound, 0);
  EXPECT_EQ(g_ed.PickCount, 0);
  EXPECT_EQ(g_ed.EditStep, -1);

  // A suspended tie goes off where a base point or a first contact place is asked.
  struct Row {
    const char* name;
    std::function<void()> set;
    std::int32_t snapAfter;
  };
  // A negative SnapMode is a suspended tie. ContourState 10 asks for a first contact place and
  // drops the tie to 0; ContourState 2 asks for the next one and leaves it at -3.
  for (const Row& r : std::vector<Row>{
           {"base point", [] { g_ed.EditStep = 1, g_ed.PickFound = 1; }, 0},
           {"node edit base", [] { g_ed.NodeEditKind = 4, g_ed.EditStep = 1; }, 0},
           {"mirror axis", [] { g_ed.EditStep = 1, g_ed.PickFound = 1, g_ed.MirrorState = 1; }, 0},
           {"first contact place", [] { g_ed.ContourState = 10; }, 0},
           {"next contact place keeps it", [] { g_ed.ContourState = 2; }, -3},
           {"circle keeps it", [] { g_ed.CircleState = 1; }, -3},
       }) {
    ResetEditorState();
    r.set();
    g_ed.SnapMode = -3;
    g_ed.PointCount = 5;
    MoveW(1234, -5678);
    EXPECT_EQ(g_ed.SnapMode, r.snapAfter) << r.name;
  }
  ResetEditorState();
  // At this contour state the move also discards the points gathered so far, taking the count from
  // 5 to 0.
  g_ed.ContourState = -1;
  g_ed.PointCount = 5;
  MoveW(1234, -5678);
  EXPECT_EQ(g_ed.PointCount, 0);
}

} // namespace
