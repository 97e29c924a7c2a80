/*
 * Drives the drawing writer through its calls and checks the bytes or the items that end up on
 * disk. A drawing is opened with stebbon_naqpr, filled by stebbon_perev and finished by either
 * stebbon_crinpf or stebbon_konblk, which divide the same items into records differently. The
 * writer keeps the open drawing between calls, so the order of calls matters and one drawing is
 * open at a time. For reading back, read_pairs collects the record pairs and read_items joins them
 * into items, since one item may span several records.
 */
#include "companions/common/drawing_records.h"
#include "companions/stebbon/stebbon.h"
#include "tests/companions/records_test_util.h"
#include "tests/support/file_size_limit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace rectest;

namespace {

using Entry = rec::DrawingEntry;
using PairRecord = std::vector<Entry>;

// Reads until the reader returns something other than kOk. That code must be kEndOfData, so a
// damaged file fails the test instead of passing as a shorter drawing. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::vector<PairRecord> read_pairs(const std::string& name) {
  std::vector<PairRecord> pairs;
  rec::DrawingRecordReader r;
  EXPECT_EQ(r.open(name), rec::kOk);
  PairRecord p;
  int rc;
  while ((rc = r.next(p)) == rec::kOk) pairs.push_back(p);
  EXPECT_EQ(rc, rec::kEndOfData);
  return pairs;
}

// One item as read back: its points, then what its two closing entries hold.
struct Item {
  std::vector<std::pair<float, float>> points;
  float kind = 0;
  std::uint32_t attr = 0;
  float width = 0;
};

// Items of a drawing, joined across records as the splitter does.
std::vector<Item> read_items(const std::vector<PairRecord>& pairs) {
  // One splitter takes all the records in turn, so an item begun in one record can be closed in a
  // later one.
  rec::DrawingItemSplitter splitter;
  std::vector<rec::DrawingItemSplitter::Item> raw;
  for (const PairRecord& p : pairs) splitter.feed(p, raw);
  EXPECT_EQ(splitter.pending(), 0u) << "entries after the last end pair";
  std::vector<Item> items;
  for (const auto& entries : raw) {
    Item it;
    // The last two entries are the end pairs, not points: an item of 152 entries has 150 points.
    // The first end pair holds kind and attribute, the second has the width in y.
    for (std::size_t i = 0; i + 2 < entries.size(); ++i)
      it.points.push_back({rec::get_f32(&entries[i].x), rec::get_f32(&entries[i].y)});
    it.kind = rec::get_f32(&entries[entries.size() - 2].x);
    it.attr = entries[entries.size() - 2].y;
    it.width = rec::get_f32(&entries.back().y);
    items.push_back(it);
  }
  return items;
}

std::vector<std::size_t> sizes(const std::vector<PairRecord>& pairs) {
  std::vector<std::size_t> s;
  for (const PairRecord& p : pairs) s.push_back(p.size());
  return s;
}

// Hands over an item of `n` points in chunks of 100, as the editor does.
void write_item(int n, std::int16_t kind, std::int16_t pen, float first_x = 0) {
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = first_x + static_cast<float>(i);
    y[i] = static_cast<float>(-i);
  }
  // The count passed is that of all points still to come, not the size of the chunk: 150 points
  // give one call with 150 and one with 50. A failed ASSERT here leaves only write_item, and the
  // calling test goes on.
  for (int done = 0; done < n; done += 100)
    ASSERT_EQ(stebbon_perev(&x[done], &y[done], static_cast<std::int16_t>(n - done), kind, pen, 1, 0.5f), 0);
}

class Stebbon : public TempDirTest {};

TEST_F(Stebbon, EmptyDrawingIsOneEmptyRecordPair) {
  ASSERT_EQ(stebbon_naqpr("empty.i"), 0);
  EXPECT_EQ(stebbon_MMM, 5);
  // The counters are read before the finish, so these are the values that opening a drawing sets.
  EXPECT_EQ(stebbon_kkk.current, 1);
  EXPECT_EQ(stebbon_kkk.highest, 0);
  EXPECT_EQ(stebbon_kkk.count, 0);
  ASSERT_EQ(stebbon_crinpf(), 0);
  EXPECT_EQ(hex(slurp(path("empty.i"))), "4B 02 00 00 02 00 00 82");
}

TEST_F(Stebbon, SegmentItemBytesWithAttributeAndEndPairs) {
  ASSERT_EQ(stebbon_naqpr("seg.i"), 0);
  const float x[] = {1.0f, 2.5f}, y[] = {-3.0f, 4.0f};
  ASSERT_EQ(stebbon_perev(x, y, 2, 1, 3, 2, 0.25f), 0);
  ASSERT_EQ(stebbon_crinpf(), 0);
  // Two points and two end pairs make 4 entries of 8 bytes. The expected file therefore has the
  // count 04 00 in front and the length 0x20 (32) on both sides of the data.
  std::string pair;
  for (int i = 0; i < 2; ++i) {
    rec::put_f32(pair, x[i]);
    rec::put_f32(pair, y[i]);
  }
  rec::put_f32(pair, 1.0f);                  // kind 1
  pair += bytes({0x03, 0x02, 0x00, 0x01});   // pen 3, line type 2, 0, 1
  pair += bytes({0x80, 0x4F, 0xC3, 0x47});   // 99999.0
  rec::put_f32(pair, 0.25f);                 // width
  EXPECT_EQ(hex(slurp(path("seg.i"))), hex(bytes({0x4B, 0x02, 0x04, 0x00, 0x02, 0x20}) + pair + bytes({0x20, 0x82})));
}

TEST_F(Stebbon, SixteenEntriesFillExactlyOneFullSegment) {
  ASSERT_EQ(stebbon_naqpr("full.i"), 0);
  // 14 points and 2 end pairs are 16 entries, 128 bytes of data. With a length byte 0x80 on each
  // side that makes 130, standing between 5 leading bytes and 1 final byte, so the length bytes
  // are at 5 and 5 + 129 = 134.
  write_item(14, 0, 0);
  ASSERT_EQ(stebbon_crinpf(), 0);
  const std::string data = slurp(path("full.i"));
  ASSERT_EQ(data.size(), 1u + 4 + 130 + 1);
  EXPECT_EQ(static_cast<unsigned char>(data[5]), 0x80);
  EXPECT_EQ(static_cast<unsigned char>(data[134]), 0x80);
}

TEST_F(Stebbon, TwoHundredSegmentsFillTwoBuffersOrTwoHundredPairs) {
  for (bool bloc : {false, true}) {
    ASSERT_EQ(stebbon_naqpr("many.i"), 0);
    // Each segment is 2 points and 2 end pairs, so 200 of them are 800 entries. The crinpf form
    // packs 508 / 4 = 127 whole segments into the first record pair and leaves 292 entries for the
    // second; konblk gives each segment a pair of its own.
    for (int i = 0; i < 200; ++i) write_item(2, 0, 1, static_cast<float>(i));
    ASSERT_EQ(bloc ? stebbon_konblk() : stebbon_crinpf(), 0);
    auto pairs = read_pairs("many.i");
    if (bloc)
      EXPECT_EQ(sizes(pairs), std::vector<std::size_t>(200, 4));
    else
      EXPECT_EQ(sizes(pairs), (std::vector<std::size_t>{508, 292}));
    auto items = read_items(pairs);
    ASSERT_EQ(items.size(), 200u);
    // Items 0 to 126 fill the first buffer, so item 127 is the first one after the border.
    EXPECT_EQ(items[127].points[0].first, 127.0f);
    EXPECT_EQ(items[128].points[0].first, 128.0f);
  }
}

TEST_F(Stebbon, ItemsOfMoreThanOneHundredPoints) {
  // 150 points in chunks of 100 and 50: one item of 152 entries, closed pen 13.
  ASSERT_EQ(stebbon_naqpr("p150.i"), 0);
  write_item(150, 0, 13);
  ASSERT_EQ(stebbon_crinpf(), 0);
  auto pairs = read_pairs("p150.i");
  EXPECT_EQ(sizes(pairs), std::vector<std::size_t>{152});
  auto items = read_items(pairs);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].points.size(), 150u);
  // The attribute is read as one little-endian number: pen 13 (0x0D) is the lowest byte, then line
  // type 1, 0 and 1.
  EXPECT_EQ(items[0].attr, 0x0100010Du);
}

TEST_F(Stebbon, PolylineOfSixHundredPointsKeepsEveryPoint) {
  for (bool bloc : {false, true}) {
    ASSERT_EQ(stebbon_naqpr("p600.b"), 0);
    write_item(2, 0, 1, -5);
    // 600 points and 2 end pairs are 602 entries, written as 100 + 502. With crinpf the 4 entries
    // of the last segment join the second part, which makes 506.
    write_item(600, 0, 11);
    write_item(2, 0, 1, -7);
    ASSERT_EQ(bloc ? stebbon_konblk() : stebbon_crinpf(), 0);
    auto pairs = read_pairs("p600.b");
    if (bloc) // segment, the first 100 points on their own, the rest with the closing pairs, segment
      EXPECT_EQ(sizes(pairs), (std::vector<std::size_t>{4, 100, 502, 4}));
    else // the buffer holding the first segment, 100 points, the other 500 and the last segment
      EXPECT_EQ(sizes(pairs), (std::vector<std::size_t>{4, 100, 506}));
    auto items = read_items(pairs);
    ASSERT_EQ(items.size(), 3u) << (bloc ? "konblk" : "crinpf");
    ASSERT_EQ(items[1].points.size(), 600u);
    // Checking each x in order catches a point lost or doubled where chunks or records meet.
    for (int i = 0; i < 600; ++i) ASSERT_EQ(items[1].points[i].first, static_cast<float>(i)) << i;
    EXPECT_EQ(items[2].points[0].first, -7.0f);
  }
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  // The directory iterator gives names in no fixed order, so they are sorted before being
  // compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Stebbon, SpillsLeaveNoScratchFileBehind) {
  ASSERT_EQ(stebbon_naqpr("big.i"), 0);
  // 50 items of 302 entries are 15100 entries, about 120 KB of data. The check on highest, which
  // is 0 after opening, makes sure that the drawing really spread over many records.
  for (int i = 0; i < 50; ++i) write_item(300, 0, 1);
  EXPECT_GT(stebbon_kkk.highest, 20);
  // While the drawing is open the folder holds at most its new version
  // under a passing name; afterwards only the drawing.
  EXPECT_LE(names_in(dir_).size(), 1u);
  ASSERT_EQ(stebbon_crinpf(), 0);
  // Far larger than the writer's output buffer: every point comes back.
  auto items = read_items(read_pairs("big.i"));
  ASSERT_EQ(items.size(), 50u);
  for (const Item& it : items) {
    ASSERT_EQ(it.points.size(), 300u);
    // Whole numbers this small are exact in a float, so the points can be compared for equality.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(it.points[i], std::make_pair(float(i), float(-i))) << i;
  }
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"big.i"});
}

// The old drawing stays whole until the new one is complete, and after any
// failure: a drawing left unfinished, or a write refused by the system (a
// file size limit stands in for a full disk).
TEST_F(Stebbon, OldDrawingSurvivesUntilTheNewOneIsComplete) {
  ASSERT_EQ(stebbon_naqpr("d.i"), 0);
  write_item(3, 0, 1);
  ASSERT_EQ(stebbon_crinpf(), 0);
  const std::string old = slurp(path("d.i"));
  // 3 points and 2 end pairs are 40 bytes; with the 8 bytes around them the file has 48.
  ASSERT_EQ(old.size(), 48u);

  ASSERT_EQ(stebbon_naqpr("D.I"), 0); // the same drawing, named in other letters
  // These items need 40 * 302 * 8 = 96640 bytes, far above the limit of 20000 set below, so the
  // finish cannot succeed.
  for (int i = 0; i < 40; ++i) write_item(300, 0, 2);
  EXPECT_EQ(slurp(path("d.i")), old) << "cut before the new drawing was complete";

  int rc = 0;
  {
    // The limit holds for the whole process, so it lives only in this block and is lifted before
    // the results are checked and the next drawing is written.
    FileSizeLimit full(20000);
    ASSERT_TRUE(full.ok());
    rc = stebbon_crinpf();
  }
  EXPECT_EQ(rc, rec::kWriteFailed);
  EXPECT_EQ(slurp(path("d.i")), old);
  // The incomplete new version must be gone as well, not only the old drawing kept.
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"d.i"});

  // The next complete write replaces it.
  ASSERT_EQ(stebbon_naqpr("d.i"), 0);
  ASSERT_EQ(stebbon_crinpf(), 0);
  EXPECT_EQ(hex(slurp(path("d.i"))), "4B 02 00 00 02 00 00 82");
}

// What the replaced drawing was stays: its permissions, and a link to it.
TEST_F(Stebbon, ReplacedDrawingKeepsItsModeAndLinks) {
  spit(path("real.i"), "old");
  // 0640 differs from the 0644 a new file would get under the mask 022, so a mode that was not
  // carried over shows.
  ASSERT_EQ(chmod(path("real.i").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.i", path("link.i").c_str()), 0);
  ASSERT_EQ(stebbon_naqpr("link.i"), 0);
  ASSERT_EQ(stebbon_crinpf(), 0);
  // Renaming a new file over the link itself would turn it into a plain file; the new bytes have
  // to arrive in the file it points to.
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.i")));
  EXPECT_EQ(hex(slurp(path("real.i"))), "4B 02 00 00 02 00 00 82");
  struct stat st {};
  ASSERT_EQ(stat(path("real.i").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"link.i", "real.i"}));

  // A new drawing gets the usual mode of a new file.
  const mode_t mask = umask(022);
  ASSERT_EQ(stebbon_naqpr("new.i"), 0);
  ASSERT_EQ(stebbon_crinpf(), 0);
  umask(mask);
  ASSERT_EQ(stat(path("new.i").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  // A folder of the drawing's name is refused and left alone.
  std::filesystem::create_directory(path("dir.i"));
  EXPECT_NE(stebbon_naqpr("dir.i"), 0);
  EXPECT_NE(stebbon_crinpf(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(path("dir.i")));
}

TEST_F(Stebbon, FailedOpenIsReportedByEveryLaterCall) {
  const float x[] = {1}, y[] = {2};
  const std::string too_long(300, 'a');
  // One name lies in a folder that does not exist, the other is longer than the 255 bytes a file
  // name may have. The failure stays with the writer until the next stebbon_naqpr.
  for (const std::string& name : {std::string("no_such_folder/d.i"), too_long}) {
    EXPECT_NE(stebbon_naqpr(name.c_str()), 0) << name;
    EXPECT_NE(stebbon_perev(x, y, 1, 0, 1, 1, 0), 0);
    EXPECT_NE(stebbon_crinpf(), 0);
    EXPECT_NE(stebbon_konblk(), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  // The next drawing is written normally.
  ASSERT_EQ(stebbon_naqpr("ok.i"), 0);
  ASSERT_EQ(stebbon_crinpf(), 0);
  EXPECT_EQ(hex(slurp(path("ok.i"))), "4B 02 00 00 02 00 00 82");
}

TEST_F(Stebbon, UnfinishedDrawingIsWrittenBeforeTheNextStarts) {
  ASSERT_EQ(stebbon_naqpr("first.i"), 0);
  write_item(3, 0, 1);
  // Opening the second drawing finishes the first, with no stebbon_crinpf in between.
  ASSERT_EQ(stebbon_naqpr("second.i"), 0);
  ASSERT_EQ(stebbon_crinpf(), 0);
  auto items = read_items(read_pairs("first.i"));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].points.size(), 3u);
  EXPECT_EQ(hex(slurp(path("second.i"))), "4B 02 00 00 02 00 00 82");
}

TEST_F(Stebbon, FullDiskIsReportedByTheFinish) {
  // Writes to this device fail as on a full disk. The perev calls inside write_item must still
  // return 0; the error comes out at the finish.
  ASSERT_EQ(stebbon_naqpr("/dev/full"), 0);
  write_item(400, 0, 1);
  EXPECT_EQ(stebbon_crinpf(), rec::kWriteFailed);
}

// The numbers have a gap, as 6 is not used, so the entry at index 5 has number 7 and an index
// cannot be worked out from a number. The two variables are listed with a leading underscore, the
// functions without one.
TEST(StebbonExports, TableListsEveryExportByNumber) {
  struct Want {
    std::int32_t number;
    const char* name;
    void* address;
  } want[] = {
      {1, "_MMM", &stebbon_MMM},
      {2, "_kkk", &stebbon_kkk},
      {3, "crinpf", reinterpret_cast<void*>(&stebbon_crinpf)},
      {4, "konblk", reinterpret_cast<void*>(&stebbon_konblk)},
      {5, "naqpr", reinterpret_cast<void*>(&stebbon_naqpr)},
      {7, "perev", reinterpret_cast<void*>(&stebbon_perev)},
  };
  ASSERT_EQ(stebbon_export_count, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(stebbon_exports[i].number, want[i].number);
    EXPECT_STREQ(stebbon_exports[i].name, want[i].name);
    EXPECT_EQ(stebbon_exports[i].address, want[i].address) << want[i].name;
  }
}

} // namespace
