// The sample board routed by the real router keeps copper apart: measured on
// the outlines as drawn (the pads' circles, each trace at its width, and at
// its pen's width where the photoplotter and Gerber draw it), every trace
// keeps at least 0.2 mm from every pad and every trace of another net on
// its layer.
#include "doc_file_support.h"
#include "sample_start_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/RouterRun.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

struct Point {
  double x, y;
};

double SegmentPointDistance(Point a, Point b, Point p) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool Cross(Point a, Point b, Point c, Point d) {
  auto side = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

double SegmentDistance(Point a, Point b, Point c, Point d) {
  if (Cross(a, b, c, d)) return 0.0;
  return std::min({SegmentPointDistance(a, b, c), SegmentPointDistance(a, b, d), SegmentPointDistance(c, d, a),
                   SegmentPointDistance(c, d, b)});
}

struct Pad {
  Point at;
  double radius; // outline, micrometres
  int net;       // -1: a pin of no net
};
struct Trace {
  std::vector<Point> pts;
  double width; // the widest it is drawn, micrometres
  int layer;    // its pen: one per pass
  int net = -1;
};

// One copper picture of the routed drawing: pads (the footprints' circles),
// traces (the router's results) and which net each belongs to.
struct Copper {
  std::vector<Pad> pads;
  std::vector<Trace> traces;
};

Copper ReadCopper(const list_db* db) {
  Copper c;
  struct Pin {
    int element, pin;
    Point at;
  };
  std::vector<Pin> pins;
  std::vector<std::array<int, 4>> joins;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(
        db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE) | VXPL_KIND_BIT(VXPL_SEGMENT) | VXPL_KIND_BIT(VXPL_CIRCLE));
    if (item.page == -1) break;
    std::vector<double> buf(vx_get_boxed_obj_size(item) / 8 + 1);
    vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
    const auto* h = reinterpret_cast<const entity_header*>(buf.data());
    const int kind = vxpl_entity_kind(item);
    if (kind == VXPL_CIRCLE && h->role == 1) {
      const auto* e = reinterpret_cast<const plot_circle*>(buf.data());
      c.pads.push_back({{e->c.centre.x, e->c.centre.y}, e->c.r + std::fabs(h->width) / 2, -1});
    } else if (kind == VXPL_SEGMENT && h->role == 2 && h->ref1 > 0) {
      const auto* e = reinterpret_cast<const plot_segment*>(buf.data());
      pins.push_back({h->owner, h->ref1, {e->s.p1.x, e->s.p1.y}});
    } else if (kind == VXPL_POLYLINE && h->role == 6) {
      joins.push_back({h->ref1, h->ref2, h->ref3, h->ref4});
    } else if (kind == VXPL_POLYLINE && h->role == 7 && h->owner != -1) {
      const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
      Trace t;
      for (std::uint32_t i = 0; i < e->pl.n; ++i) t.pts.push_back({e->pl.p[i].x, e->pl.p[i].y});
      t.width = std::max(std::fabs(h->width), GetPenWidth(h->pen, &MainViewSettings) * 1000.0);
      t.layer = h->pen;
      c.traces.push_back(t);
    }
  }
  // Nets: pins joined by connections, directly or through others.
  std::vector<int> parent(pins.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
  auto find_pin = [&](int element, int pin) {
    for (std::size_t i = 0; i < pins.size(); ++i)
      if (pins[i].element == element && pins[i].pin == pin) return static_cast<int>(i);
    return -1;
  };
  for (const auto& j : joins) {
    const int a = find_pin(j[0], j[1]), b = find_pin(j[2], j[3]);
    if (a >= 0 && b >= 0) parent[root(a)] = root(b);
  }
  auto near = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) < 20.0; };
  auto net_at = [&](Point p) {
    for (std::size_t i = 0; i < pins.size(); ++i)
      if (near(pins[i].at, p)) return root(static_cast<int>(i));
    return -1;
  };
  // A pad is a circle of a footprint around a pin; other circles are no copper.
  std::erase_if(c.pads, [&](const Pad& pad) {
    return std::none_of(pins.begin(), pins.end(), [&](const Pin& q) { return near(q.at, pad.at); });
  });
  for (Pad& pad : c.pads) pad.net = net_at(pad.at);
  for (Trace& t : c.traces) {
    t.net = net_at(t.pts.front());
    if (t.net < 0) t.net = net_at(t.pts.back());
  }
  // A trace of a tree ends on a trace of its net laid before it.
  for (bool more = true; more;) {
    more = false;
    for (Trace& t : c.traces) {
      if (t.net >= 0) continue;
      for (const Trace& o : c.traces) {
        if (o.net < 0 || o.layer != t.layer) continue;
        for (std::size_t s = 0; s + 1 < o.pts.size() && t.net < 0; ++s)
          for (Point end : {t.pts.front(), t.pts.back()})
            if (SegmentPointDistance(o.pts[s], o.pts[s + 1], end) < 20.0) t.net = o.net, more = true;
      }
    }
  }
  return c;
}

// The smallest clearance between copper of two nets, and where.
struct Clearance {
  double least = 1e300;
  std::string where;
  int unknown = 0; // traces whose net could not be told
};

Clearance Measure(const Copper& c) {
  Clearance out;
  auto note = [&](double d, const std::string& what) {
    if (d < out.least) out.least = d, out.where = what;
  };
  auto mm = [](Point p) {
    std::ostringstream s;
    s << "(" << p.x / 1000 << ", " << p.y / 1000 << ")";
    return s.str();
  };
  for (std::size_t i = 0; i < c.traces.size(); ++i) {
    const Trace& t = c.traces[i];
    if (t.net < 0) ++out.unknown;
    for (std::size_t s = 0; s + 1 < t.pts.size(); ++s) {
      for (const Pad& pad : c.pads) {
        if (pad.net == t.net && t.net >= 0) continue;
        note(SegmentPointDistance(t.pts[s], t.pts[s + 1], pad.at) - pad.radius - t.width / 2,
             "trace at " + mm(t.pts[s]) + " and the pad at " + mm(pad.at));
      }
      for (std::size_t j = i + 1; j < c.traces.size(); ++j) {
        const Trace& o = c.traces[j];
        if (o.layer != t.layer || (o.net == t.net && t.net >= 0)) continue;
        for (std::size_t k = 0; k + 1 < o.pts.size(); ++k)
          note(SegmentDistance(t.pts[s], t.pts[s + 1], o.pts[k], o.pts[k + 1]) - t.width / 2 - o.width / 2,
               "traces at " + mm(t.pts[s]) + " and " + mm(o.pts[k]));
      }
    }
  }
  return out;
}

TEST(CopperClearance, MeasuresTheOutlinesAsDrawn) {
  // Two pads 2.54 mm apart of 1.5 mm, a 1.0 mm trace of a third net between
  // them: 0.02 mm each side. A second trace 1.27 mm beside it: 0.27 mm.
  Copper c;
  c.pads = {{{0, 0}, 750, 0}, {{2540, 0}, 750, 1}};
  c.traces = {{{{1270, -5000}, {1270, 5000}}, 1000, 4, 2}, {{{2540, 3000}, {2540, 6000}}, 1000, 4, 1}};
  Clearance m = Measure(c);
  EXPECT_NEAR(m.least, 20, 1e-6) << m.where;
  // The second trace belongs to the net of the pad it ends on; on another
  // layer the traces do not meet.
  c.traces[0].pts = {{-5000, -3000}, {5000, -3000}};
  m = Measure(c);
  EXPECT_NEAR(m.least, 3000 - 750 - 500, 1e-6) << m.where;
  c.traces[1].pts = {{0, -3000 + 1270}, {5000, -3000 + 1270}};
  m = Measure(c);
  EXPECT_NEAR(m.least, 1270 - 1000, 1e-6) << m.where;
  c.traces[1].layer = 1;
  EXPECT_GT(Measure(c).least, 269);
}

class SampleClearance : public DocFileTest {
protected:
  void SetUp() override {
    DocFileTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StageSampleStartFolder(p("start")));
  }
};

TEST_F(SampleClearance, EveryTraceKeepsTwoTenthsOfAMillimetre) {
  run(&TMainForm::FileOpenItemClick, "start/Samples/Astable/Astable.i", 4);
  ASSERT_EQ(g_doc.ModelView, kViewBoard) << ::testing::PrintToString(dialogs_.messages);
  dialogs_.messages.clear();
  MainForm->withoutsort1Click();
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_EQ(dialogs_.messages[0].rfind("Routed 16 of 16 connections on ", 0), 0u) << dialogs_.messages[0];
  const Copper copper = ReadCopper(g_doc.PlotDb);
  ASSERT_GE(copper.pads.size(), 20u);
  ASSERT_FALSE(copper.traces.empty());
  const Clearance m = Measure(copper);
  EXPECT_EQ(m.unknown, 0);
  EXPECT_GE(m.least, 200.0) << "closest: " << m.where << ", " << m.least / 1000 << " mm";
}

} // namespace
