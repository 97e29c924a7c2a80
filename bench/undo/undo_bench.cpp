// The snapshot a command takes before it changes the drawing, against one
// dump of the same database; and Undo's restore (the items replaced by the
// snapshot's, commit) against one commit. Both pairs run interleaved in the same
// process on the mix of bench/common, and the median of each is
// printed with the ratio. Targets: snapshot within 1.5 x dump, Undo within
// 1.5 x commit. Beside the snapshot, its two walks of old in the same run: a
// marker purge, then the dump built whole and written (SaveUndoDb); and the
// plain dump streamed to a file as the commit writes it (SaveDbToHandler),
// the snapshot's own work without the purge.
// Usage: ./undo_bench [entities] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/mixed_entities.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/Undo.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

template <class F>
double seconds(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  const int entities = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  char tmpl[] = "/tmp/orv_undo_bench_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  g_doc.ModelFolder = dir;
  g_doc.DrawingPath = dir + "/Untitl.i";
  g_doc.PlotDb = benchmix::MixedDrawing(entities, true);
  g_doc.EntityCount = entities;
  CommitPlotDb(); // the files exist from here on

  std::vector<double> dump, snapshot, commit, undo, purge, write, handler;
  for (int r = 0; r < rounds; ++r) {
    dump.push_back(seconds([] { (void)DumpDb(g_doc.PlotDb); }));
    snapshot.push_back(seconds([] { (void)TakeUndoSnapshot(); }));
    handler.push_back(seconds([] { (void)SaveDbToHandler(g_doc.PlotDb); }));
    purge.push_back(seconds([] { PurgeTempObjects(g_doc.PlotDb); }));
    write.push_back(seconds([] { (void)SaveUndoDb(g_doc.PlotDb); }));
    commit.push_back(seconds([] { (void)CommitPlotDb(); }));
    undo.push_back(seconds([] {
      // What Undo does: the items give way to the snapshot's, compacted on
      // the way, then the working drawing is written.
      bool compacted = false;
      LoadUndoDbAndCompact(&compacted);
      g_doc.EntityCount = g_doc.SnapshotEntityCount;
      if (compacted) WriteDrawingFile(g_doc.PlotDb, 0);
    }));
  }
  const double d = median(dump), s = median(snapshot), c = median(commit), u = median(undo);
  std::printf("entities %d, median of %d rounds\n", entities, rounds);
  std::printf("dump     %8.2f ms\nsnapshot %8.2f ms  ratio %.2f (target <= 1.5)\n", 1e3 * d, 1e3 * s, s / d);
  std::vector<double> both(rounds);
  for (int r = 0; r < rounds; ++r) both[r] = purge[r] + write[r];
  const double twoWalks = median(both);
  std::printf("  two walks: marker purge %.2f ms + dump file %.2f ms = %.2f ms  ratio %.2f\n", 1e3 * median(purge),
              1e3 * median(write), 1e3 * twoWalks, twoWalks / d);
  std::printf("  plain dump streamed to a file %.2f ms: snapshot / it %.2f\n", 1e3 * median(handler),
              s / median(handler));
  std::printf("commit   %8.2f ms\nundo     %8.2f ms  ratio %.2f (target <= 1.5)\n", 1e3 * c, 1e3 * u, u / c);
  vxpl_destroy_db(g_doc.PlotDb);
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
