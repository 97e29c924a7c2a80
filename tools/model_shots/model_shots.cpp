// Builds a small model (resistors, capacitors and a chip joined by
// connections), rebuilds it as the principal scheme, numbers it with
// Options > Index elem and saves the main window; then writes a component
// list and shows its first specification sheet on the sheet frame.
// Usage: model_shots <scheme.png> <sheet.png>   (run in the start folder)
#include <QApplication>
#include <QDialog>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "companions/common/drawing_records.h"
#include "companions/common/record_files.h"
#include "editor/document/ComponentList.h"
#include "editor/document/ElementRecords.h"
#include "editor/forms/Curpath.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

namespace {

// Runs several passes because handling one event can post others that a single pass may leave
// pending. The count is fixed, so the call returns even if events keep coming. It does not wait
// for timers.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A drawing file built item by item (millimetres).
class Drawing {
public:
  void line(std::vector<std::pair<float, float>> pts, int pen = 1, bool closed = false) {
    for (auto [x, y] : pts) point(x, y);
    // A closed line is told apart by its pen value alone: pen 1 is stored as 11. The first point
    // must still be repeated by the caller if the outline should end there, as the resistor's body
    // does.
    attr(0, closed ? pen + 10 : pen);
    end();
  }
  void marker(float x, float y) { point(x, y), attr(77, 1), end(); }
  void contact(float x, float y) { point(x, y), attr(100, 1), end(); }
  // Frames the file as a leading byte, a record with the 16-bit entry count, a record with the
  // entries and a closing byte. The count is in 8-byte pairs, not items: a marker adds a point, an
  // attribute and an end, so 3 entries and 24 bytes. A method that appends to data_ must therefore
  // raise entries_ by one per pair.
  std::string bytes() const {
    std::string count;
    rec::put_i16(count, static_cast<std::int16_t>(entries_));
    return "\x4B" + rec::frame_record(count.data(), 2) + rec::frame_record(data_.data(), data_.size()) + "\x82";
  }

private:
  void point(float x, float y) {
    rec::put_f32(data_, x);
    rec::put_f32(data_, y);
    ++entries_;
  }
  // The kind goes in as a float but the pen as integer bits in the second half of the pair, so a
  // reader must not take that half for a float. The cast keeps the pen in the low 16 bits, clear
  // of the constant set above them.
  void attr(float kind, int pen) {
    rec::put_f32(data_, kind);
    rec::put_u32(data_, static_cast<std::uint16_t>(pen) | 0x01000000u);
    ++entries_;
  }
  void end() {
    rec::put_u32(data_, rec::kDrawingEndMark);
    // The second half of the end pair is the item's width, here 0.3 mm.
    rec::put_f32(data_, 0.3f);
    ++entries_;
  }
  std::string data_;
  int entries_ = 0;
};

// Symbols below their reference point, where the designator goes.
std::string resistor() {
  Drawing d;
  // The marker shares its point with the first contact. The contacts are what the wires in main()
  // must hit, so moving one here means changing the wire coordinates too.
  d.marker(0, -6);
  d.line({{0, -6}, {5, -6}});
  d.line({{5, -4}, {17, -4}, {17, -8}, {5, -8}, {5, -4}});
  d.line({{17, -6}, {22, -6}});
  d.contact(0, -6);
  d.contact(22, -6);
  return d.bytes();
}
std::string capacitor() {
  Drawing d;
  d.marker(0, -8);
  d.line({{0, -8}, {9, -8}});
  d.line({{9, -3}, {9, -13}});
  d.line({{11, -3}, {11, -13}});
  d.line({{11, -8}, {20, -8}});
  d.contact(0, -8);
  d.contact(20, -8);
  return d.bytes();
}
std::string chip() {
  Drawing d;
  d.marker(0, -6);
  d.line({{5, -3}, {25, -3}, {25, -33}, {5, -33}, {5, -3}});
  // The left leads sit at y -6, -16 and -26, and the contacts below repeat these heights. A lead
  // without its contact would be drawn but would give a wire nothing to end on.
  for (float y : {-6.0f, -16.0f, -26.0f}) d.line({{0, y}, {5, y}});
  d.line({{25, -16}, {30, -16}});
  d.contact(0, -6);
  d.contact(0, -16);
  d.contact(0, -26);
  d.contact(30, -16);
  return d.bytes();
}

// Answers the dialogs: the folder chooser gets the model folder, the sheet
// is drawn on its frame, and a run of sheets stops after the first.
struct ShotDialogs : forms::DialogDriver {
  std::string folder;
  // The text arrives in CP1251 while the literal is UTF-8, so it is converted before the
  // comparison. Only the question whether to draw the table gets Yes; other messages get No.
  int messageBox(const std::string& text, const std::string&, int) override {
    return psys::cp1251_to_utf8(text) == "Начертить таблицу?" ? forms::mrYes : forms::mrNo;
  }
  int modal(QDialog& d) override {
    // The folder must be set before mrOk is returned, because the caller reads the choice after
    // the dialog closes. Other dialogs are accepted as they stand.
    if (auto* f = dynamic_cast<TForm5*>(&d)) f->DirectoryListBox1->setDirectory(folder);
    return forms::mrOk;
  }
  bool fileDialog(forms::FileDialog&) override { return false; }
};

bool Save(const std::string& out) {
  // The order matters: the drawing is repainted, the client area is queued for an update, and
  // Settle() lets that update run before the window is grabbed.
  MainForm->FormPaint();
  MainForm->Client->update();
  Settle();
  return MainForm->grab().save(QString::fromStdString(out));
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string schemeShot = argc > 1 ? argv[1] : "dorvik-numbered-scheme.png";
  const std::string sheetShot = argc > 2 ? argv[2] : "dorvik-specification-sheet.png";
  char tmpl[] = "/tmp/orv_model_shot_XXXXXX";
  // mkdtemp writes the generated name over the X characters, so tmpl has to be a writable array
  // and not a pointer to a literal.
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl, model = dir + "/Model", lib = dir + "/lib";
  // Parents come before their subfolders in this list, so creating one level at a time is enough.
  for (const std::string& d : {model, model + "/Serv", lib, lib + "/Mont"}) psys::create_dir(d);
  psys::write_file(lib + "/R_MLT.b", resistor());
  psys::write_file(lib + "/C_K10.b", capacitor());
  psys::write_file(lib + "/DD_K155.b", chip());

  // Element list: file, scheme point and board point in micrometres.
  struct Placed {
    const char* file;
    int x, y;
  } placed[] = {{"R_MLT.b", 150000, 210000}, {"R_MLT.b", 60000, 210000}, {"C_K10.b", 60000, 150000},
                {"DD_K155.b", 230000, 200000}, {"R_MLT.b", 150000, 150000}, {"C_K10.b", 300000, 190000},
                {"R_MLT.b", 150000, 150000 - 60000}};
  std::string list;
  // The same coordinates serve as scheme point and board point. The symbols are in millimetres and
  // these points in micrometres: the resistor at (150000, 210000) has its contacts 6 mm lower, at
  // (150000, 204000) and (172000, 204000).
  for (const Placed& p : placed)
    list += *FormatElementListPath(lib + "/" + p.file) + FormatElementListTail(p.x, p.y, p.x, p.y, "");
  psys::write_file(model + "/Serv/Prizn.dat", list);

  ShotDialogs dialogs;
  dialogs.folder = model;
  // The driver is passed by address and must outlive the menu handlers called below. It has to be
  // in place before them, since they can open dialogs that nobody is there to answer.
  forms::setDialogDriver(&dialogs);
  std::string bindProblem;
  if (!BindCompanionLibraries(bindProblem)) std::fprintf(stderr, "%s\n", bindProblem.c_str());
  CreateForms();
  g_doc.StartFolder = psys::current_dir() + "/";
  MainForm->resize(1100, 800);
  MainForm->show();
  Settle();

  g_doc.ModelFolder = model;
  g_doc.DrawingPath = model + "/Untitl.i";
  g_doc.CompanionPath = model + "/Untitl.ppb";
  g_doc.ModelRegime = 1;
  g_doc.ModelFilesActive = 1;
  // The document state is filled in by hand, as an open model would leave it. It must be complete
  // before the scheme is rebuilt, and the database must exist because the wires are added to it
  // directly.
  g_doc.PlotDb = vxpl_create_db();
  MainForm->PrincScheme1Click();
  // Wires between the contacts, drawn as a user draws them.
  const std::vector<std::vector<std::pair<double, double>>> wires = {
      {{82000, 204000}, {150000, 204000}},
      {{172000, 204000}, {200000, 204000}, {200000, 194000}, {230000, 194000}},
      {{80000, 142000}, {115000, 142000}, {115000, 144000}, {150000, 144000}},
      {{172000, 144000}, {200000, 144000}, {200000, 174000}, {230000, 174000}},
      {{260000, 184000}, {280000, 184000}, {280000, 182000}, {300000, 182000}},
      {{60000, 142000}, {60000, 84000}, {150000, 84000}},
      {{60000, 204000}, {40000, 204000}, {40000, 142000}, {60000, 142000}}};
  // Wire ends are placement plus contact offset. The first wire leaves the second resistor at
  // 60000 + 22000 = 82000 and reaches the first one at 150000, both at y 210000 - 6000 = 204000.
  for (const auto& w : wires) {
    // The polyline ends in a point array of variable length, so its storage is sized from the
    // wire. Doubles give the alignment the points need, and the zero fill covers the header fields
    // not set below.
    std::vector<double> buf(10 + 2 * w.size(), 0.0);
    auto* e = reinterpret_cast<plot_polyline*>(buf.data());
    e->h.pen = 3;
    e->h.mark = 1;
    // Raising the document's counter gives the wire a number of its own and keeps the counter
    // right for entities added later.
    e->h.number = ++g_doc.EntityCount;
    e->pl.n = static_cast<std::uint32_t>(w.size());
    for (size_t i = 0; i < w.size(); ++i) e->pl.p[i] = cpoint{w[i].first, w[i].second};
    vxpl_add_polyline(g_doc.PlotDb, e);
  }
  // Numbering comes after the wires, so the saved scheme shows the finished drawing with its
  // designators.
  MainForm->Indexelem1Click();
  MainForm->Edit2->setText(QString::fromStdString(model));
  // The elements' extents with a margin.
  MainForm->All1Click();
  xy_rect& z = ZoomWorldRect;
  // Both margins are worked out before z is overwritten, since z refers to the live zoom
  // rectangle. A width of 300000 gets 24000 added on each side.
  const double mx = 0.08 * (z.x2 - z.x1), my = 0.08 * (z.y2 - z.y1);
  z = xy_rect{z.x1 - mx, z.y1 - my, z.x2 + mx, z.y2 + my};
  const bool schemeSaved = Save(schemeShot);

  // The component list of the scheme and its first specification sheet.
  complist::SpecListFile spec;
  std::string error;
  if (spec.Open(model, error)) {
    auto cp = [](const char* utf8) { return psys::utf8_to_cp1251(utf8); };
    // The rows cover the seven elements placed above: four resistors, two capacitors and one chip.
    // Cyrillic text is converted to CP1251; plain ASCII designators read the same in both
    // encodings.
    spec.Write({cp("Резисторы"), "R1, R3", cp("МЛТ-0,125-10 кОм ±5%"), ""});
    spec.Write({cp("Резисторы"), "R2, R4", cp("МЛТ-0,125-4,7 кОм ±5%"), ""});
    spec.Write({cp("Конденсаторы"), "C1, C2", cp("К10-17-0,1 мкФ"), ""});
    spec.Write({cp("Микросхемы"), "DD1", cp("К155ЛА3"), cp("Допускается замена")});
    spec.Close();
  }
  MainForm->resize(720, 980); // the A4 sheet fills the drawing area
  Settle();
  // This draws the sheet from the list just written, so spec must be closed first. The driver's
  // Yes and No answers let the first sheet through and stop the run after it.
  MainForm->Zurezeduation1Click();
  MainForm->All1Click();
  const bool sheetSaved = Save(sheetShot);

  std::printf("%s %s, %s %s %s\n", schemeShot.c_str(), schemeSaved ? "saved" : "not saved", sheetShot.c_str(),
              sheetSaved ? "saved" : "not saved", MainForm->StrokeFontProblem.c_str());
  DestroyForms();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  // Success needs both pictures; a failed save is named in the line printed above but does not
  // stop the other.
  return schemeSaved && sheetSaved ? 0 : 1;
}
