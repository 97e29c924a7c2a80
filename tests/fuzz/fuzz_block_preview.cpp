// The component viewer's preview: a drawing and its .ppb companion drawn
// straight from the files, whatever they hold.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "editor/document/DrawingWriter.h"
#include "editor/render/BlockPreview.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/recording_device_context.h"
#include "platform/sys/sys.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// The position in this list is the index that Pack and Unpack use, so 0 is the drawing and 1 its
// companion in the seeds as well as in the target. Swapping the names would change the meaning of
// inputs already saved.
const std::vector<std::string> kNames = {"p.b", "p.ppb"};

// The companions are bound and the stroke font loaded, as in the editor, so
// texts in the stroke face are drawn too.
void enter() { fuzz::EnterEditor(); }

// Fields not set here stay zero. An entity that is to be a contact gets its role and ref1 from the
// caller afterwards.
entity_header header(int pen, int lineType, double width) {
  entity_header h{};
  h.pen = pen;
  h.line_type = lineType;
  h.width = width;
  h.mark = 1;
  return h;
}

} // namespace

// Blocs written by the editor's writer: every kind, a dashed line, a text
// in its companion, a contact, and a polyline longer than one record.
std::vector<std::string> FuzzSeeds() {
  enter();
  std::vector<std::string> seeds;
  for (int variant = 0; variant < 2; ++variant) {
    fuzz::PutFiles({}, kNames);
    list_db* db = vxpl_create_db();
    plot_segment s{header(2, 3, 300.0), {{0, 0}, {10000, 5000}}};
    vxpl_add_segment(db, &s);
    plot_circle c{header(1, 0, 0.0), 1.0, {{5000, 5000}, 2000}};
    vxpl_add_circle(db, &c);
    plot_arc a{header(4, 0, 0.0), 1.0, {{0, 0}, 3000, 0.5, 2.5}};
    vxpl_add_arc(db, &a);
    plot_ellip e{header(3, 0, 0.0), {{4000, 4000}, {0.6, 0.8}, 3000, 1000}};
    vxpl_add_ellip(db, &e);
    entity_header contact = header(5, 0, 0.0);
    contact.role = 2;
    contact.ref1 = 1;
    plot_segment dot{contact, {{7000, 1000}, {7000, 1000}}};
    vxpl_add_segment(db, &dot);
    // Variant 0 gives a closed polyline of 4 points, (0,0), (100,300), (200,600), (300,0); variant
    // 1 an open one of 600, the case that needs more than one record.
    const std::uint32_t n = variant == 0 ? 4 : 600;
    // The entity ends in a point array of variable length, so its size is asked from the library
    // and rounded up to whole doubles, which also aligns the buffer: 100 bytes would take 107 / 8
    // = 13 doubles.
    std::vector<double> pl((vxpl_polyline_entity_size(n) + 7) / 8, 0.0);
    auto* p = reinterpret_cast<plot_polyline*>(pl.data());
    p->h = header(6, 0, 0.0);
    p->pl.closed = variant == 0;
    p->pl.n = n;
    for (std::uint32_t i = 0; i < n; ++i) p->pl.p[i] = {100.0 * i, 300.0 * (i % 3)};
    vxpl_add_polyline(db, p);
    std::vector<double> tx((vxpl_text_entity_size(2) + 7) / 8 + 1, 0.0);
    auto* t = reinterpret_cast<plot_text*>(tx.data());
    t->h = header(7, 0, 0.0);
    t->font.lfHeight = 2500;
    std::strcpy(t->font.lfFaceName, "Arial Cyr");
    t->t.origin = {1000, 8000};
    t->t.dir = {0.0, 1.0};
    t->t.height = 2500;
    t->t.len = 2;
    std::memcpy(t->t.str, "R1", 2);
    vxpl_add_text(db, t);
    std::vector<double> tx2((vxpl_text_entity_size(9) + 7) / 8 + 1, 0.0);
    auto* t2 = reinterpret_cast<plot_text*>(tx2.data());
    t2->h = header(2, 0, 0.0);
    t2->font.lfHeight = 3000;
    std::strcpy(t2->font.lfFaceName, "Redarazi");
    t2->t.origin = {3000, 2000};
    t2->t.dir = {1.0, 0.0};
    t2->t.height = 3000;
    t2->t.len = 9;
    // The nine characters go in without a terminator; t.len tells how many there are, and the
    // buffer was sized for that count.
    std::memcpy(reinterpret_cast<char*>(&t2->t) + offsetof(text, str), "DD12.VT34", 9);
    vxpl_add_text(db, t2);
    // The writer takes its target from g_doc.DrawingPath, while ReadAll below uses the bare names.
    // Both meet in the same file because enter() made the working folder current.
    g_doc.DrawingPath = fuzz::WorkDir() + "/p.b";
    if (WriteDrawingFile(db, 0))
      seeds.push_back(fuzz::Pack({{0, fuzz::ReadAll(kNames[0])}, {1, fuzz::ReadAll(kNames[1])}}));
    vxpl_destroy_db(db);
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter();
  fuzz::PutFiles(fuzz::Unpack(data, size, kNames), kNames);
  std::FILE* file = psys::open_file(kNames[0], "rb");
  std::FILE* companion = psys::open_file(kNames[1], "rb");
  gdi::RecordingDeviceContext dc({393, 393});
  dc.set_graphics_mode(gdi::GraphicsMode::Advanced);
  dc.set_map_mode(gdi::MapMode::LoMetric);
  // Either handle may be null here when its file could not be opened, and the preview is called
  // all the same. LoMetric counts tenths of a millimetre with y upwards, hence the negative -529.
  DrawBlockFilePreview(file, companion, 397, -529, dc);
  if (file) std::fclose(file);
  if (companion) std::fclose(companion);
  return 0;
}
