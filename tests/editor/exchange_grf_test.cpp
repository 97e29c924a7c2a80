// Text graphics files: fields, repeat grids and turns as tables of lines and
// rectangles.
#include <gtest/gtest.h>

#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Grf.h"
#include "exchange_support.h"

using xt::Described;
using xt::ExchangeTest;
using xt::InputOf;

namespace {

// Feeds small text inputs through ReadGrfFile and compares the resulting drawing with expected
// outlines. Each call of read starts from an empty database, so a case sees only its own entities,
// while the document's entity counter lives outside the database and carries on. Expected values
// are in micrometres, a thousand times the numbers in the input. Tables cover the field rules and
// the rectangle budget; later tests cover overflow, precision, truncated input and a null stream.
class GrfRead : public ExchangeTest {
protected:
  std::vector<std::string> read(const std::string& input) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    InputOf in(input);
    ReadGrfFile(in, db);
    return Described(db);
  }
};

// Gives the text Described yields for an upright rectangle: an open path on pen 0 that runs up the
// left side first and repeats its first corner. Corners aren't sorted here, so pass the lower left
// one first; PRAM 5,5,-5,-5 is expected as Rect(0, 0, 5000, 5000).
std::string Rect(double x1, double y1, double x2, double y2) {
  auto p = [](double x, double y) { return " (" + xt::Num(x) + "," + xt::Num(y) + ")"; };
  return "P0" + p(x1, y1) + p(x1, y2) + p(x2, y2) + p(x2, y1) + p(x1, y1);
}

TEST_F(GrfRead, LinesMakeTheseRectangles) {
  struct Case {
    const char* name;
    std::string input;
    // Order counts: columns run fastest, so 2,5,2,7 after the angle gives x offsets 0 and 5000 at
    // y 0, then the same pair at y 7000.
    std::vector<std::string> entities;
  } cases[] = {
      {"one rectangle", "PRAM 10,20,5,3\r\n", {Rect(10000, 20000, 15000, 23000)}},
      {"keywords in any case", "pram 10,20,5,3\n", {Rect(10000, 20000, 15000, 23000)}},
      {"sizes by default", "PRAM 0,0", {Rect(0, 0, 100, 100)}},
      {"a negative size is normalised", "PRAM 5,5,-5,-5", {Rect(0, 0, 5000, 5000)}},
      {"turned about its corner", "PRAM 0,0,10,10,90",
       {"P0 (0,0) (-10000,0) (-10000,10000) (0,10000) (0,0)"}},
      {"45 degrees exactly", "PRAM 0,0,1,1,45",
       {"P0 (0,0) (-707.107,707.107) (0,1414.214) (707.107,707.107) (0,0)"}},
      {"repeated with the step 1 when none is given", "PRAM 0,0,1,1,0,3",
       {Rect(0, 0, 1000, 1000), Rect(1000, 0, 2000, 1000), Rect(2000, 0, 3000, 1000)}},
      {"a count of 0 is 1", "PRAM 0,0,1,1,0,0", {Rect(0, 0, 1000, 1000)}},
      {"columns then rows", "PRAM 0,0,1,1,0,2,5,2,7",
       {Rect(0, 0, 1000, 1000), Rect(5000, 0, 6000, 1000), Rect(0, 7000, 1000, 8000), Rect(5000, 7000, 6000, 8000)}},
      {"a repeat grid, then END",
       "POVT 100,0,2,50\nPRAM 0,0,1,1\nEND\nPRAM 0,0,1,1\n",
       {Rect(100000, 0, 101000, 1000), Rect(150000, 0, 151000, 1000), Rect(0, 0, 1000, 1000)}},
      {"a comment keeps the grid, another line resets it",
       "POVT 100,0,2,50\n:note\nPRAM 0,0,1,1\nXYZ 1\nPRAM 0,0,1,1\n",
       {Rect(100000, 0, 101000, 1000), Rect(150000, 0, 151000, 1000), Rect(0, 0, 1000, 1000)}},
      {"grid rows before columns", "POVT 0,0,2,10,2,20\nPRAM 0,0,1,1\n",
       {Rect(0, 0, 1000, 1000), Rect(10000, 0, 11000, 1000), Rect(0, 20000, 1000, 21000),
        Rect(10000, 20000, 11000, 21000)}},
      {"comma and blank leave an empty field", "PRAM 5, 7", {Rect(5000, 0, 12000, 100)}},
      {"a semicolon ends the size fields", "PRAM 0,0,2;3", {Rect(0, 0, 2000, 3000)}},
      {"numbers lead their fields", "PRAM 1x,2.5mm,3", {Rect(1000, 2500, 4000, 2600)}},
      {"a zero byte ends the reading", std::string("PRAM 0,0\n") + '\0' + "PRAM 1,1\nPRAM 2,2\n", {Rect(0, 0, 100, 100)}},
      {"so does the byte 0xFF", "PRAM 0,0\n\xFFPRAM 1,1\n", {Rect(0, 0, 100, 100)}},
      {"counts multiply", "POVT 0,0,1000,1,1000,1\nPRAM 0,0,1,1,0,2\n", {}},
      {"a long line is read whole", "PRAM 0,0,1,1" + std::string(200, ' ') + "\n", {Rect(0, 0, 1000, 1000)}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.input), c.entities) << c.name;
}

// A few bytes can ask for millions of rectangles: the whole file is counted
// against one budget before anything is added, so a file past it leaves the
// drawing untouched and gives one message.
TEST_F(GrfRead, AFilePastTheBudgetAddsNothingAndSaysSoOnce) {
  struct Case {
    const char* name;
    std::string input;
    // Refused cases come before accepted ones, so a message left over from an earlier read would
    // fail the later cases that expect an empty one.
    bool refused;
    // The accepted count comes from 1000 columns times 500 rows; the refused grid case asks for
    // 1000 * 1000 * 2 = 2,000,000.
    std::size_t rectangles;
  } cases[] = {
      {"the 29-byte line of a million rectangles", xt::ReadFixture("repro/grf_million_rectangles.grf"), true, 0},
      {"a count past what 32 bits hold", "PRAM 0,0\nPRAM 0,0,1,1,0,2000000000\nPRAM 0,0\n", true, 0},
      {"counts multiply with the grid", "POVT 0,0,1000,1,1000,1\nPRAM 0,0,1,1,0,2\n", true, 0},
      {"lines each below the budget, the file above it",
       "PRAM 0,0,1,1,0,300000\nPRAM 0,0,1,1,0,300000\nPRAM 0,0\n", true, 0},
      {"up to the budget the file is read", "PRAM 0,0,1,1,0,1000,1,500\n", false, 500000},
      {"a file ended by a zero byte is counted to there", std::string("PRAM 0,0\n") + '\0' + "PRAM 0,0,1,1,0,2000000000\n",
       false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.input).size(), c.rectangles) << c.name;
    EXPECT_EQ(exchange::TakeReportMessage(), c.refused ? exchange::ReadBudget::Message() : "") << c.name;
  }
}

// Scaling to micrometres is what overflows: 1e307 is a valid double, but 1e310 isn't. Only the
// last line survives, with the default size of 100.
TEST_F(GrfRead, CoordinatesNoRealHoldsMakeNoRectangle) {
  EXPECT_EQ(read("PRAM 1e307,0,1,1\nPRAM 0,1e306\nPRAM 0,0,1e308,1\nPRAM 1,1\n"), std::vector<std::string>{Rect(1000, 1000, 1100, 1100)});
}

TEST_F(GrfRead, ValuesAreCutToSevenDecimals) {
  // Set before reading so that the one new entity must get number 8.
  g_doc.EntityCount = 7;
  read("PRAM 0.0000000123456789,0,1,1\n");
  auto all = xt::InOrder(db);
  ASSERT_EQ(all.size(), 1u);
  // The cut follows the scaling: 0.0000123456789 micrometres keeps 0.0000123. Cutting the
  // millimetre value first would leave 0.
  EXPECT_DOUBLE_EQ(all[0].pts[0].x, 123 / 1e7);
  // The outline closes by repeating its first point, not by the flag.
  EXPECT_FALSE(all[0].closed);
  EXPECT_EQ(all[0].h.number, 8);
  EXPECT_EQ(all[0].h.mark, 1);
  EXPECT_EQ(all[0].h.width, 0.0);
}

TEST_F(GrfRead, CutFilesAndNullStreams) {
  const std::string whole = "POVT 1,2,2,3;2;4\nPRAM 1,2,3,4,30,2,1,2,1\nEND\n";
  // Runs from the empty file to the whole one; a prefix passes if its read returns.
  for (size_t cut = 0; cut <= whole.size(); ++cut) read(whole.substr(0, cut));
  // Four grid places times two columns and two rows make 16.
  EXPECT_EQ(read(whole).size(), 16u);
  ReadGrfFile(nullptr, db);
}

} // namespace
