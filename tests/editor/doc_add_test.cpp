// File > Add and File > Preview through the menu, the dialogs answered as
// data, a bloc put down by a real click on the drawing area, and the
// working drawing and the element list read back from their files.
#include "interact_draw_support.h"

#include "budget_files.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "editor/document/AddFile.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/shell/Controls.h"

namespace {

TEST(DocAddKind, ExtensionDecidesTheReaderWithoutRegardToCase) {
  struct Case {
    const char* path;
    AddReader reader;
  } cases[] = {
      {"/d/Part.I", AddReader::Drawing}, {"/d/Part.B", AddReader::Bloc},  {"/d/a.Dxf", AddReader::Dxf},
      {"/d/t.GRF", AddReader::Grf},      {"/d/x.gbr", AddReader::Gerber}, {"/d/p.HPG", AddReader::Hpgl},
      {"/d/p.plt", AddReader::Hpgl},     {"/d/Veskd8.dat", AddReader::None}, {"/d.b/noext", AddReader::None},
      {"/d/top.GBX", AddReader::Gerber}, {"/d/b.gbl", AddReader::Gerber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AddReaderOf(c.path), c.reader);
  }
  EXPECT_EQ(PreviewBlocPath("/lib/R12.bmp"), "/lib/R12.b");
  EXPECT_EQ(PreviewBlocPath("/lib.v2/R12"), "/lib.v2/R12.b");
  EXPECT_EQ(CompanionPathOf("/lib/Part.B"), "/lib/Part.ppb");
}

class DocAdd : public DrawCommandTest {
protected:
  void SetUp() override {
    DrawCommandTest::SetUp();
    ASSERT_TRUE(psys::create_dir(p("lib")));
  }
  void TearDown() override {
    MainForm->FileCloseItemClick();
    DrawCommandTest::TearDown();
  }

  // A bloc or drawing written by the system's own writer: a segment from
  // (1, 2) to (30, 40) mm and, when asked, a text at (5, 5) mm.
  void writeDrawing(const std::string& rel, bool withText) {
    list_db* db = vxpl_create_db();
    plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, 1), 1000, 2000, 30000, 40000);
    ASSERT_TRUE(vxpl_add_segment(db, &s));
    if (withText) {
      fx::Buffer t = fx::Text(fx::Header(0, 0, 0.0, 2), "R12", 5000, 5000, 2500);
      ASSERT_TRUE(vxpl_add_text(db, t.as<plot_text>()));
    }
    const std::string keep = g_doc.DrawingPath, keepCompanion = g_doc.CompanionPath;
    g_doc.DrawingPath = p(rel);
    ASSERT_TRUE(WriteDrawingFile(db, 0));
    g_doc.DrawingPath = keep;
    g_doc.CompanionPath = keepCompanion;
    vxpl_destroy_db(db);
  }
  void add(const std::string& rel) {
    dialogs_.fileChosen = rel.empty() ? "" : p(rel);
    MainForm->add1->trigger();
    QApplication::processEvents();
  }
  // A left click on the drawing area, then the paint it asks for.
  static void put(int x, int y) {
    click(0, x, y);
    QApplication::processEvents();
  }
  // The model regime on the new drawing, with an element-record file.
  void enterModel() {
    g_doc.ModelFilesActive = 1;
    g_doc.ModelRegime = 1;
    ASSERT_TRUE(psys::write_file(p("Model/Serv/Zapis.ink"), FormatZapisHeader(1)));
  }
  // The grid knot nearest to a client point, 5 mm grid, halves away from 0.
  static IntPoint knot(int x, int y) {
    const cpoint w = world(x, y);
    return IntPoint{std::int32_t(std::round(w.x / 5000.0) * 5000), std::int32_t(std::round(w.y / 5000.0) * 5000)};
  }
  static std::string listLine(const std::string& path, IntPoint k) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "%10d%10d%10d%10d         \r\n", k.x, k.y, k.x, k.y);
    return path + std::string(80 - path.size(), ' ') + tail;
  }
  std::string read(const std::string& rel) const {
    std::string s;
    return psys::read_file(p(rel), s) ? s : std::string();
  }
  // The segment item of a drawing file reads back as a segment or a
  // two-point polyline; true when one starts at (x, y).
  static bool segmentFrom(const std::vector<std::string>& items, double x, double y) {
    for (const std::string& e : items) {
      cpoint first{};
      if (e[0] == VXPL_SEGMENT) first = as<plot_segment>(e).s.p1;
      else if (e[0] == VXPL_POLYLINE) std::memcpy(&first, e.data() + 1 + 64, sizeof first);
      else continue;
      if (std::fabs(first.x - x) < 2 && std::fabs(first.y - y) < 2) return true;
    }
    return false;
  }
};

TEST_F(DocAdd, BlocsInAModelLandOnTheGridAndEachGetsAWholeListLine) {
  writeDrawing("lib/Part.B", false);
  enterModel();
  g_ed.GridVisible = 1;
  g_ed.GridStep = 5.0;
  g_ed.GridSnapMode = 2;

  add("lib/Part.B");
  EXPECT_EQ(g_ed.CommandCode, kCmdAdd);
  EXPECT_EQ(g_ed.PlacingState, 2);
  EXPECT_EQ(MainForm->CursorShapeNow(), crCross);
  EXPECT_EQ(g_doc.AddedFilePath, p("lib/Part.B"));
  EXPECT_TRUE(MainForm->Copybloc1->isEnabled());
  // Into an empty drawing: no snapshot, so nothing for Undo.
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
  EXPECT_EQ(forms::clipCursorRect().bottom, g_ed.DrawAreaRect.bottom);
  EXPECT_EQ(read("Model/Serv/Prizn.dat"), ""); // written whole when put down

  const IntPoint k1 = knot(203, 151);
  put(203, 151);
  EXPECT_EQ(g_ed.PlacingState, 0);
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
  EXPECT_EQ(g_doc.CompanionFile, nullptr);
  const std::string first = listLine(p("lib/Part.B"), k1);
  ASSERT_EQ(first.size(), static_cast<size_t>(kPriznLineBytes));
  EXPECT_EQ(read("Model/Serv/Prizn.dat"), first);
  // The bloc's origin is on the knot: its segment starts 1 and 2 mm off it.
  auto back = readBack();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(segmentFrom(back, k1.x + 1000.0, k1.y + 2000.0));

  // A second Add and a File > Copy of the same bloc, each put down.
  add("lib/Part.B");
  const IntPoint k2 = knot(331, 222);
  put(331, 222);
  MainForm->Copybloc1->trigger();
  EXPECT_EQ(g_ed.PlacingState, 2);
  const IntPoint k3 = knot(402, 97);
  put(402, 97);
  EXPECT_EQ(read("Model/Serv/Prizn.dat"),
            first + listLine(p("lib/Part.B"), k2) + listLine(p("lib/Part.B"), k3));
  back = readBack();
  EXPECT_EQ(back.size(), 3u);
  EXPECT_TRUE(segmentFrom(back, k3.x + 1000.0, k3.y + 2000.0));
  std::vector<ElementRecord> records;
  std::int32_t lastLine = 0;
  ASSERT_TRUE(ReadElementRecords(lastLine, records));
  EXPECT_EQ(records.size(), 3u);
}

TEST_F(DocAdd, ADrawingMergesAtOnceABlocWaitsForItsClick) {
  writeDrawing("lib/Part.B", false); // first: it leaves no Part.ppb
  writeDrawing("lib/Part.I", true);
  add("lib/Part.I");
  EXPECT_EQ(g_ed.PlacingState, 0);
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
  EXPECT_EQ(g_doc.CompanionFile, nullptr);
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_TRUE(MainForm->Saveas1->isEnabled());
  EXPECT_FALSE(has("Model/Tmp/Handler.dat")); // an empty drawing takes no snapshot
  auto back = readBack();
  ASSERT_EQ(back.size(), 2u); // the segment and its text, at their own coordinates
  EXPECT_TRUE(segmentFrom(back, 1000, 2000));

  add("lib/Part.B");
  EXPECT_TRUE(has("Model/Tmp/Handler.dat"));
  EXPECT_EQ(g_ed.PlacingState, 2);
  EXPECT_EQ(readBack().size(), 2u);
  put(300, 200);
  back = readBack();
  EXPECT_EQ(back.size(), 3u);
  const cpoint w = world(300, 200);
  EXPECT_TRUE(segmentFrom(back, w.x + 1000, w.y + 2000));
  // In the drawing regime no list line is started.
  EXPECT_FALSE(has("Model/Serv/Prizn.dat"));
}

TEST_F(DocAdd, ARightClickPutsTheBlocDownBeforeAddAsksAgain) {
  writeDrawing("lib/Part.b", false);
  writeDrawing("lib/Next.i", false);
  add("lib/Part.b");
  // The right release puts the bloc down and arms Add again at once, before
  // the paint that completes the placement: the placement comes first.
  dialogs_.fileChosen = p("lib/Next.i");
  click(1, 260, 190);
  QApplication::processEvents();
  const cpoint w = world(260, 190);
  const auto back = readBack();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(segmentFrom(back, w.x + 1000, w.y + 2000));
  EXPECT_TRUE(segmentFrom(back, 1000, 2000));
  EXPECT_EQ(g_ed.PlacingState, 0);
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
}

TEST_F(DocAdd, ABlocOpenedWithFileOpenIsPutDownAtTheClick) {
  writeDrawing("lib/Part.b", false);
  MainForm->OpenDialog.FilterIndex = 5;
  dialogs_.fileChosen = p("lib/Part.b");
  MainForm->FileOpenItem->setEnabled(true);
  MainForm->FileOpenItem->trigger();
  ASSERT_EQ(g_ed.PlacingState, 2);
  EXPECT_FALSE(has("lib/Untitl.i"));
  put(150, 120);
  const cpoint w = world(150, 120);
  std::FILE* f = psys::open_file(p("lib/Untitl.i"), "rb");
  ASSERT_NE(f, nullptr);
  list_db* db = vxpl_create_db();
  ReadDrawingFile(f, nullptr, db, 0);
  std::fclose(f);
  const auto items = live(db);
  vxpl_destroy_db(db);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(segmentFrom(items, w.x + 1000, w.y + 2000));
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
}

TEST_F(DocAdd, IntoAPlotADrawingMergesOnceAndABlocIsPlacedOnlyAtTheClick) {
  drawingWith(2, false);
  g_doc.DocumentKind = kDocHpgl;
  ASSERT_TRUE(CommitPlotDb());
  writeDrawing("lib/Part.i", false);
  writeDrawing("lib/Part.b", false);

  add("lib/Part.i");
  EXPECT_EQ(g_doc.DocumentKind, kDocHpgl);
  EXPECT_EQ(live(g_doc.PlotDb).size(), 3u);
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
  EXPECT_EQ(g_doc.CompanionFile, nullptr);
  EXPECT_EQ(g_ed.PlacingState, 0);

  add("lib/Part.b");
  EXPECT_EQ(live(g_doc.PlotDb).size(), 3u);
  EXPECT_EQ(g_ed.PlacingState, 2);
  put(250, 250);
  EXPECT_EQ(live(g_doc.PlotDb).size(), 4u);
  EXPECT_EQ(g_doc.DocumentKind, kDocHpgl);
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
}

// Merged without a commit, but each merge takes a snapshot first, so Undo
// takes back the last merge rather than an older change.
TEST_F(DocAdd, ExchangeFilesAreReadWithoutCommitAndUndoTakesThemBack) {
  drawingWith(2, false);
  ASSERT_TRUE(CommitPlotDb());
  const std::string handler = read("Model/Handler.dat");
  ASSERT_FALSE(handler.empty());
  ASSERT_TRUE(psys::write_file(p("lib/Plan.DXF"), "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n2\n0\nEOF\n"));
  ASSERT_TRUE(psys::write_file(p("lib/p.plt"), "IN;PU0,0;PD400,400;\n"));
  add("lib/Plan.DXF");
  EXPECT_EQ(live(g_doc.PlotDb).size(), 3u);
  add("lib/p.plt");
  EXPECT_EQ(live(g_doc.PlotDb).size(), 4u);
  // What a reader leaves out is said once.
  ASSERT_TRUE(psys::write_file(p("lib/t.dxf"), "0\nTEXT\n1\nA\n0\nLINE\n11\n1\n21\n2\n0\nEOF\n"));
  dialogs_.messages.clear();
  add("lib/t.dxf");
  EXPECT_EQ(live(g_doc.PlotDb).size(), 5u);
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Not read from the file: 1 DXF TEXT entities."});
  EXPECT_EQ(read("Model/Handler.dat"), handler);
  EXPECT_EQ(g_doc.AddedFilePath, ""); // only drawings and blocs can be copied
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_EQ(g_doc.DocumentChanged, 1);
  ASSERT_TRUE(MainForm->Undo1->isEnabled());
  MainForm->Undo1Click();
  // Undo takes back the last file added.
  EXPECT_EQ(live(g_doc.PlotDb).size(), 4u);
}

// Every file past the reading budget, and one near it that draws nothing,
// added through the menu into a model's drawing: one message, and the drawing, its entity counter, Undo and every
// file of the model exactly as before.
TEST_F(DocAdd, AFilePastTheReadingBudgetChangesNothing) {
  enterModel();
  drawingWith(2, false);
  ASSERT_TRUE(CommitPlotDb());
  ASSERT_TRUE(psys::write_file(p("lib/Plan.dxf"), "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n2\n0\nEOF\n"));
  add("lib/Plan.dxf"); // Undo now takes back this file
  ASSERT_EQ(live(g_doc.PlotDb).size(), 3u);
  ASSERT_TRUE(MainForm->Undo1->isEnabled());
  auto modelFiles = [this] {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(p("Model")))
      if (e.is_regular_file()) psys::read_file(e.path().string(), files[e.path().string()]);
    return files;
  };
  const auto files = modelFiles();
  const auto drawing = live(g_doc.PlotDb);
  const std::int32_t counter = g_doc.EntityCount, changed = g_doc.DocumentChanged;
  const int cursor = MainForm->CursorShapeNow();
  std::vector<budgetfx::File> hostile = budgetfx::Files();
  for (budgetfx::File& file : budgetfx::NothingDrawnFiles()) hostile.push_back(std::move(file));
  for (const budgetfx::File& file : hostile) {
    SCOPED_TRACE(file.name);
    ASSERT_TRUE(psys::write_file(p(std::string("lib/") + file.name), file.bytes));
    messages_.clear();
    dialogs_.messages.clear();
    add(std::string("lib/") + file.name);
    std::vector<std::string> said = dialogs_.messages;
    said.insert(said.end(), messages_.begin(), messages_.end());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(file.message), std::string::npos) << said[0];
    EXPECT_EQ(live(g_doc.PlotDb), drawing);
    EXPECT_EQ(g_doc.EntityCount, counter);
    EXPECT_EQ(g_doc.DocumentChanged, changed);
    EXPECT_EQ(MainForm->CursorShapeNow(), cursor);
    EXPECT_EQ(g_ed.PlacingState, 0);
    EXPECT_EQ(g_doc.DocumentFile, nullptr);
    EXPECT_TRUE(MainForm->Undo1->isEnabled());
    EXPECT_EQ(modelFiles(), files);
  }
  MainForm->Undo1Click();
  EXPECT_EQ(live(g_doc.PlotDb).size(), 2u);
}

TEST_F(DocAdd, APlotAddedWithoutADatabaseStartsAPlotDocument) {
  ASSERT_TRUE(psys::write_file(p("lib/x.GBR"), "G54D15*X100Y100D02*X200Y200D01*M02*\n"));
  ASSERT_TRUE(psys::write_file(p("lib/p.hpg"), "IN;PU0,0;PD400,400;\n"));
  // A plot of no plot's name behind a printer's reset and job language.
  ASSERT_TRUE(psys::write_file(p("lib/w.hpgl"), "\x1b" "E\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\n\x1b%-1B"
                                                "IN;PU0,0;PD400,400;\x1b" "E\x1b%-12345X"));
  struct Row {
    const char* file;
    int kind, x2;
  } rows[] = {{"lib/x.GBR", kDocGerber, 16535}, {"lib/p.hpg", kDocHpgl, 16800}, {"lib/w.hpgl", kDocHpgl, 16800}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    g_doc.DocumentChanged = 0; // discarded
    MainForm->FileCloseItemClick();
    MainForm->NewPelmora1->trigger();
    ASSERT_EQ(g_doc.PlotDb, nullptr);
    const std::int32_t plotter = MainViewSettings.PlotterMode, flag = MainViewSettings.pens[0].flag;
    add(row.file);
    ASSERT_NE(g_doc.PlotDb, nullptr);
    EXPECT_EQ(g_doc.DocumentKind, row.kind);
    EXPECT_EQ(MainViewSettings.rect[2], row.x2);
    EXPECT_EQ(MainViewSettings.PlotterMode, plotter);
    EXPECT_EQ(MainViewSettings.pens[0].flag, flag);
    EXPECT_EQ(live(g_doc.PlotDb).size(), 1u);
    EXPECT_TRUE(MainForm->Copybloc1->isEnabled());
    EXPECT_FALSE(ControlEnabled(*MainForm, "OpenBtn"));
    EXPECT_EQ(g_doc.DocumentFile, nullptr);
  }
}

TEST_F(DocAdd, RefusedOrCancelledAddChangesNothing) {
  enterModel();
  const std::string longName = "lib/" + std::string(90, 'r') + ".b";
  writeDrawing(longName, false);
  struct Row {
    const char* name;
    std::string file;
    bool said;
  } rows[] = {{"cancelled", "", false}, {"missing", "lib/Gone.b", true}, {"past 80 columns", longName, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    messages_.clear();
    dialogs_.messages.clear();
    MainForm->Undo1->setEnabled(false);
    add(row.file);
    EXPECT_EQ(!messages_.empty() || !dialogs_.messages.empty(), row.said);
    EXPECT_EQ(g_ed.PlacingState, 0);
    EXPECT_EQ(g_doc.DocumentFile, nullptr);
    EXPECT_EQ(g_doc.PlotDb, nullptr);
    EXPECT_FALSE(ElementListLinePending());
    EXPECT_FALSE(MainForm->Undo1->isEnabled());
    EXPECT_FALSE(has("Model/Serv/Prizn.dat"));
  }
}

TEST_F(DocAdd, SelectAComponentTakesTheViewersFileWithoutTheDialog) {
  writeDrawing("lib/Part.i", false);
  dialogs_.fileChosen = p("lib/Other.i"); // would be taken if the dialog were shown
  g_ed.CommandCode = kCmdSelectComponent;
  g_ed.SelectComponentFlag = 1;
  g_ed.SelectedComponentPath.clear();
  MainForm->add1Click();
  EXPECT_EQ(g_doc.PlotDb, nullptr); // nothing selected: nothing done
  g_ed.SelectedComponentPath = p("lib/Part.i");
  MainForm->add1Click();
  g_ed.SelectComponentFlag = 0;
  EXPECT_EQ(g_ed.CommandCode, kCmdSelectComponent);
  EXPECT_EQ(MainForm->OpenDialog.FileName, p("lib/Part.i"));
  EXPECT_EQ(MainForm->OpenDialog.FilterIndex, 4); // File > Open starts on Model again
  EXPECT_EQ(readBack().size(), 1u);
}

TEST_F(DocAdd, PreviewPlacesTheBlocOfThePictureWithoutTextsOrListLine) {
  writeDrawing("lib/R12.b", true);
  ASSERT_TRUE(has("lib/R12.ppb"));
  ASSERT_TRUE(psys::write_file(p("lib/R12.bmp"), "BM"));
  ASSERT_TRUE(psys::write_file(p("lib/R13.bmp"), "BM"));
  g_doc.ModelFilesActive = 1;

  dialogs_.fileChosen = p("lib/R13.bmp"); // no R13.b beside it
  MainForm->Preview1->setEnabled(true);
  MainForm->Preview1->trigger();
  EXPECT_EQ(g_ed.CommandCode, kCmdPreview);
  EXPECT_EQ(g_ed.PlacingState, 0);
  EXPECT_EQ(g_doc.PlotDb, nullptr);

  dialogs_.fileChosen = p("lib/R12.bmp");
  MainForm->Preview1->trigger();
  EXPECT_EQ(g_ed.PlacingState, 2);
  EXPECT_EQ(g_doc.CompanionFile, nullptr);
  ASSERT_NE(g_doc.PlotDb, nullptr);
  EXPECT_EQ(g_doc.DrawingPath, p("Model/Untitl.i"));
  EXPECT_TRUE(MainForm->Savebloc1->isEnabled());
  EXPECT_FALSE(MainForm->FileOpenItem->isEnabled());
  EXPECT_TRUE(MainForm->Creating1->isEnabled());
  put(280, 180);
  const auto back = readBack();
  ASSERT_EQ(back.size(), 1u);
  const cpoint w = world(280, 180);
  EXPECT_TRUE(segmentFrom(back, w.x + 1000, w.y + 2000));
  EXPECT_EQ(read("Model/Serv/Prizn.dat"), "");
}

} // namespace

// Every view of the start folder's element library, scheme symbol and board
// footprint, put down in a model with Add and a click: each becomes one
// element whose contacts are the bloc's own pins.
TEST_F(DocAdd, EveryLibraryViewPutDownBecomesAnElementWithItsPins) {
  const std::string lib = std::string(ORV_START_DIR) + "/Lib";
  std::vector<std::string> blocs;
  for (const std::string& name : psys::list_dir(lib, "*.b")) blocs.push_back(lib + "/" + name);
  for (const std::string& name : psys::list_dir(lib + "/Mont", "*.b")) blocs.push_back(lib + "/Mont/" + name);
  ASSERT_EQ(blocs.size(), 22u) << "eleven elements, two views each";

  auto pinsByOwner = [](const list_db* db) {
    std::map<int, int> pins;
    obj_handle cursor = db->head;
    for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT)); !vx_is_null(item);
         item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT))) {
      const auto s = vxpl_get<plot_segment>(item);
      if (s.h.role == 2 && s.h.ref1 > 0) ++pins[s.h.owner];
    }
    return pins;
  };
  std::vector<int> want;
  for (const std::string& b : blocs) {
    std::FILE* f = psys::open_file(b, "rb");
    ASSERT_NE(f, nullptr) << b;
    list_db* db = vxpl_create_db();
    ReadDrawingFile(f, nullptr, db, kReadPlain);
    std::fclose(f);
    int n = 0;
    for (const auto& [owner, count] : pinsByOwner(db)) n += count;
    vxpl_destroy_db(db);
    ASSERT_GT(n, 0) << b;
    want.push_back(n);
  }

  enterModel();
  for (size_t i = 0; i < blocs.size(); ++i) {
    dialogs_.fileChosen = blocs[i];
    MainForm->add1->trigger();
    QApplication::processEvents();
    ASSERT_EQ(g_ed.PlacingState, 2) << blocs[i] << ::testing::PrintToString(dialogs_.messages);
    put(60 + 35 * static_cast<int>(i % 11), 100 + 120 * static_cast<int>(i / 11));
    ASSERT_EQ(g_ed.PlacingState, 0) << blocs[i];
  }
  const std::map<int, int> got = pinsByOwner(g_doc.PlotDb);
  ASSERT_EQ(got.size(), blocs.size());
  for (size_t i = 0; i < blocs.size(); ++i) EXPECT_EQ(got.at(static_cast<int>(i) + 1), want[i]) << blocs[i];
  std::vector<ElementRecord> records;
  std::int32_t lastLine = 0;
  ASSERT_TRUE(ReadElementRecords(lastLine, records));
  EXPECT_EQ(records.size(), blocs.size());
}
