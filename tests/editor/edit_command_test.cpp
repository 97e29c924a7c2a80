// Whole edit commands: menu item, the mouse on the drawing area, the paint
// that completes them, and the working drawing read back from its file.
#include "interact_draw_support.h"

#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <cmath>

#include "editor/document/Dump.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/Undo.h"
#include "editor/edit/PlotIndex.h"
#include "editor/interact/Privyazka.h"
#include "editor/render/KeptPicture.h"
#include "editor/render/PaintCycle.h"
#include "editor/render/QtPictureSurface.h"
#include "editor/forms/Curp.h"
#include "editor/forms/Edrot.h"
#include "editor/forms/Edscale.h"
#include "platform/gdi/recording_device_context.h"

namespace {

class EditCommand : public DrawCommandTest {
protected:
  void SetUp() override {
    DrawCommandTest::SetUp();
    gridAndSnapOff();
  }

  // A committed drawing of segments, numbered 1.. in the order given.
  void segments(std::vector<segment> list) {
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = vxpl_create_db();
    int n = 0;
    for (const segment& s : list) {
      plot_segment e = fx::Segment(fx::Header(0, 0, 0.0, ++n), s.p1.x, s.p1.y, s.p2.x, s.p2.y);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &e));
    }
    g_doc.EntityCount = n;
    ASSERT_TRUE(CommitPlotDb());
    ASSERT_TRUE(inNumberOrder(g_doc.PlotDb));
  }

  static bool inNumberOrder(const list_db* db) {
    int n = 0;
    for (const std::string& item : live(db))
      if (as<plot_segment>(item).h.number != ++n) return false;
    return true;
  }

  // Segments as the store holds them; the working drawing gives them back as
  // two-point polylines.
  static std::vector<segment> geometry(const std::vector<std::string>& items) {
    std::vector<segment> out;
    for (const std::string& item : items) {
      if (item[0] == VXPL_SEGMENT) {
        out.push_back(as<plot_segment>(item).s);
        continue;
      }
      EXPECT_EQ(item[0], VXPL_POLYLINE);
      segment s{};
      const size_t points = 1 + sizeof(entity_header) + 8;
      if (item.size() >= points + sizeof s) std::memcpy(&s, item.data() + points, sizeof s);
      out.push_back(s);
    }
    return out;
  }

  // The client pixel of a world point under the paint's mapping.
  static QPoint device(double x, double y) { return ClientPointOf(x, y); }

  static void moveTo(int x, int y, bool held) {
    QWidget* w = MainForm->Client;
    const QPointF at(x, y);
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // A left-button drag from a to b with the moves between.
  static void drag(QPoint a, QPoint b) {
    moveTo(a.x(), a.y(), false);
    press(0, a.x(), a.y());
    moveTo((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, true);
    moveTo(b.x(), b.y(), true);
    release(0, b.x(), b.y());
  }
  static void pick(QPoint at) {
    moveTo(at.x(), at.y(), false);
    click(0, at.x(), at.y());
  }

  void arm(QAction* item) {
    item->setEnabled(true);
    item->trigger();
  }

  // The working drawing holds what the database holds, in number order.
  void expectWritten() {
    const auto back = readBack();
    const auto now = live(g_doc.PlotDb);
    ASSERT_EQ(back.size(), now.size());
    EXPECT_TRUE(inNumberOrder(g_doc.PlotDb));
    auto key = [](const segment& s) { return std::make_tuple(s.p1.x, s.p1.y, s.p2.x, s.p2.y); };
    auto a = geometry(back), b = geometry(now);
    auto less = [&](const segment& l, const segment& r) { return key(l) < key(r); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].p1.x, b[i].p1.x, 1.0) << i;
      EXPECT_NEAR(a[i].p1.y, b[i].p1.y, 1.0) << i;
      EXPECT_NEAR(a[i].p2.x, b[i].p2.x, 1.0) << i;
      EXPECT_NEAR(a[i].p2.y, b[i].p2.y, 1.0) << i;
    }
  }

  static segment numbered(int number) {
    for (const std::string& item : live(g_doc.PlotDb))
      if (as<plot_segment>(item).h.number == number) return as<plot_segment>(item).s;
    ADD_FAILURE() << "no entity " << number;
    return {};
  }
};

// With no grid tie the drag's device offset moves the entities, also while
// an Esc has suspended the object snap.
TEST_F(EditCommand, MoveByAHundredPixelDrag) {
  for (const int snap : {0, -2}) {
    SCOPED_TRACE(snap);
    segments({{{100000, 150000}, {140000, 150000}}, {{300000, 60000}, {300000, 90000}}});
    g_ed.GridSnapMode = 0;
    g_ed.SnapMode = snap;
    arm(MainForm->Move1);
    EXPECT_EQ(g_ed.GridSnapMode, 0);
    pick(device(120000, 150000));
    ASSERT_NE(g_ed.PickFound, 0);
    EXPECT_EQ(g_ed.EditStep, 1);
    drag(QPoint(300, 300), QPoint(400, 300));
    EXPECT_EQ(g_ed.EditStep, 0);
    EXPECT_EQ(g_ed.MoveArmed, 0);
    EXPECT_EQ(g_ed.DrawAreaMargins, 0);
    EXPECT_EQ(g_ed.SnapMode, 0);

    const double dx = world(400, 300).x - world(300, 300).x;
    ASSERT_GT(dx, 0);
    const segment moved = numbered(1);
    // The offset's own image may round one micrometre apart from the
    // difference of the two images.
    EXPECT_NEAR(moved.p1.x, 100000 + dx, 1.0);
    EXPECT_NEAR(moved.p2.x, 140000 + dx, 1.0);
    EXPECT_DOUBLE_EQ(moved.p1.y, 150000);
    EXPECT_DOUBLE_EQ(numbered(2).p1.x, 300000); // not picked
    expectWritten();
  }
  EXPECT_TRUE(messages_.empty());
}

// Rotate 90 degrees about (10000, 0) and scale 2 about (1000, 1000), the
// base points taken to their grid knots.
TEST_F(EditCommand, RotateAndScaleAboutAGridPoint) {
  struct Case {
    const char* item;
    const char* entry;
    double gridMm;
    segment line;
    cpoint pickAt, click;
    int code;
    segment expected;
  };
  const Case cases[] = {
      {"Rotate1", "90", 5.0, {{20000, 0}, {20000, 40000}}, {20000, 20000}, {10000, 1000}, kCmdRotate,
       {{10000, 10000}, {-30000, 10000}}},
      {"Scale1", "2", 1.0, {{2000, 1000}, {2000, 30000}}, {2000, 15000}, {1000, 1000}, kCmdScale,
       {{3000, 1000}, {3000, 59000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    segments({c.line});
    g_ed.GridSnapMode = 2;
    g_ed.GridStep = c.gridMm;
    dialogs_.onModal = [&c](QDialog& d) {
      QLineEdit* edit = &d == Rotate ? Rotate->Edit1 : Scale->Edit1;
      edit->setText(c.entry);
      const bool ok = &d == Rotate ? Rotate->Button1Click() : Scale->Button1Click();
      return ok ? int(forms::mrOk) : int(forms::mrCancel);
    };
    arm(MainForm->item(c.item));
    ASSERT_EQ(g_ed.CommandCode, c.code);
    pick(device(c.pickAt.x, c.pickAt.y));
    ASSERT_NE(g_ed.PickFound, 0);
    const QPoint base = device(c.click.x, c.click.y);
    click(0, base.x(), base.y());
    EXPECT_EQ(g_ed.EditStep, 0);
    EXPECT_EQ(g_ed.RotatePending + g_ed.ScalePending, 0);
    EXPECT_DOUBLE_EQ(g_ed.ScaleFactor, 1.0);
    const segment s = numbered(1);
    EXPECT_NEAR(s.p1.x, c.expected.p1.x, 1e-6);
    EXPECT_NEAR(s.p1.y, c.expected.p1.y, 1e-6);
    EXPECT_NEAR(s.p2.x, c.expected.p2.x, 1e-6);
    EXPECT_NEAR(s.p2.y, c.expected.p2.y, 1e-6);
    expectWritten();
  }
}

TEST_F(EditCommand, CopySeriesOfTwoEachCommitted) {
  const segment original{{100000, 150000}, {140000, 150000}};
  segments({original});
  arm(MainForm->Copypr1);
  pick(device(120000, 150000));
  ASSERT_NE(g_ed.PickFound, 0);
  const double dx = world(400, 300).x - world(300, 300).x;
  for (int copy = 1; copy <= 2; ++copy) {
    SCOPED_TRACE(copy);
    drag(QPoint(300, 300), QPoint(400, 300));
    EXPECT_EQ(g_doc.EntityCount, 1 + copy);
    EXPECT_EQ(g_ed.EditStep, 1); // the picked entities stay chosen
    EXPECT_EQ(g_ed.CopyKind, 2);
    EXPECT_EQ(readBack().size(), size_t(1 + copy)); // committed at once
    expectWritten();
  }
  // The three lie one drag apart.
  std::vector<double> xs;
  for (const segment& s : geometry(live(g_doc.PlotDb))) {
    EXPECT_DOUBLE_EQ(s.p1.y, 150000);
    xs.push_back(s.p1.x);
  }
  std::sort(xs.begin(), xs.end());
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_DOUBLE_EQ(xs[0], 100000);
  EXPECT_NEAR(xs[1], 100000 + dx, 1.0);
  EXPECT_NEAR(xs[2], 100000 + 2 * dx, 2.0);

  // The right button at the next displacement ends the series.
  press(1, 300, 300);
  release(1, 300, 300);
  EXPECT_EQ(g_doc.EntityCount, 3);
}

TEST_F(EditCommand, MissWindowMissGivesUp) {
  segments({{{100000, 150000}, {140000, 150000}}});
  arm(MainForm->Move1);
  pick(QPoint(700, 100)); // nothing there
  EXPECT_EQ(g_ed.WindowPickActive, 1);
  EXPECT_EQ(g_ed.SaveBlocState, 1);
  EXPECT_EQ(g_ed.EditStep, 0);
  drag(QPoint(650, 80), QPoint(720, 130)); // an empty window
  EXPECT_EQ(prompt(), " A primitive is not");
  EXPECT_EQ(g_ed.EditStep, 0);
  EXPECT_EQ(g_ed.SaveBlocState, 0);
  EXPECT_EQ(g_ed.WindowPickActive, 0);
  EXPECT_EQ(g_ed.MoveArmed, 0);
  EXPECT_EQ(g_ed.DrawAreaMargins, 0);
  EXPECT_DOUBLE_EQ(numbered(1).p1.x, 100000);
}

// A pick and a window selection each paint the drawing once: the release's
// own paint ends after the pick, and the repaint it asks for draws, from the
// kept picture, what a full redraw of the same state draws.
class EditPaint : public EditCommand {
protected:
  void SetUp() override {
    EditCommand::SetUp();
    std::vector<segment> list;
    for (int i = 0; i < 40; ++i) list.push_back({{100000.0 + 1000 * i, 100000}, {100500.0 + 1000 * i, 100500}});
    segments(list);
    MainForm->Invalidate();
    settle();
    arm(MainForm->Move1);
    settle();
  }
  // The repaint asked for, made now as the event loop makes it once the
  // window system asks.
  static void settle() {
    QApplication::processEvents();
    MainForm->Client->repaint();
  }
  static void expectAsFullRedraw(const char* what) {
    const QImage shown = MainForm->BackBuffer().copy();
    const bool was = KeptPicture::SetEnabled(false);
    MainForm->Invalidate();
    settle();
    KeptPicture::SetEnabled(was);
    const QImage full = MainForm->BackBuffer().copy();
    int differ = 0;
    for (int y = 0; y < full.height(); ++y)
      for (int x = 0; x < full.width(); ++x) differ += shown.pixel(x, y) != full.pixel(x, y);
    EXPECT_EQ(differ, 0) << what;
  }
};

TEST_F(EditPaint, APickPaintsTheDrawingOnceAsAFullRedrawWould) {
  const std::uint64_t before = FinalRedrawCount();
  pick(device(105250, 100250));
  settle();
  EXPECT_NE(g_ed.PickFound, 0);
  EXPECT_EQ(FinalRedrawCount() - before, 1u);
  EXPECT_FALSE(MainWindowPicture().last().whole);
  expectAsFullRedraw("after the pick");
}

TEST_F(EditPaint, AWindowSelectionPaintsTheDrawingOnceAsAFullRedrawWould) {
  pick(device(300000, 200000)); // nothing there: the next drag draws a window
  settle();
  ASSERT_EQ(g_ed.WindowPickActive, 1);
  const std::uint64_t before = FinalRedrawCount();
  drag(device(97000, 104000), device(119800, 96000));
  settle();
  EXPECT_EQ(FinalRedrawCount() - before, 1u);
  int marked = 0;
  for (const std::string& e : live(g_doc.PlotDb)) marked += as<entity_header>(e).mark == 0;
  EXPECT_EQ(marked, 20);
  EXPECT_FALSE(MainWindowPicture().last().whole);
  expectAsFullRedraw("after the window");
}

TEST_F(EditCommand, WindowAfterAMissChoosesWhatItEncloses) {
  segments({{{100000, 150000}, {140000, 150000}}, {{300000, 60000}, {300000, 90000}}});
  arm(MainForm->Move1);
  pick(QPoint(700, 100));
  ASSERT_EQ(g_ed.WindowPickActive, 1);
  const QPoint a = device(90000, 160000), b = device(150000, 140000);
  drag(a, b);
  EXPECT_EQ(g_ed.SaveBlocState, 0);
  EXPECT_EQ(g_ed.EditStep, 1);
  EXPECT_NE(g_ed.PickFound, 0);
  // The repaint that follows shows the chosen segment in the highlight.
  QApplication::processEvents();
  const QPoint mid = device(120000, 150000);
  bool olive = false;
  const QImage& shown = MainForm->BackBuffer();
  for (int dy = -2; dy <= 2; ++dy)
    olive = olive || shown.pixel(mid.x(), mid.y() + dy) == qRgb(0x80, 0x80, 0x00);
  EXPECT_TRUE(olive);
  drag(QPoint(300, 300), QPoint(400, 300));
  const double dx = world(400, 300).x - world(300, 300).x;
  EXPECT_NEAR(numbered(1).p1.x, 100000 + dx, 1.0);
  EXPECT_DOUBLE_EQ(numbered(2).p1.x, 300000);
  expectWritten();
}

TEST_F(EditCommand, MirrorInAVerticalAxis) {
  segments({{{100000, 150000}, {140000, 150000}}});
  g_ed.GridSnapMode = 2;
  g_ed.GridStep = 10.0;
  arm(MainForm->Mirror1);
  pick(device(120000, 150000));
  ASSERT_NE(g_ed.PickFound, 0);
  drag(device(200000, 100000), device(200000, 200000)); // the axis x = 200 mm
  const segment s = numbered(1);
  EXPECT_NEAR(std::min(s.p1.x, s.p2.x), 260000, 1e-6);
  EXPECT_NEAR(std::max(s.p1.x, s.p2.x), 300000, 1e-6);
  EXPECT_NEAR(s.p1.y, 150000, 1e-6);
  expectWritten();
}

TEST_F(EditCommand, PenChangeOnOneClick) {
  segments({{{100000, 150000}, {140000, 150000}}});
  dialogs_.onModal = [](QDialog&) { return int(forms::mrOk); };
  Crpen1->Edit1->setText("3");
  Crpen1->Edit2->setText("0.5");
  arm(MainForm->PenPrim1);
  ASSERT_EQ(g_ed.PenChangeState, 1);
  pick(device(120000, 150000));
  EXPECT_EQ(g_ed.PenChangeState, 0);
  EXPECT_EQ(g_ed.EditStep, 0);
  const auto items = live(g_doc.PlotDb);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(as<plot_segment>(items[0]).h.pen, 2);
  EXPECT_DOUBLE_EQ(as<plot_segment>(items[0]).h.width, 500.0);
  const auto back = readBack();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(as<plot_segment>(back[0]).h.pen, 2);
  Crpen1->Edit1->setText("1");
  Crpen1->Edit2->setText("0.");
}

// Move-uzel: the pick near an end of an edge chooses the node, the drag's
// release is its new place; the polyline keeps its number and its place.
TEST_F(EditCommand, NodeMoveByTheMouse) {
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = vxpl_create_db();
  auto b = fx::Polyline(fx::Header(0, 0, 0.0, 1), false, {{100000, 150000}, {140000, 150000}, {140000, 100000}});
  ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, b.as<plot_polyline>()));
  g_doc.EntityCount = 1;
  ASSERT_TRUE(CommitPlotDb());
  arm(MainForm->Moveuzel1);
  ASSERT_EQ(g_ed.NodeEditKind, 1);
  const QPoint near = device(139500, 150000);
  pick(near);
  ASSERT_NE(g_ed.PickFound, 0);
  EXPECT_EQ(g_ed.NodeEditKind, 3);
  const QPoint target = device(160000, 170000);
  drag(QPoint(near.x() + 20, near.y() + 20), target);
  EXPECT_EQ(g_ed.EditStep, 0);
  EXPECT_EQ(g_ed.NodeEditKind, 0);
  const auto items = live(g_doc.PlotDb);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0][0], VXPL_POLYLINE);
  std::vector<double> pts(6);
  std::memcpy(pts.data(), items[0].data() + 1 + sizeof(entity_header) + 8, 6 * sizeof(double));
  const cpoint w = world(target.x(), target.y());
  EXPECT_DOUBLE_EQ(pts[0], 100000);
  EXPECT_DOUBLE_EQ(pts[2], w.x);
  EXPECT_DOUBLE_EQ(pts[3], w.y);
  EXPECT_DOUBLE_EQ(pts[4], 140000);
  EXPECT_EQ(readBack().size(), 1u);
}

// Delete by a window after a missed click: the window chooses, the question
// is answered, and the chosen segment goes; nothing is left waiting to be
// placed.
TEST_F(EditCommand, DeleteByAWindow) {
  segments({{{100000, 150000}, {140000, 150000}}, {{300000, 60000}, {300000, 90000}}});
  dialogs_.messageAnswer = forms::mrOk;
  arm(MainForm->Delete1);
  pick(QPoint(700, 100)); // nothing there: the next drag draws a window
  drag(device(90000, 160000), device(150000, 140000));
  QApplication::processEvents();
  EXPECT_EQ(g_ed.PlacingState, 0);
  EXPECT_EQ(g_ed.DeleteState, 0);
  const auto items = live(g_doc.PlotDb);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_DOUBLE_EQ(geometry(items)[0].p1.x, 300000);
}

// Delete with a click: the question comes once, after the paint, with the
// pick in the highlight colour on the screen behind it; Cancel keeps the
// segment and takes the highlight off, OK deletes it.
TEST_F(EditCommand, DeleteAsksOnceWithThePickShown) {
  struct Asking : DrawDialogs {
    int asked = 0, oliveSeen = 0, insidePaint = 0;
    int messageBox(const std::string& text, const std::string& caption, int buttons) override {
      ++asked;
      // Outside the paint nothing holds the buffer: a painter of our own begins.
      QPainter probe(&MainForm->BackBuffer());
      insidePaint += !probe.isActive();
      probe.end();
      const QImage& b = MainForm->BackBuffer();
      for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) oliveSeen += b.pixelColor(x, y) == QColor(128, 128, 0);
      return DrawDialogs::messageBox(text, caption, buttons);
    }
  } asking;
  forms::setDialogDriver(&asking);
  for (int answer : {forms::mrCancel, forms::mrOk}) {
    SCOPED_TRACE(answer == forms::mrOk ? "OK" : "Cancel");
    segments({{{100000, 150000}, {140000, 150000}}, {{300000, 60000}, {300000, 90000}}});
    asking.asked = asking.oliveSeen = asking.insidePaint = 0;
    asking.messageAnswer = answer;
    arm(MainForm->Delete1);
    pick(device(120000, 150000));
    QApplication::processEvents();
    EXPECT_EQ(asking.asked, 1);
    EXPECT_EQ(asking.insidePaint, 0) << "the question was asked inside the paint";
    EXPECT_GT(asking.oliveSeen, 20); // the segment, drawn in the highlight colour
    EXPECT_EQ(g_ed.DeleteState, 0);
    EXPECT_EQ(live(g_doc.PlotDb).size(), answer == forms::mrOk ? 1u : 2u);
    MainForm->Invalidate();
    QApplication::processEvents();
    const QImage& b = MainForm->BackBuffer();
    int olive = 0;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) olive += b.pixelColor(x, y) == QColor(128, 128, 0);
    EXPECT_EQ(olive, 0) << "the pick stays highlighted after the answer";
  }
  forms::setDialogDriver(&dialogs_);
}

// Copy_mirror: one mirrored copy, committed at once, and the command ends.
TEST_F(EditCommand, MirroredCopyInAVerticalAxis) {
  segments({{{100000, 150000}, {140000, 150000}}});
  g_ed.GridSnapMode = 2;
  g_ed.GridStep = 10.0;
  arm(MainForm->Copymirror1);
  pick(device(120000, 150000));
  ASSERT_NE(g_ed.PickFound, 0);
  drag(device(200000, 100000), device(200000, 200000));
  EXPECT_EQ(g_ed.EditStep, 0);
  EXPECT_EQ(g_ed.CopyKind, 0);
  EXPECT_EQ(g_ed.DrawAreaMargins, 0);
  EXPECT_EQ(g_doc.EntityCount, 2);
  std::vector<double> lefts;
  for (const segment& s : geometry(live(g_doc.PlotDb))) lefts.push_back(std::min(s.p1.x, s.p2.x));
  std::sort(lefts.begin(), lefts.end());
  ASSERT_EQ(lefts.size(), 2u);
  EXPECT_NEAR(lefts[0], 100000, 1e-6);
  EXPECT_NEAR(lefts[1], 260000, 1e-6);
  expectWritten();
}

} // namespace

namespace {

// A Move made with the mouse writes the entities back in place: the snap
// index follows it without a build, and the first snap after it finds the
// moved segment's end where it now lies, as the walk does.
TEST_F(EditCommand, TheSnapIndexFollowsAMoveWithoutABuild) {
  // The moved segment is not the first the walk meets (that one is the
  // provisional best wherever it lies), and lies among others on a lattice
  // finer than the move: only an index that follows it finds it.
  std::vector<segment> list = {{{300000, 60000}, {300000, 90000}}};
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) list.push_back({{20000.0 * i, 20000.0 * j}, {20000.0 * i + 1000, 20000.0 * j}});
  list.push_back({{110000, 150000}, {112000, 150000}});
  segments(list);
  // 50 micrometres a pixel: the aperture reaches about 350.
  gdi::RecordingDeviceContext dc;
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(50, 50);
  dc.set_viewport_ext(1, -1);
  std::int32_t p[2] = {300000, 60000};
  SnapToEndPoint(g_doc.PlotDb, dc, p, 2); // the index as it stands
  const std::uint64_t builds = plotindex::Builds();
  arm(MainForm->Move1);
  pick(device(111000, 150000));
  ASSERT_NE(g_ed.PickFound, 0);
  drag(QPoint(300, 300), QPoint(400, 300));
  const segment moved = numbered(102);
  ASSERT_GT(moved.p2.x, 112000 + 30000.0); // beyond the cells it lay in
  std::int32_t q[2] = {static_cast<std::int32_t>(moved.p2.x) + 100, 150100};
  SnapToEndPoint(g_doc.PlotDb, dc, q, 2);
  EXPECT_EQ(plotindex::Builds(), builds);
  EXPECT_EQ(q[0], static_cast<std::int32_t>(moved.p2.x));
  EXPECT_EQ(q[1], 150000);
}

} // namespace

namespace {

// Every snap mode at the points of a 13 by 13 mm lattice through the index
// gives what the walk gives, and the entries the index still offers are the
// walk's objects, in its order: none stands for an item a compaction or a
// restore released.
void ExpectSnapsAsWalk(gdi::DeviceContext& dc, const std::string& what) {
  using SnapFn = void (*)(list_db*, gdi::DeviceContext&, std::int32_t*, std::int32_t);
  const SnapFn modes[] = {SnapToNearestPoint, SnapToEndPoint, SnapToMiddle, SnapToCentre};
  int snapped = 0;
  for (int x = -500; x <= 13000; x += 500)
    for (int y = -500; y <= 13000; y += 500)
      for (int m = 0; m < 4; ++m) {
        std::int32_t viaIndex[2] = {x + 30, y + 20}, viaWalk[2] = {x + 30, y + 20};
        modes[m](g_doc.PlotDb, dc, viaIndex, m + 1);
        const bool was = plotindex::SetEnabled(false);
        modes[m](g_doc.PlotDb, dc, viaWalk, m + 1);
        plotindex::SetEnabled(was);
        ASSERT_EQ(viaIndex[0], viaWalk[0]) << what << ", mode " << m + 1 << " at " << x << ", " << y;
        ASSERT_EQ(viaIndex[1], viaWalk[1]) << what << ", mode " << m + 1 << " at " << x << ", " << y;
        snapped += viaWalk[0] != x + 30;
      }
  EXPECT_GT(snapped, 100) << what;
  std::vector<obj_handle> offered, walked;
  for (const plotindex::Entry& e : plotindex::For(g_doc.PlotDb)->entries())
    if (e.kind != VXPL_DELETED) offered.push_back(e.item);
  const std::uint32_t snapKinds = VXPL_KIND_BIT(VXPL_ARC) | VXPL_KIND_BIT(VXPL_CIRCLE) | VXPL_KIND_BIT(VXPL_ELLIP) |
                                  VXPL_KIND_BIT(VXPL_SEGMENT) | VXPL_KIND_BIT(VXPL_POLYLINE) |
                                  VXPL_KIND_BIT(VXPL_TRELLIP);
  obj_handle at = g_doc.PlotDb->head;
  for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &at, snapKinds); !vx_is_null(item);
       item = vxpl_next_entity(g_doc.PlotDb, &at, snapKinds)) {
    if (vxpl_entity_kind(item) == VXPL_POLYLINE) { // one of fewer than two points is no snap object
      const plot_polyline head = vxpl_get<plot_polyline>(item);
      if (head.pl.n < 2) continue;
    }
    walked.push_back(item);
  }
  ASSERT_EQ(offered.size(), walked.size()) << what;
  for (std::size_t k = 0; k < walked.size(); ++k)
    ASSERT_TRUE(vx_handle_eq(offered[k], walked[k])) << what << ", entry " << k;
}

// A 12 x 12 lattice of segments of three lengths and two slopes, whose ends
// meet: the snaps' ties resolve by the order of the walk.
void AddLattice(std::vector<segment>& list) {
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      list.push_back({{1000.0 * i, 1000.0 * j}, {1000.0 * i + 1000 * ((i + j) % 3), 1000.0 * j + 1000 * (j % 2)}});
}

// The drawing's items of `kinds`, in the order of the walk.
std::vector<obj_handle> ItemsOf(std::uint32_t kinds) {
  std::vector<obj_handle> items;
  obj_handle at = g_doc.PlotDb->head;
  for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &at, kinds); !vx_is_null(item);
       item = vxpl_next_entity(g_doc.PlotDb, &at, kinds))
    items.push_back(item);
  return items;
}

// The commit's compaction drops the deleted entities and turns the list
// round: the snap index turns with it, without a build, and snaps at every
// lattice point as the walk does, in every mode (the lattice's ties resolve
// by the order of the walk, which the compaction reversed).
TEST_F(EditCommand, TheSnapIndexFollowsTheCommitsCompactionWithoutABuild) {
  std::vector<segment> list;
  AddLattice(list);
  segments(list);
  gdi::RecordingDeviceContext dc; // 10 micrometres a pixel: the aperture reaches about 70
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(10, 10);
  dc.set_viewport_ext(1, -1);
  auto expectAsWalk = [&](const char* what) { ExpectSnapsAsWalk(dc, what); };
  expectAsWalk("as committed");
  const std::uint64_t builds = plotindex::Builds();
  std::vector<obj_handle> items = ItemsOf(VXPL_LIVE_KINDS);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Some deleted by the store, some as the writer and the snapshot delete
    // them, some moved onto others.
    for (std::size_t k = static_cast<std::size_t>(round); k < items.size(); k += 7) {
      if (vxpl_entity_kind(items[k]) == VXPL_DELETED) continue;
      if (k % 3 == 0) {
        vxpl_delete_entity(items[k]);
      } else if (k % 3 == 1) {
        plotbytes::MarkDeleted(items[k]);
      } else {
        plot_segment e = vxpl_get<plot_segment>(items[k]);
        e.s.p1.x += 1000, e.s.p2.x += 1000;
        vxpl_put(items[k], e);
      }
    }
    expectAsWalk("before the compaction");
    ASSERT_TRUE(CompactPlotDb());
    expectAsWalk("after the compaction");
    EXPECT_EQ(plotindex::Builds(), builds);
    // New entities at the head after it, one moved at once.
    plot_segment e = fx::Segment(fx::Header(0, 0, 0.0, 500 + round), 500, 500, 2500, 500);
    ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &e));
    e.s.p1.y += 1000 * round;
    vxpl_put(vx_get_first_obj(g_doc.PlotDb->head), e);
    expectAsWalk("after an add");
    EXPECT_EQ(plotindex::Builds(), builds);
    items = ItemsOf(VXPL_LIVE_KINDS);
  }
}


// A compaction that copies some items (one something else holds too, a
// polyline whose item has room for more points than it has) puts the copies
// in their places: the snap index takes the copies and turns round without a
// build, and snaps as the walk does.
TEST_F(EditCommand, TheSnapIndexTakesTheCompactionsCopiesWithoutABuild) {
  std::vector<segment> list;
  AddLattice(list);
  segments(list);
  for (int k = 0; k < 8; ++k) {
    const double x = 1500.0 * k, y = 500.0 + 1000 * (k % 4);
    fx::Buffer p = fx::Polyline(fx::Header(0, 0, 0.0, 900 + k), false, {{x, y}, {x + 1000, y + 1000}, {x + 2000, y}});
    ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, p.as<plot_polyline>()));
  }
  ASSERT_TRUE(CommitPlotDb());
  gdi::RecordingDeviceContext dc; // 10 micrometres a pixel
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(10, 10);
  dc.set_viewport_ext(1, -1);
  ExpectSnapsAsWalk(dc, "as committed");
  const std::uint64_t builds = plotindex::Builds();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::vector<obj_handle> segs = ItemsOf(VXPL_KIND_BIT(VXPL_SEGMENT)), polys = ItemsOf(VXPL_KIND_BIT(VXPL_POLYLINE));
    // Held twice, moved, deleted; polylines cut to two points (their items
    // keep the room of three) and one moved as well.
    std::vector<obj_handle> held;
    for (std::size_t k = static_cast<std::size_t>(round); k < segs.size(); k += 5) {
      if (k % 4 == 0) vxpl_delete_entity(segs[k]);
      if (k % 4 == 1 || k % 4 == 2) vx_tie_obj(segs[k]), held.push_back(segs[k]);
      if (k % 4 == 2 || k % 4 == 3) {
        plot_segment e = vxpl_get<plot_segment>(segs[k]);
        e.s.p1.x += 1000, e.s.p2.y += 1000;
        vxpl_put(segs[k], e);
      }
    }
    for (std::size_t k = static_cast<std::size_t>(round); k < polys.size(); k += 3) {
      const std::uint32_t size = vx_get_boxed_obj_size(polys[k]);
      std::vector<char> bytes(size);
      vxpl_read_entity(polys[k], bytes.data(), size);
      auto* pl = reinterpret_cast<plot_polyline*>(bytes.data());
      pl->pl.n = 2;
      pl->pl.p[1].x += 500 * k;
      vxpl_write_entity(polys[k], bytes.data(), size);
    }
    ExpectSnapsAsWalk(dc, "before the compaction");
    ASSERT_TRUE(CompactPlotDb());
    // The items held twice were copied: the list holds others now.
    const std::vector<obj_handle> after = ItemsOf(VXPL_LIVE_KINDS);
    for (obj_handle h : held) {
      EXPECT_EQ(std::find_if(after.begin(), after.end(), [&](obj_handle a) { return vx_handle_eq(a, h); }), after.end());
      vx_untie_obj(h);
    }
    ExpectSnapsAsWalk(dc, "after the compaction");
    EXPECT_EQ(plotindex::Builds(), builds);
  }
  // A compaction that fails after copying (its dump cannot be written) puts
  // every item back and releases its copies, which the next compaction,
  // copying nothing, must not hand over.
  const std::vector<obj_handle> segs = ItemsOf(VXPL_KIND_BIT(VXPL_SEGMENT));
  for (std::size_t k = 0; k < segs.size(); k += 4) vx_tie_obj(segs[k]);
  const std::string handler = HandlerPath();
  ASSERT_TRUE(psys::delete_file(handler));
  ASSERT_EQ(symlink("/dev/full", handler.c_str()), 0);
  std::string shown;
  auto old = SetCoreMessageHandler([&](std::string_view t) { shown = t; });
  EXPECT_FALSE(CompactPlotDb());
  SetCoreMessageHandler(old);
  EXPECT_NE(shown.find("could not be written"), std::string::npos) << shown;
  ASSERT_TRUE(psys::delete_file(handler));
  for (std::size_t k = 0; k < segs.size(); k += 4) vx_untie_obj(segs[k]);
  ExpectSnapsAsWalk(dc, "after the failed compaction"); // the list was put back unannounced: a build
  EXPECT_EQ(plotindex::Builds(), builds + 1);
  ASSERT_TRUE(CompactPlotDb());
  ExpectSnapsAsWalk(dc, "after the next compaction");
  EXPECT_EQ(plotindex::Builds(), builds + 1);
}

// Undo gives the drawing back as its snapshot held it, in its order: the
// snap index kept with the snapshot comes back with it, its entries taken to
// the restored items, without a build, and snaps as the walk does (the
// lattice's ties resolve by the walk's order). Where the kept index cannot
// be the restored drawing's, the first snap builds it, once.
TEST_F(EditCommand, TheSnapIndexComesBackWithTheUndo) {
  std::vector<segment> list = {{{300000, 60000}, {300000, 90000}}, {{110000, 150000}, {112000, 150000}}};
  AddLattice(list);
  auto drawing = [&] {
    segments(list);
    // The other kinds among them: curves whose ends and centres meet the
    // lattice, polylines (one of a single point, which no snap sees), a text.
    list_db* db = g_doc.PlotDb;
    int n = 1000;
    for (int k = 0; k < 6; ++k) {
      const double x = 2000.0 * k + 500, y = 2000.0 * (k % 3) + 500;
      plot_circle c = fx::Circle(fx::Header(0, 0, 0.0, ++n), x, y, 500);
      plot_arc a = fx::Arc(fx::Header(0, 0, 0.0, ++n), x + 1000, y + 1000, 1000, 0.0, 1.5);
      plot_ellip e = fx::Ellipse(fx::Header(0, 0, 0.0, ++n), x, y + 1000, 0.0, 1.0, 1000, 500);
      plot_trellip t = fx::EllArc(fx::Header(0, 0, 0.0, ++n), x + 1000, y, 0.5, std::sqrt(0.75), 1000, 500, 0.0, 2.0);
      fx::Buffer p = fx::Polyline(fx::Header(0, 0, 0.0, ++n), false, {{x, y}, {x + 1000, y + 2000}, {x + 2000, y}});
      ASSERT_TRUE(vxpl_add_circle(db, &c) && vxpl_add_arc(db, &a) && vxpl_add_ellip(db, &e) && vxpl_add_trellip(db, &t));
      ASSERT_TRUE(vxpl_add_polyline(db, p.as<plot_polyline>()));
    }
    fx::Buffer lone = fx::Polyline(fx::Header(0, 0, 0.0, ++n), false, {{3000.0, 3000.0}});
    fx::Buffer text = fx::Text(fx::Header(0, 0, 0.0, ++n), "R1", 4000, 4000, 2500);
    ASSERT_TRUE(vxpl_add_polyline(db, lone.as<plot_polyline>()) && vxpl_add_text(db, text.as<plot_text>()));
    g_doc.EntityCount = static_cast<int>(live(db).size());
    ASSERT_TRUE(CommitPlotDb());
  };
  auto nth = [](std::uint32_t kinds, int k) {
    obj_handle at = g_doc.PlotDb->head, item = vx_null_handle();
    for (int i = 0; i <= k; ++i) item = vxpl_next_entity(g_doc.PlotDb, &at, kinds);
    return item;
  };
  auto shift = [](obj_handle item, double dx) {
    plot_segment e = vxpl_get<plot_segment>(item);
    e.s.p1.x += dx, e.s.p2.x += dx;
    vxpl_put(item, e);
  };
  gdi::RecordingDeviceContext dc; // 10 micrometres a pixel: the aperture reaches about 70
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(10, 10);
  dc.set_viewport_ext(1, -1);
  const std::uint32_t seg = VXPL_KIND_BIT(VXPL_SEGMENT);
  std::string shown;
  CoreMessageHandler oldHandler;
  struct Case {
    const char* name;
    std::function<void()> snapshotAndChange; // takes the snapshot, then changes the drawing
    bool builds;                              // the kept index cannot serve
    std::function<void()> afterUndo = nullptr; // a change before the first snap
  };
  const std::vector<Case> cases = {
      {"a Move made with the mouse",
       [&] {
         arm(MainForm->Move1); // the snapshot
         pick(device(111000, 150000));
         ASSERT_NE(g_ed.PickFound, 0);
         drag(QPoint(300, 300), QPoint(400, 300));
       },
       false},
      {"deletes, moves onto others, an add and the commit",
       [&] {
         ASSERT_TRUE(TakeUndoSnapshot());
         for (int k = 0; k < 40; k += 3) vxpl_delete_entity(nth(seg, k));
         for (int k = 1; k < 40; k += 5) shift(nth(seg, k), 1000);
         plotbytes::MarkDeleted(nth(VXPL_KIND_BIT(VXPL_CIRCLE), 2));
         plot_segment e = fx::Segment(fx::Header(0, 0, 0.0, 5000), 500, 500, 2500, 500);
         ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &e));
         ASSERT_TRUE(CommitPlotDb());
         ExpectSnapsAsWalk(dc, "before the Undo");
       },
       false},
      {"a polyline cut to one point, the lone one given a second",
       [&] {
         ASSERT_TRUE(TakeUndoSnapshot());
         for (int k : {0, 1}) {
           const obj_handle p = nth(VXPL_KIND_BIT(VXPL_POLYLINE), k);
           const std::uint32_t size = vx_get_boxed_obj_size(p);
           std::vector<char> bytes(size);
           vxpl_read_entity(p, bytes.data(), size);
           auto* pl = reinterpret_cast<plot_polyline*>(bytes.data());
           pl->pl.n = pl->pl.n == 1 ? 2 : 1;
           if (pl->pl.n == 2 && size < vxpl_polyline_entity_size(2)) continue;
           vxpl_write_entity(p, bytes.data(), size);
         }
         ASSERT_TRUE(CommitPlotDb());
       },
       false},
      {"the index built again for another drawing between the snapshot and the Undo",
       [&] {
         ASSERT_TRUE(TakeUndoSnapshot());
         for (int k = 0; k < 60; ++k) shift(nth(seg, k), 5000);
         ASSERT_TRUE(CommitPlotDb());
         ASSERT_TRUE(ReplaceDbFromDumpFile(g_doc.PlotDb, HandlerPath()));
         ExpectSnapsAsWalk(dc, "the other drawing"); // built here, on a grid of its own
       },
       false},
      {"a snapshot taken after a reload the index could not follow",
       [&] {
         ASSERT_TRUE(ReplaceDbFromDumpFile(g_doc.PlotDb, HandlerPath()));
         ASSERT_TRUE(TakeUndoSnapshot());
         shift(nth(seg, 3), 1000);
       },
       true},
      {"a snapshot that left out entities beyond its count",
       [&] {
         g_doc.EntityCount -= 20;
         ASSERT_TRUE(TakeUndoSnapshot());
         shift(nth(seg, 3), 1000);
       },
       true},
      {"an entity moved after the Undo, before the first snap",
       [&] {
         ASSERT_TRUE(TakeUndoSnapshot());
         shift(nth(seg, 3), 1000);
       },
       true, [&] { shift(nth(seg, 5), 3000); }},
      {"an entity added after the Undo, before the first snap",
       [&] {
         ASSERT_TRUE(TakeUndoSnapshot());
         vxpl_delete_entity(nth(seg, 7));
       },
       true,
       [&] {
         plot_segment e = fx::Segment(fx::Header(0, 0, 0.0, 5001), 1500, 500, 1500, 2500);
         ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &e));
       }},
      // Segments all of one size: each deletion shifts which old item the
      // restore gives the following entities, so most are not their own.
      {"every other segment deleted and thirty added by the command",
       [&] {
         ASSERT_TRUE(TakeUndoSnapshot());
         for (int k = 0; k < 90; k += 2) vxpl_delete_entity(nth(seg, k));
         for (int k = 0; k < 30; ++k) {
           plot_segment e = fx::Segment(fx::Header(0, 0, 0.0, 6000 + k), 400.0 * k, 250, 400.0 * k + 300, 750);
           ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &e));
         }
         ASSERT_TRUE(CommitPlotDb());
       },
       false},
      {"the Undo's own compaction failed (Handler.dat on a full device)",
       [&] {
         ASSERT_TRUE(TakeUndoSnapshot());
         shift(nth(seg, 3), 1000);
         ASSERT_TRUE(psys::delete_file(HandlerPath()));
         ASSERT_EQ(symlink("/dev/full", HandlerPath().c_str()), 0);
         oldHandler = SetCoreMessageHandler([&](std::string_view t) { shown += std::string(t) + "\n"; });
       },
       true,
       [&] {
         SetCoreMessageHandler(oldHandler);
         EXPECT_NE(shown.find("could not be written"), std::string::npos) << shown;
         ASSERT_TRUE(psys::delete_file(HandlerPath()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing();
    ExpectSnapsAsWalk(dc, std::string(c.name) + ", as drawn");
    c.snapshotAndChange();
    const std::uint64_t builds = plotindex::Builds();
    ASSERT_TRUE(UndoSnapshotExists());
    MainForm->Undo1->setEnabled(true);
    MainForm->Undo1->trigger();
    ASSERT_FALSE(UndoSnapshotExists());
    if (c.afterUndo) c.afterUndo();
    ExpectSnapsAsWalk(dc, std::string(c.name) + ", undone");
    EXPECT_EQ(plotindex::Builds(), builds + (c.builds ? 1 : 0));
  }
}

} // namespace
