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

// Handing the items over one by one gives the items feed gives, whatever the
// records' cuts: items within one record, over several, empty records, and
// leading points that grow beyond the bound a damaged file may not pass.
TEST(RecordsDrawingItems, ItemsHandedOverAreThoseFeedGives) {
  using E = rec::DrawingEntry;
  auto point = [](std::uint32_t k) { return E{k, k + 1}; };
  const E attr{0x3F800000u, 0x01000001u};
  auto end = [](std::uint32_t w) { return E{rec::kDrawingEndMark, w}; };
  struct Case {
    const char* name;
    std::vector<std::vector<E>> records;
  };
  std::vector<Case> cases;
  { // items of 1 to 40 points in records of 17 entries
    std::vector<E> all;
    for (std::uint32_t i = 0; i < 300; ++i) {
      for (std::uint32_t k = 0; k <= i % 40; ++k) all.push_back(point(1000 * i + k));
      all.push_back(attr);
      all.push_back(end(i));
    }
    Case c{"cut every 17 entries", {}};
    for (std::size_t at = 0; at < all.size(); at += 17)
      c.records.emplace_back(all.begin() + at, all.begin() + std::min(all.size(), at + 17));
    c.records.insert(c.records.begin() + 5, std::vector<E>{});
    cases.push_back(c);
  }
  { // a polyline of 1200 points over three records, between two small items
    std::vector<E> a{point(1), attr, end(1)}, b, d;
    for (std::uint32_t k = 0; k < 500; ++k) a.push_back(point(k));
    for (std::uint32_t k = 0; k < 500; ++k) b.push_back(point(500 + k));
    for (std::uint32_t k = 0; k < 200; ++k) d.push_back(point(1000 + k));
    d.push_back(attr);
    d.push_back(end(2));
    d.push_back(point(7));
    d.push_back(attr);
    d.push_back(end(3));
    cases.push_back({"an item over three records", {a, b, d}});
  }
  { // leading points beyond the bound are dropped, the item after them kept
    Case c{"beyond the bound", {}};
    std::vector<E> record(512, point(5));
    for (int r = 0; r < 2049; ++r) c.records.push_back(record);
    c.records.push_back({point(9), attr, end(4)});
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec::DrawingItemSplitter fed, each;
    std::vector<rec::DrawingItemSplitter::Item> want, got;
    for (const auto& record : c.records) {
      fed.feed(record, want);
      EXPECT_TRUE(each.each(record, [&](const E* item, std::size_t n) {
        got.emplace_back(item, item + n);
        return true;
      }));
      EXPECT_EQ(each.pending(), fed.pending());
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), want[i].size()) << "item " << i;
      for (std::size_t k = 0; k < got[i].size(); ++k)
        ASSERT_TRUE(got[i][k].x == want[i][k].x && got[i][k].y == want[i][k].y) << "item " << i << ", " << k;
    }
  }
  // Stopping hands over nothing more.
  rec::DrawingItemSplitter s;
  int seen = 0;
  EXPECT_FALSE(s.each({point(1), attr, end(1), point(2), attr, end(2)}, [&](const E*, std::size_t) {
    ++seen;
    return false;
  }));
  EXPECT_EQ(seen, 1);
}

} // namespace
