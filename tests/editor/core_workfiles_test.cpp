/*
 * Checks how work-file paths are built, how the model and drawing folders are found and entered,
 * and how work files are deleted, overwritten and listed. The tests run on real files under the
 * fixture's dir_, with path, write and read taking names relative to it. The folder functions take
 * their input from the global g_doc and entering one moves the process's current folder, so that
 * folder is checked as well as the returned path.
 */
#include "core_test_support.h"

#include "editor/document/WorkFiles.h"

using namespace workfiles;

using CoreWorkFiles = CoreTempDir;

TEST_F(CoreWorkFiles, PathsGetExactlyOneSeparatorAndExistingSpelling) {
  makeModel();
  write("Model/Serv/ZAPIS.INK", "x");
  EXPECT_EQ(WorkFilePath(dir_, "Serv\\a"), dir_ + "/Serv/a");
  EXPECT_EQ(WorkFilePath(dir_ + "/", "Serv\\a"), dir_ + "/Serv/a");
  EXPECT_EQ(WorkFilePath(path("Model"), kZapisFile), path("Model/Serv/ZAPIS.INK"));
  EXPECT_EQ(WorkFilePath("", kZapisFile), "");
}

TEST_F(CoreWorkFiles, ModelFolderIsEnteredThenItsModelSubfolder) {
  makeModel();
  EXPECT_EQ(ModelWorkDir(), path("Model"));
  EXPECT_EQ(EnterModelFolder(), path("Model"));
  EXPECT_EQ(psys::current_dir(), path("Model"));

  ASSERT_TRUE(psys::create_dir(path("Model/Model")));
  // An inner Model folder, once present, becomes the work folder, while snapshots stay in the
  // outer folder's Tmp.
  EXPECT_EQ(ModelWorkDir(), path("Model/Model"));
  EXPECT_EQ(SnapshotDir(), path("Model/Tmp"));
  g_doc.ModelFolder = path("Model") + "/";
  EXPECT_EQ(SnapshotDir(), path("Model/Tmp"));
}

TEST_F(CoreWorkFiles, MissingOrEmptyFolderIsNeverEnteredOrUsed) {
  psys::set_current_dir(dir_);
  ASSERT_TRUE(psys::create_dir(path("Model"))); // the current folder has a Model: still not used
  for (std::string folder : {std::string(), path("gone"), std::string("relative")}) {
    g_doc.ModelFolder = folder;
    EXPECT_EQ(ModelWorkDir(), "") << folder;
    EXPECT_EQ(EnterModelFolder(), "") << folder;
    EXPECT_EQ(psys::current_dir(), dir_) << folder;
  }
  g_doc.DrawingPath = path("nowhere/Untitl.i");
  EXPECT_EQ(EnterDrawingFolder(), "");
  g_doc.DrawingPath = path("Untitl.i");
  // With true the result is the Model folder beside the drawing, here the one created above in
  // dir_.
  EXPECT_EQ(EnterDrawingFolder(true), path("Model"));
}

TEST_F(CoreWorkFiles, DeleteOnlyFilesInsideARealFolder) {
  makeModel();
  write("Model/Serv/Zapis.ink", "x");
  write("outside.dat", "keep");
  ASSERT_TRUE(psys::create_dir(path("Model/Veskd8.dat")));

  EXPECT_TRUE(DeleteWorkFile(path("Model"), "Serv\\ZAPIS.INK"));
  EXPECT_FALSE(psys::file_exists(path("Model/Serv/Zapis.ink")));
  EXPECT_TRUE(DeleteWorkFile(path("Model"), "Serv\\Zapis.ink")); // already gone: no error

  // Joined to Model this name climbs to outside.dat in dir_, which exists, so the read below would
  // show a deletion.
  EXPECT_FALSE(DeleteWorkFile(path("Model"), "..\\outside.dat"));
  EXPECT_FALSE(DeleteWorkFile(path("Model"), "/etc/hostname"));
  EXPECT_FALSE(DeleteWorkFile("", "outside.dat"));
  EXPECT_FALSE(DeleteWorkFile("/", "outside.dat"));
  EXPECT_FALSE(DeleteWorkFile(path("gone"), "outside.dat"));
  EXPECT_TRUE(DeleteWorkFile(path("Model"), "Veskd8.dat")); // a folder of that name stays
  EXPECT_EQ(read("outside.dat"), "keep");
  EXPECT_TRUE(psys::dir_exists(path("Model/Veskd8.dat")));
}

TEST_F(CoreWorkFiles, OverwriteLeavesExactlyTheNewBytes) {
  makeModel();
  struct Case {
    const char* before; // nullptr: no file yet
    std::string after;
  } cases[] = {
      {nullptr, "M"},
      {"S", "M"},
      {"a much longer old content", "S"},
      {"ab", std::string(9000, 'x')},
      {"old", ""},
  };
  // In the third case one byte replaces 25, so a file that was not shortened would show its old
  // tail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after.size());
    // Each case starts without a file, so a null before tests creation and no earlier content
    // carries over.
    psys::delete_file(path("Model/Serv/Prizn1.dat"));
    if (c.before) write("Model/Serv/Prizn1.dat", c.before);
    EXPECT_TRUE(OverwriteFile(WorkFilePath(path("Model"), kPrizn1File), c.after));
    EXPECT_EQ(read("Model/Serv/Prizn1.dat"), c.after);
  }
  // The stored spelling is the file written, not a second one beside it.
  write("Model/Serv/PRIZN1.DAT", "S");
  EXPECT_TRUE(OverwriteFile(path("Model/Serv/Prizn1.dat"), "M"));
  EXPECT_EQ(read("Model/Serv/PRIZN1.DAT"), "M");
  EXPECT_FALSE(OverwriteFile(path("gone/Prizn1.dat"), "M"));
}

TEST_F(CoreWorkFiles, NumberedResultsStopAtTheFirstGap) {
  EXPECT_EQ(NumberedResultName(1), "S0001.I");
  EXPECT_EQ(NumberedResultName(12), "S0012.I");
  write("S0001.I", "");
  write("s0003.i", "");
  auto found = NumberedResults(dir_);
  // S0002.I is absent, so the list ends at one entry although s0003.i exists; adding it below
  // gives three, the lower-case name included.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], path("S0001.I"));
  write("S0002.I", "");
  EXPECT_EQ(NumberedResults(dir_).size(), 3u);
}
