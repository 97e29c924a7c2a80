// The picture kept between paints: after every kind of change of the
// drawing, the view, the pens and the window, a repaint that takes the kept
// picture leaves exactly the pixels (and the same cleared marks) that a
// fresh paint of a white surface leaves, and one that changed a few entities
// paints only round them.
#include "editor/render/KeptPicture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/edit/ViewCommands.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/PaintCycle.h"
#include "editor/render/QtPictureSurface.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"
#include "tests/editor/render_support.h"
#include "tests/editor/shell_support.h"

namespace {

const double kPi = std::acos(-1.0);

void AddRandom(list_db* db, std::mt19937& rng, int number) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto at = [&](int lo, int hi) { return 10000.0 * std::uniform_int_distribution<int>(lo, hi)(rng) + 37.0 * pick(9); };
  entity_header h = fx::Header(pick(8), pick(4) == 0 ? 1 + pick(6) : 0, 200.0 * pick(6), number);
  const int roles[] = {0, 0, 0, 0, 2, 7};
  h.role = roles[pick(6)];
  h.ref1 = pick(3);
  switch (pick(8)) {
  case 0: {
    auto e = fx::Segment(h, at(0, 40), at(0, 28), at(0, 40), at(0, 28));
    vxpl_add_segment(db, &e);
    break;
  }
  case 1: {
    auto e = fx::Circle(h, at(0, 40), at(0, 28), at(0, 3) + 500);
    vxpl_add_circle(db, &e);
    break;
  }
  case 2: {
    auto e = fx::Arc(h, at(0, 40), at(0, 28), at(1, 3), 0.3 * pick(20), 0.3 * pick(20) + kPi / 2);
    vxpl_add_arc(db, &e);
    break;
  }
  case 3: {
    const double a = 0.1 * pick(10);
    auto e = fx::Ellipse(h, at(0, 40), at(0, 28), a, std::sqrt(1 - a * a), at(1, 4), at(1, 2));
    vxpl_add_ellip(db, &e);
    break;
  }
  case 4: {
    auto e = fx::EllArc(h, at(0, 40), at(0, 28), 0.0, 1.0, at(2, 4), at(1, 2), 0.5 * pick(12), 0.5 * pick(12) + kPi);
    vxpl_add_trellip(db, &e);
    break;
  }
  case 5: {
    std::vector<std::pair<double, double>> pts;
    const int n = 2 + pick(6);
    for (int k = 0; k < n; ++k) pts.push_back({at(0, 40), at(0, 28)});
    auto b = fx::Polyline(h, pick(3) == 0, pts);
    vxpl_add_polyline(db, b.as<plot_polyline>());
    break;
  }
  default: {
    const char* faces[] = {"Redarazi", "Arial Cyr", "Times New Roman Cyr"};
    const char* texts[] = {"R1", "WWWW", "DD12", "Specification"};
    auto b = FaceText(h, texts[pick(4)], faces[pick(3)], at(0, 40), at(0, 28), 2000 + 1500 * pick(4));
    plot_text* e = b.as<plot_text>();
    e->t.height = 3000.0;
    e->t.align = static_cast<std::uint8_t>(pick(9));
    e->font.lfEscapement = e->font.lfOrientation = 450 * pick(3);
    vxpl_add_text(db, e);
  }
  }
}

std::vector<obj_handle> Items(list_db* db) {
  std::vector<obj_handle> out;
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind != VXPL_DELETED) out.push_back(item);
  });
  return out;
}

std::vector<std::int32_t> Marks(list_db* db) {
  std::vector<std::int32_t> out;
  for (obj_handle item : Items(db)) out.push_back(plotbytes::GetHeaderWord(item, plotbytes::kMark));
  return out;
}

void SetMarks(list_db* db, const std::vector<std::int32_t>& marks) {
  const std::vector<obj_handle> items = Items(db);
  for (std::size_t i = 0; i < items.size() && i < marks.size(); ++i)
    plotbytes::PutHeaderWord(items[i], plotbytes::kMark, marks[i]);
}

class KeptPictureTest : public FreshStateTest {
protected:
  void SetUp() override {
    ShellApp();
    FreshStateTest::SetUp();
    ResetDocumentState();
    SetDefaultViewSettings(MainViewSettings);
    const std::int32_t sheet[4] = {0, 0, 420, 297};
    std::copy(sheet, sheet + 4, SheetFormat);
    RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
    saved_ = g_paintCompletions;
    g_paintCompletions = PaintCompletions{};
    g_doc.PlotDb = vxpl_create_db();
    std::mt19937 rng(11);
    for (int i = 0; i < 160; ++i) AddRandom(g_doc.PlotDb, rng, i + 1);
    // Short segments at the head, for the changes of a few small entities.
    for (int i = 0; i < 6; ++i) {
      auto e = fx::Segment(fx::Header(i % 3, 0, 300.0, 161 + i), 50000.0 * (i + 1), 60000, 50000.0 * (i + 1) + 9000,
                           64000);
      vxpl_add_segment(g_doc.PlotDb, &e);
    }
  }
  void TearDown() override {
    g_paintCompletions = saved_;
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    ResetDocumentState();
    FreshStateTest::TearDown();
  }

  QImage paintKept() {
    buffer_.fill(Qt::white);
    {
      gdi::QtDeviceContext dc(&buffer_);
      QtPictureSurface surface(buffer_, dc, keptCopy_);
      PaintKeeping keeping{picture_, surface};
      RunPaintCycle(dc, geometry_, host_, &keeping);
    }
    return buffer_.copy();
  }
  QImage paintFresh() {
    QImage image(buffer_.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      gdi::QtDeviceContext dc(&image);
      RunPaintCycle(dc, geometry_, host_);
    }
    return image;
  }
  // A fresh paint and a kept one from the same state: the same pixels and
  // the same marks left behind.
  void expectAsFresh(const std::string& what) {
    // The kept paint first: the fresh one writes marks the store is told of,
    // which must not help the kept one.
    const std::vector<std::int32_t> before = Marks(g_doc.PlotDb);
    const QImage kept = paintKept();
    const std::vector<std::int32_t> afterKept = Marks(g_doc.PlotDb);
    SetMarks(g_doc.PlotDb, before);
    const QImage fresh = paintFresh();
    EXPECT_EQ(afterKept, Marks(g_doc.PlotDb)) << what;
    ASSERT_EQ(kept.size(), fresh.size()) << what;
    int differ = 0;
    for (int y = 0; y < kept.height(); ++y)
      for (int x = 0; x < kept.width(); ++x) differ += kept.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differ, 0) << what;
  }
  obj_handle nth(int k) { return Items(g_doc.PlotDb).at(k); }
  // The k-th segment from the head: small, so a change of it is a small area.
  obj_handle nthSegment(int k) {
    for (obj_handle item : Items(g_doc.PlotDb))
      if (vxpl_entity_kind(item) == VXPL_SEGMENT && k-- == 0) return item;
    return vx_null_handle();
  }

  ClientGeometry geometry_{800, 600, 36, 20, 16, 20};
  QImage buffer_{800, 600, QImage::Format_RGB32};
  QImage keptCopy_;
  KeptPicture picture_;
  NullPaintHost host_;
  PaintCompletions saved_;
};

TEST_F(KeptPictureTest, EveryChangeRepaintsAsAFreshPaintAndSmallOnesOnlyRoundThemselves) {
  StrokeFontScope font;
  struct Case {
    const char* what;
    std::function<void()> change;
    int whole; // 1 painted whole, 0 only round the change, -1 either
  };
  const Case cases[] = {
      {"the first paint", [] {}, 1},
      {"a repaint with nothing changed", [] {}, 0},
      {"a pick marks an entity",
       [&] {
         g_ed.EditStep = 1;
         g_ed.PickFound = 3;
         plotbytes::PutHeaderWord(nthSegment(0), plotbytes::kMark, 0);
       },
       0},
      {"a window marks a few more",
       [&] {
         for (int k : {1, 2, 3}) plotbytes::PutHeaderWord(nthSegment(k), plotbytes::kMark, 0);
       },
       0},
      {"the edit ends and the renderer clears the marks", [] { g_ed.EditStep = g_ed.PickFound = 0; }, 0},
      {"an entity moved",
       [&] {
         for (obj_handle item : Items(g_doc.PlotDb))
           if (vxpl_entity_kind(item) == VXPL_SEGMENT) {
             auto e = vxpl_get<plot_segment>(item);
             e.s.p1.x += 30000;
             e.s.p2.y += 20000;
             vxpl_put(item, e);
             break;
           }
       },
       0},
      {"an entity's pen and width changed",
       [&] {
         plotbytes::PutHeaderWord(nthSegment(4), plotbytes::kPen, 5);
         plotbytes::PutHeaderWord(nthSegment(4), plotbytes::kLineType, 2);
       },
       0},
      {"an entity added at the head",
       [&] {
         auto e = fx::Circle(fx::Header(2, 0, 800.0, 999), 200000, 150000, 20000);
         vxpl_add_circle(g_doc.PlotDb, &e);
       },
       0},
      {"an entity deleted", [&] { vxpl_delete_entity(nthSegment(20)); }, 0},
      {"a text deleted",
       [&] {
         for (obj_handle item : Items(g_doc.PlotDb))
           if (vxpl_entity_kind(item) == VXPL_TEXT) return vxpl_delete_entity(item);
       },
       -1},
      {"the list compacted, its order reversed",
       [&] {
         list_db* next = vxpl_create_db();
         for (obj_handle item : Items(g_doc.PlotDb)) {
           std::vector<double> bytes((vx_get_boxed_obj_size(item) + 15) / 8, 0.0);
           vxpl_read_entity(item, bytes.data(), vx_get_boxed_obj_size(item));
           vxpl_add_of_kind(next, vxpl_entity_kind(item), bytes.data());
         }
         vxpl_destroy_db(g_doc.PlotDb);
         g_doc.PlotDb = next;
       },
       1},
      {"zoomed in", [] { ASSERT_TRUE(ZoomIn()); }, 1},
      {"scrolled", [] { ScrollView(true, 1); }, 1},
      {"View > All",
       [&] {
         gdi::QtDeviceContext dc(&buffer_);
         ApplyViewMapping(dc, geometry_);
         ASSERT_TRUE(ShowAllEntities(g_doc.PlotDb, dc));
       },
       1},
      {"a pen's colour", [] { MainViewSettings.pens[2].rgb[0] = 0.5f; }, 1},
      {"a pen's width", [] { MainViewSettings.pens[3].width = 1.5f; }, 1},
      {"the photoplotter set", [] { SetPlotterMode(MainViewSettings, 0); }, 1},
      {"the grid shown", [] { g_ed.GridVisible = 1, g_ed.GridStep = 10.0; }, 1},
      {"a pick on the grid", [&] { g_ed.EditStep = 1, plotbytes::PutHeaderWord(nthSegment(5), plotbytes::kMark, 0); }, 0},
      {"the snap markers", [] { g_ed.SnapMode = 3; }, 1},
      {"the window resized",
       [&] {
         buffer_ = QImage(700, 520, QImage::Format_RGB32);
         geometry_ = ClientGeometry{700, 520, 36, 20, 16, 20};
       },
       1},
      {"nothing changed at the new size", [] {}, 0},
  };
  for (const Case& c : cases) {
    c.change();
    expectAsFresh(c.what);
    if (c.whole >= 0) EXPECT_EQ(picture_.last().whole, c.whole == 1) << c.what;
    // Round a few entities: a small part of the window.
    if (c.whole == 0) EXPECT_LT(picture_.last().pixels * 5, std::int64_t(buffer_.width()) * buffer_.height()) << c.what;
  }
  // Texts moved one by one, in every alignment, turn and font: the old and
  // the new place of each are all that is painted again.
  int partial = 0;
  for (obj_handle item : Items(g_doc.PlotDb)) {
    if (vxpl_entity_kind(item) != VXPL_TEXT) continue;
    std::vector<double> bytes((vx_get_boxed_obj_size(item) + 15) / 8, 0.0);
    vxpl_read_entity(item, bytes.data(), vx_get_boxed_obj_size(item));
    reinterpret_cast<plot_text*>(bytes.data())->t.origin.x += 15000;
    vxpl_write_entity(item, bytes.data(), vx_get_boxed_obj_size(item));
    expectAsFresh("a text moved");
    partial += !picture_.last().whole;
  }
  EXPECT_GT(partial, 5);
}

// A completion block that draws (a rubber band erased, an entity drawn
// before it was stored): a fresh paint of the state after it shows none of
// that, and neither does the paint that ran it.
TEST_F(KeptPictureTest, WhatABlockDrewIsGoneAfterTheFinalRedraw) {
  static CompletionBlock blocks[kCompletionBlockCount];
  for (CompletionBlock& b : blocks) b = CompletionBlock{"none", [] { return false; }, [](PaintContext&) {}};
  static bool drawing = false;
  blocks[0] = CompletionBlock{"draws", [] { return drawing; },
                              [](PaintContext& pc) {
                                pc.dc.move_to(0, 0);
                                pc.dc.line_to(420000, 297000);
                                drawing = false;
                              }};
  g_paintCompletions.blocks = blocks;
  paintKept();
  drawing = true;
  expectAsFresh("a block that draws");
  EXPECT_EQ(picture_.last().whole, false);
  // A paint that a handler calls on the picture as it stands.
  gdi::QtDeviceContext dc(&buffer_);
  QtPictureSurface surface(buffer_, dc, keptCopy_);
  PaintKeeping keeping{picture_, surface};
  drawing = true;
  RunPaintCycle(dc, geometry_, host_, &keeping);
  dc.end();
  const QImage direct = buffer_.copy();
  EXPECT_TRUE(direct == paintFresh());
}

// A block that turns the grid off after it was drawn (the grid is not drawn
// while Delete is armed): the paint leaves the picture of the state after
// it, without the grid.
TEST_F(KeptPictureTest, APaintWhoseBlockChangesTheGridShowsTheStateAfterIt) {
  static CompletionBlock blocks[kCompletionBlockCount];
  for (CompletionBlock& b : blocks) b = CompletionBlock{"none", [] { return false; }, [](PaintContext&) {}};
  static bool arming = false;
  blocks[0] = CompletionBlock{"arms Delete", [] { return arming; }, [](PaintContext&) {
                                g_ed.DeleteState = 1;
                                arming = false;
                              }};
  g_paintCompletions.blocks = blocks;
  g_ed.GridVisible = 1;
  g_ed.GridStep = 10.0;
  paintKept();
  arming = true;
  const QImage kept = paintKept();
  ASSERT_EQ(g_ed.DeleteState, 1);
  EXPECT_TRUE(kept == paintFresh());
}


// The picture learns what changed from the store: entities added at the
// head, and those written, deleted or re-marked in place, told by whoever
// writes them (the store's writes, the header words written in place, the
// drawing writer's marks, the store's selection). What it cannot account
// for paints everything; either way the picture equals a fresh paint.
TEST_F(KeptPictureTest, WhatTheStoreTellsRepaintsRoundItAndTheRestPaintsEverything) {
  StrokeFontScope font;
  char tmpl[] = "/tmp/orv_kept_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, was = psys::current_dir();
  g_doc.DrawingPath = dir + "/Untitl.i";
  auto other = [](int seed) {
    list_db* db = vxpl_create_db();
    std::mt19937 rng(seed);
    for (int i = 0; i < 160; ++i) AddRandom(db, rng, i + 1);
    return db;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    int whole; // 1 painted whole, 0 only round the change, -1 either
  };
  const Case cases[] = {
      {"the first paint", [] {}, 1},
      {"a header written alone, as a pick marks",
       [&] {
         g_ed.EditStep = 1;
         auto h = vxpl_get<entity_header>(nthSegment(0));
         h.mark = 0;
         vxpl_put<entity_header>(nthSegment(0), h);
       },
       0},
      {"the drawing written, which clears the marks in place",
       [&] {
         // Without markers, which the writer deletes.
         for (obj_handle item : Items(g_doc.PlotDb))
           if (plotbytes::GetHeaderWord(item, plotbytes::kRole) == plotbytes::kRoleMarker) vxpl_delete_entity(item);
         g_ed.EditStep = 1;
         plotbytes::PutHeaderWord(nthSegment(2), plotbytes::kMark, 0);
         paintKept();
         ASSERT_TRUE(WriteDrawingFile(g_doc.PlotDb, 0));
       },
       0},
      {"the store's selection by a rectangle marks in place",
       [&] {
         xy_rect r{45000, 55000, 110000, 70000};
         vxpl_select_xy_rect_db(g_doc.PlotDb, &r);
       },
       -1},
      {"the edit ends: the marks kept while it went on are cleared", [] { g_ed.EditStep = 0; }, -1},
      {"a polyline cut to one point",
       [&] {
         for (obj_handle item : Items(g_doc.PlotDb))
           if (vxpl_entity_kind(item) == VXPL_POLYLINE) {
             std::vector<double> bytes((vx_get_boxed_obj_size(item) + 15) / 8, 0.0);
             vxpl_read_entity(item, bytes.data(), vx_get_boxed_obj_size(item));
             reinterpret_cast<plot_polyline*>(bytes.data())->pl.n = 1;
             vxpl_write_entity(item, bytes.data(), vx_get_boxed_obj_size(item));
             return;
           }
       },
       -1},
      {"an entity deleted and two added",
       [&] {
         vxpl_delete_entity(nthSegment(3));
         auto e = fx::Segment(fx::Header(1, 0, 300.0, 700), 60000, 70000, 100000, 72000);
         vxpl_add_segment(g_doc.PlotDb, &e);
         auto c = fx::Circle(fx::Header(2, 0, 300.0, 701), 120000, 80000, 5000);
         vxpl_add_circle(g_doc.PlotDb, &c);
       },
       0},
      {"an entity of another drawing written",
       [&] {
         list_db* db = other(5);
         auto h = vxpl_get<entity_header>(vx_get_first_obj(db->head));
         h.pen = 6;
         vxpl_put<entity_header>(vx_get_first_obj(db->head), h);
         vxpl_destroy_db(db);
       },
       -1},
      {"more changes than the store remembers, the first of them visible",
       [&] {
         plotbytes::PutHeaderWord(nthSegment(1), plotbytes::kPen, 7);
         for (int k = 0; k < 20000; ++k) plotbytes::PutHeaderWord(nthSegment(4), plotbytes::kRef1, 1 + k % 2);
       },
       1},
      {"the commit's compaction",
       [&] {
         vxpl_delete_entity(nthSegment(5));
         ASSERT_TRUE(CompactPlotDb());
       },
       1},
      {"nothing changed after it", [] {}, 0},
      {"another drawing reloaded into the same list, as Undo does",
       [&] {
         list_db* db = other(6);
         ASSERT_TRUE(WriteDumpFile(dir + "/reload.dat", DumpDb(db)));
         vxpl_destroy_db(db);
         ASSERT_TRUE(ReplaceDbFromDumpFile(g_doc.PlotDb, dir + "/reload.dat"));
       },
       1},
      {"a drawing of as many entities made in place of it",
       [&] {
         vxpl_destroy_db(g_doc.PlotDb);
         g_doc.PlotDb = other(7);
       },
       1},
  };
  for (const Case& c : cases) {
    c.change();
    expectAsFresh(c.what);
    if (c.whole >= 0) EXPECT_EQ(picture_.last().whole, c.whole == 1) << c.what;
    if (c.whole == 0) EXPECT_LT(picture_.last().pixels * 5, std::int64_t(buffer_.width()) * buffer_.height()) << c.what;
  }
  psys::set_current_dir(was);
  (void)std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
