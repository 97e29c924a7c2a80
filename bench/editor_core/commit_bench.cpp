// Time of one commit for drawings of a few sizes: a mix of segments, circles,
// 20-point polylines and short texts, in a scratch folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/state/DocumentState.h"
#include "editor/document/Dump.h"
#include "editor/document/DrawingWriter.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

void fill(list_db* db, int entities) {
  entity_header h{};
  h.mark = 1;
  std::vector<double> poly((vxpl_polyline_entity_size(20) + 7) / 8 + 1);
  std::vector<double> txt((vxpl_text_entity_size(8) + 7) / 8 + 1);
  for (int i = 0; i < entities; ++i) {
    h.number = i + 1;
    double x = 1000.0 * (i % 400), y = 1000.0 * (i / 400);
    switch (i % 4) {
    case 0: {
      plot_segment s{h, {{x, y}, {x + 500, y + 500}}};
      vxpl_add_segment(db, &s);
      break;
    }
    case 1: {
      plot_circle c{h, 1.0, {{x, y}, 300}};
      vxpl_add_circle(db, &c);
      break;
    }
    case 2: {
      auto* p = reinterpret_cast<plot_polyline*>(poly.data());
      p->h = h;
      p->pl.closed = 0;
      p->pl.n = 20;
      for (int k = 0; k < 20; ++k) p->pl.p[k] = {x + 10.0 * k, y + (k % 2) * 40.0};
      vxpl_add_polyline(db, p);
      break;
    }
    default: {
      auto* t = reinterpret_cast<plot_text*>(txt.data());
      std::memset(t, 0, txt.size() * sizeof(double));
      t->h = h;
      t->t.origin = {x, y};
      t->t.dir = {0.0, 1.0};
      t->t.height = 2500;
      t->t.len = 8;
      std::memcpy(t->t.str, "R1234567", 8);
      vxpl_add_text(db, t);
    }
    }
  }
}

void BM_Commit(benchmark::State& state) {
  char tmpl[] = "/tmp/orv_bench_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  g_doc.DrawingPath = dir + "/Untitl.i";
  g_doc.PlotDb = vxpl_create_db();
  fill(g_doc.PlotDb, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CommitPlotDb());
  vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::string cmd = "rm -rf '" + dir + "'";
  (void)std::system(cmd.c_str());
}
BENCHMARK(BM_Commit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
