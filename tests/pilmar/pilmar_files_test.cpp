/*
 * Drives the cycle that adds a net and compares the three files it maintains byte for byte: an
 * index of 240-byte binary records, and a net list and a task file of 80-column text records
 * ending in CR LF. A cycle opens the files with podgfile, writes the net through zpcepn, zpkoor
 * and crtnt, and ends with zakrfile, which puts the earlier contents back if a step failed. The
 * calls share state inside the library, so their order matters. Other tests cover block
 * boundaries, refused nets, failed opens and a full disk.
 */
#include "companions/common/record_files.h"
#include "companions/pilmar/pilmar.h"
#include "tests/companions/records_test_util.h"

#include <csignal>
#include <vector>

#include <sys/resource.h>

using namespace rectest;

namespace {

const char* kIndex = "Serv\\Nvesk.ink";
const char* kList = "Serv\\Shcepn.g";

// Takes at most 80 characters: the padding length is an unsigned subtraction and would wrap for a
// longer string. The result is 82 bytes, the record size used in the offsets below.
std::string rec80(const std::string& s) { return s + std::string(80 - s.size(), ' ') + "\r\n"; }

// Builds one index record: the 16-bit words first, then zeros up to the record size. 240 bytes
// hold 120 words; any beyond that would be cut off by the resize.
std::string words(std::initializer_list<int> w, std::size_t record = 240) {
  std::string s;
  for (int v : w) rec::put_i16(s, static_cast<std::int16_t>(v));
  s.resize(record, '\0');
  return s;
}

// The iterator's own descriptor is counted too. It is there on each call, so two results can be
// compared with each other, though neither is the exact number open outside this function.
int open_fds() {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

struct Net {
  std::vector<std::int32_t> pins;  // element, pin, element, pin ...
  std::vector<float> coords;       // x, y per pin
  std::int16_t first = 0, last = 0;
};

// One cycle as the editor runs it for a completed connection.
void write_net(const Net& net, float* params) {
  // A failed assertion here leaves only this helper, not the calling test, which goes on to
  // compare the files. The start records in pilmar_IKZC and pilmar_IKZNZ are read after this call,
  // since opening the files comes before any use of them.
  ASSERT_EQ(pilmar_podgfile(kIndex, kList, 2, params), 0);
  const auto count = static_cast<std::int32_t>(net.pins.size());
  pilmar_zpcepn(net.pins.data(), count, pilmar_IKZC);
  pilmar_zpkoor(net.coords.data(), static_cast<std::int32_t>(net.coords.size()), pilmar_IKZNZ);
  pilmar_crtnt(net.pins.data(), count, net.first, net.last, pilmar_IKZC);
  // The count covers element and pin numbers, two values a pin, so half of it is the number of
  // pins: 18 values for nine pins.
  pilmar_zakrfile(count / 2);
}

// Elements 11 to 19 with pins 1 to 9, at x = 1.5 * i and y = 100 + i. Nine is one more than a
// net-list record holds, so this net needs a second one.
Net nine_pins() {
  Net n;
  for (int i = 1; i <= 9; ++i) {
    n.pins.push_back(10 + i);
    n.pins.push_back(i);
    n.coords.push_back(1.5f * i);
    n.coords.push_back(100.0f + i);
  }
  n.first = 40;
  n.last = 48;
  return n;
}

class Pilmar : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(path("Serv"));
  }
  float params_[8] = {1, 1, 2, 1, 5, 5, 3, 3};
};

TEST_F(Pilmar, NineThenTwoPinNetGiveTheseFiles) {
  write_net(nine_pins(), params_);
  const std::string header1 = "    1.00    1.00    2.00    1.00    5.00    5.00  3.0000  3.0000";
  // The 5 in the header is the record where the end block starts. The count of 19 is 18
  // coordinates plus a closing zero, laid out ten to a record, so records 3 and 4 hold the values
  // and the end block takes records 5 and 6.
  std::string task = rec80(header1 + "       5") + rec80("      19") +
                     rec80("    1.50  101.00    3.00  102.00    4.50  103.00    6.00  104.00    7.50  105.00") +
                     rec80("    9.00  106.00   10.50  107.00   12.00  108.00   13.50  109.00    0.00") +
                     rec80("       1") + rec80(" 9888.00");
  EXPECT_EQ(slurp(path("Veskd8.dat")), task);
  // The header holds the next free record, 4. A colon ends a record whose net goes on in the next
  // one, and a semicolon ends the net.
  const std::string list =
      rec80(":       4") + rec80("CEP 00011,01,00012,02,00013,03,00014,04,00015,05,00016,06,00017,07,00018,08,:") +
      rec80("    00019,09,;");
  EXPECT_EQ(slurp(path("Serv/Shcepn.g")), list);
  // The first record gives the last record number, 3. Each net then has a record with its word
  // count and one with its words: nine elements, first and last, and the start and number of its
  // net-list records, here 2 and 2, so 9 + 2 + 2 = 13.
  std::string index = words({3, 0}) + words({13}) + words({11, 12, 13, 14, 15, 16, 17, 18, 19, 40, 48, 2, 2});
  EXPECT_EQ(slurp(path("Serv/Nvesk.ink")), index);

  // The second net goes over the old end block; the headers point behind it.
  Net two;
  two.pins = {1, 1, 2, 2};
  // 9887.996 rounds to 9888.00 in the two-decimal field, the same text as in the end block. It
  // must still be written as an ordinary coordinate.
  two.coords = {0.25f, 0.5f, 9887.996f, -3.0f};
  two.first = 49;
  two.last = 50;
  float other[8] = {0, 9, 9, 9, 9, 9, 9, 9}; // replaced by the file's parameters
  write_net(two, other);
  EXPECT_EQ(std::vector<float>(other, other + 8), std::vector<float>(params_, params_ + 8));
  // Keeps the header and the first net's three records and drops the two-record end block. The new
  // block takes records 5 and 6, so the header moves on to 7.
  task = task.substr(0, 4 * 82);
  task.replace(0, 82, rec80(header1 + "       7"));
  task += rec80("       5") + rec80("    0.25    0.50 9888.00   -3.00    0.00") + rec80("       1") + rec80(" 9888.00");
  EXPECT_EQ(slurp(path("Veskd8.dat")), task);
  EXPECT_EQ(slurp(path("Serv/Shcepn.g")),
            rec80(":       5") + list.substr(82) + rec80("CEP 00001,01,00002,02,;"));
  index.replace(0, 240, words({5, 0}));
  index += words({6}) + words({1, 2, 49, 50, 4, 1});
  EXPECT_EQ(slurp(path("Serv/Nvesk.ink")), index);
}

TEST_F(Pilmar, NetListRecordsHoldEightEntries) {
  Net eight = nine_pins();
  eight.pins.resize(16);
  eight.coords.resize(16);
  write_net(eight, params_);
  const std::string list = slurp(path("Serv/Shcepn.g"));
  ASSERT_EQ(list.size(), 2u * 82);
  const std::string rec2 = list.substr(82, 80);
  // Four leading columns and eight entries of nine columns fill 76, and the closing mark is the
  // 77th. A net of exactly eight pins therefore ends in this record, without an empty
  // continuation.
  EXPECT_EQ(rec2.find_last_not_of(' '), 76u); // 77 columns
  EXPECT_EQ(rec2[76], ';');
}

TEST_F(Pilmar, CoordinateBlocksEndWithZero) {
  struct Case {
    int values;
    std::vector<std::string> records; // after the count record
  } cases[] = {
      {9, {std::string(8 * 9, ' ') + "    0.00"}},
      {10, {std::string(80, ' '), "    0.00"}},
  };
  for (const Case& c : cases) {
    // The files outlive zakrfile(0), so they are removed to let each case start its block at
    // record 2 again.
    std::filesystem::remove(path("Veskd8.dat"));
    std::filesystem::remove(path("Serv/Nvesk.ink"));
    std::filesystem::remove(path("Serv/Shcepn.g"));
    ASSERT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), 0);
    std::vector<float> zeros(static_cast<std::size_t>(c.values), 0.0f);
    std::int16_t next = pilmar_zpkoor(zeros.data(), c.values, 2);
    // The block starts at record 2 with its count, so the values start at record 3 and the next
    // free record is 3 plus the number of value records: 4 for nine values, 5 for ten.
    EXPECT_EQ(next, 3 + static_cast<int>(c.records.size()));
    pilmar_zakrfile(0);
    const std::string task = slurp(path("Veskd8.dat"));
    rec::FieldReader count(task.substr(82, 8));
    long long n = 0;
    EXPECT_TRUE(count.i(8, n).ok());
    EXPECT_EQ(n, c.values + 1);
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      std::string want = c.records[i];
      for (std::size_t col = 0; col + 8 <= want.size(); col += 8)
        if (want.substr(col, 8) == std::string(8, ' ')) want.replace(col, 8, "    0.00");
      EXPECT_EQ(task.substr(164 + i * 82, 82), rec80(want)) << c.values << " values, record " << i;
    }
  }
}

TEST_F(Pilmar, ClosingWithoutANet) {
  ASSERT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), 0);
  EXPECT_EQ(pilmar_zakrfile(0), 0);
  // zakrfile(0) leaves the files as podgfile left them.
  EXPECT_EQ(slurp(path("Serv/Nvesk.ink")), words({1}));
  EXPECT_EQ(slurp(path("Serv/Shcepn.g")), rec80(":       2"));
  EXPECT_EQ(slurp(path("Veskd8.dat")).size(), 82u);
  // With n >= 1 on an index that holds no net, the three files go.
  ASSERT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), 0);
  EXPECT_EQ(pilmar_zakrfile(1), 0);
  EXPECT_TRUE(std::filesystem::is_empty(path("Serv")));
  EXPECT_FALSE(std::filesystem::exists(path("Veskd8.dat")));
}

TEST_F(Pilmar, IndexGrowsByTwoRecordsANet) {
  Net net;
  net.pins = {1, 1, 2, 1};
  net.coords = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) write_net(net, params_);
  const std::string index = slurp(path("Serv/Nvesk.ink"));
  // One header record and two for each of the four nets: 1 + 2 * 4 = 9. The header's number is
  // read as 32 bits, which is why other tests spell it as two words, the second 0.
  ASSERT_EQ(index.size(), 9u * 240);
  EXPECT_EQ(rec::get_i32(index.data()), 9);
  EXPECT_EQ(rec::get_i16(&index[7 * 240]), 6); // the fourth net's word count in record 8
  EXPECT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), 0);
  EXPECT_EQ(pilmar_NNTR, 9);
  pilmar_zakrfile(0);
}

TEST_F(Pilmar, NetsThatWouldOverflowAreRefusedAndWriteNothing) {
  Net base;
  base.pins = {1, 1, 2, 1};
  base.coords = {0, 0, 1, 1};
  write_net(base, params_);
  const std::string files[] = {"Veskd8.dat", "Serv/Shcepn.g", "Serv/Nvesk.ink"};
  std::vector<std::string> before;
  for (const auto& f : files) before.push_back(slurp(path(f)));

  // Three separate reasons for refusal: 51 pins in one net, a pin number of 100 where the list has
  // two digits, and a negative element number.
  Net many;
  for (int i = 0; i < 51; ++i) {
    many.pins.insert(many.pins.end(), {i + 1, 1});
    many.coords.insert(many.coords.end(), {1, 1});
  }
  Net big_pin = base;
  big_pin.pins[3] = 100;
  Net bad_element = base;
  bad_element.pins[0] = -5;
  for (const Net& net : {many, big_pin, bad_element}) {
    ASSERT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), 0);
    const auto count = static_cast<std::int32_t>(net.pins.size());
    EXPECT_EQ(pilmar_zpcepn(net.pins.data(), count, pilmar_IKZC), -1);
    // The coordinates of the last two nets are the same as those accepted above. They are refused
    // here because zpcepn has already failed in this cycle, and the refusal carries through to
    // zakrfile.
    EXPECT_EQ(pilmar_zpkoor(net.coords.data(), static_cast<std::int32_t>(net.coords.size()), pilmar_IKZNZ), -1);
    EXPECT_NE(pilmar_crtnt(net.pins.data(), count, 1, 2, pilmar_IKZC), 0);
    EXPECT_NE(pilmar_zakrfile(count / 2), 0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(slurp(path(files[i])), before[i]) << files[i];
  }
}

TEST_F(Pilmar, UnreadableIndexIsNotTakenForAnEmptyOne) {
  Net base;
  base.pins = {1, 1, 2, 1};
  base.coords = {0, 0, 1, 1};
  write_net(base, params_);
  ASSERT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), 0);
  // Cut while the cycle is open, so zakrfile meets the damage. With a readable index that holds no
  // net, the same zakrfile(1) deletes all three files; a read error must not lead there, or
  // existing nets would be lost.
  std::filesystem::resize_file(path("Serv/Nvesk.ink"), 1); // record 1 can no longer be read
  EXPECT_NE(pilmar_zakrfile(1), 0);
  EXPECT_TRUE(std::filesystem::exists(path("Veskd8.dat")));
  EXPECT_TRUE(std::filesystem::exists(path("Serv/Shcepn.g")));
  EXPECT_TRUE(std::filesystem::exists(path("Serv/Nvesk.ink")));
}

TEST_F(Pilmar, FailedOpenLeavesNothingOpenOrHalfMade) {
  const int fds = open_fds();
  // The net list's folder does not exist: the index made on the way is removed.
  EXPECT_NE(pilmar_podgfile(kIndex, "NoFolder\\Shcepn.g", 2, params_), 0);
  EXPECT_EQ(open_fds(), fds);
  EXPECT_TRUE(std::filesystem::is_empty(path("Serv")));
  EXPECT_FALSE(std::filesystem::exists(path("Veskd8.dat")));
  // With no cycle open, the later calls have to report failure instead of working on files left
  // from the failed open.
  const std::int32_t pins[] = {1, 1, 2, 2};
  EXPECT_EQ(pilmar_zpcepn(pins, 4, 2), -1);
  EXPECT_NE(pilmar_crtnt(pins, 4, 1, 2, 2), 0);
  EXPECT_NE(pilmar_zakrfile(2), 0);

  // An index that holds nets beside a broken net-list header: reported, nothing changed.
  Net base;
  base.pins = {1, 1, 2, 1};
  base.coords = {0, 0, 1, 1};
  write_net(base, params_);
  spit(path("Serv/Shcepn.g"), rec80("garbage"));
  const std::string task = slurp(path("Veskd8.dat"));
  EXPECT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), rec::kBadField);
  EXPECT_EQ(open_fds(), fds);
  EXPECT_EQ(slurp(path("Veskd8.dat")), task);
  EXPECT_EQ(slurp(path("Serv/Shcepn.g")), rec80("garbage"));
}

// Writes past `bytes` fail as on a full disk while it lives (the file-size
// limit of the process; its signal is ignored so the write reports it).
class DiskFullAt {
public:
  // The signal is ignored before the limit drops, as its default action would end the process.
  // Only the soft limit is lowered, so the destructor can raise it again without privileges.
  explicit DiskFullAt(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  // Undone in reverse order: the limit goes back up before the old signal handler returns.
  ~DiskFullAt() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(Pilmar, FailedCycleLeavesTheThreeFilesAsTheyWere) {
  Net base;
  base.pins = {1, 1, 2, 1};
  base.coords = {0, 0, 1, 1};
  write_net(base, params_);
  write_net(base, params_);
  const std::string files[] = {"Veskd8.dat", "Serv/Shcepn.g", "Serv/Nvesk.ink"};
  std::vector<std::string> before;
  for (const auto& f : files) before.push_back(slurp(path(f)));

  // The task and net list take the new net, then the index cannot grow.
  const Net net = nine_pins();
  const auto count = static_cast<std::int32_t>(net.pins.size());
  ASSERT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), 0);
  EXPECT_GT(pilmar_zpcepn(net.pins.data(), count, pilmar_IKZC), 0);
  EXPECT_GT(pilmar_zpkoor(net.coords.data(), static_cast<std::int32_t>(net.coords.size()), pilmar_IKZNZ), 0);
  {
    // Two nets make an index of 5 * 240 = 1200 bytes, which becomes the limit. The task file grows
    // from 7 to 10 records, 820 bytes, and the net list stays smaller still, so the index is the
    // one that fails.
    DiskFullAt full(before[2].size());
    EXPECT_NE(pilmar_crtnt(net.pins.data(), count, net.first, net.last, pilmar_IKZC), 0);
    ASSERT_NE(slurp(path(files[0])), before[0]); // the net is in the task file
    // Called with the limit still on: the restore has to succeed while the disk counts as full.
    EXPECT_NE(pilmar_zakrfile(count / 2), 0);
  }
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(slurp(path(files[i])), before[i]) << files[i];

  // And the files still take the net once there is room.
  write_net(net, params_);
  EXPECT_GT(slurp(path("Veskd8.dat")).size(), before[0].size());
  EXPECT_EQ(pilmar_podgfile(kIndex, kList, 2, params_), 0);
  // Three nets give 1 + 2 * 3 = 7 records, so the failed cycle left none of its own in the index.
  EXPECT_EQ(pilmar_NNTR, 7);
  pilmar_zakrfile(0);
}

TEST(PilmarExports, TableListsEveryExportByNumber) {
  struct Want {
    std::int32_t number;
    const char* name;
    void* address;
  } want[] = {
      {1, "_IKZC", &pilmar_IKZC},
      {2, "_IKZNZ", &pilmar_IKZNZ},
      {3, "_NNTR", &pilmar_NNTR},
      {4, "crtnt", reinterpret_cast<void*>(&pilmar_crtnt)},
      {5, "podgfile", reinterpret_cast<void*>(&pilmar_podgfile)},
      {6, "zakrfile", reinterpret_cast<void*>(&pilmar_zakrfile)},
      {7, "zpcepn", reinterpret_cast<void*>(&pilmar_zpcepn)},
      {8, "zpkoor", reinterpret_cast<void*>(&pilmar_zpkoor)},
  };
  // Asserted because the loop below indexes eight entries of the library's table. Comparing
  // addresses as well as names catches an entry whose name is right but which points at another
  // export.
  ASSERT_EQ(pilmar_export_count, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(pilmar_exports[i].number, want[i].number);
    EXPECT_STREQ(pilmar_exports[i].name, want[i].name);
    EXPECT_EQ(pilmar_exports[i].address, want[i].address) << want[i].name;
  }
}

} // namespace
