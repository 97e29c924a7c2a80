// The mouse move through the main window's own events: the status bar, the
// cursor, the preview on the back buffer, the position the layer keeps.
#include "render_window_suite.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>

#include <cstdlib>

#include "editor/render/ViewSettings.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/recording_device_context.h"

namespace {

class MoveWindow : public MainWindowSuite {
protected:
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
    db_ = vxpl_create_db();
    g_doc.PlotDb = db_;
    g_doc.DocumentKind = kDocDrawing;
    UpdateViewWorldRect(g_doc.DocumentKind);
    MainForm->MoveContext = nullptr;
    MainForm->show(); // the back buffer follows the drawing area's size
    QApplication::processEvents();
    MainForm->FormPaint();
  }
  void TearDown() override {
    MainForm->MoveContext = nullptr;
    g_doc.PlotDb = nullptr;
    vxpl_destroy_db(db_);
    ResetEditorState();
    ResetDocumentState();
  }
  void MouseMove(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, MainForm->Client->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(MainForm->Client, &e);
  }
  QString Panel() const { return MainForm->StatusBar->panelText(1); }
  list_db* db_ = nullptr;
};

TEST_F(MoveWindow, MovesShowTheCursorAndThePreviewOnTheBuffer) {
  MouseMove(QPoint(300, 300));
  EXPECT_TRUE(Panel().startsWith("X=")) << Panel().toStdString();
  EXPECT_EQ(g_ed.AnchorPoint.x, 300);
  int sx = 0, sy = 0;
  forms::lastCursorPos(sx, sy);
  const QPoint screen = MainForm->ClientToScreen(QPoint(300, 300));
  EXPECT_EQ(sx, screen.x());
  EXPECT_EQ(sy, screen.y());

  // A window dragged from (300, 300): the buffer shows the clean picture
  // plus the window to the cursor, whatever the path.
  const QImage clean = MainForm->BackBuffer().copy();
  const bool pending = MainForm->Client->paintPending();
  g_ed.SaveBlocState = 2;
  g_ed.CurrentPoint = g_ed.AnchorPoint = {300, 300};
  for (QPoint p : {QPoint(420, 380), QPoint(500, 200), QPoint(350, 420)}) MouseMove(p);
  const QImage dragged = MainForm->BackBuffer().copy();
  EXPECT_FALSE(dragged == clean);
  MouseMove(QPoint(300, 300)); // the window shrinks to its corner
  EXPECT_TRUE(MainForm->BackBuffer() == clean);
  EXPECT_EQ(MainForm->Client->paintPending(), pending) << "a move never invalidates";
}

TEST_F(MoveWindow, PreviewsGoToTheContextATestPutsInPlace) {
  gdi::RecordingDeviceContext rec;
  MainForm->MoveContext = &rec;
  const QImage before = MainForm->BackBuffer().copy();
  g_ed.EllipseState = 2;
  g_ed.RubberBandState = 1;
  g_ed.CurrentPoint = g_ed.AnchorPoint = {300, 300};
  MouseMove(QPoint(360, 340));
  EXPECT_EQ(Panel().left(16), "Indicate R1   X=");
  EXPECT_EQ(MainForm->CursorShapeNow(), crCross);
  const auto lines = rec.records_of(gdi::RecordedPrimitive::Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points[0], lines[0].points[1]) << "the erase copy of the first move is the centre alone";
  EXPECT_NE(lines[1].points[0], lines[1].points[1]);
  EXPECT_TRUE(MainForm->BackBuffer() == before);
  EXPECT_GT(g_ed.EllipseR1.a, 0.0);

  // The arc's first end move on the grid puts the cursor on the circle.
  ResetEditorState();
  rec.clear();
  g_ed.ArcState = 3;
  g_ed.RubberBandState = 1;
  g_ed.GridSnapMode = 2;
  g_ed.GridStep = 5;
  g_ed.ArcCircle = circle{{100000, 100000}, 20000};
  g_ed.CurrentPoint = g_ed.AnchorPoint = {310, 290};
  MouseMove(QPoint(320, 280));
  int sx = 0, sy = 0;
  forms::lastCursorPos(sx, sy);
  EXPECT_EQ(sx, g_ed.CursorPoint.x);
  EXPECT_EQ(sy, g_ed.CursorPoint.y);
  EXPECT_TRUE(Panel().startsWith("Indicate end arc    X="));
}

// A rectangle and an ellipse being dragged, as the window shows them; the
// pictures go to $ORV_SHOTS when it names a folder (tools/screenshots.sh).
TEST_F(MoveWindow, DraggedShapesAsTheWindowShowsThem) {
  const char* dir = std::getenv("ORV_SHOTS");
  auto shot = [&](const char* name) {
    MainForm->ShowBuffer();
    QApplication::processEvents();
    const QImage img = MainForm->grab().toImage();
    EXPECT_FALSE(img.isNull());
    if (dir && *dir) { EXPECT_TRUE(img.save(QDir(dir).filePath(name))) << name; }
  };
  const QImage clean = MainForm->BackBuffer().copy();
  g_ed.RectangleState = 2;
  g_ed.CurrentPoint = g_ed.AnchorPoint = {250, 200};
  for (QPoint p : {QPoint(400, 300), QPoint(520, 340), QPoint(560, 380)}) MouseMove(p);
  EXPECT_FALSE(MainForm->BackBuffer() == clean);
  shot("dorvik-rectangle-drag.png");
  MouseMove(QPoint(250, 200));
  ASSERT_TRUE(MainForm->BackBuffer() == clean);

  ResetEditorState();
  g_ed.EllipseState = 2;
  g_ed.RubberBandState = 1;
  g_ed.CurrentPoint = g_ed.AnchorPoint = {420, 300};
  MouseMove(QPoint(560, 240));
  // The first semi-axis fixed where the cursor is, as mouse up does.
  g_ed.EllipsePreview = g_ed.EllipseR1;
  g_ed.EllipseState = 3;
  g_ed.RubberBandState = 1;
  for (QPoint p : {QPoint(500, 380), QPoint(470, 400)}) MouseMove(p);
  EXPECT_FALSE(MainForm->BackBuffer() == clean);
  shot("dorvik-ellipse-drag.png");
}

} // namespace
