// The working drawing and its texts file are replaced together or not at
// all: where the texts file cannot be replaced (a folder or a link to the
// full device in its place, a file the user may not write, a file-size
// limit that only the texts reach), the drawing keeps its old bytes too, no
// temporary is left beside them, and one message names the texts file.
#include "core_plot_fixtures.h"
#include "core_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/document/DrawingWriter.h"
#include "editor/state/CoreMessages.h"
#include "tests/support/file_size_limit.h"

using namespace fx;

namespace {

class CoreDrawingPair : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    db = vxpl_create_db();
  }
  void TearDown() override {
    vxpl_destroy_db(db);
    CoreTempDir::TearDown();
  }
  void addText(const std::string& chars, double x) {
    Buffer t = Text(Header(), chars, x, 20000, 3000);
    ASSERT_TRUE(vxpl_add_text(db, t.as<plot_text>()));
  }
  list_db* db = nullptr;
};

enum How { TextsFolder, TextsOnFullDevice, TextsReadOnly, TextsPastSizeLimit };

TEST_F(CoreDrawingPair, TextsThatCannotBeReplacedKeepTheOldPair) {
  // The old pair: one segment and one text.
  plot_segment s = Segment(Header(), 0, 0, 1000, 1000);
  ASSERT_TRUE(vxpl_add_segment(db, &s));
  addText("old", 0);
  // The new drawing: long texts, so that its texts file is larger than the
  // drawing and a size limit can fall between the two.
  auto grow = [&] {
    for (int i = 0; i < 40; ++i) addText(std::string(200, 'a' + i % 26), 1000.0 * i);
  };

  // The sizes of the new pair, written where nothing stands in the way.
  ASSERT_TRUE(psys::create_dir(path("probe")));
  g_doc.DrawingPath = path("probe/Untitl.i");
  grow();
  ASSERT_TRUE(WriteDrawingFile(db, 0));
  const std::size_t drawingSize = read("probe/Untitl.i").size(), textsSize = read("probe/Untitl.ppb").size();
  ASSERT_LT(drawingSize + 1000, textsSize);
  vxpl_destroy_db(db);
  db = vxpl_create_db();

  for (How how : {TextsFolder, TextsOnFullDevice, TextsReadOnly, TextsPastSizeLimit}) {
    SCOPED_TRACE(how);
    if (how == TextsReadOnly && ::geteuid() == 0) continue; // root writes over any file
    const std::string m = "M" + std::to_string(how);
    ASSERT_TRUE(psys::create_dir(path(m)));
    g_doc.DrawingPath = path(m + "/Untitl.i");
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    ASSERT_TRUE(vxpl_add_segment(db, &s));
    addText("old", 0);
    ASSERT_TRUE(WriteDrawingFile(db, 0));
    const std::string oldDrawing = read(m + "/Untitl.i"), oldTexts = read(m + "/Untitl.ppb");
    ASSERT_FALSE(oldTexts.empty());
    const std::string texts = path(m + "/Untitl.ppb");
    switch (how) {
    case TextsFolder:
      ASSERT_EQ(std::remove(texts.c_str()), 0);
      ASSERT_TRUE(psys::create_dir(texts));
      break;
    case TextsOnFullDevice:
      ASSERT_EQ(std::remove(texts.c_str()), 0);
      ASSERT_EQ(::symlink("/dev/full", texts.c_str()), 0);
      break;
    case TextsReadOnly: ASSERT_EQ(::chmod(texts.c_str(), 0444), 0); break;
    case TextsPastSizeLimit: break;
    }
    grow();

    std::vector<std::string> said;
    auto old = SetCoreMessageHandler([&](std::string_view text) { said.emplace_back(text); });
    bool ok = true;
    if (how == TextsPastSizeLimit) {
      FileSizeLimit full((drawingSize + textsSize) / 2);
      ASSERT_TRUE(full.ok());
      ok = WriteDrawingFile(db, 0);
    } else {
      ok = WriteDrawingFile(db, 0);
    }
    SetCoreMessageHandler(old);

    EXPECT_FALSE(ok);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("\"" + texts + "\""), std::string::npos) << said[0];
    EXPECT_EQ(read(m + "/Untitl.i"), oldDrawing);
    struct stat st {};
    ASSERT_EQ(::lstat(texts.c_str(), &st), 0);
    if (how == TextsFolder) EXPECT_TRUE(S_ISDIR(st.st_mode));
    if (how == TextsOnFullDevice) EXPECT_TRUE(S_ISLNK(st.st_mode));
    if (how == TextsReadOnly || how == TextsPastSizeLimit) EXPECT_EQ(read(m + "/Untitl.ppb"), oldTexts);
    for (const auto& entry : std::filesystem::directory_iterator(path(m)))
      EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary was left: " << entry.path();
  }
}

} // namespace
