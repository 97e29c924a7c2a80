#include "editor/document/SaveAs.h"

#include <array>
#include <cstdio>
#include <sys/stat.h>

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
  std::FILE* f = psys::open_file(target, "wb");
  if (!f) {
    ShowCoreMessage("Cannot create " + target);
    return false;
  }
  std::fclose(f);
  const std::string saved = g_doc.DrawingPath;
  g_doc.DrawingPath = target;
  MarkerWritingScope markers(traces);
  const bool ok = WriteDrawingFile(g_doc.PlotDb, 0);
  g_doc.DrawingPath = saved;
  return ok;
}

} // namespace

// A draft keeps the router's traces as drawing of its own.
bool SaveDrawingAs(const std::string& target) { return write_drawing_as(target, MarkerWriting::kWriteAsDrawing); }

namespace {

// The number in the first line of Zapis.ink (element records plus one).
long element_count_line(const std::string& path) {
  std::string bytes;
  if (!psys::read_file(path, bytes)) return 0;
  bytes = bytes.substr(0, std::min(bytes.find('\n'), std::size_t{23}));
  std::string digits;
  for (char c : bytes)
    if (c != ' ' && c != '\r' && c != '\n' && c != '\0') digits += c;
  return std::strtol(digits.c_str(), nullptr, 10);
}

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
  bool ok = true;
  const std::string zapis = workfiles::WorkFilePath(work, workfiles::kZapisFile);
  if (psys::file_exists(zapis) && element_count_line(zapis) > 1) {
    auto copy = [&](std::string_view from, std::string_view to) {
      const std::string src = workfiles::WorkFilePath(work, from);
      if (!psys::file_exists(src)) return;
      const std::string dst = workfiles::WorkFilePath(t.folder, to);
      workfiles::DeleteWorkFile(t.folder, to);
      if (!psys::copy_file(src, dst)) ok = false;
    };
    for (const char* rel : workfiles::kServiceFiles) {
      std::string_view r(rel);
      copy(r, r.substr(r.rfind('\\') + 1));
    }
    for (const char* name : kSavedWorkFiles) copy(name, name);
    // Results of an earlier save that this board does not have must not
    // come back with it.
    for (const std::string& stale : workfiles::NumberedResults(t.folder)) psys::delete_file(stale);
    for (const std::string& result : workfiles::NumberedResults(work)) {
      const std::string name = psys::file_name_of(result);
      copy(name, name);
    }
    copy("Mrak0.i", "Mrak0.i");
    workfiles::DeleteWorkFile(t.folder, workfiles::kBadFile);
    copy(workfiles::kBadFile, workfiles::kBadFile);
    copy("Podspec.blk", "Podspec.blk");
    if (!ok) ShowCoreMessage("Not every file of the model could be copied into " + t.folder);
  }
  // The traces travel as the result files; the model's drawing keeps its
  // numbering without them.
  return write_drawing_as(t.folder + t.name + ".i", MarkerWriting::kSkip) && ok;
}
