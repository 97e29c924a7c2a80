/*
 * Builds small entity stores, writes them with WriteDrawingFile and reads the files back with a
 * parser of its own, so that an error in the writer is not hidden by sharing its code. The tests
 * cover the exact bytes, the item each kind of entity becomes, the companion file of texts, blocs,
 * the router modes and writes that fail. Results also come back through shared state: the writer
 * changes marks and deletions in the store, and paths and counts in g_doc. Items are expected
 * newest entity first, so tests that compare an order add their entities in reverse.
 */
#include "core_plot_fixtures.h"
#include "core_test_support.h"

#include <cmath>

#include "editor/state/CoreMessages.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/TextMeasure.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/support/file_size_limit.h"

using namespace fx;

namespace {

// One item as read back: its points without the attribute and end entries, with kind, pen and line
// type unpacked from the attribute entry. The -1 values show a field that was not filled.
struct Item {
  int kind = -1, pen = -1, lt = -1;
  std::vector<std::pair<float, float>> pts;
  float width = 0;
};

// Copies the bits unchanged, since some entries hold packed integers or exact marks in the place
// of a float.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
float Float(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Reads a segmented record file of record pairs, independently of the
// writer: 0x4B, length-framed segments of up to 128 bytes, 0x82. Items end
// at an X of 99999.0. Each record pair is one element of `pairs`.
bool ReadDrawing(const std::string& file, std::vector<Item>& items, int* pairs = nullptr) {
  if (file.size() < 2 || static_cast<unsigned char>(file[0]) != 0x4B) return false;
  size_t pos = 1;
  // Joins the segments of one record. A length byte stands before and after the data and must be
  // the same at both ends; 0x81 means 128 bytes with more to follow, any other length ends the
  // record. So 300 bytes would come as 128, 128 and 44. Meeting the end mark 0x82 or the end of
  // the file inside a record is an error.
  auto record = [&](std::string& out) {
    out.clear();
    for (;;) {
      if (pos >= file.size()) return false;
      unsigned L = static_cast<unsigned char>(file[pos]);
      if (L == 0x82) return false;
      size_t n = L == 0x81 ? 128 : L;
      if (pos + n + 2 > file.size() || static_cast<unsigned char>(file[pos + 1 + n]) != L) return false;
      out.append(file, pos + 1, n);
      pos += n + 2;
      if (L != 0x81) return true;
    }
  };
  std::string count, data;
  // Kept outside the loop over record pairs, so an item whose points run over several pairs is
  // still gathered as one.
  Item cur;
  int npairs = 0;
  while (pos < file.size() && static_cast<unsigned char>(file[pos]) != 0x82) {
    if (!record(count) || count.size() != 2 || !record(data)) return false;
    int16_t n;
    std::memcpy(&n, count.data(), 2);
    // The count record gives the number of 8-byte entries in the data record. A negative count
    // becomes a huge size here and fails the comparison.
    if (data.size() != static_cast<size_t>(n) * 8) return false;
    ++npairs;
    for (int i = 0; i < n; ++i) {
      uint32_t x, y;
      std::memcpy(&x, data.data() + 8 * i, 4);
      std::memcpy(&y, data.data() + 8 * i + 4, 4);
      // 0x47C34F80 is 99999.0f; comparing the bits makes the match exact. The Y beside it is the
      // item's width.
      if (x == 0x47C34F80u) {
        cur.width = Float(y);
        // The attribute pair is the last entry before the end pair.
        auto [ax, ay] = cur.pts.back();
        cur.pts.pop_back();
        cur.kind = static_cast<int>(ax);
        // The Y of the attribute entry is a packed integer, not a coordinate. Bytes 02 01 00 01
        // make 0x01000102: pen 2 in the low byte, line type 1 in the next, and 0x0100 in the upper
        // half.
        uint32_t attr = Bits(ay);
        cur.pen = attr & 0xFF;
        cur.lt = (attr >> 8) & 0xFF;
        EXPECT_EQ(attr >> 16, 0x0100u);
        items.push_back(cur);
        cur = Item{};
      } else {
        cur.pts.push_back({Float(x), Float(y)});
      }
    }
  }
  if (pairs) *pairs = npairs;
  // The end mark must be the last byte. A file that stops without one leaves pos at its size and
  // fails here too.
  return pos + 1 == file.size();
}

void ExpectPoints(const Item& it, std::vector<std::pair<float, float>> want) {
  ASSERT_EQ(it.pts.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(it.pts[i].first, want[i].first, 1e-3) << i;
    EXPECT_NEAR(it.pts[i].second, want[i].second, 1e-3) << i;
  }
}

} // namespace

class CoreDrawingWriter : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    ASSERT_TRUE(psys::create_dir(path("M")));
    g_doc.DrawingPath = path("M/Untitl.i");
    db = vxpl_create_db();
  }
  void TearDown() override {
    vxpl_destroy_db(db);
    CoreTempDir::TearDown();
  }
  // A file that does not parse fails the test but still returns the items read up to that point,
  // so callers check the size before indexing.
  std::vector<Item> written(const char* rel = "M/Untitl.i", int* pairs = nullptr) {
    std::vector<Item> items;
    EXPECT_TRUE(ReadDrawing(read(rel), items, pairs)) << rel;
    return items;
  }
  list_db* db = nullptr;
};

TEST_F(CoreDrawingWriter, SegmentFileByteForByte) {
  plot_segment s = Segment(Header(2, 1, 500.0), 1000, 2000, 3000, 4000);
  ASSERT_TRUE(vxpl_add_segment(db, &s));
  ASSERT_TRUE(WriteDrawingFile(db, 0));
  // The four entries take 4 * 8 = 32 bytes, hence the 0x20 on both sides of the data record. The
  // coordinates and the width are the store's values divided by 1000.
  const unsigned char want[] = {
      0x4B, 0x02, 0x04, 0x00, 0x02, 0x20,                         // count record: 4 entries
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,             // (1, 2)
      0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40,             // (3, 4)
      0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01,             // kind 0, pen 2, line type 1
      0x80, 0x4F, 0xC3, 0x47, 0x00, 0x00, 0x00, 0x3F,             // 99999.0, width 0.5
      0x20, 0x82};
  EXPECT_EQ(read("M/Untitl.i"), std::string(reinterpret_cast<const char*>(want), sizeof want));
  EXPECT_FALSE(psys::file_exists(path("M/Untitl.ppb"))); // no texts: no companion
  // The companion's path is set even when no companion is written.
  EXPECT_EQ(g_doc.CompanionPath, path("M/Untitl.ppb"));
}

TEST_F(CoreDrawingWriter, EveryKindBecomesItsItem) {
  plot_circle c = Circle(Header(1, 0, 0.0), 10000, 20000, 5000);
  plot_arc a1 = Arc(Header(2, 3, 0.0), 1000, 2000, 5000, M_PI / 6, M_PI / 3);
  plot_arc a2 = Arc(Header(2, 0, 0.0), 1000, 2000, 5000, 5.5, 0.5);
  plot_ellip el = Ellipse(Header(3, 0, 0.0), 4000, 5000, 0.6, 0.8, 30000, 20000);
  plot_trellip ea = EllArc(Header(4, 0, 0.0), 4000, 5000, 0.0, 1.0, 30000, 20000, M_PI / 2, M_PI);
  Buffer open = Polyline(Header(5, 2, 250.0), false, {{0, 0}, {1000, 0}, {1000, 1000}});
  ASSERT_TRUE(vxpl_add_polyline(db, open.as<plot_polyline>()));
  ASSERT_TRUE(vxpl_add_trellip(db, &ea));
  ASSERT_TRUE(vxpl_add_ellip(db, &el));
  ASSERT_TRUE(vxpl_add_arc(db, &a2));
  ASSERT_TRUE(vxpl_add_arc(db, &a1));
  ASSERT_TRUE(vxpl_add_circle(db, &c));
  ASSERT_TRUE(WriteDrawingFile(db, 0));
  auto items = written();
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].kind, 1);
  EXPECT_EQ(items[0].pen, 1);
  // A circle is written as its two radius vectors, (r, 0) and (0, r), followed by the centre.
  ExpectPoints(items[0], {{5, 0}, {0, 5}, {10, 20}});
  EXPECT_EQ(items[1].kind, 2);
  EXPECT_EQ(items[1].lt, 3);
  // An arc puts its angles, turned from radians to degrees, before the circle's three points: pi/6
  // and pi/3 become 30 and 60.
  ExpectPoints(items[1], {{30, 60}, {5, 0}, {0, 5}, {1, 2}});
  // This arc starts at 5.5 and ends at 0.5 radians, so its start lies beyond its end. The smaller
  // angle, 28.6479 degrees, is then expected first, and both radius vectors are negated.
  ExpectPoints(items[2], {{28.6479f, 315.1268f}, {-5, 0}, {0, -5}, {1, 2}});
  EXPECT_EQ(items[3].kind, 6);
  // The axis lengths and the direction are interleaved: (30, 0.6) and (0.8, 20) hold lengths 30
  // and 20 and direction (0.6, 0.8). Only the lengths and the centre are scaled. A whole ellipse
  // ends with the angles 0 and 360, an elliptic arc with its own.
  ExpectPoints(items[3], {{30, 0.6f}, {0.8f, 20}, {4, 5}, {0, 360}});
  EXPECT_EQ(items[4].kind, 16);
  ExpectPoints(items[4], {{30, 0}, {1, 20}, {4, 5}, {90, 180}});
  EXPECT_EQ(items[5].kind, 0);
  EXPECT_EQ(items[5].pen, 5);
  EXPECT_FLOAT_EQ(items[5].width, 0.25f);
  ExpectPoints(items[5], {{0, 0}, {1, 0}, {1, 1}});
}

TEST_F(CoreDrawingWriter, ClosedPolylinesCarryPenPlusTenOnTheirLastChunk) {
  // One short polyline and two long ones, to show that the length neither splits the item nor
  // loses or repeats a point.
  for (int n : {3, 200, 250}) {
    SCOPED_TRACE(n);
    list_db* one = vxpl_create_db();
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) pts.push_back({1000.0 * i, 500.0 * (i % 2)});
    Buffer pl = Polyline(Header(3, 0, 0.0), true, pts);
    ASSERT_TRUE(vxpl_add_polyline(one, pl.as<plot_polyline>()));
    ASSERT_TRUE(WriteDrawingFile(one, 0));
    vxpl_destroy_db(one);
    auto items = written();
    ASSERT_EQ(items.size(), 1u);
    // Closing is told by the pen, 3 + 10 = 13, and not by a repeated first point, so the point
    // count stays n.
    EXPECT_EQ(items[0].pen, 13);
    ASSERT_EQ(items[0].pts.size(), static_cast<size_t>(n));
    EXPECT_FLOAT_EQ(items[0].pts[n - 1].first, static_cast<float>(n - 1));
  }
}

TEST_F(CoreDrawingWriter, TextItemAndCompanionRecord) {
  entity_header h = Header(6, 0, 100.0, 9);
  h.mark = 0; // picked: the writer leaves it unpicked
  h.owner_index = 1;
  Buffer t = Text(h, "AB", 10000, 20000, 3000, 1000);
  ASSERT_TRUE(vxpl_add_text(db, t.as<plot_text>()));
  ASSERT_TRUE(WriteDrawingFile(db, 0));
  auto items = written();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, 15); // designator
  // The text's own pen, 6, does not reach the drawing file.
  EXPECT_EQ(items[0].pen, 0);
  EXPECT_EQ(items[0].lt, 2);
  // Without the shell's measure: half the font height a character.
  ExpectPoints(items[0], {{10, 20}, {11, 20}, {11, 23}, {10, 23}, {10, 20}});

  // Builds the expected record from the test's own copy of the entity: a four-byte 2, the 120
  // bytes before the text record, the 52 bytes of the text record, the characters, and four
  // closing bytes. Those four start at 120 + 52 + 2 = 174, just after "AB". Only the origin and
  // the height inside the text record are scaled.
  plot_text* e = t.as<plot_text>();
  e->h.mark = 1;
  std::string want = Bytes(uint32_t{2}) + std::string(reinterpret_cast<const char*>(e), 120);
  text rec = e->t;
  rec.origin = {10.0, 20.0};
  rec.height = 3.0;
  want += std::string(reinterpret_cast<const char*>(&rec), 52) + "AB" +
          std::string(reinterpret_cast<const char*>(e) + 174, 4);
  EXPECT_EQ(read("M/Untitl.ppb"), want);
  // A walked entry is one kind byte followed by the entity's bytes, in which the mark sits at
  // offset 16. The store's own copy has been unpicked too, not just the written one.
  EXPECT_EQ(Walk(db)[0].substr(1 + 16, 4), Bytes(int32_t{1})); // mark
}

TEST_F(CoreDrawingWriter, TextBoxIsMeasuredInTheGivenContext) {
  Buffer t = Text(Header(), "AB", 10000, 20000, 3000, 1000);
  // The bytes are 300 in little-endian order. Two characters of 300 make the box 600 wide, which
  // gives the 10.6 expected below.
  std::memcpy(reinterpret_cast<char*>(&t.as<plot_text>()->font) + 4, "\x2C\x01\x00\x00", 4); // character width 300
  ASSERT_TRUE(vxpl_add_text(db, t.as<plot_text>()));
  gdi::RecordingDeviceContext dc; // text mapping: one logical unit a pixel
  SetTextMeasureContext(&dc);
  bool ok = WriteDrawingFile(db, 0);
  // Taken back before the assertion, which may leave the test, because dc is a local and the
  // context must not outlive it.
  SetTextMeasureContext(nullptr);
  ASSERT_TRUE(ok);
  auto items = written();
  ASSERT_EQ(items.size(), 1u);
  ExpectPoints(items[0], {{10, 20}, {10.6f, 20}, {10.6f, 23}, {10, 23}, {10, 20}});
}

TEST_F(CoreDrawingWriter, BlocHoldsOnlyPickedEntitiesRelativeToTheBasePoint) {
  g_doc.DrawingPath = path("M/part.b");
  g_ed.SaveBlocState = 4;
  g_ed.CurrentPoint = {1000, 2000};
  entity_header picked = Header(1, 0, 0.0);
  // A mark of 0 means picked. The segment named leave keeps the default mark and must be missing
  // from the bloc.
  picked.mark = 0;
  plot_segment keep = Segment(picked, 3000, 4000, 5000, 6000);
  plot_segment leave = Segment(Header(1, 0, 0.0), 0, 0, 9000, 9000);
  entity_header contact = picked;
  contact.role = 2;
  contact.ref1 = 3;
  plot_segment pin = Segment(contact, 7000, 8000, 7000, 8000);
  plot_circle circ = Circle(picked, 2000, 2000, 1000);
  ASSERT_TRUE(vxpl_add_circle(db, &circ));
  ASSERT_TRUE(vxpl_add_segment(db, &leave));
  ASSERT_TRUE(vxpl_add_segment(db, &keep));
  ASSERT_TRUE(vxpl_add_segment(db, &pin));
  ASSERT_TRUE(WriteDrawingFile(db, 0));
  int pairs = 0;
  auto items = written("M/part.b", &pairs);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(pairs, 4); // one record pair per item
  EXPECT_EQ(items[0].kind, 77);
  EXPECT_EQ(items[0].lt, 1);
  // The contact at (7000, 8000), less the base point (1000, 2000), gives (6, 6) in file units.
  ExpectPoints(items[0], {{6, 6}});
  EXPECT_EQ(items[1].kind, 100);
  ExpectPoints(items[1], {{6, 6}});
  EXPECT_EQ(items[2].kind, 0);
  ExpectPoints(items[2], {{2, 2}, {4, 4}});
  EXPECT_EQ(items[3].kind, 1);
  ExpectPoints(items[3], {{1, 0}, {0, 1}, {1, 0}}); // radius unshifted, centre shifted
}

TEST_F(CoreDrawingWriter, PickedEntitiesComeBackUnpickedExceptCopiesInASeries) {
  entity_header picked = Header();
  picked.mark = 0;
  plot_segment s = Segment(picked, 0, 0, 1, 1);
  plot_circle c = Circle(picked, 0, 0, 1);
  for (int copyKind : {0, 2}) {
    SCOPED_TRACE(copyKind);
    // A new store for each round, since the write itself changes the marks.
    list_db* one = vxpl_create_db();
    ASSERT_TRUE(vxpl_add_circle(one, &c));
    ASSERT_TRUE(vxpl_add_segment(one, &s));
    g_ed.CopyKind = copyKind;
    ASSERT_TRUE(WriteDrawingFile(one, 0));
    auto w = Walk(one);
    // Segments too: a model's copy series takes its element's pins again.
    EXPECT_EQ(w[0].substr(1 + 16, 4), Bytes(int32_t{copyKind == 2 ? 0 : 1}));
    EXPECT_EQ(w[1].substr(1 + 16, 4), Bytes(int32_t{copyKind == 2 ? 0 : 1}));
    vxpl_destroy_db(one);
  }
}

TEST_F(CoreDrawingWriter, TemporaryMarkersAreDroppedAndCounted) {
  entity_header m = Header();
  m.role = 7;
  plot_segment mark = Segment(m, 0, 0, 1, 1);
  Buffer pm = Polyline(m, false, {{0, 0}, {1, 1}});
  plot_segment real = Segment(Header(), 0, 0, 1000, 0);
  ASSERT_TRUE(vxpl_add_segment(db, &real));
  ASSERT_TRUE(vxpl_add_polyline(db, pm.as<plot_polyline>()));
  ASSERT_TRUE(vxpl_add_segment(db, &mark));
  g_doc.EntityCount = 3;
  ASSERT_TRUE(WriteDrawingFile(db, 0));
  // Only the real segment is written, and the count falls from 3 to 1. The two markers stay in the
  // list as deleted entries rather than being unlinked, so the walk still meets them first.
  EXPECT_EQ(written().size(), 1u);
  EXPECT_EQ(g_doc.EntityCount, 1);
  auto w = Walk(db);
  EXPECT_EQ(w[0][0], VXPL_DELETED);
  EXPECT_EQ(w[1][0], VXPL_DELETED);
}

TEST_F(CoreDrawingWriter, RouterDrawingsLeaveOutWhatTheRouterMustNotSee) {
  ASSERT_TRUE(psys::create_dir(path("start")));
  g_doc.StartFolder = path("start") + "/";
  write("M/Veskd8.dat", "    0.00    1.00\r\n");
  auto with_role = [](int role, int ref1 = 0) {
    entity_header h = Header();
    h.role = role;
    h.ref1 = ref1;
    return h;
  };
  // Each entity differs from the others in role or kind, so the kinds found in a file show which
  // were let through. They are added in reverse to make the file begin with seg and pin.
  plot_segment seg = Segment(with_role(0), 0, 0, 1000, 0);
  plot_segment pin = Segment(with_role(2, 1), 500, 500, 500, 500);
  Buffer conn = Polyline(with_role(6), false, {{0, 0}, {9, 9}});
  Buffer open = Polyline(with_role(0), false, {{0, 0}, {7, 7}});
  Buffer closed = Polyline(with_role(0), true, {{0, 0}, {7, 0}, {7, 7}});
  plot_circle c3 = Circle(with_role(3), 0, 0, 10);
  plot_circle c0 = Circle(with_role(0), 0, 0, 20);
  Buffer t3 = Text(with_role(3), "T", 0, 0, 100);
  ASSERT_TRUE(vxpl_add_text(db, t3.as<plot_text>()));
  ASSERT_TRUE(vxpl_add_circle(db, &c0));
  ASSERT_TRUE(vxpl_add_circle(db, &c3));
  ASSERT_TRUE(vxpl_add_polyline(db, closed.as<plot_polyline>()));
  ASSERT_TRUE(vxpl_add_polyline(db, open.as<plot_polyline>()));
  ASSERT_TRUE(vxpl_add_polyline(db, conn.as<plot_polyline>()));
  ASSERT_TRUE(vxpl_add_segment(db, &pin));
  ASSERT_TRUE(vxpl_add_segment(db, &seg));

  // Sums up a file as a string of item kinds. A closed polyline drawn with pen 0 reads back as pen
  // 10 and gets a "c", which tells it from an open one of the same kind 0.
  auto kinds = [&](const char* rel) {
    std::string k;
    for (const Item& it : written(rel)) k += std::to_string(it.kind) + (it.pen == 10 ? "c" : "") + " ";
    return k;
  };
  // What a mode must give: the drawing, its companion or null if none is expected, the kinds in
  // file order, and whether the drawing is also copied to the start folder.
  struct Case {
    int mode;
    const char *file, *companion, *kinds;
    bool copied;
  } cases[] = {
      {1, "M/Ris.i", nullptr, "0 100 0c 1 ", true},            // board task in the board view: no texts
      {2, "M/Ris_m.i", "M/Ris_m.ppb", "0 100 0 0c 1 1 14 ", true}, // all but connections
      {3, "M/Ris2.i", nullptr, "0 100 1 ", true},               // board task, second input
      {4, "M/Rispr.i", "M/Rispr.ppb", "0 0 0c 1 1 14 ", false}, // no contacts, no connections
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    g_doc.ModelView = c.mode == 4 ? kViewScheme : kViewBoard;
    // Set anew each round because the write may move it: mode 4 leaves it on M/Rispr.i, while the
    // other modes put it back.
    g_doc.DrawingPath = path("M/Untitl.i");
    ASSERT_TRUE(WriteDrawingFile(db, c.mode));
    EXPECT_EQ(kinds(c.file), c.kinds);
    // Where no companion is expected this asks for M/none, a name that is not written; the absence
    // of M/Ris.ppb is checked after the loop.
    EXPECT_EQ(psys::file_exists(path(c.companion ? c.companion : "M/none")), c.companion != nullptr);
    std::string name = psys::file_name_of(c.file);
    EXPECT_EQ(psys::file_exists(path("start/" + name)), c.copied);
    if (c.copied) {
      EXPECT_EQ(read("start/" + name), read(c.file));
    }
    EXPECT_EQ(g_doc.ModelView, c.mode == 4 ? kViewScheme : kViewBoard);
    EXPECT_EQ(g_doc.DrawingPath, path(c.mode == 4 ? "M/Rispr.i" : "M/Untitl.i"));
  }
  EXPECT_EQ(g_doc.RouteParams[0], 0.0f);
  EXPECT_TRUE(psys::file_exists(path("start/Ris_m.ppb")));
  EXPECT_FALSE(psys::file_exists(path("M/Ris.ppb"))); // no text got through
}

TEST_F(CoreDrawingWriter, UnwritableDrawingIsReported) {
  // The folders in this path do not exist, so the drawing cannot be created there.
  g_doc.DrawingPath = path("M/no/such/Untitl.i");
  plot_segment s = Segment(Header(), 0, 0, 1, 1);
  ASSERT_TRUE(vxpl_add_segment(db, &s));
  std::string shown;
  auto old = SetCoreMessageHandler([&](std::string_view t) { shown = t; });
  EXPECT_FALSE(WriteDrawingFile(db, 0));
  EXPECT_FALSE(WriteDrawingFile(db, 1));
  EXPECT_FALSE(shown.empty());

  // A router drawing that cannot be written is not copied for the router.
  ASSERT_TRUE(psys::create_dir(path("start")));
  g_doc.StartFolder = path("start") + "/";
  write("start/Ris.i", "previous run");
  // A folder under the drawing's own name blocks the write, while the start folder stays writable.
  // Only the writer's check of its own failure can then keep the earlier start/Ris.i from being
  // replaced.
  ASSERT_TRUE(psys::create_dir(path("M/Ris.i")));
  g_doc.DrawingPath = path("M/Untitl.i");
  // Cleared so that the message of this failure is not mistaken for the one before.
  shown.clear();
  EXPECT_FALSE(WriteDrawingFile(db, 1));
  SetCoreMessageHandler(old);
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(read("start/Ris.i"), "previous run");
  EXPECT_EQ(g_doc.DrawingPath, path("M/Untitl.i"));
}

// A drawing that cannot be written completely (a file size limit stands in
// for a full disk) leaves the old drawing and its companion as they were,
// and no temporary beside them.
TEST_F(CoreDrawingWriter, FailedRewriteKeepsTheOldDrawingAndCompanion) {
  Buffer t = Text(Header(), "AB", 10000, 20000, 3000);
  ASSERT_TRUE(vxpl_add_text(db, t.as<plot_text>()));
  ASSERT_TRUE(WriteDrawingFile(db, 0));
  const std::string oldDrawing = read("M/Untitl.i"), oldCompanion = read("M/Untitl.ppb");
  ASSERT_FALSE(oldCompanion.empty());
  // Each segment needs four entries of 8 bytes, so the new drawing takes at least 2000 * 32 =
  // 64000 bytes, well past the limit of 16000 set below.
  for (int i = 0; i < 2000; ++i) {
    plot_segment s = Segment(Header(), i, 0, i, 1000);
    ASSERT_TRUE(vxpl_add_segment(db, &s));
  }
  // With a second text the new companion would differ from the old one, so the comparison at the
  // end can tell whether it was replaced.
  Buffer t2 = Text(Header(), "CDE", 0, 0, 3000);
  ASSERT_TRUE(vxpl_add_text(db, t2.as<plot_text>()));

  std::string shown;
  auto oldMessages = SetCoreMessageHandler([&](std::string_view m) { shown = m; });
  bool ok = false;
  {
    // The limit lives only in this block, so it does not affect the checks that follow.
    FileSizeLimit full(16000);
    ASSERT_TRUE(full.ok());
    ok = WriteDrawingFile(db, 0);
  }
  SetCoreMessageHandler(oldMessages);

  EXPECT_FALSE(ok);
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(read("M/Untitl.i"), oldDrawing);
  EXPECT_EQ(read("M/Untitl.ppb"), oldCompanion);
  // The two files are the drawing and its companion.
  EXPECT_EQ(psys::list_dir(path("M"), "*").size(), 2u);
}
