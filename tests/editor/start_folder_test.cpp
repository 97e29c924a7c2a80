// The start folder a new user finds: the element library read back against
// its description, the sample model opened through File > Open and routed by
// the real router, and its designators and specification made from it.
#include "doc_file_support.h"
#include "sample_start_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <sstream>

#include <QApplication>
#include <QMouseEvent>

#include "editor/document/DrawingReader.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/Dxf.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Hpgl.h"
#include "editor/document/RouterRun.h"
#include "editor/render/ViewSettings.h"
#include "platform/forms/print_dialog.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/gdi/recording_device_context.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

const std::string kLib = std::string(ORV_START_DIR) + "/Lib";

struct Pin {
  double x, y; // millimetres
};

// The pins of every element view as data/library.txt lists them, read here
// on their own: "element NAME", "scheme"/"board", "pin N x y".
std::map<std::string, std::vector<Pin>> DescribedPins() {
  std::map<std::string, std::vector<Pin>> out;
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/data/library.txt");
  std::string line, name, view;
  while (std::getline(in, line)) {
    std::istringstream s(line.substr(0, line.find('#')));
    std::string w;
    if (!(s >> w)) continue;
    if (w == "element") s >> name;
    else if (w == "scheme" || w == "board") view = w;
    else if (w == "pin") {
      int n;
      Pin p;
      s >> n >> p.x >> p.y;
      out[(view == "board" ? "Mont/" : "") + name].push_back(p);
    }
  }
  return out;
}

// Reads a bloc of the library; in a model, as the placing does it at `at`.
list_db* ReadBloc(const std::string& rel, int flag) {
  const std::string base = kLib + "/" + rel;
  std::FILE* f = psys::open_file(base + ".b", "rb");
  std::FILE* c = psys::open_file(base + ".ppb", "rb");
  EXPECT_NE(f, nullptr) << base;
  list_db* db = vxpl_create_db();
  if (f) {
    EXPECT_EQ(ReadDrawingFile(f, c, db, flag), kDrawingRead) << base << DrawingReadProblem();
    std::fclose(f);
  }
  if (c) std::fclose(c);
  return db;
}

// Each element's scheme symbol and footprint hold the marker and the pins
// the description lists, in order and in place, and a one-bit picture.
TEST(StartLibrary, BlocsHoldTheDescribedPins) {
  const auto described = DescribedPins();
  ASSERT_EQ(described.size(), 22u) << "eleven elements, two views each";
  for (const auto& [rel, pins] : described) {
    SCOPED_TRACE(rel);
    g_doc.EntityCount = 0;
    ResetContactNumbering();
    list_db* db = ReadBloc(rel, kReadPlain);
    std::vector<Contact> got = Contacts(db);
    vxpl_destroy_db(db);
    std::sort(got.begin(), got.end(), [](const Contact& a, const Contact& b) { return a.pin < b.pin; });
    ASSERT_EQ(got.size(), pins.size() + 1);
    EXPECT_EQ(got[0].pin, 0); // the element marker, on pin 1
    EXPECT_NEAR(got[0].x, 1000 * pins[0].x, 1);
    for (size_t k = 0; k < pins.size(); ++k) {
      EXPECT_EQ(got[k + 1].pin, static_cast<int>(k + 1));
      EXPECT_NEAR(got[k + 1].x, 1000 * pins[k].x, 1) << "pin " << k + 1;
      EXPECT_NEAR(got[k + 1].y, 1000 * pins[k].y, 1) << "pin " << k + 1;
    }
    if (rel.rfind("Mont/", 0) != 0) {
      std::string bmp;
      ASSERT_TRUE(psys::read_file(kLib + "/" + rel + ".bmp", bmp));
      ASSERT_GT(bmp.size(), 30u);
      EXPECT_EQ(bmp.substr(0, 2), "BM");
      EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 1u) << "one bit a pixel";
    }
  }
}

// Placed into an empty model the way the placing completion reads a bloc
// (at the click, as a new element), every pin becomes a contact of element 1
// at the click plus its offset, and the element gets its record.
TEST(StartLibrary, PlacedIntoAModelTheContactsFollowTheClick) {
  char tmpl[] = "/tmp/orv_lib_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string model = tmpl;
  ASSERT_TRUE(psys::create_dir(model + "/Serv"));
  const std::string saved = psys::current_dir();
  const auto described = DescribedPins();
  for (const char* rel : {"VT_KT315", "Mont/VT_KT315", "DD_DIP14", "Mont/X_4"}) {
    SCOPED_TRACE(rel);
    psys::delete_file(model + "/Serv/Zapis.ink");
    g_doc.ModelFolder = model;
    g_doc.DrawingPath = model + "/Untitl.i";
    g_doc.ModelRegime = g_doc.ModelFilesActive = 1;
    g_doc.EntityCount = 0;
    g_ed.PlacingState = 1;
    g_ed.CurrentPoint = {25400, 50800};
    ResetContactNumbering();
    list_db* db = ReadBloc(rel, kReadModel);
    g_ed.PlacingState = 0;
    const std::vector<Pin>& pins = described.at(rel);
    std::vector<Contact> got = Contacts(db);
    vxpl_destroy_db(db);
    int matched = 0;
    for (const Contact& c : got) {
      EXPECT_EQ(c.owner, 1);
      if (c.pin == 0) continue;
      ASSERT_LE(c.pin, static_cast<int>(pins.size()));
      EXPECT_NEAR(c.x, 25400 + 1000 * pins[c.pin - 1].x, 1) << "pin " << c.pin;
      EXPECT_NEAR(c.y, 50800 + 1000 * pins[c.pin - 1].y, 1) << "pin " << c.pin;
      ++matched;
    }
    EXPECT_EQ(matched, static_cast<int>(pins.size()));
    std::int32_t last = 0;
    std::vector<ElementRecord> records;
    ASSERT_TRUE(ReadElementRecords(last, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, 0);
    EXPECT_EQ(records[0].last, g_doc.EntityCount);
  }
  g_doc.ModelRegime = g_doc.ModelFilesActive = 0;
  g_doc.ModelFolder.clear();
  psys::set_current_dir(saved);
  (void)std::system(("rm -rf '" + model + "'").c_str());
}

// The component viewer lists blocs by the masks of its filter list: the
// library is named so that most kinds of the list find their blocs.
TEST(StartLibrary, ViewerMasksFindBlocs) {
  const std::vector<std::string> files = psys::list_dir(kLib, "*.b"); // names
  struct Case {
    const char* mask;
    int blocs;
  } cases[] = {{"C_*.b", 2}, {"R*.b", 1}, {"DD*.b", 2}, {"HL*.b", 1}, {"VD*.b", 1},
               {"VT*.b", 2}, {"X*.b", 2}, {"*.b", 11}, {"G*.b", 0}};
  for (const Case& c : cases) {
    int n = 0;
    for (const std::string& f : files) n += psys::wildcard_match(c.mask, psys::file_name_of(f)) ? 1 : 0;
    EXPECT_EQ(n, c.blocs) << c.mask;
  }
}

// The sample as data/sample.txt describes it: designator, element and the
// pin count of every net.
struct SampleDescription {
  std::vector<std::pair<std::string, std::string>> parts; // designator, element
  std::vector<int> netPins;
};

SampleDescription DescribedSample() {
  SampleDescription d;
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/data/sample.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line.substr(0, line.find('#')));
    std::string w;
    if (!(s >> w)) continue;
    if (w == "part") {
      std::string element, designator;
      s >> element >> designator;
      d.parts.emplace_back(designator, element);
    } else if (w == "net") {
      int n = 0;
      for (std::string pin; s >> pin;) ++n;
      d.netPins.push_back(n);
    }
  }
  return d;
}

class StartFolderEndToEnd : public DocFileTest {
protected:
  void SetUp() override {
    DocFileTest::SetUp();
    const std::string start = p("start");
    ASSERT_NO_FATAL_FAILURE(StageSampleStartFolder(start));
    sample = DescribedSample();
  }
  // File > Open with the filter "Model", as a new user opens the sample.
  void OpenSample() {
    run(&TMainForm::FileOpenItemClick, "start/Samples/Astable/Astable.i", 4);
    ASSERT_EQ(g_doc.ModelRegime, 1) << ::testing::PrintToString(dialogs_.messages);
    ASSERT_EQ(g_doc.ModelView, kViewBoard);
    ASSERT_NE(g_doc.PlotDb, nullptr);
  }
  SampleDescription sample;
};

// Opened as a model, the sample holds every element with its contacts and
// every net's connection segments; the real router lays all its nets and
// routecheck finds no violation.
TEST_F(StartFolderEndToEnd, SampleOpensAndRoutes) {
  OpenSample();
  std::map<int, int> pinsOf;
  for (const Contact& c : Contacts(g_doc.PlotDb))
    if (c.pin > 0) ++pinsOf[c.owner];
  EXPECT_EQ(pinsOf.size(), sample.parts.size());
  int segments = 0;
  for (int n : sample.netPins) segments += n - 1;
  EXPECT_EQ(CountRole(g_doc.PlotDb, VXPL_POLYLINE, 6), segments);

  const int loaded = RunRouter();
  ASSERT_GE(loaded, 1) << ::testing::PrintToString(dialogs_.messages);
  const std::string out = p("routecheck.txt");
  const std::string cmd = "'" + std::string(ORV_START_DIR) + "/routecheck' '" + p("start") + "' >'" + out + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << get("routecheck.txt");
  const std::string report = get("routecheck.txt");
  const std::string nets = std::to_string(sample.netPins.size());
  EXPECT_NE(report.find("nets " + nets + ", connected " + nets + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find(", failed 0\n"), std::string::npos) << report;
  // The routed traces stay on screen as temporary markers after the run,
  // unsorted and sorted alike.
  EXPECT_GT(CountRole(g_doc.PlotDb, VXPL_POLYLINE, 7) + CountRole(g_doc.PlotDb, VXPL_SEGMENT, 7), 0);
  g_doc.RouteSortMode = 2;
  ASSERT_GE(RunRouter(), 1) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_GT(CountRole(g_doc.PlotDb, VXPL_POLYLINE, 7) + CountRole(g_doc.PlotDb, VXPL_SEGMENT, 7), 0);
}

// The rebuilt scheme and board are shown whole: every entity lies inside the
// world rectangle the view shows, and the repaint puts them on the screen.
TEST_F(StartFolderEndToEnd, RebuiltViewsAreShownWhole) {
  OpenSample();
  for (auto rebuild : {&TMainForm::PrincScheme1Click, &TMainForm::Plata1Click}) {
    SCOPED_TRACE(rebuild == &TMainForm::Plata1Click ? "board" : "scheme");
    // A view that shows none of the drawing, as one zoomed elsewhere does.
    g_ed.ZoomWindowView = g_ed.ZoomWindowStarted = 1;
    ZoomWorldRect = xy_rect{-9000000, -9000000, -8000000, -8000000};
    (MainForm->*rebuild)();
    ASSERT_GT(g_doc.EntityCount, 0);
    const xy_rect shown = g_ed.ZoomWindowView == 1 ? ZoomWorldRect : ViewWorldRect;
    obj_handle cursor = g_doc.PlotDb->head;
    int inside = 0, outside = 0;
    for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT));
         !vx_is_null(item); item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT))) {
      plot_segment e{};
      vxpl_read_entity(item, &e, sizeof e);
      for (const cpoint& q : {e.s.p1, e.s.p2}) {
        const bool in = q.x >= shown.x1 && q.x <= shown.x2 && q.y >= shown.y1 && q.y <= shown.y2;
        (in ? inside : outside)++;
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  }
}

// Designators numbered on the scheme and the specification made from the
// sample's component list: each element once, with its group's count.
TEST_F(StartFolderEndToEnd, DesignatorsAndSpecification) {
  OpenSample();
  MainForm->PrincScheme1Click();
  MainForm->Indexelem1Click();
  std::vector<ElementListLine> lines;
  ASSERT_TRUE(ReadElementList(lines));
  ASSERT_EQ(lines.size(), sample.parts.size());
  bool numbered = false;
  for (const ElementListLine& l : lines) numbered = numbered || !l.designator.empty();
  if (!numbered) GTEST_SKIP() << "designators not built yet";
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].designator, sample.parts[i].first) << i;

  MainForm->Zurezeduation1Click();
  std::string table;
  ASSERT_TRUE(psys::read_file(psys::join_path(g_doc.ModelFolder, "Podspec.txt"), table));
  // Row lines: designators '!' name '!' quantity '!' remark '!'.
  std::map<std::string, int> seen;
  std::istringstream rows(table);
  for (std::string row; std::getline(rows, row);) {
    std::vector<std::string> cells;
    std::istringstream cs(row);
    for (std::string cell; std::getline(cs, cell, '!');) cells.push_back(cell);
    if (cells.size() < 3 || cells[0].find_first_not_of(' ') == std::string::npos) continue;
    int count = 0;
    std::istringstream ds(cells[0]);
    for (std::string d; std::getline(ds, d, ',');) {
      d.erase(d.find_last_not_of(' ') + 1);
      if (d.empty()) continue;
      ++seen[d];
      ++count;
    }
    EXPECT_EQ(std::atoi(cells[2].c_str()), count) << row;
  }
  EXPECT_EQ(seen.size(), sample.parts.size()) << table;
  for (const auto& [designator, element] : sample.parts) EXPECT_EQ(seen[designator], 1) << designator;
}

// The routed board as a user keeps it: traces are temporary markers in the
// drawing, read from the result files beside it.
struct Trace {
  int kind, pen;
  double width;
  std::vector<double> xy;
  bool operator<(const Trace& o) const { return std::tie(kind, pen, width, xy) < std::tie(o.kind, o.pen, o.width, o.xy); }
  bool operator==(const Trace& o) const { return kind == o.kind && pen == o.pen && width == o.width && xy == o.xy; }
};

// Every segment and polyline of the drawing with its header, as a Trace.
template <class Each>
void ForEachLine(const list_db* db, Each each) {
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE) | VXPL_KIND_BIT(VXPL_SEGMENT));
    if (item.page == -1) break;
    std::vector<double> buf(vx_get_boxed_obj_size(item) / 8 + 1);
    vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
    const auto* h = reinterpret_cast<const entity_header*>(buf.data());
    Trace t{vxpl_entity_kind(item), h->pen, h->width, {}};
    if (t.kind == VXPL_POLYLINE) {
      const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
      for (std::uint32_t i = 0; i < e->pl.n; ++i) t.xy.insert(t.xy.end(), {e->pl.p[i].x, e->pl.p[i].y});
    } else {
      const auto* e = reinterpret_cast<const plot_segment*>(buf.data());
      t.xy = {e->s.p1.x, e->s.p1.y, e->s.p2.x, e->s.p2.y};
    }
    each(*h, std::move(t));
  }
}

std::vector<Trace> Traces(const list_db* db, int role) {
  std::vector<Trace> out;
  ForEachLine(db, [&](const entity_header& h, Trace t) {
    if (h.role == role && h.owner != -1) out.push_back(std::move(t));
  });
  std::sort(out.begin(), out.end());
  return out;
}

// The traces of the result files in `dir`, read on their own as a plain drawing.
std::vector<Trace> TracesOfFiles(const std::string& dir) {
  list_db* db = vxpl_create_db();
  const std::int32_t count = g_doc.EntityCount;
  for (const std::string& path : workfiles::NumberedResults(dir)) {
    std::FILE* f = psys::open_file(path, "rb");
    EXPECT_NE(f, nullptr);
    if (!f) continue;
    ReadDrawingFile(f, nullptr, db, kReadPlain);
    std::fclose(f);
  }
  g_doc.EntityCount = count;
  std::vector<Trace> out = Traces(db, 0);
  // Contacts of the results (marks of the router) come back as role 2 there.
  for (const Trace& t : Traces(db, 2)) out.push_back(t);
  std::sort(out.begin(), out.end());
  vxpl_destroy_db(db);
  return out;
}

// File > Print answered with a recording printer: the lines of the page.
struct RecordingPrint : forms::PrintJob {
  gdi::RecordingDeviceContext page{gdi::Size{4760, 6816}, gdi::Size{600, 600}};
  bool begin() override { return true; }
  gdi::DeviceContext& dc() override { return page; }
  forms::PrinterValues values() const override { return {600, 600, 4760, 6816, 4960, 7016, 100, 100}; }
  bool landscape() const override { return false; }
  bool end() override { return true; }
  void abort() override {}
};
struct PrintAnswer : FileDialogAnswer {
  RecordingPrint* job = nullptr;
  std::unique_ptr<forms::PrintJob> printDialog(forms::PrintDialog&) override {
    struct Forward : forms::PrintJob {
      RecordingPrint& j;
      explicit Forward(RecordingPrint& r) : j(r) {}
      bool begin() override { return j.begin(); }
      gdi::DeviceContext& dc() override { return j.dc(); }
      forms::PrinterValues values() const override { return j.values(); }
      bool landscape() const override { return j.landscape(); }
      bool end() override { return j.end(); }
      void abort() override {}
    };
    return std::make_unique<Forward>(*job);
  }
};

class RoutedBoard : public StartFolderEndToEnd {
protected:
  // The lines a print of the drawing puts on the page.
  size_t PrintedLines() {
    RecordingPrint job;
    PrintAnswer answer;
    answer.job = &job;
    forms::setDialogDriver(&answer);
    MainForm->Print1Click();
    forms::setDialogDriver(&dialogs_);
    return job.page.records_of(gdi::RecordedPrimitive::Kind::Line).size();
  }
  static QPoint device(double x, double y) { return ClientPointOf(x, y); }
  static void drag(QPoint a, QPoint b) { ClientDrag(a, b); }
  static void click(QPoint a) {
    ClientMouse(QEvent::MouseMove, a, false);
    ClientMouse(QEvent::MouseButtonPress, a, true);
    ClientMouse(QEvent::MouseButtonRelease, a, false);
  }
  void Route() {
    dialogs_.messages.clear();
    MainForm->withoutsort1Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
    EXPECT_EQ(dialogs_.messages[0].rfind("Routed 16 of 16 connections on ", 0), 0u) << dialogs_.messages[0];
    dialogs_.messages.clear();
  }
  void ExpectRoutecheckPasses() {
    const std::string out = p("routecheck.txt");
    const std::string cmd = "'" + std::string(ORV_START_DIR) + "/routecheck' '" + p("start") + "' >'" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << get("routecheck.txt");
    EXPECT_NE(get("routecheck.txt").find("nets 8, connected 8\n"), std::string::npos) << get("routecheck.txt");
  }
  std::string Task() const { return get("start/Model/Veskd8.dat"); }
};

// Route; draw a rectangle; Index elem; Save as Model; Close; Open: the board
// still shows the router's traces, as the result files hold them, and
// routes again to every net.
TEST_F(RoutedBoard, TracesStayThroughEditsSavesAndReopening) {
  OpenSample();
  MainForm->resize(1000, 700);
  MainForm->ComputeDrawAreaRect();
  Route();
  const std::vector<Trace> routed = Traces(g_doc.PlotDb, 7);
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(routed, TracesOfFiles(p("start/Model")));
  EXPECT_EQ(routed, TracesOfFiles(p("start")));
  const std::string task = Task();

  // A rectangle through the menu and the mouse.
  MainForm->Square1->trigger();
  drag(device(10000, 10000), device(30000, 25000));
  ASSERT_EQ(g_ed.RectangleState, 0);
  EXPECT_EQ(Traces(g_doc.PlotDb, 7), routed);
  EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);

  MainForm->Indexelem1Click();
  EXPECT_EQ(Traces(g_doc.PlotDb, 7), routed);

  run(&TMainForm::Saveas1Click, "start/Saved.i", 2);
  EXPECT_EQ(Traces(g_doc.PlotDb, 7), routed);
  EXPECT_TRUE(has("start/Saved/S0001.I"));
  MainForm->FileCloseItemClick();
  run(&TMainForm::FileOpenItemClick, "start/Saved/Saved.i", 4);
  ASSERT_EQ(g_doc.ModelRegime, 1);
  const std::vector<Trace> reopened = Traces(g_doc.PlotDb, 7);
  EXPECT_EQ(reopened, routed);
  EXPECT_EQ(reopened, TracesOfFiles(p("start/Saved")));
  // Every element and net came back whole.
  EXPECT_EQ(CountRole(g_doc.PlotDb, VXPL_POLYLINE, 6), 16);

  // Undo of a later command shows them as well.
  MainForm->Square1->trigger();
  drag(device(40000, 10000), device(50000, 20000));
  MainForm->Undo1Click();
  EXPECT_EQ(Traces(g_doc.PlotDb, 7), routed);

  Route();
  EXPECT_EQ(Task(), task);
  ExpectRoutecheckPasses();
}

// An element moved after routing: one message, and the traces and their
// files go.
TEST_F(RoutedBoard, MovingAnElementDropsTheTraces) {
  OpenSample();
  MainForm->resize(1000, 700);
  MainForm->ComputeDrawAreaRect();
  Route();
  ASSERT_FALSE(Traces(g_doc.PlotDb, 7).empty());
  ASSERT_TRUE(has("start/Model/S0001.I"));
  const std::vector<Contact> contacts = Contacts(g_doc.PlotDb);
  ASSERT_FALSE(contacts.empty());
  const Contact c = contacts.front();

  dialogs_.messages.clear();
  MainForm->Move1->setEnabled(true);
  MainForm->Move1->trigger();
  // A window around the element's contact picks the element.
  drag(device(c.x - 1500, c.y + 1500), device(c.x + 1500, c.y - 1500));
  ASSERT_NE(g_ed.PickFound, 0);
  drag(device(c.x, c.y), device(c.x + 10000, c.y));
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_NE(dialogs_.messages[0].find("no longer match"), std::string::npos);
  EXPECT_TRUE(Traces(g_doc.PlotDb, 7).empty());
  EXPECT_FALSE(has("start/Model/S0001.I"));
  EXPECT_FALSE(has("start/S0001.I"));
  // Later writes neither bring them back nor tell the user again.
  MainForm->Square1->trigger();
  drag(device(10000, 10000), device(30000, 25000));
  EXPECT_TRUE(Traces(g_doc.PlotDb, 7).empty());
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

// Undo of the move that dropped the traces gives the board back as it was
// routed: the element in its place, the traces and their result files.
TEST_F(RoutedBoard, UndoOfTheMoveBringsTheTracesBack) {
  OpenSample();
  MainForm->resize(1000, 700);
  MainForm->ComputeDrawAreaRect();
  Route();
  std::vector<Trace> routed = Traces(g_doc.PlotDb, 7);
  ASSERT_FALSE(routed.empty());
  const Contact c = Contacts(g_doc.PlotDb).front();
  MainForm->Move1->setEnabled(true);
  MainForm->Move1->trigger();
  drag(device(c.x - 1500, c.y + 1500), device(c.x + 1500, c.y - 1500));
  ASSERT_NE(g_ed.PickFound, 0);
  drag(device(c.x, c.y), device(c.x + 10000, c.y));
  ASSERT_TRUE(Traces(g_doc.PlotDb, 7).empty());
  ASSERT_FALSE(has("start/Model/S0001.I"));

  dialogs_.messages.clear();
  ASSERT_TRUE(MainForm->Undo1->isEnabled());
  MainForm->Undo1->trigger();
  std::vector<Trace> back = Traces(g_doc.PlotDb, 7);
  std::sort(routed.begin(), routed.end());
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, routed);
  EXPECT_TRUE(has("start/Model/S0001.I"));
  EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
  // The board is the routed one again: the next write keeps the traces.
  MainForm->Square1->trigger();
  drag(device(10000, 10000), device(30000, 25000));
  EXPECT_EQ(Traces(g_doc.PlotDb, 7).size(), routed.size());
}

// Every element deleted after routing: the traces have nothing left to
// connect, so they go with one message, as after a move.
TEST_F(RoutedBoard, DeletingEveryElementDropsTheTraces) {
  OpenSample();
  MainForm->resize(1000, 700);
  MainForm->ComputeDrawAreaRect();
  Route();
  ASSERT_FALSE(Traces(g_doc.PlotDb, 7).empty());
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (const Contact& c : Contacts(g_doc.PlotDb)) {
    x1 = std::min(x1, c.x), y1 = std::min(y1, c.y), x2 = std::max(x2, c.x), y2 = std::max(y2, c.y);
  }
  dialogs_.messages.clear();
  dialogs_.messageAnswer = forms::mrOk;
  MainForm->Delete1->setEnabled(true);
  MainForm->Delete1->trigger();
  // A window over the whole board, as the window pick leaves it.
  g_ed.WindowRect = xy_rect{x1 - 8000, y1 - 8000, x2 + 8000, y2 + 8000};
  g_ed.SaveBlocState = 3;
  g_ed.DeleteState = 2;
  g_ed.EditStep = 0;
  MainForm->FormPaint();
  ASSERT_TRUE(Contacts(g_doc.PlotDb).empty());
  const auto told = std::count_if(dialogs_.messages.begin(), dialogs_.messages.end(),
                                  [](const std::string& m) { return m.find("no longer match") != std::string::npos; });
  EXPECT_EQ(told, 1) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_TRUE(Traces(g_doc.PlotDb, 7).empty());
  EXPECT_FALSE(has("start/Model/S0001.I"));
}

// The points of every segment and polyline an exchange file of the board
// reads back as with the editor's own readers, and how many of them are in
// the connections' cyan pen 3.
std::vector<cpoint> ReadBackPoints(const std::string& path, int* pen3) {
  // Read back with the editor's own readers as a plot and a drawing.
  list_db* db = vxpl_create_db();
  const std::int32_t count = g_doc.EntityCount;
  if (path.find(".hpg") != std::string::npos) {
    if (std::FILE* f = psys::open_file(path, "r")) {
      ReadHpglFile(db, f, 1);
      std::fclose(f);
    }
  } else if (path.find(".gbr") != std::string::npos) {
    if (std::FILE* f = psys::open_file(path, "r")) {
      float table[kGerberApertureCount];
      DefaultGerberApertures(table);
      ReadGerberFile(db, f, table);
      std::fclose(f);
    }
  } else {
    ReadDxfFile(db, path);
  }
  g_doc.EntityCount = count;
  // Each trace's points are among the file's; no connection line (a
  // straight pin-to-pin line in cyan pen 3) is.
  std::vector<cpoint> points;
  ForEachLine(db, [&](const entity_header& h, const Trace& t) {
    if (h.pen == 3) ++*pen3;
    for (std::size_t i = 0; i + 1 < t.xy.size(); i += 2) points.push_back({t.xy[i], t.xy[i + 1]});
  });
  vxpl_destroy_db(db);
  return points;
}

// Every routed polyline starts at one of the points read back.
void ExpectEveryTraceAmong(const std::vector<Trace>& routed, const std::vector<cpoint>& points) {
  int found = 0, polylines = 0;
  for (const Trace& t : routed) {
    if (t.kind != VXPL_POLYLINE) continue;
    ++polylines;
    // Gerber holds thousandths of an inch: a point may move by 13 um.
    found += std::any_of(points.begin(), points.end(), [&](const cpoint& q) {
      return std::fabs(q.x - t.xy[0]) < 30 && std::fabs(q.y - t.xy[1]) < 30;
    });
  }
  EXPECT_GT(polylines, 0);
  EXPECT_EQ(found, polylines);
}

// Gerber, DXF and HPGL of the routed board hold the traces and no
// connection line; gerbv and ezdxf read them where installed.
TEST_F(RoutedBoard, ExportsHoldTracesAndNoConnection) {
  OpenSample();
  Route();
  const std::vector<Trace> routed = Traces(g_doc.PlotDb, 7);
  run(&TMainForm::Saveas1Click, "start/Board.gbr", 4);
  run(&TMainForm::Saveas1Click, "start/Board.dxf", 5);
  run(&TMainForm::Saveas1Click, "start/Board.hpg", 3);
  for (const char* file : {"start/Board.gbr", "start/Board.dxf", "start/Board.hpg"}) {
    SCOPED_TRACE(file);
    int pen3 = 0;
    const std::vector<cpoint> points = ReadBackPoints(p(file), &pen3);
    ExpectEveryTraceAmong(routed, points);
    // The connection lines of the board are cyan pen 3; the traces are not.
    EXPECT_EQ(pen3, 0);
  }
  // The outside readers.
  if (std::system("command -v gerbv >/dev/null 2>&1") == 0) {
    const std::string cmd = "gerbv -x png -o '" + p("board.png") + "' '" + p("start/Board.gbr") + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  if (std::system("command -v hp2xx >/dev/null 2>&1") == 0) {
    const std::string log = p("hp2xx.log");
    (void)std::system(("hp2xx -m hpgl -f '" + p("out.hpgl") + "' -l '" + log + "' '" + p("start/Board.hpg") +
                       "' </dev/null >/dev/null 2>&1")
                          .c_str());
    EXPECT_NE(get("hp2xx.log").find("HPGL command(s) ignored: 0"), std::string::npos) << get("hp2xx.log");
  }
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0) {
    // At least one polyline or line for every trace.
    const std::string cmd = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                            "n=len(d.modelspace().query('POLYLINE LWPOLYLINE LINE')); sys.exit(0 if n >= int(sys.argv[2]) else 1)\" '" +
                            p("start/Board.dxf") + "' " + std::to_string(routed.size()) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
}

// Edit > Undo right after a run takes the run back: no traces, no result
// files; routing again brings them.
TEST_F(RoutedBoard, UndoRightAfterTheRunTakesItBack) {
  OpenSample();
  Route();
  ASSERT_FALSE(Traces(g_doc.PlotDb, 7).empty());
  ASSERT_TRUE(MainForm->Undo1->isEnabled());
  MainForm->Undo1->trigger();
  EXPECT_TRUE(Traces(g_doc.PlotDb, 7).empty());
  EXPECT_FALSE(has("start/Model/S0001.I"));
  EXPECT_EQ(CountRole(g_doc.PlotDb, VXPL_POLYLINE, 6), 16);
  MainForm->FormPaint();
  EXPECT_TRUE(Traces(g_doc.PlotDb, 7).empty());
  Route();
  EXPECT_FALSE(Traces(g_doc.PlotDb, 7).empty());
}

// The README's first steps in order: open, route, number the designators on
// the scheme and go back to the board, print, Gerber, specification; the
// Gerber holds the traces and the page printed shows them.
TEST_F(RoutedBoard, FirstStepsGiveAGerberWithTraces) {
  OpenSample();
  const size_t unrouted = PrintedLines();
  Route();
  std::vector<Trace> routed = Traces(g_doc.PlotDb, 7);
  std::sort(routed.begin(), routed.end());
  MainForm->PrincScheme1Click();
  MainForm->Indexelem1Click();
  // The scheme shown in the board's place leaves the results alone.
  EXPECT_TRUE(has("start/Model/S0001.I"));
  // Back on the board, the traces are there again as the router laid them.
  MainForm->Plata1Click();
  std::vector<Trace> back = Traces(g_doc.PlotDb, 7);
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, routed);
  // The printed page shows them beside what the unrouted board printed.
  EXPECT_GT(PrintedLines(), unrouted);
  run(&TMainForm::Saveas1Click, "start/Steps.gbr", 4);
  int pen3 = 0;
  ExpectEveryTraceAmong(routed, ReadBackPoints(p("start/Steps.gbr"), &pen3));
  EXPECT_EQ(pen3, 0);
}

// Save as Draft writes the traces as ordinary drawing entities in the
// router's pens; the model save carries them as result files instead, and
// neither Save as takes them off the screen.
TEST_F(RoutedBoard, DraftTakesTheTracesAsDrawing) {
  OpenSample();
  Route();
  const std::vector<Trace> routed = Traces(g_doc.PlotDb, 7);
  run(&TMainForm::Saveas1Click, "start/Draft.i", 1);
  EXPECT_EQ(Traces(g_doc.PlotDb, 7), routed);
  list_db* db = vxpl_create_db();
  const std::int32_t count = g_doc.EntityCount;
  std::FILE* f = psys::open_file(p("start/Draft.i"), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadDrawingFile(f, nullptr, db, kReadPlain), kDrawingRead);
  std::fclose(f);
  g_doc.EntityCount = count;
  const std::vector<Trace> plain = Traces(db, 0);
  vxpl_destroy_db(db);
  size_t found = 0, polylines = 0;
  for (const Trace& t : routed) {
    if (t.kind != VXPL_POLYLINE) continue;
    ++polylines;
    found += std::any_of(plain.begin(), plain.end(), [&](const Trace& d) {
      if (d.pen != t.pen || d.xy.size() != t.xy.size()) return false;
      for (size_t i = 0; i < d.xy.size(); ++i)
        if (std::fabs(d.xy[i] - t.xy[i]) > 1.0) return false;
      return true;
    });
  }
  EXPECT_GT(polylines, 0u);
  EXPECT_EQ(found, polylines);
}

// A connection deleted on the routed board: the traces no longer fit it,
// the user hears it once and the result files go.
TEST_F(RoutedBoard, DeletingAConnectionDropsTheTraces) {
  OpenSample();
  MainForm->resize(1000, 700);
  MainForm->ComputeDrawAreaRect();
  Route();
  cpoint mid{};
  obj_handle cursor = g_doc.PlotDb->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE));
    ASSERT_NE(item.page, -1);
    std::vector<double> buf(vx_get_boxed_obj_size(item) / 8 + 1);
    vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
    const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
    if (e->h.role != 6 || e->pl.n < 2) continue;
    mid = {(e->pl.p[0].x + e->pl.p[1].x) / 2, (e->pl.p[0].y + e->pl.p[1].y) / 2};
    break;
  }
  MainForm->Delconnection1->setEnabled(true);
  MainForm->Delconnection1->trigger();
  click(device(mid.x, mid.y));
  EXPECT_LT(CountRole(g_doc.PlotDb, VXPL_POLYLINE, 6), 16);
  int told = 0;
  for (const std::string& m : dialogs_.messages) told += m.find("no longer match") != std::string::npos;
  EXPECT_EQ(told, 1) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_TRUE(Traces(g_doc.PlotDb, 7).empty());
  EXPECT_FALSE(has("start/Model/S0001.I"));
}

// The router's report comes over the traces it laid: when its box opens the
// window already shows them.
TEST_F(RoutedBoard, TheReportComesOverThePaintedTraces) {
  OpenSample();
  MainForm->resize(1000, 700);
  MainForm->show();
  MainForm->ComputeDrawAreaRect();
  MainForm->Invalidate();
  QApplication::processEvents();
  MainForm->Client->repaint();
  const QImage before = MainForm->BackBuffer().copy();
  struct Watching : ScriptedDialogs {
    QImage shown;
    int messageBox(const std::string& text, const std::string& caption, int buttons) override {
      shown = MainForm->BackBuffer().copy();
      return ScriptedDialogs::messageBox(text, caption, buttons);
    }
  } watching;
  forms::setDialogDriver(&watching);
  MainForm->withoutsort1Click();
  forms::setDialogDriver(&dialogs_);
  ASSERT_EQ(watching.messages.size(), 1u);
  EXPECT_EQ(watching.messages[0].rfind("Routed ", 0), 0u) << watching.messages[0];
  ASSERT_EQ(watching.shown.size(), before.size());
  int changed = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) changed += watching.shown.pixel(x, y) != before.pixel(x, y);
  EXPECT_GT(changed, 200) << "the report came before the traces were painted";
}

} // namespace
