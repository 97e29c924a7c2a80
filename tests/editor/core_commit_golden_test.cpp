// The files of a commit, byte for byte, for a drawing that holds every kind
// of entity: Handler.dat, Untitl.i and Untitl.ppb after one commit and after
// a second one (which walks the list in the other order). The golden files
// were made by the commit as it stood before it was made faster and were
// checked field by field; any change of the bytes or of the walk order shows
// here.
//
// ORV_WRITE_GOLDEN=1 writes the files instead of comparing (for a reviewed
// change of the formats only).
#include "core_plot_fixtures.h"
#include "core_test_support.h"

#include <cmath>
#include <cstdlib>

#include "editor/document/Dump.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/PlotEntityBytes.h"

using namespace fx;

namespace {

// Every kind the commit handles, with the roles that change what the drawing
// file gets: contacts, an element marker, a designator text, a temporary
// marker (dropped by the writer), a deleted entity (dropped by the dump), a
// picked entity (written unpicked), polylines of one point, of a chunk
// boundary and of more points than one buffer holds, and enough segments to
// fill several buffers.
void FillEveryKind(list_db* db) {
  int n = 0;
  auto hdr = [&](int pen, int lt, double width) { return Header(pen, lt, width, ++n); };

  for (int i = 0; i < 140; ++i) {
    plot_segment s = Segment(hdr(i % 8, i % 7, 250.0 + i), 1000.0 * i, -500.0 * i, 1000.0 * i + 777.5, 123.25 * i);
    ASSERT_TRUE(vxpl_add_segment(db, &s));
  }
  plot_arc arc = Arc(hdr(1, 2, 300.0), 10000, 20000, 5000, 0.5, 1.5);
  plot_arc back = Arc(hdr(2, 0, 0.0), -10000, 5000, 5000, 5.5, 0.5); // start beyond end
  plot_circle c = Circle(hdr(3, 1, 500.0), 40000, 30000, 2500);
  plot_ellip el = Ellipse(hdr(4, 3, 0.0), 1000, 2000, 0.6, 0.8, 30000, 20000);
  plot_trellip ea = EllArc(hdr(5, 4, 100.0), -3000, 4000, 0.0, 1.0, 30000, 20000, 0.1, 3.0);
  ASSERT_TRUE(vxpl_add_arc(db, &arc));
  ASSERT_TRUE(vxpl_add_arc(db, &back));
  ASSERT_TRUE(vxpl_add_circle(db, &c));
  ASSERT_TRUE(vxpl_add_ellip(db, &el));
  ASSERT_TRUE(vxpl_add_trellip(db, &ea));

  entity_header marker = hdr(0, 0, 1016.0);
  marker.role = 2; // contact with ref1 0: element marker
  marker.owner = 7;
  plot_segment m = Segment(marker, 5000, 6000, 5000, 6000);
  ASSERT_TRUE(vxpl_add_segment(db, &m));
  entity_header contact = hdr(1, 0, 1016.0);
  contact.role = 2;
  contact.owner = 7;
  contact.ref1 = 3;
  plot_segment pin = Segment(contact, 7000, 8000, 7000, 8000);
  ASSERT_TRUE(vxpl_add_segment(db, &pin));
  entity_header temp = hdr(0, 0, 0.0);
  temp.role = 7;
  plot_segment tm = Segment(temp, 1, 2, 3, 4);
  ASSERT_TRUE(vxpl_add_segment(db, &tm));
  plot_segment gone = Segment(hdr(6, 0, 0.0), 9, 9, 9, 9);
  ASSERT_TRUE(vxpl_add_segment(db, &gone));
  DeleteHead(db);
  entity_header picked = hdr(2, 5, 0.0);
  picked.mark = 0;
  plot_segment p = Segment(picked, -1500, -2500, 3500, 4500);
  ASSERT_TRUE(vxpl_add_segment(db, &p));

  auto points = [](int count, double r) {
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < count; ++k)
      pts.push_back({r * std::cos(0.01 * k) + 3.5 * k, r * std::sin(0.01 * k) - 1.25 * k});
    return pts;
  };
  Buffer one = Polyline(hdr(1, 0, 0.0), false, {{7, 8}});
  Buffer open = Polyline(hdr(2, 1, 350.0), false, points(20, 15000));
  Buffer closed = Polyline(hdr(3, 0, 0.0), true, points(200, 25000));
  Buffer big = Polyline(hdr(4, 6, 200.0), true, points(600, 40000));
  entity_header conn = hdr(5, 0, 0.0);
  conn.role = 6;
  conn.owner = 2;
  conn.owner_index = 4;
  conn.ref1 = 1, conn.ref2 = 2, conn.ref3 = 3, conn.ref4 = 4;
  Buffer link = Polyline(conn, false, {{5000, 6000}, {6000, 6000}, {7000, 8000}});
  for (Buffer* b : {&one, &open, &closed, &big, &link}) ASSERT_TRUE(vxpl_add_polyline(db, b->as<plot_polyline>()));

  Buffer t = Text(hdr(3, 0, 0.0), "Orvalen 1", 12000, 34000, 3500, 1000);
  entity_header des = hdr(9, 0, 50.0);
  des.role = 3;
  des.owner = 7;
  des.owner_index = 1;
  Buffer d = Text(des, "R12", -4000, 2500, 2500, -1200);
  Buffer empty = Text(hdr(1, 0, 0.0), "", 0, 0, 1000, 800);
  for (Buffer* b : {&t, &d, &empty}) ASSERT_TRUE(vxpl_add_text(db, b->as<plot_text>()));

  for (int i = 0; i < 130; ++i) {
    plot_circle ci = Circle(hdr(i % 8, 0, 10.0 * i), 500.0 * i, 700.0 * i, 100.0 + i);
    ASSERT_TRUE(vxpl_add_circle(db, &ci));
  }
}

} // namespace

class CoreCommitGolden : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    g_doc.DrawingPath = path("Untitl.i");
    oldMeasure_ = SetTextMeasure(nullptr); // the fixed measure: the same box on every machine
  }
  void TearDown() override {
    SetTextMeasure(oldMeasure_);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    CoreTempDir::TearDown();
  }
  // Compares (or, when asked, writes) one file of the commit.
  void Check(const char* produced, const std::string& golden) {
    std::string want, got = read(produced);
    const std::string file = std::string(ORV_FIXTURE_DIR) + "/editor/commit/" + golden;
    if (const char* w = std::getenv("ORV_WRITE_GOLDEN"); w && w[0] == '1') {
      ASSERT_TRUE(psys::write_file(file, got)) << file;
      return;
    }
    ASSERT_TRUE(psys::read_file(file, want)) << file;
    ASSERT_EQ(got.size(), want.size()) << golden;
    size_t at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    EXPECT_EQ(at, got.size()) << golden << " differs first at byte " << at;
  }
  TextMeasureFn oldMeasure_ = nullptr;
};

TEST_F(CoreCommitGolden, TwoCommitsOfEveryKindGiveTheSameFiles) {
  g_doc.PlotDb = vxpl_create_db();
  FillEveryKind(g_doc.PlotDb);
  g_doc.EntityCount = 300;
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(CommitPlotDb()) << round;
    const std::string r = std::to_string(round);
    Check("Handler.dat", "Handler" + r + ".dat");
    Check("Untitl.i", "Untitl" + r + ".i");
    Check("Untitl.ppb", "Untitl" + r + ".ppb");
  }
  // The writer dropped the temporary marker once.
  EXPECT_EQ(g_doc.EntityCount, 299);
  // Only the deleted entity and the temporary marker are gone.
  EXPECT_EQ(Walk(g_doc.PlotDb).size(), 140u + 5 + 2 + 1 + 5 + 3 + 130);
}

// The working drawing's write with its entities handed over one by one
// writes what the walk writes and leaves the store as the walk leaves it:
// given to the drawing library as they come where no entity needs a
// change, and by the walk where the temporary marker must be purged or the
// picked entity marked.
TEST_F(CoreCommitGolden, AWriteTakenEntityByEntityIsTheWalksWrite) {
  for (bool withChanges : {true, false}) {
    SCOPED_TRACE(withChanges);
    struct Result {
      std::vector<std::string> walk;
      std::string drawing, texts;
      int entities;
      bool ok;
    } result[2];
    for (int taken = 0; taken < 2; ++taken) {
      list_db* db = vxpl_create_db();
      FillEveryKind(db);
      if (!withChanges)
        plotbytes::ForEachItem(db, [](obj_handle item, std::uint8_t kind) {
          if (kind == plotbytes::kDeleted) return;
          if (plotbytes::GetHeaderWord(item, plotbytes::kRole) == plotbytes::kRoleMarker) plotbytes::MarkDeleted(item);
          else plotbytes::StoredBytes::Of(item).put(plotbytes::kMark, 1);
        });
      g_doc.EntityCount = 300;
      psys::delete_file(path("Untitl.i"));
      psys::delete_file(path("Untitl.ppb"));
      if (taken) {
        WorkingDrawingWrite write;
        plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) { write.entity(item, kind); });
        result[taken].ok = write.finish(db);
      } else {
        result[taken].ok = WriteDrawingFile(db, kWriteWorking);
      }
      result[taken].walk = Walk(db);
      result[taken].drawing = read("Untitl.i");
      result[taken].texts = read("Untitl.ppb");
      result[taken].entities = g_doc.EntityCount;
      vxpl_destroy_db(db);
    }
    EXPECT_TRUE(result[0].ok && result[1].ok);
    EXPECT_GT(result[0].drawing.size(), 1000u);
    EXPECT_TRUE(result[1].drawing == result[0].drawing);
    EXPECT_TRUE(result[1].texts == result[0].texts);
    EXPECT_TRUE(result[1].walk == result[0].walk);
    EXPECT_EQ(result[1].entities, result[0].entities);
    EXPECT_EQ(result[0].entities, withChanges ? 299 : 300);
  }
}

