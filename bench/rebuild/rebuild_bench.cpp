// A model of 1,000 elements (ten footprints of 24 objects, four pins each)
// joined by 100 two-pin nets. The board rebuild (element list, every file
// found first, the connections carried over, element records written anew,
// commit) must stay within 3x of reading the same 1,000 files with
// ReadDrawingFile into one database; both are measured here in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "companions/common/drawing_records.h"
#include "companions/common/record_files.h"
#include "companions/pilmar/pilmar.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/ViewRebuild.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

// Builds a model folder on disk and a matching state in g_doc, then times two ways of bringing its
// 1000 elements into memory. make_model must finish first: it writes the footprints and the
// element list, rebuilds the scheme view and adds one segment per net to g_doc.PlotDb. The plain
// read uses a database of its own, so that PlotDb with its nets remains the input of the board
// rebuild. Each benchmark checks its entity total: 24000 for the files alone, 24100 with the nets.
constexpr int kElements = 1000, kKinds = 10, kNets = 100;

std::string g_dir;

void put_entry(std::string& data, float x, float y) {
  rec::put_f32(data, x);
  rec::put_f32(data, y);
}
void put_attr(std::string& data, float kind, int pen) {
  rec::put_f32(data, kind);
  rec::put_u32(data, static_cast<std::uint16_t>(pen) | 0x01000000u);
}
void put_end(std::string& data) {
  rec::put_u32(data, rec::kDrawingEndMark);
  rec::put_f32(data, 0.25f);
}

// One marker, four contacts and 19 lines make 24 objects and 3 + 12 + 76 = 91 entries, which go
// into a single record pair. The kind changes only the line length, so every footprint costs the
// same to read.
std::string footprint(int kind) {
  std::string data;
  int entries = 0;
  put_entry(data, 0, 0), put_attr(data, 77, 1), put_end(data), entries += 3;
  for (int c = 1; c <= 4; ++c) put_entry(data, c, 0), put_attr(data, 100, 1), put_end(data), entries += 3;
  for (int s = 0; s < 19; ++s) {
    put_entry(data, 0, s * 0.2f);
    put_entry(data, 5.0f + kind, s * 0.2f);
    put_attr(data, 0, 2);
    put_end(data);
    entries += 4;
  }
  std::string count;
  rec::put_i16(count, static_cast<std::int16_t>(entries));
  return "\x4B" + rec::frame_record(count.data(), 2) + rec::frame_record(data.data(), data.size()) + "\x82";
}

// Both variants of a kind get the same bytes. The element list names the one in lib, while the
// plain read opens the one in lib/Mont.
std::string element_file(int k, bool board) {
  return psys::join_path(g_dir, std::string(board ? "lib/Mont/E" : "lib/E") + std::to_string(k) + ".b");
}

void make_model() {
  char tmpl[] = "/tmp/orv_rebuild_bench_XXXXXX";
  g_dir = mkdtemp(tmpl);
  for (const char* d : {"Model", "Model/Serv", "lib", "lib/Mont"}) psys::create_dir(psys::join_path(g_dir, d));
  for (int k = 0; k < kKinds; ++k) {
    psys::write_file(element_file(k, true), footprint(k));
    psys::write_file(element_file(k, false), footprint(k));
  }
  std::string list;
  for (int e = 0; e < kElements; ++e) {
    // A grid 40 elements wide: element 41 lands at x = 10000, y = 10000.
    const int x = (e % 40) * 10000, y = (e / 40) * 10000;
    list += *FormatElementListPath(element_file(e % kKinds, false)) + FormatElementListTail(x, y, x + 500, y + 500, "");
  }
  const std::string model = psys::join_path(g_dir, "Model");
  psys::write_file(psys::join_path(model, "Serv/Prizn.dat"), list);
  g_doc.StartFolder = g_dir + "/";
  g_doc.ModelFolder = model;
  g_doc.DrawingPath = psys::join_path(model, "Untitl.i");
  g_doc.ModelRegime = 1;
  g_doc.ModelFilesActive = 1;
  g_doc.PlotDb = vxpl_create_db();
  // The scheme first, then the nets and their segments on top of it.
  RebuildModelView(kViewScheme);
  // The names given to pilmar_podgfile below are relative, so the model folder has to be current
  // before the first net.
  psys::set_current_dir(model);
  for (int j = 0; j < kNets; ++j) {
    float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
    pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params);
    // Net j joins pin 1 of elements 2j + 1 and 2j + 2, so the 100 nets use elements 1 to 200 and
    // share none.
    std::int32_t pairs[4] = {2 * j + 1, 1, 2 * j + 2, 1};
    float coords[4] = {1, 1, 2, 2};
    // Copied before the calls that follow, so that pilmar_zpcepn and pilmar_crtnt get the same
    // value.
    std::int16_t rec = pilmar_IKZC;
    pilmar_zpcepn(pairs, 4, rec);
    pilmar_zpkoor(coords, 4, pilmar_IKZNZ);
    // The segment takes the next entity number, and the net is given the bounds number - 1 and
    // number. Numbers up to 24100 still fit the 16-bit casts below.
    const std::int32_t number = ++g_doc.EntityCount;
    pilmar_crtnt(pairs, 4, static_cast<std::int16_t>(number - 1), static_cast<std::int16_t>(number), rec);
    pilmar_zakrfile(2);
    // The second point lies directly behind the head, giving a polyline of n = 2 room for both.
    // The empty initialiser leaves the coordinates and the fields not set below at zero.
    struct {
      plot_polyline head;
      cpoint second;
    } seg{};
    seg.head.h.pen = 3;
    seg.head.h.mark = 1;
    seg.head.h.grouped = 1;
    seg.head.h.role = 6;
    seg.head.h.owner = 2 * (j + 1);
    seg.head.h.number = number;
    // The four references repeat the pairs array, so the drawn segment and the stored net name the
    // same pins.
    seg.head.h.ref1 = 2 * j + 1;
    seg.head.h.ref2 = 1;
    seg.head.h.ref3 = 2 * j + 2;
    seg.head.h.ref4 = 1;
    seg.head.pl.n = 2;
    vxpl_add_polyline(g_doc.PlotDb, &seg.head);
  }
}

void BM_ReadElementFiles(benchmark::State& state) {
  std::vector<ElementListLine> lines;
  ReadElementList(lines);
  for (auto _ : state) {
    list_db* db = vxpl_create_db();
    g_doc.EntityCount = 0;
    g_ed.PlacingState = 1;
    for (int e = 0; e < kElements; ++e) {
      // The point is set before each read, while PlacingState is 1, so each file is read with its
      // own element's position.
      g_ed.CurrentPoint = {lines[e].boardX, lines[e].boardY};
      std::FILE* f = psys::open_file(element_file(e % kKinds, true), "rb");
      ReadDrawingFile(f, nullptr, db, kReadPlain);
      std::fclose(f);
    }
    // Cleared so that the board rebuild, which runs next, does not start in the placing state.
    g_ed.PlacingState = 0;
    if (g_doc.EntityCount != kElements * 24) state.SkipWithError("the files were not read whole");
    vxpl_destroy_db(db);
  }
}

void BM_BoardRebuild(benchmark::State& state) {
  for (auto _ : state) {
    // From the second iteration on the view being rebuilt is already the board. The total includes
    // the nets, so losing them in any pass would show here.
    if (RebuildModelView(kViewBoard) != RebuildResult::kRebuilt || g_doc.EntityCount != kElements * 24 + kNets)
      state.SkipWithError("the board was not rebuilt whole");
  }
}

BENCHMARK(BM_ReadElementFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRebuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // Installed before make_model, which already runs a rebuild. The view need not end in a zero
  // byte, hence the explicit length.
  SetCoreMessageHandler([](std::string_view t) { std::fprintf(stderr, "%.*s\n", static_cast<int>(t.size()), t.data()); });
  make_model();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::system(("rm -rf '" + g_dir + "'").c_str());
  return 0;
}
