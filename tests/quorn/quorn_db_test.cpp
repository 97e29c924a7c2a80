// The plot database: stored sizes and types, walking, deletion in place,
// selection and the dash patterns.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "objects/quorn/quorn.h"
#include "objects/tessary/tessary_debug.h"

namespace {

// The comma expression runs the call during static initialisation, before any test body, and
// leaves 0 as the constant's value.
const int kPoisonOn = (vx_debug_set_poison(1), 0);

// The seed shifts the numeric fields so that entities can be told apart, for example by number =
// 300 + seed. The mark starts at 1, so a test that expects 0 after a selection shows that the mark
// was really cleared.
entity_header header(int32_t seed) {
  entity_header h{};
  h.pen = seed;
  h.line_type = seed + 1;
  h.width = 250.5 + seed;
  h.mark = 1;
  h.grouped = 1;
  h.role = 3;
  h.owner = 100 + seed;
  h.owner_index = 200 + seed;
  h.number = 300 + seed;
  h.ref1 = -1;
  h.ref2 = -2;
  h.ref3 = -3;
  h.ref4 = -4;
  return h;
}

plot_segment make_segment(double x1, double y1, double x2, double y2, int32_t seed = 0) {
  plot_segment e{};
  e.h = header(seed);
  e.s = segment{{x1, y1}, {x2, y2}};
  return e;
}

plot_circle make_circle(double cx, double cy, double r) {
  plot_circle e{};
  e.h = header(1);
  e.chord_angle = 1.0;
  e.c = circle{{cx, cy}, r};
  return e;
}

plot_arc make_arc(double cx, double cy, double r, double a0, double a1) {
  plot_arc e{};
  e.h = header(2);
  e.chord_angle = 1.0;
  e.arc = trcircle{{cx, cy}, r, a0, a1};
  return e;
}

plot_ellip make_ellip(double cx, double cy, double a, double b) {
  plot_ellip e{};
  e.h = header(3);
  e.e = ellip{{cx, cy}, {0.0, 1.0}, a, b};
  return e;
}

plot_trellip make_trellip(double cx, double cy, double a, double b) {
  plot_trellip e{};
  e.h = header(4);
  e.e = trellip{{{cx, cy}, {0.0, 1.0}, a, b}, 0.0, 1.0};
  return e;
}

// Holds entities whose length depends on their contents. 64-bit words give the alignment that the
// doubles need, and the size is rounded up: 181 bytes take 23 words, 184 bytes. Pointers from as()
// are valid only while the buffer lives.
struct Buffer {
  std::vector<uint64_t> words; // 8-byte aligned storage
  explicit Buffer(uint32_t bytes) : words((bytes + 7) / 8, 0) {}
  template <class T>
  T* as() {
    return reinterpret_cast<T*>(words.data());
  }
};

// The points follow the fixed part directly, 16 bytes each, so the buffer has to be sized for the
// point count before anything is written: 64 + 3 * 16 = 112 bytes for three points.
Buffer make_polyline(std::vector<cpoint> pts, uint32_t closed = 0) {
  Buffer b(vxpl_polyline_entity_size(static_cast<uint32_t>(pts.size())));
  auto* e = b.as<plot_polyline>();
  e->h = header(5);
  e->pl.closed = closed;
  e->pl.n = static_cast<uint32_t>(pts.size());
  std::memcpy(e->pl.p, pts.data(), pts.size() * sizeof(cpoint));
  return b;
}

// The characters are stored without a terminating zero; len alone tells where they end. The font
// is filled with a recognisable byte so that the comparison of stored bytes covers it too.
Buffer make_text(const char* s, double x, double y, double height_um) {
  uint32_t len = static_cast<uint32_t>(std::strlen(s));
  Buffer b(vxpl_text_entity_size(len));
  auto* e = b.as<plot_text>();
  e->h = header(6);
  std::memset(&e->font, 0x5A, sizeof e->font);
  e->t.origin = cpoint{x, y};
  e->t.dir = direct{0.0, 1.0};
  e->t.align = 2;
  e->t.height = height_um;
  e->t.len = len;
  std::memcpy(e->t.str, s, len);
  return b;
}

// Takes the length from the stored object itself, so an entity saved with the wrong size shows up
// in the caller's size check.
std::vector<uint8_t> stored_bytes(obj_handle item) {
  std::vector<uint8_t> out(vx_get_boxed_obj_size(item));
  vxpl_read_entity(item, out.data(), static_cast<uint32_t>(out.size()));
  return out;
}

// Reads just the leading header, which the entities share, so it works whatever kind the item is.
int32_t mark_of(obj_handle item) {
  entity_header h;
  vxpl_read_entity(item, &h, sizeof h);
  return h.mark;
}

// Walks from the head with a cursor that vxpl_next_entity moves forward, until it returns a null
// handle. The mask has one bit per kind. Additions go to the front, so the result is newest first.
std::vector<obj_handle> items(const list_db* db, uint32_t mask) {
  std::vector<obj_handle> out;
  obj_handle cursor = db->head;
  for (obj_handle it = vxpl_next_entity(db, &cursor, mask); !vx_is_null(it);
       it = vxpl_next_entity(db, &cursor, mask))
    out.push_back(it);
  return out;
}

struct DbDeleter {
  void operator()(list_db* db) const { vxpl_destroy_db(db); }
};
using Db = std::unique_ptr<list_db, DbDeleter>;

class QuornDb : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)kPoisonOn;
    db_.reset(vxpl_create_db());
    ASSERT_NE(db_, nullptr);
  }
  // The page budget belongs to the store, not to this database. It is reset here so that a test
  // which stops early at a failed assertion cannot starve the next one.
  void TearDown() override { vx_debug_set_page_budget(-1); }
  Db db_;
};

} // namespace

// Stores one entity of each kind, with two lengths for polyline and text, and checks size, type
// and bytes. In the type, the high byte is the kind and the low byte is 7 throughout: 0x0507 for a
// segment.
TEST_F(QuornDb, StoredSizesAndTypesReadBackUnchanged) {
  Buffer poly1 = make_polyline({{1, 2}});
  Buffer poly3 = make_polyline({{1, 2}, {3, 4}, {5, 6}}, 1);
  Buffer text0 = make_text("", 10, 20, 5000);
  Buffer text5 = make_text("Hello", 10, 20, 5000);
  plot_segment seg = make_segment(1, 2, 3, 4);
  plot_circle cir = make_circle(5, 6, 7);
  plot_arc arc = make_arc(5, 6, 7, 0.5, 1.5);
  plot_ellip ell = make_ellip(1, 1, 4, 2);
  plot_trellip tre = make_trellip(1, 1, 4, 2);

  struct Case {
    const char* what;
    int32_t (*add)(list_db*, const void*);
    const void* entity;
    uint32_t size;
    obj_type type;
  };
// The lambda captures nothing, so it converts to the plain function pointer in Case, and the cast
// inside gives each typed adder the same signature.
#define ADDER(fn, T) [](list_db* d, const void* e) { return fn(d, static_cast<const T*>(e)); }
  const Case cases[] = {
      {"segment", ADDER(vxpl_add_segment, plot_segment), &seg, 88, 0x0507},
      {"circle", ADDER(vxpl_add_circle, plot_circle), &cir, 88, 0x0107},
      {"arc", ADDER(vxpl_add_arc, plot_arc), &arc, 104, 0x0007},
      {"ellipse", ADDER(vxpl_add_ellip, plot_ellip), &ell, 104, 0x0207},
      {"elliptic arc", ADDER(vxpl_add_trellip, plot_trellip), &tre, 120, 0x0807},
      {"polyline of 1", ADDER(vxpl_add_polyline, plot_polyline), poly1.as<plot_polyline>(), 16 * 1 + 64, 0x0607},
      {"polyline of 3", ADDER(vxpl_add_polyline, plot_polyline), poly3.as<plot_polyline>(), 16 * 3 + 64, 0x0607},
      {"text of 0", ADDER(vxpl_add_text, plot_text), text0.as<plot_text>(), 0 + 176, 0x0707},
      {"text of 5", ADDER(vxpl_add_text, plot_text), text5.as<plot_text>(), 5 + 176, 0x0707},
  };
#undef ADDER
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.add(db_.get(), c.entity), 1);
    obj_handle item = vx_get_first_obj(db_->head); // added last, walked first
    EXPECT_EQ(vx_get_obj_type(item), c.type);
    EXPECT_EQ(vx_get_boxed_obj_size(item), c.size);
    // A count of 1 also shows that vx_get_first_obj hands out the object without taking a
    // reference, so the test has nothing to release.
    EXPECT_EQ(vx_get_obj_ptr(item)->refcount, 1u); // held by its pair only
    std::vector<uint8_t> back = stored_bytes(item);
    ASSERT_EQ(back.size(), c.size);
    EXPECT_EQ(std::memcmp(back.data(), c.entity, c.size), 0);
    // The adder by kind stores the same.
    ASSERT_EQ(vxpl_add_of_kind(db_.get(), vx_type_kind(c.type), c.entity), 1);
    obj_handle again = vx_get_first_obj(db_->head);
    EXPECT_EQ(vx_get_obj_type(again), c.type);
    EXPECT_EQ(stored_bytes(again), back);
  }
  // Pairs and deleted cells have kind numbers of their own but are not entities to add, so both
  // are turned down with 0.
  EXPECT_EQ(vxpl_add_of_kind(db_.get(), VXPL_PAIR, &seg), 0);
  EXPECT_EQ(vxpl_add_of_kind(db_.get(), VXPL_DELETED, &seg), 0);
  EXPECT_EQ(vxpl_polyline_entity_size(3), 112u);
  EXPECT_EQ(vxpl_text_entity_size(5), 181u);
}

TEST_F(QuornDb, DeletedEntityIsSkippedByWalkersAndFreedOnDestroy) {
  vx_store_stats before;
  // Measured with the fixture's own database alive. The second database lives in the inner block
  // and is destroyed at its end, so the two measurements must agree.
  vx_debug_stats(&before);
  {
    Db db(vxpl_create_db());
    for (int i = 0; i < 3; ++i) {
      plot_segment s = make_segment(i, 0, i, 10, i);
      ASSERT_EQ(vxpl_add_segment(db.get(), &s), 1);
    }
    plot_circle c = make_circle(0, 0, 5);
    vxpl_add_circle(db.get(), &c);
    std::vector<obj_handle> segs = items(db.get(), VXPL_KIND_BIT(VXPL_SEGMENT));
    ASSERT_EQ(segs.size(), 3u);
    entity_header h;
    vxpl_read_entity(segs[0], &h, sizeof h);
    // The seeds were 0, 1 and 2, so the last segment added carries number 300 + 2.
    EXPECT_EQ(h.number, 302); // newest first

    // Deletion in place is a write to byte 1 of the cell, as the editor does.
    reinterpret_cast<uint8_t*>(vx_get_obj_ptr(segs[1]))[1] = VXPL_DELETED;
    // Only the high byte changes, 0x0507 to 0x0407, so the cell keeps its size and its place in
    // the list. The list's nil object has this type too, yet the walk for deleted entities finds
    // one item and not the nil.
    EXPECT_EQ(vx_get_obj_type(segs[1]), 0x0407);
    EXPECT_EQ(items(db.get(), VXPL_KIND_BIT(VXPL_SEGMENT)).size(), 2u);
    // Two segments and the circle are left. Deleting another through vxpl_delete_entity brings
    // this down to 2.
    EXPECT_EQ(items(db.get(), VXPL_LIVE_KINDS).size(), 3u);
    EXPECT_EQ(items(db.get(), VXPL_KIND_BIT(VXPL_DELETED)).size(), 1u);
    vxpl_delete_entity(segs[0]);
    EXPECT_EQ(items(db.get(), VXPL_LIVE_KINDS).size(), 2u);

    // select-all still counts and marks the deleted ones.
    for (obj_handle it : segs) {
      entity_header z{};
      vxpl_read_entity(it, &z, sizeof z);
      z.mark = 0;
      vxpl_write_entity(it, &z, sizeof z);
    }
    EXPECT_EQ(vxpl_select_all_db(db.get()), 1);
    for (obj_handle it : segs) EXPECT_EQ(mark_of(it), 1);
  }
  vx_store_stats after;
  vx_debug_stats(&after);
  EXPECT_EQ(after.live_cells, before.live_cells);
  EXPECT_EQ(after.live_blocks, before.live_blocks);
}

TEST_F(QuornDb, EmptyDatabaseSelectsNothing) {
  EXPECT_EQ(vx_is_empty_list_db(db_.get()), 1);
  EXPECT_EQ(db_->pair_type, 0x0307);
  EXPECT_EQ(db_->nil_type, 0x0407);
  // The selection calls return whether something was selected, so an empty list gives 0.
  EXPECT_EQ(vxpl_select_all_db(db_.get()), 0);
  xy_rect r{0, 0, 10, 10};
  EXPECT_EQ(vxpl_select_xy_rect_db(db_.get(), &r), 0);
}

TEST_F(QuornDb, RectangleSelectionByKind) {
  // Rectangle (0,0)-(100,100), given reversed: it is normalised.
  struct Case {
    const char* what;
    int32_t selected;
  };
  std::vector<Case> expected; // in adding order
  // Each helper adds an entity and its expected mark together, which keeps the two sequences in
  // step for the comparison at the end.
  auto seg = [&](const char* what, double x1, double y1, double x2, double y2, int32_t sel) {
    plot_segment e = make_segment(x1, y1, x2, y2);
    vxpl_add_segment(db_.get(), &e);
    expected.push_back({what, sel});
  };
  auto cir = [&](const char* what, double cx, double cy, double r, int32_t sel) {
    plot_circle e = make_circle(cx, cy, r);
    vxpl_add_circle(db_.get(), &e);
    expected.push_back({what, sel});
  };
  seg("segment inside", 10, 10, 20, 20, 1);
  seg("segment along an edge", 0, 0, 50, 0, 1);
  seg("segment crossing", -10, 50, 50, 50, 1);
  seg("segment outside", 200, 200, 300, 300, 0);
  cir("circle inside", 50, 50, 10, 1);
  // The whole rectangle lies inside this circle and no edge meets the curve, so it is not
  // selected. What counts is the outline, not the area it encloses.
  cir("circle enclosing the rectangle", 50, 50, 1000, 0);
  cir("circle met by an edge", 0, 50, 10, 1);
  cir("circle outside", 500, 500, 10, 0);
  plot_arc arc = make_arc(50, 50, 10, 0.0, 1.0);
  vxpl_add_arc(db_.get(), &arc);
  expected.push_back({"arc inside", 1});
  plot_ellip ell = make_ellip(50, 50, 20, 10);
  vxpl_add_ellip(db_.get(), &ell);
  expected.push_back({"ellipse inside", 1});
  plot_trellip tre = make_trellip(500, 500, 20, 10);
  vxpl_add_trellip(db_.get(), &tre);
  expected.push_back({"elliptic arc outside", 0});
  // The last leg leaves through the right edge at x = 100, y = 10 + 80 * 10 / 60, about 23.3.
  // Crossing is enough; the end point at x = 150 need not be inside.
  Buffer poly = make_polyline({{10, 10}, {90, 10}, {150, 90}});
  vxpl_add_polyline(db_.get(), poly.as<plot_polyline>());
  expected.push_back({"polyline crossing", 1});
  Buffer txt = make_text("T", 50, 50, 1000);
  vxpl_add_text(db_.get(), txt.as<plot_text>());
  // Text is expected to stay unselected even with its origin in the middle of the rectangle.
  expected.push_back({"text inside", 0});
  plot_segment gone = make_segment(10, 10, 20, 20);
  vxpl_add_segment(db_.get(), &gone);
  vxpl_delete_entity(vx_get_first_obj(db_->head));
  expected.push_back({"deleted segment inside", 0});

  xy_rect r{100, 100, 0, 0};
  EXPECT_EQ(vxpl_select_xy_rect_db(db_.get(), &r), 1);
  EXPECT_EQ(r.x1, 0.0);
  EXPECT_EQ(r.x2, 100.0);
  // 0x1FF sets the bits of kinds 0 to 8, which include the deleted kind, so the deleted segment is
  // walked and compared as well.
  std::vector<obj_handle> all = items(db_.get(), 0x1FF);
  ASSERT_EQ(all.size(), expected.size());
  for (size_t i = 0; i < all.size(); ++i) {
    // The walk is newest first and the expectations are in adding order, so the index runs
    // backwards: with 14 entries, item 0 is compared with entry 13.
    const Case& c = expected[expected.size() - 1 - i];
    EXPECT_EQ(mark_of(all[i]), c.selected) << c.what;
  }

  xy_rect far{1000, 1000, 2000, 2000};
  // A selection replaces the one before it: nothing lies in this rectangle, and the marks set
  // above are all cleared.
  EXPECT_EQ(vxpl_select_xy_rect_db(db_.get(), &far), 0);
  for (obj_handle it : all) EXPECT_EQ(mark_of(it), 0);
}

TEST_F(QuornDb, ExhaustedStoreLeavesTheDatabaseAsItWas) {
  plot_segment s = make_segment(0, 0, 1, 1);
  ASSERT_EQ(vxpl_add_segment(db_.get(), &s), 1);
  vx_store_stats before;
  vx_debug_stats(&before);
  // With no new pages allowed, the loop below can use up the free cells, and the add that follows
  // has nowhere to go.
  vx_debug_set_page_budget(0);
  std::vector<obj_handle> held; // take every free cell
  for (obj_handle h = vx_create_obj(); !vx_is_null(h); h = vx_create_obj()) held.push_back(h);
  EXPECT_EQ(vxpl_add_segment(db_.get(), &s), 0);
  // With one cell free the object can be had, but not both it and its pair.
  vx_untie_obj(held.back());
  held.pop_back();
  // The add takes the one free cell and then fails to get its pair. It must give the cell back, or
  // the live count at the end would be one too high.
  EXPECT_EQ(vxpl_add_segment(db_.get(), &s), 0);
  vx_debug_set_page_budget(-1);
  for (obj_handle h : held) vx_untie_obj(h);
  EXPECT_EQ(items(db_.get(), VXPL_LIVE_KINDS).size(), 1u);
  vx_store_stats after;
  vx_debug_stats(&after);
  EXPECT_EQ(after.live_cells, before.live_cells);
  EXPECT_EQ(after.live_blocks, before.live_blocks);
}

TEST_F(QuornDb, LiveCellsBackToZeroAfterDestroy) {
  vx_store_stats s;
  vx_debug_stats(&s);
  // Holds only if the earlier tests in this process released all their cells, since the store's
  // counters are shared.
  ASSERT_EQ(s.live_cells, 1); // this fixture's nil object
  for (int i = 0; i < 2000; ++i) {
    plot_segment e = make_segment(i, i, i + 1, i + 1, i);
    ASSERT_EQ(vxpl_add_segment(db_.get(), &e), 1);
    Buffer t = make_text("label", i, i, 2500);
    ASSERT_EQ(vxpl_add_text(db_.get(), t.as<plot_text>()), 1);
  }
  // Destroyed here and not with the fixture, so that the counters can be read afterwards. The nil
  // object goes too, hence 0 and not 1.
  db_.reset();
  vx_debug_stats(&s);
  EXPECT_EQ(s.live_cells, 0);
  EXPECT_EQ(s.live_blocks, 0);
}

// Line types 1 to 6 have a pattern of two, four or six lengths; numbers outside that range give an
// empty one.
TEST(QuornFont, DashPatternsOfTheLineTypes) {
  struct Case {
    int32_t line_type;
    std::vector<float> lengths;
  } cases[] = {
      {1, {125, 750}},
      {2, {2500, 2500}},
      {3, {4000, 2500}},
      {4, {6000, 2500, 1250, 2500}},
      {5, {4000, 2000, 2000, 2000}},
      {6, {3000, 1500, 1500, 1500, 1500, 1500}},
      {0, {}},
      {7, {}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    struct {
      uint32_t n;
      float len[6];
    } font;
    // Filled with 0xFF so that an untouched count or length cannot pass for a result. An empty
    // pattern must still write a count of 0 and a first length of 0.
    std::memset(&font, 0xFF, sizeof font);
    reseive_font(c.line_type, reinterpret_cast<struct curve_font*>(&font));
    EXPECT_EQ(font.n, c.lengths.size()) << c.line_type;
    for (size_t i = 0; i < c.lengths.size(); ++i) EXPECT_EQ(font.len[i], c.lengths[i]) << c.line_type;
    if (c.lengths.empty()) {
      EXPECT_EQ(font.len[0], 0.0f);
    }
  }
}
