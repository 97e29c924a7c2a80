// The pick that leaves out, before classifying, what lies apart from its
// aperture or window does what the plain walk does: the same PickFound and
// PickCount, the same node-edit neighbours, the same marks on every entity
// and the same highlights drawn in the same order, on random drawings crowded
// on a lattice of the aperture's size (so that entities touch the aperture's
// edges, overlap and tie), with element parts, contact sets, connections,
// markers, marks left from before, and texts in the stroke font and in an
// outline font.
#include "editor/edit/PickEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "editor/render/ViewSettings.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr double kStep = 400.0; // the aperture is ±401 micrometres
const double kPi = std::acos(-1.0);

void AddRandom(list_db* db, std::mt19937& rng, int number) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Lattice points, some a micrometre off, where the aperture's edges fall.
  auto at = [&](int lo, int hi) {
    const double off[] = {0.0, 0.0, 0.0, 0.0, 1.0, -1.0};
    return kStep * std::uniform_int_distribution<int>(lo, hi)(rng) + off[pick(6)];
  };
  entity_header h = fx::Header(pick(4), pick(3) == 0 ? 1 : 0, 100.0 * pick(5), number);
  // Roles: plain, element part, contact, designator, connection, marker.
  const int roles[] = {0, 0, 0, 1, 2, 3, 6, 7};
  h.role = roles[pick(8)];
  h.grouped = h.role == 1 || h.role == 2 || h.role == 3 ? pick(2) : 0;
  h.owner = 1 + pick(3);
  h.owner_index = 1 + pick(2);
  h.ref1 = pick(3); // a contact's pin; 0 heads a set
  h.mark = pick(6) == 0 ? 0 : 1;
  const double angles[] = {0.0, kPi / 2, kPi, 3 * kPi / 2, kPi / 4};
  switch (pick(8)) {
  case 0:
  case 1: {
    auto e = fx::Segment(h, at(0, 10), at(0, 10), at(0, 10), at(0, 10));
    vxpl_add_segment(db, &e);
    break;
  }
  case 2: {
    auto e = fx::Circle(h, at(0, 10), at(0, 10), at(1, 3));
    vxpl_add_circle(db, &e);
    break;
  }
  case 3: {
    auto e = fx::Arc(h, at(0, 10), at(0, 10), at(1, 3), angles[pick(5)], angles[pick(5)] + kPi / 2);
    vxpl_add_arc(db, &e);
    break;
  }
  case 4: {
    const double a = pick(2) ? 0.5 : 0.0;
    auto e = fx::Ellipse(h, at(0, 10), at(0, 10), a, std::sqrt(1 - a * a), at(1, 4), at(1, 2));
    vxpl_add_ellip(db, &e);
    break;
  }
  case 5: {
    auto e = fx::EllArc(h, at(0, 10), at(0, 10), 0.0, 1.0, at(2, 4), at(1, 2), angles[pick(5)], angles[pick(5)] + kPi);
    vxpl_add_trellip(db, &e);
    break;
  }
  case 6: {
    std::vector<std::pair<double, double>> pts;
    const int n = 1 + pick(5);
    for (int k = 0; k < n; ++k) pts.push_back({at(0, 10), at(0, 10)});
    auto b = fx::Polyline(h, pick(2), pts);
    vxpl_add_polyline(db, b.as<plot_polyline>());
    break;
  }
  default: {
    const char* faces[] = {"Redarazi", "Arial Cyr"};
    const char* texts[] = {"R1", "WWWW", "C", "DD12"};
    auto b = FaceText(h, texts[pick(4)], faces[pick(2)], at(0, 10), at(0, 10), 300 + 300 * pick(3));
    b.as<plot_text>()->t.height = 300.0;
    b.as<plot_text>()->t.align = static_cast<std::uint8_t>(pick(9));
    vxpl_add_text(db, b.as<plot_text>());
  }
  }
}

list_db* Drawing(unsigned seed, int count) {
  std::mt19937 rng(seed);
  list_db* db = vxpl_create_db();
  for (int i = 0; i < count; ++i) AddRandom(db, rng, i + 1);
  return db;
}

// What a pick leaves behind.
struct Outcome {
  std::int32_t pickFound = 0, pickCount = 0, neighbours = 0;
  double edge = 0;
  std::vector<cpoint> q;
  std::vector<std::string> entities;
  std::vector<gdi::RecordedPrimitive> drawn;
};

// The editor state of one kind of pick.
struct Mode {
  const char* what;
  int saveBloc, deleteState, penChange, nodeEdit;
};
const Mode kModes[] = {
    {"aperture", 0, 0, 0, 0},       {"pen change", 0, 0, 1, 0},   {"delete pick", 0, 2, 0, 0},
    {"node edit pick", 0, 0, 0, 2}, {"window", 3, 0, 0, 0},       {"window delete", 3, 2, 0, 0},
};

Outcome Pick(unsigned seed, int count, const Mode& m, double x, double y, const xy_rect& window, bool boxTest) {
  ResetEditorState();
  g_ed.SaveBlocState = m.saveBloc;
  g_ed.DeleteState = m.deleteState;
  g_ed.PenChangeState = m.penChange;
  g_ed.NodeEditKind = m.nodeEdit;
  g_ed.WindowRect = window;
  list_db* db = Drawing(seed, count);
  modelfx::EngineView v;
  const bool was = SetPickBoxTest(boxTest);
  const double p[2] = {x, y};
  PickTransformDb(db, v.dc, &v.vs, p, pickengine::kPick, 0.0, 1.0);
  SetPickBoxTest(was);
  Outcome o;
  o.pickFound = g_ed.PickFound;
  o.pickCount = g_ed.PickCount;
  o.neighbours = g_ed.NodeNeighbourCount;
  o.edge = g_ed.NodeEdgeIndex;
  o.q.assign(g_ed.NodeNeighbourPoints, g_ed.NodeNeighbourPoints + 4);
  o.entities = fx::Walk(db);
  o.drawn = v.dc.records();
  vxpl_destroy_db(db);
  return o;
}

void ExpectSame(const Outcome& a, const Outcome& b, const std::string& where) {
  ASSERT_EQ(a.pickFound, b.pickFound) << where;
  ASSERT_EQ(a.pickCount, b.pickCount) << where;
  ASSERT_EQ(a.neighbours, b.neighbours) << where;
  ASSERT_EQ(a.edge, b.edge) << where;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(a.q[i].x, b.q[i].x) << where;
    ASSERT_EQ(a.q[i].y, b.q[i].y) << where;
  }
  ASSERT_EQ(a.entities, b.entities) << where;
  ASSERT_EQ(a.drawn.size(), b.drawn.size()) << where;
  for (std::size_t i = 0; i < a.drawn.size(); ++i) {
    const gdi::RecordedPrimitive &p = a.drawn[i], &q = b.drawn[i];
    ASSERT_EQ(p.kind, q.kind) << where << " primitive " << i;
    ASSERT_EQ(p.points, q.points) << where << " primitive " << i;
    ASSERT_EQ(p.pen.color, q.pen.color) << where << " primitive " << i;
    ASSERT_EQ(p.pen.width, q.pen.width) << where << " primitive " << i;
    ASSERT_EQ(p.text, q.text) << where << " primitive " << i;
  }
}

class PickBoxTest : public FreshStateTest {};

TEST_F(PickBoxTest, RandomDrawingsPickAsThePlainWalkDoes) {
  StrokeFontScope font;
  int picked = 0, highlighted = 0, windowsMarked = 0;
  for (unsigned seed = 1; seed <= 3; ++seed) {
    const int count = 40 + static_cast<int>(seed) * 25;
    std::mt19937 rng(seed * 77);
    std::vector<std::pair<double, double>> cursors;
    for (int i = 0; i <= 10; i += 2)
      for (int j = 0; j <= 10; j += 2) cursors.push_back({i * kStep, j * kStep});
    std::uniform_real_distribution<double> any(-500.0, 4500.0);
    for (int k = 0; k < 12; ++k) cursors.push_back({any(rng), any(rng)});
    for (const Mode& m : kModes) {
      const bool window = m.saveBloc == 3;
      int n = 0;
      for (auto [x, y] : cursors) {
        if (window && n++ % 3 != 0) continue; // a window walks everything: every third cursor
        // A window from the cursor, some on lattice lines, some between.
        const xy_rect w{x, y, x + 3 * kStep + (window ? any(rng) / 4 : 0), y + 2 * kStep};
        const std::string where = std::string(m.what) + " seed " + std::to_string(seed) + " at " +
                                  std::to_string(x) + ", " + std::to_string(y);
        const Outcome viaBoxes = Pick(seed, count, m, x, y, w, true);
        const Outcome viaWalk = Pick(seed, count, m, x, y, w, false);
        ExpectSame(viaBoxes, viaWalk, where);
        if (window) windowsMarked += viaWalk.pickFound != 0;
        else picked += viaWalk.pickFound != 0;
        highlighted += !viaWalk.drawn.empty();
      }
    }
  }
  // Drawings where nothing is ever picked could not tell the two apart.
  EXPECT_GT(picked, 100);
  EXPECT_GT(highlighted, 100);
  EXPECT_GT(windowsMarked, 0);
}

} // namespace
