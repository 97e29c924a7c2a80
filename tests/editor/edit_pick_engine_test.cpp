// The pick walk of the edit engine: which entity an aperture or a window
// takes, what is marked and what is drawn in the highlight colour.
#include "editor/edit/PickEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"
#include "tests/support/model_fixture.h"

namespace {

using Kind = gdi::RecordedPrimitive::Kind;

// The aperture is ±401 micrometres.
struct View : modelfx::EngineView {
  void pick(list_db*& db, double x, double y) { call(db, x, y, pickengine::kPick); }
  std::vector<gdi::ColorRef> lineColours() const {
    std::vector<gdi::ColorRef> out;
    for (const auto& r : dc.records_of(Kind::Line)) out.push_back(r.pen.color);
    return out;
  }
};

// Marks of the live entities from the head.
std::vector<int> Marks(list_db* db) {
  std::vector<int> out;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS))
    out.push_back(vxpl_get<entity_header>(item).mark);
  return out;
}

entity_header Role(int role, int number, int owner_index = 0, int ref1 = 0) {
  entity_header h = fx::Header(0, 0, 0.0, number);
  h.role = role;
  h.owner_index = owner_index;
  h.ref1 = ref1;
  return h;
}

class PickEngineTest : public FreshStateTest {};

TEST_F(PickEngineTest, ApertureTakesTheEntityNearestTheHead) {
  ScopedDb d; // the adders put each entity at the head: added last, walked first
  d.add(fx::Segment(fx::Header(0, 0, 300.0, 2), 0, 0, 10000, 0));
  d.add(fx::Segment(fx::Header(1, 0, 300.0, 1), 0, 0, 10000, 0));
  View v;
  v.pick(d.db, 5000, 100);
  EXPECT_EQ(g_ed.PickFound, 1);
  EXPECT_EQ(Marks(d.db), (std::vector<int>{0, 1}));
  EXPECT_EQ(v.lineColours(), (std::vector<gdi::ColorRef>{0x008080}));

  // A miss picks nothing; the mark already set stays and is drawn again.
  g_ed.PickFound = 0;
  View miss;
  miss.pick(d.db, 5000, 2000);
  EXPECT_EQ(g_ed.PickFound, 0);
  EXPECT_EQ(Marks(d.db), (std::vector<int>{0, 1}));
  EXPECT_EQ(miss.lineColours().size(), 1u);
}

TEST_F(PickEngineTest, TextsByApertureAndByWindow) {
  // Fixed measures: a character is half the font's cell wide; a font height
  // of 1000 micrometres is a 10-pixel cell, so "WWWW" is 2000 wide.
  struct Case {
    const char* what;
    const char* s;
    int fontHeight;
    double height;
    int saveBloc; // 0 aperture at (x, y), 3 the window
    double x, y;
    xy_rect window;
    bool picked;
  };
  const Case cases[] = {
      {"covers the aperture (0)", "WWWW", 1000, 1000, 0, 1000, 400, {}, true},
      {"inside the aperture (2)", "A", 200, 100, 0, 50, 50, {}, false},
      {"inside the window (2)", "WWWW", 1000, 1000, 3, 0, 0, {-500, -500, 3000, 2000}, true},
      {"crosses the window (3)", "WWWW", 1000, 1000, 3, 0, 0, {1000, -500, 3000, 2000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEditorState();
    ScopedDb d;
    d.addText(fx::Text(fx::Header(0, 0, 0.0, 1), c.s, 0, 0, c.height, c.fontHeight));
    g_ed.SaveBlocState = c.saveBloc;
    g_ed.WindowRect = c.window;
    View v;
    v.pick(d.db, c.x, c.y);
    EXPECT_EQ(g_ed.PickFound, c.picked ? 1 : 0);
    EXPECT_EQ(Marks(d.db), (std::vector<int>{c.picked ? 0 : 1}));
    // A window's choice is drawn by the repaint after it, not by the walk.
    const auto texts = v.dc.records_of(Kind::Text);
    ASSERT_EQ(texts.size(), c.picked && c.saveBloc == 0 ? 1u : 0u);
    if (!texts.empty()) {
      EXPECT_EQ(texts[0].color, 0x008080u);
    }
  }
}

TEST_F(PickEngineTest, PinZeroContactHandsThePickOn) {
  ScopedDb d;
  d.add(fx::Segment(fx::Header(0, 0, 0.0, 3), 50000, 0, 60000, 0)); // after the picked one: untouched
  d.add(fx::Segment(fx::Header(0, 0, 0.0, 2), 20000, 0, 30000, 0)); // away from the aperture
  d.add(fx::Segment(Role(2, 1, 0, 0), 0, 0, 0, 0));               // the set's head, pin 0
  View v;
  v.pick(d.db, 0, 0);
  EXPECT_EQ(g_ed.PickFound, 2);
  EXPECT_EQ(Marks(d.db), (std::vector<int>{0, 1, 1}));
  // The contact (marked) and the entity it hands on to are both highlighted.
  EXPECT_EQ(v.lineColours().size(), 2u);
}

TEST_F(PickEngineTest, ConnectionsArePickedOnlyByAPenChangeAndWholeRecords) {
  auto build = [](ScopedDb& d) {
    d.addPolyline(fx::Polyline(Role(6, 3, 8), false, {{0, 0}, {0, 5000}}));
    d.addPolyline(fx::Polyline(Role(6, 2, 7), false, {{9000, 0}, {9000, 5000}}));
    d.addPolyline(fx::Polyline(Role(6, 1, 7), false, {{0, 0}, {5000, 0}}));
  };
  {
    ScopedDb d;
    build(d);
    View v;
    v.pick(d.db, 2000, 0);
    EXPECT_EQ(g_ed.PickFound, 0);
    EXPECT_EQ(Marks(d.db), (std::vector<int>{1, 1, 1}));
  }
  {
    ScopedDb d;
    build(d);
    g_ed.PenChangeState = 1;
    View v;
    v.pick(d.db, 2000, 0);
    EXPECT_EQ(g_ed.PickFound, 1);
    EXPECT_EQ(Marks(d.db), (std::vector<int>{0, 0, 1}));
  }
}

TEST_F(PickEngineTest, WindowDeleteTakesContactSetsByTheirHead) {
  ScopedDb d;
  // In list order: head A (pin 0) inside the window, its pins 1 and 2
  // outside; head B (pin 0) outside with its pin 1; a free line inside.
  d.add(fx::Segment(fx::Header(0, 0, 0.0, 6), 100, 100, 200, 100));
  d.add(fx::Segment(Role(2, 5, 0, 1), 40000, 0, 40000, 0));
  d.add(fx::Segment(Role(2, 4, 0, 0), 30000, 0, 30000, 0));
  d.add(fx::Segment(Role(2, 3, 0, 2), 20000, 0, 20000, 0));
  d.add(fx::Segment(Role(2, 2, 0, 1), 10000, 0, 10000, 0));
  d.add(fx::Segment(Role(2, 1, 0, 0), 0, 0, 0, 0));
  g_ed.DeleteState = 2;
  g_ed.SaveBlocState = 3;
  g_ed.WindowRect = {-1000, -1000, 1000, 1000};
  View v;
  v.pick(d.db, 0, 0);
  EXPECT_EQ(Marks(d.db), (std::vector<int>{0, 0, 0, 1, 1, 0}));
  EXPECT_EQ(g_ed.PickFound, 6); // the last hit
}

TEST_F(PickEngineTest, SelectConnectionLinesMarksOneRecord) {
  ScopedDb d;
  d.addPolyline(fx::Polyline(Role(1, 4, 7), false, {{0, 0}, {1, 1}})); // a part, not a connection
  d.addPolyline(fx::Polyline(Role(6, 3, 8), false, {{0, 0}, {1, 1}}));
  d.addPolyline(fx::Polyline(Role(6, 2, 7), false, {{0, 0}, {1, 1}}));
  d.add(fx::Segment(Role(6, 1, 7), 0, 0, 1, 1)); // a segment is never a connection
  SelectConnectionLines(d.db, 7);
  EXPECT_EQ(Marks(d.db), (std::vector<int>{1, 0, 1, 1}));
}

} // namespace
