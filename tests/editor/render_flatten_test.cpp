// Curves drawn as one polyline of as many chords as their size on the screen
// needs, polylines drawn in one stroke and fonts kept for a whole paint give
// the picture the drawing gave before: every kind, at three zooms, against
// the same entities drawn one by one, line after line, each ellipse and
// elliptic arc as the chords of about 10 micrometres it used to be cut into.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "geometry/lumet.h"
#include "platform/gdi/qt_device_context.h"
#include "tests/editor/render_support.h"
#include "tests/editor/shell_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 360, kH = 260;

// Draws every polyline line after line, as the device did before it took
// polylines in one stroke.
class LineByLine : public gdi::QtDeviceContext {
public:
  using gdi::QtDeviceContext::QtDeviceContext;

protected:
  void device_polyline(const gdi::Point* p, int n) override { gdi::DeviceContext::device_polyline(p, n); }
};

// y up, `um` micrometres per pixel, world (cx, cy) in the middle.
void Map(gdi::DeviceContext& dc, double um, double cx, double cy) {
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(static_cast<std::int32_t>(um * 1000), static_cast<std::int32_t>(um * 1000));
  dc.set_viewport_ext(1000, -1000);
  dc.set_window_org(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy));
  dc.set_viewport_org(kW / 2, kH / 2);
}

cpoint EllipsePoint(const ellip& e, double t) {
  const double ct = std::cos(t), st = std::sin(t);
  return {e.centre.x + e.a * ct * e.axis.cos - e.b * st * e.axis.sin,
          e.centre.y + e.a * ct * e.axis.sin + e.b * st * e.axis.cos};
}

// The chords the drawing used to cut an elliptic arc into: the parameter
// advances by step over the point's distance from the centre, at most 20000
// chords.
std::vector<cpoint> OldChords(const trellip& arc, double step) {
  const ellip& e = arc.e;
  double sweep = arc.end - arc.start;
  if (sweep > 2 * kPi) sweep = 2 * kPi;
  if (sweep < 0) sweep += 2 * kPi;
  const cpoint S = EllipsePoint(e, arc.start), E = EllipsePoint(e, arc.end);
  const double longest = std::max(std::fabs(e.a), std::fabs(e.b));
  step = std::max(step, sweep * longest / 20000);
  std::vector<cpoint> pts{S};
  const double stop = arc.start + sweep;
  for (double t = arc.start; t <= stop;) {
    const double st = std::sin(t);
    const double rho = std::sqrt(e.b * e.b * st * st + e.a * e.a * (1.0 - st * st));
    t += step / rho;
    cpoint P = EllipsePoint(e, t);
    if (sweep < 2 * kPi && t >= stop) P = E;
    if (t >= arc.start + 2 * kPi) P = S;
    pts.push_back(P);
  }
  return pts;
}

// An entity's bytes and the kind it is added as.
struct Item {
  std::uint8_t kind;
  fx::Buffer b;
};

template <typename T>
Item Of(std::uint8_t kind, const T& e) {
  Item it{kind, {}};
  it.b.store.assign(sizeof(T) / 8 + 1, 0.0);
  std::memcpy(it.b.store.data(), &e, sizeof(T));
  return it;
}

Item Text(fx::Buffer b) { return Item{VXPL_TEXT, std::move(b)}; }

Item PolylineOf(entity_header h, const std::vector<cpoint>& pts) {
  fx::Buffer b;
  b.store.assign((vxpl_polyline_entity_size(static_cast<std::uint32_t>(pts.size())) + 7) / 8 + 1, 0.0);
  auto* e = b.as<plot_polyline>();
  e->h = h;
  e->pl.n = static_cast<std::uint32_t>(pts.size());
  std::copy(pts.begin(), pts.end(), e->pl.p);
  return Item{VXPL_POLYLINE, std::move(b)};
}

// Pixels of one picture that have no pixel of their colour in the other
// within one pixel; and the pixels that differ at all.
struct Difference {
  int beyondOne = 0, exact = 0, inked = 0;
};

Difference Compare(const QImage& a, const QImage& b) {
  Difference d;
  auto oneWay = [&](const QImage& x, const QImage& y) {
    for (int j = 0; j < kH; ++j)
      for (int i = 0; i < kW; ++i) {
        const QRgb c = x.pixel(i, j);
        if (c == qRgb(255, 255, 255)) continue;
        ++d.inked;
        bool near = false;
        for (int dj = -1; dj <= 1 && !near; ++dj)
          for (int di = -1; di <= 1 && !near; ++di) {
            const int u = i + di, v = j + dj;
            near = u >= 0 && v >= 0 && u < kW && v < kH && y.pixel(u, v) == c;
          }
        d.beyondOne += !near;
      }
  };
  oneWay(a, b);
  oneWay(b, a);
  for (int j = 0; j < kH; ++j)
    for (int i = 0; i < kW; ++i) d.exact += a.pixel(i, j) != b.pixel(i, j);
  return d;
}

class FlattenedPicture : public FreshStateTest {
protected:
  void SetUp() override {
    FreshStateTest::SetUp();
    SetDefaultViewSettings(MainViewSettings);
    SetPlotterMode(MainViewSettings, 1); // own widths and pen colours
  }
};

TEST_F(FlattenedPicture, EveryKindAtThreeZoomsIsThePictureOfTheOldDrawingWithinOnePixel) {
  ShellApp();
  StrokeFontScope font;
  // Centre of the scene, and entities of every kind round it, some with a
  // pen several pixels wide at the closer zooms.
  const double cx = 20000, cy = 15000;
  std::vector<Item> entities;
  std::vector<Item> before; // the same, ellipses as their old chords
  auto header = [](int n, double width) {
    entity_header h{};
    h.mark = 1;
    h.pen = n % 8;
    h.number = n;
    h.width = width;
    return h;
  };
  int n = 0;
  auto add = [&](Item b, Item old) {
    entities.push_back(std::move(b));
    before.push_back(std::move(old));
  };
  auto both = [&](Item b) { add(b, b); };
  for (double width : {0.0, 900.0}) {
    const double dy = width > 0 ? -6000 : 0;
    {
      plot_segment s{header(++n, width), {{cx - 9000, cy + dy}, {cx - 3000, cy + 4000 + dy}}};
      both(Of(VXPL_SEGMENT, s));
    }
    {
      plot_circle c{header(++n, width), 1.0, {{cx - 5000, cy - 2000 + dy}, 2500}};
      both(Of(VXPL_CIRCLE, c));
    }
    {
      plot_arc a{header(++n, width), 1.0, {{cx + 4000, cy + 3000 + dy}, 3000, 0.3, 2.9}};
      both(Of(VXPL_ARC, a));
    }
    for (const ellip& e : {ellip{{cx, cy + dy}, {0.5, std::sqrt(0.75)}, 7000, 2500},
                           ellip{{cx + 6000, cy - 3000 + dy}, {1.0, 0.0}, 1500, 600},
                           ellip{{cx - 1000, cy + 1000 + dy}, {0.0, 1.0}, 300, 120}}) {
      const entity_header h = header(++n, width);
      plot_ellip pe{h, e};
      add(Of(VXPL_ELLIP, pe), PolylineOf(h, OldChords(trellip{e, 0.0, 2 * kPi}, 10.0)));
    }
    for (const trellip& t : {trellip{{{cx + 2000, cy - 1000 + dy}, {std::sqrt(0.5), std::sqrt(0.5)}, 5000, 3000}, 0.5, 4.0},
                             trellip{{{cx - 7000, cy + 5000 + dy}, {0.2, std::sqrt(0.96)}, 2000, 900}, 5.5, 1.0}}) {
      const entity_header h = header(++n, width);
      plot_trellip pt{h, t};
      add(Of(VXPL_TRELLIP, pt), PolylineOf(h, OldChords(t, 10.0)));
    }
    {
      std::vector<cpoint> pts;
      for (int k = 0; k < 8; ++k) pts.push_back({cx - 8000 + 900.0 * k, cy - 5000 + dy + (k % 2) * 1500.0});
      both(PolylineOf(header(++n, width), pts));
    }
  }
  // Texts of three faces in three heights, apart from one another, so that
  // no text's smoothed edge lies on another text.
  std::vector<Item> texts;
  const int heights[] = {800, 1500, 3000};
  for (int k = 0; k < 3; ++k) {
    const double y = cy - 1000 + 5000.0 * (k - 1);
    texts.push_back(Text(FaceText(header(++n, 0), "Ab12", "Redarazi", cx - 12000, y, heights[k])));
    texts.push_back(Text(FaceText(header(++n, 0), "Ab12", "Arial Cyr", cx - 1500, y, heights[k])));
    texts.push_back(Text(FaceText(header(++n, 0), "Ab12", "Courier New", cx + 9000, y, heights[k])));
  }

  // Draws the items in one context, as a paint does, or each in a context
  // of its own (its font built for it alone) that draws line after line.
  auto draw = [&](QImage& image, const std::vector<Item>& items, double um, bool together) {
    image.fill(Qt::white);
    if (together) {
      ScopedDb all;
      // Added last first, so that the list holds them in the order given.
      for (auto it = items.rbegin(); it != items.rend(); ++it)
        ASSERT_EQ(vxpl_add_of_kind(all.db, it->kind, it->b.store.data()), 1);
      gdi::QtDeviceContext dc(&image);
      Map(dc, um, cx, cy);
      DrawPlotDb(all.db, dc, &MainViewSettings);
      return;
    }
    for (const Item& b : items) {
      ScopedDb one;
      ASSERT_EQ(vxpl_add_of_kind(one.db, b.kind, b.b.store.data()), 1);
      LineByLine dc(&image);
      Map(dc, um, cx, cy);
      DrawPlotDb(one.db, dc, &MainViewSettings);
    }
  };

  QImage after(kW, kH, QImage::Format_RGB32), old(kW, kH, QImage::Format_RGB32);
  for (double um : {120.0, 50.0, 9.0}) {
    SCOPED_TRACE(um);
    // Each curve, line and polyline alone, against its old drawing.
    Difference sum;
    for (std::size_t i = 0; i < entities.size(); ++i) {
      draw(after, {entities[i]}, um, true);
      draw(old, {before[i]}, um, false);
      const Difference d = Compare(after, old);
      EXPECT_EQ(d.beyondOne, 0) << "entity " << i << ": " << d.exact << " pixels differ";
      sum.inked += d.inked;
      sum.exact += d.exact;
    }
    EXPECT_GT(sum.inked, 500);
    // The texts together, their fonts kept for the whole paint.
    draw(after, texts, um, true);
    draw(old, texts, um, false);
    const Difference d = Compare(after, old);
    EXPECT_GT(d.inked, 50);
    EXPECT_EQ(d.exact, 0);
  }
}

} // namespace
