/*
 * Loads the copy store from the drawing's folder into a list, reporting a failed or cut-short load
 * to the user.
 */
#include "editor/document/Handler1File.h"

#include "editor/document/Dump.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"

std::string Handler1Path() {
  const std::string dir = workfiles::EnterDrawingFolder();
  return dir.empty() ? std::string() : workfiles::WorkFilePath(dir, kHandler1File);
}

bool ReadHandler1File(list_db* db) {
  const std::string path = Handler1Path();
  DumpLoadResult r;
  if (path.empty() || !LoadDumpFile(db, path, kNoEntityLimit, &r)) {
    // With no folder the path is empty, so the message names the bare file.
    ShowCoreMessage("The copies could not be read back from \"" + (path.empty() ? std::string(kHandler1File) : path) +
                    "\": they are not in the drawing.");
    return false;
  }
  // A cut-short store still returns true: the copies before the break stay in db.
  if (!r.complete) ShowCoreMessage("\"" + path + "\" ends inside a copy: that copy is not in the drawing.");
  return true;
}
