// The commit of a working drawing and its texts file, as a commit and as
// Open's streamed write: a drawing that cannot take its place is a failed
// commit (its texts file keeps its bytes, no success), and a write whose
// drawing library failed part-way, by a full device or a file-size limit,
// never takes the working drawing's place. Faults of the drawing library
// are injected through its bound calls, the way a full device reports
// them: a write that fails part-way, or the file's close.
#include "core_plot_fixtures.h"
#include "core_test_support.h"
#include "doc_model_fixtures.h"
#include "model_in_step_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/document/CompanionBinding.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/state/CoreMessages.h"
#include "tests/support/file_size_limit.h"

using namespace fx;

namespace {

// The library's own calls and the faults laid over them.
CompanionCalls g_real;
int g_writesLeft = -1;     // perev calls that still succeed; -1: all
bool g_closeFails = false; // crinpf writes the file out, then reports failure
std::string g_folderAt;    // made a folder once the library has finished

constexpr std::int32_t kLibraryFailure = 1;

std::int32_t perev_with_faults(const float* x, const float* y, std::int16_t n, std::int16_t kind, std::int16_t pen,
                               std::int16_t ltype, float width) {
  if (g_writesLeft == 0) return kLibraryFailure;
  if (g_writesLeft > 0) --g_writesLeft;
  return g_real.perev(x, y, n, kind, pen, ltype, width);
}

std::int32_t crinpf_with_faults() {
  const std::int32_t rc = g_real.crinpf();
  if (!g_folderAt.empty()) {
    ::unlink(g_folderAt.c_str());
    ::mkdir(g_folderAt.c_str(), 0755);
    g_folderAt.clear();
  }
  return g_closeFails ? kLibraryFailure : rc;
}

enum class Path { Walked, Streamed };

const char* Name(Path p) { return p == Path::Walked ? "a commit" : "Open's streamed write"; }

class PinCommit : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    db = vxpl_create_db();
    // Binds the library: a first write where nothing stands in the way.
    ASSERT_TRUE(psys::create_dir(path("probe")));
    g_doc.DrawingPath = path("probe/Untitl.i");
    ASSERT_TRUE(WriteDrawingFile(db, 0));
    g_real = g_companions;
    g_companions.perev = &perev_with_faults;
    g_companions.crinpf = &crinpf_with_faults;
    quiet_ = SetCoreMessageHandler([this](std::string_view t) { said.emplace_back(t); });
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet_);
    g_companions = g_real;
    g_writesLeft = -1;
    g_closeFails = false;
    g_folderAt.clear();
    vxpl_destroy_db(db);
    CoreTempDir::TearDown();
  }

  // The old pair in folder m: a segment and a text.
  void oldPair(const std::string& m) {
    ASSERT_TRUE(psys::create_dir(path(m)));
    g_doc.DrawingPath = path(m + "/Untitl.i");
    fresh();
    plot_segment s = Segment(Header(), 0, 0, 1000, 1000);
    ASSERT_TRUE(vxpl_add_segment(db, &s));
    addText("old", 0);
    ASSERT_TRUE(WriteDrawingFile(db, 0));
    oldDrawing = read(m + "/Untitl.i");
    oldTexts = read(m + "/Untitl.ppb");
    ASSERT_FALSE(oldTexts.empty());
  }
  // The new drawing: many segments, so that it is many times the old
  // pair's size, and texts or none.
  void newDrawing(bool texts) {
    fresh();
    for (int i = 0; i < 600; ++i) {
      plot_segment s = Segment(Header(0, 0, 0.0, i + 1), 100.0 * i, 0, 100.0 * i + 50, 500);
      ASSERT_TRUE(vxpl_add_segment(db, &s));
    }
    if (texts) addText("new", 5000);
  }
  void fresh() {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
  }
  void addText(const std::string& chars, double x) {
    Buffer t = Text(Header(), chars, x, 20000, 3000);
    ASSERT_TRUE(vxpl_add_text(db, t.as<plot_text>()));
  }
  bool write(Path how) {
    said.clear();
    if (how == Path::Walked) return WriteDrawingFile(db, 0);
    // Handed over entity by entity, as Open does while it reads.
    WorkingDrawingWrite stream;
    plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) { stream.entity(item, kind); });
    return stream.finish(db);
  }
  void expectNoTemporaries(const std::string& m) {
    for (const auto& entry : std::filesystem::directory_iterator(path(m)))
      EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary was left: " << entry.path();
  }

  list_db* db = nullptr;
  std::string oldDrawing, oldTexts;
  std::vector<std::string> said;
  CoreMessageHandler quiet_;
};

// The drawing's temporary, complete, cannot be renamed into its place (a
// folder took it meanwhile): no success, and the texts file is neither
// replaced by the new texts nor removed for a drawing that has none.
TEST_F(PinCommit, ADrawingThatCannotTakeItsPlaceIsAFailedCommit) {
  int row = 0;
  for (Path how : {Path::Walked, Path::Streamed})
    for (bool texts : {true, false}) {
      SCOPED_TRACE(std::string(Name(how)) + (texts ? ", new texts" : ", no texts left"));
      const std::string m = "R" + std::to_string(row++);
      ASSERT_NO_FATAL_FAILURE(oldPair(m));
      ASSERT_NO_FATAL_FAILURE(newDrawing(texts));
      g_folderAt = path(m + "/Untitl.i");
      EXPECT_FALSE(write(how));
      ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
      EXPECT_NE(said[0].find("\"" + path(m + "/Untitl.i") + "\""), std::string::npos) << said[0];
      EXPECT_EQ(read(m + "/Untitl.ppb"), oldTexts) << "the texts file was replaced or removed";
      EXPECT_TRUE(std::filesystem::is_directory(path(m + "/Untitl.i")));
      expectNoTemporaries(m);
    }
}

// The drawing library fails part-way through the write: the old drawing and
// its texts keep their bytes, one message, nothing left beside them. A
// streamed write that failed is not put in place, and the commit it falls
// back on fails the same way.
TEST_F(PinCommit, AWriteThatFailedPartWayNeverTakesTheDrawingsPlace) {
  enum Fault { WriteFailsAtTheFirstEntity, WriteFailsHalfWay, CloseFails, SizeLimit };
  const char* names[] = {"the library refuses the first entity", "the library fails half-way",
                         "the device is full when the file is closed", "a file-size limit the new drawing passes"};
  int row = 0;
  for (Path how : {Path::Walked, Path::Streamed})
    for (Fault fault : {WriteFailsAtTheFirstEntity, WriteFailsHalfWay, CloseFails, SizeLimit}) {
      SCOPED_TRACE(std::string(Name(how)) + ", " + names[fault]);
      const std::string m = "F" + std::to_string(row++);
      ASSERT_NO_FATAL_FAILURE(oldPair(m));
      ASSERT_NO_FATAL_FAILURE(newDrawing(true));
      bool ok = true;
      switch (fault) {
      case WriteFailsAtTheFirstEntity: g_writesLeft = 0; break;
      case WriteFailsHalfWay: g_writesLeft = 300; break;
      case CloseFails: g_closeFails = true; break;
      case SizeLimit: break;
      }
      if (fault == SizeLimit) {
        ASSERT_LT(oldDrawing.size() + oldTexts.size(), 4096u);
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        ok = write(how);
      } else {
        ok = write(how);
      }
      g_writesLeft = -1;
      g_closeFails = false;
      EXPECT_FALSE(ok);
      EXPECT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
      EXPECT_TRUE(read(m + "/Untitl.i") == oldDrawing) << "the drawing was replaced";
      EXPECT_EQ(read(m + "/Untitl.ppb"), oldTexts);
      expectNoTemporaries(m);
    }
  // Without a fault the same write puts both in place.
  ASSERT_NO_FATAL_FAILURE(oldPair("clean"));
  ASSERT_NO_FATAL_FAILURE(newDrawing(true));
  EXPECT_TRUE(write(Path::Streamed));
  EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
  EXPECT_GT(read("clean/Untitl.i").size(), 4096u);
}

// The same through File > Open of a model: the device full when the
// library closes the working drawing. No working drawing is put in place,
// and the user is told once.
class PinCommitOpen : public SampleModelTest {
protected:
  void TearDown() override {
    g_companions = g_real;
    g_closeFails = false;
    SampleModelTest::TearDown();
  }
};

TEST_F(PinCommitOpen, OpenOnAFullDeviceKeepsTheWorkingDrawing) {
  ASSERT_NO_FATAL_FAILURE(OpenSample());
  const std::string drawing = psys::join_path(workfiles::ModelWorkDir(), "Untitl.i");
  g_doc.DocumentChanged = 0;
  ChooseFromMenuBar("File1", MainForm->FileCloseItem);
  ASSERT_TRUE(psys::write_file(drawing, "old drawing"));
  g_real = g_companions;
  g_companions.crinpf = &crinpf_with_faults;
  g_closeFails = true;
  messages_.clear();
  dialogs_.messages.clear();
  dialogs_.fileChosen = p("start/Samples/Astable/Astable.i");
  dialogs_.filter = 4;
  ChooseFromMenuBar("File1", MainForm->FileOpenItem);
  dialogs_.fileChosen.clear();
  g_companions = g_real;
  g_closeFails = false;
  std::vector<std::string> said = messages_;
  for (const std::string& m : dialogs_.messages)
    if (m != "Regime - MODEL") said.push_back(m);
  EXPECT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
  if (!said.empty()) EXPECT_NE(said[0].find("Untitl.i"), std::string::npos) << said[0];
  // Open clears what the closed model left before it reads the new one, so
  // the planted drawing is gone; the half-written one never takes its place.
  EXPECT_FALSE(psys::file_exists(drawing)) << "the write that failed was put in place";
  for (const auto& entry : std::filesystem::directory_iterator(workfiles::ModelWorkDir()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary was left: " << entry.path();
  g_doc.DocumentChanged = 0;
}

} // namespace
