// The drawing-file reader (.i with its .ppb companion) as Open, Add and the
// router run use it: a plain drawing, a model's drawing with its net files,
// a router result. What was read is painted, fitted and exported.
#include <filesystem>

#include "editor/document/DrawingReader.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

const std::vector<std::string> kNames = {"d.i", "d.ppb", "Model/Serv/Nvesk.ink", "Model/Serv/Shcepn.g",
                                         "Model/Serv/Zapis.ink"};

std::string Fixture(const char* name) { return fuzz::ReadAll(std::string(ORV_SOURCE_DIR "/tests/fixtures/editor/") + name); }

} // namespace

// The sample drawing as the writer saves it, the committed drawings of the
// fixtures, and a model's drawing with its net files.
std::vector<std::string> FuzzSeeds() {
  const std::string sample = fuzz::SampleExport("out.i");
  std::vector<std::string> seeds = {sample, fuzz::SampleExport("out.i", 1),
          fuzz::SampleExport("out.i", 2)};
  for (const char* n : {"1", "2"})
    seeds.push_back(fuzz::Pack({{0, Fixture((std::string("commit/Untitl") + n + ".i").c_str())},
                                {1, Fixture((std::string("commit/Untitl") + n + ".ppb").c_str())}}));
  seeds.push_back(fuzz::Pack({{0, Fixture("commit/Untitl2.i")},
                              {1, Fixture("commit/Untitl2.ppb")},
                              {2, Fixture("delete/Nvesk_before.txt")},
                              {3, Fixture("delete/Shcepn_before.g")},
                              {4, Fixture("delete/Zapis_before.ink")}}));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnterEditor();
  std::filesystem::create_directories("Model/Serv");
  fuzz::PutFiles(fuzz::Unpack(data, size, kNames), kNames);
  const std::int32_t flag = size ? data[size - 1] % 3 : 0;
  if (flag == kReadModel) {
    g_doc.ModelFolder = fuzz::WorkDir() + "/Model";
    g_doc.ModelRegime = 1;
  }
  std::FILE* file = std::fopen("d.i", "rb");
  std::FILE* companion = std::fopen("d.ppb", "rb");
  list_db* db = vxpl_create_db();
  g_doc.PlotDb = db;
  if (file) ReadDrawingFile(file, companion, db, flag);
  if (file) std::fclose(file);
  if (companion) std::fclose(companion);
  fuzz::PaintFitExport(db, size ? data[0] : 0);
  g_doc.PlotDb = nullptr;
  vxpl_destroy_db(db);
  return 0;
}
