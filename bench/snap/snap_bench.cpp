// Each snap mode, the arc end snap and the polyline vertex pick over 100,000
// mixed entities (segments, circles, arcs, ellipses, elliptic arcs, 12-point
// polylines, texts) spread over an A3 sheet, against a walk of the same
// database that copies every record out. The target is within 3 times the
// walk; vs_walk reports the ratio measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/interact/Privyazka.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/recording_device_context.h"

namespace {

constexpr int kEntities = 100000;

list_db* BuildDrawing() {
  list_db* db = vxpl_create_db();
  entity_header h{};
  h.mark = 1;
  std::vector<double> poly((vxpl_polyline_entity_size(12) + 7) / 8 + 1);
  std::vector<double> txt((vxpl_text_entity_size(6) + 7) / 8 + 1);
  for (int i = 0; i < kEntities; ++i) {
    h.number = i + 1;
    // A 400 by 250 grid of 1 mm cells, each entity within its cell.
    const double x = 1000.0 * (i % 400) + 100, y = 1000.0 * ((i / 400) % 250) + 100;
    switch (i % 7) {
    case 0: {
      plot_segment s{h, {{x, y}, {x + 700, y + 300}}};
      vxpl_add_segment(db, &s);
      break;
    }
    case 1: {
      plot_circle c{h, 1.0, {{x + 400, y + 400}, 300}};
      vxpl_add_circle(db, &c);
      break;
    }
    case 2: {
      plot_arc a{h, 1.0, {{x + 400, y + 400}, 350, 0.3, 2.5}};
      vxpl_add_arc(db, &a);
      break;
    }
    case 3: {
      plot_ellip e{h, {{x + 400, y + 400}, {0.5, std::sqrt(0.75)}, 380, 150}};
      vxpl_add_ellip(db, &e);
      break;
    }
    case 4: {
      plot_trellip e{h, {{{x + 400, y + 400}, {0.0, 1.0}, 380, 200}, 0.5, 2.8}};
      vxpl_add_trellip(db, &e);
      break;
    }
    case 5: {
      auto* p = reinterpret_cast<plot_polyline*>(poly.data());
      p->h = h;
      p->pl.closed = i % 2;
      p->pl.n = 12;
      for (int k = 0; k < 12; ++k) p->pl.p[k] = {x + 60.0 * k, y + (k % 2) * 500.0};
      vxpl_add_polyline(db, p);
      break;
    }
    default: {
      auto* t = reinterpret_cast<plot_text*>(txt.data());
      std::memset(t, 0, txt.size() * sizeof(double));
      t->h = h;
      t->t.origin = {x, y};
      t->t.dir = {0.0, 1.0};
      t->t.height = 500;
      t->t.len = 6;
      std::memcpy(t->t.str, "DD1234", 6);
      vxpl_add_text(db, t);
    }
    }
  }
  return db;
}

list_db* Drawing() {
  static list_db* db = BuildDrawing();
  return db;
}

// 50 micrometres per pixel, y up: the snap aperture is about 350.
struct View {
  gdi::RecordingDeviceContext dc;
  View() {
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(50, 50);
    dc.set_viewport_ext(1, -1);
  }
};

// The walk that every snap makes at the least: each item copied out.
std::int64_t WalkOnce(list_db* db) {
  static std::vector<double> buf(4096);
  std::int64_t bytes = 0;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS))
    bytes += vxpl_read_entity(item, buf.data(), static_cast<std::uint32_t>(buf.size() * sizeof(double)));
  return bytes;
}

double WalkSeconds() {
  static const double seconds = [] {
    list_db* db = Drawing();
    double best = 1e9;
    for (int run = 0; run < 20; ++run) {
      auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(WalkOnce(db));
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
  }();
  return seconds;
}

// Cursor positions over the sheet, on and between objects.
const std::int32_t kCursors[][2] = {{200450, 120400}, {13120, 230050}, {377777, 11111}, {100000, 100000}};

template <class Body>
void Run(benchmark::State& state, Body body) {
  list_db* db = Drawing();
  View view;
  const double walk = WalkSeconds();
  std::size_t k = 0;
  auto t0 = std::chrono::steady_clock::now();
  std::int64_t n = 0;
  for (auto _ : state) {
    const std::int32_t* c = kCursors[k++ % 4];
    body(db, view.dc, c);
    ++n;
  }
  const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(n);
  state.counters["vs_walk"] = per / walk;
}

void BM_Walk(benchmark::State& state) {
  list_db* db = Drawing();
  for (auto _ : state) benchmark::DoNotOptimize(WalkOnce(db));
  state.counters["vs_walk"] = 1.0;
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

void BM_SnapMode(benchmark::State& state) {
  using Fn = void (*)(list_db*, gdi::DeviceContext&, std::int32_t*, std::int32_t);
  const Fn modes[5] = {nullptr, SnapToNearestPoint, SnapToEndPoint, SnapToMiddle, SnapToCentre};
  const int mode = static_cast<int>(state.range(0));
  Run(state, [&](list_db* db, gdi::DeviceContext& dc, const std::int32_t* c) {
    std::int32_t p[2] = {c[0], c[1]};
    modes[mode](db, dc, p, mode);
    benchmark::DoNotOptimize(p);
  });
}
BENCHMARK(BM_SnapMode)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void BM_PickPolylinePoint(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  Run(state, [&](list_db* db, gdi::DeviceContext& dc, const std::int32_t* c) {
    double out[2];
    PickPolylinePoint(db, c[0], c[1], out, mode, dc);
    benchmark::DoNotOptimize(out);
  });
}
BENCHMARK(BM_PickPolylinePoint)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

void BM_SnapArcEnd(benchmark::State& state) {
  Run(state, [&](list_db* db, gdi::DeviceContext& dc, const std::int32_t* c) {
    g_ed.NewArc = trcircle{{c[0] - 3000.0, double(c[1])}, 3000, 0, 0};
    SnapArcEndToObjects(db, dc, c, 0);
    benchmark::DoNotOptimize(g_ed.NewArc);
  });
}
BENCHMARK(BM_SnapArcEnd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
