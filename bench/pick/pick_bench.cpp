// A pick and a window selection through the real window, on the mix of
// bench/common at 1,000 to 1,000,000 entities opened by File > Open: Edit >
// Move armed, then the mouse's press and release on an entity (or the drag
// of a window round a few hundred entities after a click beside the
// drawing), timed from the press until the window has painted. Baseline, in
// the same run: the same with the kept picture switched off, that is with
// the full redraw every repaint made before it. Beside them, the pick
// engine's walk for a click that hits nothing (the whole list walked) with
// the boxes kept between picks, with the box test on every entity's record
// read from the store, and the plain walk that classifies every entity.
// Goal: a pick from click to painted within 50 ms at 100,000 entities.
// Prints the median of five runs (three at 1,000,000). After the Open and
// a moment of idle window, as a user's hand takes, it also prints the first
// pick (the pick's boxes built while idle, not by it) and what the snap
// index costs the first snap (beside building it whole, which that snap
// paid before the idle build).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/editor_window.h"
#include "bench/common/mixed_entities.h"
#include "bench/common/stroke_font.h"
#include "bench/common/timing.h"
#include "editor/document/DrawingWriter.h"
#include "editor/edit/PickBoxes.h"
#include "editor/exchange/ReadBudget.h"
#include "editor/edit/PickEngine.h"
#include "editor/edit/PlotIndex.h"
#include "editor/render/KeptPicture.h"
#include "editor/render/QtPictureSurface.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/gdi/qt_device_context.h"

namespace {

void Mouse(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
  QWidget* w = MainForm->Client;
  const QPointF at(x, y);
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// The client point of a world point under the window's mapping.
QPoint ClientOf(double x, double y) {
  QImage img(8, 8, QImage::Format_RGB32);
  gdi::QtDeviceContext dc(&img);
  ApplyViewMapping(dc, MainForm->Geometry());
  const gdi::Point d = dc.lp_to_dp(gdi::Point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
  return QPoint(d.x, d.y);
}

double Ms(std::chrono::steady_clock::time_point t0) { return benchtime::SecondsSince(t0) * 1000.0; }

// The events delivered and the repaint they asked for made now, as the
// event loop makes it once the window system asks.
void Settle() {
  QApplication::processEvents();
  MainForm->Client->repaint();
}

// Edit > Move armed and its repaint done.
void ArmMove() {
  MainForm->Move1Click();
  Settle();
}

// The command given up while it waits for its base point (outside the
// clock); the repaint clears the marks.
void Cancel() {
  ResetEditorState();
  MainForm->ComputeDrawAreaRect();
  forms::clipCursor(nullptr);
  MainForm->Invalidate();
  Settle();
}

// One pick: press and release on the entity, until painted.
double PickToPainted(QPoint at, bool* picked) {
  ArmMove();
  Mouse(QEvent::MouseMove, at.x(), at.y(), Qt::NoButton);
  const auto t0 = std::chrono::steady_clock::now();
  Mouse(QEvent::MouseButtonPress, at.x(), at.y(), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, at.x(), at.y(), Qt::NoButton);
  Settle();
  const double ms = Ms(t0);
  *picked = g_ed.PickFound != 0;
  Cancel();
  return ms;
}

// One window selection: a click beside the drawing arms the window, then the
// drag from `a` to `b`, until painted.
double WindowToPainted(QPoint beside, QPoint a, QPoint b, int* marked) {
  ArmMove();
  Mouse(QEvent::MouseMove, beside.x(), beside.y(), Qt::NoButton);
  Mouse(QEvent::MouseButtonPress, beside.x(), beside.y(), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, beside.x(), beside.y(), Qt::NoButton);
  Settle();
  if (g_ed.WindowPickActive != 1) std::printf("the click beside the drawing armed no window\n");
  Mouse(QEvent::MouseMove, a.x(), a.y(), Qt::NoButton);
  const auto t0 = std::chrono::steady_clock::now();
  Mouse(QEvent::MouseButtonPress, a.x(), a.y(), Qt::LeftButton);
  Mouse(QEvent::MouseMove, (a.x() + b.x()) / 2, (a.y() + b.y()) / 2, Qt::LeftButton);
  Mouse(QEvent::MouseMove, b.x(), b.y(), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, b.x(), b.y(), Qt::NoButton);
  Settle();
  const double ms = Ms(t0);
  *marked = 0;
  obj_handle cursor = g_doc.PlotDb ? g_doc.PlotDb->head : vx_null_handle();
  for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS))
    *marked += vxpl_get<entity_header>(item).mark == 0;
  Cancel();
  return ms;
}

// The pick engine alone for a click that hits nothing.
double MissWalk(bool boxes, bool kept) {
  const bool was = SetPickBoxTest(boxes), wasKept = pickboxes::SetEnabled(kept);
  QImage img(1000, 700, QImage::Format_RGB32);
  std::vector<double> t;
  for (int run = 0; run < 3; ++run) {
    gdi::QtDeviceContext dc(&img);
    ApplyViewMapping(dc, MainForm->Geometry());
    g_ed.PickFound = 0;
    g_ed.SaveBlocState = 0;
    const double p[2] = {3000.0, 3000.0};
    const auto t0 = std::chrono::steady_clock::now();
    PickTransformDb(g_doc.PlotDb, dc, &MainViewSettings, p, pickengine::kPick, 0.0, 1.0);
    t.push_back(Ms(t0));
  }
  SetPickBoxTest(was);
  pickboxes::SetEnabled(wasKept);
  return benchtime::Median(t);
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<int> sizes = benchmix::SizesFromArgs(argc, argv);
  QApplication app(argc, argv);
  benchmix::ShowMainWindow();
  MainForm->ComputeDrawAreaRect();

  char tmpl[] = "/tmp/orv_pick_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl, drawing = dir + "/Big.i";
  g_doc.StartFolder = dir + "/";
  benchmix::OpenDraftAnswers answer;
  answer.file = drawing;
  bool ok = true;
  std::printf("%9s | %9s %9s %6s | %9s %9s %6s %6s | %9s %9s %9s %6s | %9s %9s %9s\n", "entities", "pick ms",
              "full ms", "ratio", "window ms", "full ms", "ratio", "marked", "miss ms", "read ms", "walk ms", "ratio",
              "1st pick", "1st snap", "build ms");
  for (int entities : sizes) {
    {
      list_db* db = benchmix::MixedDrawing(entities);
      g_doc.DrawingPath = drawing;
      WriteDrawingFile(db, 0);
      vxpl_destroy_db(db);
    }
    // File > Open refuses a drawing past the readers' whole-file budget:
    // such a drawing goes into the document that the Open of a small one
    // made (its folder, its undo copies), as a command would have built it.
    const bool opened = entities <= static_cast<int>(exchange::kDrawingEntityBudget);
    if (!opened) {
      list_db* db = benchmix::MixedDrawing(1000);
      WriteDrawingFile(db, 0);
      vxpl_destroy_db(db);
    }
    forms::setDialogDriver(&answer);
    MainForm->FileOpenItemClick();
    Settle();
    forms::setDialogDriver(nullptr);
    if (!opened) {
      vxpl_destroy_db(g_doc.PlotDb);
      g_doc.PlotDb = benchmix::MixedDrawing(entities);
      g_doc.EntityCount = entities;
      MainForm->Invalidate();
      Settle();
      std::printf("(%d entities put into the document: past the readers' budget of %llu)\n", entities,
                  static_cast<unsigned long long>(exchange::kDrawingEntityBudget));
    }
    if (g_doc.EntityCount != entities) std::printf("Open did not read the drawing whole: %d\n", g_doc.EntityCount);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::uint64_t builds = plotindex::Builds();
    auto t0 = std::chrono::steady_clock::now();
    plotindex::For(g_doc.PlotDb);
    const double firstSnap = Ms(t0);
    if (plotindex::Builds() != builds) std::printf("the first snap after Open built the index\n");
    double build = 0;
    {
      plotindex::Index whole;
      t0 = std::chrono::steady_clock::now();
      whole.build(g_doc.PlotDb);
      build = Ms(t0);
    }

    // On the middle of the segment halfway down the list; beside the
    // drawing at 3 mm; a window over 12 x 8 cells from that segment's cell.
    const benchmix::MixedShape s = benchmix::ShapeOf(entities / 2 / benchmix::kKinds * benchmix::kKinds);
    const QPoint on = ClientOf((s.p1.x + s.p2.x) / 2, (s.p1.y + s.p2.y) / 2);
    const QPoint beside = ClientOf(3000, s.y);
    const QPoint a = ClientOf(s.x - 500, s.y + 7500), b = ClientOf(s.x + 11500, s.y - 500);
    const int runs = entities >= 1000000 ? 3 : 5;
    std::vector<double> pick, full, window, windowFull;
    int marked = 0;
    for (int run = 0; run < runs; ++run) {
      bool picked = false;
      KeptPicture::SetEnabled(true);
      pick.push_back(PickToPainted(on, &picked));
      if (!picked) std::printf("the click picked nothing\n");
      window.push_back(WindowToPainted(beside, a, b, &marked));
      KeptPicture::SetEnabled(false);
      full.push_back(PickToPainted(on, &picked));
      int fullMarked = 0;
      windowFull.push_back(WindowToPainted(beside, a, b, &fullMarked));
      KeptPicture::SetEnabled(true);
      MainForm->Invalidate();
      Settle();
    }
    const double miss = MissWalk(true, true), read = MissWalk(true, false), walk = MissWalk(false, false);
    const double p = benchtime::Median(pick), f = benchtime::Median(full), w = benchtime::Median(window),
                 wf = benchtime::Median(windowFull);
    std::printf("%9d | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f %6d | %9.2f %9.2f %9.2f %6.3f | %9.1f %9.3f %9.1f %s\n",
                entities, p, f, p / f, w, wf, w / wf, marked, miss, read, walk, miss / walk, pick[0], firstSnap, build,
                entities == 100000 ? (p <= 50.0 ? "pick ok" : "pick OVER 50 ms") : "");
    if (entities == 100000) ok = ok && p <= 50.0;
    MainForm->FileCloseItemClick();
    QApplication::processEvents();
  }
  (void)std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
  return ok ? 0 : 1;
}
