// The specification sheets: sheet files found by number without regard to
// case, their text commands made stroke-font texts, and the frames of the
// start folder read back with the sheets' rows falling between their lines.
#include "editor/document/DrawingReader.h"
#include "editor/document/Specification.h"
#include "editor/state/DocumentState.h"

#include "companions/specific/specific.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Follows a specification sheet from its numbered file through parsing to text entities in a
// drawing, then checks the frame drawings against the layout constants the sheets are built on.
// Sheet commands are in millimetres and the drawing in thousandths of one, so expected values
// differ by a factor of 1000. A frame and the constants have to change together, or rows and cells
// no longer fall between the lines. TextSeen keeps the characters apart from the entity because
// their number varies and a fixed-size copy cannot be relied on to hold them.
struct TextSeen {
  plot_text e;
  std::string chars;
};

std::vector<TextSeen> Texts(const list_db* db) {
  std::vector<TextSeen> out;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_TEXT));
    // Page -1 marks the end of the walk; the cursor carries the position from one call to the
    // next.
    if (item.page == -1) break;
    std::vector<char> buf(4096);
    vxpl_read_entity(item, buf.data(), static_cast<std::uint32_t>(buf.size()));
    TextSeen t;
    std::memcpy(&t.e, buf.data(), sizeof t.e);
    // The characters start at str inside the nested text and are taken by the stored length, not
    // up to a terminator.
    t.chars.assign(buf.data() + offsetof(plot_text, t) + offsetof(text, str), t.e.t.len);
    out.push_back(t);
  }
  return out;
}

TEST(DocSpec, SheetFilesAreFoundByNumberWithoutRegardToCase) {
  TestFolder dir("spec");
  dir.put("0012.G", "x");
  dir.put("0001.g", "x");
  dir.put("00012.g", "x");
  // The number is padded to four digits, so 12 finds 0012.G and passes over 00012.g, although that
  // also reads as 12.
  EXPECT_EQ(psys::file_name_of(spec::FindSheetFile(dir.path(), 12)), "0012.G");
  EXPECT_EQ(psys::file_name_of(spec::FindSheetFile(dir.path(), 1)), "0001.g");
  // A number without a file gives an empty path, and so does 0.
  EXPECT_EQ(spec::FindSheetFile(dir.path(), 2), "");
  EXPECT_EQ(spec::FindSheetFile(dir.path(), 0), "");
}

TEST(DocSpec, SheetCommandsBecomeStrokeTexts) {
  const std::string res = psys::utf8_to_cp1251("Резисторы");
  const auto cmds = spec::ParseSheet("21.50,271.50,2.5 " + res + ";\r\n41.5,263.5,2.5 R1 R2;\r\n150,1,2 cut");
  // The third command has no closing ';' and is dropped, leaving two.
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[1].chars, "R1 R2");
  EXPECT_DOUBLE_EQ(cmds[1].y, 263.5); // the line end before x is skipped
  // A ';' typed into a component-list field stays in its text: a command
  // runs to the last ';' of its line.
  const auto typed = spec::ParseSheet("10,20,2.5 R1;R2 5k;\r\n30,40,2.5 C1;\r\n");
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0].chars, "R1;R2 5k");
  EXPECT_EQ(typed[1].chars, "C1");
  EXPECT_DOUBLE_EQ(typed[1].x, 30);

  for (bool model : {true, false}) {
    list_db* db = vxpl_create_db();
    // New texts are numbered on from this counter, so 7 leads to 8 and 9. It is set again on each
    // pass to give both regimes the same start.
    g_doc.EntityCount = 7;
    spec::TextStyle style;
    style.pen = 12;
    style.italic = true;
    style.modelRegime = model;
    ASSERT_EQ(spec::AddSheetTexts(db, cmds, style), 2);
    const auto texts = Texts(db);
    ASSERT_EQ(texts.size(), 2u);
    // The order of the texts in the list is not relied on; the one wanted is picked by its
    // characters.
    const TextSeen* r = texts[0].chars == res ? &texts[0] : &texts[1];
    ASSERT_EQ(r->chars, res);
    EXPECT_DOUBLE_EQ(r->e.t.origin.x, 21500);
    EXPECT_DOUBLE_EQ(r->e.t.origin.y, 271500);
    EXPECT_DOUBLE_EQ(r->e.t.height, 2500);
    EXPECT_DOUBLE_EQ(r->e.t.dir.cos, 1.0);
    EXPECT_EQ(r->e.font.lfHeight, 2500);
    EXPECT_EQ(r->e.font.lfWidth, 2500);
    // 204 is the Windows Russian character set, which fits the cp1251 bytes of the text.
    EXPECT_EQ(r->e.font.lfCharSet, 204);
    EXPECT_EQ(r->e.font.lfItalic, 1);
    EXPECT_STREQ(r->e.font.lfFaceName, "Redarazi");
    EXPECT_EQ(r->e.h.pen, 12);
    EXPECT_EQ(r->e.h.line_type, 2);
    // Only in the model regime do the texts carry role 3 and the grouped mark; otherwise both are
    // 0.
    EXPECT_EQ(r->e.h.role, model ? 3 : 0);
    EXPECT_EQ(r->e.h.grouped, model ? 1 : 0);
    EXPECT_EQ(std::set<int>({texts[0].e.h.number, texts[1].e.h.number}), std::set<int>({8, 9}));
    vxpl_destroy_db(db);
  }
  // g_doc is shared with other tests, so the counter must not keep this test's value.
  g_doc.EntityCount = 0;
}

// Every row of the table lies between two horizontal lines of its frame, and
// every cell's x inside a column.
TEST(DocSpec, FramesHoldTheTableRows) {
  struct Case {
    const char* name;
    int rows;
  };
  // The first sheet has its own frame and row count; later sheets share the other pair.
  for (const Case c : {Case{"Ramkp1", specific::kFirstSheetLines}, Case{"Ramkp", specific::kSheetLines}}) {
    const std::string base = psys::join_path(psys::join_path(ORV_START_DIR, "Ramka"), c.name);
    std::FILE* f = psys::open_file(base + ".i", "rb");
    std::FILE* p = psys::open_file(base + ".ppb", "rb");
    ASSERT_TRUE(f && p) << base;
    list_db* db = vxpl_create_db();
    EXPECT_EQ(ReadDrawingFile(f, p, db, 0), kDrawingRead) << DrawingReadProblem();
    std::fclose(f);
    std::fclose(p);
    std::set<long> horizontal, vertical;
    obj_handle cursor = db->head;
    for (;;) {
      obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS);
      if (item.page == -1) break;
      // The drawing file holds a line as a two-point path.
      cpoint a, b;
      if (vxpl_entity_kind(item) == VXPL_SEGMENT) {
        const auto s = vxpl_get<plot_segment>(item);
        a = s.s.p1, b = s.s.p2;
      } else if (vxpl_entity_kind(item) == VXPL_POLYLINE) {
        // The second array element is only room for points beyond the first, which is why b is
        // copied out by byte offset.
        plot_polyline pl[2];
        vxpl_read_entity(item, pl, sizeof pl);
        if (pl[0].pl.n != 2) continue;
        a = pl[0].pl.p[0];
        std::memcpy(&b, reinterpret_cast<const char*>(pl[0].pl.p) + sizeof(cpoint), sizeof b);
      } else {
        continue;
      }
      // A row line must be level and reach at least from 20.5 to 204.5 mm, so shorter lines cannot
      // pass for row borders. Positions are kept in whole tenths of a millimetre, which absorbs
      // small rounding differences: 271500 becomes 2715.
      if (std::abs(a.y - b.y) < 1 && std::min(a.x, b.x) <= 20500 && std::max(a.x, b.x) >= 204500)
        horizontal.insert(std::lround(a.y / 100));
      if (std::abs(a.x - b.x) < 1) vertical.insert(std::lround(a.x / 100));
    }
    vxpl_destroy_db(db);
    for (int i = 0; i < c.rows; ++i) {
      const double y = specific::kFirstY - specific::kLineStep * i; // the row's baseline
      // Lines are wanted 2 mm under the baseline and 6 mm over it. A baseline at 271.5 mm needs
      // them at 2695 and 2775 tenths.
      const long below = std::lround((y - 2.0) * 10), above = std::lround((y + 6.0) * 10);
      EXPECT_TRUE(horizontal.count(below) && horizontal.count(above)) << c.name << " row " << i;
    }
    for (double x : specific::kCellX) {
      const long col = std::lround(x * 10);
      // The element before upper_bound is the nearest vertical line left of the cell. For x =
      // 21.5, col is 215 and that line must be at 200; a stray one at 205 would be found instead
      // and fail the check.
      auto it = vertical.upper_bound(col - 1);
      // Without a line to the left, std::prev would step before the start of the set.
      ASSERT_NE(it, vertical.begin());
      EXPECT_EQ(*std::prev(it), col - 15) << c.name << " column at " << x; // a line 1.5 mm before
    }
  }
}

} // namespace
