#include "editor/document/SaveAs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <vector>

#include "editor/document/DrawingWriter.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

std::string WithSaveExtension(std::string_view path, std::string_view ext) {
  const auto slash = path.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = path.find('.', nameStart);
  std::string out(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  out += '.';
  out += ext;
  return out;
}

ModelSaveTarget ModelSaveTargetOf(std::string_view path) {
  const std::string name = psys::file_name_of(path);
  ModelSaveTarget t;
  t.name = name.substr(0, name.find('.'));
  const std::string parent = psys::folder_of(path);
  t.folder = psys::file_name_of(parent) == t.name ? parent : psys::join_path(parent, t.name);
  if (t.folder.empty() || t.folder.back() != '/') t.folder += '/';
  return t;
}

namespace {

bool write_drawing_as(const std::string& target, MarkerWriting traces) {
  // The drawing writer fills a temporary beside the target and renames it
  // over the old file only once it is complete: a refused or failed write
  // leaves the old file as it was and names it in a message.
  const std::string saved = g_doc.DrawingPath, savedCompanion = g_doc.CompanionPath;
  const std::int32_t kind = g_doc.DocumentKind, changed = g_doc.DocumentChanged;
  g_doc.DrawingPath = target;
  // The routing-task graph is saved as the drawing it shows; the writer
  // refuses the graph view only to keep the task file from being written over.
  if (kind == kDocRouteGraph) g_doc.DocumentKind = kDocDrawing;
  MarkerWritingScope markers(traces);
  const bool ok = WriteDrawingFile(g_doc.PlotDb, 0);
  g_doc.DrawingPath = saved;
  g_doc.CompanionPath = savedCompanion;
  g_doc.DocumentKind = kind;
  g_doc.DocumentChanged = changed; // the caller knows whether the work is saved
  return ok;
}

} // namespace

// A draft keeps the router's traces as drawing of its own.
bool SaveDrawingAs(const std::string& target) { return write_drawing_as(target, MarkerWriting::kWriteAsDrawing); }

bool ReplaceFileBy(const std::string& target, const std::function<bool(const std::string& temp)>& write) {
  const std::string path = psys::resolve_path(target);
  struct stat st {};
  const bool exists = ::stat(psys::native_path(path).c_str(), &st) == 0;
  // A folder, or a file the user may not write, is refused: renaming over
  // it would bypass its protection.
  if (exists && (!S_ISREG(st.st_mode) || ::access(psys::native_path(path).c_str(), W_OK) != 0)) {
    ShowCoreMessage("\"" + target + "\" cannot be written.");
    return false;
  }
  // The temporary's name stays in the system's code page, so the writer
  // opens it as it would open the target.
  const std::string folder = psys::folder_of(path), name = psys::file_name_of(path);
  std::string temp;
  int fd = -1;
  for (int i = 0; i < 100 && fd < 0; ++i) {
    temp = (folder.empty() ? std::string() : folder + "/") + "." + name + "." + std::to_string(::getpid()) + "_" +
           std::to_string(i);
    fd = ::open(psys::native_path(temp).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0) {
    ShowCoreMessage("\"" + target + "\" cannot be written.");
    return false;
  }
  if (exists) (void)::fchmod(fd, st.st_mode & 07777);
  ::close(fd);
  const bool ok = write(temp) && psys::rename_file(temp, path);
  if (!ok) {
    psys::delete_file(temp);
    ShowCoreMessage("\"" + target + "\" could not be written completely; the file there is as it was.");
  }
  return ok;
}

namespace {

bool same_folder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(psys::native_path(a).c_str(), &sa) != 0 || ::stat(psys::native_path(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

constexpr std::array<const char*, 10> kSavedWorkFiles = {"Veskd8.dat", "Ris.i",     "Ris2.i",   "Ris.ppb",
                                                         "Rispr.i",    "Rispr.ppb", "Ris_m.i",  "Ris_m.ppb",
                                                         "Untitl.i",   "Untitl.ppb"};

} // namespace

bool SaveModelAs(std::string_view path) {
  const ModelSaveTarget t = ModelSaveTargetOf(path);
  const std::string work = g_doc.ModelFolder;
  if (t.name.empty()) {
    ShowCoreMessage("A model needs a name");
    return false;
  }
  if (psys::dir_exists(t.folder) && same_folder(t.folder, work)) {
    ShowCoreMessage("The model cannot be saved into its own working folder");
    return false;
  }
  if (!psys::dir_exists(t.folder) && !psys::create_dir(t.folder)) {
    ShowCoreMessage("Cannot create the folder " + t.folder);
    return false;
  }
  psys::set_current_dir(work);
  // The saved folder holds exactly the model's set: each file the model has
  // replaces its copy there once complete (the copy goes through a
  // temporary), and a file of the set the model no longer has is removed,
  // so a later Open cannot take up what an earlier save left. A model
  // without element records is saved the same way.
  bool ok = true;
  std::vector<std::string> gone;
  auto mirror = [&](std::string_view from, std::string_view to) {
    if (!ok) return; // one failure is one message; the rest is not tried
    const std::string src = workfiles::WorkFilePath(work, from);
    if (!psys::file_exists(src)) {
      gone.emplace_back(to);
      return;
    }
    if (!psys::copy_file(src, workfiles::WorkFilePath(t.folder, to))) {
      ShowCoreMessage("\"" + workfiles::WorkFilePath(t.folder, to) + "\" could not be written; the saved model is incomplete.");
      ok = false;
    }
  };
  for (const char* rel : workfiles::kServiceFiles) {
    std::string_view r(rel);
    mirror(r, r.substr(r.rfind('\\') + 1));
  }
  for (const char* name : kSavedWorkFiles) mirror(name, name);
  const std::vector<std::string> results = workfiles::NumberedResults(work);
  for (const std::string& result : results) {
    const std::string name = psys::file_name_of(result);
    mirror(name, name);
  }
  // Results of an earlier save beyond the model's own.
  const std::vector<std::string> savedResults = workfiles::NumberedResults(t.folder);
  for (std::size_t k = results.size(); k < savedResults.size(); ++k) gone.push_back(psys::file_name_of(savedResults[k]));
  mirror("Mrak0.i", "Mrak0.i");
  mirror(workfiles::kBadFile, workfiles::kBadFile);
  mirror(workfiles::kRoutedViewFile, workfiles::kRoutedViewFile);
  mirror("Podspec.blk", "Podspec.blk");
  // Only a complete set replaces the old one's leftovers.
  if (ok)
    for (const std::string& name : gone)
      if (!workfiles::DeleteWorkFile(t.folder, name)) {
        ShowCoreMessage("\"" + workfiles::WorkFilePath(t.folder, name) + "\" of an earlier save could not be removed.");
        ok = false;
      }
  // The traces travel as the result files; the model's drawing keeps its
  // numbering without them.
  return ok && write_drawing_as(t.folder + t.name + ".i", MarkerWriting::kSkip);
}
