// What leaves the editor and what it takes in at the edges: the exports
// plot no connection the router failed to lay (and, on a board, no
// connection line), the scheme view's exports keep its wires; the shared
// bounds of the exchange readers refuse what is not a drawing whatever
// reader feeds them; and the routed traces go when a contact moved along
// one axis only.
#include "core_test_support.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core_plot_fixtures.h"
#include "doc_reader_support.h"

#include "editor/document/PlotEntityBytes.h"
#include "editor/document/RoutedTraces.h"
#include "editor/exchange/Dxf.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Hpgl.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"

namespace {

// A two-point polyline across y (micrometres) with the role and owner given.
void Line(list_db* db, int role, int owner, double y, int number) {
  entity_header h = fx::Header(role == 6 ? 3 : 1, 0, 0.0, number);
  h.role = role;
  h.owner = owner;
  auto p = fx::Polyline(h, false, {{10000, y}, {40000, y}});
  ASSERT_TRUE(vxpl_add_polyline(db, p.as<plot_polyline>()));
}

// The heights, to the millimetre, of every point the file reads back with.
std::set<long> HeightsIn(const std::string& path, ExchangeFormat format) {
  list_db* db = vxpl_create_db();
  if (format == ExchangeFormat::Dxf) {
    ReadDxfFile(db, path);
  } else if (std::FILE* f = psys::open_file(path, "r")) {
    if (format == ExchangeFormat::Gerber) {
      float table[kGerberApertureCount];
      DefaultGerberApertures(table);
      ReadGerberFile(db, f, table);
    } else {
      ReadHpglFile(db, f, 1);
    }
    std::fclose(f);
  }
  std::set<long> out;
  for (const docfx::Ent& e : docfx::Entities(db)) {
    if (e.kind == VXPL_SEGMENT) {
      out.insert(std::lround(e.get<double>(56 + 8) / 1000));
      out.insert(std::lround(e.get<double>(56 + 24) / 1000));
    } else if (e.kind == VXPL_POLYLINE) {
      for (size_t at = plotbytes::kPolyPoints + 8; at + 8 <= e.bytes.size(); at += 16)
        out.insert(std::lround(e.get<double>(at) / 1000));
    }
  }
  vxpl_destroy_db(db);
  return out;
}

class PinExport : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    quiet_ = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
    SetDefaultViewSettings(MainViewSettings);
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet_);
    CoreTempDir::TearDown();
  }
  std::vector<std::string> messages;
  CoreMessageHandler quiet_;
};

TEST_F(PinExport, FailedConnectionsAreNeverPlottedAndTheSchemesWiresAlways) {
  // A trace at 10 mm, a connection the router failed to lay at 30 mm, a
  // connection line (on the scheme: a wire) at 50 mm.
  list_db* db = vxpl_create_db();
  ASSERT_NO_FATAL_FAILURE(Line(db, 7, 0, 10000, 1));
  ASSERT_NO_FATAL_FAILURE(Line(db, 7, exchange::kFailedConnectionOwner, 30000, 2));
  ASSERT_NO_FATAL_FAILURE(Line(db, 6, 2, 50000, 3));
  g_doc.EntityCount = 3;
  struct Row {
    const char* name;
    int regime, view;
    std::set<long> heights;
  } rows[] = {
      {"the board of a model", 1, kViewBoard, {10}},
      {"a drawing", 0, 0, {10}},
      {"the principal scheme of a model", 1, kViewScheme, {10, 30, 50}},
  };
  float colors[8][3];
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) colors[i][c] = MainViewSettings.pens[i].rgb[c];
  struct Form {
    const char* file;
    ExchangeFormat format;
  } kinds[] = {{"x.dxf", ExchangeFormat::Dxf}, {"x.gbr", ExchangeFormat::Gerber}, {"x.hpg", ExchangeFormat::Hpgl}};
  for (const Row& r : rows)
    for (const Form& f : kinds) {
      SCOPED_TRACE(std::string(r.name) + ", " + f.file);
      g_doc.ModelRegime = r.regime;
      g_doc.ModelView = r.view;
      ASSERT_TRUE(WriteExchangeFile(db, path(f.file), f.format, colors));
      EXPECT_EQ(HeightsIn(path(f.file), f.format), r.heights);
    }
  vxpl_destroy_db(db);
}

// The bounds every exchange reader's entities pass: a coordinate that is
// not a number, and a negative radius or text height, are refused and
// counted, whatever number parser stood in front.
TEST_F(PinExport, SharedBoundsRefuseNaNAndNegativeSizes) {
  const double nan = std::nan("");
  list_db* db = vxpl_create_db();
  vxpl_font_description font{};
  auto head = [] { return exchange::NewHeader(1, 0, 0); };
  auto textOf = [](double y, double height) {
    text t{};
    t.origin = {0, y};
    t.dir = {0, 1};
    t.height = height;
    t.len = 1;
    return t;
  };
  struct Row {
    const char* name;
    std::function<bool()> add;
    bool admitted;
  } rows[] = {
      {"a segment", [&] { return exchange::AddSegment(db, head(), {0, 0}, {5, 5}); }, true},
      {"a segment to NaN", [&] { return exchange::AddSegment(db, head(), {0, 0}, {nan, 5}); }, false},
      {"a polyline through NaN",
       [&] {
         const cpoint pts[3] = {{0, 0}, {5, nan}, {9, 9}};
         return exchange::AddPolyline(db, head(), pts, 3, false);
       },
       false},
      {"a circle", [&] { return exchange::AddCircle(db, head(), {0, 0}, 5); }, true},
      {"a circle at NaN", [&] { return exchange::AddCircle(db, head(), {nan, 0}, 5); }, false},
      {"a circle of radius -5", [&] { return exchange::AddCircle(db, head(), {0, 0}, -5); }, false},
      {"an arc of radius -5", [&] { return exchange::AddArc(db, head(), {0, 0}, -5, 0, 1); }, false},
      {"an arc of radius NaN", [&] { return exchange::AddArc(db, head(), {0, 0}, nan, 0, 1); }, false},
      {"a text", [&] { return exchange::AddText(db, head(), font, textOf(0, 2000), "A"); }, true},
      {"a text of height -2000",
       [&] { return exchange::AddText(db, head(), font, textOf(0, -2000), "A"); }, false},
      {"a text at NaN", [&] { return exchange::AddText(db, head(), font, textOf(nan, 2000), "A"); },
       false},
  };
  exchange::ReportScope scope(true);
  std::uint64_t refused = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::size_t before = docfx::Entities(db).size();
    EXPECT_EQ(r.add(), r.admitted);
    EXPECT_EQ(docfx::Entities(db).size(), before + (r.admitted ? 1 : 0));
    refused += r.admitted ? 0 : 1;
    EXPECT_EQ(exchange::LastReport().count(exchange::kOutOfRange), refused);
  }
  vxpl_destroy_db(db);
}

// The traces were routed for the contacts where they stood: a contact moved
// straight up or straight across is moved all the same.
TEST_F(PinExport, RoutedTracesGoAfterAMoveAlongOneAxis) {
  makeModel();
  g_doc.ModelRegime = 1;
  g_doc.ModelView = kViewBoard;
  g_doc.DocumentKind = kDocDrawing;
  g_doc.DrawingPath = path("Model/Untitl.i");
  struct Row {
    const char* name;
    double dx, dy;
    bool kept;
  } rows[] = {
      {"not moved", 0, 0, true},
      {"a rounding of the files' floats", 2, -2, true},
      {"straight up", 0, 2540, false},
      {"straight down", 0, -100, false},
      {"straight across", 2540, 0, false},
      {"across to the left", -100, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    write("Model/S0001.I", docfx::TwoSegments());
    list_db* db = vxpl_create_db();
    for (int e = 1; e <= 2; ++e) {
      entity_header h = fx::Header(4, 0, 1016.0, e);
      h.role = 2;
      h.owner = e;
      h.ref1 = 1;
      plot_segment s = fx::Segment(h, 10000.0 * e, 10000, 10000.0 * e, 10000);
      ASSERT_TRUE(vxpl_add_segment(db, &s));
    }
    g_doc.EntityCount = 2;
    RecordRoutedBoard(db);
    // The first contact moves (it is at the tail: the list holds the newest first).
    obj_handle cursor = db->head, item{}, last = vx_null_handle();
    while (!vx_is_null(item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS))) last = item;
    plot_segment c = vxpl_get<plot_segment>(last);
    ASSERT_EQ(c.h.owner, 1);
    c.s.p1.x += r.dx;
    c.s.p2.x += r.dx;
    c.s.p1.y += r.dy;
    c.s.p2.y += r.dy;
    vxpl_write_entity(last, &c, sizeof c);
    messages.clear();
    ShowRoutedTraces(db);
    EXPECT_EQ(psys::file_exists(path("Model/S0001.I")), r.kept);
    EXPECT_EQ(messages.size(), r.kept ? 0u : 1u) << ::testing::PrintToString(messages);
    // Kept, the traces are read into the drawing again.
    int live = 0;
    for (const docfx::Ent& e : docfx::Entities(db)) live += e.kind != VXPL_DELETED && e.kind != VXPL_PAIR;
    EXPECT_EQ(live > 2, r.kept) << live;
    DeleteRouterResults(std::string());
    vxpl_destroy_db(db);
  }
}

} // namespace
