// The component viewer's preview drawn straight from drawing files: a bloc
// written by the system's own writer, then records built by hand, broken ones
// among them, on the recording device context (text mapping: logical units
// are device pixels, so what is recorded is what the preview computed).
#include "core_test_support.h"
#include "doc_reader_support.h"
#include "render_support.h"

#include "editor/document/DrawingWriter.h"
#include "editor/render/BlockPreview.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/PenColors.h"
#include "editor/render/ViewSettings.h"
#include "platform/gdi/recording_device_context.h"

#include <cmath>
#include <cstring>

namespace {

using Kind = gdi::RecordedPrimitive::Kind;
using docfx::Attr;
using docfx::End;
using docfx::P;
using docfx::Pair;

constexpr std::int32_t kOx = 1000, kOy = 2000;

// One text record of a .ppb: count, 120-byte head and the text record with
// origin and height in millimetres.
std::string CompanionText(std::string_view s, double xMm, double yMm, double hMm, int pen, double widthUm,
                          int fontHeightUm, const char* face = "Arial Cyr") {
  entity_header h = fx::Header(pen, 0, widthUm);
  fx::Buffer b = FaceText(h, s, face, xMm, yMm, fontHeightUm);
  plot_text* e = b.as<plot_text>();
  e->t.height = hMm;
  e->font.lfWidth = fontHeightUm / 2;
  std::string out = fx::Bytes(static_cast<std::uint32_t>(s.size()));
  out.append(reinterpret_cast<const char*>(e), 120 + 56 + s.size());
  return out;
}

class RenderPreview : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    SetDefaultViewSettings(MainViewSettings);
    PreviewViewSettings = MainViewSettings;
  }
  // Draws the drawing and companion bytes from files; the result of the call.
  int draw(const std::string& drawing, const std::string& ppb = {}) {
    write("p.b", drawing);
    if (!ppb.empty()) write("p.ppb", ppb);
    std::FILE* f = psys::open_file(path("p.b"), "rb");
    std::FILE* c = ppb.empty() ? nullptr : psys::open_file(path("p.ppb"), "rb");
    dc.clear();
    const int rc = DrawBlockFilePreview(f, c, kOx, kOy, dc);
    if (f) std::fclose(f);
    if (c) std::fclose(c);
    return rc;
  }
  std::vector<gdi::RecordedPrimitive> of(Kind k) const { return dc.records_of(k); }
  static gdi::ColorRef pen(int i) { return PenColorRef(i, &PreviewViewSettings); }

  gdi::RecordingDeviceContext dc;
};

TEST_F(RenderPreview, EveryKindOfTheWritersBlocTenTimesEnlarged) {
  ScopedDb s;
  s.add(fx::Segment(fx::Header(2, 0, 500.0), 1000, 2000, 3000, 4000));
  s.add(fx::Circle(fx::Header(1, 0, 0.0), 10000, 20000, 5000));
  s.add(fx::Arc(fx::Header(4, 0, 0.0), 0, 0, 5000, 0.0, M_PI / 2));
  s.add(fx::Ellipse(fx::Header(3, 0, 0.0), 4000, 5000, 0.0, 1.0, 3000, 2000));
  s.addPolyline(fx::Polyline(fx::Header(5, 0, 250.0), false, {{0, 0}, {1000, 0}, {1000, 1000}}));
  s.addPolyline(fx::Polyline(fx::Header(6, 0, 0.0), true, {{0, 0}, {2000, 0}, {2000, 2000}}));
  entity_header contact = fx::Header(7, 0, 100.0);
  contact.role = 2;
  contact.ref1 = 1;
  s.add(fx::Segment(contact, 7000, 8000, 7000, 8000));
  g_doc.DrawingPath = path("R1.b");
  ASSERT_TRUE(WriteDrawingFile(s.db, 0));

  std::FILE* f = psys::open_file(path("R1.b"), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(DrawBlockFilePreview(f, nullptr, kOx, kOy, dc), 0);
  std::fclose(f);
  EXPECT_EQ(DrawBlockFilePreview(nullptr, nullptr, kOx, kOy, dc), 1);

  const auto lines = of(Kind::Line);
  auto hasLine = [&](gdi::Point a, gdi::Point b, int width, gdi::ColorRef c) {
    for (const auto& r : lines)
      if (r.points[0] == a && r.points[1] == b && r.pen.width == width && r.pen.color == c) return true;
    return false;
  };
  EXPECT_TRUE(hasLine({1100, 2200}, {1300, 2400}, 50, pen(2))); // 0.5 mm wide: 50 units
  EXPECT_TRUE(hasLine({1000, 2000}, {1100, 2000}, 25, pen(5)));
  EXPECT_TRUE(hasLine({1100, 2000}, {1100, 2100}, 25, pen(5)));
  EXPECT_TRUE(hasLine({1700, 2800}, {1700, 2800}, 50, pen(7))); // a contact: a 50-unit dot

  const auto ellipses = of(Kind::Ellipse);
  ASSERT_EQ(ellipses.size(), 1u); // the circle; the ellipse is drawn in chords
  EXPECT_EQ(ellipses[0].box.left, 1000 + 1000 - 500);
  EXPECT_EQ(ellipses[0].box.right, 1000 + 1000 + 500);
  EXPECT_EQ(ellipses[0].pen.color, pen(1));
  // The thick arc is drawn in chords from (1500, 2000) to (1000, 2500).
  std::vector<gdi::RecordedPrimitive> arc;
  for (const auto& r : lines)
    if (r.pen.color == pen(4)) arc.push_back(r);
  ASSERT_GT(arc.size(), 4u);
  EXPECT_EQ(arc.front().points[0], (gdi::Point{1500, 2000}));
  EXPECT_EQ(arc.back().points[1], (gdi::Point{1000, 2500}));
  const auto polygons = of(Kind::Polygon);
  ASSERT_EQ(polygons.size(), 1u); // the closed polyline, filled in its pen's colour
  EXPECT_EQ(polygons[0].brush.color, pen(6));
  ASSERT_EQ(polygons[0].points.size(), 3u);
  EXPECT_EQ(polygons[0].points[1], (gdi::Point{1200, 2000}));
  // The ellipse's chords stay within its enlarged box around (1400, 2500).
  int chords = 0;
  for (const auto& r : lines)
    if (r.pen.color == pen(3)) {
      ++chords;
      EXPECT_LE(std::abs(r.points[0].x - 1400), 301);
      EXPECT_LE(std::abs(r.points[0].y - 2500), 201);
    }
  EXPECT_GT(chords, 8);
}

// One hand-built file per row: what the preview must draw of it.
struct RecordCase {
  const char* name;
  std::string drawing;
  std::size_t lines, polygons;
};

std::string Polyline(int n, int pen = 1) {
  std::vector<docfx::Entry> e;
  for (int i = 0; i < n; ++i) e.push_back(P(float(i), float(i % 2)));
  e.push_back(Attr(0, pen));
  e.push_back(End(0.1f));
  return Pair(e);
}

// A count record of -3 before a pair record of a whole segment item.
std::string NegativeCount() {
  std::string count, data;
  rec::put_i16(count, -3);
  for (const docfx::Entry& e : {P(0, 0), P(1, 1), Attr(3, 1), End()}) {
    rec::put_u32(data, e.x);
    rec::put_u32(data, e.y);
  }
  return rec::frame_record(count.data(), count.size()) + rec::frame_record(data.data(), data.size());
}

TEST_F(RenderPreview, RecordsAndTheirFaultsTable) {
  const std::string seg = Pair({P(0, 0), P(1, 1), Attr(3, 1), End()}); // one line
  std::vector<docfx::Entry> big(600, P(1, 1));
  big.push_back(Attr(3, 1));
  big.push_back(End());
  std::string cut = docfx::Drawing(seg + Polyline(20));
  cut.resize(cut.size() - 30);
  const RecordCase cases[] = {
      {"16 points in one chunk", docfx::Drawing(Polyline(14)), 13, 0},
      {"17 points in two chunks", docfx::Drawing(Polyline(15)), 14, 0},
      {"32 points", docfx::Drawing(Polyline(30)), 29, 0},
      {"a negative count is an empty record", docfx::Drawing(NegativeCount() + seg), 1, 0},
      {"a one-point polyline", docfx::Drawing(Polyline(1) + seg), 1, 0},
      {"an unknown kind", docfx::Drawing(Pair({P(0, 0), P(1, 1), Attr(50, 1), End()}) + seg), 1, 0},
      {"segments of an odd count: the last point has no partner",
       docfx::Drawing(Pair({P(0, 0), P(1, 1), P(2, 2), Attr(3, 1), End()})), 1, 0},
      {"a circle short of its points", docfx::Drawing(Pair({P(1, 1), Attr(1, 1), End()}) + seg), 1, 0},
      {"600 entries skipped, the next record drawn", docfx::Drawing(Pair(big) + seg), 1, 0},
      {"a file cut inside a record", cut, 1, 0},
      {"an end pair first", docfx::Drawing(Pair({End(), P(0, 0), P(1, 1), Attr(3, 1), End()})), 1, 0},
      {"an item carried over into the next record",
       docfx::Drawing(Pair({P(0, 0), P(1, 0)}) + Pair({P(1, 1), Attr(0, 1), End()})), 2, 0},
      {"a closed polyline filled", docfx::Drawing(Pair({P(0, 0), P(1, 0), P(1, 1), Attr(0, 13), End()})), 0, 1},
      {"not a drawing file", std::string("\x10\x00\x01", 3), 0, 0},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(draw(c.drawing), 0);
    EXPECT_EQ(of(Kind::Line).size(), c.lines);
    EXPECT_EQ(of(Kind::Polygon).size(), c.polygons);
  }
}

TEST_F(RenderPreview, PensArcsAndContacts) {
  // Pen byte 13: closed, pen 3. Pen byte 250 and a negative one: pen 0.
  draw(docfx::Drawing(Pair({P(0, 0), P(1, 0), P(1, 1), Attr(0, 13), End()}) +
                      Pair({P(0, 0), P(1, 1), Attr(3, 250), End(0.2f)}) +
                      Pair({P(0, 0), P(1, 1), Attr(3, -5), End()})));
  ASSERT_EQ(of(Kind::Polygon).size(), 1u);
  EXPECT_EQ(of(Kind::Polygon)[0].brush.color, pen(3));
  EXPECT_EQ(of(Kind::Polygon)[0].pen.color, pen(3));
  const auto lines = of(Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen.color, pen(0));
  EXPECT_EQ(lines[0].pen.width, 20);
  EXPECT_EQ(lines[1].pen.color, pen(0));

  // Arcs: angles (0, 90) degrees, radius point (5, 0) in order, (-5, 0) swapped.
  for (float rx : {5.0f, -5.0f}) {
    SCOPED_TRACE(rx);
    draw(docfx::Drawing(Pair({P(0, 90), P(rx, 0), P(0, 5), P(10, 20), Attr(2, 1), End()})));
    // Drawn in chords, from the first angle to the second when in order.
    const auto chords = of(Kind::Line);
    ASSERT_GT(chords.size(), 4u);
    const gdi::Point east{kOx + 1500, kOy + 2000}, north{kOx + 1000, kOy + 2500};
    EXPECT_EQ(chords.front().points[0], rx > 0 ? east : north);
    EXPECT_EQ(chords.back().points[1], rx > 0 ? north : east);
  }

  // Contacts (77 and 100 and above) are dots 50 units wide, whatever their width.
  draw(docfx::Drawing(Pair({P(2, 3), Attr(77, 4), End(3.0f), P(4, 5), Attr(101, 4), End(0.0f)})));
  const auto dots = of(Kind::Line);
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_EQ(dots[0].points[0], (gdi::Point{kOx + 200, kOy + 300}));
  EXPECT_EQ(dots[1].points[1], (gdi::Point{kOx + 400, kOy + 500}));
  for (const auto& d : dots) {
    EXPECT_EQ(d.pen.width, 50);
    EXPECT_EQ(d.pen.color, pen(4));
  }
}

TEST_F(RenderPreview, TextsInStepWithTheCompanionAndScaled) {
  const std::string drawing =
      docfx::Drawing(Pair({P(0, 0), Attr(14, 2), End(), P(0, 0), Attr(15, 2), End(), P(0, 0), P(1, 1), Attr(3, 1),
                           End()}));
  const std::string ppb =
      CompanionText("AB", 10, 20, 3, 2, 300.0, 3000) + CompanionText("CD", 1, 2, 3, 4, 0.0, 5000);
  EXPECT_EQ(draw(drawing, ppb), 0);
  const auto texts = of(Kind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "AB");
  EXPECT_EQ(texts[0].points[0], (gdi::Point{kOx + 1000, kOy + 2000}));
  EXPECT_EQ(texts[0].font.desc.lfHeight, 300); // 3 mm: 300 units, like the geometry
  EXPECT_EQ(texts[0].font.desc.lfWidth, 150);
  EXPECT_EQ(texts[0].color, IndexToColor16(2));
  EXPECT_EQ(texts[1].text, "CD");
  EXPECT_EQ(texts[1].points[0], (gdi::Point{kOx + 100, kOy + 200}));
  EXPECT_EQ(texts[1].font.desc.lfHeight, 500);
  EXPECT_EQ(texts[1].color, IndexToColor16(4));
  EXPECT_EQ(of(Kind::Line).size(), 1u);

  // Without a companion texts draw nothing; a count beyond the companion's
  // bytes (0xFFFFFFF0) ends the texts, and the geometry is still drawn.
  EXPECT_EQ(draw(drawing), 0);
  EXPECT_TRUE(of(Kind::Text).empty());
  std::string huge = CompanionText("AB", 10, 20, 3, 2, 0.0, 3000);
  const std::uint32_t big = 0xFFFFFFF0u;
  std::memcpy(huge.data(), &big, 4);
  EXPECT_EQ(draw(drawing, huge + CompanionText("CD", 1, 2, 3, 4, 0.0, 5000)), 0);
  EXPECT_TRUE(of(Kind::Text).empty());
  EXPECT_EQ(of(Kind::Line).size(), 1u);
  // A companion that ends inside the second text: the first is drawn.
  std::string shortPpb = CompanionText("AB", 10, 20, 3, 2, 0.0, 3000) + CompanionText("CD", 1, 2, 3, 4, 0.0, 5000);
  shortPpb.resize(shortPpb.size() - 1);
  EXPECT_EQ(draw(drawing, shortPpb), 0);
  EXPECT_EQ(of(Kind::Text).size(), 1u);
}

TEST_F(RenderPreview, StrokeTextsScaledLikeTheGeometry) {
  StrokeFontScope font;
  const std::string drawing = docfx::Drawing(Pair({P(0, 0), Attr(14, 1), End()}));
  EXPECT_EQ(draw(drawing, CompanionText("AA", 1, 2, 5, 1, 0.0, 5000, "Redarazi")), 0);
  const auto lines = of(Kind::Line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(of(Kind::Text).empty());
  // The same strokes as a 5 mm text (500 units here) at the scaled origin.
  gdi::RecordingDeviceContext direct;
  fx::Buffer b = FaceText(fx::Header(1), "AA", "Redarazi", kOx + 100, kOy + 200, 500);
  DrawStrokeText(&b.as<plot_text>()->t, b.as<plot_text>()->font, direct);
  const auto want = direct.records_of(Kind::Line);
  ASSERT_EQ(want.size(), lines.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(lines[i].points, want[i].points) << i;
    EXPECT_EQ(lines[i].pen.color, pen(1)) << i;
  }
}

} // namespace
