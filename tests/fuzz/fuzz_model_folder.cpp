// File > Open of a model: the model's files copied from the chosen folder
// into the editor's model folder, its view read from Prizn1.dat, its drawing
// read through the copied files and committed, then painted, fitted and
// exported.
#include <filesystem>

#include "editor/document/DrawingReader.h"
#include "editor/document/Dump.h"
#include "editor/document/Open.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

std::vector<std::string> FuzzSeeds() { return {fuzz::ModelSeed()}; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnterEditor();
  std::error_code ec;
  std::filesystem::remove_all("Model", ec);
  std::filesystem::create_directories("Model", ec);
  fuzz::PutModelFiles(data, size, "From");
  const std::string from = fuzz::WorkDir() + "/From";
  g_doc.ModelRegime = 1;
  g_doc.ModelView = ModelViewOf(from);
  g_doc.ModelFolder = fuzz::WorkDir() + "/Model";
  ImportModelFiles(from, g_doc.ModelFolder);
  g_doc.ModelFilesActive = 1;
  std::filesystem::current_path(g_doc.ModelFolder);
  g_doc.DrawingPath = g_doc.ModelFolder + "/Untitl.i";
  g_doc.PlotDb = vxpl_create_db();
  if (std::FILE* f = std::fopen((from + "/Untitl.i").c_str(), "rb")) {
    std::FILE* companion = std::fopen((from + "/Untitl.ppb").c_str(), "rb");
    if (ReadDrawingFile(f, companion, g_doc.PlotDb, kReadModel) != kDrawingNoStream) CommitPlotDb();
    if (companion) std::fclose(companion);
    std::fclose(f);
  }
  fuzz::PaintFitExport(g_doc.PlotDb, size ? data[0] : 0);
  fuzz::CloseModel();
  return 0;
}
