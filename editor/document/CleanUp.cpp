#include "editor/document/CleanUp.h"
#include "editor/document/ElementRecords.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "editor/document/Handler1File.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

// Files the model's commands write into its folder besides the work files:
// the commit dump and the copy store, the previous routing task (the next
// model would offer it as its own previous graph), the unsorted task a
// sorted run keeps, the element list's scratch copy and the specification's
// table (the next model's sheet command would make its sheets from it).
constexpr const char* kCommandFiles[] = {workfiles::kHandlerFile, kHandler1File,           "Veskd7.dat",
                                         "Veskvr1.dat",           workfiles::kTmpPriznFile, "Podspec.txt"};

void close_stream(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

void remove_snapshot(bool copiesAlways) {
  if (!workfiles::IsRealFolder(g_doc.ModelFolder)) return;
  std::string tmp = workfiles::SnapshotDir();
  if (!psys::dir_exists(tmp)) return;
  workfiles::DeleteWorkFile(tmp, workfiles::kHandlerFile);
  // The copies include the router's results a run's snapshot keeps.
  if (g_doc.ModelRegime == 1 || copiesAlways) DropUndoFileCopies();
  // Only an empty folder goes; one that still holds copies stays.
  std::remove(psys::native_path(tmp).c_str());
}

// An empty companion is no text of the drawing; one with a byte stays.
void drop_empty_companion() {
  if (g_doc.CompanionPath.empty()) return;
  std::string path = psys::resolve_path(g_doc.CompanionPath);
  if (psys::file_exists(path) && psys::file_size(path) == 0) psys::delete_file(path);
}

bool same_folder(const std::string& a, const std::string& b) {
  auto norm = [](const std::string& d) {
    std::string r = psys::resolve_path(psys::to_slashes(d));
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
  };
  return !a.empty() && !b.empty() && norm(a) == norm(b);
}

bool spec_prefix(std::string_view s) {
  const char* want = "spec";
  for (int i = 0; i < 4; ++i)
    if (i >= static_cast<int>(s.size()) || std::tolower(static_cast<unsigned char>(s[i])) != want[i]) return false;
  return true;
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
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

bool IsStartFolder(const std::string& dir) { return same_folder(dir, g_doc.StartFolder); }

void RemoveModelCommandFiles(const std::string& dir) {
  // The start folder is where the router and the companions keep their own
  // files: only a model folder of its own is cleared of these.
  if (!workfiles::IsRealFolder(dir) || IsStartFolder(dir)) return;
  for (const char* name : kCommandFiles) workfiles::DeleteWorkFile(dir, name);
  // The specification's sheets ("0001.g", "0002.G" ...) and the drawings
  // they were shown in ("Spec0001.i" with its texts).
  for (const std::string& path : psys::list_dir(dir, "*")) {
    const std::string name = psys::file_name_of(path);
    const std::string ext = psys::lower_extension(name);
    const std::string stem = name.substr(0, name.size() - ext.size());
    const bool sheet = ext == ".g" && stem.size() == 4 && all_digits(stem);
    const bool shown = (ext == ".i" || ext == ".ppb") && stem.size() == 8 && spec_prefix(stem) &&
                       all_digits(std::string_view(stem).substr(4));
    if (sheet || shown) workfiles::DeleteWorkFile(dir, name);
  }
}

void CleanUpWorkFiles(bool copiesAlways, bool modelBehindSheet) {
  remove_snapshot(copiesAlways || modelBehindSheet);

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
  if (g_doc.ModelRegime != 0 || modelBehindSheet) {
    workfiles::EnterModelFolder();
    RemoveModelWorkFiles(workfiles::ModelWorkDir());
  }
}

void RemoveModelWorkFiles(const std::string& dir, bool serviceFiles) {
  if (!workfiles::IsRealFolder(dir)) return;
  if (serviceFiles)
    for (const char* rel : workfiles::kServiceFiles) workfiles::DeleteWorkFile(dir, rel);
  for (const char* rel : workfiles::kModelWorkFiles) {
    const std::string name = rel;
    // The numbered results come before the outside program's drawing, Bad.i after it.
    if (name == "Mrak0.i")
      for (const std::string& result : workfiles::NumberedResults(dir)) psys::delete_file(result);
    workfiles::DeleteWorkFile(dir, rel);
    if (name == "Mrak0.i") {
      workfiles::DeleteWorkFile(dir, workfiles::kBadFile);
      workfiles::DeleteWorkFile(dir, workfiles::kRoutedViewFile);
    }
  }
  RemoveModelCommandFiles(dir);
}
