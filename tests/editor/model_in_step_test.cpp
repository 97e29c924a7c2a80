// The sample model through whole commands (menu items and the mouse on the
// drawing area): after each, the drawing, Serv\Zapis.ink, Serv\Prizn.dat,
// the net files and the routing task still describe one board.
#include "model_in_step_support.h"

#include <QLineEdit>
#include <QToolButton>

#include <set>

#include "editor/document/Designators.h"
#include "editor/document/WorkFiles.h"
#include "tests/support/file_size_limit.h"
#include "editor/forms/Curpath.h"
#include "editor/forms/Edrot.h"
#include "editor/document/ElementRecords.h"
#include <sys/stat.h>

namespace {

using consistency::ExpectModelConsistent;

class ModelInStep : public SampleModelTest {};

// A draw command armed and left compacts the list, which reverses it; the
// deletion that follows still closes the element's gap where it stood.
TEST_F(ModelInStep, DeleteAfterAnArmedDrawCommand) {
  OpenSample();
  const int before = elements();
  std::int32_t lastLine = 0;
  std::vector<ElementRecord> old;
  ASSERT_TRUE(ReadElementRecords(lastLine, old));
  ASSERT_GE(old.size(), 4u);
  arm(MainForm->Circle1);
  arm(MainForm->Delete1);
  dialogs_.messageAnswer = forms::mrOk;
  click(device(pinOf(3, 1)));
  EXPECT_EQ(elements(), before - 1) << ::testing::PrintToString(dialogs_.messages);
  std::vector<ElementRecord> now;
  ASSERT_TRUE(ReadElementRecords(lastLine, now));
  ASSERT_EQ(now.size(), old.size() - 1);
  const std::int32_t gap = old[2].last - old[2].first;
  EXPECT_EQ(now[0].first, old[0].first);
  EXPECT_EQ(now[1].last, old[1].last);
  for (size_t k = 2; k < now.size(); ++k) {
    // Connection pieces of the deleted element's nets go too, so a later
    // range may fall by more than the element's size, never by less.
    EXPECT_LE(now[k].first, old[k + 1].first - gap) << k;
    EXPECT_EQ(now[k].last - now[k].first, old[k + 1].last - old[k + 1].first) << k;
  }
  ExpectModelConsistent("Delete after Circle");
}

// The middle of the first connection piece of a net other than `besides`.
cpoint PieceMiddle(std::int32_t* net, std::int32_t besides = -1) {
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    if (l.kind == VXPL_POLYLINE && l.h.role == 6 && l.h.owner != besides && l.points.size() == 2) {
      *net = l.h.owner;
      return {(l.points[0].x + l.points[1].x) / 2, (l.points[0].y + l.points[1].y) / 2};
    }
  ADD_FAILURE() << "no connection piece";
  return {};
}

int Count(int kind, int role = -1) {
  int n = 0;
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    n += l.kind == kind && (role < 0 || l.h.role == role);
  return n;
}

std::string Files(const std::string& dir) {
  std::string all;
  for (const char* f : {"Serv\\Zapis.ink", "Serv\\Prizn.dat", "Serv\\Nvesk.ink", "Serv\\Shcepn.g", "Veskd8.dat"}) {
    std::string b;
    psys::read_file(workfiles::WorkFilePath(dir, f), b);
    all += std::string(f) + ":" + b + "\n";
  }
  return all;
}

// A series of three copies of an element: each copy is a whole element
// with its own pins, record and list line.
TEST_F(ModelInStep, CopySeriesOfThree) {
  OpenSample();
  const int before = elements();
  // An element whose contacts come first in number order: a series that
  // lost the segments' marks after the first copy left them out.
  int source = 0;
  std::int32_t lastLine = 0;
  std::vector<ElementRecord> records;
  ASSERT_TRUE(ReadElementRecords(lastLine, records));
  for (int e = 1; e <= before && source == 0; ++e)
    for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
      if (l.h.number == records[e - 1].first + 1 && l.kind == VXPL_SEGMENT && l.h.role == 2) source = e;
  ASSERT_NE(source, 0);
  const int pins = [source] {
    int n = 0;
    for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
      n += l.kind == VXPL_SEGMENT && l.h.role == 2 && l.h.owner == source && l.h.ref1 != 0;
    return n;
  }();
  ASSERT_GT(pins, 0);
  // Picked by its last drawn part, after its contacts in number order.
  cpoint part{};
  std::int32_t partNumber = 0;
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    if (l.h.owner == source && l.h.role == 1 && l.points.size() >= 2 && l.h.number > partNumber) {
      partNumber = l.h.number;
      part = {(l.points[0].x + l.points[1].x) / 2, (l.points[0].y + l.points[1].y) / 2};
    }
  ASSERT_NE(partNumber, 0);
  arm(MainForm->Copypr1);
  click(device(part));
  ASSERT_NE(g_ed.PickFound, 0);
  const QPoint base = device(pinOf(source, 1));
  for (int k = 1; k <= 3; ++k) drag(base, base + QPoint(0, 40 * k));
  EXPECT_EQ(elements(), before + 3) << ::testing::PrintToString(messages_);
  for (int e = before + 1; e <= before + 3; ++e) {
    int n = 0;
    for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
      n += l.kind == VXPL_SEGMENT && l.h.role == 2 && l.h.owner == e && l.h.ref1 != 0;
    EXPECT_EQ(n, pins) << "element " << e;
  }
  ExpectModelConsistent("a copy series of three");

  // A copy whose files cannot be written leaves no record behind.
  arm(MainForm->Copypr1);
  click(device(part));
  ASSERT_NE(g_ed.PickFound, 0);
  messages_.clear();
  {
    FileSizeLimit limit(64);
    ASSERT_TRUE(limit.ok());
    drag(base, base + QPoint(40, 0));
  }
  EXPECT_FALSE(messages_.empty());
  EXPECT_EQ(elements(), before + 3);
  ExpectModelConsistent("a copy that could not be written");
}

// A circle armed and left acts no more once Move is armed: the move moves
// the element and adds nothing; Close ends a pending command too.
TEST_F(ModelInStep, MoveAfterAnArmedCircle) {
  OpenSample();
  const int circles = Count(VXPL_CIRCLE);
  const cpoint pin = pinOf(2, 1);
  arm(MainForm->Circle1);
  arm(MainForm->Move1);
  click(device(pin));
  ASSERT_NE(g_ed.PickFound, 0);
  const QPoint at = device(pin);
  drag(at, at + QPoint(30, 0));
  EXPECT_EQ(Count(VXPL_CIRCLE), circles);
  EXPECT_EQ(g_ed.CircleState, 0);
  EXPECT_GT(pinOf(2, 1).x, pin.x);
  ExpectModelConsistent("Move after Circle");

  arm(MainForm->Circle1);
  EXPECT_EQ(g_ed.CircleState, 1);
  // The moved board is discarded when Close asks whether to save it.
  dialogs_.messageAnswer = forms::mrNo;
  MainForm->FileCloseItem->trigger();
  EXPECT_EQ(g_ed.CircleState, 0);
  // The tool bar's Close as well.
  OpenSample();
  arm(MainForm->Circle1);
  MainForm->SpeedButton2->setEnabled(true);
  MainForm->SpeedButton2->click();
  EXPECT_EQ(g_ed.CircleState, 0);
}

// Rotate and mirror of an element with connections: the pieces follow the
// pins, and the files still describe the board.
TEST_F(ModelInStep, RotateAndMirrorAnElementWithConnections) {
  OpenSample();
  dialogs_.onModal = [](QDialog& d) {
    if (&d != Rotate) return int(forms::mrCancel);
    Rotate->Edit1->setText("90");
    return Rotate->Button1Click() ? int(forms::mrOk) : int(forms::mrCancel);
  };
  arm(MainForm->Rotate1);
  click(device(pinOf(4, 1)));
  ASSERT_NE(g_ed.PickFound, 0);
  click(device(pinOf(4, 1)));
  ExpectModelConsistent("Rotate");
  arm(MainForm->Mirror1);
  click(device(pinOf(5, 1)));
  ASSERT_NE(g_ed.PickFound, 0);
  const QPoint a = device(pinOf(5, 1));
  drag(a, a + QPoint(0, 50));
  ExpectModelConsistent("Mirror");
}

// Del connection while the net files cannot be written: one message, and
// the drawing and every file stay as they were.
TEST_F(ModelInStep, DelConnectionUnderAFileSizeLimit) {
  OpenSample();
  const std::string dir = workfiles::ModelWorkDir();
  const std::string files = Files(dir);
  const int pieces = Count(VXPL_POLYLINE, 6), count = g_doc.EntityCount;
  std::int32_t net = 0;
  const cpoint middle = PieceMiddle(&net);
  arm(MainForm->Delconnection1);
  dialogs_.messageAnswer = forms::mrOk;
  {
    FileSizeLimit limit(64);
    ASSERT_TRUE(limit.ok());
    click(device(middle));
  }
  EXPECT_EQ(Count(VXPL_POLYLINE, 6), pieces);
  EXPECT_EQ(g_doc.EntityCount, count);
  EXPECT_EQ(Files(dir), files);
  EXPECT_FALSE(messages_.empty());
  ExpectModelConsistent("Del connection under a file-size limit");

  // Without the limit the same click deletes the net, files and all.
  arm(MainForm->Delconnection1);
  click(device(middle));
  EXPECT_LT(Count(VXPL_POLYLINE, 6), pieces);
  ExpectModelConsistent("Del connection");
}

// A window round a whole element takes the connection pieces that reach
// into it: the nets it cuts are dropped whole, so no chain is left broken.
TEST_F(ModelInStep, AWindowDeletionAcrossAConnection) {
  OpenSample();
  const int before = elements();
  // The element's extent, a little widened.
  const int e = before;
  xy_rect box{1e12, 1e12, -1e12, -1e12};
  std::set<std::int32_t> cut;
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb)) {
    if (l.kind == VXPL_POLYLINE && l.h.role == 6 && (l.h.ref1 == e || l.h.ref3 == e)) cut.insert(l.h.owner);
    if (l.h.owner != e || !(l.h.role == 1 || l.h.role == 2)) continue;
    for (const auto* pts : {&l.points, &l.extent})
      for (const cpoint& q : *pts) {
        box.x1 = std::min(box.x1, q.x), box.y1 = std::min(box.y1, q.y);
        box.x2 = std::max(box.x2, q.x), box.y2 = std::max(box.y2, q.y);
      }
  }
  ASSERT_FALSE(cut.empty());
  arm(MainForm->Delete1);
  dialogs_.messageAnswer = forms::mrOk;
  g_ed.WindowRect = xy_rect{box.x1 - 300, box.y1 - 300, box.x2 + 300, box.y2 + 300};
  g_ed.SaveBlocState = 3;
  g_ed.DeleteState = 2;
  g_ed.EditStep = 0;
  MainForm->FormPaint();
  EXPECT_EQ(elements(), before - 1) << ::testing::PrintToString(messages_);
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    EXPECT_FALSE(l.kind == VXPL_POLYLINE && l.h.role == 6 && cut.count(l.h.owner)) << "piece " << l.h.number;
  ExpectModelConsistent("a window deletion across a connection");
}

// Index elem's designator texts name their element, as placed designators
// do, so a pick takes the element with them.
TEST_F(ModelInStep, DesignatorsOfIndexElemCarryTheirElement) {
  OpenSample();
  // Numbered on the scheme, where Index elem writes the designators.
  arm(MainForm->PrincScheme1);
  MainForm->All1Click();
  arm(MainForm->Indexelem1);
  const int before = elements();
  int designators = 0;
  std::set<int> owners;
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    if (l.kind == VXPL_TEXT && IsDesignatorText(l.h)) {
      owners.insert(l.h.owner);
      ++designators;
    }
  ASSERT_EQ(designators, before);
  // One for each element, 1 .. n.
  EXPECT_EQ(owners.size(), static_cast<size_t>(before));
  EXPECT_EQ(*owners.begin(), 1);
  EXPECT_EQ(*owners.rbegin(), before);
  ExpectModelConsistent("Index elem");

  // Picked for Delete inside its box (the stroke font measures it), a
  // designator takes its element along.
  psys::set_current_dir(p("start"));
  MainForm->LoadStrokeFont();
  cpoint at{};
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    if (l.kind == VXPL_TEXT && IsDesignatorText(l.h) && l.h.owner == before && !l.points.empty()) at = l.points[0];
  arm(MainForm->Delete1);
  dialogs_.messageAnswer = forms::mrOk;
  click(device(cpoint{at.x + 0.6 * kDesignatorHeight, at.y + 0.4 * kDesignatorHeight}));
  EXPECT_EQ(elements(), before - 1) << ::testing::PrintToString(messages_);
  ExpectModelConsistent("Delete of a designator");
}

// A damaged bloc is refused before anything is placed, by Add and by
// Preview alike; Preview of a whole bloc in a model places an element with
// its record and its list line.
TEST_F(ModelInStep, PreviewAndAddOfADamagedBloc) {
  OpenSample();
  const std::string lib = std::string(ORV_START_DIR) + "/Lib/";
  ASSERT_TRUE(psys::create_dir(p("start/Bad")));
  for (const char* ext : {".b", ".ppb", ".bmp"})
    ASSERT_TRUE(psys::copy_file(lib + "R_MLT" + ext, p(std::string("start/Bad/R_MLT") + ext)));
  halve(p("start/Bad/R_MLT.b"));
  const std::string dir = workfiles::ModelWorkDir();
  const std::string files = Files(dir);
  const int before = elements(), count = g_doc.EntityCount;
  const QPoint free = device(pinOf(1, 1)) + QPoint(0, 60);

  struct Case {
    const char* name;
    QAction* item;
    std::string file;
  } cases[] = {{"Add", MainForm->add1, p("start/Bad/R_MLT.b")}, {"Preview", MainForm->Preview1, p("start/Bad/R_MLT.bmp")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    dialogs_.fileChosen = c.file;
    dialogs_.filter = 5;
    arm(c.item);
    dialogs_.fileChosen.clear();
    ASSERT_EQ(g_ed.PlacingState, 2);
    click(free);
    EXPECT_EQ(g_ed.PlacingState, 0);
    EXPECT_EQ(messages_.size(), 1u) << ::testing::PrintToString(messages_);
    EXPECT_EQ(elements(), before);
    EXPECT_EQ(g_doc.EntityCount, count);
    EXPECT_EQ(Files(dir), files);
    ExpectModelConsistent(std::string(c.name) + " of a damaged bloc");
  }

  // A whole bloc whose list line cannot be written: nothing is placed.
  {
    dialogs_.fileChosen = lib + "R_MLT.b";
    dialogs_.filter = 5;
    arm(MainForm->add1);
    dialogs_.fileChosen.clear();
    messages_.clear();
    const std::int64_t list = psys::file_size(workfiles::WorkFilePath(dir, workfiles::kPriznFile));
    FileSizeLimit limit(static_cast<rlim_t>(list + 10));
    ASSERT_TRUE(limit.ok());
    click(free);
  }
  EXPECT_FALSE(messages_.empty());
  EXPECT_EQ(elements(), before);
  EXPECT_EQ(g_doc.EntityCount, count);
  ExpectModelConsistent("Add whose list line cannot be written");

  dialogs_.fileChosen = lib + "R_MLT.bmp";
  arm(MainForm->Preview1);
  dialogs_.fileChosen.clear();
  click(free);
  EXPECT_EQ(elements(), before + 1) << ::testing::PrintToString(messages_);
  std::vector<ElementListLine> lines;
  ASSERT_TRUE(ReadElementList(lines));
  ASSERT_EQ(lines.size(), static_cast<size_t>(before + 1));
  EXPECT_EQ(lines.back().path, lib + "R_MLT.b");
  ExpectModelConsistent("Preview of a whole bloc");
}

// Plata with a damaged footprint changes nothing: the element files are
// read through before the drawing goes.
TEST_F(ModelInStep, PlataWithADamagedFootprint) {
  OpenSample();
  OwnLibrary();
  arm(MainForm->PrincScheme1);
  ExpectModelConsistent("PrincScheme");
  const std::string dir = workfiles::ModelWorkDir();
  const std::string files = Files(dir);
  const int count = g_doc.EntityCount;
  halve(p("start/Lib/Mont/R_MLT.b"));
  messages_.clear();
  arm(MainForm->Plata1);
  EXPECT_EQ(messages_.size(), 1u) << ::testing::PrintToString(messages_);
  EXPECT_EQ(g_doc.ModelView, kViewScheme);
  EXPECT_EQ(g_doc.EntityCount, count);
  EXPECT_EQ(Files(dir), files);
  ExpectModelConsistent("Plata with a damaged footprint");
}

// The outside program: an old result is gone before the run, and what the
// run made is loaded and stays after the command.
TEST_F(ModelInStep, OutsideProgramResult) {
  OpenSample();
  const std::string program = p("start/zeltra");
  auto script = [&](const std::string& body) {
    ASSERT_TRUE(psys::write_file(program, "#!/bin/sh\n" + body));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  };
  // A stale result of an earlier run, and a run that ends abnormally.
  ASSERT_TRUE(psys::copy_file(p("start/Ramka/Ramkp.i"), p("start/Mrak0.I")));
  script("exit 3\n");
  const int count = g_doc.EntityCount;
  messages_.clear();
  MainForm->inverse1->setEnabled(true);
  MainForm->inverse1->trigger();
  EXPECT_FALSE(psys::file_exists(p("start/Mrak0.I")));
  EXPECT_EQ(g_doc.EntityCount, count);
  EXPECT_EQ(messages_.size(), 1u) << ::testing::PrintToString(messages_);
  ExpectModelConsistent("an outside program that failed");

  // A run that leaves its result: loaded, and still there afterwards.
  script("cp Ramka/Ramkp.i Mrak0.I\n");
  MainForm->inverse1->trigger();
  const int markers = Count(VXPL_POLYLINE, 7) + Count(VXPL_SEGMENT, 7);
  EXPECT_GT(markers, 0);
  EXPECT_TRUE(psys::file_exists(workfiles::WorkFilePath(workfiles::DrawingDir(), "Mrak0.I")));
  ExpectModelConsistent("the outside program's result");
}

// The README's first steps in order, then the board routes again: the
// specification was drawn into its own drawing and left the model alone.
TEST_F(ModelInStep, FirstStepsLeaveABoardThatRoutesAgain) {
  auto routes = [&](const char* when) {
    SCOPED_TRACE(when);
    MainForm->withoutsort1->setEnabled(true);
    MainForm->withoutsort1->trigger();
    const std::string out = p("routecheck.txt");
    const std::string cmd = "'" + std::string(ORV_START_DIR) + "/routecheck' '" + p("start") + "' >'" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::string report;
    psys::read_file(out, report);
    EXPECT_NE(report.find("nets 8, connected 8\n"), std::string::npos) << report;
    ExpectModelConsistent(std::string("routing ") + when);
  };
  // 1, 2: open and route.
  OpenSample();
  routes("after Open");
  // 3: designators on the scheme, then on the board.
  arm(MainForm->PrincScheme1);
  ExpectModelConsistent("PrincScheme after routing");
  arm(MainForm->Indexelem1);
  ExpectModelConsistent("Index elem on the scheme");
  arm(MainForm->Plata1);
  arm(MainForm->Indexelem1);
  ExpectModelConsistent("Index elem on the board");
  // 4: Gerber.
  dialogs_.fileChosen = p("board.gbr");
  dialogs_.filter = 4;
  arm(MainForm->Saveas1);
  dialogs_.fileChosen.clear();
  EXPECT_TRUE(psys::file_exists(p("board.gbr")));
  ExpectModelConsistent("Save as Gerber");
  // 5: print to PDF.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(p("page.pdf")));
  dialogs_.printer = &printer;
  arm(MainForm->Print1);
  dialogs_.printer = nullptr;
  EXPECT_TRUE(psys::file_exists(p("page.pdf")));
  ExpectModelConsistent("Print");
  // 6: the specification, OK in the folder dialog (it opens on the model
  // folder), Yes to the frame.
  const std::string model = g_doc.ModelFolder;
  std::string working;
  ASSERT_TRUE(psys::read_file(workfiles::WorkFilePath(model, "Untitl.i"), working));
  std::string chooserStart;
  dialogs_.onModal = [&](QDialog& d) {
    if (&d == Form5) chooserStart = Form5->DirectoryListBox1->Directory();
    return int(forms::mrOk);
  };
  dialogs_.onMessage = [](const std::string&) { return int(forms::mrYes); };
  MainForm->Zurezeduation1->trigger();
  dialogs_.onModal = nullptr;
  dialogs_.onMessage = nullptr;
  EXPECT_EQ(psys::resolve_path(chooserStart), psys::resolve_path(model));
  EXPECT_TRUE(psys::file_exists(psys::join_path(model, "Spec0001.i")));
  std::string after;
  ASSERT_TRUE(psys::read_file(workfiles::WorkFilePath(model, "Untitl.i"), after));
  // Committed once more (in the other list order), never written over.
  EXPECT_EQ(after.size(), working.size()) << "the model's working drawing was written over";
  // The sheet's entities are numbered 1..n.
  const auto sheet = consistency::LiveEntities(g_doc.PlotDb);
  ASSERT_FALSE(sheet.empty());
  std::set<int> numbers;
  for (const auto& l : sheet) numbers.insert(l.h.number);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), static_cast<int>(sheet.size()));

  // Back to the board: ViewScheme > Plata makes the model the document again.
  arm(MainForm->Plata1);
  EXPECT_EQ(g_doc.ModelRegime, 1);
  routes("after the specification");
}

// With no component list in the chosen folder the specification says so
// and changes nothing.
TEST_F(ModelInStep, SpecificationWithoutAComponentList) {
  OpenSample();
  ASSERT_TRUE(psys::create_dir(p("empty")));
  const int count = g_doc.EntityCount;
  dialogs_.onModal = [&](QDialog& d) {
    if (&d == Form5) Form5->DirectoryListBox1->setDirectory(p("empty"));
    return int(forms::mrOk);
  };
  dialogs_.messages.clear();
  MainForm->Zurezeduation1->trigger();
  dialogs_.onModal = nullptr;
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_NE(dialogs_.messages[0].find("component list"), std::string::npos) << dialogs_.messages[0];
  EXPECT_EQ(g_doc.EntityCount, count);
  EXPECT_EQ(g_doc.ModelRegime, 1);
  ExpectModelConsistent("a specification without a component list");
}

} // namespace
