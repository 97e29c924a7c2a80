/*
 * Puts the editor into a known state, builds drawings and models for seeds, and runs a drawing
 * through painting, fitting and export. Nearly everything passes through the globals g_doc, g_ed
 * and the view settings and through the current folder, so EnterEditor has to come before the
 * other steps. Seeds are made by writing a built drawing with the project's own writers and
 * packing the resulting files. A model is opened with OpenModel and must be released with
 * CloseModel, which also leaves the model folder again.
 */
#include "tests/fuzz/fuzz_editor.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/edit/ViewCommands.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/model_fixture.h"

namespace fuzz {

void EnterEditor() {
  // A static initialiser runs once per process, so the fonts are copied and the libraries bound on
  // the first call only. The folder is entered first because the copies go to relative names; copy
  // errors land in ec and do not stop the run, whereas a failed binding aborts.
  static const bool bound = [] {
    std::filesystem::current_path(WorkDir());
    std::error_code ec;
    for (const char* font : {"let1.dat", "let2.dat"})
      std::filesystem::copy_file(std::string(ORV_START_DIR) + "/" + font, font,
                                 std::filesystem::copy_options::overwrite_existing, ec);
    std::string message;
    if (!BindCompanionLibraries(message)) {
      std::fprintf(stderr, "%s\n", message.c_str());
      std::abort();
    }
    return g_companions.alf() == 1;
  }();
  (void)bound;
  // Repeated on each call, since OpenModel moves the process into the model folder. The folder and
  // view values below follow the resets so that these cannot undo them.
  std::filesystem::current_path(WorkDir());
  ResetEditorState();
  ResetDocumentState();
  g_doc.StartFolder = WorkDir() + "/";
  SetDefaultViewSettings(MainViewSettings);
  PreviewViewSettings = MainViewSettings;
  ViewWorldRect = xy_rect{0, 0, 420000, 297000};
  SetCoreMessageHandler([](std::string_view) {});
}

void PaintFitExport(list_db* db, std::uint32_t variant) {
  if (!db) return;
  // Bit 0 picks the pen mode and bit 1 the printing flag: variant 2 prints with mode 0, variant 3
  // prints with mode 1.
  SetPlotterMode(MainViewSettings, variant & 1);
  g_ed.PrintingFlag = (variant >> 1) & 1;
  const ClientGeometry g{800, 600, 30, 20, 16, 16};
  {
    gdi::RecordingDeviceContext dc({800, 600});
    ApplyViewMapping(dc, g);
    DrawPlotDb(db, dc, &MainViewSettings);
  }
  {
    gdi::RecordingDeviceContext dc({800, 600});
    ApplyViewMapping(dc, g);
    // Fitting changes the view, so the mapping is applied again and the recording cleared before
    // the second painting. When it reports false, that painting is skipped.
    if (ShowAllEntities(db, dc)) {
      ApplyViewMapping(dc, g);
      dc.clear();
      DrawPlotDb(db, dc, &MainViewSettings);
    }
  }
  // The flag is global; it is cleared so that the exports below and later code do not run as
  // printing.
  g_ed.PrintingFlag = 0;
  float colours[8][3];
  for (int p = 0; p < 8; ++p)
    for (int c = 0; c < 3; ++c) colours[p][c] = MainViewSettings.pens[p].rgb[c];
  WriteExchangeFile(db, WorkDir() + "/out.plt", ExchangeFormat::Hpgl, colours);
  WriteExchangeFile(db, WorkDir() + "/out.dxf", ExchangeFormat::Dxf, colours);
  WriteExchangeFile(db, WorkDir() + "/out.gbr", ExchangeFormat::Gerber, colours);
  // WriteDrawingFile has no path argument, so the document's path is borrowed for out.i and put
  // back afterwards.
  const std::string saved = g_doc.DrawingPath;
  g_doc.DrawingPath = WorkDir() + "/out.i";
  WriteDrawingFile(db, 0);
  g_doc.DrawingPath = saved;
}

} // namespace fuzz

namespace fuzz {
namespace {

// Numbered and marked as the exchange readers number theirs.
entity_header Header(int pen, int lineType, double width) { return exchange::NewHeader(pen, lineType, width); }

// The face name must fit lfFaceName, as strcpy does not check it. The characters are stored
// unterminated, with t.len as their count.
void AddText(list_db* db, const char* chars, const char* face, cpoint at, std::uint8_t align = 0) {
  const std::uint32_t len = static_cast<std::uint32_t>(std::strlen(chars));
  std::vector<double> bytes((vxpl_text_entity_size(len) + 7) / 8 + 1, 0.0);
  auto* t = reinterpret_cast<plot_text*>(bytes.data());
  t->h = Header(3, 0, 0.0);
  t->font.lfHeight = 2500;
  std::strcpy(t->font.lfFaceName, face);
  t->t.origin = at;
  t->t.dir = {0.0, 1.0};
  t->t.height = 2500;
  t->t.len = len;
  t->t.align = align;
  std::memcpy(reinterpret_cast<char*>(&t->t) + offsetof(text, str), chars, len);
  vxpl_add_text(db, t);
}

} // namespace

// The caller owns the database and must destroy it, as SampleExport does.
list_db* SampleDrawing() {
  list_db* db = vxpl_create_db();
  plot_segment s{Header(2, 3, 300.0), {{0, 0}, {100000, 50000}}};
  vxpl_add_segment(db, &s);
  entity_header contact = Header(5, 0, 0.0);
  contact.role = 2;
  contact.ref1 = 1;
  plot_segment dot{contact, {{70000, 10000}, {70000, 10000}}};
  vxpl_add_segment(db, &dot);
  plot_circle c{Header(1, 0, 0.0), 1.0, {{50000, 50000}, 20000}};
  vxpl_add_circle(db, &c);
  plot_arc a{Header(4, 0, 250.0), 1.0, {{0, 0}, 30000, 0.5, 2.5}};
  vxpl_add_arc(db, &a);
  plot_ellip e{Header(3, 0, 0.0), {{40000, 40000}, {0.6, 0.8}, 30000, 10000}};
  vxpl_add_ellip(db, &e);
  plot_trellip ea{};
  ea.h = Header(6, 2, 0.0);
  ea.e = trellip{{{20000, 60000}, {1.0, 0.0}, 15000, 5000}, 0.25, 4.0};
  vxpl_add_trellip(db, &ea);
  for (int closed = 0; closed < 2; ++closed) {
    const std::uint32_t n = closed ? 4 : 7;
    std::vector<double> pl((vxpl_polyline_entity_size(n) + 7) / 8, 0.0);
    auto* p = reinterpret_cast<plot_polyline*>(pl.data());
    p->h = Header(closed ? 1 : 6, 0, 100.0);
    p->pl.closed = closed;
    p->pl.n = n;
    // The closed polyline is raised by 5000 so that it does not lie on the open one: point 2 is
    // (20000, 60000) when open and (20000, 65000) when closed.
    for (std::uint32_t i = 0; i < n; ++i) p->pl.p[i] = {10000.0 * i, 30000.0 * (i % 3) + 5000.0 * closed};
    vxpl_add_polyline(db, p);
  }
  AddText(db, "R1", "Arial Cyr", {10000, 80000});
  AddText(db, "DD12.VT34", "Redarazi", {60000, 80000});
  // Right and top: the stroke text is measured character by character first.
  AddText(db, "DD12.VT34", "Redarazi", {60000, 90000}, 4);
  return db;
}

list_db* FarDrawing(bool cluster) {
  list_db* db = vxpl_create_db();
  if (cluster) {
    // A few micrometres of drawing far out: View > All maps the world's
    // origin beyond the end of the device range, where contacts measure
    // their pixels.
    entity_header contact = Header(5, 0, 0.0);
    contact.role = 2;
    contact.ref1 = 1;
    plot_segment dot{contact, {{-1e15, -1e15}, {-1e15, -1e15}}};
    vxpl_add_segment(db, &dot);
    // Doubles near 1e15 are 0.125 apart, so an offset of 10 is still exact and the segment keeps
    // its length.
    plot_segment s{Header(1, 0, 0.0), {{-1e15 + 10, -1e15}, {-1e15 + 10, -1e15 + 10}}};
    vxpl_add_segment(db, &s);
    return db;
  }
  constexpr double kFar = 1e300, kMax = std::numeric_limits<double>::max();
  // The extent from -kMax to kMax overflows to infinity when subtracted, although both ends are
  // finite.
  plot_segment s{Header(2, 3, 300.0), {{-kMax, -kMax}, {kMax, kMax}}};
  vxpl_add_segment(db, &s);
  entity_header contact = Header(5, 0, 0.0);
  contact.role = 2;
  contact.ref1 = 1;
  plot_segment dot{contact, {{kFar, -kFar}, {kFar, -kFar}}};
  vxpl_add_segment(db, &dot);
  plot_circle c{Header(1, 0, 0.0), 1.0, {{-kFar, kFar}, kFar}};
  vxpl_add_circle(db, &c);
  // From here some coordinates are moderate but still beyond 32-bit integers: 3e9 and 2.2e9 both
  // exceed 2147483647.
  plot_arc a{Header(4, 0, 250.0), 1.0, {{3e9, 3e9}, 1e12, 0.5, 2.5}};
  vxpl_add_arc(db, &a);
  AddText(db, "DD12.VT34", "Redarazi", {kFar, kFar});
  AddText(db, "Far label", "Arial Cyr", {-3e9, 2.2e9});
  return db;
}

// Written and closed before it is reopened, so the reader sees the whole input. Empty input gives
// an empty file; a failed open gives null, and otherwise the caller closes the handle.
std::FILE* InputFile(const std::uint8_t* data, std::size_t size, const char* name) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) return nullptr;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return std::fopen(name, "rb");
}

std::string SampleExport(const char* name, int far) {
  EnterEditor();
  list_db* db = far ? FarDrawing(far == 2) : SampleDrawing();
  // This writes all the export formats; the name only selects which result is read back.
  PaintFitExport(db, 0);
  vxpl_destroy_db(db);
  const std::string n = WorkDir() + "/" + name;
  if (std::string(name) == "out.i") return Pack({{0, ReadAll(n)}, {1, ReadAll(WorkDir() + "/out.ppb")}});
  return ReadAll(n);
}

} // namespace fuzz

namespace fuzz {

// The position is the pack index, so the order must stay. Gabar must be last, because ModelSeed
// writes its text itself and takes the others from the fixture; extra files start at index 9.
const std::vector<std::string> kModelNames = {"Untitl.i",       "Untitl.ppb",     "Serv/Zapis.ink",
                                              "Serv/Prizn.dat", "Serv/Prizn1.dat", "Serv/Nvesk.ink",
                                              "Serv/Shcepn.g",  "Veskd8.dat",     "Gabar"};

std::string ModelSeed() {
  EnterEditor();
  std::vector<std::pair<int, std::string>> files;
  {
    modelfx::ModelFixture model;
    g_doc.DrawingPath = model.path("Model/Untitl.i");
    // The drawing is written into the fixture's folder first, since the loop below reads it back
    // with the other files.
    WriteDrawingFile(model.db(), 0);
    for (std::size_t k = 0; k + 1 < kModelNames.size(); ++k)
      files.emplace_back(static_cast<int>(k), model.file(kModelNames[k]));
  }
  files.emplace_back(static_cast<int>(kModelNames.size() - 1), "300.0 200.0\r\n");
  // g_doc.DrawingPath still names a file of the fixture, which is gone by now, so the state is
  // reset again.
  EnterEditor();
  return Pack(files);
}

} // namespace fuzz

namespace fuzz {

void PutModelFiles(const std::uint8_t* data, std::size_t size, const std::string& folder,
                   const std::vector<std::string>& extra) {
  std::vector<std::string> names;
  for (const std::string& n : kModelNames) names.push_back(folder + "/" + n);
  for (const std::string& n : extra) names.push_back(folder + "/" + n);
  std::error_code ec;
  // Serv must exist before PutFiles writes into it; an error is left in ec instead of being
  // thrown.
  std::filesystem::create_directories(folder + "/Serv", ec);
  PutFiles(Unpack(data, size, names), names);
}

list_db* OpenModel(const std::uint8_t* data, std::size_t size, const std::vector<std::string>& extra) {
  EnterEditor();
  // "Model" is relative, so this has to run before the change into the model folder.
  PutModelFiles(data, size, "Model", extra);
  g_doc.ModelFolder = WorkDir() + "/Model";
  g_doc.DrawingPath = WorkDir() + "/Model/Untitl.i";
  g_doc.ModelRegime = 1;
  g_doc.ModelFilesActive = 1;
  // The view follows the input's length: odd opens the board, even the scheme.
  g_doc.ModelView = size % 2 ? kViewBoard : kViewScheme;
  std::filesystem::current_path(g_doc.ModelFolder);
  g_doc.PlotDb = vxpl_create_db();
  // Without a drawing file the database stays empty and is still returned.
  if (std::FILE* f = std::fopen("Untitl.i", "rb")) {
    std::FILE* companion = std::fopen("Untitl.ppb", "rb");
    ReadDrawingFile(f, companion, g_doc.PlotDb, kReadModel);
    if (companion) std::fclose(companion);
    std::fclose(f);
  }
  return g_doc.PlotDb;
}

// May be called with no database open; the pointer is cleared, so a second call frees nothing.
void CloseModel() {
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  std::filesystem::current_path(WorkDir());
}

} // namespace fuzz
