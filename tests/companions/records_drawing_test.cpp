#include "companions/common/drawing_records.h"
#include "records_test_util.h"

using namespace rectest;

namespace {

std::string framed(const std::string& record) { return rec::frame_record(record.data(), record.size()); }

std::string count_record(std::int16_t n) {
  std::string s;
  rec::put_i16(s, n);
  return s;
}

std::string pair_bytes(std::uint32_t x, std::uint32_t y) {
  std::string s;
  rec::put_u32(s, x);
  rec::put_u32(s, y);
  return s;
}

class RecordsDrawing : public TempDirTest {};

TEST_F(RecordsDrawing, PairRecordsMustMatchTheirCounts) {
  const std::string one = pair_bytes(1, 2);
  struct Case {
    const char* what;
    std::string body; // between the lead and the end byte
    std::vector<int> results;
    std::vector<std::uint32_t> xs = {};
  } cases[] = {
      {"empty drawing", "", {rec::kEndOfData}},
      {"one empty pair", framed(count_record(0)) + framed(""), {rec::kOk, rec::kEndOfData}},
      {"negative count reads as empty", framed(count_record(-3)) + framed(""), {rec::kOk, rec::kEndOfData}},
      {"count larger than the pairs", framed(count_record(2)) + framed(one), {rec::kRecordTooShort}},
      {"surplus bytes are skipped, the next pair follows in step",
       framed(count_record(1)) + framed(one + pair_bytes(3, 4) + "xyz") + framed(count_record(1)) + framed(pair_bytes(5, 6)),
       {rec::kOk, rec::kOk, rec::kEndOfData},
       {1, 5}},
      {"count without its pairs", framed(count_record(1)), {rec::kEndOfFile}},
  };
  for (const Case& c : cases) {
    spit(path("d.i"), "\x4B" + c.body + "\x82");
    rec::DrawingRecordReader r;
    ASSERT_EQ(r.open("d.i"), rec::kOk);
    std::vector<rec::DrawingEntry> entries;
    std::vector<std::uint32_t> xs; // X of every entry read, in order
    for (int want : c.results) {
      EXPECT_EQ(r.next(entries), want) << c.what;
      for (const auto& e : entries) xs.push_back(e.x);
    }
    EXPECT_EQ(xs, c.xs) << c.what;
  }
}

TEST(RecordsDrawingItems, ItemsContinueOverRecords) {
  using E = rec::DrawingEntry;
  const E end{rec::kDrawingEndMark, 0}, attr{0x3F800000u, 0x01000001u}, p{0, 0};
  rec::DrawingItemSplitter s;
  std::vector<rec::DrawingItemSplitter::Item> items;
  s.feed({p, p, attr, end, p, p, p}, items); // one item, then three leading points
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(s.pending(), 3u);
  s.feed({}, items);                      // an empty record in between changes nothing
  s.feed({p, attr, end, p, attr, end}, items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].size(), 6u);         // 4 points and the two closing pairs
  EXPECT_EQ(items[2].size(), 3u);
  EXPECT_EQ(s.pending(), 0u);
}

} // namespace
