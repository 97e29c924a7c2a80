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
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/Dump.h"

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

// Every mode and the vertex pick at every lattice point (every `every`th)
// and at points between, through the index and through the walk; `snapped`
// counts the cursors the end-point mode moved.
void ExpectIndexAsWalk(list_db* db, std::mt19937& rng, int* snapped, int every = 1) {
  ifx::MappedView view;
  std::vector<std::pair<std::int32_t, std::int32_t>> cursors;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j)
      if ((i * 13 + j) % every == 0) cursors.push_back({std::int32_t(i * kStep), std::int32_t(j * kStep)});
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

// The live items of `kinds`, from the head.
std::vector<obj_handle> Items(const list_db* db, std::uint32_t kinds) {
  std::vector<obj_handle> items;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, kinds); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, kinds))
    items.push_back(item);
  return items;
}

// One of them at random; no polyline of fewer than two points (the walk
// passes over those, and a change to one builds the index again).
obj_handle AnyOf(const list_db* db, std::uint32_t kinds, std::mt19937& rng) {
  std::vector<obj_handle> items = Items(db, kinds);
  std::erase_if(items, [](obj_handle item) {
    return vxpl_entity_kind(item) == VXPL_POLYLINE && vxpl_get<plot_polyline>(item).pl.n < 2;
  });
  return items.empty() ? vx_null_handle() : items[rng() % items.size()];
}

constexpr std::uint32_t kSnapKinds = VXPL_LIVE_KINDS & ~VXPL_KIND_BIT(VXPL_TEXT);

// Moves an entity in place by whole lattice steps, as an edit does: its
// bytes read out whole, shifted, and written back.
void Shift(obj_handle item, int dx, int dy) {
  std::vector<char> e(vx_get_boxed_obj_size(item));
  vxpl_read_entity(item, e.data(), static_cast<std::uint32_t>(e.size()));
  auto move = [&](std::size_t at) {
    cpoint p;
    std::memcpy(&p, e.data() + at, sizeof p);
    p.x += dx * kStep;
    p.y += dy * kStep;
    std::memcpy(e.data() + at, &p, sizeof p);
  };
  switch (vxpl_entity_kind(item)) {
  case VXPL_ARC: move(offsetof(plot_arc, arc)); break;
  case VXPL_CIRCLE: move(offsetof(plot_circle, c)); break;
  case VXPL_ELLIP: move(offsetof(plot_ellip, e)); break;
  case VXPL_TRELLIP: move(offsetof(plot_trellip, e)); break;
  case VXPL_SEGMENT: move(offsetof(plot_segment, s.p1)), move(offsetof(plot_segment, s.p2)); break;
  case VXPL_TEXT: move(offsetof(plot_text, t)); break;
  case VXPL_POLYLINE: {
    std::uint32_t n = 0;
    std::memcpy(&n, e.data() + offsetof(plot_polyline, pl.n), 4);
    for (std::uint32_t i = 0; i < n; ++i) move(offsetof(plot_polyline, pl.p) + i * sizeof(cpoint));
    break;
  }
  default: break;
  }
  vxpl_write_entity(item, e.data(), static_cast<std::uint32_t>(e.size()));
}

// Writes the count of a polyline's points in place.
void SetPointCount(obj_handle item, std::uint32_t n) {
  std::vector<char> e(vx_get_boxed_obj_size(item));
  vxpl_read_entity(item, e.data(), static_cast<std::uint32_t>(e.size()));
  std::memcpy(e.data() + offsetof(plot_polyline, pl.n), &n, 4);
  vxpl_write_entity(item, e.data(), static_cast<std::uint32_t>(e.size()));
}

int Step(std::mt19937& rng) { return std::uniform_int_distribution<int>(-3, 3)(rng); }

// Edits and deletes in place, as the commands make them: the index follows
// each from the store's log of changed items, with no build, and the query
// right after gives what the walk gives.
TEST(InteractSnapIndex, EditsAndDeletesInPlaceAreFollowedWithoutABuild) {
  using Make = void (*)(list_db*, std::mt19937&);
  const std::pair<const char*, Make> changes[] = {
      {"one entity moved", [](list_db* db, std::mt19937& rng) { Shift(AnyOf(db, kSnapKinds, rng), Step(rng), Step(rng)); }},
      {"twelve entities moved, onto others and over the lattice's edge",
       [](list_db* db, std::mt19937& rng) {
         for (int i = 0; i < 12; ++i) Shift(AnyOf(db, kSnapKinds, rng), 3 * Step(rng), Step(rng));
       }},
      {"one entity deleted", [](list_db* db, std::mt19937& rng) { vxpl_delete_entity(AnyOf(db, kSnapKinds, rng)); }},
      {"a text moved and another deleted",
       [](list_db* db, std::mt19937& rng) {
         Shift(AnyOf(db, VXPL_KIND_BIT(VXPL_TEXT), rng), 1, 1);
         vxpl_delete_entity(AnyOf(db, VXPL_KIND_BIT(VXPL_TEXT), rng));
       }},
      {"an entity moved, then deleted",
       [](list_db* db, std::mt19937& rng) {
         const obj_handle item = AnyOf(db, kSnapKinds, rng);
         Shift(item, Step(rng), 1);
         vxpl_delete_entity(item);
       }},
      {"an entity added, then moved",
       [](list_db* db, std::mt19937& rng) {
         auto e = fx::Segment(fx::Header(), 3 * kStep, 4 * kStep, 6 * kStep, 4 * kStep);
         vxpl_add_segment(db, &e);
         Shift(vx_get_first_obj(db->head), Step(rng), Step(rng));
       }},
      {"a polyline cut to one point",
       [](list_db* db, std::mt19937& rng) {
         const obj_handle p = AnyOf(db, VXPL_KIND_BIT(VXPL_POLYLINE), rng);
         if (!vx_is_null(p)) SetPointCount(p, 1);
       }},
      {"an entity moved away and back, its header written",
       [](list_db* db, std::mt19937& rng) {
         const obj_handle item = AnyOf(db, kSnapKinds, rng);
         Shift(item, 2, 0);
         Shift(item, -2, 0);
         auto h = vxpl_get<entity_header>(item);
         h.pen = 3, h.mark = 0;
         vxpl_put(item, h);
       }},
  };
  for (unsigned seed = 1; seed <= 2; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    list_db* db = vxpl_create_db();
    const int count = 40 + static_cast<int>(rng() % 40);
    for (int i = 0; i < count; ++i) AddRandom(db, rng, i + 1);
    ExpectIndexAsWalk(db, rng, nullptr, 3);
    const std::uint64_t builds = plotindex::Builds();
    for (int round = 0; round < 2; ++round)
      for (const auto& [what, make] : changes) {
        SCOPED_TRACE(what);
        make(db, rng);
        ExpectIndexAsWalk(db, rng, nullptr, 3);
        EXPECT_EQ(plotindex::Builds(), builds);
      }
    vxpl_destroy_db(db);
  }
}

list_db* g_other = nullptr;
obj_handle g_onePoint{};

// Changes the store's log cannot say enough about build the index again
// whole, and the query right after gives what the walk gives.
TEST(InteractSnapIndex, ChangesTheLogCannotPlaceBuildTheIndexAgain) {
  const std::string dumpPath = ::testing::TempDir() + "snap_index_reload.dat";
  using Make = void (*)(list_db*&, std::mt19937&);
  const std::pair<const char*, Make> changes[] = {
      {"a polyline of one point given its second", // the index has no place for it
       [](list_db*&, std::mt19937&) { SetPointCount(g_onePoint, 2); }},
      {"more changes than the store's log holds",
       [](list_db*& db, std::mt19937& rng) {
         // The move that matters falls out of the log behind writes that
         // leave another entity where it was.
         Shift(AnyOf(db, kSnapKinds, rng), 2, 1);
         const obj_handle item = AnyOf(db, kSnapKinds, rng);
         for (int i = 0; i < 2100; ++i) Shift(item, 1, 0), Shift(item, -1, 0);
       }},
      {"an entity of another drawing written", // made before the index was
       [](list_db*& db, std::mt19937&) {
         vxpl_delete_entity(Items(db, VXPL_LIVE_KINDS).front());
         Shift(Items(g_other, kSnapKinds).front(), 1, 1);
       }},
      {"the list compacted: deleted ones dropped, the rest reversed",
       [](list_db*& db, std::mt19937& rng) {
         vxpl_delete_entity(AnyOf(db, kSnapKinds, rng));
         list_db back = *db;
         back.head = db->nil;
         vx_tie_obj(back.head);
         while (!vx_is_null(db->head) && vx_get_obj_type(db->head) == db->pair_type) {
           const obj_handle pair = vx_list_db_take_head(db);
           if (vxpl_entity_kind(vx_get_first_obj(pair)) == VXPL_DELETED)
             vx_untie_obj(pair);
           else
             vx_list_db_push_pair(&back, pair);
         }
         const obj_handle rest = db->head;
         db->head = back.head;
         vx_untie_obj(rest);
       }},
      {"another drawing reloaded into it from a dump, as Undo does", // items reused in place
       [](list_db*& db, std::mt19937& rng) {
         list_db* other = vxpl_create_db();
         const int count = static_cast<int>(Items(db, VXPL_LIVE_KINDS).size());
         for (int i = 0; i < count; ++i) AddRandom(other, rng, i + 1);
         ASSERT_TRUE(WriteDumpFile(::testing::TempDir() + "snap_index_reload.dat", DumpDb(other)));
         vxpl_destroy_db(other);
         ASSERT_TRUE(ReplaceDbFromDumpFile(db, ::testing::TempDir() + "snap_index_reload.dat"));
       }},
      {"the drawing closed and another opened",
       [](list_db*& db, std::mt19937& rng) {
         vxpl_destroy_db(db);
         db = vxpl_create_db();
         for (int i = 0; i < 50; ++i) AddRandom(db, rng, i + 1);
       }},
  };
  for (const auto& [what, make] : changes) {
    SCOPED_TRACE(what);
    for (unsigned seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE(seed);
      std::mt19937 rng(seed);
      g_other = vxpl_create_db();
      auto far = fx::Segment(fx::Header(), 0, 0, 12 * kStep, 12 * kStep);
      vxpl_add_segment(g_other, &far);
      list_db* db = vxpl_create_db();
      for (int i = 0; i < 50; ++i) AddRandom(db, rng, i + 1);
      // A polyline the walk passes over until it gets a second point.
      auto one = fx::Polyline(fx::Header(), false, {{2 * kStep, 3 * kStep}, {4 * kStep, 3 * kStep}});
      vxpl_add_polyline(db, one.as<plot_polyline>());
      g_onePoint = vx_get_first_obj(db->head);
      SetPointCount(g_onePoint, 1);
      AddRandom(db, rng, 60);
      ExpectIndexAsWalk(db, rng, nullptr, 3);
      const std::uint64_t builds = plotindex::Builds();
      make(db, rng);
      ExpectIndexAsWalk(db, rng, nullptr, 3);
      EXPECT_EQ(plotindex::Builds(), builds + 1);
      vxpl_destroy_db(db);
      vxpl_destroy_db(g_other);
    }
  }
  std::remove(dumpPath.c_str());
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
