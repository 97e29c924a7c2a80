// Whole elements: selection with its highlight, deletion with renumbering
// and the rejoin of connections through the deleted element, and the pin
// number a contact set continues from.
#include "editor/edit/SelectElement.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core_plot_fixtures.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"

namespace {

using Kind = gdi::RecordedPrimitive::Kind;

// A committed drawing: the list runs oldest first, positions are numbers.
// Five elements of ten entities (numbers 10(k-1)+1 .. 10k): a segment, a
// circle, an arc, an ellipse, an elliptic arc, a polyline, a text and a
// plain line of role 1, then two contacts (pins 1 and 2). Then connection
// pieces (role 6) given by the test, numbered from 51.
struct Piece {
  std::int32_t net;
  std::int32_t e1, pin1, e2, pin2;
};

cpoint PinPoint(std::int32_t element, std::int32_t pin) { return {10000.0 * element, 1000.0 * pin}; }

class ElementDrawing {
public:
  explicit ElementDrawing(const std::vector<Piece>& pieces) {
    db_ = vxpl_create_db();
    std::vector<std::function<void()>> adds;
    int number = 0;
    for (int k = 1; k <= 5; ++k) {
      const double x = 10000.0 * k;
      for (int i = 0; i < 10; ++i) {
        entity_header h = fx::Header(0, 0, 250.0, ++number);
        h.grouped = 1;
        h.role = i < 8 ? 1 : 2;
        h.owner = k;
        h.owner_index = 100 + k;
        adds.push_back([=, this] { AddPart(h, i, x); });
      }
    }
    for (const Piece& p : pieces) {
      entity_header h = fx::Header(2, 0, 0.0, ++number);
      h.grouped = 1;
      h.role = 6;
      h.owner = p.net;
      h.owner_index = 7;
      h.ref1 = p.e1;
      h.ref2 = p.pin1;
      h.ref3 = p.e2;
      h.ref4 = p.pin2;
      const cpoint a = PinPoint(p.e1, p.pin1), b = PinPoint(p.e2, p.pin2);
      adds.push_back([=, this] {
        auto buf = fx::Polyline(h, false, {{a.x, a.y}, {b.x, b.y}});
        vxpl_add_polyline(db_, buf.as<plot_polyline>());
      });
    }
    for (auto it = adds.rbegin(); it != adds.rend(); ++it) (*it)();
    g_doc.EntityCount = number;
  }
  ~ElementDrawing() { vxpl_destroy_db(db_); }
  list_db* db() const { return db_; }

  // The live entities from the head: header and, for polylines, the points.
  struct Live {
    std::uint8_t kind;
    entity_header h;
    std::vector<cpoint> points;
  };
  std::vector<Live> live() const {
    std::vector<Live> out;
    obj_handle cursor = db_->head;
    for (obj_handle item = vxpl_next_entity(db_, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(db_, &cursor, VXPL_LIVE_KINDS)) {
      Live l{vxpl_entity_kind(item), vxpl_get<entity_header>(item), {}};
      if (l.kind == VXPL_POLYLINE) {
        std::vector<double> buf((vx_get_boxed_obj_size(item) + 7) / 8);
        vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
        const auto* pl = &reinterpret_cast<const plot_polyline*>(buf.data())->pl;
        l.points.assign(pl->p, pl->p + pl->n);
      }
      out.push_back(l);
    }
    return out;
  }

private:
  void AddPart(entity_header h, int i, double x) {
    switch (i) {
    case 0: {
      auto e = fx::Segment(h, x, 0, x + 2000, 0);
      vxpl_add_segment(db_, &e);
      break;
    }
    case 1: {
      auto e = fx::Circle(h, x, 3000, 500);
      vxpl_add_circle(db_, &e);
      break;
    }
    case 2: {
      auto e = fx::Arc(h, x, 3000, 800, 0, 1.5);
      vxpl_add_arc(db_, &e);
      break;
    }
    case 3: {
      auto e = fx::Ellipse(h, x, 6000, 0, 1, 900, 300);
      vxpl_add_ellip(db_, &e);
      break;
    }
    case 4: {
      auto e = fx::EllArc(h, x, 6000, 0, 1, 900, 300, 0, 2);
      vxpl_add_trellip(db_, &e);
      break;
    }
    case 5: {
      auto b = fx::Polyline(h, true, {{x, 8000}, {x + 1000, 8000}, {x + 1000, 9000}});
      vxpl_add_polyline(db_, b.as<plot_polyline>());
      break;
    }
    case 6: {
      auto b = fx::Text(h, "DD", x, 9500, 2500);
      vxpl_add_text(db_, b.as<plot_text>());
      break;
    }
    case 7: {
      h.line_type = 2; // dashed
      auto e = fx::Segment(h, x, 500, x + 2000, 500);
      vxpl_add_segment(db_, &e);
      break;
    }
    default: { // the contacts: zero-length segments at their pins
      h.ref1 = i - 7;
      const cpoint p = PinPoint(h.owner, h.ref1);
      auto e = fx::Segment(h, p.x, p.y, p.x, p.y);
      vxpl_add_segment(db_, &e);
    }
    }
  }
  list_db* db_;
};

// 100 micrometres per pixel, y up.
struct View {
  gdi::RecordingDeviceContext dc;
  View() {
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(100, 100);
    dc.set_viewport_ext(1, -1);
  }
};

class SelectElementTest : public FreshStateTest {};

// Net 1 runs 2 -> 3 -> 4 through the element deleted below; net 2 joins
// elements 4 and 5, net 3 elements 1 and 2.
const std::vector<Piece> kThrough = {{1, 2, 1, 3, 1}, {1, 3, 2, 4, 1}, {2, 4, 2, 5, 1}, {3, 1, 2, 2, 2}};
const std::vector<Piece> kThroughReversed = {{1, 3, 2, 4, 1}, {1, 2, 1, 3, 1}, {2, 4, 2, 5, 1}, {3, 1, 2, 2, 2}};

TEST_F(SelectElementTest, DeletingElementThreeOfFive) {
  for (const auto* pieces : {&kThrough, &kThroughReversed}) {
    SCOPED_TRACE(pieces == &kThrough ? "walk meets 2 -> 3 first" : "walk meets 3 -> 4 first");
    ElementDrawing d(*pieces);
    View view;
    g_ed.DeleteState = 4;
    g_ed.PickFound = 21;
    std::int32_t first = -1, last = -1;
    SelectElement(d.db(), view.dc, 3, &first, &last);
    EXPECT_EQ(first, 21);
    EXPECT_EQ(last, 30);

    const auto live = d.live();
    // 50 parts less 10, and 4 pieces less the one dropped.
    ASSERT_EQ(live.size(), 43u);
    EXPECT_EQ(g_doc.EntityCount, 43);
    std::map<std::int32_t, int> perOwner;
    for (size_t i = 0; i < 40; ++i) {
      const entity_header& h = live[i].h;
      // Numbers close up: the list runs 1 .. 40 again.
      EXPECT_EQ(h.number, static_cast<std::int32_t>(i + 1));
      ++perOwner[h.owner];
      EXPECT_EQ(h.owner_index, 100 + h.owner) << "entity " << i + 1;
      EXPECT_EQ(h.mark, 1);
    }
    EXPECT_EQ(perOwner, (std::map<std::int32_t, int>{{1, 10}, {2, 10}, {3, 10}, {4, 10}}));
    // The contacts of the old element 4 are those of element 3 now.
    EXPECT_EQ(live[28].h.role, 2);
    EXPECT_EQ(live[28].h.owner, 3);

    // The pieces, renumbered after the ten parts and the dropped piece.
    std::vector<Piece> pieces_left;
    for (size_t i = 40; i < live.size(); ++i) {
      const entity_header& h = live[i].h;
      EXPECT_EQ(live[i].kind, VXPL_POLYLINE);
      EXPECT_EQ(h.mark, 1);
      EXPECT_EQ(h.number, static_cast<std::int32_t>(i + 1));
      pieces_left.push_back({h.owner, h.ref1, h.ref2, h.ref3, h.ref4});
      // The drawn line runs between the contacts its references name,
      // which hold their old places.
      const cpoint a = PinPoint(h.ref1 >= 3 ? h.ref1 + 1 : h.ref1, h.ref2);
      const cpoint b = PinPoint(h.ref3 >= 3 ? h.ref3 + 1 : h.ref3, h.ref4);
      ASSERT_EQ(live[i].points.size(), 2u);
      EXPECT_EQ(live[i].points[0].x, a.x);
      EXPECT_EQ(live[i].points[0].y, a.y);
      EXPECT_EQ(live[i].points[1].x, b.x);
      EXPECT_EQ(live[i].points[1].y, b.y);
    }
    // Net 1 keeps one piece 2 -> old 4 (now 3); net 2 runs 3 -> 4.
    ASSERT_EQ(pieces_left.size(), 3u);
    EXPECT_EQ(pieces_left[0].net, 1);
    EXPECT_EQ(pieces_left[0].e1, 2);
    EXPECT_EQ(pieces_left[0].pin1, 1);
    EXPECT_EQ(pieces_left[0].e2, 3);
    EXPECT_EQ(pieces_left[0].pin2, 1);
    EXPECT_EQ(pieces_left[1].e1, 3);
    EXPECT_EQ(pieces_left[1].e2, 4);
    EXPECT_EQ(pieces_left[2].e1, 1);
    EXPECT_EQ(pieces_left[2].e2, 2);

    // Everything of the element was erased in white.
    for (const auto& rec : view.dc.records()) {
      if (rec.kind == Kind::Text) EXPECT_EQ(rec.color, 0xFFFFFFu);
      else EXPECT_EQ(rec.pen.color, 0xFFFFFFu);
    }
    EXPECT_FALSE(view.dc.records().empty());
  }
}

TEST_F(SelectElementTest, HighlightMarksTheElementAndItsPieces) {
  ElementDrawing d(kThrough);
  View view;
  std::int32_t first = 0, last = 0;
  SelectElement(d.db(), view.dc, 4, &first, &last);
  EXPECT_EQ(first, 31);
  EXPECT_EQ(last, 40);
  const auto live = d.live();
  ASSERT_EQ(live.size(), 54u);
  for (const auto& l : live) {
    const bool member = l.h.owner == 4 && l.h.role != 6;
    const bool attached = l.h.role == 6 && (l.h.ref1 == 4 || l.h.ref3 == 4);
    EXPECT_EQ(l.h.mark, member || attached ? 0 : 1) << "entity " << l.h.number;
  }
  EXPECT_EQ(g_doc.EntityCount, 54); // only a deletion sets it

  // Olive, with the entity width, 4 pixels for contacts and 1 for texts;
  // curves and the dashed line in many pieces, the text once.
  std::map<std::int32_t, int> widths;
  int texts = 0;
  for (const auto& rec : view.dc.records()) {
    if (rec.kind == Kind::Text) {
      EXPECT_EQ(rec.color, 0x008080u);
      ++texts;
      continue;
    }
    EXPECT_EQ(rec.pen.color, 0x008080u);
    ++widths[rec.pen.width];
  }
  EXPECT_EQ(texts, 1);
  // Contacts 4 pixels wide, the pieces (width 0) one pixel, the parts their
  // 250 micrometres: between 2 and 3 pixels.
  EXPECT_GT(widths[4], 0);
  EXPECT_GT(widths[1], 0);
  EXPECT_GT(widths[2] + widths[3], 0);
}

TEST_F(SelectElementTest, StrokeTextsHighlightInStrokesOnePixelWide) {
  StrokeFontScope font;
  ScopedDb db;
  entity_header h = fx::Header(0, 0, 700.0, 1);
  h.role = 1;
  h.owner = 1;
  db.addText(FaceText(h, "AA", "Redarazi", 0, 0, 10));
  View view;
  std::int32_t first = 0, last = 0;
  SelectElement(db.db, view.dc, 1, &first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(view.dc.records_of(Kind::Text).empty());
  const auto lines = view.dc.records_of(Kind::Line);
  ASSERT_EQ(lines.size(), 4u); // two strokes a letter in the test font
  for (const auto& l : lines) {
    EXPECT_EQ(l.pen.color, 0x008080u);
    EXPECT_EQ(l.pen.width, 1);
  }
}

TEST_F(SelectElementTest, UnknownElementAndCopyArmed) {
  // No entity carries element 9: nothing is selected, but what was marked
  // already is drawn.
  {
    ElementDrawing d(kThrough);
    View view;
    obj_handle cursor = d.db()->head;
    obj_handle item = vxpl_next_entity(d.db(), &cursor, VXPL_LIVE_KINDS);
    auto h = vxpl_get<entity_header>(item);
    h.mark = 0;
    vxpl_put(item, h);
    std::int32_t first = -1, last = -1;
    SelectElement(d.db(), view.dc, 9, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(view.dc.records_of(Kind::Line).size(), 1u);
  }
  // While a copy is armed the pieces are neither marked nor drawn.
  {
    ElementDrawing d(kThrough);
    View view;
    g_ed.CopyKind = 1;
    std::int32_t first = 0, last = 0;
    SelectElement(d.db(), view.dc, 3, &first, &last);
    for (const auto& l : d.live()) {
      if (l.h.role == 6) {
        EXPECT_EQ(l.h.mark, 1);
      }
    }
    // Element 3 lies between x 29100 and 32000 (device 291 to 320);
    // the pieces reach out to elements 2 and 4.
    EXPECT_FALSE(view.dc.records_of(Kind::Line).empty());
    for (const auto& rec : view.dc.records_of(Kind::Line))
      for (const auto& pt : rec.points) {
        EXPECT_GE(pt.x, 280);
        EXPECT_LE(pt.x, 330);
      }
  }
}

TEST_F(SelectElementTest, SingleDeletionTakesOnlyThePickedEntity) {
  // A grouped entity of no element (element number 0, a model's drawing):
  // only the entity at the picked position goes; free contacts (role 2,
  // element 0) and connections ending at them stay.
  ElementDrawing d({{1, 0, 1, 2, 1}});
  {
    // Turn element 1's contacts into free ones.
    obj_handle cursor = d.db()->head;
    for (obj_handle item = vxpl_next_entity(d.db(), &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(d.db(), &cursor, VXPL_LIVE_KINDS)) {
      auto h = vxpl_get<entity_header>(item);
      if (h.owner == 1 && h.role == 2) h.owner = 0;
      if (h.number == 15) {
        h.role = 3;
        h.owner = 0;
      }
      vxpl_put(item, h);
    }
  }
  View view;
  g_ed.DeleteState = 4;
  g_ed.PickFound = 15;
  std::int32_t first = -1, last = -1;
  SelectElement(d.db(), view.dc, 0, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  const auto live = d.live();
  ASSERT_EQ(live.size(), 50u);
  EXPECT_EQ(g_doc.EntityCount, 50);
  for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i].h.number, static_cast<std::int32_t>(i + 1));
  EXPECT_EQ(live[8].h.owner, 0); // a free contact stays
  EXPECT_EQ(live[14].h.owner, 2); // entity 16 moved up into position 15
  EXPECT_EQ(live[49].h.ref1, 0);
  EXPECT_EQ(live[49].h.ref3, 2);
}

TEST_F(SelectElementTest, GetLastContactNumber) {
  auto contact = [](int pin) {
    auto e = fx::Segment(fx::Header(), 0, 0, 0, 0);
    e.h.role = 2;
    e.h.ref1 = pin;
    return e;
  };
  auto plain = fx::Segment(fx::Header(), 0, 0, 10, 0);
  auto circle = fx::Circle(fx::Header(), 0, 0, 10);
  struct Case {
    const char* what;
    std::vector<std::function<void(list_db*)>> walk;
    std::int32_t expected;
  } cases[] = {
      {"empty", {}, 0},
      {"plain segment first", {[&](list_db* db) { vxpl_add_segment(db, &plain); },
                               [&](list_db* db) { auto c = contact(3); vxpl_add_segment(db, &c); }}, 0},
      {"contact first", {[&](list_db* db) { auto c = contact(3); vxpl_add_segment(db, &c); },
                         [&](list_db* db) { vxpl_add_segment(db, &plain); }}, 3},
      {"after a circle", {[&](list_db* db) { vxpl_add_circle(db, &circle); },
                          [&](list_db* db) { auto c = contact(7); vxpl_add_segment(db, &c); }}, 7},
      {"no segment", {[&](list_db* db) { vxpl_add_circle(db, &circle); }}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_db* db = vxpl_create_db();
    for (auto it = c.walk.rbegin(); it != c.walk.rend(); ++it) (*it)(db);
    EXPECT_EQ(GetLastContactNumber(db), c.expected);
    vxpl_destroy_db(db);
  }
}

} // namespace
