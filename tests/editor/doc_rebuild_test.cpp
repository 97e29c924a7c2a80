// The model's views: element files found from the element list, the
// drawing rebuilt as the board and as the scheme with its connection
// carried along, and a missing element file refused before anything goes.
#include "core_test_support.h"
#include "doc_net_fixture.h"
#include "doc_reader_support.h"

#include "editor/document/Dump.h"
#include "editor/document/ElementPaths.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/NetFiles.h"
#include "editor/document/ViewRebuild.h"
#include "editor/state/CoreMessages.h"

#include "doc_model_fixtures.h"

using namespace docfx;

namespace {

TEST(ElementPathsTable, BoardAndSchemeFilesOfAListedPath) {
  struct Case {
    const char* line;
    const char* board;
    const char* scheme;
    const char* kind;
  } cases[] = {
      {"/m/lib/Mont/X.b", "/m/lib/Mont/X.b", "/m/lib/X.b", "X"},
      {"/m/lib/X.b", "/m/lib/Mont/X.b", "/m/lib/X.b", "X"},
      {"/m/lib.v2/R1.b", "/m/lib.v2/Mont/R1.b", "/m/lib.v2/R1.b", "R1"},
      {"/m/Montage/R1.b", "/m/Montage/Mont/R1.b", "/m/Montage/R1.b", "R1"},
      {"/m/lib/mONT/DD1.B", "/m/lib/mONT/DD1.B", "/m/lib/DD1.b", "DD"},
      {"C:\\lib\\Mont\\R_5.b", "C:\\lib\\Mont\\R_5.b", "C:\\lib\\R_5.b", "R_"},
      {"C:\\lib\\C_2.b", "C:\\lib\\Mont\\C_2.b", "C:\\lib\\C_2.b", "C_"},
      {"  /m/lib/X.b      ", "/m/lib/Mont/X.b", "/m/lib/X.b", "X"},
      {"Mont/X.b", "Mont/X.b", "X.b", "X"},
      {"X.b", "Mont\\X.b", "X.b", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ElementPaths p;
    ASSERT_TRUE(ParseElementPath(c.line, p));
    EXPECT_EQ(p.board, c.board);
    EXPECT_EQ(p.scheme, c.scheme);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(ElementFileOfView(p, kViewBoard), c.board);
    EXPECT_EQ(ElementFileOfView(p, kViewScheme), c.scheme);
  }
  EXPECT_EQ(CompanionOf("/m/lib.v2/Mont/R1.b"), "/m/lib.v2/Mont/R1.ppb");
  EXPECT_EQ(CompanionOf("/m/lib.v2/R1"), "/m/lib.v2/R1.ppb");
  ElementPaths p;
  for (const char* none : {"", "        ", "/m/lib/", "C:\\lib\\"}) EXPECT_FALSE(ParseElementPath(none, p)) << none;
}

// A model of two elements in `base`: lib/R_1.b and lib/C_1.b are symbols
// (an outline, the marker and pin 1 at (1, 0) mm), their Mont versions
// footprints (pin 1 at (2, 2) mm). The element list names R_1 by its
// symbol and C_1 by its footprint.
void MakeTwoElementModel(const std::string& base) {
  auto put = [&](const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(psys::write_file(psys::join_path(base, rel), bytes)) << rel;
  };
  ASSERT_TRUE(psys::create_dir(psys::join_path(base, "lib")));
  ASSERT_TRUE(psys::create_dir(psys::join_path(base, "lib/Mont")));
  for (const char* name : {"R_1", "C_1"}) {
    put(std::string("lib/") + name + ".b", Drawing(Pair({P(0, 0), P(2, 0), Attr(0, 1), End(), P(0, 0), Attr(77, 1, 1),
                                                          End(), P(1, 0), Attr(100, 1, 1), End()})));
    put(std::string("lib/Mont/") + name + ".b", Drawing(Pair({P(0, 0), P(4, 4), Attr(0, 2), End(), P(0, 0),
                                                               Attr(77, 1, 1), End(), P(2, 2), Attr(100, 1, 1), End()})));
  }
  put("Model/Serv/Prizn.dat",
      *FormatElementListPath(psys::join_path(base, "lib/R_1.b")) + FormatElementListTail(10000, 20000, 50000, 60000, "R1") +
          *FormatElementListPath(psys::join_path(base, "lib/Mont/C_1.b")) +
          FormatElementListTail(30000, 20000, 70000, 60000, "C1"));
}

class Rebuild : public ModelTempDir {
protected:
  void SetUp() override {
    ModelTempDir::SetUp();
    MakeTwoElementModel(dir_);
    // The drawing before: free drawing only.
    g_doc.PlotDb = vxpl_create_db();
    auto c = fx::Circle(fx::Header(0, 0, 0.0, ++g_doc.EntityCount), 0, 0, 500);
    ASSERT_TRUE(vxpl_add_circle(g_doc.PlotDb, &c));
  }
  // The two ends of the one connection segment.
  std::vector<double> connectionEnds() const {
    for (const Ent& e : Entities(g_doc.PlotDb))
      if (e.kind == plotbytes::kPolyline && e.h().role == 6)
        return {e.get<double>(plotbytes::kPolyPoints), e.get<double>(plotbytes::kPolyPoints + 8),
                e.get<double>(plotbytes::kPolyPoints + 16), e.get<double>(plotbytes::kPolyPoints + 24)};
    return {};
  }
};

TEST_F(Rebuild, TwoElementsAndANetAsBoardAndBack) {
  write("Model/Handler1.dat", "not ours");
  ASSERT_EQ(RebuildModelView(kViewScheme), RebuildResult::kRebuilt);
  EXPECT_EQ(read("Model/Handler1.dat"), "not ours"); // no net index: the list is left alone
  EXPECT_EQ(read("Model/Serv/Prizn1.dat"), "S");
  EXPECT_EQ(g_doc.EntityCount, 6);
  EXPECT_EQ(read("Model/Serv/Zapis.ink"), FormatZapisHeader(3) + FormatZapisRecord({0, 3, 99999.0}) +
                                             FormatZapisRecord({3, 6, 99999.0}));
  // The second line names the footprint; the scheme takes the symbol beside Mont.
  std::vector<Ent> ents = Entities(g_doc.PlotDb);
  ASSERT_EQ(ents.size(), 6u);
  std::vector<double> pins;
  for (const Ent& e : ents)
    if (e.h().role == 2 && e.h().ref1 == 1) pins.push_back(e.get<double>(56));
  std::sort(pins.begin(), pins.end());
  EXPECT_EQ(pins, (std::vector<double>{11000.0, 31000.0})); // the pins at the scheme points + 1 mm

  // A connection between pin 1 of both elements, numbered 7.
  ASSERT_TRUE(psys::set_current_dir(path("Model")));
  WritePilmarNets({{{1, 2}, 6, 7}});
  entity_header h = fx::Header(3, 0, 0.0, ++g_doc.EntityCount);
  h.role = 6;
  h.grouped = 1;
  h.owner = 2;
  h.owner_index = 1;
  h.ref1 = 1;
  h.ref2 = 1;
  h.ref3 = 2;
  h.ref4 = 1;
  auto seg = fx::Polyline(h, false, {{11000, 20000}, {31000, 20000}});
  ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, seg.as<plot_polyline>()));

  struct Step {
    std::int32_t view;
    const char* flag;
    std::vector<double> ends;
  } steps[] = {{kViewBoard, "M", {52000, 62000, 72000, 62000}}, {kViewScheme, "S", {11000, 20000, 31000, 20000}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.flag);
    ASSERT_EQ(RebuildModelView(s.view), RebuildResult::kRebuilt);
    EXPECT_EQ(g_doc.ModelView, s.view);
    EXPECT_EQ(read("Model/Serv/Prizn1.dat"), s.flag);
    EXPECT_EQ(g_doc.EntityCount, 7);
    EXPECT_EQ(read("Model/Serv/Zapis.ink"), FormatZapisHeader(3) + FormatZapisRecord({0, 3, 99999.0}) +
                                               FormatZapisRecord({3, 6, 99999.0}));
    ents = Entities(g_doc.PlotDb);
    ASSERT_EQ(ents.size(), 7u);
    std::vector<int> numbers;
    for (const Ent& e : ents) numbers.push_back(e.h().number);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(connectionEnds(), s.ends);
    netfiles::NetIndex index;
    ASSERT_TRUE(index.Load(path("Model/Serv/Nvesk.ink")));
    ASSERT_EQ(index.nets().size(), 1u);
    EXPECT_EQ(index.nets()[0].first, 6);
    EXPECT_EQ(index.nets()[0].last, 7);
    EXPECT_FALSE(psys::file_exists(path("Model/Handler1.dat")));
    EXPECT_TRUE(psys::file_size(path("Model/Untitl.i")) > 2);
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// Each rebuild reads the element files as they are then, once per file
// however many elements share it, and loads what it checked.
TEST_F(Rebuild, ElementFilesAreReadAnewByEachRebuild) {
  const std::string list = read("Model/Serv/Prizn.dat");
  write("Model/Serv/Prizn.dat", list + list); // four elements of two files
  ASSERT_EQ(RebuildModelView(kViewBoard), RebuildResult::kRebuilt);
  EXPECT_EQ(g_doc.EntityCount, 12);
  // The footprint of R_1 gains a segment; a damaged C_1 refuses the next one.
  write("lib/Mont/R_1.b", Drawing(Pair({P(0, 0), P(4, 4), Attr(0, 2), End(), P(0, 4), P(4, 0), Attr(0, 2), End(),
                                        P(0, 0), Attr(77, 1, 1), End(), P(2, 2), Attr(100, 1, 1), End()})));
  ASSERT_EQ(RebuildModelView(kViewBoard), RebuildResult::kRebuilt);
  EXPECT_EQ(g_doc.EntityCount, 14);
  EXPECT_EQ(read("Model/Serv/Zapis.ink"), FormatZapisHeader(5) + FormatZapisRecord({0, 4, 99999.0}) +
                                             FormatZapisRecord({4, 7, 99999.0}) + FormatZapisRecord({7, 11, 99999.0}) +
                                             FormatZapisRecord({11, 14, 99999.0}));
  const std::string c1 = read("lib/Mont/C_1.b");
  write("lib/Mont/C_1.b", c1.substr(0, c1.size() - 3));
  messages.clear();
  EXPECT_EQ(RebuildModelView(kViewBoard), RebuildResult::kRefused);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("The element file\n" + path("lib/Mont/C_1.b") + "\nis damaged", 0), 0u) << messages[0];
  EXPECT_EQ(g_doc.EntityCount, 14);
}

TEST_F(Rebuild, AMissingFileOrNameChangesNothing) {
  const std::string list = read("Model/Serv/Prizn.dat");
  struct Case {
    const char* what;
    std::string list;
    std::int32_t view;
    std::string message;
  } cases[] = {
      {"missing footprint", list, kViewBoard, "ELEMENT IS NOT\n" + path("lib/Mont/R_1.b")},
      {"no file name", list + *FormatElementListPath(path("lib") + "/") + FormatElementListTail(0, 0, 0, 0, ""),
       kViewScheme, "Line 3 of the element list names no element file"},
  };
  ASSERT_TRUE(psys::delete_file(path("lib/Mont/R_1.b")));
  write("Model/Serv/Zapis.ink", "old records");
  write("Model/Serv/Prizn1.dat", "S");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("Model/Serv/Prizn.dat", c.list);
    const std::string before = DumpDb(g_doc.PlotDb);
    messages.clear();
    EXPECT_EQ(RebuildModelView(c.view), RebuildResult::kRefused);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
    EXPECT_EQ(DumpDb(g_doc.PlotDb), before);
    EXPECT_EQ(g_doc.EntityCount, 1);
    EXPECT_EQ(g_doc.ModelView, kViewScheme);
    EXPECT_EQ(read("Model/Serv/Zapis.ink"), "old records");
    EXPECT_EQ(read("Model/Serv/Prizn1.dat"), "S");
    EXPECT_EQ(read("Model/Serv/Prizn.dat"), c.list);
    EXPECT_FALSE(psys::file_exists(path("Model/Untitl.i")));
  }
  // Without an element list nothing is rebuilt, but the view is noted.
  ASSERT_TRUE(psys::delete_file(path("Model/Serv/Prizn.dat")));
  EXPECT_EQ(RebuildModelView(kViewBoard), RebuildResult::kNoList);
  EXPECT_EQ(g_doc.ModelView, kViewBoard);
  EXPECT_EQ(read("Model/Serv/Prizn1.dat"), "S");
}

} // namespace

namespace {

// ViewScheme > Plata and > PrincScheme chosen from the menu bar: each view's
// entry is disabled while it is shown and the other one enabled.
class RebuildMenu : public ModelWindowTest {
protected:
  void SetUp() override {
    ModelWindowTest::SetUp();
    MakeTwoElementModel(dir.path());
    // As Open leaves a model shown as its scheme.
    MainForm->ViewScheme1->setEnabled(true);
    MainForm->Plata1->setEnabled(true);
    MainForm->PrincScheme1->setEnabled(false);
  }
};

TEST_F(RebuildMenu, BoardAndBackFromTheMenuBar) {
  const int cursor = MainForm->CursorShapeNow();
  ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
  EXPECT_EQ(g_doc.ModelView, kViewBoard);
  EXPECT_EQ(g_doc.EntityCount, 6);
  EXPECT_FALSE(MainForm->Plata1->isEnabled());
  EXPECT_TRUE(MainForm->PrincScheme1->isEnabled());
  EXPECT_EQ(MainForm->CursorShapeNow(), cursor); // the hourglass only while it runs

  ChooseFromMenuBar("ViewScheme1", MainForm->PrincScheme1);
  EXPECT_EQ(g_doc.ModelView, kViewScheme);
  EXPECT_TRUE(MainForm->Plata1->isEnabled());
  EXPECT_FALSE(MainForm->PrincScheme1->isEnabled());
  EXPECT_TRUE(messages.empty());

  // A missing footprint: the message, and the menu as it was.
  ASSERT_TRUE(psys::delete_file(psys::join_path(dir.path(), "lib/Mont/R_1.b")));
  ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("ELEMENT IS NOT", 0), 0u);
  EXPECT_EQ(g_doc.ModelView, kViewScheme);
  EXPECT_TRUE(MainForm->Plata1->isEnabled());
}

// Undo of a rebuild brings back the drawing, the files and the view the
// files name, with that view's menu entries.
TEST_F(RebuildMenu, UndoOfARebuildBringsTheViewBack) {
  auto read = [&](const std::string& rel) {
    std::string bytes;
    psys::read_file(psys::join_path(dir.path(), rel), bytes);
    return bytes;
  };
  ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
  ASSERT_EQ(g_doc.ModelView, kViewBoard);
  const auto board = Entities(g_doc.PlotDb);
  const std::string zapis = read("Model/Serv/Zapis.ink");
  ChooseFromMenuBar("ViewScheme1", MainForm->PrincScheme1);
  ASSERT_EQ(g_doc.ModelView, kViewScheme);
  ASSERT_EQ(read("Model/Serv/Prizn1.dat"), "S");
  ASSERT_TRUE(MainForm->Undo1->isEnabled());

  ChooseFromMenuBar("Edit1", MainForm->Undo1);
  EXPECT_EQ(read("Model/Serv/Prizn1.dat"), "M");
  EXPECT_EQ(read("Model/Serv/Zapis.ink"), zapis);
  EXPECT_EQ(Entities(g_doc.PlotDb).size(), board.size());
  EXPECT_EQ(g_doc.ModelView, kViewBoard);
  EXPECT_FALSE(MainForm->Plata1->isEnabled());
  EXPECT_TRUE(MainForm->PrincScheme1->isEnabled());
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
}

} // namespace
