// The counts that Save as and Undo read from the model's files: the element
// count of Zapis.ink when the model is saved, and the snapshot's database,
// its entity count and its copies of the model files when Undo restores them.
#include <filesystem>

#include "editor/document/SaveAs.h"
#include "editor/document/Undo.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

namespace {
const std::vector<std::string> kExtra = {"Tmp/Handler.dat", "Tmp/Zapis.ink", "Tmp/Nvesk.ink", "Tmp/Veskd8.dat"};
}

// The test model with an undo snapshot as the editor takes it.
std::vector<std::string> FuzzSeeds() {
  const std::string model = fuzz::ModelSeed();
  std::vector<std::string> seeds = {model};
  fuzz::OpenModel(reinterpret_cast<const std::uint8_t*>(model.data()), model.size());
  if (TakeUndoSnapshot()) {
    std::string seed = std::string(1, static_cast<char>(model[0] + 4)) + model.substr(1);
    for (std::size_t k = 0; k < kExtra.size(); ++k)
      seed += fuzz::Pack({{static_cast<int>(fuzz::kModelNames.size() + k), fuzz::ReadAll(fuzz::WorkDir() + "/Model/" + kExtra[k])}}).substr(1);
    seeds.push_back(seed);
  }
  fuzz::CloseModel();
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  list_db* db = fuzz::OpenModel(data, size, kExtra);
  std::error_code ec;
  std::filesystem::remove_all(fuzz::WorkDir() + "/Saved", ec);
  SaveModelAs(fuzz::WorkDir() + "/Saved/Copy.i");
  undo::HasElementRecords("Tmp/Zapis.ink");
  g_doc.SnapshotEntityCount = size > 1 ? static_cast<std::int32_t>(data[1]) * 7 - 50 : 0;
  if (LoadUndoDb(db) == 1) {
    RestoreUndoFiles();
    fuzz::PaintFitExport(db, size ? data[0] : 0);
  }
  fuzz::CloseModel();
  return 0;
}
