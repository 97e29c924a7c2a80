// A small model as the editor holds it after placing three elements and
// drawing two nets, for tests of the edits that keep the model's work files
// in step with the drawing.
//
// Element k (1..3) is six entities numbered 6(k-1)+1 .. 6k, head first:
// its body (a closed polyline, role 1, the rectangle from (20000k, 1000)
// to (20000k + 12000, 4000)) and five contacts (segments, role 2)
// with pins 1..5, all grouped, owner k, owner_index k + 1. A contact's first
// end, its contact point, is (20000k + 2000pin, 10000).
// Net A (index record 2, net-list record 2) runs 1.5 -> 2.5 -> 3.5: pieces
// 19 and 20. Net B (index record 4, net-list records 3 and 4) has twelve
// pins (1,1) (2,1) (3,1) (1,2) (2,2) (3,2) ... (3,4): pieces 21..31.
// Pieces are two-point polylines of role 6, pen 3, grouped, owner = index
// record, owner_index = first net-list record, ref1..ref4 element and pin of
// their ends. EntityCount is 31.
//
// Serv\Zapis.ink, Serv\Prizn.dat and Serv\Prizn1.dat are written here; the
// net files and Veskd8.dat by Pilmar, the system's own net-file writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "companions/pilmar/pilmar.h"
#include "editor/document/ElementRecords.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "editor/edit/PickEngine.h"
#include "editor/render/ViewSettings.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/recording_device_context.h"
#include "platform/sys/sys.h"
#include "tests/support/test_folder.h"

namespace modelfx {

inline constexpr int kElements = 3;
inline constexpr int kPins = 5;
inline constexpr int kPerElement = kPins + 1;
inline constexpr int kEntityCount = 31;
inline constexpr int kNetA = 2, kNetB = 4;          // index records
inline constexpr int kNetAList = 2, kNetBList = 3;  // first net-list records

struct Pin {
  int element, pin;
};

inline const std::vector<Pin>& NetAPins() {
  static const std::vector<Pin> pins = {{1, 5}, {2, 5}, {3, 5}};
  return pins;
}
inline const std::vector<Pin>& NetBPins() {
  static const std::vector<Pin> pins = [] {
    std::vector<Pin> p;
    for (int pin = 1; pin <= 4; ++pin)
      for (int e = 1; e <= kElements; ++e) p.push_back({e, pin});
    return p;
  }();
  return pins;
}

inline cpoint ContactPoint(int element, int pin) { return {20000.0 * element + 2000.0 * pin, 10000.0}; }
inline cpoint ElementPoint(int element) { return {20000.0 * element, 10000.0}; }

inline std::string ElementPath(int element) { return "/lib/Chip" + std::to_string(element) + ".b"; }

// One entity of the list from the head: header and, for polylines and
// segments, the points.
struct Live {
  std::uint8_t kind;
  entity_header h;
  std::vector<cpoint> points;
};

inline std::vector<Live> LiveEntities(const list_db* db) {
  std::vector<Live> out;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    Live l{vxpl_entity_kind(item), vxpl_get<entity_header>(item), {}};
    std::vector<double> buf((vx_get_boxed_obj_size(item) + 7) / 8 + 1);
    vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
    if (l.kind == VXPL_POLYLINE) {
      const auto* pl = &reinterpret_cast<const plot_polyline*>(buf.data())->pl;
      l.points.assign(pl->p, pl->p + pl->n);
    } else if (l.kind == VXPL_SEGMENT) {
      const auto* s = &reinterpret_cast<const plot_segment*>(buf.data())->s;
      l.points = {s->p1, s->p2};
    }
    out.push_back(std::move(l));
  }
  return out;
}

// The main view as the engine gets it, on the recording context: 100
// micrometres per pixel, y up, so the pick aperture is about ±400
// micrometres; plotter pens.
struct EngineView {
  gdi::RecordingDeviceContext dc;
  ViewSettings vs{};
  EngineView() {
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(100, 100);
    dc.set_viewport_ext(1, -1);
    vs.PlotterMode = 1;
  }
  // One call of the engine at (x, y), angle 0, scale 1.
  void call(list_db*& db, double x, double y, int mode) {
    const double p[2] = {x, y};
    PickTransformDb(db, dc, &vs, p, mode, 0.0, 1.0);
  }
};

// Edit > Delete as the paint runs it: the click at (x, y) picks, then the
// answer is applied (DeleteState 4 yes, 3 no).
inline void DeleteAt(list_db*& db, double x, double y, int answer) {
  EngineView v;
  g_ed.DeleteState = 2;
  g_ed.PickFound = 0;
  v.call(db, x, y, pickengine::kPick);
  ASSERT_NE(g_ed.PickFound, 0);
  g_ed.DeleteState = answer;
  v.call(db, 0, 0, pickengine::kApply);
}

class ModelFixture {
public:
  // Builds the model in a fresh temporary folder (made current) and opens it
  // as the document: MODEL regime, model files in use, the working drawing
  // Model/Untitl.i, the start folder Start/.
  // With `freeAt` not 0 a plain segment (role 0, not grouped) from
  // (0, 20000) to (10000, 20000) takes object number freeAt, and every
  // object from there on, in the drawing and the files, one more.
  explicit ModelFixture(int freeAt = 0) : freeAt_(freeAt) {
    root_ = folder_.path();
    EXPECT_TRUE(psys::create_dir(path("Model")));
    EXPECT_TRUE(psys::create_dir(path("Model/Serv")));
    EXPECT_TRUE(psys::create_dir(path("Start")));
    g_doc.ModelFolder = path("Model");
    g_doc.StartFolder = path("Start") + "/";
    g_doc.DrawingPath = path("Model/Untitl.i");
    g_doc.ModelRegime = 1;
    g_doc.ModelFilesActive = 1;
    writeElementFiles();
    writeNets();
    buildDrawing();
    psys::set_current_dir(root_);
  }
  ~ModelFixture() {
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
  ModelFixture(const ModelFixture&) = delete;
  ModelFixture& operator=(const ModelFixture&) = delete;

  std::string path(const std::string& rel) const { return psys::join_path(root_, rel); }
  std::string read(const std::string& rel) const {
    std::string s;
    psys::read_file(path(rel), s);
    return s;
  }
  // The model's work files by name relative to the model folder.
  std::string file(const std::string& rel) const { return read("Model/" + rel); }

  // The Serv files and the task as they stand, to compare after an edit.
  struct Files {
    std::string zapis, prizn, nvesk, shcepn, task;
    bool operator==(const Files&) const = default;
  };
  Files files() const {
    return {file("Serv/Zapis.ink"), file("Serv/Prizn.dat"), file("Serv/Nvesk.ink"), file("Serv/Shcepn.g"),
            file("Veskd8.dat")};
  }

  // The drawing is the document's: an edit that rebuilds the database
  // replaces g_doc.PlotDb, and the fixture frees whatever stands there.
  list_db* db() const { return g_doc.PlotDb; }

private:
  void writeElementFiles() {
    std::string zapis = FormatZapisHeader(kElements + 1);
    std::string prizn;
    for (int k = 1; k <= kElements; ++k) {
      zapis += FormatZapisRecord({before(kPerElement * (k - 1)), object(kPerElement * k), kElementRecordClass});
      const cpoint p = ElementPoint(k);
      prizn += *FormatElementListPath(ElementPath(k)) +
               FormatElementListTail(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y),
                                     static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y),
                                     "D" + std::to_string(k));
    }
    EXPECT_TRUE(psys::write_file(path("Model/Serv/Zapis.ink"), zapis));
    EXPECT_TRUE(psys::write_file(path("Model/Serv/Prizn.dat"), prizn));
    EXPECT_TRUE(psys::write_file(path("Model/Serv/Prizn1.dat"), "S"));
  }

  // One Pilmar cycle per net, as Connection > Creating runs it.
  // An object number, and the number of the object before one, with the
  // free segment in place.
  int object(int n) const { return freeAt_ != 0 && n >= freeAt_ ? n + 1 : n; }
  int before(int n) const { return object(n + 1) - 1; }

  static void writeNet(const std::vector<Pin>& pins, int first, int last) {
    float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
    ASSERT_EQ(pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params), 0);
    std::vector<std::int32_t> pairs;
    std::vector<float> coords;
    for (const Pin& p : pins) {
      pairs.insert(pairs.end(), {p.element, p.pin});
      const cpoint c = ContactPoint(p.element, p.pin);
      coords.insert(coords.end(), {static_cast<float>(c.x * 0.001), static_cast<float>(c.y * 0.001)});
    }
    const std::int16_t rec = pilmar_IKZC;
    const auto n = static_cast<std::int32_t>(pairs.size());
    ASSERT_GT(pilmar_zpcepn(pairs.data(), n, rec), 0);
    ASSERT_GT(pilmar_zpkoor(coords.data(), static_cast<std::int32_t>(coords.size()), pilmar_IKZNZ), 0);
    ASSERT_EQ(pilmar_crtnt(pairs.data(), n, static_cast<std::int16_t>(first), static_cast<std::int16_t>(last), rec),
              0);
    ASSERT_EQ(pilmar_zakrfile(static_cast<std::int32_t>(pins.size())), 0);
  }

  void writeNets() {
    ASSERT_TRUE(psys::set_current_dir(path("Model")));
    writeNet(NetAPins(), before(18), object(20));
    writeNet(NetBPins(), before(20), object(31));
  }

  void buildDrawing() {
    // Entities in number order; added in reverse so that number 1 heads the
    // list, as a committed drawing has it.
    std::vector<std::vector<double>> records;
    std::vector<std::uint8_t> kinds;
    int number = 0;
    auto header = [&](int role, int owner, int ownerIndex) {
      if (freeAt_ != 0 && number + 1 == freeAt_) {
        plot_segment s{};
        s.h.width = 200.0;
        s.h.mark = 1;
        s.h.number = ++number;
        s.s = {{0.0, 20000.0}, {10000.0, 20000.0}};
        std::vector<double> b((sizeof s + 7) / 8, 0.0);
        std::memcpy(b.data(), &s, sizeof s);
        records.push_back(std::move(b));
        kinds.push_back(VXPL_SEGMENT);
      }
      entity_header h{};
      h.pen = role == 6 ? 3 : 0;
      h.width = role == 6 ? 0.0 : 200.0;
      h.mark = 1;
      h.grouped = 1;
      h.role = role;
      h.owner = owner;
      h.owner_index = ownerIndex;
      h.number = ++number;
      return h;
    };
    auto polyline = [&](entity_header h, std::vector<cpoint> pts, bool closed) {
      std::vector<double> b((vxpl_polyline_entity_size(static_cast<std::uint32_t>(pts.size())) + 7) / 8, 0.0);
      auto* e = reinterpret_cast<plot_polyline*>(b.data());
      e->h = h;
      e->pl.closed = closed ? 1 : 0;
      e->pl.n = static_cast<std::uint32_t>(pts.size());
      for (size_t i = 0; i < pts.size(); ++i) e->pl.p[i] = pts[i];
      records.push_back(std::move(b));
      kinds.push_back(VXPL_POLYLINE);
    };
    for (int k = 1; k <= kElements; ++k) {
      const cpoint o = ElementPoint(k);
      polyline(header(1, k, k + 1),
               {{o.x, o.y - 9000}, {o.x + 12000, o.y - 9000}, {o.x + 12000, o.y - 6000}, {o.x, o.y - 6000}}, true);
      for (int pin = 1; pin <= kPins; ++pin) {
        entity_header h = header(2, k, k + 1);
        h.ref1 = pin;
        const cpoint c = ContactPoint(k, pin);
        plot_segment s{};
        s.h = h;
        s.s = {c, {c.x, c.y - 1000}};
        std::vector<double> b((sizeof s + 7) / 8, 0.0);
        std::memcpy(b.data(), &s, sizeof s);
        records.push_back(std::move(b));
        kinds.push_back(VXPL_SEGMENT);
      }
    }
    auto pieces = [&](const std::vector<Pin>& pins, int net, int list) {
      for (size_t i = 0; i + 1 < pins.size(); ++i) {
        entity_header h = header(6, net, list);
        h.ref1 = pins[i].element;
        h.ref2 = pins[i].pin;
        h.ref3 = pins[i + 1].element;
        h.ref4 = pins[i + 1].pin;
        polyline(h, {ContactPoint(pins[i].element, pins[i].pin), ContactPoint(pins[i + 1].element, pins[i + 1].pin)},
                 false);
      }
    };
    pieces(NetAPins(), kNetA, kNetAList);
    pieces(NetBPins(), kNetB, kNetBList);
    EXPECT_EQ(number, kEntityCount + (freeAt_ != 0 ? 1 : 0));
    list_db* db = vxpl_create_db();
    for (size_t i = records.size(); i-- > 0;) {
      if (kinds[i] == VXPL_SEGMENT)
        vxpl_add_segment(db, reinterpret_cast<const plot_segment*>(records[i].data()));
      else
        vxpl_add_polyline(db, reinterpret_cast<const plot_polyline*>(records[i].data()));
    }
    g_doc.EntityCount = number;
    g_doc.PlotDb = db;
  }

  int freeAt_ = 0;
  TestFolder folder_{"model"};
  std::string root_;
};

} // namespace modelfx
