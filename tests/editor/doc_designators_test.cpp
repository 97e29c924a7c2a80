// Element designators: the scheme's numbering written into the element list,
// the board's stored designators shown, and the old texts removed with the
// numbers of everything else closed up.
#include "doc_model_fixtures.h"
#include "doc_net_fixture.h"
#include "doc_reader_support.h"

#include "editor/document/Designators.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/NetFiles.h"
#include "editor/commands/DesignatorErase.h"
#include "editor/state/CoreMessages.h"
#include "platform/gdi/recording_device_context.h"
#include "render_support.h"

using namespace docfx;

namespace {

// Builds one 131-byte list line: the path, the scheme position, the board position, then the
// designator, which stays blank when none is given.
std::string ListLine(const std::string& path, int sx, int sy, int bx = 0, int by = 0, const std::string& des = "") {
  return *FormatElementListPath(path) + FormatElementListTail(sx, sy, bx, by, des);
}

// The designator texts of a database, in the order they were added.
struct Label {
  std::string chars;
  double x, y;
  int number;
};
std::vector<Label> Labels(const list_db* db) {
  std::vector<Label> out;
  for (const Ent& e : Entities(db)) {
    // An owner_index of 1 marks a designator; other texts and the segments are passed over.
    if (e.kind != plotbytes::kText || e.h().owner_index != 1) continue;
    const auto len = e.get<std::uint32_t>(plotbytes::kTextLen);
    // The text record begins with its position, x at kTextRecord and y 8 bytes later.
    out.push_back({e.bytes.substr(plotbytes::kTextChars, len), e.get<double>(plotbytes::kTextRecord),
                   e.get<double>(plotbytes::kTextRecord + 8), e.h().number});
  }
  return out;
}

ElementListLine At(const char* path, int x, int y) {
  ElementListLine l;
  l.path = path;
  l.schemeX = x;
  l.schemeY = y;
  return l;
}

// The kind comes from the leading letters of the file name; the folder, the digits and the
// underscore play no part, and each kind counts from 1. Within a kind the order is rising x, then
// falling y: (4, -3), (5, 10) and (5, 0) become R1, R2 and R3.
TEST(DesignatorNumbering, GroupsByKindAndOrdersByPosition) {
  struct Case {
    const char* what;
    std::vector<ElementListLine> lines;
    std::vector<std::string> designators; // per line
  } cases[] = {
      {"R_ R_ C_ along x",
       {At("/lib/R_10.b", 10, 0), At("/lib/R_10.b", 5, 0), At("/lib/C_1.b", 0, 0)},
       {"R2", "R1", "C1"}},
      {"equal x from the greater y", {At("/lib/R_1.b", 5, 0), At("/lib/R_1.b", 5, 10), At("/lib/R_1.b", 4, -3)}, {"R3", "R2", "R1"}},
      {"DD keeps both letters", {At("/lib/DD74.b", 7, 0), At("/l/Mont/DD12.b", 3, 0)}, {"DD2", "DD1"}},
      {"backslashes and no folder", {At("C:\\lib\\VT1.b", 0, 0), At("VT2.b", 1, 0), At("C:\\lib\\R_1.b", 0, 0)}, {"VT1", "VT2", "R1"}},
      {"a one-letter name", {At("/lib/X.b", 0, 0)}, {"X1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<NumberedElement> n = NumberElements(c.lines);
    ASSERT_EQ(n.size(), c.lines.size());
    std::vector<std::string> got(n.size());
    for (const NumberedElement& e : n) {
      // Results are put back by the line index they carry, because numbering order differs from
      // list order: in the first case the second line is R1.
      got[static_cast<size_t>(e.line)] = e.designator;
      EXPECT_EQ(e.x, c.lines[static_cast<size_t>(e.line)].schemeX);
    }
    EXPECT_EQ(got, c.designators);
  }
}

// The erase draws each designator once more in white, and only designators.
TEST(DesignatorErase, DrawsTheDesignatorsInWhiteThenDeletesThem) {
  StrokeFontScope font;
  ScopedDb d;
  // AddDesignatorText takes its number from the current count without raising it, so the count has
  // to be set first.
  g_doc.EntityCount = 1;
  ASSERT_TRUE(AddDesignatorText(d.db, "AA", 0, 0));
  // It has the same letters and font face as the designator, so neither can be used to tell the
  // two apart.
  d.addText(FaceText(fx::Header(4, 0, 0.0, 2), "AA", "Redarazi"));
  g_doc.EntityCount = 2;
  for (int plotter : {0, 1}) {
    ViewSettings vs{};
    SetDefaultViewSettings(vs);
    SetPlotterMode(vs, plotter);
    gdi::RecordingDeviceContext dc;
    // The pass with plotter 0 deletes the one designator, so the pass with plotter 1 finds nothing
    // to erase or draw.
    EXPECT_EQ(EraseDesignators(d.db, dc, &vs), plotter == 0 ? 1 : 0);
    const auto lines = dc.records_of(gdi::RecordedPrimitive::Kind::Line);
    // Two letters of two strokes make 4 lines; drawing the ordinary text as well would make 8.
    ASSERT_EQ(lines.size(), plotter == 0 ? 4u : 0u); // two strokes a letter; the second time none is left
    for (const auto& l : lines) EXPECT_EQ(l.pen.color, gdi::rgb(255, 255, 255));
  }
  EXPECT_EQ(g_doc.EntityCount, 1);
  const std::vector<Ent> left = Entities(d.db);
  // A deleted object stays in the database as an entry of kind VXPL_DELETED, so there are still
  // two entries, and the ordinary text closes up from number 2 to 1.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].kind, VXPL_DELETED);
  EXPECT_EQ(left[1].h().number, 1);
  // g_doc is global and this test has no fixture to reset it, so the next test would inherit the
  // count.
  ResetDocumentState();
}

class Designators : public ModelTempDir {
protected:
  void SetUp() override {
    ModelTempDir::SetUp();
    db = vxpl_create_db();
  }
  void TearDown() override {
    vxpl_destroy_db(db);
    ModelTempDir::TearDown();
  }
  // Adds a segment with the next free number; only the role and the owner_index matter to these
  // tests, not its shape.
  void add(int role, int ownerIndex = 0) {
    entity_header h = fx::Header(0, 0, 0.0, ++g_doc.EntityCount);
    h.role = role;
    h.owner_index = ownerIndex;
    auto s = fx::Segment(h, 0, 0, 1, 1);
    ASSERT_TRUE(vxpl_add_segment(db, &s));
  }
  list_db* db = nullptr;
};

TEST_F(Designators, SchemeNumberingWritesTheColumnsAndAddsTheTexts) {
  // The first line has a board position and the third an old designator: the position must survive
  // and C9 must be replaced by C1.
  const std::string list = ListLine("/lib/R_10.b", 10, 0, 70, 80) + ListLine("/lib/R_10.b", 5, 0) +
                           ListLine("/lib/C_1.b", 0, 0, 0, 0, "C9");
  write("Model/Serv/Prizn.dat", list);
  g_doc.EntityCount = 4;
  ASSERT_TRUE(NumberSchemeElements(db));
  const std::string after = read("Model/Serv/Prizn.dat");
  ASSERT_EQ(after.size(), list.size());
  EXPECT_EQ(after.substr(120, 9), "       R2");
  EXPECT_EQ(after.substr(131 + 120, 9), "       R1");
  EXPECT_EQ(after.substr(262 + 120, 9), "       C1");
  // Bytes 120 to 128 of each 131-byte line are the designator column; the path, the positions and
  // the line ending must stay as they were.
  for (size_t i = 0; i < list.size(); ++i)
    if (i % 131 < 120 || i % 131 > 128) {
      ASSERT_EQ(after[i], list[i]) << "byte " << i;
    }

  // Group by group, each in its order: R1 (x 5), R2 (x 10), then C1.
  const std::vector<Label> labels = Labels(db);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].chars, "R1");
  EXPECT_EQ(labels[1].chars, "R2");
  EXPECT_EQ(labels[2].chars, "C1");
  EXPECT_EQ(labels[0].x, 5.0);
  EXPECT_EQ(labels[1].x, 10.0);
  // Four objects are assumed to exist, so the texts take 5, 6 and 7 in the order they are added.
  EXPECT_EQ(labels[0].number, 5);
  EXPECT_EQ(labels[2].number, 7);
  EXPECT_EQ(g_doc.EntityCount, 7);

  const Ent text = Entities(db)[0];
  const entity_header h = text.h();
  EXPECT_EQ(h.pen, 0);
  EXPECT_EQ(h.width, 0.0);
  EXPECT_EQ(h.mark, 1);
  EXPECT_EQ(h.grouped, 1);
  EXPECT_EQ(h.role, 3);
  EXPECT_GE(h.owner, 1); // its element, as a placed designator names it
  // The OR is zero only if all four references are zero.
  EXPECT_EQ(h.ref1 | h.ref2 | h.ref3 | h.ref4, 0);
  plot_text e;
  std::memcpy(&e, text.bytes.data(), sizeof e);
  EXPECT_EQ(e.t.height, 3500.0);
  EXPECT_EQ(e.t.dir.sin, 0.0);
  EXPECT_EQ(e.t.dir.cos, 1.0);
  EXPECT_EQ(e.t.align, 0);
  EXPECT_EQ(e.font.lfHeight, 3500);
  EXPECT_EQ(e.font.lfWidth, 0);
  EXPECT_EQ(e.font.lfWeight, 100);
  EXPECT_EQ(e.font.lfCharSet, 204);
  EXPECT_STREQ(e.font.lfFaceName, "Redarazi");
}

TEST_F(Designators, ABrokenListIsNotWritten) {
  const std::string good = ListLine("/lib/R_1.b", 0, 0);
  // Three faults: a second line that is one byte short, a second line with its two ending bytes
  // swapped, and a single line without its last byte. In the first two a good line comes before
  // the fault, so nothing may be written until the whole list has been checked.
  for (const std::string& bad : {good + good.substr(0, 129) + "\n", good + std::string(good).replace(129, 2, "\n\r"),
                                 good.substr(0, 130)}) {
    write("Model/Serv/Prizn.dat", bad);
    // Emptied for each case, so that exactly one message per failed call can be required.
    messages.clear();
    g_doc.EntityCount = 0;
    EXPECT_FALSE(NumberSchemeElements(db));
    EXPECT_EQ(read("Model/Serv/Prizn.dat"), bad);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Labels(db).empty());
    EXPECT_EQ(g_doc.EntityCount, 0);
  }
}

TEST_F(Designators, BoardShowsTheStoredOnesBlankIncluded) {
  // The scheme position 1, 2 differs from the board position 300, 400, which shows that the label
  // is placed by the board pair.
  write("Model/Serv/Prizn.dat", ListLine("/lib/R_1.b", 1, 2, 300, 400, "R7") + ListLine("/lib/C_1.b", 0, 0, 500, 600));
  g_doc.ModelView = kViewBoard;
  ASSERT_TRUE(ReadBoardDesignators(db));
  const std::vector<Label> labels = Labels(db);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].chars, "R7");
  EXPECT_EQ(labels[0].x, 300.0);
  EXPECT_EQ(labels[0].y, 400.0);
  // A line without a designator still gives a text, an empty one at its board position, and that
  // text takes a number too.
  EXPECT_EQ(labels[1].chars, "");
  EXPECT_EQ(labels[1].x, 500.0);
  EXPECT_EQ(g_doc.EntityCount, 2);
}

// Designators between the other objects, in any order: element 1 owns 1..4,
// designator 5, connection 6 (a net of range 5..6), designator 7, element 2
// owns 8..9. Every number closes up by the designators below it, and the
// element records and the net follow.
TEST_F(Designators, RemovalClosesUpNumbersRecordsAndNets) {
  ASSERT_TRUE(AppendElementRecord({0, 4, 99999.0}));
  // The range 7..9 leaves out 7, the number of the second designator, and covers objects 8 and 9.
  ASSERT_TRUE(AppendElementRecord({7, 9, 99999.0}));
  ASSERT_TRUE(psys::set_current_dir(path("Model")));
  WritePilmarNets({{{1, 2}, 5, 6}});
  for (int i = 0; i < 4; ++i) add(1, 2);
  // The count is raised by hand before each designator, since AddDesignatorText uses the current
  // count as its number.
  ++g_doc.EntityCount;
  ASSERT_TRUE(AddDesignatorText(db, "R1", 0, 0));
  add(6);
  ++g_doc.EntityCount;
  ASSERT_TRUE(AddDesignatorText(db, "C1", 0, 0));
  add(1, 3);
  add(1, 3);
  ASSERT_EQ(g_doc.EntityCount, 9);

  // Designators 5 and 7 go. Numbers 1 to 4 stay, 6 becomes 5, and 8 and 9 become 6 and 7.
  EXPECT_EQ(RemoveDesignatorTexts(db), 2);
  EXPECT_EQ(g_doc.EntityCount, 7);
  // Removed objects stay in the database under a kind of their own, so they are skipped here.
  std::vector<int> live;
  for (const Ent& e : Entities(db))
    if (e.kind != 4) live.push_back(e.h().number);
  EXPECT_EQ(live, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  std::int32_t H = 0;
  std::vector<ElementRecord> records;
  ASSERT_TRUE(ReadElementRecords(H, records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, 0);
  EXPECT_EQ(records[0].last, 4);
  // A range bound drops by the designators up to and including it: 7 passes two of them and
  // becomes 5, just below the element's first object, now 6.
  EXPECT_EQ(records[1].first, 5);
  EXPECT_EQ(records[1].last, 7);
  netfiles::NetIndex index;
  ASSERT_TRUE(index.Load(path("Model/Serv/Nvesk.ink")));
  ASSERT_EQ(index.nets().size(), 1u);
  // Bound 5 was itself a designator's number and becomes 4, while 6 becomes 5, so the net still
  // covers its one connection.
  EXPECT_EQ(index.nets()[0].first, 4);
  EXPECT_EQ(index.nets()[0].last, 5);
  EXPECT_TRUE(messages.empty());

  // Nothing left to remove: nothing changes.
  const std::string zapis = read("Model/Serv/Zapis.ink");
  // A second call finds no designators and must leave the element records byte for byte the same.
  EXPECT_EQ(RemoveDesignatorTexts(db), 0);
  EXPECT_EQ(read("Model/Serv/Zapis.ink"), zapis);
}

} // namespace
