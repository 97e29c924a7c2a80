// File > Open through the main window's menu, the dialog answered as data:
// the kind each file opens as, the regime, the model import and the commit.
#include "doc_reader_support.h"
#include "doc_file_support.h"

#include "budget_files.h"
#include "core_plot_fixtures.h"
#include "tests/support/file_size_limit.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/FileOpen.h"

#include "editor/document/Open.h"
#include "editor/edit/PickBoxes.h"
#include "editor/edit/PlotIndex.h"
#include "editor/state/CoreMessages.h"
#include "editor/shell/Controls.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

namespace {

class DocOpen : public DocFileTest {
protected:
  // File > Open from its menu item, the dialog answered with `rel`.
  void open(const std::string& rel, int filter) {
    dialogs_.fileChosen = p(rel);
    dialogs_.filter = filter;
    dialogs_.messages.clear();
    MainForm->FileOpenItem->trigger();
  }
  static std::string caption() { return MainForm->windowTitle().toStdString(); }
  static std::string segmentDrawing() {
    using namespace docfx;
    return Drawing(Pair({P(1, 2), P(30, 40), Attr(0, 1), End()}));
  }
};

TEST(DocOpenKind, ExtensionWithoutCaseNameExactly) {
  struct Case {
    const char* path;
    OpenReader reader;
    int kind;
  } cases[] = {
      {"/d/DRAWING.I", OpenReader::Drawing, kDocDrawing}, {"/d/Plan.Dxf", OpenReader::Dxf, kDocDrawing},
      {"/d/x.GBR", OpenReader::Gerber, kDocGerber},       {"/d/part.B", OpenReader::Bloc, kDocDrawing},
      {"/d/t.Grf", OpenReader::Grf, kDocDrawing},         {"/d/veskd8.dat", OpenReader::Hpgl, kDocHpgl},
      {"/d/Veskd8.dat", OpenReader::TaskGraph, kDocRouteGraph}, {"/d/VESKD8.DAT", OpenReader::TaskGraph, kDocRouteGraph},
      {"/d/Veskd8.i", OpenReader::Drawing, kDocDrawing},  {"/d/foo.dat", OpenReader::Hpgl, kDocHpgl},
      {"/d/noext", OpenReader::Hpgl, kDocHpgl},           {"/d/a.plt", OpenReader::Hpgl, kDocHpgl},
      {"/d/top.gbx", OpenReader::Gerber, kDocGerber},     {"/d/top.GTL", OpenReader::Gerber, kDocGerber},
      {"/d/b.art", OpenReader::Gerber, kDocGerber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const OpenKind k = OpenKindOf(c.path);
    EXPECT_EQ(k.reader, c.reader);
    EXPECT_EQ(k.documentKind, c.kind);
  }
}

TEST_F(DocOpen, EachKindSetsViewCaptionAndCommit) {
  put("d/DRAWING.I", segmentDrawing());
  put("d/Plan.Dxf", "0\nEOF\n");
  put("d/x.GBR", "");
  put("d/veskd8.dat", "IN;PU0,0;PD400,400;\n");
  put("d/Veskd8.dat", "");
  put("d/foo.dat", "IN;PU0,0;PD400,400;\n");
  const std::string draft = "            DRAFT";
  struct Case {
    const char* file;
    int kind;
    const char* label;
    int rect2; // the view rectangle's x2
    bool committed;
  } cases[] = {
      {"d/DRAWING.I", kDocDrawing, "            DRAFT", 420, true},
      {"d/Plan.Dxf", kDocDrawing, "            DRAFT", 420, false},
      {"d/x.GBR", kDocGerber, "", 16535, true},
      {"d/veskd8.dat", kDocHpgl, "", 16800, true},
      {"d/Veskd8.dat", kDocRouteGraph, "", 420, false},
      {"d/foo.dat", kDocHpgl, "", 16800, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    open(c.file, 3);
    EXPECT_EQ(g_doc.DocumentKind, c.kind);
    EXPECT_EQ(MainViewSettings.rect[2], c.rect2);
    EXPECT_EQ(caption(), p(c.file) + c.label);
    EXPECT_EQ(has("d/Untitl.i"), c.committed);
    EXPECT_FALSE(MainForm->FileOpenItem->isEnabled());
    EXPECT_TRUE(MainForm->FileCloseItem->isEnabled());
    EXPECT_EQ(g_doc.DocumentFile, nullptr);
    if (c.kind == kDocDrawing) { EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Regime - DRAFT"}); }
    if (c.kind == kDocRouteGraph) EXPECT_TRUE(g_doc.ModelFolder.empty());
    else EXPECT_EQ(g_doc.ModelFolder, p("d"));
    MainForm->FileCloseItem->trigger();
    psys::delete_file(p("d/Untitl.i"));
  }
  // A drawing after a plot takes the A3 sheet again.
  open("d/DRAWING.I", 3);
  EXPECT_EQ(SheetFormat[2], 420);
  EXPECT_EQ(SheetFormat[3], 297);
  EXPECT_EQ(MainForm->Edit2->text().toStdString(), p("d"));
}

TEST_F(DocOpen, ExchangeFilesSayOnceWhatWasLeftOut) {
  // A Gerber file of no Gerber name, known by its content, and a DXF with
  // texts: each opens with what it holds and one message for the rest.
  put("d/board.top", "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.25*%\nD10*\nX0Y0D02*\nX10000Y0D01*\nM02*\n");
  open("d/board.top", 3);
  EXPECT_EQ(g_doc.DocumentKind, kDocGerber);
  EXPECT_TRUE(dialogs_.messages.empty());
  MainForm->FileCloseItem->trigger();
  put("d/texts.dxf", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nA\n0\nTEXT\n1\nB\n0\nLINE\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
  open("d/texts.dxf", 3);
  EXPECT_EQ(dialogs_.messages,
            (std::vector<std::string>{"Regime - DRAFT", "Not read from the file: 2 DXF TEXT entities."}));
  MainForm->FileCloseItem->trigger();
  put("d/far.plt", "PU0,0;PD99999999999,0;PU;");
  open("d/far.plt", 3);
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::string>{"Not read from the file: 1 entities with coordinates not finite or beyond 1 km."});
  MainForm->FileCloseItem->trigger();
  // A plot behind a printer's reset and job-language lines, of a name no
  // reader has: its plot, nothing else, and nothing to say.
  put("d/plot.hpgl", "\x1b" "E\x1b%-12345X@PJL SET PAPER=A4\r\n@PJL ENTER LANGUAGE=HPGL2\r\n\x1b" "E\x1b%-1B"
                     "IN;SP1;PU0,0;PD400,0,400,400;PU;\x1b" "E\x1b%-12345X");
  open("d/plot.hpgl", 3);
  EXPECT_EQ(g_doc.DocumentKind, kDocHpgl);
  EXPECT_TRUE(dialogs_.messages.empty());
  ASSERT_NE(g_doc.PlotDb, nullptr);
  EXPECT_EQ(xt::Described(g_doc.PlotDb), std::vector<std::string>{"P0 (0,0) (10000,0) (10000,10000)"});
}

// Every file past the reading budget, opened through the menu, as a draft
// and as a model: one message, and the editor as it was, no document, no
// working drawing and no model's files imported.
TEST_F(DocOpen, AFilePastTheReadingBudgetOpensNothing) {
  ASSERT_TRUE(psys::create_dir(p("start/Model")));
  put("m/Zapis.ink", "zapis");
  const std::string caption0 = caption();
  const std::int32_t kind = g_doc.DocumentKind, rect2 = MainViewSettings.rect[2];
  const int cursor = MainForm->CursorShapeNow();
  for (const budgetfx::File& file : budgetfx::Files()) {
    for (const int filter : {3, 4}) {
      SCOPED_TRACE(std::string(file.name) + (filter == 4 ? " as a model" : ""));
      const std::string rel = std::string(filter == 4 ? "m/" : "d/") + file.name;
      put(rel, file.bytes);
      open(rel, filter);
      ASSERT_EQ(dialogs_.messages.size(), 1u);
      EXPECT_NE(dialogs_.messages[0].find(file.message), std::string::npos);
      EXPECT_EQ(g_doc.PlotDb, nullptr);
      EXPECT_EQ(g_doc.DocumentFile, nullptr);
      EXPECT_EQ(g_doc.DocumentKind, kind);
      EXPECT_EQ(g_doc.ModelRegime, 0);
      EXPECT_EQ(MainViewSettings.rect[2], rect2);
      EXPECT_EQ(caption(), caption0);
      EXPECT_EQ(MainForm->CursorShapeNow(), cursor);
      EXPECT_TRUE(MainForm->FileOpenItem->isEnabled());
      EXPECT_FALSE(has("d/Untitl.i") || has("m/Untitl.i") || has("start/Model/Untitl.i"));
      EXPECT_TRUE(psys::list_dir(p("start/Model"), "*").empty());
      psys::delete_file(p(rel));
    }
  }
}

// The editor opens the drawings it saves at the sizes it is built for: a
// drawing of more entities than a foreign file may make is no damaged file.
TEST_F(DocOpen, ADrawingLargerThanAForeignFileMayMakeOpens) {
  const std::uint64_t segments = exchange::kFileEntityBudget + 1;
  put("d/large.i", budgetfx::DrawingOfTooManySegments(segments));
  g_doc.EntityCount = 0;
  open("d/large.i", 3);
  for (const std::string& said : dialogs_.messages) EXPECT_EQ(said.find("probably damaged"), std::string::npos) << said;
  ASSERT_NE(g_doc.PlotDb, nullptr);
  EXPECT_EQ(static_cast<std::uint64_t>(g_doc.EntityCount), segments);
}

// The window idle after the paint Open asked for brings the snap index and
// the pick's boxes up to date, so the first mouse move or click after Open
// builds neither; a moment of events without a paint leaves them be.
TEST_F(DocOpen, TheIndexesAreBuiltWhileTheWindowIsIdleAfterOpen) {
  put("d/board.i", segmentDrawing());
  MainForm->show();
  // Waits for `ms`, or until `done` holds: on a loaded machine the idle
  // build may come late, so the wait for it is bounded by a deadline rather
  // than fixed.
  auto idle = [](int ms, auto done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  open("d/board.i", 3);
  ASSERT_NE(g_doc.PlotDb, nullptr);
  const std::uint64_t snaps = plotindex::Builds(), picks = pickboxes::Builds();
  idle(5000, [&] { return plotindex::Builds() > snaps && pickboxes::Builds() > picks; });
  EXPECT_EQ(plotindex::Builds(), snaps + 1);
  EXPECT_EQ(pickboxes::Builds(), picks + 1);
  EXPECT_NE(plotindex::For(g_doc.PlotDb), nullptr);
  EXPECT_NE(pickboxes::For(g_doc.PlotDb), nullptr);
  idle(100, [] { return false; });
  EXPECT_EQ(plotindex::Builds(), snaps + 1);
  EXPECT_EQ(pickboxes::Builds(), picks + 1);
}

TEST_F(DocOpen, ModelImportsItsFiles) {
  put("m/board.i", segmentDrawing());
  put("m/Zapis.ink", "zapis");
  put("m/Prizn1.dat", "M1");
  put("m/Prizn.dat", "new");
  // A result drawing without records (the board shows its traces: none).
  put("m/S0001.I", std::string("\x4B\x82", 2));
  put("m/S0003.I", "three");
  put("m/Untitl.i", "stale");
  ASSERT_TRUE(psys::create_dir(p("start/Model")));
  put("start/Model/Serv/Prizn.dat", "old");
  open("m/board.i", 4);
  EXPECT_EQ(g_doc.ModelRegime, 1);
  EXPECT_EQ(g_doc.ModelFilesActive, 1);
  EXPECT_EQ(g_doc.ModelView, kViewBoard);
  EXPECT_EQ(g_doc.ModelFolder, p("start/Model"));
  EXPECT_EQ(g_doc.DrawingPath, p("start/Model/Untitl.i"));
  EXPECT_EQ(caption(), p("m/board.i") + "            MODEL");
  EXPECT_EQ(dialogs_.messages, (std::vector<std::string>{"Prizn.dat,... - old", "Close Dorvik and delete files from Serv",
                                                         "Regime - MODEL"}));
  std::string bytes;
  EXPECT_TRUE(psys::read_file(p("start/Model/Serv/Zapis.ink"), bytes));
  EXPECT_EQ(bytes, "zapis");
  EXPECT_TRUE(psys::read_file(p("start/Model/Serv/Prizn.dat"), bytes));
  EXPECT_EQ(bytes, "new");
  EXPECT_TRUE(has("start/Model/S0001.I"));
  EXPECT_FALSE(has("start/Model/S0003.I"));
  // The working drawing is the commit's, not the model folder's stale copy.
  EXPECT_TRUE(psys::read_file(p("start/Model/Untitl.i"), bytes));
  EXPECT_NE(bytes, "stale");
  EXPECT_TRUE(psys::read_file(p("m/Untitl.i"), bytes));
  EXPECT_EQ(bytes, "stale");
  EXPECT_TRUE(MainForm->RenewFcoord1->isEnabled());
  EXPECT_TRUE(MainForm->PrincScheme1->isEnabled());
  EXPECT_FALSE(MainForm->Plata1->isEnabled());
  EXPECT_FALSE(MainForm->Otrezokpolyline1->isEnabled());
  EXPECT_EQ(MainForm->Edit2->text().toStdString(), p("start/Model"));
}

TEST_F(DocOpen, ModelWithoutZapisFallsBackToDraft) {
  put("m/board.i", segmentDrawing());
  put("m/Prizn1.dat", "S");
  open("m/board.i", 4);
  // The box says what is missing, where, and what was opened instead.
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  const std::string& said = dialogs_.messages[0];
  EXPECT_EQ(said.rfind("Element is not", 0), 0u) << said;
  for (const std::string& part : {std::string("Zapis.ink"), "\"" + p("m") + "\"", "\"" + p("m/board.i") + "\"",
                                  std::string("drawing (DRAFT)")})
    EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
  EXPECT_EQ(dialogs_.messages[1], "Regime - DRAFT");
  EXPECT_EQ(g_doc.ModelRegime, 0);
  EXPECT_EQ(g_doc.ModelFilesActive, 0);
  EXPECT_EQ(caption(), p("m/board.i") + "            DRAFT");
  EXPECT_EQ(g_doc.ModelFolder, p("m"));
  EXPECT_TRUE(has("m/Untitl.i"));
  EXPECT_FALSE(has("start/Model"));
}

TEST_F(DocOpen, CancelOrUnreadableFileChangesNothing) {
  const std::string before = caption();
  open("gone/board.i", 4); // missing: the dialog's answer cannot be opened
  dialogs_.fileChosen.clear();
  MainForm->FileOpenItem->trigger(); // cancelled
  EXPECT_EQ(g_doc.ModelRegime, 0);
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  EXPECT_EQ(caption(), before);
  EXPECT_TRUE(MainForm->FileOpenItem->isEnabled());
  EXPECT_FALSE(MainForm->FileCloseItem->isEnabled());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DocOpen, BlocWaitsForThePlacement) {
  put("b/Part.b", segmentDrawing());
  open("b/Part.b", 5);
  EXPECT_EQ(g_ed.PlacingState, 2);
  EXPECT_NE(g_doc.DocumentFile, nullptr);
  EXPECT_EQ(g_doc.CompanionFile, nullptr); // no Part.ppb
  EXPECT_EQ(g_doc.CompanionPath, p("b/Part.ppb"));
  EXPECT_FALSE(has("b/Untitl.i"));
  EXPECT_EQ(caption(), p("b/Part.b") + "            DRAFT");
  std::fclose(g_doc.DocumentFile);
  g_doc.DocumentFile = nullptr;
  g_ed.PlacingState = 0;
}

TEST_F(DocOpen, KoTextFilter) {
  const auto open = forms::parseFilter(MainForm->OpenDialog.Filter);
  ASSERT_EQ(open.size(), 10u);
  EXPECT_EQ(open[8].caption, "Ko_text(*.grf)");
  EXPECT_EQ(open[9].pattern, "*.*");
}


// A drawing file of every kind the reader makes: segments over several of
// the writer's buffers, arcs (one written with its ends swapped), a circle,
// an ellipse, an elliptic arc, polylines of one point, of a chunk and of
// more points than a buffer holds, contacts and texts of both fonts.
// `longPolylines` more polylines of 600 points make the file as large as asked.
void WriteEveryKindDrawing(const std::string& path, int longPolylines = 0) {
  using namespace fx;
  list_db* db = vxpl_create_db();
  int n = 0;
  auto hdr = [&](int pen, int lt, double width) { return Header(pen, lt, width, ++n); };
  for (int i = 0; i < 140; ++i) {
    plot_segment s = Segment(hdr(i % 8, i % 7, 250.0 + i), 1000.0 * i, -500.0 * i, 1000.0 * i + 777.5, 123.25 * i);
    vxpl_add_segment(db, &s);
  }
  plot_arc arc = Arc(hdr(1, 2, 300.0), 10000, 20000, 5000, 0.5, 1.5);
  plot_arc back = Arc(hdr(2, 0, 0.0), -10000, 5000, 5000, 5.5, 0.5);
  plot_circle c = Circle(hdr(3, 1, 500.0), 40000, 30000, 2500);
  plot_ellip el = Ellipse(hdr(4, 3, 0.0), 1000, 2000, 0.6, 0.8, 30000, 20000);
  plot_trellip ea = EllArc(hdr(5, 4, 100.0), -3000, 4000, 0.0, 1.0, 30000, 20000, 0.1, 3.0);
  vxpl_add_arc(db, &arc);
  vxpl_add_arc(db, &back);
  vxpl_add_circle(db, &c);
  vxpl_add_ellip(db, &el);
  vxpl_add_trellip(db, &ea);
  entity_header contact = hdr(1, 0, 1016.0);
  contact.role = 2;
  plot_segment marker = Segment(contact, 5000, 6000, 5000, 6000);
  vxpl_add_segment(db, &marker);
  contact.ref1 = 1;
  plot_segment pin = Segment(contact, 7000, 8000, 7000, 8000);
  vxpl_add_segment(db, &pin);
  for (int count : {1, 20, 509, 600}) {
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < count; ++k) pts.push_back({2500.0 * std::cos(0.01 * k) + 3.5 * k, 40.0 * k - 1.25});
    Buffer pl = Polyline(hdr(count % 8, 0, 0.0), count > 20, pts);
    vxpl_add_polyline(db, pl.as<plot_polyline>());
  }
  Buffer outline = Text(hdr(0, 0, 0.0), "Plan A", 12000, 9000, 3500);
  Buffer stroke = Text(hdr(0, 0, 0.0), "\xd1\xd5\xc5\xcc\xc0 2", -4000, 2000, 5000, -2500);
  std::memcpy(reinterpret_cast<char*>(&stroke.as<plot_text>()->font) + 28, "Redarazi", 9);
  vxpl_add_text(db, outline.as<plot_text>());
  vxpl_add_text(db, stroke.as<plot_text>());
  for (int i = 0; i < longPolylines; ++i) {
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < 600; ++k) pts.push_back({10.0 * k + i, 7.0 * i - 3.0 * k});
    Buffer pl = Polyline(hdr(i % 8, i % 3, 0.0), i % 2 == 0, pts);
    vxpl_add_polyline(db, pl.as<plot_polyline>());
  }
  const std::string saved = g_doc.DrawingPath;
  psys::create_dir(psys::folder_of(path));
  g_doc.DrawingPath = path;
  WriteDrawingFile(db, kWriteWorking);
  g_doc.DrawingPath = saved;
  vxpl_destroy_db(db);
}

// What Open's commit must give: the drawing read into an empty database,
// then the commit (dump, reload, working drawing) run on it, in `folder`.
struct CommitAfterReading {
  std::vector<std::string> list; // the database from its head
  std::string handler, drawing, texts;
  std::vector<std::string> messages;
  bool damaged = false;
};
CommitAfterReading ReadThenCommit(const std::string& file, const std::string& folder) {
  CommitAfterReading out;
  psys::create_dir(folder);
  g_doc.DrawingPath = folder + "/Untitl.i";
  g_doc.PlotDb = vxpl_create_db();
  g_doc.EntityCount = 0;
  ResetContactNumbering(); // the pin before its marker takes the count on
  std::FILE* f = psys::open_file(file, "rb");
  std::FILE* c = psys::open_file(file.substr(0, file.size() - 2) + ".ppb", "rb");
  out.damaged = ReadDrawingFile(f, c, g_doc.PlotDb, 0) == kDrawingDamaged;
  std::fclose(f);
  if (c) std::fclose(c);
  auto old = SetCoreMessageHandler([&](std::string_view t) { out.messages.emplace_back(t); });
  if (CompactPlotDb()) WriteDrawingFile(g_doc.PlotDb, kWriteWorking);
  SetCoreMessageHandler(old);
  out.list = fx::Walk(g_doc.PlotDb);
  // A link to the full device is not read: it never ends.
  auto read = [](const std::string& path, std::string& into) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) psys::read_file(path, into);
  };
  read(folder + "/Handler.dat", out.handler);
  read(folder + "/Untitl.i", out.drawing);
  read(folder + "/Untitl.ppb", out.texts);
  vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  g_doc.DrawingPath.clear();
  g_doc.EntityCount = 0;
  return out;
}

} // namespace

namespace {

// The drawing library's end of a drawing on a full disk.
stebbon_crinpf_fn g_realCrinpf = nullptr;
std::int32_t crinpf_on_full_disk() {
  FileSizeLimit full(64);
  return g_realCrinpf();
}

// The names in a folder, sorted: no temporary may be left behind.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Closes a folder to new files (and to renames and deletions in it), or
// opens it again: immutable where that may be set (root), else not
// writable. False when neither takes.
bool CloseFolder(const std::string& dir, bool closed) {
  bool ok = false;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = closed ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
  }
  if (!ok) ok = chmod(dir.c_str(), closed ? 0555 : 0755) == 0;
  if (ok && closed && ::access(dir.c_str(), W_OK) == 0) {
    const std::string probe = dir + "/.probe";
    const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (made >= 0) { // the folder takes new files after all
      ::close(made);
      ::unlink(probe.c_str());
      CloseFolder(dir, false);
      return false;
    }
  }
  return ok;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

} // namespace

// Open commits what it reads as the commit after the reading would: the
// same Handler.dat, working drawing and texts, byte for byte, the database
// in the same order with the same bytes, and the same messages, for a file
// whose dump is kept while reading and for one too large for that; opened
// twice, so that the second Open replaces the first one's files. Where a
// file cannot be written (Handler.dat a folder or on a full device, the
// working drawing a folder, a link to a full device or ended on a full
// disk, the texts' file a folder, a folder that takes no new file), the
// user is told as the commit tells, the files that were not written whole
// keep their old bytes and no temporary is left (the drawing is not written
// without its texts); a working drawing that is a link is written through
// it; a damaged drawing commits what was read.
TEST_F(DocOpen, CommitsWhatItReadsAsTheCommitAfterTheReadingDoes) {
  enum How { Fresh, Reopened, HandlerFolder, HandlerFull, DrawingFolder, DrawingOnDevice, DrawingEndsFull,
             DrawingLinked, TextsFolder, FolderClosed, Damaged };
  psys::create_dir(p("probe"));
  const bool canClose = CloseFolder(p("probe"), true) && CloseFolder(p("probe"), false);
  if (!canClose) std::printf("No folder can be closed to new files here: that case is left out.\n");
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large);
    const std::string src = large ? "src/large.i" : "src/every.i";
    WriteEveryKindDrawing(p(src), large ? 2400 : 0);
    const std::string texts = src.substr(0, src.size() - 2) + ".ppb";
    ASSERT_TRUE(has(texts));
    // The two ways Open takes the dump: kept while reading, walked after.
    ASSERT_EQ(CompactionWhileReading::Pays(get(src).size()), !large);
    for (How how : {Fresh, Reopened, HandlerFolder, HandlerFull, DrawingFolder, DrawingOnDevice, DrawingEndsFull,
                    DrawingLinked, TextsFolder, FolderClosed, Damaged}) {
      SCOPED_TRACE(how);
      const std::string tag = std::to_string(large) + "_" + std::to_string(how);
      if (how == FolderClosed && !canClose) continue;
      struct Reopen { // however the case ends, its folders can be removed
        std::vector<std::string> dirs;
        ~Reopen() {
          for (const std::string& d : dirs) CloseFolder(d, false);
        }
      } reopen;
      // The same folder twice: one for the reading and commit, one for Open.
      for (const std::string& folder : {"r" + tag, "f" + tag}) {
        put(folder + "/every.i", how == Damaged ? get(src).substr(0, get(src).size() * 2 / 3) : get(src));
        put(folder + "/every.ppb", get(texts));
        if (how != Fresh && how != Reopened) {
          put(folder + "/Untitl.i", "old drawing");
          put(folder + "/Untitl.ppb", "old texts");
          ASSERT_EQ(chmod(p(folder + "/Untitl.i").c_str(), 0640), 0); // kept by the files that replace them
          ASSERT_EQ(chmod(p(folder + "/Untitl.ppb").c_str(), 0604), 0);
        }
        if (how == HandlerFolder) {
          ASSERT_TRUE(psys::create_dir(p(folder + "/Handler.dat")));
        }
        if (how == HandlerFull) {
          ASSERT_EQ(symlink("/dev/full", p(folder + "/Handler.dat").c_str()), 0);
        }
        if (how == DrawingFolder) {
          ASSERT_EQ(std::remove(p(folder + "/Untitl.i").c_str()), 0);
          ASSERT_TRUE(psys::create_dir(p(folder + "/Untitl.i")));
        }
        if (how == DrawingOnDevice) {
          ASSERT_EQ(std::remove(p(folder + "/Untitl.i").c_str()), 0);
          ASSERT_EQ(symlink("/dev/full", p(folder + "/Untitl.i").c_str()), 0);
        }
        if (how == DrawingLinked) { // the drawing the link names is replaced, the link stays
          ASSERT_EQ(std::rename(p(folder + "/Untitl.i").c_str(), p(folder + "/linked.i").c_str()), 0);
          ASSERT_EQ(symlink("linked.i", p(folder + "/Untitl.i").c_str()), 0);
        }
        if (how == FolderClosed) { // no new file in it: its files are written in place or not at all
          put(folder + "/Handler.dat", "old dump");
          ASSERT_TRUE(CloseFolder(p(folder), true));
          reopen.dirs.push_back(p(folder));
        }
        if (how == TextsFolder) {
          ASSERT_EQ(std::remove(p(folder + "/Untitl.ppb").c_str()), 0);
          ASSERT_TRUE(psys::create_dir(p(folder + "/Untitl.ppb")));
        }
      }
      g_realCrinpf = g_companions.crinpf;
      if (how == DrawingEndsFull) g_companions.crinpf = crinpf_on_full_disk;
      g_doc.DocumentChanged = 0;
      MainForm->FileCloseItem->trigger();
      CommitAfterReading want = ReadThenCommit(p("r" + tag + "/every.i"), p("r" + tag));
      ASSERT_EQ(want.damaged, how == Damaged) << DrawingReadProblem();
      if (how == Reopened) { // Open's files of the first Open replaced
        g_doc.EntityCount = 0;
        ResetContactNumbering();
        open("f" + tag + "/every.i", 3);
        MainForm->FileCloseItem->trigger();
      }
      g_doc.EntityCount = 0; // as Close leaves it
      ResetContactNumbering();
      open("f" + tag + "/every.i", 3);
      g_companions.crinpf = g_realCrinpf;

      std::vector<std::string> said = {"Regime - DRAFT"};
      for (const std::string& m : want.messages) said.push_back(Replaced(m, p("r" + tag), p("f" + tag)));
      if (how == Damaged) said.push_back(DamageMessage(p("f" + tag + "/every.i"), DrawingReadProblem(), true));
      EXPECT_EQ(dialogs_.messages, said);
      EXPECT_EQ(want.messages.empty(), how == Fresh || how == Reopened || how == DrawingLinked || how == Damaged);
      if (how == TextsFolder || how == FolderClosed) { // the drawing is not written without its texts
        ASSERT_EQ(dialogs_.messages.size(), 2u);
        EXPECT_NE(dialogs_.messages[1].find("\"" + p("f" + tag + "/Untitl.ppb") + "\""), std::string::npos)
            << dialogs_.messages[1];
      }
      EXPECT_TRUE(fx::Walk(g_doc.PlotDb) == want.list);
      EXPECT_GT(want.list.size(), how == Damaged ? 2u : 150u);
      // Each file is of the kind and mode the commit leaves (links to the
      // full device stay links) and has the commit's bytes.
      for (const char* name : {"Handler.dat", "Untitl.i", "Untitl.ppb", "linked.i"}) {
        struct stat f {}, r {};
        lstat(p("f" + tag + "/" + name).c_str(), &f);
        lstat(p("r" + tag + "/" + name).c_str(), &r);
        EXPECT_EQ(f.st_mode, r.st_mode) << name;
        if (S_ISREG(f.st_mode) && S_ISREG(r.st_mode)) {
          EXPECT_TRUE(get("f" + tag + "/" + name) == get("r" + tag + "/" + name)) << name;
        }
      }
      if (how == HandlerFolder || how == HandlerFull || how == DrawingEndsFull || how == TextsFolder ||
          how == FolderClosed) {
        EXPECT_EQ(get("f" + tag + "/Untitl.i"), "old drawing");
        if (how != TextsFolder) EXPECT_EQ(get("f" + tag + "/Untitl.ppb"), "old texts");
      }
      if (how == Fresh) {
        EXPECT_TRUE(get("f" + tag + "/Untitl.i") == want.drawing && want.drawing.size() > 1000);
      }
      if (how == DrawingLinked) {
        EXPECT_GT(get("f" + tag + "/linked.i").size(), 1000u);
      }
      EXPECT_EQ(Names(p("f" + tag)), Names(p("r" + tag)));

    }
  }
}

namespace {
} // namespace
