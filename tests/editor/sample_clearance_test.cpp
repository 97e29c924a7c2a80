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
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/RouterRun.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/Gerber.h"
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

// ---- the clearance a fabricator measures on the Gerber file ------------------

// Copper of the Gerber file: a flash (one point) or a drawn path, with the
// diameter of its round aperture, in millimetres.
struct Stroke {
  std::vector<Point> pts;
  double width = 0;
  int aperture = 0;
  int net = -1;
  bool pad = false;
};

// The flashes and paths of a Gerber file as the export writes it (round
// apertures, millimetres with six decimals); regions are left out.
std::vector<Stroke> ReadGerberStrokes(const std::string& text) {
  std::vector<Stroke> out;
  std::map<int, double> apertures;
  int current = 0;
  bool region = false;
  std::istringstream in(text);
  std::string line;
  auto number = [](const std::string& l, char letter, long long& v) {
    const std::size_t at = l.find(letter);
    if (at == std::string::npos) return false;
    v = std::strtoll(l.c_str() + at + 1, nullptr, 10);
    return true;
  };
  while (std::getline(in, line)) {
    if (line.rfind("%ADD", 0) == 0) {
      const int d = std::atoi(line.c_str() + 4);
      apertures[d] = std::strtod(line.c_str() + line.find(",") + 1, nullptr);
      continue;
    }
    if (line == "G36*") region = true;
    if (line == "G37*") region = false;
    long long x = 0, y = 0, d = 0;
    if (line[0] == 'D' && number(line, 'D', d)) {
      current = static_cast<int>(d);
      continue;
    }
    if (region || !number(line, 'X', x) || !number(line, 'Y', y) || !number(line, 'D', d)) continue;
    const Point p{x / 1e6, y / 1e6};
    if (d == 1 && !out.empty() && !out.back().pad) {
      out.back().pts.push_back(p);
    } else {
      out.push_back({{p}, apertures[current], current, -1, d == 3});
    }
  }
  return out;
}

// The nets' pins of the task the router read (millimetres).
std::vector<std::vector<Point>> TaskPins(const std::string& task) {
  std::vector<std::vector<Point>> nets;
  std::istringstream in(task);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const int n = std::atoi(line.substr(0, 8).c_str());
    if (n <= 1) break;
    std::vector<double> v;
    while (static_cast<int>(v.size()) < n && std::getline(in, line))
      for (int k = 0; k < 10 && static_cast<int>(v.size()) < n; ++k) v.push_back(std::atof(line.substr(8 * k, 8).c_str()));
    std::vector<Point> pins;
    for (int k = 0; k + 2 < n; k += 2) pins.push_back({v[k], v[k + 1]});
    nets.push_back(pins);
  }
  return nets;
}

// The least clearance between copper of two nets in the Gerber file: pads
// are the flashes on a pin and the rings drawn round one; traces the paths
// that end on a pin or on a trace of a net. Traces of two passes (their
// pens, so their apertures, differ) lie on two layers.
double GerberClearance(const std::string& gerber, const std::string& task, std::string& where) {
  std::vector<Stroke> strokes = ReadGerberStrokes(gerber);
  const std::vector<std::vector<Point>> nets = TaskPins(task);
  auto pin_net = [&](Point p) {
    for (std::size_t n = 0; n < nets.size(); ++n)
      for (const Point& q : nets[n])
        if (std::hypot(p.x - q.x, p.y - q.y) < 0.02) return static_cast<int>(n);
    return -1;
  };
  for (Stroke& s : strokes) {
    if (s.pad) {
      s.net = pin_net(s.pts[0]);
      continue;
    }
    const bool ring = s.pts.size() > 10 && std::hypot(s.pts.front().x - s.pts.back().x, s.pts.front().y - s.pts.back().y) < 1e-6;
    if (ring) {
      Point c{0, 0};
      for (std::size_t k = 0; k + 1 < s.pts.size(); ++k) c.x += s.pts[k].x, c.y += s.pts[k].y;
      c.x /= static_cast<double>(s.pts.size() - 1), c.y /= static_cast<double>(s.pts.size() - 1);
      s.net = pin_net(c);
      s.pad = true;
      continue;
    }
    s.net = pin_net(s.pts.front());
    if (s.net < 0) s.net = pin_net(s.pts.back());
  }
  for (bool more = true; more;) {
    more = false;
    for (Stroke& s : strokes) {
      if (s.net >= 0 || s.pad || s.pts.size() < 2) continue;
      for (const Stroke& o : strokes) {
        if (o.net < 0 || o.pad || o.aperture != s.aperture) continue;
        for (std::size_t k = 0; k + 1 < o.pts.size() && s.net < 0; ++k)
          for (Point end : {s.pts.front(), s.pts.back()})
            if (SegmentPointDistance(o.pts[k], o.pts[k + 1], end) < 0.02) s.net = o.net, more = true;
      }
    }
  }
  double least = 1e300;
  auto segments = [](const Stroke& s) {
    std::vector<std::pair<Point, Point>> out;
    if (s.pts.size() == 1) out.push_back({s.pts[0], s.pts[0]});
    for (std::size_t k = 0; k + 1 < s.pts.size(); ++k) out.push_back({s.pts[k], s.pts[k + 1]});
    return out;
  };
  for (std::size_t i = 0; i < strokes.size(); ++i)
    for (std::size_t j = i + 1; j < strokes.size(); ++j) {
      const Stroke &a = strokes[i], &b = strokes[j];
      if (a.net < 0 || b.net < 0 || a.net == b.net || (a.pad && b.pad)) continue;
      if (!a.pad && !b.pad && a.aperture != b.aperture) continue;
      for (const auto& [p, q] : segments(a))
        for (const auto& [r, t] : segments(b)) {
          const double gap = SegmentDistance(p, q, r, t) - a.width / 2 - b.width / 2;
          if (gap < least) {
            least = gap;
            std::ostringstream w;
            w << "nets " << a.net + 1 << " and " << b.net + 1 << " near (" << p.x << ", " << p.y << ")";
            where = w.str();
          }
        }
    }
  return least;
}

} // namespace

// routecheck's clearance on the sample is what the editor's Gerber export of
// the same run measures: on the sample's 2.54 mm cells, and on 1.27 mm cells,
// where the router lays its 1.0 mm traces beside the other nets' pads.
TEST_F(SampleClearance, RoutecheckMeasuresWhatTheGerberExportDraws) {
  run(&TMainForm::FileOpenItemClick, "start/Samples/Astable/Astable.i", 4);
  ASSERT_EQ(g_doc.ModelView, kViewBoard) << ::testing::PrintToString(dialogs_.messages);
  for (const char* step : {"2.5400", "1.2700"}) {
    SCOPED_TRACE(step);
    // The task's cell steps, columns 49 to 64 of its first line.
    const std::string taskPath = workfiles::WorkFilePath(workfiles::DrawingDir(), "Veskd8.dat");
    std::string task;
    ASSERT_TRUE(psys::read_file(taskPath, task));
    task.replace(48, 16, std::string("  ") + step + "  " + step);
    ASSERT_TRUE(psys::write_file(taskPath, task));
    dialogs_.messages.clear();
    MainForm->withoutsort1->trigger(); // Vesksir > direct > withoutsort
    ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);

    // The Gerber export of this run, with the window's pens.
    float widths[8];
    for (int i = 0; i < 8; ++i) widths[i] = MainViewSettings.pens[i].width;
    const std::string gbr = p("run.gbr");
    std::FILE* f = std::fopen(gbr.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WriteGerberFile(g_doc.PlotDb, f, widths));
    std::fclose(f);
    std::string gerber, routed;
    ASSERT_TRUE(psys::read_file(gbr, gerber));
    ASSERT_TRUE(psys::read_file(p("start/VESKD8.DAT"), routed));
    std::string where;
    const double fabricated = GerberClearance(gerber, routed, where);

    const std::string out = p("check.txt");
    const std::string cmd = "'" + std::string(ORV_START_DIR) + "/routecheck' '" + p("start") + "' >'" + out + "' 2>&1";
    (void)std::system(cmd.c_str());
    std::string check;
    ASSERT_TRUE(psys::read_file(out, check));
    const std::size_t at = check.find("\nclearance ");
    ASSERT_NE(at, std::string::npos) << check;
    const double measured = std::atof(check.c_str() + at + 11);
    std::printf("cells %s mm: routecheck clearance %.3f mm, Gerber export %.3f mm (%s)\n", step, measured, fabricated,
                where.c_str());
    EXPECT_NEAR(measured, fabricated, 0.002) << check << "Gerber: " << where;
  }
}
