// Renders a sample drawing through the paint cycle into a PNG: segments in
// the seven line types and eight pens, a contact, a designator and a marker,
// open and filled polylines, a marked polyline, circles, arcs, ellipses and
// elliptic arcs with the snap markers of the "middle" snap, outline-font and
// stroke texts, on the 5 mm grid, with a small tracing picture on top.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/exchange/Rbmp.h"
#include "editor/render/PaintCycle.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

namespace {

// Value initialisation zeroes the fields not named here. Roles 2 and 3 also get ref1 = 1, so the
// contact and the designator below carry a reference while the marker with role 7 has 0.
entity_header Header(int pen, int lineType = 0, double width = 400, int role = 0) {
  entity_header h{};
  h.pen = pen;
  h.line_type = lineType;
  h.width = width;
  h.mark = 1;
  h.role = role;
  h.ref1 = role == 2 || role == 3 ? 1 : 0;
  return h;
}

void AddPolyline(list_db* db, entity_header h, bool closed, std::vector<cpoint> pts) {
  // The byte size is rounded up to whole doubles plus one spare: 100 bytes give 13 + 1 doubles, or
  // 112 bytes. Using doubles aligns the coordinates, and the zero fill clears what is not set.
  std::vector<double> store((vxpl_polyline_entity_size(std::uint32_t(pts.size())) + 7) / 8 + 1);
  auto* p = reinterpret_cast<plot_polyline*>(store.data());
  p->h = h;
  p->pl.closed = closed ? 1 : 0;
  p->pl.n = std::uint32_t(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) p->pl.p[i] = pts[i];
  vxpl_add_polyline(db, p);
}

// One height sets both the font and the text record, so the two agree. The face name is what
// separates the outline text from the stroke text in main().
void AddText(list_db* db, entity_header h, const char* s, const char* face, double x, double y, int height) {
  const std::uint32_t len = std::uint32_t(std::strlen(s));
  std::vector<double> store((vxpl_text_entity_size(len) + 7) / 8 + 1);
  auto* e = reinterpret_cast<plot_text*>(store.data());
  e->h = h;
  e->font.lfHeight = height;
  gdi::set_face_name(e->font, face);
  e->t.origin = {x, y};
  e->t.dir = {0.0, 1.0};
  e->t.height = height;
  // The length leaves out the terminating zero, and the same count of bytes is copied, so readers
  // must go by len and not look for an end character.
  e->t.len = len;
  std::memcpy(e->t.str, s, len);
  vxpl_add_text(db, e);
}


} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const std::string out = argc > 1 ? argv[1] : "render-sample.png";
  std::string message;
  BindCompanionLibraries(message);
  // The stroke font lies beside the program in the start folder.
  const std::string here = psys::current_dir();
  // argv[0] is resolved while the caller's folder is still current. That folder is restored right
  // after the font loads, since a relative output name must be taken from it at the end.
  psys::set_current_dir(psys::folder_of(psys::resolve_path(argv[0])));
  // The entry is empty when the companion was not bound, so it is tested before the call and the
  // rendering goes on without it.
  if (g_companions.alf) g_companions.alf();
  psys::set_current_dir(here);

  SetDefaultViewSettings(MainViewSettings);
  // The sheet is A3 lying down, 420 by 297 mm, while the entities below are in micrometres.
  const std::int32_t sheet[4] = {0, 0, 420, 297};
  for (int i = 0; i < 4; ++i) SheetFormat[i] = sheet[i];
  // Takes its rectangle from the default settings, so it must follow SetDefaultViewSettings.
  RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);

  list_db* db = vxpl_create_db();
  for (int lt = 0; lt <= 6; ++lt) {
    plot_segment s{Header(lt % 8, lt, 500), {{20000, 270000 - lt * 12000.0}, {150000, 270000 - lt * 12000.0}}};
    vxpl_add_segment(db, &s);
  }
  for (int pen = 0; pen < 8; ++pen) {
    plot_segment s{Header(pen, 0, 1500), {{170000 + pen * 8000.0, 190000}, {170000 + pen * 8000.0, 270000}}};
    vxpl_add_segment(db, &s);
  }
  plot_segment contact{Header(4, 0, 100, 2), {{250000, 260000}, {300000, 260000}}};
  vxpl_add_segment(db, &contact);
  plot_segment designator{Header(2, 0, 100, 3), {{250000, 245000}, {300000, 245000}}};
  vxpl_add_segment(db, &designator);
  plot_segment marker{Header(1, 0, 100, 7), {{250000, 230000}, {300000, 230000}}};
  vxpl_add_segment(db, &marker);
  AddPolyline(db, Header(1, 2, 600), false, {{20000, 150000}, {50000, 180000}, {80000, 150000}, {110000, 180000}});
  AddPolyline(db, Header(2), true, {{130000, 150000}, {170000, 150000}, {170000, 180000}, {130000, 180000}});
  entity_header marked = Header(3);
  // Header() gives mark 1, so the 0 set here is what makes this polyline the marked one.
  marked.mark = 0;
  AddPolyline(db, marked, true, {{190000, 150000}, {230000, 150000}, {210000, 185000}});
  plot_circle c{Header(5, 0, 700), 1.0, {{50000, 90000}, 25000}};
  vxpl_add_circle(db, &c);
  // Angles are in radians: 0.3 to 2.6 is about 17 to 149 degrees.
  plot_arc a{Header(4, 3, 700), 1.0, {{120000, 90000}, 25000, 0.3, 2.6}};
  vxpl_add_arc(db, &a);
  // The axis is given as a unit vector: 0.5 squared plus 0.8660254 squared is 1. Another length
  // would not describe a plain rotation.
  plot_ellip e{Header(1, 0, 700), {{200000, 90000}, {0.5, 0.8660254}, 30000, 15000}};
  vxpl_add_ellip(db, &e);
  plot_trellip ea{Header(6, 1, 700), {{{290000, 90000}, {0.0, 1.0}, 30000, 18000}, 0.0, 4.0}};
  vxpl_add_trellip(db, &ea);
  AddText(db, Header(12), "Outline text", "Arial Cyr", 250000, 180000, 8000);
  AddText(db, Header(4), "STROKE 123", "Redarazi", 250000, 160000, 8000);

  g_doc.DocumentKind = kDocDrawing;
  g_doc.PlotDb = db;
  g_ed.GridVisible = 1;
  g_ed.GridStep = 5.0;
  g_ed.SnapMode = 3;
  g_ed.EditStep = 1; // keeps the marked polyline olive
  g_ed.PickFound = 1;

  // A small tracing picture: a colour ramp.
  const int w = 64, h = 32;
  std::string bits;
  // Rows go from the bottom up, as a BMP with positive height expects, and pixels in the order
  // blue, green, red. A row is 64 * 3 = 192 bytes, a multiple of 4, so no padding is written; a
  // width that breaks this would need it.
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) bits += {char(x * 4), char(y * 8), char(255 - x * 4)};
  // Writes the low byte first whatever the host's byte order. The braces build the string from
  // four characters, so zero bytes are kept: 54 becomes 54, 0, 0, 0.
  auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // The headers take 14 + 40 = 54 bytes, which is also the offset of the pixels. With 64 * 32 * 3
  // = 6144 pixel bytes the file size field is 6198.
  const std::string file = "BM" + le32(std::uint32_t(54 + bits.size())) + le32(0) + le32(54) + le32(40) + le32(w) +
                           le32(h) + std::string{1, 0, 24, 0} + std::string(24, '\0') + bits;
  const std::string bmp = "/tmp/render_sample_trace.bmp";
  psys::write_file(bmp, file);
  // The flag is raised only after a successful load; otherwise the sheet is painted without the
  // picture.
  if (BackgroundBitmap.LoadFile(bmp.c_str())) g_ed.TracingImageLoaded = 1;
  psys::delete_file(bmp);

  QImage image(1280, 800, QImage::Format_RGB32);
  image.fill(Qt::white);
  gdi::QtDeviceContext dc(&image);
  NullPaintHost host;
  // The first two numbers repeat the image size and must change together with it.
  RunPaintCycle(dc, ClientGeometry{1280, 800, 36, 20, 16, 20}, host);
  // The document's pointer is cleared before the database goes, so that the global state does not
  // refer to freed memory.
  g_doc.PlotDb = nullptr;
  vxpl_destroy_db(db);
  if (!image.save(QString::fromStdString(out))) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
