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
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/document/PlotEntityBytes.h"
#include "editor/edit/EditDelete.h"
#include "editor/edit/NumberOrder.h"
#include "editor/edit/PickBoxes.h"
#include "editor/state/DocumentState.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/editor/render_support.h"
#include "tests/editor/shell_support.h"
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

Outcome PickOn(list_db* db, const Mode& m, double x, double y, const xy_rect& window, bool boxTest) {
  ResetEditorState();
  g_ed.SaveBlocState = m.saveBloc;
  g_ed.DeleteState = m.deleteState;
  g_ed.PenChangeState = m.penChange;
  g_ed.NodeEditKind = m.nodeEdit;
  g_ed.WindowRect = window;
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
  return o;
}

Outcome Pick(unsigned seed, int count, const Mode& m, double x, double y, const xy_rect& window, bool boxTest) {
  list_db* db = Drawing(seed, count);
  Outcome o = PickOn(db, m, x, y, window, boxTest);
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


std::vector<obj_handle> Items(list_db* db) {
  std::vector<obj_handle> out;
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind != VXPL_DELETED) out.push_back(item);
  });
  return out;
}

// The boxes kept between picks follow what changed in the drawing: two
// copies of one drawing get the same changes, one is picked through the
// kept boxes and the other by the plain walk, pick after pick; the boxes
// are built again only after a change the store cannot account for.
TEST_F(PickBoxTest, TheKeptBoxesFollowEveryChangeAsThePlainWalkSeesIt) {
  StrokeFontScope font;
  list_db* twins[2] = {Drawing(9, 140), Drawing(9, 140)};
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> any(-500.0, 4500.0);
  // The same change in both: f(db, the k-th entity, rng copy).
  using Change = std::function<void(list_db*&, std::mt19937&)>;
  auto nth = [](list_db* db, int k) { return Items(db).at(static_cast<std::size_t>(k)); };
  struct Case {
    const char* what;
    Change change;
    bool build; // the boxes are built again
  };
  const Case cases[] = {
      {"the first pick", [](list_db*&, std::mt19937&) {}, true},
      {"nothing changed", [](list_db*&, std::mt19937&) {}, false},
      {"entities moved in place onto the lattice",
       [&](list_db*& db, std::mt19937& r) {
         for (int k = 0; k < 12; ++k) {
           const obj_handle item = nth(db, static_cast<int>(r() % 100));
           if (vxpl_entity_kind(item) != VXPL_SEGMENT) continue;
           auto e = vxpl_get<plot_segment>(item);
           e.s.p1.x = kStep * static_cast<double>(r() % 10), e.s.p2.y = kStep * static_cast<double>(r() % 10);
           vxpl_put(item, e);
         }
       },
       false},
      {"texts moved and grown",
       [&](list_db*& db, std::mt19937&) {
         for (obj_handle item : Items(db))
           if (vxpl_entity_kind(item) == VXPL_TEXT) {
             std::vector<double> b((vx_get_boxed_obj_size(item) + 15) / 8, 0.0);
             vxpl_read_entity(item, b.data(), vx_get_boxed_obj_size(item));
             reinterpret_cast<plot_text*>(b.data())->t.origin.x += 3 * kStep;
             reinterpret_cast<plot_text*>(b.data())->font.lfHeight *= 3;
             vxpl_write_entity(item, b.data(), vx_get_boxed_obj_size(item));
           }
       },
       false},
      {"roles, groups and marks written in place",
       [&](list_db*& db, std::mt19937& r) {
         for (int k = 0; k < 30; ++k) {
           const obj_handle item = nth(db, static_cast<int>(r() % 100));
           plotbytes::PutHeaderWord(item, plotbytes::kRole, static_cast<std::int32_t>(r() % 4));
           plotbytes::PutHeaderWord(item, plotbytes::kGrouped, static_cast<std::int32_t>(r() % 2));
           plotbytes::PutHeaderWord(item, plotbytes::kOwnerIndex, 1 + static_cast<std::int32_t>(r() % 2));
           plotbytes::PutHeaderWord(item, plotbytes::kMark, static_cast<std::int32_t>(r() % 2));
         }
       },
       false},
      {"marks written through the stored bytes",
       [&](list_db*& db, std::mt19937& r) {
         for (int k = 0; k < 20; ++k)
           plotbytes::StoredBytes::Of(nth(db, static_cast<int>(r() % 100))).put(plotbytes::kMark, 0);
       },
       false},
      {"renumbered in place, as a plain drawing's pick does",
       [](list_db*& db, std::mt19937&) { RenumberEntities(db); }, false},
      {"one number written through the stored bytes",
       [&](list_db*& db, std::mt19937& r) {
         plotbytes::StoredBytes::Of(nth(db, static_cast<int>(r() % 100))).put(plotbytes::kNumber, 9999);
       },
       false},
      {"entities deleted in place",
       [&](list_db*& db, std::mt19937& r) {
         for (int k = 0; k < 10; ++k) vxpl_delete_entity(nth(db, static_cast<int>(r() % 100)));
       },
       false},
      {"entities added at the head",
       [&](list_db*& db, std::mt19937& r) {
         for (int k = 0; k < 15; ++k) AddRandom(db, r, 500 + k);
       },
       false},
      {"the list turned round, as the compaction does",
       [](list_db*& db, std::mt19937&) {
         list_db back = *db;
         back.head = db->nil;
         vx_tie_obj(back.head);
         while (!vx_is_null(db->head) && vx_get_obj_type(db->head) == db->pair_type)
           vx_list_db_push_pair(&back, vx_list_db_take_head(db));
         const obj_handle rest = db->head;
         db->head = back.head;
         vx_untie_obj(rest);
       },
       true},
  };
  int compared = 0, ordered = 0;
  for (const Case& c : cases) {
    // The copy picked through the boxes changes first and is picked at
    // once: the other copy's list changes would look like changes of its
    // own list that the boxes cannot follow.
    std::mt19937 r0 = rng, r1 = rng;
    rng.discard(1000);
    // Marks, groups and deletions the picks themselves leave go on into the
    // next pick, in both copies alike.
    for (int k = 0; k < 10; ++k)
      for (const Mode& m : kModes) {
        const double x = any(rng), y = any(rng);
        const xy_rect w{x, y, x + 3 * kStep, y + 2 * kStep};
        const std::string where = std::string(c.what) + ", " + m.what + " at " + std::to_string(x) + ", " +
                                  std::to_string(y);
        const bool first = k == 0 && &m == &kModes[0];
        if (first) c.change(twins[0], r0);
        const std::uint64_t builds = pickboxes::Builds();
        const Outcome viaBoxes = PickOn(twins[0], m, x, y, w, true);
        if (first) {
          EXPECT_EQ(pickboxes::Builds() - builds, c.build ? 1u : 0u) << c.what;
          // The order of the numbers, which every pick checks first, read
          // from the kept boxes and from the store.
          g_doc.EntityCount = static_cast<std::int32_t>(Items(twins[0]).size());
          const NumberOrder kept = ReadNumberOrder(twins[0]);
          const bool was = pickboxes::SetEnabled(false);
          EXPECT_EQ(kept, ReadNumberOrder(twins[0])) << c.what;
          pickboxes::SetEnabled(was);
          ordered += kept != NumberOrder::Broken;
        }
        if (first) c.change(twins[1], r1);
        const Outcome viaWalk = PickOn(twins[1], m, x, y, w, false);
        ExpectSame(viaBoxes, viaWalk, where);
        compared += viaWalk.pickFound != 0;
      }
  }
  EXPECT_GT(compared, 100);
  EXPECT_GT(ordered, 1);
  for (list_db* db : twins) vxpl_destroy_db(db);
}

// Texts that reach far beyond a few cells of their origin: tabs on the outline
// fonts' stops, whose width is the device's pixels whatever the zoom, the
// stroke font slanted up to 89 degrees, and its widest glyphs. Clicks along
// and across each text's whole run, at three zooms of real fonts, pick
// through the kept boxes exactly what the plain walk picks.
TEST_F(PickBoxTest, TextsPickAlongTheirWholeLengthAsThePlainWalkDoes) {
  ShellApp();
  StrokeFontScope font;
  struct Text {
    const char* chars;
    const char* face;
    int height, slant;
  };
  std::vector<Text> texts = {{"A\t\t\t\tB", "Arial Cyr", 2500, 0},
                             {"R1\t10k", "Times New Roman Cyr", 2500, 0},
                             {"\t\tW", "Courier New", 4000, 0},
                             {"\xC6\xD8\xD9W\xC6", "Redarazi", 6000, 0}};
  for (int slant = 0; slant <= 89; slant += 11) texts.push_back({"AB", "Redarazi", 3000, slant});
  texts.push_back({"AB", "Redarazi", 3000, 89});
  // Each text on a line of its own, 20 mm apart, starting at x 0.
  auto drawing = [&] {
    list_db* db = vxpl_create_db();
    int number = 0;
    for (const Text& t : texts) {
      auto b = FaceText(fx::Header(1, 0, 100.0, ++number), t.chars, t.face, 0.0, -20000.0 * number, t.height);
      b.as<plot_text>()->t.height = t.height;
      b.as<plot_text>()->font.lfEscapement = -10 * t.slant;
      vxpl_add_text(db, b.as<plot_text>());
    }
    return db;
  };
  list_db* twins[2] = {drawing(), drawing()};
  ViewSettings vs{};
  SetDefaultViewSettings(vs);
  int picked = 0, farOut = 0;
  for (const int microPerPixel : {100, 1000, 4000}) {
    QImage image(64, 64, QImage::Format_RGB32);
    gdi::QtDeviceContext dc(&image);
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(microPerPixel, microPerPixel);
    dc.set_viewport_ext(1, -1);
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const double y0 = -20000.0 * static_cast<double>(k + 1);
      // 250 clicks along 500 pixels of the run, on the baseline and a little
      // above it, and a few beyond its end.
      for (int i = 0; i < 250; ++i) {
        const double x = (2.0 * i - 10.0) * microPerPixel;
        const double y = y0 + (i % 3) * 0.4 * texts[k].height;
        Outcome o[2];
        for (int twin = 0; twin < 2; ++twin) {
          ResetEditorState();
          const bool was = SetPickBoxTest(twin == 0);
          const double point[2] = {x, y};
          PickTransformDb(twins[twin], dc, &vs, point, pickengine::kPick, 0.0, 1.0);
          SetPickBoxTest(was);
          o[twin].pickFound = g_ed.PickFound;
          o[twin].entities = fx::Walk(twins[twin]);
          // The mark the pick left goes again, in both.
          for (obj_handle item : Items(twins[twin])) plotbytes::PutHeaderWord(item, plotbytes::kMark, 1);
        }
        ASSERT_EQ(o[0].pickFound, o[1].pickFound)
            << texts[k].chars << " (" << texts[k].face << ", slant " << texts[k].slant << ") at " << microPerPixel
            << " um a pixel, click " << i;
        ASSERT_EQ(o[0].entities, o[1].entities);
        picked += o[1].pickFound != 0;
        farOut += o[1].pickFound != 0 && i * 2 > 144;
      }
    }
  }
  // The walk picks texts, and far along their runs.
  EXPECT_GT(picked, 500);
  EXPECT_GT(farOut, 100);
  for (list_db* db : twins) vxpl_destroy_db(db);
}

} // namespace
