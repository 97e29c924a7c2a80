#include "editor/document/ModelFolder.h"

#include "editor/document/CleanUp.h"
#include "editor/document/WorkFiles.h"
#include "platform/sys/sys.h"

namespace modelfolder {

Prepared PrepareModelFolder(const std::string& startFolder) {
  Prepared r;
  const std::string model = psys::join_path(startFolder, "Model");
  if (!psys::dir_exists(model)) {
    psys::create_dir(model);
    r.madeModel = true;
  }
  r.folder = psys::dir_exists(model) ? model : startFolder;
  const std::string serv = psys::join_path(r.folder, "Serv");
  if (!psys::dir_exists(serv)) psys::create_dir(serv);
  psys::set_current_dir(r.folder);
  r.folder = psys::current_dir();
  return r;
}

bool HasOldModel(const std::string& folder) {
  return psys::file_exists(workfiles::WorkFilePath(folder, workfiles::kZapisFile));
}

void ClearModelFiles(const std::string& folder, bool confirmed) {
  if (confirmed) {
    for (const char* f : {workfiles::kZapisFile, workfiles::kNveskFile, workfiles::kShcepnFile, "Veskd8.dat",
                          "Podspec.blk", workfiles::kPriznFile})
      workfiles::DeleteWorkFile(folder, f);
    // In a model folder of its own the old model goes whole: a file of it
    // left behind (its specification's table, its results, its previous
    // task) would be read as the new model's. The start folder, where
    // NewModel works when Model cannot be made, keeps the router's files.
    if (!IsStartFolder(folder)) RemoveModelWorkFiles(folder);
  }
  psys::write_file(workfiles::WorkFilePath(folder, workfiles::kPrizn1File), "S");
}

} // namespace modelfolder
