// The snapshot a command takes before it changes the drawing, against one
// dump of the same database; and Undo's restore (the items replaced by the
// snapshot's, commit) against one commit. Both pairs run interleaved in the same
// process on the mix of bench/common, and the median of each is
// printed with the ratio. Targets: snapshot within 1.5 x dump, Undo within
// 1.5 x commit. Beside the snapshot, its two walks of old in the same run: a
// marker purge, then the dump built whole and written (SaveUndoDb); and the
// plain dump streamed to a file as the commit writes it (SaveDbToHandler),
// the snapshot's own work without the purge.
// The rounds run twice over, with the snap index and without it: an index
// brought up to the drawing by a snap before the snapshot is kept with it,
// and the Undo gives it back for the restored items (the snapshot and the
// Undo pay that); the first snap after the Undo, without a build, is set
// beside the build it paid before (and still pays after Open), and the
// first snap after a commit whose compaction copied items.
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
#include "editor/edit/PlotIndex.h"
#include "editor/interact/Privyazka.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/recording_device_context.h"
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

  gdi::RecordingDeviceContext dc;
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(50, 50);
  dc.set_viewport_ext(1, -1);
  auto snap = [&dc] {
    std::int32_t p[2] = {205000, 145000};
    SnapToNearestPoint(g_doc.PlotDb, dc, p, 1);
  };
  std::vector<double> dump, snapshot, commit, undo, purge, write, handler;
  std::vector<double> snapshotOff, undoOff, commitOff, firstSnap, build;
  std::uint64_t builds = 0;
  // What Undo does: the items give way to the snapshot's, compacted on the
  // way, then the working drawing is written.
  auto undoStep = [] {
    bool compacted = false;
    LoadUndoDbAndCompact(&compacted);
    g_doc.EntityCount = g_doc.SnapshotEntityCount;
    if (compacted) WriteDrawingFile(g_doc.PlotDb, 0);
  };
  for (int r = 0; r < rounds; ++r) {
    // Without the index: nothing kept, nothing given back.
    plotindex::SetEnabled(false);
    snapshotOff.push_back(seconds([] { (void)TakeUndoSnapshot(); }));
    commitOff.push_back(seconds([] { (void)CommitPlotDb(); }));
    undoOff.push_back(seconds(undoStep));
    plotindex::SetEnabled(true);
    build.push_back(seconds([] {
      plotindex::Index fresh;
      fresh.build(g_doc.PlotDb);
    }));
    snap(); // the index as the drawing stands, kept with the snapshot below
    dump.push_back(seconds([] { (void)DumpDb(g_doc.PlotDb); }));
    handler.push_back(seconds([] { (void)SaveDbToHandler(g_doc.PlotDb); }));
    purge.push_back(seconds([] { PurgeTempObjects(g_doc.PlotDb); }));
    write.push_back(seconds([] { (void)SaveUndoDb(g_doc.PlotDb); }));
    // The Undo deletes its snapshot: one written over a moment before is
    // still going to the disk then, and the deletion would wait for it,
    // which no command's sequence has. The undo's own snapshot comes next.
    DropUndoSnapshot();
    snapshot.push_back(seconds([] { (void)TakeUndoSnapshot(); }));
    commit.push_back(seconds([] { (void)CommitPlotDb(); }));
    undo.push_back(seconds(undoStep));
    const std::uint64_t before = plotindex::Builds();
    firstSnap.push_back(seconds(snap));
    builds += plotindex::Builds() - before;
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
  const double so = median(snapshotOff), co = median(commitOff), uo = median(undoOff);
  std::printf("without the index: snapshot %.2f ms (%.2f), commit %.2f ms, undo %.2f ms  ratio %.2f\n", 1e3 * so,
              so / d, 1e3 * co, 1e3 * uo, uo / co);
  std::printf("first snap after the undo %.3f ms (%s), a build %.2f ms\n", 1e3 * median(firstSnap),
              builds == 0 ? "no build" : "BUILT AGAIN", 1e3 * median(build));
  // The first snap after a commit whose compaction copied items (here 1,000
  // held twice over; a polyline or text with room to spare is copied too):
  // the index takes the copies and turns round without a build.
  {
    std::vector<obj_handle> items;
    obj_handle at = g_doc.PlotDb->head;
    for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &at, VXPL_KIND_BIT(VXPL_SEGMENT));
         !vx_is_null(item) && items.size() < 1000; item = vxpl_next_entity(g_doc.PlotDb, &at, VXPL_KIND_BIT(VXPL_SEGMENT)))
      items.push_back(item);
    std::vector<double> afterCopies;
    std::uint64_t copyBuilds = 0;
    for (int r = 0; r < 5; ++r) {
      snap();
      for (obj_handle item : items) vx_tie_obj(item);
      (void)CommitPlotDb();
      const std::uint64_t before = plotindex::Builds();
      afterCopies.push_back(seconds(snap));
      copyBuilds += plotindex::Builds() - before;
      // The copies are the list's items now; the held originals go.
      for (obj_handle item : items) vx_untie_obj(item);
      items.clear();
      at = g_doc.PlotDb->head;
      for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &at, VXPL_KIND_BIT(VXPL_SEGMENT));
           !vx_is_null(item) && items.size() < 1000;
           item = vxpl_next_entity(g_doc.PlotDb, &at, VXPL_KIND_BIT(VXPL_SEGMENT)))
        items.push_back(item);
    }
    std::printf("first snap after a commit that copied %zu items %.3f ms (%s)\n", items.size(),
                1e3 * median(afterCopies), copyBuilds == 0 ? "no build" : "BUILT AGAIN");
  }
  vxpl_destroy_db(g_doc.PlotDb);
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
