// Options > Index elem in the main window: chosen with the mouse from the
// menu bar, run again, run after a new connection, and undone.
#include "core_plot_fixtures.h"
#include "doc_net_fixture.h"
#include "doc_reader_support.h"
#include "shell_support.h"

#include "doc_model_fixtures.h"

#include "editor/document/Designators.h"
#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/NetFiles.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/CoreMessages.h"
#include "tests/support/test_folder.h"

using namespace docfx;

namespace {

// Designator texts are told apart by their kind and an owner_index of 1. Sorting makes the result
// independent of the order in which they were added.
std::vector<std::string> LabelTexts(const list_db* db) {
  std::vector<std::string> out;
  for (const Ent& e : Entities(db))
    if (e.kind == plotbytes::kText && e.h().owner_index == 1)
      out.push_back(e.bytes.substr(plotbytes::kTextChars, e.get<std::uint32_t>(plotbytes::kTextLen)));
  std::sort(out.begin(), out.end());
  return out;
}

class IndexElem : public ModelWindowTest {
protected:
  void SetUp() override {
    ModelWindowTest::SetUp();
    const std::string model = this->model();
    // Three elements of two objects each.
    g_doc.EntityCount = 0;
    for (int e = 0; e < 3; ++e) {
      // A record leaves out its first number and includes its last: for e = 1 it is 2..4, which
      // covers the segments numbered 3 and 4.
      ASSERT_TRUE(AppendElementRecord({2 * e, 2 * e + 2, 99999.0}));
      for (int k = 0; k < 2; ++k) {
        entity_header h = fx::Header(0, 0, 0.0, ++g_doc.EntityCount);
        h.role = 1;
        h.owner = e + 1;
        // Runs from 2 to 4, which keeps the segments clear of the value 1 that designators carry.
        h.owner_index = e + 2;
        auto s = fx::Segment(h, 1000.0 * e, 0, 1000.0 * e + 500, 0);
        ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
      }
    }
    psys::write_file(psys::join_path(model, "Serv/Prizn.dat"),
                     *FormatElementListPath("/lib/R_1.b") + FormatElementListTail(10000, 0, 0, 0, "") +
                         *FormatElementListPath("/lib/R_1.b") + FormatElementListTail(5000, 0, 0, 0, "") +
                         *FormatElementListPath("/lib/C_1.b") + FormatElementListTail(0, 0, 0, 0, ""));
    ASSERT_TRUE(CommitPlotDb());
  }
  std::string read(const char* rel) const {
    std::string s;
    psys::read_file(psys::join_path(model(), rel), s);
    return s;
  }
};

TEST_F(IndexElem, FromTheMenuAgainAfterAConnectionAndUndone) {
  ChooseFromMenuBar("Options1", MainForm->Indexelem1);
  const std::string list = read("Serv/Prizn.dat");
  // Each line is 131 bytes long, with the designator right-aligned in bytes 120 to 128.
  ASSERT_EQ(list.size(), 3u * 131);
  EXPECT_EQ(list.substr(120, 9), "       R2");
  EXPECT_EQ(list.substr(131 + 120, 9), "       R1");
  EXPECT_EQ(list.substr(262 + 120, 9), "       C1");
  EXPECT_EQ(LabelTexts(g_doc.PlotDb), (std::vector<std::string>{"C1", "R1", "R2"}));
  // Six segments plus three designators.
  EXPECT_EQ(g_doc.EntityCount, 9);
  EXPECT_TRUE(MainForm->Undo1->isEnabled());

  // Again: the old texts go, the same ones come back.
  const std::string drawing = read("Untitl.i");
  MainForm->Indexelem1->trigger();
  EXPECT_EQ(read("Serv/Prizn.dat"), list);
  EXPECT_EQ(read("Untitl.i"), drawing);
  // Three texts removed and three added; without the removal the count would be 12.
  EXPECT_EQ(g_doc.EntityCount, 9);
  EXPECT_EQ(LabelTexts(g_doc.PlotDb).size(), 3u);

  // A connection made now is numbered after the designators; a third run
  // moves it and its net down past them.
  ASSERT_TRUE(psys::set_current_dir(g_doc.ModelFolder));
  // The range 9..10 holds just number 10, which the connection below takes from the counter.
  WritePilmarNets({{{1, 3}, 9, 10}});
  entity_header h = fx::Header(3, 0, 0.0, ++g_doc.EntityCount);
  h.role = 6;
  h.owner = 2;
  h.owner_index = 1;
  auto seg = fx::Polyline(h, false, {{0, 0}, {2000, 0}});
  ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, seg.as<plot_polyline>()));
  ASSERT_TRUE(CommitPlotDb());
  // These copies are taken after the commit, so they describe the state that Undo has to return
  // to.
  const std::string listBefore = read("Serv/Prizn.dat"), indexBefore = read("Serv/Nvesk.ink");
  const std::string dumpBefore = DumpDb(g_doc.PlotDb);
  MainForm->Indexelem1->trigger();
  EXPECT_EQ(g_doc.EntityCount, 10);
  int connection = 0;
  for (const Ent& e : Entities(g_doc.PlotDb))
    if (e.h().role == 6) connection = e.h().number;
  // Designators 7, 8 and 9 go, so connection 10 becomes 7 and the net's range 9..10 becomes 6..7.
  // The new designators then take 8 to 10, which leaves the count at 10.
  EXPECT_EQ(connection, 7);
  netfiles::NetIndex index;
  ASSERT_TRUE(index.Load(psys::join_path(g_doc.ModelFolder, "Serv/Nvesk.ink")));
  ASSERT_EQ(index.nets().size(), 1u);
  EXPECT_EQ(index.nets()[0].first, 6);
  EXPECT_EQ(index.nets()[0].last, 7);

  // Undo brings back the drawing and the files of before the run.
  MainForm->Undo1->trigger();
  // The count is 10 before and after the undo, so it proves little alone; the files and the dump
  // show that the old numbering is back.
  EXPECT_EQ(g_doc.EntityCount, 10);
  EXPECT_EQ(read("Serv/Prizn.dat"), listBefore);
  EXPECT_EQ(read("Serv/Nvesk.ink"), indexBefore);
  EXPECT_EQ(DumpDb(g_doc.PlotDb), dumpBefore);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(IndexElem, ABrokenListChangesNothing) {
  std::string list = read("Serv/Prizn.dat");
  list.erase(131 + 40, 1); // line 2 one column short
  psys::write_file(psys::join_path(g_doc.ModelFolder, "Serv/Prizn.dat"), list);
  const std::string dump = DumpDb(g_doc.PlotDb);
  MainForm->Indexelem1->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].find("line 2"), std::string::npos) << dialogs.messages[0];
  EXPECT_EQ(read("Serv/Prizn.dat"), list);
  EXPECT_EQ(DumpDb(g_doc.PlotDb), dump);
  // Still the six segments, with no number spent on a designator.
  EXPECT_EQ(g_doc.EntityCount, 6);
}

} // namespace
