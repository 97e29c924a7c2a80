// Press, release and Esc: one row per situation, each a state, the events
// the user gives, and what the handlers leave.
#include "interact_draw_support.h"

#include <QKeyEvent>

#include "editor/interact/MouseSteps.h"

namespace {

using Steps = DrawCommandTest;

// The handler listens to the key's release, and sendEvent returns after it has run, so a check may
// follow at once.
void Esc(bool autoRepeat = false) {
  QKeyEvent e(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(MainForm, &e);
}

// The three functions run in this order: state writes the globals directly, events drives the
// window, check reads what is left.
struct Row {
  const char* name;
  std::function<void()> state;
  std::function<void()> events;
  std::function<void()> check;
};

TEST_F(Steps, PressReleaseAndEsc) {
  // A cancelled command leaves a prompt of 33 spaces, not an empty string.
  const std::string blank(33, ' ');
  const Row rows[] = {
      {"a right press cancels a Move before its pick",
       [] { g_ed.CommandCode = kCmdMove; g_ed.EditStep = -1; g_ed.MoveArmed = 1; g_ed.DrawAreaMargins = 1; },
       [] { press(1, 100, 100); },
       [&] {
         // The step falls from -1 to 0 but the command code stays, which is what lets a later
         // right press arm the same command again.
         EXPECT_EQ(g_ed.EditStep, 0);
         EXPECT_EQ(g_ed.DrawAreaMargins, 0);
         EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
         EXPECT_EQ(prompt(), blank);
         EXPECT_EQ(g_ed.CommandCode, kCmdMove);
       }},
      {"a right press on an idle Move arms it again",
       [] { g_ed.CommandCode = kCmdMove; },
       [] { press(1, 100, 100); },
       [&] { EXPECT_EQ(prompt(), "Show a primitive"); }},
      {"Delete is never armed again",
       [] { g_ed.CommandCode = kCmdMove; g_ed.DeleteState = 3; },
       [] { press(1, 100, 100); },
       [&] { EXPECT_EQ(prompt(), "Coords of Cursor"); }},
      {"the middle button takes a centre but no text base point",
       [] { g_ed.CircleState = 1; g_ed.TextState = 1; g_ed.GridSnapMode = 2; },
       [] { press(2, 120, 130); },
       [] {
         // One press meets two waiting commands: the circle goes from 1 to 2 while the text stays
         // at 1.
         EXPECT_EQ(g_ed.CircleState, 2);
         EXPECT_EQ(g_ed.TextState, 1);
         EXPECT_EQ(g_ed.RubberBandState, 1);
       }},
      {"a right press at the displacement of a copy series",
       [] { g_ed.CommandCode = kCmdCopyPr; g_ed.EditStep = 1; g_ed.CopyKind = 2; },
       [] { press(1, 100, 100); },
       [&] {
         // Both counters advance by one on the right press, the step from 1 to 2 and the copy kind
         // from 2 to 3.
         EXPECT_EQ(g_ed.EditStep, 2);
         EXPECT_EQ(g_ed.CopyKind, 3);
         EXPECT_NE(prompt(), "Displacement");
       }},
      {"a circle released at its centre stays open",
       [] { g_ed.CommandCode = kCmdCircle; g_ed.CircleState = 1; },
       [] { click(0, 150, 150); },
       [] { EXPECT_EQ(g_ed.CircleState, 2); }},
      {"the middle button cancels a circle and arms nothing",
       [] { g_ed.CommandCode = kCmdCircle; g_ed.CircleState = 1; },
       [] { press(0, 150, 150); release(2, 170, 150); },
       [] { EXPECT_EQ(g_ed.CircleState, 0); }},
      {"a rectangle released on its own row stays",
       [] { g_ed.CommandCode = kCmdRectangle; g_ed.RectangleState = 1; },
       [] { press(0, 150, 150); release(0, 190, 150); },
       [] { EXPECT_EQ(g_ed.RectangleState, 2); }},
      {"Esc with the grid tie and a polyline started",
       [] { g_ed.GridSnapMode = 2; g_ed.PolylineState = 2; g_ed.CursorPoint = IntPoint{321, 123}; },
       [] { Esc(); },
       [] {
         // Esc turns the mode from 2 to -3 and notes the choice as 1, and the mouse cursor is put
         // on CursorPoint, here x = 321.
         EXPECT_EQ(g_ed.GridSnapMode, -3);
         EXPECT_EQ(g_ed.SavedGridChoice, 1);
         int x, y;
         forms::lastCursorPos(x, y);
         EXPECT_EQ(x, 321);
       }},
      {"Esc leaves the cursor alone while CursorPoint holds world units",
       [] {
         // With PolylineVertexMode set, CursorPoint is not in screen pixels, so moving the cursor
         // to 90000 would be wrong. The position 11, 12 set beforehand shows that nothing moved
         // it.
         g_ed.GridSnapMode = 2; g_ed.PolylineState = 2; g_ed.PolylineVertexMode = 1;
         g_ed.CursorPoint = IntPoint{90000, 80000};
         forms::setCursorPos(11, 12);
       },
       [] { Esc(); },
       [] {
         int x, y;
         forms::lastCursorPos(x, y);
         EXPECT_EQ(x, 11);
       }},
      {"Esc suspends the object tie",
       [] { g_ed.SnapMode = 2; g_ed.GridSnapSaved = 2; g_ed.EllipseState = 2; },
       [] { Esc(); },
       [] {
         // Suspending negates the mode, 2 to -2. The grid mode held in GridSnapSaved moves back to
         // GridSnapMode and the saved copy is cleared.
         EXPECT_EQ(g_ed.SnapMode, -2);
         EXPECT_EQ(g_ed.GridSnapMode, 2);
         EXPECT_EQ(g_ed.GridSnapSaved, 0);
         EXPECT_EQ(g_ed.RubberBandState, 3);
       }},
      {"Esc switches the object tie off before a first point",
       [] { g_ed.SnapMode = 3; g_ed.CircleState = 1; },
       [] { Esc(); Esc(true); },
       [] { EXPECT_EQ(g_ed.SnapMode, 0); }},
      {"an auto-repeated Esc is ignored",
       [] { g_ed.GridSnapMode = 2; },
       [] { Esc(true); },
       [] { EXPECT_EQ(g_ed.GridSnapMode, 2); }},
  };
  // All rows share one test body, so the fixture is torn down and set up by hand for each. Tearing
  // down first keeps the pairs balanced, since gtest makes the first SetUp and the last TearDown.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    // A known text goes into the prompt after SetUp, so a row can show that its events left the
    // prompt alone, as the Delete row does.
    MainForm->StatusBar->setPanelText(1, "Coords of Cursor");
    row.state();
    row.events();
    row.check();
  }
}

// The same drag is tried in state 2, which Esc commits as one entity, and in state 5, which stays
// as it is and adds nothing.
TEST_F(Steps, EscCompletesADraggedRectangleButNotAFilledOne) {
  for (int state : {2, 5}) {
    SCOPED_TRACE(state);
    TearDown();
    SetUp();
    // Arming a circle is used here to get a database to draw into. Its state is then cleared so
    // that Esc finds just the rectangle.
    MainForm->Circle1Click();
    g_ed.CircleState = 0;
    g_ed.RectangleState = state;
    g_ed.GridSnapMode = 2;
    g_ed.GridWorldStep = vect{5000, 5000};
    // The corners are multiples of the 5000 step, so they already lie on grid knots.
    g_ed.RubberRect = xy_rect{10000, 10000, 30000, 20000};
    Esc();
    EXPECT_EQ(g_ed.RectangleState, state == 2 ? 0 : 5);
    EXPECT_EQ(live(g_doc.PlotDb).size(), state == 2 ? 1u : 0u);
  }
}

// The click that ends the placing opens the file dialog. A chosen name moves SaveBlocState from 3
// to 4 and keeps the edit step; an empty name, meaning no choice, sets both to 0 and leaves the
// drawing's path alone.
TEST_F(Steps, SaveBlocAsksForTheFileWhenPlaced) {
  struct Row {
    const char* chosen;
    int state, editStep;
    const char* path;
  };
  // The extension is looked for in the file name alone: the dot in the folder a.b does not count,
  // so x gains .b, whereas y.i has its .i replaced.
  const Row rows[] = {{"/a.b/x", 4, 1, "/a.b/x.b"}, {"/q/y.i", 4, 1, "/q/y.b"}, {"", 0, 0, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chosen);
    const std::string before = g_doc.DrawingPath;
    dialogs_.fileChosen = row.chosen;
    // The dialog is shared with other commands, so these marker values must be back in place after
    // the handler has used it.
    MainForm->SaveDialog1.Filter = "F";
    MainForm->SaveDialog1.DefaultExt = "e";
    g_ed.PlacingState = 2;
    g_ed.SaveBlocState = 3;
    g_ed.EditStep = 1;
    click(0, 100, 100);
    EXPECT_EQ(g_ed.SaveBlocState, row.state);
    EXPECT_EQ(g_ed.EditStep, row.editStep);
    EXPECT_EQ(g_ed.PlacingState, 0);
    EXPECT_EQ(MainForm->SaveDialog1.Filter, "F");
    EXPECT_EQ(MainForm->SaveDialog1.DefaultExt, "e");
    if (row.path) {
      EXPECT_EQ(g_doc.DrawingPath, row.path);
      EXPECT_EQ(g_doc.PreviousDrawingPath, before);
      // The rows share one drawing without a new SetUp, so the path and the states below are put
      // back by hand for the next row.
      g_doc.DrawingPath = before;
    } else {
      EXPECT_EQ(g_doc.DrawingPath, before);
    }
    g_ed.SaveBlocState = 0;
    g_ed.EditStep = 0;
  }
  EXPECT_EQ(BlocFileName("x"), "x.b");
}

} // namespace
