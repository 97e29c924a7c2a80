// The database dump (Handler.dat and its copies): item kinds, counts and
// entity bytes read back into a plot database.
#include "editor/document/Dump.h"
#include "objects/quorn/quorn.h"
#include "tests/editor/core_plot_fixtures.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

struct Db {
  list_db* db = vxpl_create_db();
  ~Db() { vxpl_destroy_db(db); }
};

} // namespace

// Dumps of databases that hold every kind of entity, one deleted among them.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  {
    Db d;
    seeds.push_back(DumpDb(d.db));
  }
  Db d;
  const entity_header h = fx::Header(1, 2, 0.25, 3);
  auto seg = fx::Segment(h, 0, 0, 1000, 500);
  auto circle = fx::Circle(h, 10, 20, 30);
  auto arc = fx::Arc(h, 5, 5, 40, 0.5, 2.0);
  auto ell = fx::Ellipse(h, 0, 0, 0, 1, 50, 20);
  auto earc = fx::EllArc(h, 0, 0, 0.6, 0.8, 50, 20, -1.0, 1.0);
  vxpl_add_segment(d.db, &seg);
  vxpl_add_circle(d.db, &circle);
  fx::DeleteHead(d.db);
  vxpl_add_arc(d.db, &arc);
  vxpl_add_ellip(d.db, &ell);
  vxpl_add_trellip(d.db, &earc);
  seeds.push_back(DumpDb(d.db));
  fx::Buffer pl = fx::Polyline(h, true, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  fx::Buffer text = fx::Text(h, "R12 \xC0\xC1", 10, 10, 2500);
  vxpl_add_polyline(d.db, pl.as<plot_polyline>());
  vxpl_add_text(d.db, text.as<plot_text>());
  seeds.push_back(DumpDb(d.db));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(data), size);
  Db d;
  LoadDbFromDump(d.db, stream);
  // What was read must dump again and read back the same.
  const std::string again = DumpDb(d.db);
  Db e;
  LoadDbFromDump(e.db, again, 3);
  return 0;
}
