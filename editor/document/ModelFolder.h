// The model folder: Model in the start folder with its Serv subfolder, and
// the files a new model starts without.
#pragma once

#include <string>

namespace modelfolder {

struct Prepared {
  std::string folder;     // the model folder (the start folder when Model could not be made)
  bool madeModel = false; // Model did not exist and was created here
};
// Makes `startFolder`/Model and its Serv when missing and enters the model
// folder. Whether Model exists is asked of the file system: a start folder
// whose path merely contains "Model" still gets its own.
Prepared PrepareModelFolder(const std::string& startFolder);

// Whether the model in `folder` has element records (an old model).
bool HasOldModel(const std::string& folder);
// With `confirmed`, deletes every file of the old model (its records,
// connections, net list, routing task, component list, element list, work
// drawings, results and what its commands wrote there); the view mark
// Prizn1.dat becomes 'S' either way.
void ClearModelFiles(const std::string& folder, bool confirmed);

} // namespace modelfolder
