// A model drawing of 50,000 entities: 2,000 elements of 24 objects each
// (outline polylines, a marker and contacts) and 200 nets whose connection
// segments follow them. Reading it in the model mode must stay within 3x
// of reading it plainly; both are measured here in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "companions/common/drawing_records.h"
#include "companions/common/record_files.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/ElementRecords.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

// Writes a synthetic drawing and its companion files into a temporary folder, then times
// ReadDrawingFile on it under two flags. make_model runs once before the timing, leaving the
// folder in g_dir and the paths in g_doc; read_once opens the drawing from there on every
// iteration. The sizes hang together: 2000 * 24 objects leave 2000 segments of the 50000, which is
// 10 per net, and read_once checks for the same total.
constexpr int kElements = 2000, kPerElement = 24, kNets = 200, kSegments = 50000 - kElements * kPerElement;

std::string g_dir;

void put_entry(std::string& data, float x, float y) {
  rec::put_f32(data, x);
  rec::put_f32(data, y);
}
void put_attr(std::string& data, float kind, int pen, int lt) {
  rec::put_f32(data, kind);
  // The pen sits in the low byte and lt in the byte above it: pen 1 with lt 1 gives 0x01000101,
  // pen 1 with lt 0 gives 0x01000001. The 16-bit cast keeps both clear of the top byte.
  rec::put_u32(data, static_cast<std::uint16_t>(lt * 256 + pen) | 0x01000000u);
}
void put_end(std::string& data) {
  rec::put_u32(data, rec::kDrawingEndMark);
  rec::put_f32(data, 0.25f);
}

void make_model() {
  char tmpl[] = "/tmp/orv_reader_bench_XXXXXX";
  g_dir = mkdtemp(tmpl);
  psys::create_dir(psys::join_path(g_dir, "Serv"));
  // Items of up to 4 entries, a record pair per 120 entries as the writer's buffers would hold them.
  std::string file = "\x4B", data;
  int entries = 0;
  auto flush = [&] {
    std::string count;
    rec::put_i16(count, static_cast<std::int16_t>(entries));
    file += rec::frame_record(count.data(), 2) + rec::frame_record(data.data(), data.size());
    data.clear();
    entries = 0;
  };
  // n must equal the float pairs that body writes, since the count record is built from it: one
  // point, attribute and end make 3, two points make 4. The flush comes before body, so an item is
  // never split between two record pairs.
  auto item = [&](auto&& body, int n) {
    if (entries + n > 500) flush();
    body();
    entries += n;
  };
  for (int e = 0; e < kElements; ++e) {
    float x = static_cast<float>(e % 50) * 10.0f, y = static_cast<float>(e / 50) * 10.0f;
    item([&] { put_entry(data, x, y); put_attr(data, 77, 1, 1); put_end(data); }, 3);
    for (int c = 1; c < 8; ++c)
      item([&] { put_entry(data, x + c, y); put_attr(data, 100, 1, 1); put_end(data); }, 3);
    // Objects 8 to 23 are 16 two-point lines; with the marker and contacts 1 to 7 they make up the
    // 24 of an element.
    for (int p = 8; p < kPerElement; ++p)
      item([&] { put_entry(data, x, y + p * 0.1f); put_entry(data, x + 5, y + p * 0.1f); put_attr(data, 0, 1, 0); put_end(data); }, 4);
  }
  for (int s = 0; s < kSegments; ++s)
    item([&] { put_entry(data, 1, 1); put_entry(data, 2, 2); put_attr(data, 0, 1, 0); put_end(data); }, 4);
  flush();
  file += '\x82';
  psys::write_file(psys::join_path(g_dir, "Untitl.i"), file);

  std::string zapis = FormatZapisHeader(kElements + 1);
  // Neighbouring records share a bound: element 0 gets 0 and 24, element 1 gets 24 and 48.
  for (int e = 0; e < kElements; ++e) zapis += FormatZapisRecord({e * kPerElement, (e + 1) * kPerElement, 99999.0});
  psys::write_file(psys::join_path(g_dir, "Serv/Zapis.ink"), zapis);

  // Each net joins elements j and j + 1 with kSegments / kNets segments of
  // as many pins plus one.
  const int perNet = kSegments / kNets;
  // Records are 240 bytes. Record 0 holds the record count, 401; net j has its word count in
  // record 2j - 1 and the words themselves in record 2j. With 11 pins that is 11 + 4 = 15 words.
  std::string index(240 * (2 * kNets + 1), '\0'), list;
  auto word = [&](size_t at, int v) {
    index[at] = static_cast<char>(v & 0xFF);
    index[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  word(0, 2 * kNets + 1);
  list = std::string(80, ' ') + "\r\n";
  int first = kElements * kPerElement;
  for (int j = 1; j <= kNets; ++j) {
    const int pins = perNet + 1;
    word(240 * (2 * j - 1), pins + 4);
    size_t at = 240 * (2 * j);
    for (int p = 0; p < pins; ++p) word(at + 2 * p, j + (p % 2));
    const int listRecord = static_cast<int>(list.size() / 82) + 1, listCount = (pins + 7) / 8;
    word(at + 2 * pins, first);
    word(at + 2 * pins + 2, first + perNet);
    word(at + 2 * pins + 4, listRecord);
    word(at + 2 * pins + 6, listCount);
    first += perNet;
    for (int r = 0; r < listCount; ++r) {
      std::string rec = r == 0 ? "CEP " : "    ";
      for (int p = r * 8; p < std::min(pins, r * 8 + 8); ++p) {
        char e[16];
        // Nine characters per pin, so eight pins, the four-character prefix and the terminator
        // take 77 of the 80 columns. Contact numbers cycle through 1 to 7, the contacts each
        // element has.
        std::snprintf(e, sizeof e, "%05d,%02d,", j + (p % 2), 1 + p % 7);
        rec += e;
      }
      rec += r + 1 == listCount ? ";" : ":";
      rec.resize(80, ' ');
      list += rec + "\r\n";
    }
  }
  psys::write_file(psys::join_path(g_dir, "Serv/Nvesk.ink"), index);
  psys::write_file(psys::join_path(g_dir, "Serv/Shcepn.g"), list);
  psys::write_file(psys::join_path(g_dir, "Veskd8.dat"), "");
  g_doc.ModelFolder = g_dir;
  g_doc.DrawingPath = psys::join_path(g_dir, "Untitl.i");
}

void read_once(benchmark::State& state, std::int32_t flag) {
  for (auto _ : state) {
    list_db* db = vxpl_create_db();
    // The count is global and must restart here, or the check for 50000 would fail from the second
    // iteration on.
    g_doc.EntityCount = 0;
    std::FILE* f = psys::open_file(psys::join_path(g_dir, "Untitl.i"), "rb");
    int rc = ReadDrawingFile(f, nullptr, db, flag);
    std::fclose(f);
    if (rc != kDrawingRead || g_doc.EntityCount != 50000) state.SkipWithError("the drawing was not read whole");
    vxpl_destroy_db(db);
  }
}

void BM_ReadPlain(benchmark::State& state) { read_once(state, kReadPlain); }
void BM_ReadModel(benchmark::State& state) { read_once(state, kReadModel); }
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  make_model();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The folder goes only after the last run, because every iteration reopens the drawing in it.
  std::system(("rm -rf '" + g_dir + "'").c_str());
  return 0;
}
