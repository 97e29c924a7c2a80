// Contacts and connections on 100,000 entities with 1,000 nets of three
// pins: a contact pick (the contact walked last) and a Del connection (the
// drawing, the net files and the routing task) against one walk that only
// reads every entity's header (goal 3x each).
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/best_of.h"
#include "bench/common/mixed_entities.h"
#include "companions/pilmar/pilmar.h"
#include "editor/document/NetConnections.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/RouteTask.h"
#include "editor/render/PaintCycle.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

namespace {

constexpr int kEntities = 100000;
constexpr int kNets = 1000;
// Net k takes five consecutive numbers: 5k + 1 to 5k + 3 for its contacts, 5k + 4 and 5k + 5 for
// its segments. Net 2 has 11 to 13, then 14 and 15. Fill and WriteNets both count on this layout.
constexpr int kPerNet = 5; // three contacts, two segments
constexpr ClientGeometry kScreen{1920, 1080, 36, 20, 16, 20};

// World units, 1000 to the millimetre. Net 999 lies at x = 409610 and the pins at y = 20000,
// 120000 and 220000, so every contact falls within the A3 sheet.
cpoint ContactAt(int net, int pin) { return cpoint{20000.0 + 390.0 * net, 20000.0 + 100000.0 * pin}; }

// The nets take the numbers 1..5000, so their ranges fit the index's 16-bit
// words; the mixed drawing follows and is walked first.
void Fill(list_db* db) {
  // Doubles keep the buffer 8-aligned for the plot_polyline laid over it; one buffer serves all
  // the segments.
  std::vector<double> poly((vxpl_polyline_entity_size(2) + 7) / 8 + 1);
  for (int k = 0; k < kNets; ++k) {
    const int base = kPerNet * k;
    for (int pin = 0; pin < 3; ++pin) {
      entity_header h{};
      h.pen = 4;
      h.width = 1016.0;
      h.mark = 1;
      h.role = kRoleContact;
      // The pair (owner, ref1) identifies a contact and must equal the pair WriteNets puts in
      // `pins`. Net 2 has owners 7, 8 and 9, each with ref1 = 1.
      h.owner = 3 * k + pin + 1;
      h.ref1 = 1;
      h.number = base + pin + 1;
      const cpoint c = ContactAt(k, pin);
      // Both ends are the same point, so a contact is a segment of zero length.
      plot_segment s{h, {c, c}};
      vxpl_add_segment(db, &s);
    }
    for (int m = 0; m < 2; ++m) {
      auto* p = reinterpret_cast<plot_polyline*>(poly.data());
      p->h = entity_header{};
      p->h.pen = 3;
      p->h.mark = p->h.grouped = 1;
      p->h.role = kRoleConnection;
      // Even numbers from 2 up to 2000; main passes these values to DeleteConnection as the net to
      // delete.
      p->h.owner = 2 * k + 2;
      p->h.owner_index = k + 2;
      p->h.number = base + 4 + m;
      // ref1/ref2 and ref3/ref4 are the contact pairs at the two ends. In net 0 the segments join
      // owners 1 and 2, then 2 and 3, so the middle contact is shared.
      p->h.ref1 = 3 * k + m + 1;
      p->h.ref2 = 1;
      p->h.ref3 = 3 * k + m + 2;
      p->h.ref4 = 1;
      p->pl.closed = 0;
      p->pl.n = 2;
      p->pl.p[0] = ContactAt(k, m);
      p->pl.p[1] = ContactAt(k, m + 1);
      vxpl_add_polyline(db, p);
    }
  }
  benchmix::MixBuffers mixed;
  // Starting at i = 5000 gives the first mixed entity the number 5001, which continues the nets'
  // numbers without a clash and brings the total to kEntities.
  for (int i = kNets * kPerNet; i < kEntities; ++i) benchmix::AddMixedEntity(db, i, mixed);
}

bool WriteNets() {
  float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
  for (int k = 0; k < kNets; ++k) {
    // The paths are relative, so main makes Model/Serv and changes to Model before calling this.
    if (pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params) != 0) return false;
    const std::int32_t e = 3 * k;
    const std::int32_t pins[6] = {e + 1, 1, e + 2, 1, e + 3, 1};
    float coords[6];
    for (int pin = 0; pin < 3; ++pin) {
      // World units become millimetres: pin 1 of net 0 is written as (20, 120).
      coords[2 * pin] = float(ContactAt(k, pin).x * 0.001);
      coords[2 * pin + 1] = float(ContactAt(k, pin).y * 0.001);
    }
    const std::int16_t rec = pilmar_IKZC;
    // `first` is one below the net's first segment number and first + 2 is its last: net 0 passes
    // 3 and 5 for segments 4 and 5. The largest value, 5000, fits 16 bits.
    const auto first = static_cast<std::int16_t>(kPerNet * k + 3);
    if (pilmar_zpcepn(pins, 6, rec) < 0 || pilmar_zpkoor(coords, 6, pilmar_IKZNZ) < 0 ||
        pilmar_crtnt(pins, 6, first, static_cast<std::int16_t>(first + 2), rec) != 0 || pilmar_zakrfile(3) != 0)
      return false;
  }
  return true;
}

// The baseline: every entity's header read once.
int PlainWalk(list_db* db) {
  int contacts = 0;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    entity_header h{};
    vxpl_read_entity(item, &h, sizeof h);
    contacts += h.role == kRoleContact;
  }
  return contacts;
}

} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // A string_view need not end in a null, so the length is passed along with the pointer.
  SetCoreMessageHandler([](std::string_view t) { std::fprintf(stderr, "%.*s\n", int(t.size()), t.data()); });
  std::string message;
  if (!BindCompanionLibraries(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  char tmpl[] = "/tmp/orv_connections_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const std::string dir = tmpl;
  psys::create_dir(dir + "/Model");
  psys::create_dir(dir + "/Model/Serv");
  g_doc.StartFolder = dir + "/";
  g_doc.ModelFolder = dir + "/Model";
  g_doc.DrawingPath = dir + "/Model/Untitl.i";
  g_doc.ModelRegime = 1;
  psys::set_current_dir(dir + "/Model");
  if (!WriteNets()) {
    std::fprintf(stderr, "the nets could not be written\n");
    return 2;
  }
  benchmix::SheetView();
  list_db* db = vxpl_create_db();
  Fill(db);
  g_doc.EntityCount = kEntities;
  QImage image(1920, 1080, QImage::Format_RGB32);
  gdi::QtDeviceContext dc(&image);
  ApplyViewMapping(dc, kScreen);

  int contacts = 0;
  const double walk = benchmix::BestOf(5, [&] { contacts = PlainWalk(db); });

  // The first net's first contact is walked last.
  const cpoint target = ContactAt(0, 0);
  const std::int32_t at[2] = {std::int32_t(target.x), std::int32_t(target.y)};
  int picked = 0;
  const double pick = benchmix::BestOf(5, [&] {
    // These counts are reset so that each of the five runs starts from the same state and picks
    // the same contact.
    g_ed.PointCount = 1;
    g_ed.ContactPinCount = g_ed.ContactCoordCount = 0;
    picked += PickConnectionContact(db, dc, at);
  });

  // A different net each run, from the last one down.
  int net = 2 * kNets;
  int deleted = 0;
  const double del = benchmix::BestOf(5, [&] {
    deleted += DeleteConnection(db, dc, net);
    net -= 2;
  });
  // Its parts that rewrite files: the routing task, from segments gathered
  // beforehand as the deletion's own walk gathers them, and the net-file edit.
  double task = 1e300;
  for (int r = 0; r < 3; ++r) {
    RouteTaskSegments segments;
    plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
      const std::uint32_t size = vx_get_boxed_obj_size(item);
      segments.Offer(kind, vx_get_obj_data_ptr(item), size);
    });
    // BestOf(1) puts only the rewrite on the clock, leaving out the gathering above it; the outer
    // loop keeps the best of three.
    task = std::min(task, benchmix::BestOf(1, [&] { WriteRouteTask(db, segments); }));
  }
  std::int32_t first = 0, last = 0;
  const double files = benchmix::BestOf(3, [&] {
    // `net` carries on from 1990, so these runs work on nets that the timed deletions have not
    // touched.
    RemoveConnectionFromNets(net, &first, &last);
    net -= 2;
  });
  vxpl_destroy_db(db);
  (void)std::system(("rm -rf '" + dir + "'").c_str());

  const double r1 = pick / walk, r2 = del / walk;
  std::printf("plain walk, %d entities (%d contacts): %.2f ms\n", kEntities, contacts, walk);
  std::printf("contact pick (%d of 5 found): %.2f ms; ratio %.2f (goal 3.0) %s\n", picked, pick, r1,
              r1 <= 3.0 ? "ok" : "OVER");
  std::printf("Del connection (%d of 5 deleted), %d nets: %.2f ms; ratio %.2f (goal 3.0) %s\n", deleted, kNets, del,
              r2, r2 <= 3.0 ? "ok" : "OVER");
  std::printf("  of which the routing task rebuilt: %.2f ms, the net in the net files emptied: %.2f ms\n", task, files);
  // Exit code 1 means a goal was missed, while 2 means the setup failed before anything was
  // measured.
  return (r1 <= 3.0 && r2 <= 3.0) ? 0 : 1;
}
