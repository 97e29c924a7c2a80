#include "editor/document/CleanUp.h"
#include "editor/document/ElementRecords.h"

#include <cstdio>
#include <string>

#include "editor/document/Handler1File.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

constexpr const char* kPreviousTaskFile = "Veskd7.dat";

std::string bare_name(const char* rel) {
  std::string s = rel;
  size_t cut = s.find_last_of('\\');
  return cut == std::string::npos ? s : s.substr(cut + 1);
}

void close_stream(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

void remove_snapshot(bool copiesAlways) {
  if (!workfiles::IsRealFolder(g_doc.ModelFolder)) return;
  std::string tmp = workfiles::SnapshotDir();
  if (!psys::dir_exists(tmp)) return;
  workfiles::DeleteWorkFile(tmp, workfiles::kHandlerFile);
  if (g_doc.ModelRegime == 1 || copiesAlways) {
    for (const char* rel : undo::kCopiedFiles) workfiles::DeleteWorkFile(tmp, bare_name(rel));
    workfiles::DeleteWorkFile(tmp, undo::kAbsentList);
  }
  // Only an empty folder goes; one that still holds copies stays.
  std::remove(psys::native_path(tmp).c_str());
}

// An empty companion is no text of the drawing; one with a byte stays.
void drop_empty_companion() {
  if (g_doc.CompanionPath.empty()) return;
  std::string path = psys::resolve_path(g_doc.CompanionPath);
  if (psys::file_exists(path) && psys::file_size(path) == 0) psys::delete_file(path);
}

void remove_model_files(bool withBad) {
  std::string dir = workfiles::ModelWorkDir();
  if (dir.empty()) return;
  workfiles::EnterModelFolder();
  for (const char* rel : workfiles::kServiceFiles) workfiles::DeleteWorkFile(dir, rel);
  for (const char* rel : workfiles::kModelWorkFiles) {
    const std::string name = rel;
    // The numbered results come before the outside program's drawing, Bad.i after it.
    if (name == "Mrak0.i")
      for (const std::string& result : workfiles::NumberedResults(dir)) psys::delete_file(result);
    workfiles::DeleteWorkFile(dir, rel);
    if (name == "Mrak0.i" && withBad) workfiles::DeleteWorkFile(dir, workfiles::kBadFile);
    if (name == "Mrak0.i") workfiles::DeleteWorkFile(dir, workfiles::kRoutedViewFile);
  }
  // The previous routing task belongs to this model alone: the next model
  // would offer it as its own previous graph.
  workfiles::DeleteWorkFile(dir, kPreviousTaskFile);
}

void release_document() {
  close_stream(g_doc.DocumentFile);
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  // A placement left pending keeps the bloc's companion open.
  close_stream(g_doc.CompanionFile);
  drop_empty_companion();
  close_stream(g_doc.ElementListFile);
  DropElementListLine();
}

} // namespace

void CleanUpWorkFiles(bool copiesAlways) {
  remove_snapshot(copiesAlways);

  // The drawing's folder (then its Model subfolder) holds the commit dump.
  std::string drawingDir = workfiles::DrawingDir(true);
  if (!g_doc.DrawingPath.empty()) {
    std::string folder = psys::folder_of(g_doc.DrawingPath);
    g_doc.DrawingPath = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  }
  if (!drawingDir.empty()) psys::set_current_dir(drawingDir);

  release_document();
  if (!drawingDir.empty()) {
    workfiles::DeleteWorkFile(drawingDir, workfiles::kHandlerFile);
    // The copy store of a model copy is read back at once; one left over
    // must not be taken up by the next document.
    workfiles::DeleteWorkFile(drawingDir, kHandler1File);
  }
  if (g_doc.ModelRegime != 0) remove_model_files(true);
}
