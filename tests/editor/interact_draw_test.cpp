// Draw commands from the menu through the mouse to the committed drawing.
#include "interact_draw_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

#include "editor/document/Dump.h"
#include "editor/document/Undo.h"
#include "editor/forms/Rtext.h"
#include "editor/interact/CommandTerms.h"

namespace {

using DrawRoad = DrawCommandTest;

// Follows one circle through the whole road: arming, press, release, the entity in memory, the
// files on disk, and arming again. Later steps rely on the state the earlier ones leave.
TEST_F(DrawRoad, CircleOnAnEmptyDrawingFromMenuToFiles) {
  MainForm->Circle1->trigger();
  EXPECT_EQ(g_ed.CommandCode, kCmdCircle);
  EXPECT_EQ(g_ed.CircleState, 1);
  ASSERT_NE(g_doc.PlotDb, nullptr);
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_FALSE(has("Model/Tmp/Handler.dat"));
  // No snapshot of an empty drawing: nothing for Undo to restore.
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
  // Arming confines the mouse cursor to the drawing area.
  const forms::ClipRect clip = forms::clipCursorRect();
  EXPECT_EQ(clip.left, g_ed.DrawAreaRect.left);
  EXPECT_EQ(clip.bottom, g_ed.DrawAreaRect.bottom);

  press(0, 200, 150);
  EXPECT_EQ(g_ed.CircleState, 2);
  // The anchor is kept in client pixels, unlike the circle, whose centre and radius are in world
  // units.
  EXPECT_EQ(g_ed.AnchorPoint.x, 200);
  // What the mouse move leaves: the rubber circle through the cursor.
  const cpoint c = world(200, 150), edge = world(260, 150);
  // The release commits CirclePreview, and the test sends no mouse move that would fill it, so it
  // must be written between press and release.
  g_ed.CirclePreview = circle{c, std::fabs(edge.x - c.x)};
  release(0, 260, 150);

  EXPECT_EQ(g_ed.CircleState, 0);
  EXPECT_EQ(g_doc.EntityCount, 1);
  const auto items = live(g_doc.PlotDb);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0][0], VXPL_CIRCLE);
  const auto e = as<plot_circle>(items[0]);
  EXPECT_EQ(e.h.mark, 1);
  EXPECT_EQ(e.h.number, 1);
  EXPECT_EQ(e.h.role, 0);
  EXPECT_EQ(e.chord_angle, 1.0);
  // In memory the circle equals the preview exactly; after the trip through the files its radius
  // is compared within one unit.
  EXPECT_EQ(e.c.centre.x, c.x);
  EXPECT_EQ(e.c.centre.y, c.y);
  EXPECT_EQ(e.c.r, std::fabs(edge.x - c.x));

  EXPECT_TRUE(has("Model/Handler.dat"));
  const auto back = readBack();
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0][0], VXPL_CIRCLE);
  EXPECT_NEAR(as<plot_circle>(back[0]).c.r, e.c.r, 1.0);

  // The idle command is armed again by the next right click.
  click(1, 300, 300);
  EXPECT_EQ(prompt(), "Indicate the base point");
  EXPECT_EQ(g_ed.CircleState, 1);
  EXPECT_TRUE(has("Model/Tmp/Handler.dat")); // the drawing now has an entity
}

// Arming with entities present writes the snapshot and rebuilds the database without the deleted
// entity. The work files stay uncopied here, in contrast to the next test, which sets ModelRegime.
TEST_F(DrawRoad, ArmingSnapshotsAndCompactsADrawingWithEntities) {
  drawingWith(3, true);
  const auto before = live(g_doc.PlotDb);
  MainForm->Circle1Click();
  EXPECT_TRUE(has("Model/Tmp/Handler.dat"));
  for (const char* f : undo::kCopiedFiles)
    EXPECT_FALSE(has(std::string("Model/Tmp/") + psys::file_name_of(f))) << f;
  const auto after = live(g_doc.PlotDb);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(fx::Walk(g_doc.PlotDb).size(), 3u); // the deleted one is gone
  // Compaction reverses the order from the head: what was first of three is now last, so index 0
  // is compared with 2.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[2 - i]) << i;
  EXPECT_EQ(g_doc.SnapshotEntityCount, 3);
}

TEST_F(DrawRoad, ArmingInAModelCopiesTheWorkFiles) {
  for (const char* f : undo::kCopiedFiles) {
    std::string rel = f;
    // The names in the table use backslashes, which must become slashes before they can serve as
    // paths here.
    for (char& ch : rel)
      if (ch == '\\') ch = '/';
    // Zapis.ink gets the number 3, matching the three entities drawn below, while the other files
    // need no more than to exist.
    ASSERT_TRUE(psys::write_file(p("Model/" + rel), rel == "Serv/Zapis.ink" ? "     3\r\n" : "x"));
  }
  g_doc.ModelRegime = 1;
  drawingWith(3, false);
  MainForm->Square1Click();
  EXPECT_EQ(g_ed.CommandCode, kCmdRectangle);
  EXPECT_TRUE(has("Model/Tmp/Handler.dat"));
  int copies = 0;
  // The copies lie side by side in Tmp under their bare file names, whatever folder they came
  // from.
  for (const char* f : undo::kCopiedFiles) copies += has(std::string("Model/Tmp/") + psys::file_name_of(f));
  EXPECT_EQ(copies, 9);
}

// With no database the handlers must return before arming, and must not create a database either.
// The reset before each call keeps one handler's state from hiding another's.
TEST_F(DrawRoad, ContourAddCommandsDoNothingOnAnEmptyDrawing) {
  for (auto handler : {&TMainForm::add2Click, &TMainForm::new3Click, &TMainForm::add3Click}) {
    ResetEditorState();
    (MainForm->*handler)();
    EXPECT_EQ(g_ed.CommandCode, 0);
    EXPECT_EQ(g_ed.ContourState, 0);
    EXPECT_EQ(g_doc.PlotDb, nullptr);
  }
}

TEST_F(DrawRoad, AStaleSnapshotIsRemovedWhenAnEmptyDrawingIsArmed) {
  // Delete everything, then draw a circle: Undo must not bring back what
  // was deleted instead of taking the circle away.
  ASSERT_TRUE(psys::create_dir(p("Model/Tmp")));
  // One byte is enough, as the test looks at whether the file is there and not at its contents.
  ASSERT_TRUE(psys::write_file(p("Model/Tmp/Handler.dat"), std::string(1, '\xFF')));
  // The database exists but holds nothing, so arming has to judge by the entities and not by the
  // pointer.
  g_doc.PlotDb = vxpl_create_db();
  g_doc.EntityCount = 0;
  MainForm->Circle1Click();
  EXPECT_FALSE(has("Model/Tmp/Handler.dat"));
}

TEST_F(DrawRoad, TextDialogCancelKeepsTheArmedCommand) {
  drawingWith(2, false);
  // Arming on two entities writes a snapshot of its own. Removing Tmp on the next line means that
  // a Handler.dat found later can come from the text handlers alone.
  MainForm->Circle1Click();
  (void)std::system(("rm -rf '" + p("Model/Tmp") + "'").c_str());
  dialogs_.onModal = [](QDialog&) { return forms::mrCancel; };
  for (auto handler : {&TMainForm::Textout1Click, &TMainForm::Textrect1Click, &TMainForm::Textdraft1Click}) {
    (MainForm->*handler)();
    EXPECT_EQ(g_ed.CommandCode, kCmdCircle);
    EXPECT_EQ(g_ed.TextState, 0);
    EXPECT_EQ(g_ed.DraftTextFlag, 0);
    EXPECT_FALSE(has("Model/Tmp/Handler.dat"));
    // No snapshot was left: Undo has nothing to restore and stays off.
    EXPECT_FALSE(MainForm->Undo1->isEnabled());
  }
  // The dialog's alignment box still shows this entry after three cancelled runs.
  EXPECT_EQ(RtextForm->ComboBox1->Text().toStdString(), "   LEFT_BOTTOM");
}

// The function stands for the user: it fills the boxes while the dialog is up and answers OK. The
// text "30" is read as 30.0, "x" is no number and gives 0, and the emptied height box gets "  7."
// back and is disabled.
TEST_F(DrawRoad, TextdraftDialogReadsItsBoxesAndRestoresTheHeight) {
  dialogs_.onModal = [](QDialog&) {
    RtextForm->Memo1->setPlainText("AB");
    RtextForm->Edit1->setText("30");
    RtextForm->Edit2->setText("x");
    RtextForm->ComboBox2->setText("");
    return forms::mrOk;
  };
  MainForm->Textdraft1Click();
  EXPECT_EQ(g_ed.CommandCode, kCmdTextdraft);
  EXPECT_EQ(g_ed.TextState, 1);
  EXPECT_EQ(g_ed.DraftTextFlag, 1);
  EXPECT_EQ(g_ed.TextAngle, 30.0);
  EXPECT_EQ(g_ed.SymbolAngle, 0.0);
  EXPECT_EQ(g_ed.TextString, "AB");
  EXPECT_EQ(RtextForm->ComboBox2->Text().toStdString(), "  7.");
  EXPECT_FALSE(RtextForm->ComboBox2->isEnabled());
}

} // namespace
