// The start folder's specification frames with a table the specification
// library made, drawn on the recording context as the specification command
// draws them: no text of the table crosses a line of its frame.
#include "editor/document/ComponentList.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/Specification.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/DocumentState.h"

#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using Kind = gdi::RecordedPrimitive::Kind;

struct Box {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  void take(gdi::Point p) {
    x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
  }
};

class StartFrames : public ::testing::Test {
protected:
  void SetUp() override {
    std::string message;
    ASSERT_TRUE(BindCompanionLibraries(message)) << message;
    // The start folder's own stroke font, the one the sheets are drawn with.
    dir.copy_in(ORV_START_DIR, "let1.dat");
    dir.copy_in(ORV_START_DIR, "let2.dat");
    ASSERT_EQ(g_companions.alf(), 1);
    SetDefaultViewSettings(vs);
    // 20 micrometres a pixel, y up.
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(2000, 2000);
    dc.set_viewport_ext(100, -100);
  }
  std::vector<gdi::RecordedPrimitive> Draw(list_db* db) {
    dc.clear();
    DrawPlotDb(db, dc, &vs);
    return dc.records_of(Kind::Line);
  }
  // The lines of a frame drawing (its own head texts left out).
  std::vector<gdi::RecordedPrimitive> FrameLines(const std::string& name) {
    const std::string base = std::string(ORV_START_DIR) + "/Ramka/" + name;
    std::FILE* f = psys::open_file(base + ".i", "rb");
    EXPECT_NE(f, nullptr) << base;
    list_db* db = vxpl_create_db();
    if (f) {
      ReadDrawingFile(f, nullptr, db, 0);
      std::fclose(f);
    }
    auto lines = Draw(db);
    vxpl_destroy_db(db);
    return lines;
  }

  TestFolder dir{"startframes"};
  ViewSettings vs{};
  gdi::RecordingDeviceContext dc;
};

TEST_F(StartFrames, NoTableTextCrossesAFrameLine) {
  // A list that fills two sheets: designators that wrap, ranges, long
  // names and remarks. (The stroke font takes up to 2.2 mm a character at
  // 2.5 mm: names of about 48 characters and designator lines of 10 fill
  // their columns; the library's own limits, 54 and 11, run past them.)
  {
    complist::SpecListFile list;
    std::string error;
    ASSERT_TRUE(list.Open(dir.path(), error)) << error;
    const std::string name = psys::utf8_to_cp1251("Резистор С2-33Н-0,25-470 Ом ±5% ОЖО.467.093 ТУ");
    const std::string remark = psys::utf8_to_cp1251("поставка по заказу 1");
    for (int i = 0; i < 9; ++i) {
      const std::string n = std::to_string(10 * i + 1);
      ASSERT_TRUE(list.Write({psys::utf8_to_cp1251("Группа ") + std::to_string(i),
                              "R" + n + "-R" + std::to_string(10 * i + 9) + ",R1,R2,R3,R4,R5,R6", name, remark}));
    }
  }
  ASSERT_TRUE(psys::set_current_dir(dir.path()));
  g_companions.obspel();
  ASSERT_GE(*g_companions.ISQ, 2);

  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const auto frame = FrameLines(k == 1 ? "Ramkp1" : "Ramkp");
    ASSERT_GT(frame.size(), 30u);
    std::string bytes;
    ASSERT_TRUE(psys::read_file(spec::FindSheetFile(dir.path(), k), bytes));
    const auto texts = spec::ParseSheet(bytes);
    ASSERT_FALSE(texts.empty());
    for (const spec::SheetText& t : texts) {
      list_db* db = vxpl_create_db();
      g_doc.EntityCount = 0;
      ASSERT_EQ(spec::AddSheetTexts(db, {t}, spec::TextStyle{}), 1);
      const auto strokes = Draw(db);
      vxpl_destroy_db(db);
      if (strokes.empty()) continue; // blanks only
      Box b;
      for (const auto& s : strokes)
        for (gdi::Point p : s.points) b.take(p);
      for (const auto& l : frame) {
        const gdi::Point a = l.points[0], c = l.points[1];
        const bool across = a.y == c.y && b.y1 < a.y && a.y < b.y2 && std::min(a.x, c.x) < b.x2 &&
                            std::max(a.x, c.x) > b.x1;
        const bool down = a.x == c.x && b.x1 < a.x && a.x < b.x2 && std::min(a.y, c.y) < b.y2 &&
                          std::max(a.y, c.y) > b.y1;
        EXPECT_FALSE(across || down) << b.x1 << ".." << b.x2 << " " << psys::cp1251_to_utf8(t.chars) << " at " << t.x << ", " << t.y
                                     << " crosses the line (" << a.x << ", " << a.y << ")-(" << c.x << ", "
                                     << c.y << ")";
      }
    }
  }
}

} // namespace
