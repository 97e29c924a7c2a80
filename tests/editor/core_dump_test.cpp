#include "core_plot_fixtures.h"
#include "core_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include "editor/state/CoreMessages.h"
#include "editor/document/Dump.h"
#include "editor/document/PlotEntityBytes.h"
#include "objects/tessary/tessary_debug.h"

#include <algorithm>
#include <functional>
#include <optional>

using namespace fx;

namespace {

std::string U32(uint32_t v) { return Bytes(v); }

// A fixture of hex bytes; lines starting with '#' are comments.
std::string HexFixture(const char* name) {
  std::string text, out;
  psys::read_file(std::string(ORV_FIXTURE_DIR) + "/editor/" + name, text);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    for (size_t i = 0; i + 1 < line.size(); i += 3) out += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
  }
  return out;
}

struct Db {
  list_db* db = vxpl_create_db();
  ~Db() {
    if (db) vxpl_destroy_db(db);
  }
};

} // namespace

class CoreDump : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    g_doc.DrawingPath = path("Untitl.i");
  }
  void TearDown() override {
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    CoreTempDir::TearDown();
  }
};

TEST_F(CoreDump, EmptyDatabaseIsTheEndByteAlone) {
  Db a, b;
  EXPECT_EQ(DumpDb(a.db), "\xFF");
  DumpLoadResult r = LoadDbFromDump(b.db, "\xFF");
  EXPECT_EQ(r.added, 0);
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(vx_is_empty_list_db(b.db));
}

TEST_F(CoreDump, CircleDeletedSegmentAndPolylineGiveTheDocumentedBytes) {
  Db a;
  Buffer pl = Polyline(Header(2, 1, 300.0, 1), false, {{0, 0}, {1000, 0}, {1000, 2000}});
  ASSERT_TRUE(vxpl_add_polyline(a.db, pl.as<plot_polyline>()));
  plot_segment seg = Segment(Header(0, 0, 0.0, 2), 1, 2, 3, 4);
  ASSERT_TRUE(vxpl_add_segment(a.db, &seg));
  DeleteHead(a.db);
  plot_circle c = Circle(Header(3, 0, 500.0, 3), 100, 200, 50);
  ASSERT_TRUE(vxpl_add_circle(a.db, &c));

  const plot_polyline* p = pl.as<plot_polyline>();
  std::string expect = "\x01" + Bytes(c) + "\x04" + "\x06" + U32(3) + Bytes(p->h) + U32(0) +
                       Bytes(p->pl.p[0], 48) + "\xFF";
  std::string dump = DumpDb(a.db);
  ASSERT_EQ(dump.size(), 204u);
  EXPECT_EQ(dump, expect);
  EXPECT_EQ(dump, HexFixture("dump_circle_deleted_polyline.hex"));

  Db b;
  DumpLoadResult r = LoadDbFromDump(b.db, dump);
  EXPECT_EQ(r.added, 2);
  auto walked = Walk(b.db);
  ASSERT_EQ(walked.size(), 2u);
  EXPECT_EQ(walked[0], "\x06" + std::string(reinterpret_cast<const char*>(p), vxpl_polyline_entity_size(3)));
  EXPECT_EQ(walked[1], "\x01" + Bytes(c));
}

TEST_F(CoreDump, TextAndOnePointPolylineRoundTrip) {
  Db a;
  Buffer t = Text(Header(1, 0, 0.0, 1), "Hello", 10, 20, 3000);
  ASSERT_TRUE(vxpl_add_text(a.db, t.as<plot_text>()));
  std::string dump = DumpDb(a.db);
  std::string textBytes(reinterpret_cast<const char*>(t.as<plot_text>()), 181);
  EXPECT_EQ(dump, "\x07" + U32(5) + textBytes + "\xFF");

  Buffer one = Polyline(Header(0, 0, 0.0, 2), true, {{7, 8}});
  ASSERT_TRUE(vxpl_add_polyline(a.db, one.as<plot_polyline>()));
  Db b;
  LoadDbFromDump(b.db, DumpDb(a.db));
  auto walked = Walk(b.db);
  ASSERT_EQ(walked.size(), 2u);
  EXPECT_EQ(walked[0], "\x07" + textBytes); // reversed
  EXPECT_EQ(walked[1], "\x06" + std::string(reinterpret_cast<const char*>(one.as<plot_polyline>()), 80));
}

TEST_F(CoreDump, TwoCompactionsGiveTheOriginalOrderAndBytesBack) {
  g_doc.PlotDb = vxpl_create_db();
  plot_segment s = Segment(Header(1, 2, 250.0, 1), 0, 0, 5000, 5000);
  plot_arc arc = Arc(Header(2, 0, 0.0, 2), 0, 0, 5000, 0.5, 1.5);
  plot_ellip el = Ellipse(Header(3, 0, 0.0, 3), 1, 2, 0.6, 0.8, 30, 20);
  plot_trellip ea = EllArc(Header(4, 0, 0.0, 4), 1, 2, 0.0, 1.0, 30, 20, 0.1, 3.0);
  Buffer t = Text(Header(5, 0, 0.0, 5), "AB", 10, 20, 3000);
  ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
  ASSERT_TRUE(vxpl_add_arc(g_doc.PlotDb, &arc));
  ASSERT_TRUE(vxpl_add_ellip(g_doc.PlotDb, &el));
  ASSERT_TRUE(vxpl_add_trellip(g_doc.PlotDb, &ea));
  ASSERT_TRUE(vxpl_add_text(g_doc.PlotDb, t.as<plot_text>()));
  auto before = Walk(g_doc.PlotDb);

  ASSERT_TRUE(CompactPlotDb());
  auto once = Walk(g_doc.PlotDb);
  EXPECT_EQ(std::vector<std::string>(before.rbegin(), before.rend()), once);
  ASSERT_TRUE(CompactPlotDb());
  EXPECT_EQ(Walk(g_doc.PlotDb), before);
  EXPECT_EQ(read("Handler.dat")[0], once[0][0]); // the dump that built the current database
}

// A list with every way an item can differ from what its dump reloads as:
// records stored shorter or longer than their kind, counts past their room,
// an item something else holds too, a deleted item and an item of another
// family. The compaction must still give exactly what reading its dump
// back gives, and a failed one must put every item back as it was.
obj_handle ItemAt(const list_db* db, size_t i) {
  obj_handle h = db->head;
  while (i-- > 0) h = vx_get_second_obj(h);
  return vx_get_first_obj(h);
}

struct OddList {
  obj_handle shared = vx_null_handle(); // also held by the test

  // `middle` may add items halfway through the walk.
  explicit OddList(list_db* db, const std::function<void(list_db*)>& middle = {}) {
    plot_circle c = Circle(Header(1), 10, 20, 30);
    vxpl_add_circle(db, &c);
    plot_segment sg = Segment(Header(2), 0, 0, 5, 5);
    vx_head_list_db_add_boxed(db, VXPL_TYPE(VXPL_SEGMENT), &sg, 40); // shorter than a segment
    Buffer pl = Polyline(Header(3), true, {{1, 2}, {3, 4}, {5, 6}});
    Buffer longer = pl;
    longer.store.resize(longer.store.size() + 4, 7.0);
    vx_head_list_db_add_boxed(db, VXPL_TYPE(VXPL_POLYLINE), longer.store.data(), // room past its points
                              vxpl_polyline_entity_size(3) + 32);
    plot_arc a = Arc(Header(4), 0, 0, 100, 0.5, 1.5);
    vxpl_add_arc(db, &a);
    Buffer over = pl;
    over.as<plot_polyline>()->pl.n = 9; // a count past the points stored
    vx_head_list_db_add_boxed(db, VXPL_TYPE(VXPL_POLYLINE), over.store.data(), vxpl_polyline_entity_size(3));
    plot_segment gone = Segment(Header(5), 1, 1, 2, 2);
    vxpl_add_segment(db, &gone);
    vx_get_obj_ptr(vx_get_first_obj(db->head))->type = VXPL_TYPE(VXPL_DELETED);
    Buffer t = Text(Header(6), "ABCD", 1, 2, 300);
    vxpl_add_text(db, t.as<plot_text>());
    if (middle) middle(db);
    Buffer cut = Text(Header(7), "XY", 1, 2, 300);
    cut.as<plot_text>()->t.len = 50; // more characters than stored
    vx_head_list_db_add_boxed(db, VXPL_TYPE(VXPL_TEXT), cut.store.data(), vxpl_text_entity_size(2));
    Buffer none = Polyline(Header(8), false, {});
    vxpl_add_polyline(db, none.as<plot_polyline>());
    plot_ellip el = Ellipse(Header(9), 1, 2, 0.6, 0.8, 30, 20);
    vxpl_add_ellip(db, &el);
    shared = vx_get_first_obj(db->head);
    vx_tie_obj(shared);
    plot_segment foreign = Segment(Header(10), 3, 3, 4, 4);
    vx_head_list_db_add_boxed(db, vx_make_type(VXPL_FAMILY + 1, VXPL_SEGMENT), &foreign, sizeof foreign);
    plot_trellip ea = EllArc(Header(11), 1, 2, 0.0, 1.0, 30, 20, 0.1, 3.0);
    vxpl_add_trellip(db, &ea);
  }
  ~OddList() { vx_untie_obj(shared); }
};

TEST_F(CoreDump, CompactionGivesWhatReadingItsDumpBackGives) {
  g_doc.PlotDb = vxpl_create_db();
  OddList odd(g_doc.PlotDb);
  const std::string shared = Walk(g_doc.PlotDb)[2];
  const std::string dump = DumpDb(g_doc.PlotDb);
  Db reference;
  ASSERT_TRUE(LoadDbFromDump(reference.db, dump).complete);

  ASSERT_TRUE(CompactPlotDb());
  EXPECT_EQ(read("Handler.dat"), dump);
  EXPECT_EQ(Walk(g_doc.PlotDb), Walk(reference.db));
  // The other holder keeps its own object; the list has a copy of it.
  const auto walked = Walk(g_doc.PlotDb);
  const size_t at = std::find(walked.begin(), walked.end(), shared) - walked.begin();
  ASSERT_LT(at, walked.size());
  EXPECT_FALSE(vx_handle_eq(ItemAt(g_doc.PlotDb, at), odd.shared));
  EXPECT_EQ(std::string(static_cast<const char*>(vx_get_obj_data_ptr(odd.shared)), vx_get_boxed_obj_size(odd.shared)),
            shared.substr(1));

  // Once more: the order comes back, and every item is now its own copy.
  const std::string second = DumpDb(g_doc.PlotDb);
  Db again;
  LoadDbFromDump(again.db, second);
  ASSERT_TRUE(CompactPlotDb());
  EXPECT_EQ(read("Handler.dat"), second);
  EXPECT_EQ(Walk(g_doc.PlotDb), Walk(again.db));
}

// A pair something else holds keeps its link to the rest of the list as it
// was, while the list itself compacts as usual.
TEST_F(CoreDump, APairHeldElsewhereKeepsItsChain) {
  g_doc.PlotDb = vxpl_create_db();
  for (int i = 0; i < 6; ++i) {
    plot_segment sg = Segment(Header(i), i, 0, 1, 1);
    plot_circle ci = Circle(Header(i), i, 0, 5);
    if (i % 2) vxpl_add_segment(g_doc.PlotDb, &sg);
    else vxpl_add_circle(g_doc.PlotDb, &ci);
  }
  list_db held = *g_doc.PlotDb;
  held.head = vx_get_second_obj(vx_get_second_obj(g_doc.PlotDb->head)); // the third pair
  vx_tie_obj(held.head);
  const auto tail = Walk(&held);
  Db reference;
  LoadDbFromDump(reference.db, DumpDb(g_doc.PlotDb));

  ASSERT_TRUE(CompactPlotDb());
  EXPECT_EQ(Walk(g_doc.PlotDb), Walk(reference.db));
  EXPECT_EQ(Walk(&held), tail);
  ASSERT_TRUE(CompactPlotDb());
  EXPECT_EQ(Walk(&held), tail);
  vx_untie_obj(held.head);
}

TEST_F(CoreDump, FailedCompactionPutsEveryItemBackAsItWas) {
  enum How { FullDevice, StoreRefusesACopy };
  for (How how : {FullDevice, StoreRefusesACopy}) {
    SCOPED_TRACE(how);
    std::string folder = path("f" + std::to_string(how));
    ASSERT_TRUE(psys::create_dir(folder));
    g_doc.DrawingPath = folder + "/Untitl.i";
    if (how == FullDevice) {
      ASSERT_EQ(symlink("/dev/full", (folder + "/Handler.dat").c_str()), 0);
    }
    g_doc.PlotDb = vxpl_create_db();
    // For the store's refusal: halfway through the walk, a polyline too long
    // for a shared page whose copy needs a page of its own, which the store
    // may not add.
    OddList odd(g_doc.PlotDb, [&](list_db* db) {
      if (how != StoreRefusesACopy) return;
      std::vector<std::pair<double, double>> pts(200, {1.0, 2.0});
      Buffer big = Polyline(Header(12), false, pts);
      big.store.resize(big.store.size() + 2, 0.0);
      ASSERT_TRUE(vx_head_list_db_add_boxed(db, VXPL_TYPE(VXPL_POLYLINE), big.store.data(),
                                            vxpl_polyline_entity_size(200) + 16));
    });
    list_db* before = g_doc.PlotDb;
    auto walked = Walk(before);
    const std::string dump = DumpDb(before);

    std::string shown;
    auto old = SetCoreMessageHandler([&](std::string_view t) { shown = t; });
    if (how == StoreRefusesACopy) vx_debug_set_page_budget(0);
    EXPECT_FALSE(CompactPlotDb());
    vx_debug_set_page_budget(-1);
    SetCoreMessageHandler(old);

    EXPECT_NE(shown.find(how == FullDevice ? "could not be written" : "out of memory"), std::string::npos) << shown;
    EXPECT_EQ(g_doc.PlotDb, before);
    EXPECT_EQ(Walk(g_doc.PlotDb), walked);
    EXPECT_TRUE(vx_handle_eq(ItemAt(g_doc.PlotDb, 2), odd.shared));
    if (how == StoreRefusesACopy) { // the file is still the whole drawing's dump
      std::string file;
      psys::read_file(folder + "/Handler.dat", file);
      EXPECT_EQ(file, dump);
    }
    // And a compaction that can work still works on the list put back.
    if (how == FullDevice) {
      ASSERT_EQ(unlink((folder + "/Handler.dat").c_str()), 0);
      Db reference;
      LoadDbFromDump(reference.db, DumpDb(g_doc.PlotDb));
      ASSERT_TRUE(CompactPlotDb());
      EXPECT_EQ(Walk(g_doc.PlotDb), Walk(reference.db));
    }
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
}

// Replacing a database's items from a dump file (what Undo does) reuses the
// old items where it can; the result must be what loading into an empty
// database gives, whatever the old list held, and an old item something
// else holds must keep its bytes.
TEST_F(CoreDump, ReplacingFromADumpFileGivesWhatLoadingIntoAnEmptyDatabaseGives) {
  Db source;
  {
    OddList odd(source.db);
  }
  plot_segment first = Segment(Header(20), 7, 7, 8, 8); // the file's first entity
  vxpl_add_segment(source.db, &first);
  ASSERT_TRUE(WriteDumpFile(path("snap.dat"), DumpDb(source.db)));
  struct Case {
    const char* name;
    int oldItems; // segments and circles in turn, then the odd list
    bool odd;
    int limit;
  };
  for (const Case& c : {Case{"no old items", 0, false, kNoEntityLimit}, Case{"fewer", 3, false, kNoEntityLimit},
                        Case{"more", 40, false, kNoEntityLimit}, Case{"odd ones", 5, true, kNoEntityLimit},
                        Case{"with a limit", 40, true, 4}}) {
    SCOPED_TRACE(c.name);
    Db old, reference;
    for (int i = 0; i < c.oldItems; ++i) {
      plot_segment sg = Segment(Header(i), i, 0, 1, 1);
      plot_circle ci = Circle(Header(i), i, 0, 5);
      if (i % 2) vxpl_add_segment(old.db, &sg);
      else vxpl_add_circle(old.db, &ci);
    }
    obj_handle held = vx_null_handle();
    std::string heldBytes;
    std::optional<OddList> odd;
    if (c.odd) {
      odd.emplace(old.db);
      // The list's head, as large as the file's first entity, held by the test too.
      plot_segment mine = Segment(Header(21), 1, 1, 2, 2);
      vxpl_add_segment(old.db, &mine);
      held = vx_get_first_obj(old.db->head);
      vx_tie_obj(held);
      heldBytes = Walk(old.db)[0];
    }
    DumpLoadResult expected, got;
    ASSERT_TRUE(LoadDumpFile(reference.db, path("snap.dat"), c.limit, &expected));
    EXPECT_TRUE(ReplaceDbFromDumpFile(old.db, path("snap.dat"), c.limit, &got));
    EXPECT_EQ(got.added, expected.added);
    EXPECT_EQ(Walk(old.db), Walk(reference.db));
    if (c.odd) {
      EXPECT_EQ(std::string(1, static_cast<char>(vx_type_kind(vx_get_obj_type(held)))) +
                    std::string(static_cast<const char*>(vx_get_obj_data_ptr(held)), vx_get_boxed_obj_size(held)),
                heldBytes);
      vx_untie_obj(held);
    }
  }
  // A pair something else holds keeps its link to the rest.
  {
    Db old, reference;
    for (int i = 0; i < 6; ++i) {
      plot_circle ci = Circle(Header(i), i, 0, 5);
      vxpl_add_circle(old.db, &ci);
    }
    list_db held = *old.db;
    held.head = vx_get_second_obj(old.db->head);
    vx_tie_obj(held.head);
    const auto tail = Walk(&held);
    LoadDumpFile(reference.db, path("snap.dat"));
    EXPECT_TRUE(ReplaceDbFromDumpFile(old.db, path("snap.dat")));
    EXPECT_EQ(Walk(old.db), Walk(reference.db));
    EXPECT_EQ(Walk(&held), tail);
    vx_untie_obj(held.head);
  }
  // No file: the database ends empty, as a load into an empty one would.
  Db old;
  plot_circle ci = Circle(Header(1), 1, 2, 3);
  vxpl_add_circle(old.db, &ci);
  EXPECT_FALSE(ReplaceDbFromDumpFile(old.db, path("none.dat")));
  EXPECT_TRUE(vx_is_empty_list_db(old.db));
}

// Undo finds the drawing in whatever order the commits since the snapshot
// left it: the items of every size are written over all the same, and the
// result is still what a load into an empty database gives.
TEST_F(CoreDump, ReplacingReusesItemsOfEverySizeWhateverTheirOrder) {
  // Segments, circles, polylines of 2 to 5 points and texts of 1 to 4
  // characters in turn: many sizes, none next to its like.
  auto add = [](list_db* db, int i, int shift) {
    const entity_header h = Header(i % 8, 0, 0.0, i + 1);
    switch (i % 4) {
    case 0: {
      plot_segment e = Segment(h, i + shift, 0, 1, 1);
      return vxpl_add_segment(db, &e);
    }
    case 1: {
      plot_circle e = Circle(h, i + shift, 0, 5);
      return vxpl_add_circle(db, &e);
    }
    case 2: {
      std::vector<std::pair<double, double>> pts;
      for (int k = 0; k < 2 + (i / 4) % 4; ++k) pts.push_back({k + shift, i});
      Buffer b = Polyline(h, i % 3 == 0, pts);
      return vxpl_add_polyline(db, b.as<plot_polyline>());
    }
    default: {
      Buffer b = Text(h, std::string("ABCD").substr(0, 1 + (i / 4) % 4), i + shift, 0, 2500);
      return vxpl_add_text(db, b.as<plot_text>());
    }
    }
  };
  constexpr int kCount = 60;
  Db source;
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(add(source.db, i, 0));
  ASSERT_TRUE(WriteDumpFile(path("snap.dat"), DumpDb(source.db)));
  struct Case {
    const char* name;
    std::vector<int> old; // the old list's entities, added in this order
  };
  std::vector<int> same, reversed, shuffled, fewer;
  for (int i = 0; i < kCount; ++i) same.push_back(i), reversed.push_back(kCount - 1 - i);
  for (int i = 0; i < kCount; ++i) shuffled.push_back((i * 37) % kCount);
  for (int i = 0; i < kCount; i += 3) fewer.push_back(i);
  for (const Case& c : {Case{"the same order", same}, Case{"the other order", reversed},
                        Case{"shuffled", shuffled}, Case{"a third of them", fewer}}) {
    SCOPED_TRACE(c.name);
    for (int limit : {kNoEntityLimit, 25}) {
      Db old, reference;
      for (int i : c.old) ASSERT_TRUE(add(old.db, i, 100)); // other bytes, same sizes
      DumpLoadResult expected, got;
      ASSERT_TRUE(LoadDumpFile(reference.db, path("snap.dat"), limit, &expected));
      ASSERT_TRUE(ReplaceDbFromDumpFile(old.db, path("snap.dat"), limit, &got));
      EXPECT_EQ(got.added, expected.added);
      EXPECT_EQ(Walk(old.db), Walk(reference.db));
    }
  }
}

// Undo's restore with its compaction in one leaves the database, Handler.dat
// and the reports as the restore followed by a compaction leaves them: for
// snapshots holding deleted entities and unknown kind bytes, texts whose
// record says another length than their count, polylines without points,
// a limit, a cut end; and when Handler.dat cannot be written.
TEST_F(CoreDump, RestoreWithItsCompactionIsTheRestoreThenTheCompaction) {
  Db source;
  for (int i = 0; i < 40; ++i) {
    const entity_header h = Header(i % 8, 0, 0.0, i + 1);
    if (i % 5 == 0) {
      Buffer b = Text(h, std::string("ABCDEFG").substr(0, 1 + i % 7), i, 0, 2500);
      ASSERT_TRUE(vxpl_add_text(source.db, b.as<plot_text>()));
    } else if (i % 5 == 1) {
      std::vector<std::pair<double, double>> pts;
      for (int k = 0; k < i % 4; ++k) pts.push_back({k, i});
      Buffer b = Polyline(h, i % 3 == 0, pts);
      ASSERT_TRUE(vxpl_add_polyline(source.db, b.as<plot_polyline>()));
    } else if (i % 5 == 2) {
      plot_arc a{h, 1.0, {{i * 1.0, 2.0}, 3.0, 0.5, 2.5}};
      ASSERT_TRUE(vxpl_add_arc(source.db, &a));
    } else {
      plot_segment e = Segment(h, i, 0, 1, 1);
      ASSERT_TRUE(vxpl_add_segment(source.db, &e));
    }
  }
  plotbytes::MarkDeleted(ItemAt(source.db, 3));
  Buffer last = Text(Header(1, 0, 0.0, 41), "XYZ", 5, 5, 2500); // the dump's first item
  ASSERT_TRUE(vxpl_add_text(source.db, last.as<plot_text>()));
  const std::string whole = DumpDb(source.db);
  // A text whose record holds a length other than its count: the first item.
  std::string odd = whole;
  ASSERT_EQ(static_cast<std::uint8_t>(odd[0]), 7);
  odd[1 + 4 + 168] = 1;
  std::string unknown = whole;
  unknown.insert(unknown.size() - 1, std::string("\x03\x0C\x04", 3));
  struct Case {
    const char* name;
    std::string stream;
    int limit;
    bool full;             // Handler.dat on a full device
    bool inHandler = false; // the snapshot is Handler.dat itself: compacted as ever
  };
  for (const Case& c : {Case{"whole", whole, kNoEntityLimit, false}, Case{"a text's own length", odd, kNoEntityLimit, false},
                        Case{"unknown kinds", unknown, kNoEntityLimit, false}, Case{"a limit", whole, 17, false},
                        Case{"cut inside an item", whole.substr(0, whole.size() / 2), kNoEntityLimit, false},
                        Case{"no end byte", whole.substr(0, whole.size() - 1), kNoEntityLimit, false},
                        Case{"Handler.dat on a full device", whole, kNoEntityLimit, true},
                        Case{"the snapshot read from Handler.dat", whole, kNoEntityLimit, false, true}}) {
    SCOPED_TRACE(c.name);
    std::string handler[2], shown[2];
    std::vector<std::string> walked[2];
    bool ok[2] = {}, read[2] = {};
    for (int fused = 0; fused < 2; ++fused) {
      const std::string folder = path(std::string(c.name) + (fused ? "-fused" : "-apart"));
      ASSERT_TRUE(psys::create_dir(folder));
      g_doc.DrawingPath = folder + "/Untitl.i";
      if (c.full) {
        ASSERT_EQ(symlink("/dev/full", (folder + "/Handler.dat").c_str()), 0);
      }
      const std::string snap = folder + (c.inHandler ? "/Handler.dat" : "/snap.dat");
      ASSERT_TRUE(WriteDumpFile(snap, c.stream));
      if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
      g_doc.PlotDb = vxpl_create_db();
      for (int i = 0; i < 30; ++i) { // the drawing Undo replaces
        plot_circle ci = Circle(Header(i), i, 0, 5);
        ASSERT_TRUE(vxpl_add_circle(g_doc.PlotDb, &ci));
      }
      auto old = SetCoreMessageHandler([&](std::string_view t) { shown[fused] += std::string(t) + "\n"; });
      DumpLoadResult r;
      std::vector<RestoredItem> told(3, RestoredItem{ItemAt(source.db, 0), 1, true}); // stale
      if (fused) {
        read[1] = ReplacePlotDbAndCompact(snap, c.limit, &r, &ok[1], &told);
      } else {
        read[0] = ReplaceDbFromDumpFile(g_doc.PlotDb, snap, c.limit, &r);
        ok[0] = CompactPlotDb();
      }
      // The items told are what a walk of the compacted list meets, or none
      // where the compaction failed or ran as ever.
      std::vector<RestoredItem> met;
      obj_handle at = g_doc.PlotDb->head;
      for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &at, ~0u); !vx_is_null(item);
           item = vxpl_next_entity(g_doc.PlotDb, &at, ~0u)) {
        const std::uint8_t kind = vxpl_entity_kind(item);
        met.push_back({item, kind, kind == VXPL_POLYLINE && vxpl_get<plot_polyline>(item).pl.n < 2});
      }
      if (fused && (!ok[1] || c.inHandler)) EXPECT_TRUE(told.empty());
      if (fused && ok[1] && !c.inHandler) {
        ASSERT_EQ(told.size(), met.size());
        for (std::size_t k = 0; k < met.size(); ++k) {
          EXPECT_TRUE(vx_handle_eq(told[k].item, met[k].item)) << k;
          EXPECT_EQ(told[k].kind, met[k].kind) << k;
          EXPECT_EQ(told[k].fewPoints, met[k].fewPoints) << k;
        }
      }
      SetCoreMessageHandler(old);
      if (!c.full) psys::read_file(folder + "/Handler.dat", handler[fused]);
      walked[fused] = Walk(g_doc.PlotDb);
    }
    EXPECT_EQ(read[1], read[0]);
    EXPECT_EQ(ok[1], ok[0]);
    EXPECT_EQ(ok[1], !c.full);
    EXPECT_EQ(handler[1], handler[0]);
    EXPECT_EQ(walked[1], walked[0]);
    EXPECT_FALSE(walked[1].empty());
    // The folders differ: the reports name them, and the same.
    EXPECT_EQ(shown[1].empty(), shown[0].empty());
    EXPECT_EQ(std::count(shown[1].begin(), shown[1].end(), '\n'), std::count(shown[0].begin(), shown[0].end(), '\n'));
  }
}

TEST_F(CoreDump, CutStreamKeepsEveryCompleteItemAndDropsTheRest) {
  Db a;
  plot_circle c = Circle(Header(), 1, 2, 3);
  Buffer pl = Polyline(Header(), false, {{0, 0}, {1, 1}});
  Buffer t = Text(Header(), "xyz", 0, 0, 100);
  ASSERT_TRUE(vxpl_add_text(a.db, t.as<plot_text>()));
  ASSERT_TRUE(vxpl_add_polyline(a.db, pl.as<plot_polyline>()));
  ASSERT_TRUE(vxpl_add_circle(a.db, &c));
  std::string dump = DumpDb(a.db);
  const size_t ends[] = {1 + 88, 1 + 88 + 1 + 4 + 56 + 4 + 32, dump.size() - 1};
  for (size_t cut = 0; cut < dump.size(); ++cut) {
    Db b;
    DumpLoadResult r = LoadDbFromDump(b.db, std::string_view(dump).substr(0, cut));
    int expect = 0;
    for (size_t e : ends) expect += cut >= e;
    EXPECT_EQ(r.added, expect) << cut;
    EXPECT_EQ(Walk(b.db).size(), static_cast<size_t>(expect)) << cut;
  }
}

// Dump files larger than the buffers they pass through: items straddle the
// file's blocks and one polyline is larger than a block. The file holds what
// the string holds, and reads back as the string does, whole or cut.
TEST_F(CoreDump, DumpFilesLargerThanTheirBuffersReadBackAsTheirStream) {
  g_doc.PlotDb = vxpl_create_db();
  std::vector<std::pair<double, double>> pts;
  for (int k = 0; k < 6000; ++k) pts.push_back({1.5 * k, -2.25 * k});
  Buffer big = Polyline(Header(1, 0, 0.0, 1), true, pts);
  for (int i = 0; i < 900; ++i) {
    if (i == 450) { ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, big.as<plot_polyline>())); }
    plot_circle c = Circle(Header(i % 8, 0, 0.0, i), i, 2 * i, 3 + i);
    Buffer t = Text(Header(0, 0, 0.0, i), std::string(static_cast<size_t>(i % 40), 'a' + i % 26), i, i, 100);
    ASSERT_TRUE(i % 2 ? vxpl_add_circle(g_doc.PlotDb, &c) : vxpl_add_text(g_doc.PlotDb, t.as<plot_text>()));
  }
  auto before = Walk(g_doc.PlotDb);
  const std::string dump = DumpDb(g_doc.PlotDb);
  ASSERT_GT(dump.size(), 3u << 16);

  ASSERT_TRUE(CompactPlotDb());
  EXPECT_EQ(read("Handler.dat"), dump);
  EXPECT_EQ(Walk(g_doc.PlotDb), std::vector<std::string>(before.rbegin(), before.rend()));

  for (size_t cut : {size_t{1} << 16, (size_t{1} << 16) + 1, dump.size() / 2, dump.size() - 1}) {
    write("cut.dat", dump.substr(0, cut));
    Db fromFile, fromString;
    DumpLoadResult r;
    ASSERT_TRUE(LoadDumpFile(fromFile.db, path("cut.dat"), kNoEntityLimit, &r)) << cut;
    DumpLoadResult want = LoadDbFromDump(fromString.db, std::string_view(dump).substr(0, cut));
    EXPECT_EQ(r.added, want.added) << cut;
    EXPECT_EQ(r.complete, want.complete) << cut;
    EXPECT_EQ(Walk(fromFile.db), Walk(fromString.db)) << cut;
  }
}

TEST_F(CoreDump, CountsLargerThanTheFileAreRefused) {
  std::string header(56, '\0');
  struct Case {
    const char* what;
    std::string stream;
  } cases[] = {
      {"polyline count", "\x06" + U32(0x7FFFFFFF) + header + U32(0) + std::string(32, '\0')},
      {"text length", "\x07" + U32(0xFFFFFFF0u) + std::string(200, 'a')},
      {"short circle", "\x01" + std::string(40, '\0')},
  };
  for (const auto& c : cases) {
    Db b;
    DumpLoadResult r = LoadDbFromDump(b.db, c.stream);
    EXPECT_FALSE(r.complete) << c.what;
    EXPECT_EQ(r.added, 0) << c.what;
  }
  // Unknown kinds, pairs and deleted entities carry no bytes.
  Db b;
  plot_circle c = Circle(Header(), 1, 2, 3);
  EXPECT_EQ(LoadDbFromDump(b.db, std::string("\x04\x03\x09\x01", 4) + Bytes(c) + "\xFF").added, 1);
}

TEST_F(CoreDump, DumpFilesAreReadWithTheirLimit) {
  Db a, b;
  plot_circle c1 = Circle(Header(0, 0, 0, 1), 1, 1, 1), c2 = Circle(Header(0, 0, 0, 2), 2, 2, 2);
  ASSERT_TRUE(vxpl_add_circle(a.db, &c1));
  ASSERT_TRUE(vxpl_add_circle(a.db, &c2));
  ASSERT_TRUE(WriteDumpFile(path("Handler1.dat"), DumpDb(a.db)));
  DumpLoadResult r;
  EXPECT_TRUE(LoadDumpFile(b.db, path("Handler1.dat"), 1, &r));
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(Walk(b.db), std::vector<std::string>{"\x01" + Bytes(c2)});
  EXPECT_FALSE(LoadDumpFile(b.db, path("none.dat")));
}

TEST_F(CoreDump, LimitStopsBeforeTheItemPastTheCount) {
  Db a;
  plot_circle c1 = Circle(Header(0, 0, 0, 1), 1, 1, 1), c2 = Circle(Header(0, 0, 0, 2), 2, 2, 2);
  plot_segment s = Segment(Header(), 0, 0, 1, 1);
  ASSERT_TRUE(vxpl_add_circle(a.db, &c1));
  ASSERT_TRUE(vxpl_add_segment(a.db, &s));
  DeleteHead(a.db);
  ASSERT_TRUE(vxpl_add_circle(a.db, &c2));
  EXPECT_EQ(DumpDb(a.db, 1), "\x01" + Bytes(c2) + "\xFF");
  EXPECT_EQ(DumpDb(a.db, 2), "\x01" + Bytes(c2) + "\x04" + "\x01" + Bytes(c1) + "\xFF");
  Db b;
  EXPECT_EQ(LoadDbFromDump(b.db, DumpDb(a.db), 1).added, 1);
  EXPECT_EQ(Walk(b.db)[0], "\x01" + Bytes(c2));
}

// A dump that cannot be written leaves the database and the working drawing
// as they were, and says so.
TEST_F(CoreDump, UnwritableDumpChangesNothing) {
  enum How { ReadOnlyFolder, FullDevice, MissingFolder };
  for (How how : {ReadOnlyFolder, FullDevice, MissingFolder}) {
    SCOPED_TRACE(how);
    std::string folder = path("d" + std::to_string(how));
    ASSERT_TRUE(psys::create_dir(folder));
    ASSERT_TRUE(psys::write_file(folder + "/Untitl.i", "old drawing"));
    g_doc.DrawingPath = folder + "/Untitl.i";
    if (how == ReadOnlyFolder) {
      ASSERT_TRUE(psys::create_dir(folder + "/Handler.dat")); // root ignores the folder's mode
      ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    } else if (how == FullDevice) {
      ASSERT_EQ(symlink("/dev/full", (folder + "/Handler.dat").c_str()), 0);
    } else {
      g_doc.DrawingPath = folder + "/gone/Untitl.i";
    }
    g_doc.PlotDb = vxpl_create_db();
    plot_circle c = Circle(Header(), 1, 2, 3);
    ASSERT_TRUE(vxpl_add_circle(g_doc.PlotDb, &c));
    list_db* before = g_doc.PlotDb;
    auto walked = Walk(before);

    std::string shown;
    auto old = SetCoreMessageHandler([&](std::string_view t) { shown = t; });
    EXPECT_FALSE(CommitPlotDb());
    SetCoreMessageHandler(old);

    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(g_doc.PlotDb, before);
    EXPECT_EQ(Walk(g_doc.PlotDb), walked);
    std::string drawing;
    psys::read_file(folder + "/Untitl.i", drawing);
    EXPECT_EQ(drawing, "old drawing");
    chmod(folder.c_str(), 0755);
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
}
