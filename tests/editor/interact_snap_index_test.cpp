// Snapping through the index of the drawing gives what the walk of the whole
// drawing gives: the same point in every mode, for the polyline vertex pick
// and the contour's reference point, and the same end angle for arc end snapping, on random drawings crowded on a coarse lattice (so that many objects
// lie at the same distance from a cursor on the lattice, and the tie rules
// decide), before and after entities are added, moved and deleted.
#include "editor/edit/PlotIndex.h"
#include "editor/edit/HitTests.h"
#include "editor/interact/Privyazka.h"
#include "editor/state/EditorState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "interact_support.h"

namespace {

using SnapFn = void (*)(list_db*, gdi::DeviceContext&, std::int32_t*, std::int32_t);
const SnapFn kModes[5] = {nullptr, SnapToNearestPoint, SnapToEndPoint, SnapToMiddle, SnapToCentre};
const double kPi = std::acos(-1.0);

// The lattice step: the aperture (2500) holds a few of them.
constexpr double kStep = 1000.0;

void AddRandom(list_db* db, std::mt19937& rng, int number) {
  auto at = [&](int lo, int hi) { return kStep * std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const entity_header h = fx::Header(0, 0, 0.0, number);
  const double angles[] = {0.0, kPi / 2, kPi, 3 * kPi / 2, kPi / 4};
  switch (pick(8)) {
  case 0: {
    auto e = fx::Segment(h, at(0, 12), at(0, 12), at(0, 12), at(0, 12));
    vxpl_add_segment(db, &e);
    break;
  }
  case 1: {
    auto e = fx::Circle(h, at(0, 12), at(0, 12), at(1, 3));
    vxpl_add_circle(db, &e);
    break;
  }
  case 2: {
    auto e = fx::Arc(h, at(0, 12), at(0, 12), at(1, 3), angles[pick(5)], angles[pick(5)] + kPi / 2);
    vxpl_add_arc(db, &e);
    break;
  }
  case 3: {
    const bool upright = pick(2);
    auto e = fx::Ellipse(h, at(0, 12), at(0, 12), upright ? 1.0 : 0.0, upright ? 0.0 : 1.0, at(1, 4), at(1, 2));
    vxpl_add_ellip(db, &e);
    break;
  }
  case 4: {
    auto e = fx::EllArc(h, at(0, 12), at(0, 12), 0.0, 1.0, at(2, 4), at(1, 2), angles[pick(5)], angles[pick(5)] + kPi);
    vxpl_add_trellip(db, &e);
    break;
  }
  case 5:
  case 6: {
    std::vector<std::pair<double, double>> pts;
    const int n = 1 + pick(5); // one point: never a candidate
    for (int k = 0; k < n; ++k) pts.push_back({at(0, 12), at(0, 12)});
    auto b = fx::Polyline(h, pick(2), pts);
    vxpl_add_polyline(db, b.as<plot_polyline>());
    break;
  }
  default: {
    auto b = fx::Text(h, "R1", at(0, 12), at(0, 12), 2500.0);
    vxpl_add_text(db, b.as<plot_text>());
  }
  }
}

// Every mode and the vertex pick at every lattice point and at points
// between, through the index and through the walk; `snapped` counts the
// cursors the end-point mode moved.
void ExpectIndexAsWalk(list_db* db, std::mt19937& rng, int* snapped) {
  ifx::MappedView view;
  std::vector<std::pair<std::int32_t, std::int32_t>> cursors;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) cursors.push_back({std::int32_t(i * kStep), std::int32_t(j * kStep)});
  std::uniform_int_distribution<int> any(-2000, 14000);
  for (int k = 0; k < 20; ++k) cursors.push_back({any(rng), any(rng)});
  for (auto [x, y] : cursors) {
    for (int mode = 1; mode <= 4; ++mode) {
      std::int32_t viaIndex[2] = {x, y}, viaWalk[2] = {x, y};
      kModes[mode](db, view.dc, viaIndex, mode);
      const bool was = plotindex::SetEnabled(false);
      kModes[mode](db, view.dc, viaWalk, mode);
      plotindex::SetEnabled(was);
      ASSERT_EQ(viaIndex[0], viaWalk[0]) << "mode " << mode << " at " << x << ", " << y;
      ASSERT_EQ(viaIndex[1], viaWalk[1]) << "mode " << mode << " at " << x << ", " << y;
    }
    for (int mode = 1; mode <= 2; ++mode) {
      double viaIndex[2], viaWalk[2];
      PickPolylinePoint(db, x, y, viaIndex, mode, view.dc);
      const bool was = plotindex::SetEnabled(false);
      PickPolylinePoint(db, x, y, viaWalk, mode, view.dc);
      plotindex::SetEnabled(was);
      ASSERT_EQ(viaIndex[0], viaWalk[0]) << "pick mode " << mode << " at " << x << ", " << y;
      ASSERT_EQ(viaIndex[1], viaWalk[1]) << "pick mode " << mode << " at " << x << ", " << y;
    }
    // The contour place fastened to the nearest polyline vertex or point.
    {
      double viaIndex[2], viaWalk[2];
      NearestReferencePoint(db, x, y, viaIndex, view.dc);
      const bool was = plotindex::SetEnabled(false);
      NearestReferencePoint(db, x, y, viaWalk, view.dc);
      plotindex::SetEnabled(was);
      ASSERT_EQ(viaIndex[0], viaWalk[0]) << "reference point at " << x << ", " << y;
      ASSERT_EQ(viaIndex[1], viaWalk[1]) << "reference point at " << x << ", " << y;
    }
    // The end of an arc drawn towards the cursor.
    for (const cpoint centre : {cpoint{x - 2500.0, y - 700.0}}) {
      const double r = std::hypot(x - centre.x, y - centre.y);
      const double at = std::atan2(y - centre.y, x - centre.x);
      const std::int32_t p[2] = {x, y};
      g_ed.NewArc = trcircle{centre, r, at - 1.0, at};
      SnapArcEndToObjects(db, view.dc, p, 0);
      const double viaIndex = g_ed.NewArc.end;
      g_ed.NewArc = trcircle{centre, r, at - 1.0, at};
      const bool was = plotindex::SetEnabled(false);
      SnapArcEndToObjects(db, view.dc, p, 0);
      plotindex::SetEnabled(was);
      ASSERT_EQ(viaIndex, g_ed.NewArc.end) << "arc end at " << x << ", " << y;
    }
    // The cursors that snapped at all, so that a drawing where nothing
    // snaps cannot pass unseen.
    if (snapped) {
      std::int32_t p[2] = {x, y};
      SnapToEndPoint(db, view.dc, p, 2);
      *snapped += p[0] != x || p[1] != y;
    }
  }
}

TEST(InteractSnapIndex, RandomDrawingsSnapAsTheWalkDoesAndFollowEveryChange) {
  for (unsigned seed = 1; seed <= 2; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    list_db* db = vxpl_create_db();
    const int count = 20 + static_cast<int>(rng() % 60);
    for (int i = 0; i < count; ++i) AddRandom(db, rng, i + 1);
    int snapped = 0;
    ExpectIndexAsWalk(db, rng, &snapped);
    EXPECT_GT(snapped, 0);

    // Entities only added at the head: taken into the index without a
    // build, and the queries right after give what the walk gives.
    const std::uint64_t builds = plotindex::Builds();
    for (int i = 0; i < 7; ++i) {
      AddRandom(db, rng, count + 100 + i);
      if (i % 3 == 2) ExpectIndexAsWalk(db, rng, nullptr);
    }
    ExpectIndexAsWalk(db, rng, nullptr);
    EXPECT_EQ(plotindex::Builds(), builds);

    // Changes the index must follow: entities added at the head, one moved
    // in place, one deleted in place.
    for (int i = 0; i < 5; ++i) AddRandom(db, rng, count + i + 1);
    obj_handle cursor = db->head;
    int k = 0;
    for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS), ++k) {
      if (k == 3 && vxpl_entity_kind(item) == VXPL_SEGMENT) {
        auto e = vxpl_get<plot_segment>(item);
        e.s.p1.x += 3 * kStep;
        e.s.p2.y -= 2 * kStep;
        vxpl_put(item, e);
      } else if (k % 4 == 1) {
        vxpl_delete_entity(item);
      }
    }
    ExpectIndexAsWalk(db, rng, nullptr);
    vxpl_destroy_db(db);
  }
}

// Two segments whose nearer ends lie at the same distance from the cursor in
// opposite directions: the one the walk meets first gives the point, and
// two circles at the same distance give it to the last one met.
TEST(InteractSnapIndex, TiesGoAsInTheWalk) {
  ifx::MappedView view;
  ifx::Drawing lines;
  lines.segment(1000, 0, 9000, 0).segment(-1000, 0, -9000, 0);
  std::int32_t p[2] = {0, 0};
  SnapToEndPoint(lines.db(), view.dc, p, 2);
  EXPECT_EQ(p[0], 1000);
  ifx::Drawing circles;
  circles.circle(2000, 0, 1000).circle(-2000, 0, 1000);
  std::int32_t q[2] = {0, 0};
  SnapToNearestPoint(circles.db(), view.dc, q, 1);
  EXPECT_EQ(q[0], -1000);
}

} // namespace
