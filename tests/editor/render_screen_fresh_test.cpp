// What the window shows after each change it makes is what a fresh paint of
// the drawing shows: the picture kept between paints, the previews and
// whatever a completion drew leave nothing behind, whatever reaches beyond
// the plain box of an entity (a tab, a steep slant, a wide stroke glyph, a
// wide pen).
#include "interact_draw_support.h"
#include "render_support.h"

#include <QDialog>
#include <QScrollBar>

#include <cmath>
#include <functional>
#include <string>

#include "companions/pilmar/pilmar.h"
#include "editor/document/CompanionBinding.h"
#include "editor/document/Dump.h"
#include "editor/document/NetConnections.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/interact/CommandTerms.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/KeptPicture.h"
#include "editor/render/QtPictureSurface.h"

namespace {

class ScreenAsFresh : public DrawCommandTest {
protected:
  void SetUp() override {
    DrawCommandTest::SetUp();
    gridAndSnapOff();
    MainForm->resize(1000, 700);
    settle();
  }

  // The repaint asked for, made now as the event loop makes it once the
  // window system asks.
  static void settle() {
    QApplication::processEvents();
    MainForm->Client->repaint();
  }
  static int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QRect area = MainForm->DrawingArea().intersected(a.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  // The screen and the kept picture, each against a fresh paint of the whole
  // drawing on a white buffer.
  static void expectFresh(const std::string& what) {
    settle();
    const QImage shown = MainForm->BackBuffer().copy();
    const QImage kept = MainWindowKeptImage().copy();
    const bool was = KeptPicture::SetEnabled(false);
    MainForm->Invalidate();
    settle();
    KeptPicture::SetEnabled(was);
    const QImage fresh = MainForm->BackBuffer().copy();
    EXPECT_EQ(differing(shown, fresh), 0) << "on the screen, " << what;
    EXPECT_EQ(differing(kept, fresh), 0) << "in the kept picture, " << what;
  }

  static void moveTo(QPoint at, bool held) {
    QWidget* w = MainForm->Client;
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                  held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  static void drag(QPoint a, QPoint b) {
    moveTo(a, false);
    press(0, a.x(), a.y());
    for (int i = 1; i <= 4; ++i) moveTo(a + (b - a) * i / 4, true);
    release(0, b.x(), b.y());
  }
  static void pick(QPoint at) {
    moveTo(at, false);
    click(0, at.x(), at.y());
  }
  static void arm(QAction* item) {
    item->setEnabled(true);
    item->trigger();
  }
  static QPoint device(double x, double y) { return ClientPointOf(x, y); }

  static obj_handle numbered(int number) {
    obj_handle found = vx_null_handle();
    plotbytes::ForEachItem(g_doc.PlotDb, [&](obj_handle item, std::uint8_t kind) {
      if (kind != VXPL_DELETED && plotbytes::GetHeaderWord(item, plotbytes::kNumber) == number) found = item;
    });
    return found;
  }
  static bool holdsText(std::string_view chars) {
    bool found = false;
    plotbytes::ForEachItem(g_doc.PlotDb, [&](obj_handle item, std::uint8_t kind) {
      if (kind != VXPL_TEXT) return;
      std::vector<double> bytes((vx_get_boxed_obj_size(item) + 15) / 8, 0.0);
      vxpl_read_entity(item, bytes.data(), vx_get_boxed_obj_size(item));
      const plot_text* e = reinterpret_cast<const plot_text*>(bytes.data());
      found = found || std::string_view(TextChars(&e->t), e->t.len) == chars;
    });
    return found;
  }
  // A text entity rewritten in place, as an edit writes it.
  static void rewriteText(int number, const std::function<void(plot_text&)>& change) {
    const obj_handle item = numbered(number);
    ASSERT_FALSE(vx_is_null(item));
    std::vector<double> bytes((vx_get_boxed_obj_size(item) + 15) / 8, 0.0);
    vxpl_read_entity(item, bytes.data(), vx_get_boxed_obj_size(item));
    change(*reinterpret_cast<plot_text*>(bytes.data()));
    vxpl_write_entity(item, bytes.data(), vx_get_boxed_obj_size(item));
  }

  void addText(int number, std::string_view s, const char* face, double x, double y, double height, int pen = 1,
               int slant = 0) {
    fx::Buffer b = FaceText(fx::Header(pen, 0, 300.0, number), s, face, x, y, static_cast<int>(height));
    plot_text* e = b.as<plot_text>();
    e->t.height = height;
    e->font.lfEscapement = -10 * slant;
    ASSERT_TRUE(vxpl_add_text(g_doc.PlotDb, e));
  }

  // Numbers: 1 a segment 16 mm wide, 2 a polyline, 3 a circle, 4 "R1<tab>10k",
  // 5 "A<tab><tab><tab><tab>B", 6 and 7 "AB" in the stroke font slanted 85
  // and 88 degrees, 8 wide stroke glyphs, 9.. a text in each family and pen.
  void drawing() {
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = vxpl_create_db();
    auto wide = fx::Segment(fx::Header(3, 0, 16000.0, 1), 60000, 240000, 120000, 250000);
    ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &wide));
    auto pl = fx::Polyline(fx::Header(2, 0, 0.0, 2), false, {{250000, 240000}, {300000, 240000}, {300000, 200000}});
    ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, pl.as<plot_polyline>()));
    auto c = fx::Circle(fx::Header(5, 0, 500.0, 3), 350000, 230000, 15000);
    ASSERT_TRUE(vxpl_add_circle(g_doc.PlotDb, &c));
    addText(4, "R1\t10k", "Arial Cyr", 40000, 200000, 6000);
    addText(5, "A\t\t\t\tB", "Times New Roman Cyr", 40000, 170000, 4000);
    addText(6, "AB", "Redarazi", 200000, 150000, 5000, 2, 85);
    addText(7, "AB", "Redarazi", 260000, 150000, 5000, 4, 88);
    addText(8, "\xC6\xD8\xD9W", "Redarazi", 200000, 100000, 9000, 6);
    const char* faces[] = {"Arial Cyr", "TIMES NEW ROMAN CYR", "Courier New", "Redarazi"};
    int n = 9;
    for (int f = 0; f < 4; ++f)
      for (int pen = 0; pen < 8; ++pen, ++n)
        addText(n, "Wg\t8", faces[f], 30000 + 45000 * f, 20000 + 9000 * pen, 3000 + 500 * pen, pen, 10 * pen);
    g_doc.EntityCount = n - 1;
    ASSERT_TRUE(CommitPlotDb());
  }
  StrokeFontScope font_;
};

TEST_F(ScreenAsFresh, EveryChangeTheWindowMakesLeavesAFreshPaintsPicture) {
  SetPlotterMode(MainViewSettings, 1);
  drawing();
  MainForm->Invalidate();
  expectFresh("the first paint");

  // Move of the text with a tab, picked on its run past the tab.
  arm(MainForm->Move1);
  pick(device(40000 + 35000, 200000));
  ASSERT_NE(g_ed.PickFound, 0) << "the tab text is not picked along its run";
  drag(QPoint(500, 400), QPoint(560, 380));
  EXPECT_EQ(g_ed.EditStep, 0);
  expectFresh("Move of a text with a tab");

  // Move of the wide segment: its pen's width is repainted round it.
  arm(MainForm->Move1);
  pick(device(90000, 245000));
  ASSERT_NE(g_ed.PickFound, 0);
  drag(QPoint(500, 400), QPoint(507, 396));
  expectFresh("Move of a segment 16 mm wide by a few pixels");

  // Edit > Delete of the text with tabs, answered OK.
  dialogs_.messageAnswer = forms::mrOk;
  arm(MainForm->Delete1);
  pick(device(40000 + 1000, 170000));
  QApplication::processEvents();
  ASSERT_FALSE(holdsText("A\t\t\t\tB")) << "the text with tabs was not deleted";
  expectFresh("Delete of a text with tabs");

  // Undo brings it back.
  MainForm->Undo1->setEnabled(true);
  MainForm->Undo1->trigger();
  EXPECT_TRUE(holdsText("A\t\t\t\tB"));
  expectFresh("Undo");

  // Copy of the slanted stroke text, one copy of the series.
  arm(MainForm->Copypr1);
  pick(device(200000 + 2000, 150000));
  ASSERT_NE(g_ed.PickFound, 0);
  drag(QPoint(500, 400), QPoint(560, 380));
  expectFresh("Copy of a text slanted 85 degrees");
  g_ed.EditStep = g_ed.CopyKind = g_ed.PickFound = 0;
  ReleaseCursor();
  MainForm->Invalidate();
  expectFresh("the copy series ended");

  // A node of the polyline moved.
  arm(MainForm->Moveuzel1);
  const QPoint node = device(299500, 240000);
  pick(node);
  ASSERT_NE(g_ed.PickFound, 0);
  drag(QPoint(node.x() + 10, node.y() + 10), device(320000, 270000));
  EXPECT_EQ(g_ed.NodeEditKind, 0);
  expectFresh("a polyline's node moved");

  // A circle drawn with its centre snapped to an end: the centre's marker goes.
  g_ed.SnapMode = 2;
  arm(MainForm->Circle1);
  const QPoint centre = device(250000, 240000);
  moveTo(centre + QPoint(2, 1), false);
  press(0, centre.x() + 2, centre.y() + 1);
  for (int i = 1; i <= 4; ++i) moveTo(centre + QPoint(8 * i, 3 * i), true);
  release(0, centre.x() + 32, centre.y() + 12);
  EXPECT_EQ(g_ed.CircleState, 0);
  g_ed.SnapMode = 0;
  expectFresh("a circle drawn with its centre snapped");

  // The view: zoom, scroll, resize, and a dialog over the canvas.
  MainForm->Zoom2->setEnabled(true);
  MainForm->Zoom2->trigger();
  expectFresh("zoomed in");
  int position = MainForm->ScrollBar1->value() + 10;
  MainForm->ScrollHor(5 /* thumb position */, position);
  expectFresh("scrolled");
  MainForm->Orig1->setEnabled(true);
  MainForm->Orig1->trigger();
  MainForm->resize(900, 640);
  expectFresh("resized");
  {
    QDialog over(MainForm);
    over.setGeometry(MainForm->geometry().center().x() - 100, MainForm->geometry().center().y() - 80, 200, 160);
    over.show();
    QApplication::processEvents();
    over.close();
  }
  expectFresh("a dialog over the canvas");

  // Every slant the stroke font draws, 0 to 89 degrees, on the text moved
  // at each step, and every face and pen of the table moved in turn.
  for (int slant = 0; slant <= 89; ++slant) {
    rewriteText(6, [&](plot_text& e) {
      e.font.lfEscapement = -10 * slant;
      e.t.origin.x += 700;
    });
    MainForm->Invalidate();
    expectFresh("the stroke text slanted " + std::to_string(slant) + " degrees");
  }
  for (int n = 9; n < 9 + 32; ++n) {
    rewriteText(n, [&](plot_text& e) { e.t.origin.y += 4000; });
    MainForm->Invalidate();
    expectFresh("the text numbered " + std::to_string(n) + " moved");
  }
  rewriteText(8, [&](plot_text& e) { e.t.origin.x -= 30000; });
  MainForm->Invalidate();
  expectFresh("the wide stroke glyphs moved");
  EXPECT_TRUE(messages_.empty());
}

// View > Redraw paints the drawing afresh: a picture kept between paints
// that no longer shows the drawing does not survive it.
TEST_F(ScreenAsFresh, RedrawPaintsEverythingAfresh) {
  drawing();
  MainForm->Invalidate();
  settle();
  // A stain on the kept picture that no change of the drawing accounts for.
  MainWindowKeptImage().fill(Qt::red);
  MainForm->Redraw1->setEnabled(true);
  MainForm->Redraw1->trigger();
  settle();
  EXPECT_TRUE(MainWindowPicture().last().whole);
  expectFresh("View > Redraw");
}

// Connection > Creating: the rubber band from the last contact and the lines
// under the new connection's segments are gone once it is closed with the
// right button.
class ScreenAsFreshConnection : public ScreenAsFresh {
protected:
  void SetUp() override {
    ScreenAsFresh::SetUp();
    std::string message;
    ASSERT_TRUE(BindCompanionLibraries(message)) << message;
    g_doc.ModelRegime = 1;
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = vxpl_create_db();
  }
  void contact(int owner, int pin, QPoint at) {
    entity_header h = fx::Header(4, 0, 1016.0, ++g_doc.EntityCount);
    h.role = kRoleContact;
    h.owner = owner;
    h.ref1 = pin;
    const cpoint w = world(at.x(), at.y());
    auto s = fx::Segment(h, w.x, w.y, w.x, w.y);
    ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
  }
};

TEST_F(ScreenAsFreshConnection, ACreatedConnectionLeavesNoRubberBand) {
  const QPoint k1(200, 200), k2(420, 220), k3(430, 420);
  contact(1, 1, k1);
  contact(2, 1, k2);
  contact(3, 2, k3);
  ASSERT_TRUE(CommitPlotDb());
  MainForm->Invalidate();
  settle();
  g_doc.ModelFilesActive = 1;
  arm(MainForm->Creating1);
  QApplication::processEvents();
  ASSERT_EQ(g_ed.ConnectionState, 1);
  for (const QPoint& k : {k1, k2, k3}) {
    for (int i = 1; i <= 3; ++i) moveTo(k + QPoint(3 * (3 - i), 2 * (3 - i)), false);
    click(0, k.x(), k.y());
  }
  // On to another place, where the right button ends it.
  for (int i = 1; i <= 4; ++i) moveTo(k3 + QPoint(40 * i, -25 * i), false);
  click(1, k3.x() + 160, k3.y() - 100);
  EXPECT_EQ(g_ed.ConnectionState, 0);
  int segments = 0;
  plotbytes::ForEachItem(g_doc.PlotDb, [&](obj_handle item, std::uint8_t kind) {
    segments += kind == VXPL_POLYLINE && plotbytes::GetHeaderWord(item, plotbytes::kRole) == kRoleConnection;
  });
  EXPECT_EQ(segments, 2);
  expectFresh("Connection > Creating ended with the right button");
}

} // namespace
