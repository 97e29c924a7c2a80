// Segmented record files: framing, lead and end bytes, record sizes.
#include "companions/common/record_files.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// Writes the input to disk as one segmented file and reads it twice, first as whole records, then
// as eight-byte heads. The seeds come from SegmentedWriter, including a file with no records and
// one with an empty record.
constexpr const char* kFile = "records.seg";

} // namespace

std::vector<std::string> FuzzSeeds() {
  fuzz::WorkDir();
  std::vector<std::string> seeds;
  const std::vector<std::vector<std::string>> files = {
      {},
      {"a"},
      {std::string(127, 'x'), std::string(128, 'y'), std::string(300, 'z')},
      {std::string(1000, '\x81'), "", std::string(2, '\xFF')},
  };
  for (const auto& records : files) {
    rec::SegmentedWriter w;
    if (w.open(kFile) != rec::kOk) continue;
    for (const auto& r : records) w.write_record(r);
    if (w.close() == rec::kOk) seeds.push_back(fuzz::ReadAll(kFile));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WorkDir();
  fuzz::PutFiles({{kFile, std::string(reinterpret_cast<const char*>(data), size)}}, {kFile});
  {
    rec::SegmentedReader r;
    // Caps a record at 1,048,576 bytes for this pass; the second reader keeps its default.
    r.set_max_record(1 << 20);
    if (r.open(kFile) == rec::kOk) {
      std::string bytes;
      for (int i = 0; i < 100000 && r.read_record(bytes) == rec::kOk; ++i) {
      }
      r.close();
    }
  }
  rec::SegmentedReader r;
  if (r.open(kFile) == rec::kOk) {
    unsigned char head[8];
    for (int i = 0; i < 100000; ++i) {
      const int rc = r.read(head, sizeof head);
      // A record shorter than eight bytes does not end the pass; any other failure does, and the
      // counter bounds the loop.
      if (rc != rec::kOk && rc != rec::kRecordTooShort) break;
    }
    r.close();
  }
  return 0;
}
