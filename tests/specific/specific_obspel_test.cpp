// obspel from Podspec.blk to Podspec.txt and the sheet files, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/specific/specific.h"
#include "platform/sys/sys.h"
#include "tests/specific/specific_test_folder.h"

namespace {

// Each test fills a temporary folder with a Podspec.blk or a ready Podspec.txt, runs
// specific_obspel there and compares its return value, the sheet count in specific_ISQ and the
// files left behind. The helpers build the input list and the expected CP1251 bytes from UTF-8
// literals, so a difference of one space or line end fails a test. specific_ISQ is a global that
// outlives a test, so tests that check it set it beforehand or run only after a successful call.
struct Entry {
  std::string name, designators, parameters, remark; // UTF-8
};

// The text must already be CP1251 and at most 80 bytes long: the subtraction is unsigned, so a
// longer one would wrap round to a huge count.
std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// The list as the component-list dialog writes it: "0", then per entry the
// pending digit completed by "5" and CR LF, four 80-column lines, and "5".
std::string podspec_blk(const std::vector<Entry>& entries) {
  // One entry gives "05" CR LF, four lines of 82 bytes and a closing "5", 333 bytes in all; a
  // second entry's header then reads "55". An empty list stays "0".
  std::string out = "0";
  for (const auto& e : entries) {
    out += "5\r\n";
    for (const auto* f : {&e.name, &e.designators, &e.parameters, &e.remark})
      out += pad80(psys::utf8_to_cp1251(f->empty() ? " " : *f)) + "\r\n";
    out += "5";
  }
  return out;
}

// Padding is counted after the conversion, when a Cyrillic letter is one byte, not two. Longer
// lines are kept whole, and pad 0 adds nothing.
std::string crlf_lines(const std::vector<std::string>& lines, size_t pad = 0) {
  std::string out;
  for (auto l : lines) {
    l = psys::utf8_to_cp1251(l);
    if (l.size() < pad) l.resize(pad, ' ');
    out += l + "\r\n";
  }
  return out;
}

// The success flag is dropped, so a test that must tell a missing file from an empty one needs
// file_exists.
std::string read(const std::string& name) {
  std::string s;
  psys::read_file(psys::resolve_path(name), s);
  return s;
}

TEST(SpecificObspel, GoldenTableAndSheet) {
  SpecificTestFolder folder;
  // The third entry differs from the first group only in case and comes after another group, yet
  // must join it. R1-R5,R8 counts as 5 + 1 = 6 parts.
  folder.put("Podspec.blk", podspec_blk({
                                {"Резисторы", "R1-R5,R8", "МЛТ-0,125 10 кОм ±5%", ""},
                                {"Конденсаторы", "C1,C2,C3,C4,C5", "К10-17 0,1 мкФ", "Керамические"},
                                {"резисторы", "R6", "МЛТ-0,25 1 кОм", ""},
                            }));
  specific_ISQ = 9;
  ASSERT_EQ(specific_obspel(), 1);
  EXPECT_EQ(specific_ISQ, 1);
  // A designator list too long for its column wraps after a comma, and the quantity goes on the
  // last row of the entry.
  EXPECT_EQ(read("Podspec.txt"), crlf_lines({"",
                                             "!Резисторы",
                                             "R1...R5,R8!МЛТ-0,125 10 кОм ±5%!  6!",
                                             "R6!МЛТ-0,25 1 кОм!  1!",
                                             "",
                                             "!Конденсаторы",
                                             "C1,C2,C3,!К10-17 0,1 мкФ!!Керамические!",
                                             "C4,C5!!  5!"},
                                            96));
  EXPECT_EQ(read("0001.g"), crlf_lines({"86.50,263.50,2.5 Резисторы;",
                                        "21.50,255.50,2.5 R1...R5,R8;",
                                        "41.50,255.50,2.5 МЛТ-0,125 10 кОм ±5%;",
                                        "150.50,255.50,2.5   6;",
                                        "21.50,247.50,2.5 R6;",
                                        "41.50,247.50,2.5 МЛТ-0,25 1 кОм;",
                                        "150.50,247.50,2.5   1;",
                                        "83.50,231.50,2.5 Конденсаторы;",
                                        "21.50,223.50,2.5 C1,C2,C3,;",
                                        "41.50,223.50,2.5 К10-17 0,1 мкФ;",
                                        "161.50,223.50,2.5 Керамические;",
                                        "21.50,215.50,2.5 C4,C5;",
                                        "150.50,215.50,2.5   5;"}));
  EXPECT_FALSE(psys::file_exists("0002.G"));
}

// One group: a blank line, its heading and one row per entry.
std::vector<Entry> diodes(int rows) {
  std::vector<Entry> e;
  for (int i = 1; i <= rows; ++i) e.push_back({"Диоды", "VD" + std::to_string(i), "P", ""});
  return e;
}

TEST(SpecificObspel, SheetsHold27ThenThirtyLinesEachFromTheTopRow) {
  const struct {
    int rows;   // table lines: rows + 2
    int sheets;
    std::vector<std::string> files;
  } cases[] = {
      {25, 1, {"0001.g"}},
      {26, 2, {"0001.g", "0002.G"}},
      {56, 3, {"0001.g", "0002.G", "0003.G"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows + 2);
    SpecificTestFolder folder;
    folder.put("Podspec.blk", podspec_blk(diodes(c.rows)));
    ASSERT_EQ(specific_obspel(), 1);
    EXPECT_EQ(specific_ISQ, c.sheets);
    EXPECT_EQ(psys::list_dir(folder.path(), "000*"), c.files);
    if (c.sheets == 1) continue;
    // Every later sheet starts again at the top row.
    const std::string last = read(c.files.back());
    const std::string vd = "VD" + std::to_string(c.rows);
    EXPECT_EQ(last, crlf_lines({"21.50,271.50,2.5 " + vd + ";", "41.50,271.50,2.5 P;",
                                "150.50,271.50,2.5   1;"}));
    EXPECT_EQ(read("0002.G").substr(0, 22), "21.50,271.50,2.5 VD26;");
  }
}

TEST(SpecificObspel, MalformedListsGiveNoSheets) {
  const std::string good = podspec_blk(diodes(1));
  const struct {
    const char* what;
    std::string list;
  } cases[] = {
      {"header is not digits", "x5\r\n" + good.substr(4)},
      {"back-link before the list", "5" + good.substr(1)},
      {"group runs past the end", good.substr(0, 4 + 2 * 82)},
      {"text where a header belongs", good.substr(0, good.size() - 1) + "Z5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpecificTestFolder folder;
    folder.put("Podspec.blk", c.list);
    // A rejected list must leave the earlier table untouched, while the sheet count drops to 0.
    folder.put("Podspec.txt", "old table\r\n");
    specific_ISQ = 4;
    EXPECT_EQ(specific_obspel(), 0);
    EXPECT_NE(std::string(specific::report()), "");
    EXPECT_EQ(specific_ISQ, 0);
    EXPECT_FALSE(psys::file_exists("0001.g"));
    EXPECT_EQ(read("Podspec.txt"), "old table\r\n");
  }
}

TEST(SpecificObspel, WithoutAListTheTableTextMakesTheSheets) {
  SpecificTestFolder folder;
  specific_ISQ = 7;
  EXPECT_EQ(specific_obspel(), 0); // nothing at all: nothing written
  // Unlike a malformed list, a missing one leaves the count as it was.
  EXPECT_EQ(specific_ISQ, 7);
  EXPECT_FALSE(psys::file_exists("0001.g"));

  folder.put("Podspec.txt", crlf_lines({"", "!Heading", "X1!Name!  1!"}, 96));
  EXPECT_EQ(specific_obspel(), 1);
  EXPECT_EQ(specific_ISQ, 1);
  EXPECT_EQ(read("0001.g"), crlf_lines({"88.50,263.50,2.5 Heading;", "21.50,255.50,2.5 X1;",
                                        "41.50,255.50,2.5 Name;", "150.50,255.50,2.5   1;"}));
}

TEST(SpecificObspel, EmptyListGivesAnEmptyTableAndNoSheet) {
  SpecificTestFolder folder;
  folder.put("0001.g", "old sheet\r\n");
  folder.put("Podspec.blk", "0");
  // An empty list is a success with zero sheets, so the sheet of an earlier run has to go too.
  specific_ISQ = 3;
  EXPECT_EQ(specific_obspel(), 1);
  EXPECT_EQ(specific_ISQ, 0);
  EXPECT_FALSE(psys::file_exists("0001.g"));
  EXPECT_EQ(read("Podspec.txt"), "");
}

TEST(SpecificObspel, FilesThatCannotBeWrittenGiveAnErrorResult) {
  for (const char* blocked : {"Podspec.txt", "0001.g"}) {
    SCOPED_TRACE(blocked);
    SpecificTestFolder folder;
    folder.put("Podspec.blk", podspec_blk(diodes(2)));
    // A directory under the output's name keeps a file from being created there, whatever the
    // user's permissions.
    ASSERT_TRUE(psys::create_dir(psys::join_path(folder.path(), blocked)));
    EXPECT_EQ(specific_obspel(), 0);
    EXPECT_NE(std::string(specific::report()), "");
  }
}

TEST(SpecificExports, TableBindsEveryNumber) {
  ASSERT_EQ(specific_export_count, 2);
  // Entry k carries number k + 1; the variable is bound by its plain address, the function through
  // companion_export_address.
  EXPECT_EQ(specific_exports[0].number, 1);
  EXPECT_STREQ(specific_exports[0].name, "_ISQ");
  EXPECT_EQ(specific_exports[0].address, &specific_ISQ);
  EXPECT_EQ(specific_exports[1].number, 2);
  EXPECT_STREQ(specific_exports[1].name, "obspel");
  EXPECT_EQ(specific_exports[1].address, companion_export_address(&specific_obspel));
}

} // namespace
