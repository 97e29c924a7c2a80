// The view commands through the main window's handlers and its scroll bars:
// the step table, the scroll-code sequences, Original per document kind, the
// zoom counters from every state the menu reaches, View > All.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

#include "editor/edit/ViewCommands.h"
#include "editor/render/PaintCycle.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"
#include "tests/editor/render_window_suite.h"

namespace {

class RenderViewCommands : public MainWindowSuite {
protected:
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
    g_ed.VScrollPos = 50;
    for (QAction* a : {MainForm->Orig1, MainForm->Zoom1, MainForm->Zoom2, MainForm->Zoomin1, MainForm->All1})
      a->setEnabled(true);
    const std::int32_t sheet[4] = {0, 0, 420, 297};
    std::copy(sheet, sheet + 4, SheetFormat);
    MainForm->Orig1->trigger();
    MainForm->ScrollBar1->setEnabled(true);
    MainForm->ScrollBar2->setEnabled(true);
  }
  void TearDown() override {
    g_doc.PlotDb = nullptr;
    ResetEditorState();
    ResetDocumentState();
  }
  static std::int32_t* rect() { return MainViewSettings.rect; }
  // The window extent the next paint sets.
  static std::int32_t PaintedExtentX() {
    gdi::RecordingDeviceContext dc;
    ApplyViewMapping(dc, MainForm->Geometry());
    return dc.window_ext().cx;
  }
};

TEST_F(RenderViewCommands, LineStepTable) {
  struct Case {
    const char* what;
    std::int32_t kind;
    bool horizontal;
    int code;
    std::int32_t start;   // x1 (horizontal) or y1 (vertical)
    std::int32_t after;
  } cases[] = {
      {"mm, 0 left", kDocDrawing, true, 0, 0, -9},      {"mm, 0 right", kDocDrawing, true, 1, 0, 9},
      {"mm, 100 left", kDocDrawing, true, 0, 100, 90},  {"mm, 100 right", kDocDrawing, true, 1, 100, 109},
      {"mm, -18 right", kDocDrawing, true, 1, -18, -8}, {"graph, 0 right", kDocRouteGraph, true, 1, 0, 9},
      {"mm, down", kDocDrawing, false, 1, 0, -6},       {"mm, up", kDocDrawing, false, 0, 0, 6},
      {"HPGL right", kDocHpgl, true, 1, 0, 374},        {"Gerber left", kDocGerber, true, 0, 0, -374},
      {"HPGL down", kDocHpgl, false, 1, 0, -240},       {"Gerber up", kDocGerber, false, 0, 0, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_doc.DocumentKind = c.kind;
    rect()[c.horizontal ? 0 : 1] = c.start;
    rect()[c.horizontal ? 2 : 3] = c.start + 400;
    int pos = 10;
    g_ed.HScrollPos = g_ed.VScrollPos = 9;
    if (c.horizontal) MainForm->ScrollHor(c.code, pos);
    else MainForm->ScrolVert(c.code, pos);
    EXPECT_EQ(rect()[c.horizontal ? 0 : 1], c.after);
    EXPECT_EQ(c.horizontal ? g_ed.HScrollPos : g_ed.VScrollPos, 10);
    xy_rect world;
    if (c.kind == kDocHpgl) RectPlotterToWorld(&world, rect());
    else if (c.kind == kDocGerber) world = xy_rect{rect()[0] * 25.4, rect()[1] * 25.4, 0, 0};
    else RectMmToWorld(&world, rect());
    EXPECT_DOUBLE_EQ(c.horizontal ? ViewWorldRect.x1 : ViewWorldRect.y1, c.horizontal ? world.x1 : world.y1);
  }
  // In the zoom window every step is 2 % of its own size, whatever the kind.
  g_doc.DocumentKind = kDocHpgl;
  g_ed.ZoomWindowView = 1;
  ZoomWorldRect = xy_rect{1000, 2000, 6000, 12000};
  int pos = 3;
  MainForm->ScrollHor(1, pos);
  EXPECT_DOUBLE_EQ(ZoomWorldRect.x1, 1100);
  EXPECT_DOUBLE_EQ(ZoomWorldRect.x2, 6100);
  MainForm->ScrolVert(1, pos);
  EXPECT_DOUBLE_EQ(ZoomWorldRect.y1, 1800);
  EXPECT_DOUBLE_EQ(ZoomWorldRect.y2, 11800);
}

TEST_F(RenderViewCommands, CodeSequencesFromTheScrollBars) {
  QScrollBar* h = MainForm->ScrollBar1;
  // A click on the right arrow: 1, then 8; the view moves one step at once.
  h->setValue(0);
  g_ed.HScrollPos = 0;
  const QPointF arrow(h->width() - 3, h->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, arrow, h->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, arrow, h->mapToGlobal(arrow), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(h, &press);
  QApplication::sendEvent(h, &release);
  EXPECT_EQ(rect()[0], 9);
  EXPECT_EQ(g_ed.HScrollPos, 1);
  EXPECT_EQ(h->value(), 1);

  // A thumb drag from 10 to 13: 5, 4, 8 move the view three steps at the end.
  rect()[0] = 0;
  h->setValue(10);
  g_ed.HScrollPos = 10;
  h->setSliderDown(true);
  h->setSliderPosition(13);
  EXPECT_EQ(rect()[0], 0); // nothing moves while dragging
  h->setSliderDown(false);
  EXPECT_EQ(rect()[0], 27); // trunc(3 x 9.2)
  EXPECT_EQ(g_ed.HScrollPos, 13);

  // An arrow at the end still steps; the thumb then jumps to the other end.
  rect()[0] = 0;
  h->setValue(49);
  g_ed.HScrollPos = 49;
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(rect()[0], 9);
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(g_ed.HScrollPos, 0);

  // The vertical bar at its bottom end (50): one step up wraps on at 49.
  QScrollBar* v = MainForm->ScrollBar2;
  v->setValue(50);
  g_ed.VScrollPos = 50;
  rect()[1] = 0;
  v->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(rect()[1], 6);
  EXPECT_EQ(g_ed.VScrollPos, 49);
}

TEST_F(RenderViewCommands, PageAndEndCodes) {
  // Vertical: pages and ends do nothing at all, not even park a connection.
  for (int code : {2, 3, 6, 7}) {
    SCOPED_TRACE(code);
    g_ed.ConnectionState = 1;
    int pos = 20;
    MainForm->ScrolVert(code, pos);
    EXPECT_EQ(g_ed.ConnectionState, 1);
    EXPECT_EQ(rect()[1], 0);
    EXPECT_EQ(pos, 20);
  }
  // Horizontal: a page only parks a connection under construction.
  g_ed.ConnectionState = 2;
  int pos = 20;
  MainForm->ScrollHor(2, pos);
  EXPECT_EQ(g_ed.ConnectionState, 0);
  EXPECT_EQ(g_ed.ConnectionStateSaved, 2);
  EXPECT_EQ(rect()[0], 0);
  // State 3 is not parked by the horizontal bar.
  g_ed.ConnectionStateSaved = 0;
  g_ed.ConnectionState = 3;
  MainForm->ScrollHor(2, pos);
  EXPECT_EQ(g_ed.ConnectionState, 3);
  // An arrow click parks it and the end of the scroll puts it back.
  g_ed.ConnectionState = 1;
  g_ed.HScrollPos = 20;
  pos = 21;
  MainForm->ScrollHor(1, pos);
  EXPECT_EQ(g_ed.ConnectionState, 0);
  MainForm->ScrollHor(8, pos);
  EXPECT_EQ(g_ed.ConnectionState, 1);
  EXPECT_EQ(g_ed.ConnectionStateSaved, 0);
}

TEST_F(RenderViewCommands, OriginalByDocumentKind) {
  struct Case {
    std::int32_t kind;
    std::int32_t r[4];
    double worldX2;
    bool parks;
  } cases[] = {
      {kDocDrawing, {0, 0, 594, 420}, 594000.0, true},
      {kDocRouteGraph, {0, 0, 594, 420}, 594000.0, true},
      {kDocHpgl, {0, 0, 16800, 11880}, 420000.0, false},
      {kDocGerber, {0, 0, 16535, 11693}, 419989.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    g_doc.DocumentKind = c.kind;
    const std::int32_t sheet[4] = {0, 0, 594, 420};
    std::copy(sheet, sheet + 4, SheetFormat);
    g_ed.ZoomWindowView = g_ed.ZoomWindowArmed = g_ed.ZoomWindowStarted = 1;
    g_ed.ZoomOutCount = 2;
    g_ed.ZoomInCount = 3;
    g_ed.ConnectionState = 2;
    g_ed.ConnectionStateSaved = 0;
    MainForm->ScrollBar1->setValue(30);
    MainForm->Orig1->trigger();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rect()[i], c.r[i]);
    EXPECT_NEAR(ViewWorldRect.x2, c.worldX2, 1e-6);
    EXPECT_EQ(g_ed.ZoomWindowView + g_ed.ZoomWindowArmed + g_ed.ZoomWindowStarted, 0);
    EXPECT_EQ(g_ed.ZoomOutCount + g_ed.ZoomInCount, 0);
    EXPECT_EQ(MainForm->ScrollBar1->value(), 0);
    EXPECT_EQ(MainForm->ScrollBar2->value(), 50);
    EXPECT_EQ(g_ed.ConnectionStateSaved, c.parks ? 2 : 0);
  }
}

TEST_F(RenderViewCommands, ZoomFactorsAfterAPaint) {
  MainForm->Zoom1->trigger();
  MainForm->Zoom1->trigger();
  MainForm->Zoom2->trigger();
  gdi::RecordingDeviceContext dc;
  NullPaintHost host;
  const gdi::MapMode before = dc.map_mode();
  RunPaintCycle(dc, MainForm->Geometry(), host);
  EXPECT_EQ(dc.map_mode(), before);
  // The whole sheet's extent, widened to the drawing area's shape, times 3/2.
  const std::int32_t sheet =
      ComputeViewMapping(MainForm->Geometry(), ZoomState{}, ViewWorldRect, ZoomWorldRect).windowExt[0];
  EXPECT_GE(sheet, 420000);
  EXPECT_EQ(PaintedExtentX(), sheet * 3 / 2);
  // Zoom in arms the window; the paint meanwhile keeps the whole sheet.
  MainForm->Zoomin1->trigger();
  EXPECT_EQ(g_ed.ZoomWindowArmed, 1);
  EXPECT_EQ(g_ed.ZoomWindowStarted, 0);
  EXPECT_EQ(PaintedExtentX(), sheet * 3 / 2);
  forms::clipCursor(nullptr);
}

TEST_F(RenderViewCommands, EveryZoomStepFromEveryReachableCounterState) {
  for (bool zoomWindow : {false, true}) {
    for (int n = 0; n <= 8; ++n) {
      for (int m = 0; m <= 8; ++m) {
        SCOPED_TRACE(testing::Message() << (zoomWindow ? "zoom window " : "sheet ") << n << " out " << m << " in");
        MainForm->Orig1->trigger();
        if (zoomWindow) {
          ZoomWorldRect = xy_rect{1000, 1000, 3000, 2000};
          g_ed.ZoomWindowView = g_ed.ZoomWindowStarted = 1;
        }
        for (int i = 0; i < n; ++i) MainForm->Zoom1->trigger();
        for (int i = 0; i < m; ++i) MainForm->Zoom2->trigger();
        ASSERT_EQ(g_ed.ZoomOutCount, n);
        ASSERT_EQ(g_ed.ZoomInCount, m);
        const std::int32_t base = PaintedExtentX();
        MainForm->Zoom2->trigger();
        EXPECT_LT(PaintedExtentX(), base) << "Zoom + must enlarge";
        const std::int32_t in = PaintedExtentX();
        MainForm->Zoom1->trigger();
        EXPECT_GT(PaintedExtentX(), in) << "Zoom - must reduce";
      }
    }
  }
  // At the limit of the extent a Zoom + changes nothing rather than zoom out.
  MainForm->Orig1->trigger();
  ZoomWorldRect = xy_rect{0, 0, 3, 3};
  g_ed.ZoomWindowView = g_ed.ZoomWindowStarted = 1;
  for (int i = 0; i < 10; ++i) MainForm->Zoom2->trigger();
  EXPECT_EQ(g_ed.ZoomInCount, 1);
  // A 3 by 3 window widened to the drawing area's shape, halved once.
  const std::int32_t shown =
      ComputeViewMapping(MainForm->Geometry(), ZoomState{1, 0, 1, 0, 0}, ViewWorldRect, ZoomWorldRect).windowExt[0];
  EXPECT_EQ(PaintedExtentX(), shown / 2);
}

TEST_F(RenderViewCommands, AllShowsTheExtentsAndParksAConnection) {
  ScopedDb db;
  db.add(fx::Segment(fx::Header(), 0, 0, 100, 0));
  g_doc.PlotDb = db.db;
  g_ed.ConnectionState = 2;
  g_ed.ZoomOutCount = 4;
  MainForm->ScrollBar1->setValue(7);
  MainForm->All1->trigger();
  EXPECT_EQ(g_ed.ConnectionState, 0);
  EXPECT_EQ(g_ed.ConnectionStateSaved, 2);
  EXPECT_DOUBLE_EQ(ZoomWorldRect.x1, -1);
  EXPECT_DOUBLE_EQ(ZoomWorldRect.x2, 101);
  EXPECT_EQ(g_ed.ZoomWindowView, 1);
  EXPECT_EQ(g_ed.ZoomWindowStarted, 1);
  EXPECT_EQ(g_ed.ZoomWindowArmed, 0);
  EXPECT_EQ(g_ed.ZoomOutCount, 0);
  EXPECT_EQ(MainForm->ScrollBar1->value(), 0);
  EXPECT_EQ(PaintedExtentX(), 102);

  // No live entity: the view stays as it was.
  MainForm->Orig1->trigger();
  fx::DeleteHead(db.db);
  ZoomWorldRect = xy_rect{5, 5, 6, 6};
  MainForm->All1->trigger();
  EXPECT_EQ(g_ed.ZoomWindowView, 0);
  EXPECT_DOUBLE_EQ(ZoomWorldRect.x1, 5);
  g_doc.PlotDb = nullptr;
  MainForm->All1->trigger();
  EXPECT_EQ(g_ed.ZoomWindowView, 0);

  // A flat drawing still gives a zoom window of at least 1 µm each way.
  ScopedDb flat;
  flat.addPolyline(fx::Polyline(fx::Header(), false, {{0, 7}, {100, 7}}));
  g_doc.PlotDb = flat.db;
  MainForm->All1->trigger();
  EXPECT_GE(ZoomWorldRect.y2 - ZoomWorldRect.y1, 1.0);
  EXPECT_DOUBLE_EQ((ZoomWorldRect.y1 + ZoomWorldRect.y2) / 2, 7.0);
}

} // namespace

#include "editor/forms/Curp.h"

namespace {

TEST_F(RenderViewCommands, PaintHandlerDrawsOnTheWindowsBuffer) {
  ASSERT_NE(Crpen1, nullptr);
  Crpen1->tline->setItemIndex(3);
  g_ed.GridVisible = 1;
  g_ed.GridStep = 10.0;
  MainForm->show(); // the back buffer follows the drawing area's size
  QApplication::processEvents();
  MainForm->SetCursorShape(crCross);
  MainForm->FormPaint();
  EXPECT_EQ(g_ed.CurrentLineType, 3);
  EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
  const QImage& buffer = MainForm->BackBuffer();
  int yellow = 0;
  for (int x = 0; x < buffer.width(); x += 3) yellow += buffer.pixel(x, buffer.height() / 2) == qRgb(255, 255, 0);
  EXPECT_GT(yellow, 10);
  Crpen1->tline->setItemIndex(0);
  MainForm->hide();
}

} // namespace
