// The Save bloc completion: entities picked by the bloc window, the base
// point given by a real click, the file chosen in the save dialog, and the
// bloc read back with the drawing reader.
#include "interact_draw_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/document/Dump.h"
#include "editor/edit/PickEngine.h"
#include "editor/interact/GridSnap.h"

namespace {

class RenderSaveBloc : public DrawCommandTest {
protected:
  void TearDown() override {
    MainForm->FileCloseItemClick();
    DrawCommandTest::TearDown();
  }
  // What arming Save bloc and drawing its window leave: the entities inside
  // `window` picked, the next click gives the base point.
  static void pickWindow(const xy_rect& window) {
    QImage img(MainForm->ClientWidth(), MainForm->ClientHeight(), QImage::Format_RGB32);
    gdi::QtDeviceContext dc(&img);
    ApplyViewMapping(dc, MainForm->Geometry());
    g_ed.SaveBlocState = 3;
    g_ed.RubberRect = g_ed.WindowRect = window;
    const double at[2] = {0, 0};
    PickTransformDb(g_doc.PlotDb, dc, &MainViewSettings, at, 1, 0.0, 1.0);
    g_ed.EditStep = 0;
    g_ed.PlacingState = 2;
  }
  // A two-point item of a drawing file reads back as a segment or as a
  // polyline: its first point either way.
  static cpoint firstPoint(const std::string& e) {
    if (e[0] == VXPL_POLYLINE) {
      cpoint c;
      std::memcpy(&c, e.data() + 1 + 64, sizeof c);
      return c;
    }
    return as<plot_segment>(e).s.p1;
  }
  std::string read_working() const {
    std::string s;
    psys::read_file(p("Model/Untitl.i"), s);
    return s;
  }
  std::vector<std::string> readBloc(const std::string& rel) {
    std::vector<std::string> out;
    std::FILE* f = psys::open_file(p(rel), "rb");
    if (!f) return out;
    list_db* db = vxpl_create_db();
    const int keep = g_doc.EntityCount;
    ReadDrawingFile(f, nullptr, db, 0);
    g_doc.EntityCount = keep;
    std::fclose(f);
    out = live(db);
    vxpl_destroy_db(db);
    return out;
  }
};

TEST_F(RenderSaveBloc, WritesOnlyThePickedEntitiesRelativeToTheBasePoint) {
  struct Row {
    const char* name;
    const char* chosen; // the save dialog's answer; ".b" is added
    int tie;
    bool written;
  } rows[] = {
      {"plain", "lib/blk", 0, true},
      {"base point on the grid", "lib/grid", 2, true},
      {"folder missing", "gone/blk", 0, false},
  };
  ASSERT_TRUE(psys::create_dir(p("lib")));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    drawingWith(3, false); // segments at x 0, 1000 and 2000 um
    ASSERT_TRUE(CommitPlotDb());
    const std::string working = read_working();
    g_ed.GridVisible = 1;
    g_ed.GridStep = 5.0;
    g_ed.GridSnapMode = row.tie;
    pickWindow(xy_rect{-100, -100, 1600, 600});
    messages_.clear();
    dialogs_.fileChosen = p(row.chosen);
    click(0, 210, 160);
    EXPECT_EQ(g_ed.SaveBlocState, 4);
    QApplication::processEvents();

    EXPECT_EQ(g_ed.SaveBlocState, 0);
    EXPECT_EQ(g_doc.DrawingPath, p("Model/Untitl.i"));
    EXPECT_EQ(messages_.empty(), row.written);
    for (const std::string& e : live(g_doc.PlotDb)) EXPECT_EQ(as<plot_segment>(e).h.mark, 1);
    if (row.written) {
      cpoint base = world(210, 160);
      if (row.tie == 2) {
        double b[2] = {base.x, base.y};
        RoundToGridKnot(b);
        EXPECT_EQ(std::fmod(b[0], 5000.0), 0.0);
        base = cpoint{b[0], b[1]};
      }
      const auto bloc = readBloc(std::string(row.chosen) + ".b");
      ASSERT_EQ(bloc.size(), 2u);
      std::vector<double> starts;
      for (const std::string& e : bloc) {
        const cpoint first = firstPoint(e);
        EXPECT_NEAR(first.y, -base.y, 2.0);
        starts.push_back(first.x + base.x);
      }
      std::sort(starts.begin(), starts.end());
      EXPECT_NEAR(starts[0], 0.0, 2.0);
      EXPECT_NEAR(starts[1], 1000.0, 2.0);
    }
    // The working drawing is neither rewritten by the bloc nor confused
    // with it afterwards.
    EXPECT_EQ(read_working(), working);
    ASSERT_TRUE(CommitPlotDb());
    EXPECT_EQ(readBack().size(), 3u);
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
}

} // namespace
