/*
 * Exercises the two text files that list a model's elements: Zapis.ink holds an object range for
 * an element, Prizn.dat its path, two points and designator. The tests write known lines through
 * the formatters, run an operation and compare whole files, so a stray change to a neighbouring
 * line shows too. Line n + 1 of Zapis.ink, after the header, goes with line n of Prizn.dat, and
 * adding or deleting an element must keep them in step. The operations find the files through
 * g_doc.ModelFolder and take view, copy and mirror modes from g_doc and g_ed.
 */
#include "core_test_support.h"

#include <cmath>

#include "editor/state/CoreMessages.h"
#include "editor/document/ElementRecords.h"

namespace {

// The header number counts its own line, so two records give 3. A negative header asks for that
// count; another value is written as given.
std::string zapis(std::initializer_list<ElementRecord> recs, int header = -1) {
  std::string s = FormatZapisHeader(header < 0 ? static_cast<int>(recs.size()) + 1 : header);
  for (const auto& r : recs) s += FormatZapisRecord(r);
  return s;
}

// The path formatter returns an empty optional above 80 characters, and it is dereferenced
// unchecked here, so callers must pass a path that fits.
std::string priznLine(std::string_view file, int sx, int sy, int bx, int by, std::string_view des) {
  return *FormatElementListPath(file) + FormatElementListTail(sx, sy, bx, by, des);
}

} // namespace

class CoreElementRecords : public CoreTempDir {
protected:
  void SetUp() override {
    // The base creates dir_ and resets the document state, so it must run before makeModel sets
    // the model folder.
    CoreTempDir::SetUp();
    makeModel();
  }
  std::string zapisText() const { return read("Model/Serv/Zapis.ink"); }
  std::string priznText() const { return read("Model/Serv/Prizn.dat"); }
};

TEST_F(CoreElementRecords, LineFormatsByteForByte) {
  // The number takes 5 columns and blanks fill up to 22; a record reaches the same 22 as 7 + 7 +
  // 8. With CR LF each line is 24 bytes, so line n starts at byte 24 * (n - 1) and can be
  // rewritten in place.
  EXPECT_EQ(FormatZapisHeader(3), "    3                 \r\n");
  EXPECT_EQ(FormatZapisRecord({12, 40, 99999.0}), "     12     40 99999.0\r\n");
  EXPECT_EQ(FormatZapisBlankLine(), std::string(22, ' ') + "\r\n");
  for (auto s : {FormatZapisHeader(1), FormatZapisRecord({1, 2, 99991.0}), FormatZapisBlankLine()})
    EXPECT_EQ(s.size(), 24u);

  std::string line = priznLine("C:\\Lib\\R1.b", 1000, -2000, 30, 40, "R12");
  // 80 for the path, four coordinates of 10, 9 for the designator and 2 for CR LF make 131.
  EXPECT_EQ(line.size(), 131u);
  EXPECT_EQ(line, "C:\\Lib\\R1.b" + std::string(69, ' ') + "      1000     -2000        30        40      R12\r\n");

  EXPECT_FALSE(FormatElementListPath(std::string(81, 'a')));
  EXPECT_TRUE(FormatElementListPath(std::string(80, 'a')));
  // Eleven digits do not fit a coordinate's ten columns.
  EXPECT_FALSE(FormatPointPair(10000000000LL, 0));
}

TEST_F(CoreElementRecords, PlacingWritesRecordsAndListLines) {
  ASSERT_TRUE(WriteEmptyElementRecords());
  ASSERT_TRUE(AppendElementRecord({0, 7, 99999.0}));
  // The first number is the last object before the element, so {7, 15} covers objects 8 to 15 and
  // continues where {0, 7} ended.
  ASSERT_TRUE(AppendElementRecord({7, 15, 99999.0}));
  EXPECT_EQ(zapisText(), zapis({{0, 7, 99999.0}, {7, 15, 99999.0}}));

  // The line is written whole when the element is put down, never half.
  ASSERT_TRUE(BeginElementListLine("/lib/Kt315.b"));
  EXPECT_TRUE(ElementListLinePending());
  EXPECT_EQ(priznText(), "");
  // The one point given here becomes both the scheme and the board position, and the designator
  // stays blank. Completing also uses up the pending line, so a second call has nothing to write.
  ASSERT_TRUE(CompleteElementListLine(5000, -600));
  EXPECT_FALSE(ElementListLinePending());
  EXPECT_FALSE(CompleteElementListLine(1, 1));
  EXPECT_EQ(priznText(), priznLine("/lib/Kt315.b", 5000, -600, 5000, -600, ""));
  ASSERT_TRUE(BeginElementListLine("/lib/Dropped.b"));
  DropElementListLine();
  EXPECT_FALSE(CompleteElementListLine(1, 1));
  EXPECT_EQ(priznText(), priznLine("/lib/Kt315.b", 5000, -600, 5000, -600, ""));

  std::int32_t H = 0;
  std::vector<ElementRecord> recs;
  ASSERT_TRUE(ReadElementRecords(H, recs));
  EXPECT_EQ(H, 3);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].first, 7);
  EXPECT_EQ(recs[1].last, 15);
  std::vector<ElementListLine> lines;
  ASSERT_TRUE(ReadElementList(lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].path, "/lib/Kt315.b");
  EXPECT_EQ(lines[0].boardY, -600);
}

TEST_F(CoreElementRecords, OverlongPathIsRefusedWithAMessage) {
  std::string shown;
  auto old = SetCoreMessageHandler([&](std::string_view t) { shown = t; });
  write("Model/Serv/Prizn.dat", priznLine("a.b", 1, 2, 3, 4, ""));
  EXPECT_FALSE(BeginElementListLine("/" + std::string(80, 'x') + ".b"));
  // The handler refers to the local string, so the old one must be back before the test returns.
  SetCoreMessageHandler(old);
  EXPECT_NE(shown.find("80"), std::string::npos);
  EXPECT_FALSE(ElementListLinePending());
  EXPECT_EQ(priznText(), priznLine("a.b", 1, 2, 3, 4, "")); // columns intact
}

TEST_F(CoreElementRecords, ShiftRewritesOnlyRecordsFromTheGivenNumber) {
  std::string before = zapis({{0, 5, 99999.0}, {5, 9, 99992.0}, {9, 14, 99999.0}}) + FormatZapisBlankLine();
  struct Case {
    int from, by;
    std::string expect;
  } cases[] = {
      {5, 2, zapis({{0, 5, 99999.0}, {3, 7, 99992.0}, {7, 12, 99999.0}}) + FormatZapisBlankLine()},
      {100, 2, before},
      {0, -1, zapis({{1, 6, 99999.0}, {6, 10, 99992.0}, {10, 15, 99999.0}}) + FormatZapisBlankLine()},
  };
  // Records whose first number is at least `from` have `by` subtracted from both numbers: from 5
  // by 2 turns {5, 9} into {3, 7}, and by -1 adds one. The trailing blank line has to survive.
  for (const auto& c : cases) {
    write("Model/Serv/Zapis.ink", before);
    ShiftElementRecords(c.from, c.by);
    EXPECT_EQ(zapisText(), c.expect) << c.from;
  }
}

TEST_F(CoreElementRecords, DeleteInTheMiddleMovesLaterRecordsUp) {
  write("Model/Serv/Zapis.ink", zapis({{0, 5, 99999.0}, {5, 9, 99999.0}, {9, 14, 99999.0}}));
  write("Model/Serv/Prizn.dat",
        priznLine("a.b", 1, 1, 1, 1, "R1") + priznLine("b.b", 2, 2, 2, 2, "R2") + priznLine("c.b", 3, 3, 3, 3, ""));
  DeleteElementRecord(3, 4); // element 2, objects 6..9
  EXPECT_EQ(zapisText(), zapis({{0, 5, 99999.0}, {5, 10, 99999.0}}, 3) + FormatZapisBlankLine());
  EXPECT_EQ(priznText(), priznLine("a.b", 1, 1, 1, 1, "R1") + priznLine("c.b", 3, 3, 3, 3, ""));
  EXPECT_FALSE(psys::file_exists(path("Model/Serv/Tmppriz.dat")));
}

TEST_F(CoreElementRecords, DeleteTheOnlyElementLeavesAnEmptyModel) {
  write("Model/Serv/Zapis.ink", zapis({{0, 5, 99999.0}}));
  write("Model/Serv/Prizn.dat", priznLine("a.b", 1, 1, 1, 1, ""));
  DeleteElementRecord(2, 5);
  EXPECT_EQ(zapisText(), "    1" + std::string(17, ' ') + "\r\n" + FormatZapisBlankLine());
  EXPECT_EQ(priznText(), "");
}

TEST_F(CoreElementRecords, DeleteOfALineWithoutRecordChangesNothing) {
  std::string z = zapis({{0, 5, 99999.0}});
  std::string p = priznLine("a.b", 1, 1, 1, 1, "");
  write("Model/Serv/Zapis.ink", z);
  write("Model/Serv/Prizn.dat", p);
  DeleteElementRecord(3, 5);
  DeleteElementRecord(1, 5);
  EXPECT_EQ(zapisText(), z);
  EXPECT_EQ(priznText(), p);
}

TEST_F(CoreElementRecords, TransformRewritesThePointOfTheCurrentViewInPlace) {
  std::string a = priznLine("a.b", 7, 7, 7, 7, "R1");
  std::string c = priznLine("c.b", 9, 9, 9, 9, "R3");
  write("Model/Serv/Prizn.dat", a + priznLine("b.b", 10, 0, 20, 0, "R2") + c);
  const double p[2] = {100, 0};

  g_doc.ModelView = kViewScheme;
  // The point is turned and scaled about the origin and then moved by p: (10, 0) turned by 90
  // degrees is (0, 10), plus (100, 0) gives (100, 10). Only the scheme point changes in this view.
  TransformElementPosition(p, 2, M_PI / 2, 1.0);
  EXPECT_EQ(priznText(), a + priznLine("b.b", 100, 10, 20, 0, "R2") + c);

  g_doc.ModelView = kViewBoard;
  // Scaling comes before the move: 20 * 2 + 100 = 140.
  TransformElementPosition(p, 2, 0.0, 2.0);
  EXPECT_EQ(priznText(), a + priznLine("b.b", 100, 10, 140, 0, "R2") + c);

  // Mirror in the vertical line x = 50: (140, 0) -> (-40, 0).
  g_ed.MirrorState = 1;
  g_ed.MirrorAxis.origin = {50, 0};
  // The direction is sine first, so {1, 0} is vertical. With mirroring on, p is not added: 2 * 50
  // - 140 = -40.
  g_ed.MirrorAxis.dir = {1.0, 0.0};
  TransformElementPosition(p, 2, 0.0, 1.0);
  EXPECT_EQ(priznText(), a + priznLine("b.b", 100, 10, -40, 0, "R2") + c);

  g_ed.CopyKind = 2; // copies are not moved here
  TransformElementPosition(p, 2, 0.0, 1.0);
  TransformElementPosition(p, 4, 0.0, 1.0); // no such element
  EXPECT_EQ(priznText(), a + priznLine("b.b", 100, 10, -40, 0, "R2") + c);
}

TEST_F(CoreElementRecords, CopyAppendsRecordAndLineWithBlankDesignator) {
  write("Model/Serv/Zapis.ink", zapis({{0, 5, 99999.0}, {5, 9, 99992.0}}));
  write("Model/Serv/Prizn.dat", priznLine("a.b", 1, 1, 1, 1, "R1") + priznLine("b.b", 10, 20, 30, 40, "R2"));
  g_doc.EntityCount = 30;
  g_ed.CopyKind = 2;
  const double d[2] = {1000.6, -5.5};
  std::int32_t first = -1;
  // The copy takes the object numbers from EntityCount on: 30 is reported as its first, and the
  // record holds 29 and 29 + 4 = 33. Both points move by d and lose their fraction, so 10 + 1000.6
  // is written as 1010.
  CopyElementRecord(d, 2, &first);
  EXPECT_EQ(first, 30);
  EXPECT_EQ(zapisText(), zapis({{0, 5, 99999.0}, {5, 9, 99992.0}, {29, 33, 99992.0}}) + FormatZapisBlankLine());
  EXPECT_EQ(priznText(), priznLine("a.b", 1, 1, 1, 1, "R1") + priznLine("b.b", 10, 20, 30, 40, "R2") +
                             priznLine("b.b", 1010, 14, 1030, 34, ""));

  // A mirrored copy reflects both points in the axis (here the x axis).
  g_ed.CopyKind = 1;
  g_ed.MirrorAxis.origin = {0, 0};
  // Sine 0 and cosine 1 make the axis horizontal, so (1, 1) becomes (1, -1); d is not added, or
  // boardX would be 1001.
  g_ed.MirrorAxis.dir = {0.0, 1.0};
  CopyElementRecord(d, 1, &first);
  std::vector<ElementListLine> lines;
  ASSERT_TRUE(ReadElementList(lines));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].schemeY, -1);
  EXPECT_EQ(lines[3].boardX, 1);
}

TEST_F(CoreElementRecords, ViewFlag) {
  ASSERT_TRUE(WriteViewFlag(kViewBoard));
  EXPECT_EQ(read("Model/Serv/Prizn1.dat"), "M");
  EXPECT_EQ(ReadViewFlag(path("Model/Serv/Prizn1.dat")), kViewBoard);
  ASSERT_TRUE(WriteViewFlag(kViewScheme));
  EXPECT_EQ(ReadViewFlag(path("Model/Serv/Prizn1.dat")), kViewScheme);
  // A missing file reads as no view rather than as either of the two.
  EXPECT_EQ(ReadViewFlag(path("Model/Serv/none")), kViewNone);
}

TEST_F(CoreElementRecords, NoModelFolderMeansNoFileIsTouched) {
  write("Model/Serv/Zapis.ink", zapis({{0, 5, 99999.0}}));
  g_doc.ModelFolder.clear();
  // With the folder name empty, a path built from it could turn relative and reach this very file,
  // which would show in the comparison below.
  psys::set_current_dir(dir_); // whose Model subfolder must not be used
  ShiftElementRecords(0, 1);
  DeleteElementRecord(2, 5);
  EXPECT_FALSE(AppendElementRecord({1, 2, 99999.0}));
  EXPECT_EQ(zapisText(), zapis({{0, 5, 99999.0}}));
}

TEST_F(CoreElementRecords, FullHeaderRefusesTheAppendWithAMessage) {
  // A header at its five columns' limit: an append would write six digits
  // over the next line. The record file and the element list stay as they were.
  const std::string full = FormatZapisHeader(kZapisMaxLine) + FormatZapisRecord({0, 5, 99999.0});
  const std::string list = priznLine("a.b", 1, 1, 1, 1, "");
  write("Model/Serv/Zapis.ink", full);
  write("Model/Serv/Prizn.dat", list);
  std::vector<std::string> shown;
  auto old = SetCoreMessageHandler([&](std::string_view t) { shown.emplace_back(t); });
  EXPECT_FALSE(AppendElementRecord({5, 9, 99999.0}));
  g_doc.EntityCount = 30;
  g_ed.CopyKind = 2;
  const double d[2] = {10, 10};
  std::int32_t first = -1;
  // The copy must be refused before its list line is added, or Prizn.dat would have a line without
  // a record.
  CopyElementRecord(d, 1, &first);
  SetCoreMessageHandler(old);
  EXPECT_EQ(zapisText(), full);
  EXPECT_EQ(priznText(), list);
  // One message comes from the append and one from the copy.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("99998"), std::string::npos) << shown[0];

  // One below the limit still takes the record, and the header reads back.
  write("Model/Serv/Zapis.ink", FormatZapisHeader(kZapisMaxLine - 1));
  ASSERT_TRUE(AppendElementRecord({5, 9, 99999.0}));
  std::int32_t H = 0;
  std::vector<ElementRecord> recs;
  ASSERT_TRUE(ReadElementRecords(H, recs));
  EXPECT_EQ(H, kZapisMaxLine);
}

TEST_F(CoreElementRecords, ExtremeShiftsAndCountsNeverOverrunALine) {
  // Shifts and counts at the ends of the integer range, and records whose
  // numbers would leave their seven columns: nothing overflows, and a file
  // that cannot take the result is left as it was.
  const std::string before = zapis({{0, 5, 99999.0}, {5, 9, 99999.0}, {9999990, 9999999, 99999.0}});
  const std::int32_t extremes[] = {INT32_MIN, INT32_MAX, -9999999, 9999999};
  for (std::int32_t v : extremes) {
    SCOPED_TRACE(v);
    write("Model/Serv/Zapis.ink", before);
    // INT32_MIN as the start selects every record. Shifting by 9999999 would turn 0 into -9999999,
    // eight characters for seven columns, and INT32_MIN cannot even be negated in 32 bits.
    ShiftElementRecords(INT32_MIN, v);
    EXPECT_EQ(zapisText(), before);
    write("Model/Serv/Prizn.dat", priznLine("a.b", 1, 1, 1, 1, "") + priznLine("b.b", 2, 2, 2, 2, ""));
    // Removing element 1 would shift the later records by v out of their columns, so the deletion
    // is refused as a whole.
    DeleteElementRecord(2, v);
    EXPECT_EQ(zapisText(), before);
    DeleteElementRecord(INT32_MAX, v);
    DeleteElementRecord(INT32_MIN, v);
    EXPECT_EQ(zapisText(), before);
    g_doc.EntityCount = v;
    std::int32_t first = 0;
    const double d[2] = {0, 0};
    CopyElementRecord(d, INT32_MAX, &first);
    // Element 3 spans 9 objects; with EntityCount 9999999 its copy would end at 9999998 + 9 =
    // 10000007, eight digits.
    CopyElementRecord(d, 3, &first); // the copy's numbers would leave their columns
    EXPECT_EQ(zapisText(), before);
  }
  EXPECT_FALSE(FormatZapisRecordChecked(0, 10000000, 99999.0));
  EXPECT_FALSE(FormatZapisRecordChecked(-1000000, 0, 99999.0));
  EXPECT_FALSE(FormatZapisRecordChecked(0, 1, 1e300));
  // The widest values fill their columns and leave no blank between them, so a reader must split
  // by column, not at spaces.
  EXPECT_EQ(*FormatZapisRecordChecked(-999999, 9999999, 99999.0), "-9999999999999 99999.0\r\n");
}
