// The undo snapshot and its restore, on real files in a temporary model.
#include "core_plot_fixtures.h"
#include "core_test_support.h"

#include <string>

#include "editor/document/Dump.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"

namespace {

class CoreUndo : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    previous_ = SetCoreMessageHandler([this](std::string_view t) { messages_.emplace_back(t); });
    g_doc.PlotDb = vxpl_create_db();
  }
  void TearDown() override {
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    SetCoreMessageHandler(previous_);
    CoreTempDir::TearDown();
  }
  // Markers are temporary: they are not counted when they are added.
  void addSegments(int n, int role = 0) {
    for (int i = 0; i < n; ++i) {
      entity_header h = fx::Header(0, 0, 0.0, g_doc.EntityCount + 1);
      h.role = role;
      plot_segment s = fx::Segment(h, i, 0, i + 10, 0);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
      if (role != 7) ++g_doc.EntityCount;
    }
  }
  // A model whose Zapis.ink header says `header`, with the other files.
  void modelWithFiles(const char* header) {
    makeModel();
    g_doc.ModelRegime = 1;
    write("Model/Serv/Zapis.ink", std::string(header) + "\r\n");
    write("Model/Serv/Nvesk.ink", "nvesk");
    write("Model/Serv/Shcepn.g", "shcepn");
    write("Model/Serv/Prizn.dat", "prizn");
    write("Model/Serv/Prizn1.dat", "M");
    write("Model/Veskd8.dat", "task");
    write("Model/Untitl.i", "drawing");
    write("Model/Untitl.ppb", "texts");
    write("Model/Podspec.blk", "0");
  }
  int copiesInTmp() const {
    int n = 0;
    for (const char* rel : undo::kCopiedFiles) {
      std::string name = rel;
      name = name.substr(name.find_last_of('\\') + 1);
      n += psys::file_exists(path("Model/Tmp/" + name)) ? 1 : 0;
    }
    return n;
  }
  std::vector<std::string> messages_;
  CoreMessageHandler previous_;
};

TEST_F(CoreUndo, SnapshotAndLoadGiveTheSameEntitiesAndUseTheSnapshotUp) {
  makeModel();
  addSegments(3);
  const std::string before = DumpDb(g_doc.PlotDb);
  ASSERT_TRUE(TakeUndoSnapshot());
  EXPECT_EQ(g_doc.SnapshotEntityCount, 3);
  EXPECT_EQ(read("Model/Tmp/Handler.dat"), before);

  list_db* fresh = vxpl_create_db();
  EXPECT_EQ(LoadUndoDb(fresh), 1);
  // The reload puts each entity at the head: the walk is reversed once.
  list_db* again = vxpl_create_db();
  LoadDbFromDump(again, DumpDb(fresh));
  EXPECT_EQ(DumpDb(again), before);
  EXPECT_FALSE(psys::file_exists(path("Model/Tmp/Handler.dat")));
  vxpl_destroy_db(fresh);
  vxpl_destroy_db(again);

  list_db* none = vxpl_create_db();
  EXPECT_EQ(LoadUndoDb(none), 0);
  vxpl_destroy_db(none);
}

TEST_F(CoreUndo, MarkersArePurgedAndTheCountLimitsTheSnapshot) {
  makeModel();
  g_doc.EntityCount = 0;
  addSegments(2, 7); // two temporary markers
  ASSERT_TRUE(TakeUndoSnapshot());
  EXPECT_EQ(g_doc.EntityCount, -2);
  // Only the two deleted kind bytes and the end byte.
  EXPECT_EQ(read("Model/Tmp/Handler.dat"), std::string("\x04\x04\xFF", 3));

  // More live entities than the counter says: only the newest ones are kept.
  g_doc.EntityCount = 0;
  addSegments(3);
  g_doc.EntityCount = 1;
  ASSERT_TRUE(TakeUndoSnapshot());
  list_db* fresh = vxpl_create_db();
  EXPECT_EQ(LoadUndoDb(fresh), 1);
  EXPECT_EQ(DumpDb(fresh).size(), 1 + 88 + 1u);
  vxpl_destroy_db(fresh);
}

// The snapshot deletes the markers in the walk that writes it; its file must
// be what a purge and then a dump would give, also when a marker met late
// lowers a count that already let earlier entities through.
TEST_F(CoreUndo, SnapshotInOneWalkEqualsPurgeThenDump) {
  struct Row {
    const char* items; // oldest first: L live segment, M marker
    int count;         // EntityCount at the snapshot
  };
  const Row rows[] = {{"LLMLL", 4}, {"MLLLL", 4}, {"MLLLL", 2}, {"LLLML", 2}, {"MMLLL", 1},
                      {"LMLML", 1}, {"MLMLL", 0}, {"MMMLL", 1}, {"LLLLM", 3}, {"", 0}};
  makeModel();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.items) + " / " + std::to_string(row.count));
    list_db* reference = vxpl_create_db();
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = vxpl_create_db();
    int i = 0;
    for (const char* c = row.items; *c; ++c, ++i) {
      entity_header h = fx::Header(0, 0, 0.0, i + 1);
      h.role = *c == 'M' ? 7 : 0;
      plot_segment s = fx::Segment(h, i, 0, i + 10, 0);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
      ASSERT_TRUE(vxpl_add_segment(reference, &s));
    }
    g_doc.EntityCount = row.count;
    PurgeTempObjects(reference);
    const int purgedCount = g_doc.EntityCount;
    const std::string expected = DumpDb(reference, purgedCount);
    g_doc.EntityCount = row.count;
    ASSERT_TRUE(TakeUndoSnapshot());
    EXPECT_EQ(g_doc.EntityCount, purgedCount);
    EXPECT_EQ(read("Model/Tmp/Handler.dat"), expected);
    EXPECT_EQ(DumpDb(g_doc.PlotDb), DumpDb(reference)); // the markers are gone from the drawing too
    vxpl_destroy_db(reference);
  }
}

// Without element records the working drawing is not copied (Undo's commit
// writes it); the other files are, so the element list and nets of a model
// whose elements were all deleted come back too.
TEST_F(CoreUndo, FileSnapshotInAModelOnlyAndNeverMixed) {
  struct Row {
    const char* header;
    int regime;
    int copies;
  };
  for (Row row : {Row{"3", 1, 9}, Row{"1", 1, 7}, Row{"0", 1, 7}, Row{"   3 ", 0, 0}}) {
    SCOPED_TRACE(row.header);
    modelWithFiles(row.header);
    g_doc.ModelRegime = row.regime;
    ASSERT_TRUE(TakeUndoSnapshot());
    EXPECT_EQ(copiesInTmp(), row.copies);
    psys::set_current_dir(dir_);
    std::system(("rm -rf '" + path("Model") + "'").c_str());
  }
  // A later snapshot of a model without records leaves no copy of an
  // earlier one behind.
  modelWithFiles("3");
  ASSERT_TRUE(TakeUndoSnapshot());
  EXPECT_EQ(copiesInTmp(), 9);
  write("Model/Serv/Zapis.ink", "1\r\n");
  ASSERT_TRUE(TakeUndoSnapshot());
  EXPECT_EQ(copiesInTmp(), 7);
  EXPECT_FALSE(psys::file_exists(path("Model/Tmp/Untitl.i")));
  EXPECT_EQ(read("Model/Tmp/Zapis.ink"), "1\r\n");
}

// A model whose elements were all deleted gets its first new element: Undo
// brings back the header-only records, the empty list and no task.
TEST_F(CoreUndo, RestoreOfAModelWithoutElementsPutsItsFilesBack) {
  makeModel();
  g_doc.ModelRegime = 1;
  write("Model/Serv/Zapis.ink", "1\r\n");
  write("Model/Serv/Prizn.dat", "");
  write("Model/Untitl.i", "drawing");
  ASSERT_TRUE(TakeUndoSnapshot());
  write("Model/Serv/Zapis.ink", "2\r\nrecord of the new element\r\n");
  write("Model/Serv/Prizn.dat", "its list line");
  write("Model/Veskd8.dat", "the default task");
  write("Model/Untitl.i", "drawing with the element");

  EXPECT_TRUE(RestoreUndoFiles());
  EXPECT_EQ(read("Model/Serv/Zapis.ink"), "1\r\n");
  EXPECT_EQ(read("Model/Serv/Prizn.dat"), "");
  EXPECT_FALSE(psys::file_exists(path("Model/Veskd8.dat")));
  EXPECT_EQ(read("Model/Untitl.i"), "drawing with the element"); // Undo's commit writes it
  EXPECT_EQ(copiesInTmp(), 0);
  EXPECT_FALSE(psys::file_exists(path("Model/Tmp/") + undo::kAbsentList));
}

TEST_F(CoreUndo, RestorePutsTheFilesBackAndRemovesFilesMadeSince) {
  makeModel();
  g_doc.ModelRegime = 1;
  write("Model/Serv/Zapis.ink", "3\r\n");
  write("Model/Serv/Prizn.dat", "prizn");
  ASSERT_TRUE(TakeUndoSnapshot());
  // The command then changes and adds files.
  write("Model/Serv/Prizn.dat", "changed");
  write("Model/Serv/Nvesk.ink", "a net made since");
  write("Model/Veskd8.dat", "task made since");
  write("Model/Untitl.i", "kept: not a net file");

  EXPECT_TRUE(RestoreUndoFiles());
  EXPECT_EQ(read("Model/Serv/Prizn.dat"), "prizn");
  EXPECT_EQ(read("Model/Serv/Zapis.ink"), "3\r\n");
  EXPECT_FALSE(psys::file_exists(path("Model/Serv/Nvesk.ink")));
  EXPECT_FALSE(psys::file_exists(path("Model/Veskd8.dat")));
  EXPECT_TRUE(psys::file_exists(path("Model/Untitl.i")));
  EXPECT_EQ(copiesInTmp(), 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CoreUndo, FailedRestoreKeepsBothFilesAndSaysWhich) {
  makeModel();
  g_doc.ModelRegime = 1;
  write("Model/Serv/Zapis.ink", "3\r\n");
  write("Model/Serv/Prizn.dat", "prizn");
  ASSERT_TRUE(TakeUndoSnapshot());
  // A folder stands where the file must go back.
  ASSERT_EQ(std::remove(path("Model/Serv/Prizn.dat").c_str()), 0);
  ASSERT_TRUE(psys::create_dir(path("Model/Serv/Prizn.dat")));

  EXPECT_FALSE(RestoreUndoFiles());
  EXPECT_TRUE(psys::file_exists(path("Model/Tmp/Prizn.dat")));
  EXPECT_TRUE(psys::dir_exists(path("Model/Serv/Prizn.dat")));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Prizn.dat"), std::string::npos);
}

TEST_F(CoreUndo, SnapshotThatCannotBeWrittenLeavesNoneAndSaysSo) {
  makeModel();
  addSegments(3);
  write("Model/Tmp", "a file where the folder belongs");
  EXPECT_FALSE(TakeUndoSnapshot());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Undo is not available"), std::string::npos);

  list_db* fresh = vxpl_create_db();
  EXPECT_EQ(LoadUndoDb(fresh), 0);
  vxpl_destroy_db(fresh);
}

TEST_F(CoreUndo, ElementTestReadsTheHeaderLikeTheRecords) {
  struct Row {
    const char* bytes;
    bool records;
  };
  for (Row row : {Row{"3\r\n", true}, Row{"         2\r\n", true}, Row{"1\r\n", false}, Row{"0\r\n", false},
                  Row{"", false}, Row{"  1 2\r\n", true}, Row{"1.5\r\n", false},
                  Row{"11111111111111111111111.\r\n", true}}) {
    SCOPED_TRACE(row.bytes);
    write("Zapis.ink", row.bytes);
    EXPECT_EQ(undo::HasElementRecords(path("Zapis.ink").c_str()), row.records);
  }
  EXPECT_FALSE(undo::HasElementRecords(path("missing.ink").c_str()));
}

} // namespace

// Undo writes the snapshot's entities over the drawing's own items. A commit
// since the snapshot turns the list round; the restore must still hand each
// item back the entity it held at the snapshot (not one of another size, to
// be parked and placed out of order), with the list in the snapshot's order,
// whatever the number of commits between. A pair something else holds
// keeps its link to the rest (and the list its order).
TEST_F(CoreUndo, UndoGivesEachItemBackItsOwnEntityWhateverTheCommitsSince) {
  makeModel();
  g_doc.DrawingPath = path("Model/Untitl.i");
  auto items = [] {
    std::vector<std::pair<std::uint64_t, std::string>> out; // the item's handle, its entity
    const std::vector<std::string> bytes = fx::Walk(g_doc.PlotDb);
    obj_handle at = g_doc.PlotDb->head;
    for (const std::string& b : bytes) {
      const obj_handle item = vx_get_first_obj(at);
      out.push_back({std::uint64_t(std::uint32_t(item.page)) << 32 | item.offset, b});
      at = vx_get_second_obj(at);
    }
    return out;
  };
  struct Case {
    int commits;
    bool held; // the old list's 31st pair held by another list too
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, false}, Case{1, true}}) {
    const int commits = c.commits;
    SCOPED_TRACE(std::to_string(commits) + " commits between" + (c.held ? ", a pair held" : ""));
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = vxpl_create_db();
    g_doc.EntityCount = 0;
    // Segments, polylines of 2 to 4 points and texts of 1 to 3 characters:
    // sizes that do not meet their like when the list is turned round.
    for (int i = 0; i < 90; ++i) {
      const entity_header h = fx::Header(0, 0, 0.0, i + 1);
      if (i % 3 == 0) {
        plot_segment s = fx::Segment(h, i, 0, i + 10, 0);
        ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
      } else if (i % 3 == 1) {
        std::vector<std::pair<double, double>> pts;
        for (int k = 0; k < 2 + i % 3 + (i / 3) % 2; ++k) pts.push_back({k, i});
        fx::Buffer b = fx::Polyline(h, false, pts);
        ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, b.as<plot_polyline>()));
      } else {
        fx::Buffer b = fx::Text(h, std::string("ABC").substr(0, 1 + (i / 3) % 3), i, 0, 2500);
        ASSERT_TRUE(vxpl_add_text(g_doc.PlotDb, b.as<plot_text>()));
      }
      ++g_doc.EntityCount;
    }
    ASSERT_TRUE(CommitPlotDb()); // the reload's order, as after any command
    ASSERT_TRUE(TakeUndoSnapshot());
    const auto atSnapshot = items();
    for (int k = 0; k < commits; ++k) ASSERT_TRUE(CommitPlotDb());
    list_db held = *g_doc.PlotDb;
    std::vector<std::string> heldWalk;
    if (c.held) {
      held.head = g_doc.PlotDb->head;
      for (int k = 0; k < 30; ++k) held.head = vx_get_second_obj(held.head);
      vx_tie_obj(held.head);
      heldWalk = fx::Walk(&held);
    }
    bool compacted = false;
    EXPECT_EQ(LoadUndoDbAndCompact(&compacted), 1);
    EXPECT_TRUE(compacted);
    if (c.held) {
      EXPECT_TRUE(fx::Walk(&held) == heldWalk);
      vx_untie_obj(held.head);
    }
    const auto restored = items();
    ASSERT_EQ(restored.size(), atSnapshot.size());
    int entitiesAsAtTheSnapshot = 0, itemsWithTheirOwn = 0;
    for (std::size_t i = 0; i < restored.size(); ++i) {
      entitiesAsAtTheSnapshot += restored[i].second == atSnapshot[i].second;
      itemsWithTheirOwn += restored[i] == atSnapshot[i];
    }
    EXPECT_EQ(entitiesAsAtTheSnapshot, 90);
    if (!c.held) {
      EXPECT_EQ(itemsWithTheirOwn, 90);
    }
    // Handler.dat reloads as the drawing now stands.
    list_db* reloaded = vxpl_create_db();
    EXPECT_TRUE(LoadDumpFile(reloaded, HandlerPath()));
    EXPECT_TRUE(fx::Walk(reloaded) == fx::Walk(g_doc.PlotDb));
    vxpl_destroy_db(reloaded);
  }
  EXPECT_TRUE(messages_.empty());
}
