// What the router run reads before it starts the router: the routing task
// the drawing's nets make (through the net files), its header's task kind,
// the sort by length, and the board size file Gabar of the start folder.
#include "editor/document/RouteTask.h"
#include "editor/document/RouterRun.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

std::vector<std::string> FuzzSeeds() {
  return {fuzz::ModelSeed()};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  list_db* db = fuzz::OpenModel(data, size);
  ReadTaskKind(g_doc.ModelFolder);
  double x = 0, y = 0;
  ReadBoardSize(g_doc.ModelFolder + "/Gabar", x, y);
  // The task as it came, then as the run rebuilds it from the drawing.
  SortConnectionsByLength(size % 2);
  ReadTaskKind(g_doc.ModelFolder);
  if (WriteRouteTask(db) == 0) {
    PrepareRouteInput();
    SortConnectionsByLength((size >> 1) % 2);
  }
  fuzz::CloseModel();
  return 0;
}
