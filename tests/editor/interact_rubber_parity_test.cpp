// The previews' parity: each move takes the previous figure off by drawing
// it again in the not-exclusive-or mix, so whatever path the cursor takes,
// what stays is what a move from elsewhere straight to the last point
// leaves.
#include "interact_move_support.h"
#include "shell_support.h"

#include <QImage>
#include <functional>

#include "platform/gdi/qt_device_context.h"

namespace {

using mvx::MoveFixture;

// A preview to put in progress: the name goes to the trace of a failure, and the callback sets up
// the editor state that mouse moves then act on.
struct Scenario {
  const char* name;
  // Takes the base fixture because RubberParity is declared further down; callbacks that need DevP
  // cast back to it, which holds since Run passes itself.
  std::function<void(MoveFixture&)> set;
};

class RubberParity : public MoveFixture {
public:
  using MoveFixture::Dev;
  // The editor keeps the press and the cursor in client pixels as IntPoint, so world micrometres
  // go through the move's mapping first.
  IntPoint DevP(std::int32_t x, std::int32_t y) {
    const gdi::Point d = Dev(x, y);
    return {d.x, d.y};
  }

protected:
  // The press point and the cursor's path; the path crosses the press point
  // (a circle's centre) on the way.
  static constexpr std::int32_t kPress[2] = {31200, 29100};
  const std::vector<std::pair<std::int32_t, std::int32_t>> path = {
      {45000, 38000}, {47000, 31000}, {31200, 29100}, {52000, 20000}, {31200, 29100}, {36000, 44000}};

  // Replays one preview on the given context, by the whole path or by two moves. Both ways end at
  // path.back(), (36000, 44000), so what they leave can be compared. The editor state is reset at
  // the start and not at the end, so a test can still read what the last move stored.
  void Run(const Scenario& s, gdi::DeviceContext& on, bool wholePath) {
    ResetEditorState();
    g_ed.CurrentPoint = g_ed.AnchorPoint = DevP(kPress[0], kPress[1]);
    // Comes after the press is set, so that a scenario can put its own anchor in place of the
    // common one.
    s.set(*this);
    if (!wholePath) {
      // Another first move: what it drew must be gone after the second.
      const gdi::Point first = Dev(60000, 50000), last = Dev(path.back().first, path.back().second);
      RunMouseMove(on, g, host, first.x, first.y);
      RunMouseMove(on, g, host, last.x, last.y);
      return;
    }
    for (const auto& [x, y] : path) {
      const gdi::Point d = Dev(x, y);
      RunMouseMove(on, g, host, d.x, d.y);
    }
  }

  std::vector<Scenario> Scenarios() {
    // Builds the callback for a node edit. The closure outlives this call and so holds copies of
    // the points and the anchor. Only AnchorPoint is replaced; CurrentPoint stays at the common
    // press.
    auto node = [](double code, int mode, std::vector<cpoint> pts, cpoint anchor) {
      return [=](MoveFixture& f) {
        auto& t = static_cast<RubberParity&>(f);
        g_ed.EditStep = 2;
        g_ed.NodeEditKind = 2;
        g_ed.NodeEditMode = mode;
        g_ed.NodeNeighbourCount = code;
        for (std::size_t i = 0; i < pts.size(); ++i) g_ed.NodeNeighbourPoints[i] = pts[i];
        g_ed.AnchorPoint = t.DevP(std::int32_t(anchor.x), std::int32_t(anchor.y));
      };
    };
    // Centred on the press, so the path's third and fifth points fall on the centre, where an arc
    // end has no direction.
    const circle arcCircle{{31200, 29100}, 12000};
    return {
        {"zoom window", [](MoveFixture&) { g_ed.ZoomWindowArmed = g_ed.ZoomWindowStarted = 1; }},
        {"save bloc window", [](MoveFixture&) { g_ed.SaveBlocState = 2; }},
        {"rectangle on the grid",
         [](MoveFixture&) {
           // A step of 5 is 5000 micrometres: the press (31200, 29100) belongs to the knot (30000,
           // 30000), the last cursor (36000, 44000) to (35000, 45000). RubberBandState 1 stands
           // for a first move still to come, and that move clears it.
           g_ed.RectangleState = 2;
           g_ed.GridSnapMode = 2;
           g_ed.GridStep = 5;
           g_ed.RubberBandState = 1;
         }},
        {"text window", [](MoveFixture&) { g_ed.TextState = 11; }},
        {"displacement", [](MoveFixture&) { g_ed.EditStep = 2; }},
        {"displacement on the grid",
         [](MoveFixture&) {
           g_ed.EditStep = 2;
           g_ed.GridSnapMode = 2;
           g_ed.GridStep = 5;
           g_ed.RubberBandState = 1;
         }},
        {"otrezok-polyline", node(0, -1, {{20000, 10000}, {31200, 29100}, {50000, 29100}, {60000, 10000}},
                                  {40000, 29100})},
        {"move-uzel at an end", node(1, 1, {{31200, 29100}, {50000, 29100}, {60000, 10000}}, {31200, 29100})},
        {"move-uzel of a two-point polyline", node(3, 1, {{31200, 29100}, {50000, 29100}}, {50000, 29100})},
        {"connection", [](MoveFixture&) { g_ed.ConnectionState = 2; }},
        {"polyline", [](MoveFixture&) { g_ed.PolylineState = 2, g_ed.PointCount = 1; }},
        {"polyline on the grid",
         [](MoveFixture&) {
           g_ed.PolylineState = 5, g_ed.PointCount = 1;
           g_ed.GridSnapMode = 2, g_ed.GridStep = 5, g_ed.RubberBandState = 1;
         }},
        {"polyline from a knot",
         [](MoveFixture&) {
           // Mode -1 ties the first vertex alone: the first move takes it to (30000, 30000) and
           // turns the mode to -2, while the cursor's end stays free.
           g_ed.PolylineState = 2, g_ed.PointCount = 1;
           g_ed.GridSnapMode = -1, g_ed.GridStep = 5, g_ed.RubberBandState = 1;
         }},
        {"circle", [](MoveFixture&) { g_ed.CircleState = 2; }},
        {"circle on the grid",
         [](MoveFixture&) {
           g_ed.CircleState = 2;
           g_ed.GridSnapMode = 2, g_ed.GridStep = 5, g_ed.RubberBandState = 1;
         }},
        {"arc radius", [](MoveFixture&) { g_ed.ArcState = 2, g_ed.RubberBandState = 1; }},
        {"arc radius on the grid",
         [](MoveFixture&) { g_ed.ArcState = 2, g_ed.GridSnapMode = 2, g_ed.GridStep = 5, g_ed.RubberBandState = 2; }},
        {"arc end",
         [=](MoveFixture& f) {
           auto& t = static_cast<RubberParity&>(f);
           g_ed.ArcState = 3, g_ed.RubberBandState = 1;
           g_ed.ArcCircle = arcCircle;
           // On the circle: 31200 + 12000 = 43200, at the centre's height.
           g_ed.CurrentPoint = g_ed.AnchorPoint = t.DevP(43200, 29100);
         }},
        {"arc end on the grid",
         [=](MoveFixture& f) {
           auto& t = static_cast<RubberParity&>(f);
           g_ed.ArcState = 3, g_ed.RubberBandState = 1, g_ed.GridSnapMode = 2, g_ed.GridStep = 5;
           g_ed.ArcCircle = arcCircle;
           // Off the circle on purpose, about 12649 from the centre. The first move on the grid
           // takes the radius anew from the knot of this point, (45000, 35000).
           g_ed.CurrentPoint = g_ed.AnchorPoint = t.DevP(43200, 33100);
         }},
        {"ellipse first semi-axis", [](MoveFixture&) { g_ed.EllipseState = 2, g_ed.RubberBandState = 1; }},
        {"ellipse first semi-axis on the grid",
         [](MoveFixture&) {
           g_ed.EllipseState = 2, g_ed.RubberBandState = 2, g_ed.GridSnapMode = 2, g_ed.GridStep = 5;
         }},
        {"ellipse second semi-axis",
         [](MoveFixture& f) {
           auto& t = static_cast<RubberParity&>(f);
           g_ed.EllipseState = 3, g_ed.RubberBandState = 1;
           // The direction pair reads as sine, then cosine: 0.6 and 0.8 over a length of 10000
           // give an offset of (8000, 6000). The axis segment below therefore runs from (23200,
           // 23100) to (39200, 35100), and the anchor is its second end. The three must agree if
           // the centre or the length changes.
           g_ed.EllipseR1 = ellip{{31200, 29100}, {0.6, 0.8}, 10000, 0};
           g_ed.EllipsePreview = g_ed.EllipseR1;
           g_ed.EllipseAxisSegment = segment{{23200, 23100}, {39200, 35100}};
           g_ed.AnchorPoint = t.DevP(39200, 35100);
         }},
        {"elliptic arc end",
         [](MoveFixture& f) {
           auto& t = static_cast<RubberParity&>(f);
           g_ed.EllArcState = 3, g_ed.RubberBandState = 1;
           // With the pair (0, 1) the 15000 semi-axis lies along x, so the anchor at 31200 + 15000
           // = 46200 is its end.
           g_ed.EllipsePreview = ellip{{31200, 29100}, {0, 1}, 15000, 6000};
           g_ed.CurrentPoint = g_ed.AnchorPoint = t.DevP(46200, 29100);
         }},
    };
  }
};

TEST_F(RubberParity, AnyPathLeavesThePreviewOfTheLastPoint) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    // One recorder for each run: in a shared one the two sets of figures would cancel each other.
    gdi::RecordingDeviceContext whole, direct;
    Run(s, whole, true);
    Run(s, direct, false);
    const auto left = mvx::Survivors(whole.records());
    // Without this, two runs that drew nothing would compare equal and pass.
    EXPECT_FALSE(left.empty());
    EXPECT_EQ(left, mvx::Survivors(direct.records()));
    for (const auto& r : whole.records()) {
      // Survivors looks at geometry alone, so the mix and the pen that make a second drawing undo
      // the first are checked here.
      EXPECT_EQ(r.rop, gdi::RasterOp::NotXor);
      EXPECT_EQ(r.pen.width, 1);
    }
  }
}

TEST_F(RubberParity, SurvivorsAreTheFigureForTheCursor) {
  // A free window, a polyline segment and a circle leave exactly their
  // figure to the cursor: the first erase copies are of no extent.
  const gdi::Point p = Dev(kPress[0], kPress[1]);
  const gdi::Point c = Dev(path.back().first, path.back().second);
  // Must order the ends as FigureOf does, smaller x first and then smaller y, or equal lines would
  // not match as map keys.
  auto line = [](gdi::Point a, gdi::Point b) {
    if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) std::swap(a, b);
    return mvx::Figure{0, a.x, a.y, b.x, b.y};
  };
  // Survivors stores a count of 1 for whatever is left, so the expected map does too.
  auto only = [](std::vector<mvx::Figure> fs) {
    std::map<mvx::Figure, int> m;
    for (auto& f : fs) m[f] = 1;
    return m;
  };
  gdi::RecordingDeviceContext rect, poly;
  Run({"window", [](MoveFixture&) { g_ed.SaveBlocState = 2; }}, rect, true);
  EXPECT_EQ(mvx::Survivors(rect.records()),
            only({line(p, {p.x, c.y}), line({p.x, c.y}, c), line(c, {c.x, p.y}), line({c.x, p.y}, p)}));
  Run({"polyline", [](MoveFixture&) { g_ed.PolylineState = 2, g_ed.PointCount = 1; }}, poly, true);
  EXPECT_EQ(mvx::Survivors(poly.records()), only({line(p, c)}));
  // Reads the state left by the polyline run; the fake host's ClientToScreen adds 1000 to x.
  EXPECT_EQ(g_ed.CursorPoint.x, p.x + 1000) << "the last vertex in screen coordinates";
  EXPECT_EQ(g_ed.FirstContactPoint.x, kPress[0]);
}

TEST_F(RubberParity, TheBackBufferKeepsItsPictureUnderThePreviews) {
  ShellApp();
  // Stripes every 37 rows, from 100 to 692, whose blue changes with the column, so that the
  // previews cross varied colours and not just white. Each call gives the same fresh picture,
  // which also serves as the reference below.
  auto picture = [] {
    QImage img(1000, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 100; y < 700; y += 37)
      for (int x = 0; x < 1000; ++x) img.setPixel(x, y, qRgb(0x20, 0x80, (x * 7) & 0xFF));
    return img;
  };
  // Compares pixels where the tests above compare records, so a mark left by a figure of no
  // extent, which Survivors drops, would count here.
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    QImage whole = picture(), direct = picture();
    {
      // The inner blocks end each device context before the images are compared.
      gdi::QtDeviceContext a(&whole);
      Run(s, a, true);
    }
    {
      gdi::QtDeviceContext b(&direct);
      Run(s, b, false);
    }
    EXPECT_TRUE(whole == direct);
    // The last preview must still be on the picture; otherwise two untouched images would pass.
    EXPECT_FALSE(whole == picture());
  }
}

} // namespace
