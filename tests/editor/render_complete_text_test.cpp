// The completion of the text commands: the entity's header, font
// description and text record, and the window text's fit.
#include "interact_draw_support.h"

#include <QLineEdit>

#include <cmath>
#include <cstring>

#include "editor/forms/Curp.h"
#include "editor/forms/Rtext.h"
#include "editor/commands/CompleteDraw.h"
#include "platform/gdi/font_description.h"
#include "platform/gdi/gdi_object.h"

namespace {

// Fixture for the commands that turn a typed text into a stored entity. Tests put into g_ed what
// the dialogs would leave there, let a click or a paint complete the command, then read the one
// text back from the database. The font and the boxes belong to shared forms, so TearDown puts
// them back.
class CompleteText : public DrawCommandTest {
protected:
  void SetUp() override {
    DrawCommandTest::SetUp();
    savedFont_ = MainForm->Font;
  }
  void TearDown() override {
    MainForm->Font = savedFont_;
    Crpen1->Edit1->setText("1");
    Crpen1->Edit2->setText("0.");
    RtextForm->ComboBox2->setItemIndex(3);
    DrawCommandTest::TearDown();
  }

  struct Text {
    plot_text e{};
    gdi::FontDescription lf{};
    std::string chars;
  };
  // A point text armed as the dialog's OK leaves it, pressed and released.
  Text pointText(const char* chars, double angle, bool draft = false) {
    MainForm->Circle1Click(); // a database to store into
    // Circle1Click is called for its database alone; with the state back at 0 the click below goes
    // to the text, not to a circle.
    g_ed.CircleState = 0;
    g_ed.CommandCode = draft ? kCmdTextdraft : kCmdTextout;
    g_ed.DraftTextFlag = draft ? 1 : 0;
    g_ed.TextState = 1;
    g_ed.TextAngle = angle;
    g_ed.TextString = chars;
    click(0, 200, 200);
    return onlyText();
  }
  // Reports a failure without stopping the test when the drawing holds anything but one text; the
  // caller then runs on with a zeroed Text.
  Text onlyText() {
    const auto items = live(g_doc.PlotDb);
    Text t;
    if (items.size() != 1 || items[0][0] != VXPL_TEXT) {
      ADD_FAILURE() << "no single text";
      return t;
    }
    t.e = as<plot_text>(items[0]);
    std::memcpy(&t.lf, &t.e.font, sizeof t.lf);
    // The first byte of an item is its kind, so the characters start one byte past their offset in
    // plot_text; their count comes from the record's len, not from a terminator.
    t.chars.assign(items[0].data() + 1 + offsetof(plot_text, t.str), t.e.t.len);
    return t;
  }

  FormFont savedFont_;
};

TEST_F(CompleteText, PointTextsWithTheWindowFont) {
  struct Row {
    int height;      // the window font's height in pixels (negative)
    unsigned colour; // 0x00BBGGRR
    double angle;
    int pen, lfHeight, lfWidth, escapement;
    double sinA, cosA;
  };
  // Width is 0.4 of the height: 7000 gives 2800, 11000 gives 4400. The escapement counts tenths of
  // a degree with the sign turned, so 30 degrees becomes -300, while the stored direction keeps
  // sin 30 = 0.5 positive.
  const Row rows[] = {
      {-9, 0x000000, 0, 0, 7000, 2800, 0, 0.0, 1.0},
      {-9, 0x000000, 30, 0, 7000, 2800, -300, 0.5, std::sqrt(3.0) / 2},
      {-9, 0x0000FF, 0, 9, 7000, 2800, 0, 0.0, 1.0},
      {-15, 0x123456, 0, -2, 11000, 4400, 0, 0.0, 1.0}, // a colour outside the 16: the nearest
  };
  for (const Row& row : rows) {
    // The sum tells the rows apart in a failure: 7000, 7030, 7009 and 10998.
    SCOPED_TRACE(row.lfHeight + row.angle + row.pen);
    // A fresh fixture for each row, since onlyText accepts exactly one entity.
    TearDown();
    SetUp();
    MainForm->Font.Height = row.height;
    MainForm->Font.Color = row.colour;
    MainForm->Font.Italic = row.angle > 0;
    const Text t = pointText("Ab", row.angle);
    EXPECT_EQ(g_ed.TextState, 0);
    EXPECT_EQ(g_doc.EntityCount, 1);
    // A negative pen marks a row whose exact pen is left open: any of the 16 will do.
    if (row.pen >= 0) EXPECT_EQ(t.e.h.pen, row.pen);
    else EXPECT_TRUE(t.e.h.pen >= 0 && t.e.h.pen < 16);
    EXPECT_EQ(t.e.h.width, 1.0);
    EXPECT_EQ(t.e.h.mark, 1);
    EXPECT_EQ(t.lf.lfHeight, row.lfHeight);
    EXPECT_EQ(t.lf.lfWidth, row.lfWidth);
    EXPECT_EQ(t.lf.lfEscapement, row.escapement);
    EXPECT_EQ(t.lf.lfOrientation, row.escapement);
    EXPECT_EQ(t.lf.lfWeight, 100);
    EXPECT_EQ(t.lf.lfCharSet, 204);
    EXPECT_EQ(t.lf.lfItalic, row.angle > 0 ? 1 : 0);
    EXPECT_EQ(gdi::face_name_of(t.lf), MainForm->Font.Name);
    EXPECT_EQ(t.e.t.height, row.lfHeight);
    EXPECT_NEAR(t.e.t.dir.sin, row.sinA, 1e-12);
    EXPECT_NEAR(t.e.t.dir.cos, row.cosA, 1e-12);
    EXPECT_EQ(t.e.t.origin.x, std::trunc(world(200, 200).x));
    EXPECT_EQ(t.chars, "Ab");
    const auto back = readBack();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0][0], VXPL_TEXT);
  }
}

TEST_F(CompleteText, StrokeTextTakesTheSymbolBoxesAndTheCurrentPen) {
  Crpen1->Edit1->setText("3");
  Crpen1->Edit2->setText("0.5");
  RtextForm->ComboBox2->setItemIndex(3);
  // The slant comes from SymbolAngle, not from the angle given to pointText: 15 becomes -150
  // although TextAngle is 0. The pen box counts from one, so 3 is stored as pen 2, and the width
  // 0.5 is stored as 500.
  g_ed.SymbolAngle = 15;
  const Text t = pointText("S1", 0, true);
  EXPECT_EQ(gdi::face_name_of(t.lf), "Redarazi");
  EXPECT_EQ(t.lf.lfEscapement, -150);
  EXPECT_EQ(t.lf.lfOrientation, 0);
  EXPECT_EQ(t.lf.lfHeight, 7000);
  EXPECT_EQ(t.lf.lfWidth, 7000);
  EXPECT_EQ(t.e.t.height, 7000);
  EXPECT_EQ(t.e.h.pen, 2);
  EXPECT_EQ(t.e.h.width, 500);
  EXPECT_EQ(g_ed.DraftTextFlag, 0);

  // A height box that is no positive number keeps the window font's height.
  for (const char* box : {"-3", "abc"}) {
    TearDown();
    SetUp();
    // Set after TearDown, which puts the combo box back on item 3 and would wipe this text.
    RtextForm->ComboBox2->setText(box);
    MainForm->Font.Height = -9;
    EXPECT_EQ(pointText("S1", 0, true).lf.lfHeight, 7000) << box;
  }
}

TEST_F(CompleteText, WindowTextFillsTheWindow) {
  MainForm->Circle1Click();
  g_ed.CircleState = 0;
  g_ed.CommandCode = kCmdTextrect;
  g_ed.TextString = "Window";
  // The corners come in reverse order. The origin must be the smaller pair, the height 30000 -
  // 20000 = 10000, and the width to fill 60000 - 10000 = 50000.
  g_ed.WindowRect = xy_rect{60000, 30000, 10000, 20000};
  g_ed.TextState = 12;
  MainForm->FormPaint();
  const Text t = onlyText();
  EXPECT_EQ(t.e.t.origin.x, 10000);
  EXPECT_EQ(t.e.t.origin.y, 20000);
  EXPECT_EQ(t.e.t.height, 10000);
  EXPECT_EQ(t.e.t.align, 0);
  EXPECT_EQ(t.lf.lfHeight, 10000);
  ASSERT_GT(t.lf.lfWidth, 0);

  // Measured as the renderer will draw it, the text spans the window.
  QImage img(64, 64, QImage::Format_RGB32);
  gdi::QtDeviceContext dc(&img);
  ApplyViewMapping(dc, MainForm->Geometry());
  gdi::GdiObject* f = gdi::create_font(t.lf);
  gdi::GdiObject* old = dc.select_object(f);
  gdi::Size extent;
  ASSERT_TRUE(dc.text_extent("Window", &extent));
  // A font must not be deleted while it is selected, so the old one goes back first.
  dc.select_object(old);
  gdi::delete_object(f);
  EXPECT_NEAR(std::abs(extent.cx), 50000, 2500);
}

TEST_F(CompleteText, WindowTextCornersFollowTheGridTieAndModelTextsAreDesignators) {
  struct Row {
    int tie, model;
    double x1, y1, y2;
  };
  // With steps of 5000 the first corner 11200, 19100 goes to 10000, 20000 in both rows. The second
  // corner's 31200 stays with tie -1 and goes to 30000 with tie 2.
  for (const Row& row : {Row{-1, 0, 10000, 20000, 31200}, Row{2, 1, 10000, 20000, 30000}}) {
    SCOPED_TRACE(row.tie);
    TearDown();
    SetUp();
    g_doc.ModelRegime = row.model;
    MainForm->Circle1Click();
    g_ed.CircleState = 0;
    g_ed.GridSnapMode = row.tie;
    g_ed.GridWorldStep = vect{5000, 5000};
    g_ed.TextString = "W";
    g_ed.WindowRect = xy_rect{11200, 19100, 40600, 31200};
    g_ed.TextState = 12;
    MainForm->FormPaint();
    const Text t = onlyText();
    EXPECT_EQ(t.e.t.origin.x, row.x1);
    EXPECT_EQ(t.e.t.origin.y, row.y1);
    EXPECT_EQ(t.e.t.origin.y + t.e.t.height, row.y2);
    EXPECT_EQ(t.e.h.grouped, row.model);
    EXPECT_EQ(t.e.h.role, row.model ? 3 : 0);
  }
}

TEST_F(CompleteText, AnEmptyTextMakesNothing) {
  drawingWith(1, false);
  MainForm->Circle1Click();
  g_ed.CircleState = 0;
  const int count = g_doc.EntityCount;
  for (int state : {3, 12}) {
    g_ed.TextString.clear();
    g_ed.WindowRect = xy_rect{10000, 10000, 20000, 20000};
    // An empty string must still end the command: the paint sets the state to 0 but adds no entity
    // and writes no drawing.
    g_ed.TextState = state;
    MainForm->FormPaint();
    EXPECT_EQ(g_ed.TextState, 0);
    EXPECT_EQ(g_doc.EntityCount, count);
    EXPECT_EQ(live(g_doc.PlotDb).size(), 1u);
  }
  EXPECT_FALSE(has("Model/Untitl.i"));
}

TEST_F(CompleteText, TwoIdenticalRunsWriteIdenticalFiles) {
  std::string files[2][2]; // per run: Handler.dat, Untitl.ppb
  for (int run = 0; run < 2; ++run) {
    if (run) {
      TearDown();
      SetUp();
    }
    MainForm->Font.Height = -9;
    pointText("Same", 12.5);
    psys::read_file(p("Model/Handler.dat"), files[run][0]);
    psys::read_file(p("Model/Untitl.ppb"), files[run][1]);
  }
  // Two unread files would compare equal as empty strings.
  EXPECT_FALSE(files[0][1].empty());
  EXPECT_EQ(files[0][0], files[1][0]);
  EXPECT_EQ(files[0][1], files[1][1]);
}

} // namespace
