// Deletion by the edit engine outside the model files: plain entities, a
// contact set's head, the renumbering after it, and Edit > Delete completed
// by the paint, answered as data and through the real message box.
#include <gtest/gtest.h>

#include <QTimer>

#include <memory>

#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/NetFiles.h"
#include "editor/edit/EditDelete.h"
#include "editor/edit/PickEngine.h"
#include "editor/commands/CompleteDelete.h"
#include "editor/shell/Controls.h"
#include "interact_draw_support.h"
#include "tests/editor/render_support.h"
#include "tests/support/model_fixture.h"

namespace {

using modelfx::DeleteAt;
using modelfx::LiveEntities;

entity_header Contact(int number, int pin, int owner = 0) {
  entity_header h = fx::Header(4, 0, 1016.0, number);
  h.role = 2;
  h.ref1 = pin;
  h.owner = owner;
  h.grouped = owner != 0 ? 1 : 0;
  return h;
}

// Segments given head first (number i + 1 at position i + 1).
struct Segs {
  ScopedDb d;
  explicit Segs(const std::vector<plot_segment>& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) d.add(*it);
    g_doc.EntityCount = static_cast<int>(list.size());
  }
};

class EngineDelete : public FreshStateTest {};

TEST_F(EngineDelete, RenumberingNumbersEntitiesAndContactSets) {
  // Free contacts (no element) with pins 0 5 9 0 2, then two contacts of
  // element 4 with pins 1 and 2, which keep them; a plain line between.
  Segs s({fx::Segment(Contact(7, 0), 0, 0, 0, 0), fx::Segment(Contact(3, 5), 1, 0, 1, 0),
          fx::Segment(fx::Header(0, 0, 0.0, 30), 5, 5, 9, 9), fx::Segment(Contact(9, 9), 2, 0, 2, 0),
          fx::Segment(Contact(11, 0), 3, 0, 3, 0), fx::Segment(Contact(2, 2), 4, 0, 4, 0),
          fx::Segment(Contact(40, 1, 4), 6, 0, 6, 0), fx::Segment(Contact(41, 2, 4), 7, 0, 7, 0)});
  RenumberEntities(s.d.db);
  std::vector<int> numbers, pins;
  for (const auto& l : LiveEntities(s.d.db)) {
    numbers.push_back(l.h.number);
    pins.push_back(l.h.ref1);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(pins, (std::vector<int>{0, 1, 0, 2, 0, 1, 1, 2}));
}

TEST_F(EngineDelete, PlainEntityIsDeletedAndTheRestRenumbered) {
  Segs s({fx::Segment(fx::Header(0, 0, 100.0, 1), 0, 0, 10000, 0),
          fx::Segment(fx::Header(0, 0, 100.0, 2), 0, 5000, 10000, 5000),
          fx::Segment(fx::Header(0, 0, 100.0, 3), 0, 9000, 10000, 9000)});
  DeleteAt(s.d.db, 5000, 5000, 4);
  const auto live = LiveEntities(s.d.db);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(g_doc.EntityCount, 2);
  EXPECT_EQ(live[0].points[0].y, 0.0);
  EXPECT_EQ(live[1].points[0].y, 9000.0);
  EXPECT_EQ(live[1].h.number, 2);
  EXPECT_EQ(live[1].h.mark, 1);
}

TEST_F(EngineDelete, ContactSetHeadGoesWithThePickedContactOrTheWholeWindowedSet) {
  // A line, a set of three contacts (pins 0, 1, 2), a line.
  auto build = [] {
    return std::make_unique<Segs>(std::vector<plot_segment>{
        fx::Segment(fx::Header(0, 0, 0.0, 1), 0, 20000, 10000, 20000), fx::Segment(Contact(2, 0), 0, 0, 0, 0),
        fx::Segment(Contact(3, 1), 30000, 0, 30000, 0), fx::Segment(Contact(4, 2), 60000, 0, 60000, 0),
        fx::Segment(fx::Header(0, 0, 0.0, 5), 0, 40000, 10000, 40000)});
  };
  {
    // The head hands the aperture's pick on to pin 1; the walk ends at pin 2,
    // the next contact beyond the pick, and the head goes after the walk.
    auto s = build();
    DeleteAt(s->d.db, 0, 0, 4);
    const auto live = LiveEntities(s->d.db);
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(g_doc.EntityCount, 3);
    EXPECT_EQ(live[1].points[0].x, 60000.0);
    EXPECT_EQ(live[1].h.ref1, 1);
    EXPECT_EQ(live[2].h.number, 3);
  }
  {
    // A window round the head takes the whole set.
    ResetEditorState();
    auto s = build();
    g_ed.SaveBlocState = 3;
    g_ed.WindowRect = xy_rect{-500, -500, 500, 500};
    DeleteAt(s->d.db, 0, 0, 4);
    const auto live = LiveEntities(s->d.db);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(g_doc.EntityCount, 2);
    EXPECT_EQ(live[1].points[0].y, 40000.0);
    EXPECT_EQ(live[1].h.number, 2);
  }
}

TEST_F(EngineDelete, GroupedEntityOfNoElementShiftsTheModel) {
  // A line drawn in the model (grouped, no element) as object 1, before the
  // elements: the element records and the nets from it on move down by one.
  modelfx::ModelFixture m;
  entity_header h = fx::Header(0, 0, 100.0, 0);
  h.grouped = 1;
  h.role = 3;
  plot_segment line = fx::Segment(h, 0, 50000, 10000, 50000);
  ASSERT_EQ(vxpl_add_segment(g_doc.PlotDb, &line), 1);
  RenumberEntities(g_doc.PlotDb);
  g_doc.EntityCount = 32;
  DeleteAt(g_doc.PlotDb, 5000, 50000, 4);
  EXPECT_EQ(g_doc.EntityCount, 31);
  const auto live = LiveEntities(g_doc.PlotDb);
  ASSERT_EQ(live.size(), 31u);
  EXPECT_EQ(live.back().h.number, 31);

  std::int32_t H = 0;
  std::vector<ElementRecord> records;
  ASSERT_TRUE(ReadElementRecords(H, records));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ((std::vector<int>{records[0].first, records[1].first, records[2].first, records[2].last}),
            (std::vector<int>{0, 5, 11, 17}));
  netfiles::NetIndex nets;
  ASSERT_TRUE(nets.Load(m.path("Model/Serv/Nvesk.ink")));
  ASSERT_EQ(nets.nets().size(), 2u);
  EXPECT_EQ((std::vector<int>{nets.nets()[0].first, nets.nets()[0].last, nets.nets()[1].first, nets.nets()[1].last}),
            (std::vector<int>{17, 19, 19, 30}));
}

// ---- Edit > Delete through the main window ----

class DeleteCommand : public DrawCommandTest {
protected:
  // Two committed segments: one through the client point (500, 300), one
  // through (300, 200); Delete armed as its menu item leaves it.
  void drawTwo() {
    g_doc.PlotDb = vxpl_create_db();
    const cpoint a = world(500, 300), b = world(300, 200);
    plot_segment s1 = fx::Segment(fx::Header(0, 0, 0.0, 1), a.x - 5000, a.y, a.x + 5000, a.y);
    plot_segment s2 = fx::Segment(fx::Header(0, 0, 0.0, 2), b.x - 5000, b.y, b.x + 5000, b.y);
    ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s1));
    ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s2));
    g_doc.EntityCount = 2;
    ASSERT_TRUE(CommitPlotDb());
    arm();
  }
  static void arm() {
    g_ed.DeleteState = 1;
    g_ed.EditStep = 0;
    g_ed.DrawAreaMargins = 1;
  }
  static bool enabled(const char* name) { return ControlEnabled(*MainForm, name); }
};

TEST_F(DeleteCommand, ConfirmedDeletionWritesTheDrawingAndEmptyDisablesTheEdits) {
  drawTwo();
  dialogs_.messageAnswer = forms::mrOk;
  click(0, 500, 300);
  ASSERT_EQ(dialogs_.messages, (std::vector<std::string>{kDeleteQuestion}));
  EXPECT_EQ(g_ed.DeleteState, 0);
  EXPECT_EQ(g_ed.DrawAreaMargins, 0);
  EXPECT_EQ(g_doc.EntityCount, 1);
  ASSERT_EQ(readBack().size(), 1u);

  // A click on nothing asks nothing and keeps Delete armed.
  arm();
  click(0, 700, 500);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(g_ed.DeleteState, 1);

  // The last entity: the drawing is written empty, not left as it was.
  click(0, 300, 200);
  EXPECT_EQ(g_doc.EntityCount, 0);
  EXPECT_TRUE(readBack().empty());
  for (const char* name : kDeleteEmptyDisabled) EXPECT_FALSE(enabled(name)) << name;
  for (const char* name : kDeleteEmptyNoGridDisabled) EXPECT_FALSE(enabled(name)) << name;
  for (const char* name : kDeleteEndEnabled) EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(DeleteCommand, EscInTheRealQuestionKeepsTheDrawing) {
  drawTwo();
  const auto before = readBack();
  forms::setDialogDriver(nullptr);
  bool asked = false;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    asked = box->windowTitle() == "DELETE";
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &esc);
  });
  click(0, 500, 300);
  EXPECT_TRUE(asked);
  EXPECT_EQ(g_ed.DeleteState, 0);
  EXPECT_EQ(g_doc.EntityCount, 2);
  EXPECT_EQ(live(g_doc.PlotDb).size(), 2u);
  EXPECT_EQ(readBack(), before);
}

TEST_F(DeleteCommand, ModelElementGoesWithItsFiles) {
  // The model of three elements open instead of the new drawing.
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  modelfx::ModelFixture m;
  arm();
  QImage img(8, 8, QImage::Format_RGB32);
  gdi::QtDeviceContext dc(&img);
  ApplyViewMapping(dc, MainForm->Geometry());
  const gdi::Point at = dc.lp_to_dp(gdi::Point{46000, 1000}); // element 2's lower edge
  dialogs_.messageAnswer = forms::mrOk;
  click(0, at.x, at.y);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(g_doc.EntityCount, 20);
  EXPECT_EQ(m.file("Serv/Zapis.ink").substr(0, 5), "    3");
  // The working drawing holds what is left.
  std::FILE* f = std::fopen(m.path("Model/Untitl.i").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  list_db* db = vxpl_create_db();
  const int count = g_doc.EntityCount;
  EXPECT_EQ(ReadDrawingFile(f, nullptr, db, 0), kDrawingRead);
  std::fclose(f);
  g_doc.EntityCount = count;
  EXPECT_EQ(live(db).size(), 20u);
  vxpl_destroy_db(db);
}

} // namespace
