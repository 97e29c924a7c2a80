// Snapping over the mix of bench/common at 1,000 to 1,000,000 entities, at
// 50 micrometres per pixel, cursors spread over the sheet: each mode and the
// polyline vertex pick through the drawing's index, against a brute-force
// nearest search over a flat array of the mode's candidates made before the
// clock starts (the raw cost of one search without an index), and beside
// the walk of the whole drawing the index replaces. Also the building of the
// index, which the first snap after a change it cannot follow pays, and the
// first snap after an add, a move and a delete, which it follows.
// Goal: a mouse move (up to three snaps) within 5 ms at 100,000 entities and
// 16 ms at 1,000,000.
// Usage: ./snap_bench [entities...]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/common/mixed_entities.h"
#include "editor/edit/PlotIndex.h"
#include "editor/interact/Privyazka.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/recording_device_context.h"

namespace {

using benchmix::MixKind;

// The candidates of one mode as plain records: points (ends, middles,
// centres) and, for the nearest-point mode, segments and circles.
struct Flat {
  std::vector<cpoint> points;
  std::vector<segment> segments;
  std::vector<circle> circles; // arcs and ellipses by their larger radius
};

Flat Candidates(int count, int mode) {
  Flat f;
  for (int i = 0; i < count; ++i) {
    const benchmix::MixedShape s = benchmix::ShapeOf(i);
    auto along = [&](double t, double a, double b) {
      return cpoint{s.centre.x + a * std::cos(t) * s.axis.cos - b * std::sin(t) * s.axis.sin,
                    s.centre.y + a * std::cos(t) * s.axis.sin + b * std::sin(t) * s.axis.cos};
    };
    switch (s.kind) {
    case MixKind::Segment:
      if (mode == 1) f.segments.push_back({s.p1, s.p2});
      if (mode == 2) f.points.push_back(s.p1), f.points.push_back(s.p2);
      if (mode >= 3) f.points.push_back({(s.p1.x + s.p2.x) / 2, (s.p1.y + s.p2.y) / 2});
      break;
    case MixKind::Circle:
      if (mode == 1) f.circles.push_back({s.centre, s.r});
      if (mode == 4) f.points.push_back(s.centre);
      break;
    case MixKind::Arc:
    case MixKind::EllArc: {
      const double a = s.kind == MixKind::Arc ? s.r : s.a, b = s.kind == MixKind::Arc ? s.r : s.b;
      if (mode == 1) f.circles.push_back({s.centre, a});
      if (mode == 2) f.points.push_back(along(s.start, a, b)), f.points.push_back(along(s.end, a, b));
      if (mode >= 3) f.points.push_back(along((s.start + s.end) / 2, a, b));
      if (mode == 4) f.points.push_back(s.centre);
      break;
    }
    case MixKind::Ellipse:
      if (mode == 1) f.circles.push_back({s.centre, s.a});
      if (mode == 4) f.points.push_back(s.centre);
      break;
    case MixKind::Polyline:
      for (int k = 0; k + 1 < benchmix::kPolylinePoints; ++k) {
        if (mode == 1) f.segments.push_back({s.pts[k], s.pts[k + 1]});
        if (mode == 2) f.points.push_back(s.pts[k]);
        if (mode >= 3) f.points.push_back({(s.pts[k].x + s.pts[k + 1].x) / 2, (s.pts[k].y + s.pts[k + 1].y) / 2});
      }
      if (mode == 2) f.points.push_back(s.pts[benchmix::kPolylinePoints - 1]);
      break;
    default: break;
    }
  }
  return f;
}

// The nearest candidate by brute force; the point only moves within r.
cpoint BruteForce(const Flat& f, cpoint p, double r) {
  double best = 1e300;
  cpoint q = p;
  for (const cpoint& c : f.points) {
    const double d = std::hypot(c.x - p.x, c.y - p.y);
    if (d < best) best = d, q = c;
  }
  for (const segment& s : f.segments) {
    const double dx = s.p2.x - s.p1.x, dy = s.p2.y - s.p1.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - s.p1.x) * dx + (p.y - s.p1.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const cpoint c{s.p1.x + t * dx, s.p1.y + t * dy};
    const double d = std::hypot(c.x - p.x, c.y - p.y);
    if (d < best) best = d, q = c;
  }
  for (const circle& c : f.circles) {
    const double l = std::hypot(p.x - c.centre.x, p.y - c.centre.y);
    const double d = std::fabs(l - c.r);
    if (d < best && l > 0) best = d, q = {c.centre.x + (p.x - c.centre.x) * c.r / l, c.centre.y + (p.y - c.centre.y) * c.r / l};
  }
  return best <= r ? q : p;
}

template <class F>
double MsPerCall(int calls, F f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f(i);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / calls;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<int> sizes = benchmix::SizesFromArgs(argc, argv);
  gdi::RecordingDeviceContext dc;
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(50, 50);
  dc.set_viewport_ext(1, -1);
  using SnapFn = void (*)(list_db*, gdi::DeviceContext&, std::int32_t*, std::int32_t);
  const SnapFn modes[5] = {nullptr, SnapToNearestPoint, SnapToEndPoint, SnapToMiddle, SnapToCentre};
  const double aperture = std::hypot(250.0, 250.0); // 5 pixels on the diagonal

  std::printf("%9s %5s %12s %12s %8s %12s %12s\n", "entities", "mode", "index ms", "brute ms", "ratio", "walk ms",
              "build ms");
  bool ok = true;
  std::vector<double> perMove, builds;
  for (int n : sizes) {
    list_db* db = benchmix::MixedDrawing(n, true);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(10000, 410000), y(10000, 290000);
    std::vector<std::pair<std::int32_t, std::int32_t>> cursors(400);
    for (auto& c : cursors) c = {static_cast<std::int32_t>(x(rng)), static_cast<std::int32_t>(y(rng))};
    const auto t0 = std::chrono::steady_clock::now();
    plotindex::Index fresh;
    fresh.build(db);
    const double build = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // What the index does when the commit's compaction reversed the list
    // (the compaction's own cost is the commit's).
    const auto r0 = std::chrono::steady_clock::now();
    fresh.reverse();
    const double turn = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count();
    std::printf("  the index turned round after a compaction at %d: %.3f ms, a build %.1f ms\n", n, turn, build);
    double worst = 0;
    for (int mode = 1; mode <= 5; ++mode) {
      // Mode 5 stands for the vertex pick in its nearest-point mode.
      auto viaIndex = [&](int i) {
        const auto [cx, cy] = cursors[i % cursors.size()];
        if (mode == 5) {
          double out[2];
          PickPolylinePoint(db, cx, cy, out, 1, dc);
        } else {
          std::int32_t p[2] = {cx, cy};
          modes[mode](db, dc, p, mode);
        }
      };
      viaIndex(0); // the index is built here, once
      const double index = MsPerCall(static_cast<int>(cursors.size()), viaIndex);
      const Flat flat = Candidates(n, mode == 5 ? 1 : mode);
      volatile double sink = 0;
      const double brute = MsPerCall(n >= 1000000 ? 5 : 40, [&](int i) {
        const auto [cx, cy] = cursors[i % cursors.size()];
        sink = sink + BruteForce(flat, cpoint{double(cx), double(cy)}, aperture).x;
      });
      plotindex::SetEnabled(false);
      const double walk = MsPerCall(n >= 1000000 ? 3 : 20, viaIndex);
      plotindex::SetEnabled(true);
      worst = std::max(worst, index);
      std::printf("%9d %5s %12.4f %12.4f %8.4f %12.3f %12.1f\n", n, mode == 5 ? "pick" : std::to_string(mode).c_str(),
                  index, brute, index / brute, walk, build);
    }
    // The first snap after a drawing command added an entity at the head:
    // the index takes it in without a build.
    double afterAdd = 0;
    {
      std::int32_t p[2] = {cursors[0].first, cursors[0].second};
      modes[1](db, dc, p, 1); // the index as it stands
      const std::uint64_t before = plotindex::Builds();
      std::vector<double> runs;
      benchmix::MixBuffers buf;
      for (int run = 0; run < 5; ++run) {
        benchmix::AddMixedEntity(db, run * 7, buf); // a segment
        const auto a0 = std::chrono::steady_clock::now();
        std::int32_t q[2] = {cursors[run].first, cursors[run].second};
        modes[1](db, dc, q, 1);
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a0).count());
      }
      std::sort(runs.begin(), runs.end());
      afterAdd = runs[runs.size() / 2];
      std::printf("  the first snap after an add at %d: %.3f ms (%s), a build %.1f ms\n", n, afterAdd,
                  plotindex::Builds() == before ? "no build" : "BUILT AGAIN", build);
    }
    // The first snap after a command moved an entity in place (Move writes
    // its geometry back) and after one deleted an entity in place: the
    // index follows the store's log of changed items without a build.
    double afterMove = 0, afterDelete = 0;
    {
      std::vector<obj_handle> segments;
      obj_handle cursor = db->head;
      for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT)); !vx_is_null(item);
           item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT)))
        segments.push_back(item);
      auto firstSnap = [&](int run) {
        const auto a0 = std::chrono::steady_clock::now();
        std::int32_t q[2] = {cursors[run].first, cursors[run].second};
        modes[1](db, dc, q, 1);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a0).count();
      };
      std::int32_t p[2] = {cursors[0].first, cursors[0].second};
      modes[1](db, dc, p, 1); // the index as it stands
      const std::uint64_t before = plotindex::Builds();
      std::vector<double> moves, deletes;
      for (int run = 0; run < 5; ++run) {
        // A segment from the middle of the list moved by 3 mm.
        const obj_handle item = segments[segments.size() / 2 + static_cast<std::size_t>(run)];
        auto e = vxpl_get<plot_segment>(item);
        e.s.p1.x += 3000, e.s.p2.x += 3000;
        vxpl_put(item, e);
        moves.push_back(firstSnap(run));
        vxpl_delete_entity(segments[segments.size() / 3 + static_cast<std::size_t>(run)]);
        deletes.push_back(firstSnap(run));
      }
      std::sort(moves.begin(), moves.end());
      std::sort(deletes.begin(), deletes.end());
      afterMove = moves[moves.size() / 2];
      afterDelete = deletes[deletes.size() / 2];
      std::printf("  the first snap after a move at %d: %.3f ms, after a delete %.3f ms (%s), a build %.1f ms\n", n,
                  afterMove, afterDelete, plotindex::Builds() == before ? "no build" : "BUILT AGAIN", build);
    }
    const double move = 3 * worst; // the most snaps one move makes
    const double goal = n >= 1000000 ? 16.0 : 5.0;
    if (n >= 100000) {
      std::printf("  a move of three snaps at %d: %.3f ms (goal %.0f) %s\n", n, move, goal, move <= goal ? "ok" : "OVER");
      ok = ok && move <= goal;
    }
    perMove.push_back(move);
    builds.push_back(build);
    vxpl_destroy_db(db);
  }
  if (sizes.size() >= 2 && perMove.front() > 0 && builds.front() > 0) {
    const double span = std::log(double(sizes.back()) / sizes.front());
    std::printf("scaling exponents %d..%d (goal <= 1): a move %.2f, the index build %.2f\n", sizes.front(),
                sizes.back(), std::log(perMove.back() / perMove.front()) / span,
                std::log(builds.back() / builds.front()) / span);
  }
  return ok ? 0 : 1;
}
