/*
 * Exercises the drawing reader end to end: drawings come from the writer or from hand-built record
 * pairs, pass through files in a temporary folder, and land in an entity list whose fields are
 * then checked. The plain fixture supplies the list and collects messages; the model fixture adds
 * a folder with element records and one net, from which the reader fills in roles, owners and
 * contact references. The tests share the globals g_doc and g_ed and the contact numbering, so the
 * loops that read repeatedly replace the list and zero EntityCount before each read.
 */
#include "core_test_support.h"
#include "doc_reader_support.h"

#include <cmath>

#include "editor/document/DrawingWriter.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "companions/pilmar/pilmar.h"

using namespace docfx;
using fx::Header;

namespace {

constexpr double kRad = M_PI / 180.0;

// Gives each test its own list in db. Reads add to whatever db holds, so a test that wants a clean
// start destroys db and creates another; TearDown destroys the one that db points to last.
class DocReader : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    // Contact numbers are kept outside the list, so a new db does not restart them. Without this
    // call the ref1 values a test expects could depend on the test that ran before it.
    ResetContactNumbering();
    db = vxpl_create_db();
    // The call returns the handler that was in place, and quiet keeps it until TearDown.
    quiet = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
  }
  void TearDown() override {
    // The installed lambda captures this fixture, so it must be out of use before the fixture goes
    // away.
    SetCoreMessageHandler(quiet);
    vxpl_destroy_db(db);
    CoreTempDir::TearDown();
  }
  // Goes through real files in the test's folder. With an empty ppb the reader gets a null second
  // stream, even if an earlier call left an in.ppb behind.
  int readBytes(const std::string& drawing, std::int32_t flag = kReadPlain, const std::string& ppb = "") {
    return ReadBytes(dir_, drawing, ppb, db, flag);
  }
  list_db* db = nullptr;
  CoreMessageHandler quiet;
  std::vector<std::string> messages;
};

// Round trip: one entity of each kind, plus polylines that are closed, in pen 9 or very long, is
// written as a working file and read into a second list. The coordinates are compared with a
// tolerance because the file holds 32-bit reals while the entities hold doubles.
TEST_F(DocReader, WhatTheWriterWritesComesBackPerKind) {
  ASSERT_TRUE(psys::create_dir(path("M")));
  // WriteDrawingFile takes no path; its output is opened below as Untitl.i and Untitl.ppb in this
  // folder, so this must be set before the call.
  g_doc.DrawingPath = path("M/Untitl.i");
  list_db* src = vxpl_create_db();
  auto seg = fx::Segment(Header(2, 1, 500.0), 1000, 2000, 3000, 4000);
  auto circle = fx::Circle(Header(1), 5000, 6000, 2500);
  auto arc = fx::Arc(Header(1), 10000, 20000, 5000, 5.5, 0.5);
  auto ell = fx::Ellipse(Header(1), 7000, 8000, 0.6, 0.8, 3000, 1000);
  auto ellArc = fx::EllArc(Header(1), 7000, 8000, 0.0, 1.0, 3000, 1000, 30 * kRad, 120 * kRad);
  auto closed = fx::Polyline(Header(3), true, {{0, 0}, {1000, 0}, {1000, 1000}});
  auto pen9 = fx::Polyline(Header(9), false, {{0, 0}, {2000, 0}});
  auto text = fx::Text(Header(0, 0, 0.0), "AB", 4000, 5000, 3500);
  std::vector<std::pair<double, double>> many;
  // The last point, i = 599, lies at x = 59900 and, as 599 % 7 is 4, at y = 400. These are the
  // values checked after reading.
  for (int i = 0; i < 600; ++i) many.emplace_back(i * 100.0, (i % 7) * 100.0);
  auto longLine = fx::Polyline(Header(4), false, many);
  ASSERT_TRUE(vxpl_add_segment(src, &seg) && vxpl_add_circle(src, &circle) && vxpl_add_arc(src, &arc) &&
              vxpl_add_ellip(src, &ell) && vxpl_add_trellip(src, &ellArc) &&
              vxpl_add_polyline(src, closed.as<plot_polyline>()) && vxpl_add_polyline(src, pen9.as<plot_polyline>()) &&
              vxpl_add_text(src, text.as<plot_text>()) && vxpl_add_polyline(src, longLine.as<plot_polyline>()));
  ASSERT_TRUE(WriteDrawingFile(src, kWriteWorking));
  // The source list is gone before the reading starts, so what is checked below can have come only
  // from the files.
  vxpl_destroy_db(src);

  std::FILE* f = psys::open_file(path("M/Untitl.i"), "rb");
  std::FILE* c = psys::open_file(path("M/Untitl.ppb"), "rb");
  ASSERT_TRUE(f && c);
  EXPECT_EQ(ReadDrawingFile(f, c, db, kReadPlain), kDrawingRead) << DrawingReadProblem();
  std::fclose(f);
  std::fclose(c);
  EXPECT_EQ(g_doc.EntityCount, 9);

  int seen = 0;
  // The loop does not rely on order: entities are told apart by kind, and the four polylines by
  // point count, closed flag and pen.
  for (const Ent& e : Entities(db)) {
    entity_header h = e.h();
    EXPECT_EQ(h.mark, 1);
    EXPECT_EQ(h.role, 0);
    SCOPED_TRACE(int(e.kind));
    switch (e.kind) {
    // The plain segment also arrives here, as a polyline of two points: a kind 0 run in the file
    // becomes a polyline whatever its length.
    case plotbytes::kPolyline: {
      std::uint32_t n = e.get<std::uint32_t>(plotbytes::kPolyCount);
      bool isClosed = e.get<std::uint32_t>(plotbytes::kPolyClosed) == 1;
      if (n == 600) { // spread over two records by the writer, whole again
        EXPECT_EQ(h.pen, 4);
        // A point is two doubles, 16 bytes, so point 599 starts 16 * 599 bytes after the first and
        // its y follows 8 bytes later.
        EXPECT_NEAR(e.get<double>(plotbytes::kPolyPoints + 16 * 599), 59900.0, 0.01);
        EXPECT_NEAR(e.get<double>(plotbytes::kPolyPoints + 16 * 599 + 8), 400.0, 0.01);
      } else if (isClosed) { // pen 13 in the file
        EXPECT_EQ(n, 3u);
        EXPECT_EQ(h.pen, 3);
      } else if (h.pen == 2) { // the segment
        EXPECT_EQ(n, 2u);
        EXPECT_EQ(h.line_type, 1);
        EXPECT_NEAR(h.width, 500.0, 0.01);
        EXPECT_NEAR(e.get<double>(plotbytes::kPolyPoints + 16 + 8), 4000.0, 0.01);
      } else {
        EXPECT_EQ(h.pen, 1); // pen 9 in the file
      }
      break;
    }
    case plotbytes::kCircle:
      EXPECT_NEAR(e.get<double>(64), 5000.0, 0.01);
      EXPECT_NEAR(e.get<double>(80), 2500.0, 0.01);
      EXPECT_EQ(e.get<double>(56), 1.0); // chord angle
      break;
    case plotbytes::kArc: // written end first with a negative radius
      EXPECT_NEAR(e.get<double>(80), 5000.0, 0.01);
      // 5.5 and 0.5 radians are 315.13 and 28.65 degrees. The first angle is the larger, so a
      // reader that left the two swapped or sorted them would fail here.
      EXPECT_NEAR(e.get<double>(88) / kRad, 315.13, 0.01);
      EXPECT_NEAR(e.get<double>(96) / kRad, 28.65, 0.01);
      EXPECT_NEAR(e.get<double>(64), 10000.0, 0.01);
      break;
    case plotbytes::kEllipse:
      EXPECT_NEAR(e.get<double>(56), 7000.0, 0.01);
      // 0.6 and 0.8 form a unit pair (0.36 + 0.64 = 1), not lengths in micrometres, hence the much
      // tighter tolerance.
      EXPECT_NEAR(e.get<double>(72), 0.6, 1e-6);
      EXPECT_NEAR(e.get<double>(80), 0.8, 1e-6);
      EXPECT_NEAR(e.get<double>(88), 3000.0, 0.01);
      EXPECT_NEAR(e.get<double>(96), 1000.0, 0.01);
      break;
    case plotbytes::kEllArc:
      EXPECT_NEAR(e.get<double>(104) / kRad, 30.0, 1e-4);
      EXPECT_NEAR(e.get<double>(112) / kRad, 120.0, 1e-4);
      break;
    case plotbytes::kText:
      // The length is checked as well as the characters, since comparing two characters would not
      // notice extra ones after them.
      EXPECT_EQ(e.bytes.substr(plotbytes::kTextChars, 2), "AB");
      EXPECT_EQ(e.get<std::uint32_t>(plotbytes::kTextLen), 2u);
      EXPECT_NEAR(e.get<double>(plotbytes::kTextRecord), 4000.0, 0.01);
      EXPECT_NEAR(e.get<double>(plotbytes::kTextRecord + 40), 3500.0, 0.01);
      break;
    default: ADD_FAILURE() << "unexpected kind";
    }
    ++seen;
  }
  EXPECT_EQ(seen, 9);
}

// Checks how records are framed and how entries split into items. A damaged file still leaves the
// entities completed before the damage: in the case cut at 50 bytes the first pair ends at byte
// 39, so one entity stays and the result is kDrawingDamaged.
TEST_F(DocReader, RecordsAndItemsFromHandBuiltFiles) {
  const Entry a = P(1, 1), b = P(2, 2);
  std::vector<Entry> seventeen;
  // Fifteen points, the attribute pair and the end pair make 17 entries, or 136 bytes. The first
  // 16 entries take 128 bytes, which leaves the end pair alone in the last 8.
  for (int i = 0; i < 15; ++i) seventeen.push_back(P(float(i), 0));
  seventeen.push_back(Attr(0, 1));
  seventeen.push_back(End());
  struct Case {
    const char* what;
    std::string file;
    int result;
    int entities;
  } cases[] = {
      {"end byte alone", "\x4B\x82", kDrawingRead, 0},
      {"n = 0 keeps the next pair in step", Drawing(Pair({}) + Pair({a, b, Attr(0, 1), End()})), kDrawingRead, 1},
      {"17 entries: a full segment and one more", Drawing(Pair(seventeen)), kDrawingRead, 1},
      {"cut short inside the second pair", Drawing(Pair({a, b, Attr(0, 1), End()}) + Pair({a, b, Attr(0, 1), End()})).substr(0, 50),
       kDrawingDamaged, 1},
      {"no end byte", Drawing(Pair({a, b, Attr(0, 1), End()})).substr(0, 39), kDrawingDamaged, 1},
      {"unknown kind 5 passed over", Drawing(Pair({a, b, Attr(5, 1), End()})), kDrawingRead, 0},
      {"kind 3 drops its odd point", Drawing(Pair({a, b, a, Attr(3, 1), End()})), kDrawingRead, 1},
  };
  for (const Case& c : cases) {
    // The expected counts are per file, so both the list and the running EntityCount start again
    // from nothing.
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    g_doc.EntityCount = 0;
    EXPECT_EQ(readBytes(c.file), c.result) << c.what;
    EXPECT_EQ(Entities(db).size(), static_cast<size_t>(c.entities)) << c.what;
    EXPECT_EQ(g_doc.EntityCount, c.entities) << c.what;
  }
  // This looks at the list left by the last case, the one of kind 3, which gives a segment where
  // kind 0 gives a polyline. A case added after it would change what is tested here.
  ASSERT_EQ(Entities(db).size(), 1u);
  EXPECT_EQ(Entities(db)[0].kind, plotbytes::kSegment);
}

// Every coordinate is the unit conversion's micrometres, bit for bit, over
// the whole range of the file's reals: the tiny, the huge, the negative and
// an even spread of bit patterns between them.
TEST_F(DocReader, CoordinatesAreTheUnitConversionsMicrometres) {
  std::vector<float> values = {0.0f, -0.0f, 0.1f, -0.1f, 1e-7f, 123456.789f, 1.17549435e-38f, 1.4e-45f,
                               3.40282347e38f, -3.40282347e38f, 0.001f, 419.999f};
  // The bound is the bit pattern of infinity, so each pattern is a finite value. The step of
  // 1000003 gives 2140 patterns, each used with both signs; with the 12 values above that makes
  // 4292, an even number, so the pairing below leaves none over.
  for (std::uint32_t bits = 0x00000001u; bits < 0x7F800000u; bits += 0x000F4243u) {
    float f;
    std::memcpy(&f, &bits, 4);
    values.push_back(f);
    values.push_back(-f);
  }
  std::string pairs;
  for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    pairs += Pair({P(values[i], values[i + 1]), P(values[i + 1], values[i]), Attr(0, 1), End()});
  ASSERT_EQ(readBytes(Drawing(pairs)), kDrawingRead);
  const std::vector<Ent> ents = Entities(db);
  ASSERT_EQ(ents.size(), values.size() / 2);
  for (std::size_t k = 0; k < ents.size(); ++k) {
    // The placing offset, none here, is added as ever (a -0 becomes 0).
    const double want[] = {ko_get_lunits(values[2 * k], KO_LU_MM) + 0.0,
                           ko_get_lunits(values[2 * k + 1], KO_LU_MM) + 0.0};
    ASSERT_EQ(ents[k].kind, plotbytes::kPolyline);
    // Each entity was built from the points (a, b) and (b, a), so words 0 and 3 must equal a and
    // words 1 and 2 must equal b.
    for (int c = 0; c < 4; ++c) { // the two points (x, y) after the count
      const double got = ents[k].get<double>(plotbytes::kPolyPoints + 8 * c), expected = want[c == 0 || c == 3 ? 0 : 1];
      // Comparing bytes tells -0 from 0, which == would treat as equal.
      EXPECT_EQ(std::memcmp(&got, &expected, 8), 0) << "entity " << k << " word " << c << ": " << got << " vs " << expected;
    }
  }
}

// With placing on, CurrentPoint is added in micrometres: the circle at (1, 1) mm lands at (1000 +
// 1000, 2000 + 1000). The marker and the contacts after it become segments of no length, numbered
// in ref1 as 0, 1, 2, 3.
TEST_F(DocReader, PlacingOffsetAndContactNumbering) {
  g_ed.PlacingState = 1;
  g_ed.CurrentPoint = {1000, 2000};
  const std::string file = Drawing(Pair({P(1, 0), P(0, 1), P(1, 1), Attr(1, 1), End(),   // circle at (1, 1) mm
                                         P(5, 5), Attr(77, 1, 1), End(),                 // element marker
                                         P(6, 5), Attr(100, 1, 1), End(), P(7, 5), Attr(100, 1, 1), End(),
                                         P(8, 5), Attr(101, 1, 1), End(0.7f)}));
  ASSERT_EQ(readBytes(file), kDrawingRead);
  std::vector<Ent> ents = Entities(db);
  ASSERT_EQ(ents.size(), 5u);
  EXPECT_NEAR(ents[0].get<double>(64), 2000.0, 1e-6);
  EXPECT_NEAR(ents[0].get<double>(72), 3000.0, 1e-6);
  for (int k = 0; k < 4; ++k) {
    const Ent& e = ents[1 + k];
    EXPECT_EQ(e.kind, plotbytes::kSegment);
    EXPECT_EQ(e.h().ref1, k);
    EXPECT_EQ(e.h().role, 2);
    EXPECT_EQ(e.h().line_type, 0);
    // The width is 508 for all four, even the last one, whose end pair carries 0.7 mm; the line
    // type 1 from the file is not kept either.
    EXPECT_EQ(e.h().width, 508.0);
    EXPECT_NEAR(e.get<double>(56), 1000.0 + 5000.0 + 1000.0 * k, 1e-6);
    EXPECT_EQ(e.get<double>(56), e.get<double>(72)); // both ends on the point
  }
}

// The element records in any order: ascending, descending, overlapping,
// with equal firsts and empty ranges. Every entity takes the first line
// whose range holds its number, and the class counts up to that line, as a
// search of the lines one by one gives them.
TEST_F(DocReader, ElementRecordsInAnyOrderGiveTheFirstLineThatHoldsTheEntity) {
  constexpr double E = 99999.0, Two = 99992.0, One = 99991.0;
  const std::vector<std::vector<ElementRecord>> cases = {
      {{0, 3, E}, {3, 5, Two}, {5, 9, One}, {9, 12, E}},
      {{9, 12, E}, {5, 9, One}, {3, 5, Two}, {0, 3, E}},
      {{0, 6, E}, {4, 9, Two}, {2, 3, One}, {8, 12, E}},
      {{3, 6, E}, {3, 8, Two}, {5, 5, One}, {0, 3, E}, {6, 6, E}, {7, 11, One}, {1, 2, Two}},
      {{4, 5, E}, {0, 9, Two}, {10, 12, One}}, // a later line reaching over an earlier one
  };
  std::string pairs;
  for (int k = 0; k < 12; ++k) pairs += Pair({P(k, 0), P(k, 1), Attr(0, 1), End()});
  makeModel();
  g_doc.DrawingPath = path("Model/Untitl.i");
  g_doc.ModelFilesActive = 1; // the records are read without the net files
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    // AppendElementRecord adds to the existing file, so the lines of the previous case have to go
    // first.
    psys::delete_file(workfiles::WorkFilePath(path("Model"), workfiles::kZapisFile));
    for (const ElementRecord& r : cases[c]) ASSERT_TRUE(AppendElementRecord(r));
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    g_doc.EntityCount = 0;
    ASSERT_EQ(readBytes(Drawing(pairs), kReadModel), kDrawingRead) << DrawingReadProblem();
    const std::vector<Ent> e = Entities(db);
    ASSERT_EQ(e.size(), 12u);
    for (std::int32_t n = 1; n <= 12; ++n) {
      // These are the values of an entity that no line holds, such as entity 10 in the last case:
      // the range 10 to 12 begins after 10.
      int role = 3, owner = 0, ownerIndex = 0;
      int counts[3] = {0, 0, 0}; // E, Two, One over the lines so far
      for (size_t k = 0; k < cases[c].size(); ++k) {
        const ElementRecord& r = cases[c][k];
        const int cls = r.cls == E ? 0 : r.cls == Two ? 1 : 2;
        // A line is counted even when its range is empty or misses the entity. In the fourth case
        // entity 9 is first held by {7, 11, One}; the empty {5, 5, One} was counted before it, so
        // owner is 2, and as the sixth record it gives ownerIndex 7.
        ++counts[cls];
        // The range leaves out first and takes in last: {3, 5} holds entities 4 and 5, and {5, 5}
        // holds none.
        if (r.first < n && n <= r.last) {
          role = cls == 0 ? 1 : cls == 1 ? 4 : 5;
          owner = counts[cls];
          ownerIndex = static_cast<int>(k) + 2;
          break;
        }
      }
      const entity_header h = e[static_cast<size_t>(n - 1)].h();
      EXPECT_EQ(h.number, n);
      EXPECT_EQ(h.role, role) << "entity " << n;
      EXPECT_EQ(h.owner, owner) << "entity " << n;
      EXPECT_EQ(h.owner_index, ownerIndex) << "entity " << n;
    }
  }
}

// A model folder made by the element-record code and by Pilmar: element 1
// owns objects 1..3, element 2 objects 4..5; one net joins pin 1 of
// element 1 to pin 2 of element 2 with segment 6.
class DocReaderModel : public DocReader {
protected:
  // The folder has to exist before records are appended, and the current directory has to be the
  // model folder before the pilmar calls, which are given relative names.
  void SetUp() override {
    DocReader::SetUp();
    makeModel();
    g_doc.DrawingPath = path("Model/Untitl.i");
    ASSERT_TRUE(AppendElementRecord({0, 3, 99999.0}));
    ASSERT_TRUE(AppendElementRecord({3, 5, 99999.0}));
    ASSERT_TRUE(psys::set_current_dir(path("Model")));
    float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
    ASSERT_EQ(pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params), 0);
    // Element and pin for each end of the net. The reader is expected to put these four numbers
    // into ref1 to ref4 of entity 6.
    std::int32_t pairs[] = {1, 1, 2, 2};
    // The ends lie at (5, 5) and (8, 5), the same points that entity 6 joins in modelDrawing.
    float coords[] = {5, 5, 8, 5};
    std::int16_t list = pilmar_IKZC;
    ASSERT_GT(pilmar_zpcepn(pairs, 4, list), 0);
    ASSERT_GT(pilmar_zpkoor(coords, 4, pilmar_IKZNZ), 0);
    ASSERT_EQ(pilmar_crtnt(pairs, 4, 5, 6, list), 0);
    ASSERT_EQ(pilmar_zakrfile(2), 0);
  }
  // An entity's number is its place in this list, and the element records and the net refer to
  // entities by number. Adding or moving an item here means changing the ranges and the segment
  // number in SetUp.
  std::string modelDrawing() const {
    return Drawing(Pair({P(0, 0), P(1, 0), Attr(0, 1), End(),         // 1: element 1's outline
                         P(5, 5), Attr(77, 1, 1), End(),              // 2: marker
                         P(5, 5), Attr(100, 1, 1), End(),             // 3: pin 1
                         P(8, 5), Attr(77, 1, 1), End(),              // 4: element 2's marker
                         P(8, 5), Attr(100, 1, 1), End(),             // 5: pin 1 of element 2
                         P(5, 5), P(8, 5), Attr(0, 1), End(0.5f),     // 6: the connection
                         P(1, 0), P(0, 1), P(9, 9), Attr(1, 1), End()})); // 7: free circle
  }
};

// Reads the same model under both flags; only the free circle differs, with role 3 for a model and
// 7 for a result. The pin after each marker gets ref1 = 1, so here the count starts again with
// each element.
TEST_F(DocReaderModel, AttributesFromTheModelFiles) {
  for (std::int32_t flag : {kReadModel, kReadResult}) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    g_doc.EntityCount = 0;
    // The second pass expects the same ref1 values as the first, so the numbering must start over
    // too.
    ResetContactNumbering();
    ASSERT_EQ(readBytes(modelDrawing(), flag), kDrawingRead) << DrawingReadProblem();
    std::vector<Ent> e = Entities(db);
    ASSERT_EQ(e.size(), 7u);
    struct Want {
      int role, owner, ownerIndex, ref1, ref2, ref3, ref4;
    } want[] = {{1, 1, 2, 0, 0, 0, 0}, {2, 1, 2, 0, 0, 0, 0}, {2, 1, 2, 1, 0, 0, 0}, {2, 2, 3, 0, 0, 0, 0},
                {2, 2, 3, 1, 0, 0, 0}, {6, 2, 2, 1, 1, 2, 2}, {flag == kReadResult ? 7 : 3, 0, 0, 0, 0, 0, 0}};
    for (size_t i = 0; i < 7; ++i) {
      entity_header h = e[i].h();
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(h.number, static_cast<int>(i + 1));
      EXPECT_EQ(h.grouped, 1);
      EXPECT_EQ(h.role, want[i].role);
      EXPECT_EQ(h.owner, want[i].owner);
      EXPECT_EQ(h.owner_index, want[i].ownerIndex);
      EXPECT_EQ(h.ref1, want[i].ref1);
      EXPECT_EQ(h.ref2, want[i].ref2);
      EXPECT_EQ(h.ref3, want[i].ref3);
      EXPECT_EQ(h.ref4, want[i].ref4);
    }
    EXPECT_EQ(e[5].h().pen, 3); // a connection is drawn in pen 3
  }
}

TEST_F(DocReaderModel, PlacingAppendsTheElementRecord) {
  ASSERT_TRUE(AppendElementRecord({5, 7, 99991.0})); // H = 4 now ... back to 3 below
  std::string zapis = read("Model/Serv/Zapis.ink");
  // Three lines in use: header 3, two records.
  zapis = zapis.substr(0, 3 * kZapisLineBytes);
  // The header holds the number of lines in use, itself included, so it must agree with the
  // shortened file: 3 now, and 4 once the element is placed.
  zapis.replace(0, kZapisLineBytes, FormatZapisHeader(3));
  write("Model/Serv/Zapis.ink", zapis);
  g_doc.ModelFilesActive = 1;
  g_ed.PlacingState = 1;
  g_doc.EntityCount = 7;
  ASSERT_EQ(readBytes(Drawing(Pair({P(0, 0), P(1, 0), Attr(0, 1), End(), P(5, 5), Attr(77, 1, 1), End()})), kReadModel),
            kDrawingRead);
  std::string after = read("Model/Serv/Zapis.ink");
  EXPECT_EQ(after.substr(0, kZapisLineBytes), FormatZapisHeader(4));
  EXPECT_EQ(after.substr(3 * kZapisLineBytes), std::string("      7      9 99999.0\r\n"));
  for (const Ent& e : Entities(db)) {
    EXPECT_EQ(e.h().owner_index, 4);
    EXPECT_EQ(e.h().owner, 3);
  }
  // A file that stops early leaves the records as they were.
  std::string before = read("Model/Serv/Zapis.ink");
  EXPECT_EQ(readBytes(Drawing(Pair({P(0, 0), P(1, 0), Attr(0, 1), End()})).substr(0, 30), kReadModel), kDrawingDamaged);
  EXPECT_EQ(read("Model/Serv/Zapis.ink"), before);
}

// Whether a file is refused as damaged or read with its odd items passed over, no entity may be
// added, EntityCount must stay 0 and the model's files must keep their bytes.
TEST_F(DocReaderModel, BrokenFilesAddNothingBogusAndLeaveTheModel) {
  // These 600 entries go into a single pair record, which is refused, whereas the writer spreads a
  // line of 600 points over two records.
  std::vector<Entry> big(600, P(1, 1));
  std::string flipped = Drawing(Pair({P(0, 0), P(1, 0), Attr(0, 1), End()}));
  flipped[flipped.size() - 2] ^= 0x01; // the pair record's closing length byte
  // Kind 14 is a text, whose characters come from the .ppb file, so this drawing is sound by
  // itself and fails only through the .ppb given with it.
  const std::string text = Drawing(Pair({P(0, 0), P(0, 0), P(0, 0), P(0, 0), P(0, 0), Attr(14, 0, 2), End()}));
  std::string shortPpb(4, '\0');
  rec::put_u32(shortPpb, 0); // overwritten below
  shortPpb = std::string("\x10\x00\x00\x00", 4) + std::string(100, 'x'); // 16 characters promised, record cut
  // In the two-gigabyte case the length bytes, lowest first, read 0x7FFFFFF0, or 2147483632. That
  // is still positive as a signed 32-bit number, so a test for negative lengths alone would let it
  // through.
  struct Case {
    const char* what;
    std::string file, ppb;
    int result;
  } cases[] = {
      {"a record of 600 entries", Drawing(Pair(big)), "", kDrawingDamaged},
      {"an end pair at entry 0", Drawing(Pair({End(), P(1, 1), Attr(0, 1), End()})), "", kDrawingRead},
      {"a one-point circle", Drawing(Pair({P(1, 0), Attr(1, 1), End()})), "", kDrawingRead},
      {"a flipped length byte", flipped, "", kDrawingDamaged},
      {"a .ppb length past the end", text, shortPpb, kDrawingDamaged},
      {"a .ppb length of two gigabytes", text, std::string("\xF0\xFF\xFF\x7F", 4) + std::string(100, 'x'),
       kDrawingDamaged},
  };
  // Taken once before the loop, so a change made by any case also shows up in those after it.
  const std::string zapis = read("Model/Serv/Zapis.ink"), index = read("Model/Serv/Nvesk.ink"),
                    list = read("Model/Serv/Shcepn.g"), task = read("Model/Veskd8.dat");
  for (const Case& c : cases) {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    g_doc.EntityCount = 0;
    EXPECT_EQ(readBytes(c.file, kReadModel, c.ppb), c.result) << c.what;
    EXPECT_TRUE(Entities(db).empty()) << c.what;
    EXPECT_EQ(g_doc.EntityCount, 0) << c.what;
    // The problem text must be there exactly when the result is kDrawingDamaged, which also means
    // that a good read may not leave the text of an earlier failure standing.
    EXPECT_EQ(c.result == kDrawingDamaged, !DrawingReadProblem().empty()) << c.what;
    EXPECT_EQ(read("Model/Serv/Zapis.ink"), zapis) << c.what;
    EXPECT_EQ(read("Model/Serv/Nvesk.ink"), index) << c.what;
    EXPECT_EQ(read("Model/Serv/Shcepn.g"), list) << c.what;
    EXPECT_EQ(read("Model/Veskd8.dat"), task) << c.what;
  }
}

// A damaged net index does not stop the drawing from being read: all seven entities arrive and the
// result is kDrawingRead, but the problem text is set. The connection, entity 6, keeps the default
// role 3 and no references.
TEST_F(DocReaderModel, DamagedIndexLeavesDefaultsAndTheTask) {
  std::string index = read("Model/Serv/Nvesk.ink");
  index[240] = static_cast<char>(200); // W of net 1
  write("Model/Serv/Nvesk.ink", index);
  // With the file removed beforehand, its absence at the end shows that the read did not create
  // it.
  psys::delete_file(path("Model/Veskd8.dat"));
  ASSERT_EQ(readBytes(modelDrawing(), kReadModel), kDrawingRead);
  EXPECT_NE(DrawingReadProblem().find("damaged"), std::string::npos);
  std::vector<Ent> e = Entities(db);
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[5].h().role, 3);
  EXPECT_EQ(e[5].h().ref1, 0);
  EXPECT_FALSE(psys::file_exists(path("Model/Veskd8.dat")));
  EXPECT_EQ(read("Model/Serv/Nvesk.ink"), index);
}

} // namespace
