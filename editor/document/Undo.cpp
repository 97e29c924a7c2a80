#include "editor/document/Undo.h"

#include <string>
#include <string_view>

#include "editor/document/Dump.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

using namespace plotbytes;

namespace {

constexpr const char* kSnapshotDump = "Handler.dat";

std::string bare_name(std::string_view rel) {
  size_t cut = rel.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? rel : rel.substr(cut + 1));
}

// The snapshot folder, created when missing; empty when there is none to be had.
std::string snapshot_folder() {
  std::string dir = workfiles::SnapshotDir();
  if (dir.empty() || !workfiles::IsRealFolder(psys::folder_of(dir))) return std::string();
  if (!psys::dir_exists(dir) && !psys::create_dir(dir)) return std::string();
  return psys::dir_exists(dir) ? dir : std::string();
}

bool is_serv_or_task(std::string_view rel) { return rel.substr(0, 5) == "Serv\\" || rel == "Veskd8.dat"; }

} // namespace

namespace undo {

bool HasElementRecords(const char* zapisPath) {
  std::string bytes;
  if (!zapisPath || !psys::file_exists(zapisPath) || !psys::read_file(zapisPath, bytes)) return false;
  std::string line;
  for (size_t i = 0; i < bytes.size() && i < 23; ++i) {
    char c = bytes[i];
    if (c == '\n') break;
    if (c == ' ' || c == '\r' || c == '\0' || c == '\t') continue;
    line += c;
  }
  long long h = 0;
  if (!psys::parse_int(line, h)) h = static_cast<long long>(psys::leading_number(line));
  return h != 0 && h != 1;
}

} // namespace undo

void PurgeTempObjects(list_db* db) {
  ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind != kSegment && kind != kPolyline) return;
    if (GetHeaderWord(item, kRole) != kRoleMarker) return;
    MarkDeleted(item);
    --g_doc.EntityCount;
  });
}

namespace {

// The snapshot file's path, the snapshot folder created; empty when there is
// no folder to be had.
std::string snapshot_dump_path() {
  workfiles::EnterModelFolder();
  std::string dir = snapshot_folder();
  return dir.empty() ? dir : workfiles::WorkFilePath(dir, kSnapshotDump);
}

// The markers are deleted in the walk that writes the snapshot; they are
// deleted all the same when it cannot be written.
bool purge_and_save_undo_db(list_db* db) {
  std::string path = snapshot_dump_path();
  bool ok = !path.empty() && (!db || WriteSnapshotDump(db, path, g_doc.EntityCount));
  if (!ok) {
    PurgeTempObjects(db);
    // A failed write leaves no partial snapshot that Undo would take for a
    // whole one.
    if (!path.empty()) psys::delete_file(path);
  }
  return ok;
}

} // namespace

bool SaveUndoDb(const list_db* db) {
  std::string path = snapshot_dump_path();
  if (path.empty()) return false;
  if (!db) return true;
  if (!WriteDumpFile(path, DumpDb(db, g_doc.EntityCount))) {
    psys::delete_file(path);
    return false;
  }
  return true;
}

void DropUndoFileCopies() {
  std::string dir = workfiles::SnapshotDir();
  if (dir.empty() || !psys::dir_exists(dir)) return;
  for (const char* rel : undo::kCopiedFiles) workfiles::DeleteWorkFile(dir, bare_name(rel));
}

bool SaveUndoFiles() {
  std::string model = workfiles::EnterModelFolder();
  std::string dir = snapshot_folder();
  if (model.empty() || dir.empty()) return false;
  DropUndoFileCopies();
  if (!undo::HasElementRecords(workfiles::WorkFilePath(model, "Serv\\Zapis.ink").c_str())) return true;
  bool ok = true;
  for (const char* rel : undo::kCopiedFiles) {
    std::string from = workfiles::WorkFilePath(model, rel);
    if (!psys::file_exists(from)) continue;
    std::string to = workfiles::WorkFilePath(dir, bare_name(rel));
    if (!psys::copy_file(from, to)) {
      // A partial file snapshot would restore files that do not belong
      // together: drop it whole.
      DropUndoFileCopies();
      ok = false;
      break;
    }
  }
  return ok;
}

bool TakeUndoSnapshot(bool withFiles) {
  SetRunUndoable(false);
  bool ok = purge_and_save_undo_db(g_doc.PlotDb);
  g_doc.SnapshotEntityCount = g_doc.EntityCount;
  if (ok && (g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0)) {
    ok = withFiles ? SaveUndoFiles() : (DropUndoFileCopies(), true);
  }
  if (!ok) {
    std::string dir = workfiles::SnapshotDir();
    if (!dir.empty()) workfiles::DeleteWorkFile(dir, kSnapshotDump);
    ShowCoreMessage("The undo copy could not be written" + (dir.empty() ? std::string() : " in \"" + dir + "\"") +
                    ": Undo is not available for this command.");
  }
  return ok;
}

int LoadUndoDb(list_db* db) {
  std::string dir = workfiles::SnapshotDir();
  std::string path = dir.empty() ? std::string() : workfiles::WorkFilePath(dir, kSnapshotDump);
  // Streamed from the file: a large snapshot costs no memory of its size,
  // and its items take the memory the drawing's own leave. Without a
  // snapshot the drawing is emptied all the same.
  DumpLoadResult r;
  const bool exists = !path.empty() && psys::file_exists(path);
  const bool read = ReplaceDbFromDumpFile(db, exists ? path : std::string(), g_doc.SnapshotEntityCount, &r) ||
                    r.addFailed;
  if (!exists) return 0;
  psys::delete_file(path);
  return read ? 1 : 0;
}

bool RestoreUndoFiles() {
  std::string model = workfiles::EnterModelFolder();
  std::string dir = workfiles::SnapshotDir();
  if (model.empty() || dir.empty()) return true;
  if (!undo::HasElementRecords(workfiles::WorkFilePath(dir, "Zapis.ink").c_str())) return true;
  bool ok = true;
  for (const char* rel : undo::kCopiedFiles) {
    std::string copy = workfiles::WorkFilePath(dir, bare_name(rel));
    std::string target = workfiles::WorkFilePath(model, rel);
    if (!psys::file_exists(copy)) {
      // Absent at the snapshot: a file made since then belongs to the state
      // being undone.
      if (is_serv_or_task(rel)) workfiles::DeleteWorkFile(model, rel);
      continue;
    }
    if (!psys::copy_file(copy, target)) {
      ShowCoreMessage("Undo could not restore \"" + target + "\"; its copy is kept in \"" + copy + "\".");
      ok = false;
      continue;
    }
    psys::delete_file(copy);
  }
  return ok;
}
