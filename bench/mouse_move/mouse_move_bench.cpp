// A move repaints nothing of the drawing: dragging a window over the
// 100,000 entities of the mix of bench/common costs what it costs over an
// empty drawing (target within 1.5 times, vs_empty). With a Tie current
// point mode a polyline move costs the snap calls it makes and little more
// (target within 1.2 times, vs_snaps), and at most 5 ms at 100,000 entities,
// 16 ms at 1,000,000 (move_ms against goal_ms).
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

#include "bench/common/mixed_entities.h"
#include "editor/interact/GridSnap.h"
#include "editor/interact/MouseMove.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/qt_device_context.h"

namespace {

// The mix of bench/common, at 100,000 entities or at the size asked for.
list_db* Drawing(int entities = 100000) {
  static int held = 0;
  static list_db* db = nullptr;
  if (held != entities) {
    if (db) vxpl_destroy_db(db);
    db = benchmix::MixedDrawing(entities, true);
    held = entities;
  }
  return db;
}

list_db* Empty() {
  static list_db* db = vxpl_create_db();
  return db;
}

struct NullHost : MoveHost {
  void SetCursorShape(int) override {}
  void SetPrompt(const std::string& t) override { benchmark::DoNotOptimize(t.data()); }
  void DisableEditAndDraw() override {}
  void ClientToScreen(std::int32_t&, std::int32_t&) override {}
  void SetCursorPos(std::int32_t, std::int32_t) override {}
};

const ClientGeometry kGeometry{1000, 800, 30, 20, 16, 16};

struct Surface {
  QImage image{1000, 800, QImage::Format_RGB32};
  gdi::QtDeviceContext dc{&image};
  Surface() {
    ViewWorldRect = xy_rect{0, 0, 420000, 297000};
    ZoomWorldRect = ViewWorldRect;
  }
};

// Seconds per call of f, best of several runs.
double Seconds(const std::function<void()>& f, int calls) {
  double best = 1e9;
  for (int run = 0; run < 7; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / calls);
  }
  return best;
}

void DragWindow(Surface& s, NullHost& host, int i) {
  RunMouseMove(s.dc, kGeometry, host, 300 + i % 200, 250 + (i * 7) % 300);
}

void ArmWindow(list_db* db) {
  ResetEditorState();
  g_doc.PlotDb = db;
  g_doc.DocumentKind = kDocDrawing;
  g_ed.SaveBlocState = 2;
  g_ed.CurrentPoint = g_ed.AnchorPoint = {200, 200};
}

void BM_DragWindow(benchmark::State& state) {
  Surface s;
  NullHost host;
  const bool full = state.range(0) != 0;
  ArmWindow(full ? Drawing() : Empty());
  int i = 0;
  for (auto _ : state) DragWindow(s, host, i++);
  if (full) {
    // The empty drawing's move measured in the same run.
    ArmWindow(Empty());
    int k = 0;
    const double empty = Seconds([&] { DragWindow(s, host, k++); }, 2000);
    ArmWindow(Drawing());
    const double drawing = Seconds([&] { DragWindow(s, host, k++); }, 2000);
    state.counters["vs_empty"] = drawing / empty;
  }
  g_doc.PlotDb = nullptr;
}
BENCHMARK(BM_DragWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void ArmPolyline(int entities) {
  ResetEditorState();
  g_doc.PlotDb = Drawing(entities);
  g_doc.DocumentKind = kDocDrawing;
  g_ed.PolylineState = 2;
  g_ed.PointCount = 1;
  g_ed.SnapMode = 2;
  g_ed.CurrentPoint = g_ed.AnchorPoint = {200, 200};
}

void BM_PolylineTied(benchmark::State& state) {
  Surface s;
  NullHost host;
  const int entities = static_cast<int>(state.range(0));
  ArmPolyline(entities);
  int i = 0;
  auto move = [&] { RunMouseMove(s.dc, kGeometry, host, 300 + i % 200, 250 + (i * 7) % 300), ++i; };
  for (auto _ : state) move();

  // The three snap calls of one move (the vertex, the cursor, the previous
  // cursor) alone, on the same mapping.
  ArmPolyline(entities);
  ApplyMoveMapping(s.dc, kGeometry);
  int k = 0;
  const double snaps = Seconds(
      [&] {
        for (int j = 0; j < 3; ++j) {
          const gdi::Point w = s.dc.dp_to_lp(gdi::Point{300 + k % 200, 250 + (k * 7) % 300});
          std::int32_t p[2] = {w.x, w.y};
          SnapByMode(s.dc, p);
          benchmark::DoNotOptimize(p);
        }
        ++k;
      },
      50);
  ArmPolyline(entities);
  const double moves = Seconds(move, 50);
  state.counters["vs_snaps"] = moves / snaps;
  state.counters["move_ms"] = 1000.0 * moves;
  state.counters["goal_ms"] = entities >= 1000000 ? 16.0 : 5.0;
  g_doc.PlotDb = nullptr;
}
BENCHMARK(BM_PolylineTied)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
