// The commit that runs after every change of a drawing (dump, reload, the
// working drawing rewritten, its texts measured by the measurer the window
// installs) and the compaction that runs when a command is armed, for the
// mix of bench/common at 1,000 to 1,000,000 entities, each beside
// a raw baseline measured in the same run: writing and reading back, with
// write/read in 64 KiB blocks, as many bytes as the operation's files hold
// (Handler.dat, Untitl.i and its text companion Untitl.ppb for the commit,
// Handler.dat for the compaction).
// The mix's texts are all alike, so the measurer measures each font once;
// BM_CommitDistinctTexts gives every text characters of its own, so that
// every text is measured on every commit. (The peaks are measured in
// children without the measurer, the mix's texts alike.)
//
// Counters: base_ms (the baseline, per iteration), ratio (time / baseline),
// file_MB (the bytes of the baseline),
// db_MB (the store's bytes for the drawing), peak_MB (the most memory the
// process held for the drawing and three of the operations, above what it
// held for the operations on an empty drawing) and peak_x (peak_MB / db_MB),
// fixed_MB (what the operations hold whatever the drawing: code paged in and
// buffers of fixed size), store_MB
// (the pages the store holds) and new_pages (pages added while the
// operation repeats). The peak is measured in a child process that starts
// with an empty store: the kernel's high-water mark of the resident set is
// exact once a process has ended, and a store that has held a larger drawing
// keeps its pages. Run by hand: ./editor_core_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "bench/common/best_of.h"
#include "bench/common/mixed_entities.h"
#include "bench/common/stroke_font.h"
#include "editor/document/Dump.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/TextMeasure.h"
#include "editor/render/ViewSettings.h"
#include "platform/gdi/qt_device_context.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "objects/tessary/tessary_debug.h"
#include "platform/sys/sys.h"

namespace {

// With distinct texts no kept measure serves a second text: every text of
// the drawing is shaped and measured on every commit.
bool g_distinctTexts = false;

void fill(list_db*& db, int entities) {
  vxpl_destroy_db(db);
  db = benchmix::MixedDrawing(entities, true, g_distinctTexts);
}

// The most memory a child process held (MiB) that made a drawing of
// `entities` and, with `op`, ran the operation three times; -1 on failure.
template <class Op>
double child_peak_mb(int entities, Op op) {
  char tmpl[] = "/tmp/orv_bench_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    g_doc.DrawingPath = dir + "/Untitl.i";
    g_doc.PlotDb = vxpl_create_db();
    fill(g_doc.PlotDb, entities);
    for (int i = 0; i < 3; ++i) op();
    std::_Exit(0);
  }
  int status = 0;
  struct rusage ru {};
  const bool ok = pid > 0 && ::wait4(pid, &status, 0, &ru) == pid && WIFEXITED(status);
  std::string cmd = "rm -rf '" + dir + "'";
  (void)std::system(cmd.c_str());
  return ok ? static_cast<double>(ru.ru_maxrss) / 1024.0 : -1.0;
}

// The memory an operation needs for a drawing of `entities` (the child's
// peak above that of a child that ran it on an empty drawing), and what it
// needs whatever the drawing (the empty drawing's child above one that did
// nothing: code paged in and buffers of fixed size).
struct Peak {
  double grows = -1.0, fixed = -1.0;
};
template <class Op>
Peak peak_mb(int entities, Op op) {
  const double nothing = child_peak_mb(0, [] { return true; });
  const double empty = child_peak_mb(0, op);
  const double with = child_peak_mb(entities, op);
  if (nothing < 0 || empty < 0 || with < 0) return {};
  return {with - empty, empty - nothing};
}

// The database's own size in the store: per entity its object cell and its
// pair's cell (24 bytes each) and its data block (size word and the data,
// rounded to the block's class of 8 bytes), and the list's end object.
double db_mb(const list_db* db) {
  double bytes = 24;
  for (obj_handle h = db->head; vx_get_obj_type(h) == db->pair_type; h = vx_get_second_obj(h)) {
    uint32_t size = vx_get_boxed_obj_size(vx_get_first_obj(h));
    bytes += 48 + 4 + 8 * ((size + 7) / 8);
  }
  return bytes / (1 << 20);
}

// Seconds to write `bytes` into a new file and read them back, 64 KiB at a time.
double raw_io(const std::string& dir, size_t bytes) {
  static std::vector<char> block(64 << 10, 'x');
  const std::string file = dir + "/raw.bin";
  auto t0 = std::chrono::steady_clock::now();
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (size_t left = bytes; left > 0;) {
    size_t n = left < block.size() ? left : block.size();
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
    left -= n;
  }
  ::close(fd);
  fd = ::open(file.c_str(), O_RDONLY);
  while (::read(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

size_t file_size(const std::string& path) {
  std::int64_t n = psys::file_size(path);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

// Peaks per (commit, entities), measured before the first run made the
// store take any page.
std::map<std::pair<bool, int>, Peak> g_peaks;

template <class Op>
void run(benchmark::State& state, Op op, bool withDrawing) {
  char tmpl[] = "/tmp/orv_bench_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  g_doc.DrawingPath = dir + "/Untitl.i";
  g_doc.PlotDb = vxpl_create_db();
  fill(g_doc.PlotDb, static_cast<int>(state.range(0)));
  const double db = db_mb(g_doc.PlotDb);
  op(); // warm up: the store's pages and the files exist from here on
  size_t bytes = file_size(dir + "/Handler.dat") +
                 (withDrawing ? file_size(dir + "/Untitl.i") + file_size(dir + "/Untitl.ppb") : 0);

  vx_store_stats pagesBefore{};
  vx_debug_stats(&pagesBefore);
  double base = 0.0, spent = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    base += raw_io(dir, bytes);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(op());
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  vx_store_stats pagesAfter{};
  vx_debug_stats(&pagesAfter);
  vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  const double n = static_cast<double>(state.iterations());
  state.counters["base_ms"] = 1000.0 * base / n;
  state.counters["ratio"] = base > 0 ? spent / base : 0.0;
  state.counters["file_MB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["db_MB"] = db;
  const Peak peak = g_peaks[{withDrawing, static_cast<int>(state.range(0))}];
  state.counters["peak_MB"] = peak.grows;
  state.counters["peak_x"] = db > 0 ? peak.grows / db : 0.0;
  state.counters["fixed_MB"] = peak.fixed;
  // The store's pages (cell pages of 12 KiB, data pages of 1 KiB: no entity
  // of this mix needs a page of its own) beside the database's own size.
  state.counters["store_MB"] = (12288.0 * pagesAfter.cell_pages + 1024.0 * pagesAfter.data_pages) / (1 << 20);
  // Pages the store had to add while the operation ran again and again.
  state.counters["new_pages"] = (pagesAfter.cell_pages + pagesAfter.data_pages) -
                                (pagesBefore.cell_pages + pagesBefore.data_pages);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::string cmd = "rm -rf '" + dir + "'";
  (void)std::system(cmd.c_str());
}

bool commit() { return CommitPlotDb(); }
bool compaction() { return CompactPlotDb(); }

void BM_Commit(benchmark::State& state) { run(state, commit, true); }
void BM_CommitDistinctTexts(benchmark::State& state) {
  g_distinctTexts = true;
  run(state, commit, true);
  g_distinctTexts = false;
}
void BM_Compaction(benchmark::State& state) { run(state, compaction, false); }

BENCHMARK(BM_Commit)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitDistinctTexts)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compaction)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  for (int entities : {1000, 10000, 100000}) {
    g_peaks[{true, entities}] = peak_mb(entities, commit);
    g_peaks[{false, entities}] = peak_mb(entities, compaction);
  }
  // The text measurer the window installs: the window's mapping on a
  // one-pixel picture, the outline texts measured with their fonts.
  QGuiApplication app(argc, argv);
  benchmix::LoadStrokeFont();
  benchmix::SheetView();
  QImage pixel(1, 1, QImage::Format_RGB32);
  gdi::QtDeviceContext measure(&pixel);
  ApplyViewMapping(measure, ClientGeometry{1000, 700, 36, 20, 16, 20});
  SetTextMeasureContext(&measure);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetTextMeasureContext(nullptr);
  return 0;
}
