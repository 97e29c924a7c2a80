// Drawing records (.i, .b, .I): pair records cut into items.
#include "companions/common/drawing_records.h"
#include "companions/stebbon/stebbon.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

constexpr const char* kFile = "drawing.i";

} // namespace

// Drawings written by the drawing-file library, as the editor writes them:
// a segment, a closed polyline, a circle and a polyline longer than one record.
std::vector<std::string> FuzzSeeds() {
  fuzz::WorkDir();
  std::vector<std::string> seeds;
  for (int variant = 0; variant < 3; ++variant) {
    if (stebbon_naqpr(kFile) != 0) continue;
    const float sx[2] = {0, 10}, sy[2] = {0, 5};
    stebbon_perev(sx, sy, 2, 0, 1, 0, 0.25f);
    const float px[4] = {1, 2, 3, 1}, py[4] = {1, 4, 1, 1};
    stebbon_perev(px, py, 4, 0, 11, 2, 0.0f);
    const float cx[3] = {5, 0, 20}, cy[3] = {0, 5, 30};
    stebbon_perev(cx, cy, 3, 1, 3, 0, 0.1f);
    if (variant > 0) {
      const int n = variant == 1 ? 250 : 620;
      std::vector<float> x(n), y(n);
      for (int i = 0; i < n; ++i) x[i] = float(i), y[i] = float(i % 7);
      for (int done = 0; done < n; done += 100)
        stebbon_perev(&x[done], &y[done], static_cast<std::int16_t>(n - done), 0, 2, 1, 0.5f);
    }
    if ((variant == 2 ? stebbon_konblk() : stebbon_crinpf()) == 0) seeds.push_back(fuzz::ReadAll(kFile));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WorkDir();
  fuzz::PutFiles({{kFile, std::string(reinterpret_cast<const char*>(data), size)}}, {kFile});
  rec::DrawingRecordReader reader;
  if (reader.open(kFile) != rec::kOk) return 0;
  rec::DrawingItemSplitter splitter;
  std::vector<rec::DrawingEntry> entries;
  std::vector<rec::DrawingItemSplitter::Item> items;
  for (int i = 0; i < 100000 && reader.next(entries) == rec::kOk; ++i) {
    splitter.feed(entries, items);
    if (items.size() > 100000) items.clear();
  }
  reader.close();
  return 0;
}
