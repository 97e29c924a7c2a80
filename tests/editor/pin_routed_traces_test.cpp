// The copy of the routed traces that the paint draws while an armed command
// holds them out of the drawing: drawn only while the results it was read
// from exist, only in the view they were routed in, and never after a write
// that did not read them again.
#include "core_test_support.h"

#include <functional>
#include <string>
#include <vector>

#include "core_plot_fixtures.h"
#include "doc_reader_support.h"

#include "editor/document/ElementRecords.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/Undo.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"

namespace {

int Markers(const list_db* db) {
  int n = 0;
  for (const docfx::Ent& e : docfx::Entities(db))
    n += (e.kind == VXPL_SEGMENT || e.kind == VXPL_POLYLINE) && e.h().role == 7 ? 1 : 0;
  return n;
}

class PinRoutedTraces : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    quiet_ = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
    makeModel();
    // Results are read in a model, where the reader makes its unexplained
    // items temporary markers.
    write("Model/Serv/Zapis.ink", FormatZapisHeader(1));
  }
  void TearDown() override {
    DeleteRouterResults(std::string());
    SetRunUndoable(false);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    SetCoreMessageHandler(quiet_);
    CoreTempDir::TearDown();
  }
  // A board of two elements' contacts in a model, routed: its results read
  // in after the run, then held out of the drawing by an armed command's
  // snapshot, so the paint draws the copy.
  void RoutedAndArmed() {
    g_doc.ModelRegime = 1;
    g_doc.ModelFilesActive = 1;
    g_doc.ModelView = kViewBoard;
    g_doc.DocumentKind = kDocDrawing;
    g_doc.DrawingPath = path("Model/Untitl.i");
    write("Model/S0001.I", docfx::TwoSegments());
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = vxpl_create_db();
    for (int e = 1; e <= 2; ++e) {
      entity_header h = fx::Header(4, 0, 1016.0, e);
      h.role = 2;
      h.owner = e;
      h.ref1 = 1;
      plot_segment s = fx::Segment(h, 10000.0 * e, 10000, 10000.0 * e, 10000);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    }
    g_doc.EntityCount = 2;
    RecordRoutedBoard(g_doc.PlotDb);
    const LoadedResults r = LoadRouterResults(g_doc.PlotDb, path("Model"));
    ASSERT_EQ(r.drawings, 1);
    ASSERT_EQ(Markers(g_doc.PlotDb), 2);
    SetRunUndoable(true);
    // While the drawing shows its own markers the copy is not drawn.
    ASSERT_EQ(RoutedTracesApart(g_doc.PlotDb), nullptr);
    ArmACommand();
    list_db* copy = RoutedTracesApart(g_doc.PlotDb);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(Markers(copy), 2);
    messages.clear();
  }
  static void ArmACommand() {
    SetRunUndoable(false);
    PurgeTempObjects(g_doc.PlotDb);
  }
  // The first contact moved by dx.
  static void MoveAContact(double dx) {
    obj_handle cursor = g_doc.PlotDb->head, item{}, last = vx_null_handle();
    while (!vx_is_null(item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT)))) last = item;
    plot_segment c = vxpl_get<plot_segment>(last);
    c.s.p1.x += dx;
    c.s.p2.x += dx;
    vxpl_write_entity(last, &c, sizeof c);
  }
  std::vector<std::string> messages;
  CoreMessageHandler quiet_;
};

// From a routed board whose traces an armed command holds out of the
// drawing, what the user does next decides whether the paint still draws
// the kept copy.
TEST_F(PinRoutedTraces, TheCopyIsDrawnOnlyWhileItsResultsAndItsViewStand) {
  struct Row {
    const char* name;
    std::function<void()> act;
    bool drawn;
    int messages;
  };
  const std::vector<Row> rows = {
      {"nothing more", [this] {}, true, 0},
      {"a write that changed nothing of the board reads them again, and the next arming holds them out",
       [this] {
         ShowRoutedTraces(g_doc.PlotDb);
         ASSERT_EQ(Markers(g_doc.PlotDb), 2);
         ArmACommand();
       },
       true, 0},
      // Results deleted.
      {"the results deleted (Undo of the run)", [this] {
         SetRunUndoable(true);
         TakeBackRunForUndo();
       },
       false, 0},
      {"the results deleted by the editor", [this] { DeleteRouterResults(path("Model")); }, false,
       0},
      {"the results deleted from the model folder",
       [this] { ASSERT_TRUE(psys::delete_file(path("Model/S0001.I"))); }, false, 0},
      // The other view.
      {"the scheme shown", [this] { g_doc.ModelView = kViewScheme; }, false, 0},
      {"the scheme shown and written", [this] {
         g_doc.ModelView = kViewScheme;
         ShowRoutedTraces(g_doc.PlotDb);
       },
       false, 0},
      {"another drawing shown", [this] { g_doc.DrawingPath = path("Model/Other.i"); }, false, 0},
      {"a drawing outside the model", [this] { g_doc.ModelRegime = g_doc.ModelFilesActive = 0; }, false, 0},
      // An edit that takes the traces away: one message, and the copy goes
      // with the results.
      {"a contact moved and written", [this] {
         MoveAContact(2540);
         ShowRoutedTraces(g_doc.PlotDb);
       },
       false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(RoutedAndArmed());
    r.act();
    list_db* copy = RoutedTracesApart(g_doc.PlotDb);
    EXPECT_EQ(copy != nullptr, r.drawn);
    if (copy) EXPECT_EQ(Markers(copy), 2);
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(r.messages)) << ::testing::PrintToString(messages);
    DeleteRouterResults(path("Model"));
  }
}

// The paint's kept picture repaints whole when the copy comes or goes: each
// change of the copy is counted.
TEST_F(PinRoutedTraces, EveryChangeOfTheCopyIsCounted) {
  ASSERT_NO_FATAL_FAILURE(RoutedAndArmed());
  std::uint64_t seen = RoutedTracesApartChanges();
  MoveAContact(2540);
  ShowRoutedTraces(g_doc.PlotDb);
  EXPECT_GT(RoutedTracesApartChanges(), seen);
  ASSERT_NO_FATAL_FAILURE(RoutedAndArmed());
  seen = RoutedTracesApartChanges();
  ShowRoutedTraces(g_doc.PlotDb); // read again: dropped and kept anew
  EXPECT_GE(RoutedTracesApartChanges(), seen + 2);
}

} // namespace
