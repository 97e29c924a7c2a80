#include "editor/document/Undo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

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

// The working drawing is written by Undo's own commit: it is never removed.
bool is_working_drawing(std::string_view rel) { return rel == "Untitl.i" || rel == "Untitl.ppb"; }

// The names of the model files absent at the snapshot, one a line.
std::vector<std::string> read_absent_list(const std::string& dir) {
  std::vector<std::string> names;
  std::string bytes;
  if (!psys::read_file(workfiles::WorkFilePath(dir, undo::kAbsentList), bytes)) return names;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
    at = end + 1;
  }
  return names;
}

// The router's results beside the drawing: the numbered result drawings,
// the failed connections and the view they were routed in.
std::vector<std::string> result_files(const std::string& dir) {
  std::vector<std::string> files = workfiles::NumberedResults(dir);
  const std::string bad = workfiles::WorkFilePath(dir, workfiles::kBadFile);
  if (psys::file_exists(bad)) files.push_back(bad);
  const std::string view = workfiles::WorkFilePath(dir, workfiles::kRoutedViewFile);
  if (psys::file_exists(view)) files.push_back(view);
  return files;
}

void delete_results(const std::string& dir) {
  for (const std::string& p : result_files(dir)) psys::delete_file(p);
}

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
  if (psys::parse_int(line, h)) return h != 0 && h != 1;
  // As a real: a number past 64 bits has no integer to be cut to.
  const double v = std::trunc(psys::leading_number(line));
  return v != 0 && v != 1;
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

UndoListener g_listener;
// The number of the snapshot file written last; each write (or attempt)
// counts one, so that what was kept with one snapshot never serves another.
std::uint64_t g_snapshot = 0;

void snapshot_written(const list_db* db, bool ok) {
  ++g_snapshot;
  if (ok && db && g_listener.taken) g_listener.taken(db, g_snapshot);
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
  snapshot_written(db, ok);
  return ok;
}

} // namespace

bool SaveUndoDb(const list_db* db) {
  std::string path = snapshot_dump_path();
  if (path.empty()) return false;
  if (!db) return true;
  if (!WriteDumpFile(path, DumpDb(db, g_doc.EntityCount))) {
    psys::delete_file(path);
    snapshot_written(db, false);
    return false;
  }
  snapshot_written(db, true);
  return true;
}

void SetUndoListener(const UndoListener& listener) { g_listener = listener; }

void DropUndoFileCopies() {
  std::string dir = workfiles::SnapshotDir();
  if (dir.empty() || !psys::dir_exists(dir)) return;
  for (const char* rel : undo::kCopiedFiles) workfiles::DeleteWorkFile(dir, bare_name(rel));
  delete_results(dir);
  workfiles::DeleteWorkFile(dir, undo::kAbsentList);
}

bool SaveUndoFiles() {
  std::string model = workfiles::EnterModelFolder();
  std::string dir = snapshot_folder();
  if (model.empty() || dir.empty()) return false;
  DropUndoFileCopies();
  // Which files did not exist yet: Undo removes what the command makes of
  // them (the first element's record and list line, a first net), also in a
  // model that has no element to copy files for.
  std::string absent;
  for (const char* rel : undo::kCopiedFiles)
    if (!psys::file_exists(workfiles::WorkFilePath(model, rel))) absent += std::string(rel) + "\r\n";
  if (!psys::write_file(workfiles::WorkFilePath(dir, undo::kAbsentList), absent)) {
    DropUndoFileCopies();
    return false;
  }
  // Without element records the model's files are small and still belong
  // to the drawing (an element list emptied by deletions, nets of free
  // contacts): they are copied all the same, the working drawing excepted,
  // which Undo's commit writes.
  const bool records = undo::HasElementRecords(workfiles::WorkFilePath(model, "Serv\\Zapis.ink").c_str());
  bool ok = true;
  for (const char* rel : undo::kCopiedFiles) {
    std::string from = workfiles::WorkFilePath(model, rel);
    if (!psys::file_exists(from) || (!records && is_working_drawing(rel))) continue;
    std::string to = workfiles::WorkFilePath(dir, bare_name(rel));
    if (!psys::copy_file(from, to)) {
      // A partial file snapshot would restore files that do not belong
      // together: drop it whole.
      DropUndoFileCopies();
      ok = false;
      break;
    }
  }
  // The routed traces are the user's work too: a change that drops them
  // (an element moved) gives them back when it is undone.
  for (const std::string& from : ok ? result_files(model) : std::vector<std::string>()) {
    if (psys::copy_file(from, workfiles::WorkFilePath(dir, psys::file_name_of(from)))) continue;
    DropUndoFileCopies();
    ok = false;
    break;
  }
  return ok;
}

bool RestoreUndoResults() {
  std::string model = workfiles::ModelWorkDir();
  std::string dir = workfiles::SnapshotDir();
  // Only a file snapshot says which results the state had.
  if (model.empty() || dir.empty() || !psys::file_exists(workfiles::WorkFilePath(dir, undo::kAbsentList)))
    return true;
  delete_results(model);
  bool ok = true;
  for (const std::string& copy : result_files(dir)) {
    const std::string target = workfiles::WorkFilePath(model, psys::file_name_of(copy));
    if (!psys::copy_file(copy, target)) {
      ShowCoreMessage("Undo could not restore \"" + target + "\"; its copy is kept in \"" + copy + "\".");
      ok = false;
      continue;
    }
    psys::delete_file(copy);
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

int LoadUndoDbAndCompact(bool* compacted) {
  *compacted = false;
  std::string dir = workfiles::SnapshotDir();
  std::string path = dir.empty() ? std::string() : workfiles::WorkFilePath(dir, kSnapshotDump);
  DumpLoadResult r;
  const bool exists = !path.empty() && psys::file_exists(path);
  // Without a snapshot nothing is compacted, as Undo then commits nothing.
  // Kept from Undo to Undo (or swapped for the listener's): no fresh pages.
  static std::vector<RestoredItem> items;
  const bool read = exists ? ReplacePlotDbAndCompact(path, g_doc.SnapshotEntityCount, &r, compacted, &items) ||
                                 r.addFailed
                           : ReplaceDbFromDumpFile(g_doc.PlotDb, std::string(), g_doc.SnapshotEntityCount, &r);
  if (!exists) return 0;
  psys::delete_file(path);
  // Compacted, the list is the snapshot's, in its order; the items were told
  // unless the compaction ran as ever, which left them untold (the drawing
  // empty, there are none to tell either way).
  const bool told = items.size() == static_cast<std::size_t>(r.added);
  if (*compacted && g_listener.restored) g_listener.restored(g_doc.PlotDb, g_snapshot, told ? &items : nullptr);
  return read ? 1 : 0;
}

bool RestoreUndoFiles() {
  std::string model = workfiles::EnterModelFolder();
  std::string dir = workfiles::SnapshotDir();
  if (model.empty() || dir.empty()) return true;
  // A snapshot with its list of absent files is whole whatever its element
  // count; one without it only with element records.
  const bool listed = psys::file_exists(workfiles::WorkFilePath(dir, undo::kAbsentList));
  const bool copies = listed || undo::HasElementRecords(workfiles::WorkFilePath(dir, "Zapis.ink").c_str());
  if (!copies) return true;
  const std::vector<std::string> absent = read_absent_list(dir);
  bool ok = true;
  for (const char* rel : undo::kCopiedFiles) {
    std::string copy = workfiles::WorkFilePath(dir, bare_name(rel));
    std::string target = workfiles::WorkFilePath(model, rel);
    if (!psys::file_exists(copy)) {
      // Absent at the snapshot: a file made since then belongs to the state
      // being undone.
      if (!is_working_drawing(rel) && std::find(absent.begin(), absent.end(), rel) != absent.end())
        workfiles::DeleteWorkFile(model, rel);
      continue;
    }
    if (!psys::copy_file(copy, target)) {
      ShowCoreMessage("Undo could not restore \"" + target + "\"; its copy is kept in \"" + copy + "\".");
      ok = false;
      continue;
    }
    psys::delete_file(copy);
  }
  if (ok) workfiles::DeleteWorkFile(dir, undo::kAbsentList);
  return ok;
}

bool UndoSnapshotExists() {
  const std::string dir = workfiles::SnapshotDir();
  return !dir.empty() && psys::file_exists(workfiles::WorkFilePath(dir, kSnapshotDump));
}

void DropUndoSnapshot() {
  const std::string dir = workfiles::SnapshotDir();
  if (dir.empty() || !psys::dir_exists(dir)) return;
  workfiles::DeleteWorkFile(dir, kSnapshotDump);
  DropUndoFileCopies();
}
