// The designator column and the grouping of the table.
#include <gtest/gtest.h>

#include "companions/specific/specific.h"
#include "platform/sys/sys.h"

namespace {

using specific::Group;

// A range counts its members and a single name counts one, so "R1-R5,R8" is 5 + 1 = 6.
TEST(SpecificDesignators, Quantity) {
  const struct {
    const char* text;
    int quantity;
  } cases[] = {
      {"R1-R5,R8", 6},      {"R1", 1},         {"C1,C2,C3,C4,C5", 5}, {"VD1-VD12", 12},
      {"R5-R1", 5},         // reversed: still its members
      {"R-", 1},            {"R1-R", 1},       // no number at one end: one designator
      {"R1,,R2,", 2},       // empty places name nothing
      {"R1-R1000", 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(specific::designator_quantity(c.text), c.quantity) << c.text;
}

TEST(SpecificDesignators, Wrapping) {
  using Lines = std::vector<std::string>;
  // A line is broken after a comma, which stays at the end of the earlier line: "R1-R5,R7-R12,C1"
  // gives "R1...R5," and then "R7...R12,C1".
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"R1-R5,R8", {"R1...R5,R8"}},
      {"C1,C2,C3,C4,C5", {"C1,C2,C3,", "C4,C5"}},
      {"R100-R1500", {"R100...R1500"}}, // one range may take 13 columns
      {"R1,R2,R3,R45", {"R1,R2,R3,", "R45"}},
      {"R1-R5,R7-R12,C1", {"R1...R5,", "R7...R12,C1"}},
      {"R1,R2,R3-R40", {"R1,R2,R3...", "...R40"}}, // the dots stand on both lines
      {"C1,C2,C3,C4,C5,C6,C7,C8,C9", {"C1,C2,C3,", "C4,C5,C6,", "C7,C8,C9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(specific::wrap_designators(c.text), c.lines) << c.text;
}

TEST(SpecificTable, GroupsByCaseFoldedNameUnderTheFirstHeading) {
  // The lower-case name also has two trailing spaces, so joining the first and third groups needs
  // both case folding and trimming.
  const std::string res = psys::utf8_to_cp1251("Резисторы"), res_lower = psys::utf8_to_cp1251("резисторы  ");
  const std::string caps = psys::utf8_to_cp1251("Конденсаторы");
  std::vector<Group> groups = {
      {res, "R1-R5,R8", "A", ""},
      {caps, "C1", "B", "Note"},
      {res_lower, "R6", "C", ""},
      {"   ", "X1", "D", ""}, // no name: written in place without heading
  };
  // R6 moves up under the first heading although C1 was given before it. The quantity is
  // right-aligned in three columns, and a remark adds its cell only when there is one.
  const std::vector<std::string> expected = {
      "", "!" + res, "R1...R5,R8!A!  6!", "R6!C!  1!",
      "", "!" + caps, "C1!B!  1!Note!",
      "", "X1!D!  1!",
  };
  EXPECT_EQ(specific::build_table(groups), expected);
}

// The name column breaks after 54 characters and the remark after 21, so 60 and 30 characters
// leave 6 and 9 for the second line. A quantity of 1000 does not fit three columns and prints as
// "***".
TEST(SpecificTable, CellsWrapIntoRowLinesAndTheQuantityTakesTheLast) {
  const std::string name60(60, 'n');
  const std::string remark30(30, 'r');
  const struct {
    Group g;
    std::vector<std::string> rows;
  } cases[] = {
      {{"G", "R1", name60, ""}, {"R1!" + name60.substr(0, 54) + "!", "!nnnnnn!  1!"}},
      {{"G", "", "P", "Q"}, {"!P!!Q!"}}, // no designators: no quantity
      {{"G", "R1", "", remark30}, {"R1!!!" + remark30.substr(0, 21) + "!", "!!  1!rrrrrrrrr!"}},
      {{"G", "C1,C2,C3,C4,C5", "P", ""}, {"C1,C2,C3,!P!", "C4,C5!!  5!"}},
      {{"G", "R1-R1000", "P", ""}, {"R1...R1000!P!***!"}},
  };
  for (const auto& c : cases) {
    auto table = specific::build_table({c.g});
    // The rows start after the empty line and the heading; without this check begin() + 2 could
    // pass the end.
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(table.begin() + 2, table.end()), c.rows) << c.g.designators;
  }
}

TEST(SpecificTable, KeysFoldCyrillicAndLatinByByteRules) {
  // In code page 1251 the letters ё, ї and і lie outside the run а to я and have other distances
  // to their capitals, so one fixed offset would not fold them. Inner spaces stay, trailing ones
  // go.
  EXPECT_EQ(specific::group_key(psys::utf8_to_cp1251("ёжик abc Їі  ")),
            psys::utf8_to_cp1251("ЁЖИК ABC ЇІ"));
  EXPECT_EQ(specific::group_key("   "), "");
}

} // namespace
