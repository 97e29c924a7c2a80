// Save as and Open never cost the user a file: a failed save leaves the old
// target whole, a model saved again holds exactly its set, and Open refuses
// what it cannot do safely. Through the main window, dialogs as data.
#include "doc_reader_support.h"
#include "doc_file_support.h"

#include <QAction>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor/document/SaveAs.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"
#include "tests/support/file_size_limit.h"

namespace {

std::string rec80(std::string s) {
  s.resize(80, ' ');
  return s + "\r\n";
}

class DocLostWork : public DocFileTest {
protected:
  static std::string segments() { return docfx::TwoSegments(); }
  void openDrawing() {
    put("d/plan.i", segments());
    run(&TMainForm::FileOpenItemClick, "d/plan.i", 3);
    ASSERT_NE(g_doc.PlotDb, nullptr);
    dialogs_.messages.clear();
  }
  void openModel() { openSavedModel(segments()); }
  // One message, naming `file`.
  void expectOneMessageNaming(const std::string& file) {
    std::string all;
    for (const std::string& m : dialogs_.messages) all += m + " | ";
    ASSERT_EQ(dialogs_.messages.size(), 1u) << all;
    EXPECT_NE(dialogs_.messages[0].find(file), std::string::npos) << dialogs_.messages[0];
  }
};

// A full disk stands in for every failure: each form writes its whole file
// beside the target first, so the old target keeps its bytes.
TEST_F(DocLostWork, SaveAsThatFailsKeepsTheOldTarget) {
  struct Form {
    int filter;
    const char* target;
  } forms[] = {{1, "d/old.i"}, {3, "d/old.hpg"}, {4, "d/old.gbr"}, {5, "d/old.dxf"}, {6, "d/old.bmp"}};
  openDrawing();
  const std::string old = "the user's earlier file";
  for (const Form& f : forms) {
    SCOPED_TRACE(f.target);
    put(f.target, old);
    dialogs_.messages.clear();
    {
      FileSizeLimit full(old.size());
      ASSERT_TRUE(full.ok());
      run(&TMainForm::Saveas1Click, f.target, f.filter);
    }
    EXPECT_EQ(get(f.target), old);
    expectOneMessageNaming(p(f.target));
    // Nothing half-written is left beside it.
    EXPECT_TRUE(psys::list_dir(p("d"), ".*").empty());
  }
  // A path the drawing file cannot record is refused before anything is
  // written (it used to leave an empty file in place of the old one).
  std::string deep = "d";
  while (p(deep).size() < 250) deep += "/folder";
  ASSERT_TRUE(std::system(("mkdir -p '" + p(deep) + "'").c_str()) == 0);
  put(deep + "/old.i", old);
  dialogs_.messages.clear();
  run(&TMainForm::Saveas1Click, deep + "/old.i", 1);
  EXPECT_EQ(get(deep + "/old.i"), old);
  expectOneMessageNaming(p(deep + "/old.i"));
  // The same saves succeed without the limit and leave the work saved.
  g_doc.DocumentChanged = 1;
  dialogs_.messages.clear();
  run(&TMainForm::Saveas1Click, "d/old.i", 1);
  EXPECT_NE(get("d/old.i"), old);
  EXPECT_EQ(g_doc.DocumentChanged, 0);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DocLostWork, GraphViewSavesTheGraphItShows) {
  const std::string task = rec80("    2.00    1.00    2.00    1.00    5.00    5.00  3.0000  3.0000       5") +
                           rec80("       5") + rec80("   10.00   10.00   50.00   50.00    0.50") +
                           rec80("       1") + rec80(" 9888.00") + "\xFF";
  put("g/Veskd8.dat", task);
  run(&TMainForm::FileOpenItemClick, "g/Veskd8.dat", 6);
  ASSERT_EQ(g_doc.DocumentKind, kDocRouteGraph);
  const size_t shown = docfx::Entities(g_doc.PlotDb).size();
  ASSERT_GT(shown, 0u);
  put("g/graph.i", "old");
  run(&TMainForm::Saveas1Click, "g/graph.i", 1);
  EXPECT_TRUE(dialogs_.messages.empty());
  // Read back by the reader: the graph's entities, not an empty file.
  list_db* db = vxpl_create_db();
  g_doc.EntityCount = 0;
  std::FILE* f = psys::open_file(p("g/graph.i"), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadDrawingFile(f, nullptr, db, 0), kDrawingRead);
  std::fclose(f);
  EXPECT_GT(docfx::Entities(db).size(), 0u);
  vxpl_destroy_db(db);
  // The task the graph shows is untouched and the view stays the graph.
  EXPECT_EQ(get("g/Veskd8.dat"), task);
  EXPECT_EQ(g_doc.DocumentKind, kDocRouteGraph);
}

TEST_F(DocLostWork, ModelSavedTwiceReopensAsTheSecondSave) {
  openModel();
  ASSERT_TRUE(psys::create_dir(p("out")));
  run(&TMainForm::Saveas1Click, "out/board.i", 2);
  ASSERT_TRUE(dialogs_.messages.empty());
  for (const char* f : {"Nvesk.ink", "Shcepn.g", "S0002.I", "Podspec.blk"}) ASSERT_TRUE(has(std::string("out/board/") + f));
  // The model loses its nets, its second result and its component list.
  for (const char* f : {"start/Model/Serv/Nvesk.ink", "start/Model/Serv/Shcepn.g", "start/Model/S0002.I",
                        "start/Model/Podspec.blk"})
    ASSERT_TRUE(psys::delete_file(p(f)));
  put("start/Model/Serv/Zapis.ink", "2\r\nrec1\r\n");
  run(&TMainForm::Saveas1Click, "out/board.i", 2);
  EXPECT_TRUE(dialogs_.messages.empty());
  for (const char* f : {"Nvesk.ink", "Shcepn.g", "S0002.I", "Podspec.blk"})
    EXPECT_FALSE(has(std::string("out/board/") + f)) << f;
  EXPECT_EQ(get("out/board/Zapis.ink"), "2\r\nrec1\r\n");

  g_doc.DocumentChanged = 0;
  MainForm->FileCloseItem->trigger();
  run(&TMainForm::FileOpenItemClick, "out/board/board.i", 4);
  ASSERT_EQ(g_doc.ModelRegime, 1);
  EXPECT_EQ(get("start/Model/Serv/Zapis.ink"), "2\r\nrec1\r\n");
  for (const char* f : {"start/Model/Serv/Nvesk.ink", "start/Model/Serv/Shcepn.g", "start/Model/S0002.I",
                        "start/Model/Podspec.blk"})
    EXPECT_FALSE(has(f)) << f;
  EXPECT_TRUE(has("start/Model/S0001.I"));
  EXPECT_FALSE(MainForm->Vesksir1->isEnabled()); // no nets came back
}

TEST_F(DocLostWork, ModelSaveThatFailsKeepsTheSavedModel) {
  openModel();
  ASSERT_TRUE(psys::create_dir(p("out")));
  run(&TMainForm::Saveas1Click, "out/board.i", 2);
  const auto saved = FolderTree(p("out/board"));
  // A longer element file no longer fits the disk.
  put("start/Model/Serv/Zapis.ink", "4\r\nrec1\r\nrec2\r\nrec3 with a longer line than the disk has room for\r\n");
  put("start/Model/S0003.I", "r3");
  dialogs_.messages.clear();
  g_doc.DocumentChanged = 1;
  {
    FileSizeLimit full(20);
    ASSERT_TRUE(full.ok());
    run(&TMainForm::Saveas1Click, "out/board.i", 2);
  }
  EXPECT_EQ(FolderTree(p("out/board")), saved);
  expectOneMessageNaming(p("out/board/Zapis.ink"));
  EXPECT_NE(g_doc.DocumentChanged, 0);
}

TEST_F(DocLostWork, OpenRefusesAModelFolderItCannotWorkIn) {
  put("m/board.i", segments());
  put("m/Zapis.ink", "3\r\nrec1\r\nrec2\r\n");
  put("m/Prizn.dat", "list");
  put("start/Model", "a file where the model folder belongs");
  const auto before = FolderTree(p("m"));
  run(&TMainForm::FileOpenItemClick, "m/board.i", 4);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_NE(dialogs_.messages[0].find(p("start/Model")), std::string::npos);
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  EXPECT_EQ(g_doc.ModelRegime, 0);
  EXPECT_TRUE(g_doc.ModelFolder.empty());
  EXPECT_TRUE(MainForm->FileOpenItem->isEnabled());
  EXPECT_EQ(FolderTree(p("m")), before);
  // Closing afterwards touches nothing of the model either.
  MainForm->FileCloseItemClick();
  EXPECT_EQ(FolderTree(p("m")), before);

  // The model's own folder as the work folder: refused the same way.
  psys::delete_file(p("start/Model"));
  put("start/Model/board.i", segments());
  put("start/Model/Zapis.ink", "3\r\nrec1\r\nrec2\r\n");
  const auto own = FolderTree(p("start/Model"));
  dialogs_.messages.clear();
  run(&TMainForm::FileOpenItemClick, "start/Model/board.i", 4);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  EXPECT_EQ(FolderTree(p("start/Model")), own);
}

TEST_F(DocLostWork, DamagedOrForeignDrawingSaysWhatWasRead) {
  const std::string whole = segments();
  std::string random;
  for (int i = 0; i < 300; ++i) random += static_cast<char>((i * 7919 + 13) % 251);
  struct Case {
    const char* name;
    std::string bytes;
    bool partRead;
  } cases[] = {
      {"cut", whole.substr(0, whole.size() - 10), true},
      {"text", "This is a letter, not a drawing.\r\n", false},
      {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
      {"random", random, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rel = std::string("d/") + c.name + ".i";
    put(rel, c.bytes);
    run(&TMainForm::FileOpenItemClick, rel, 3);
    // "Regime - DRAFT" first, then one message about the file.
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    const std::string& m = dialogs_.messages[1];
    EXPECT_NE(m.find(p(rel)), std::string::npos) << m;
    EXPECT_EQ(m.find("No drawing could be read") != std::string::npos, !c.partRead) << m;
    EXPECT_EQ(m.find("the part before the damage was read") != std::string::npos, c.partRead) << m;
    EXPECT_EQ(get(rel), c.bytes); // the file itself is never written
    g_doc.DocumentChanged = 0;
    MainForm->FileCloseItemClick();
  }
}

} // namespace
