#include "editor/document/ViewRebuild.h"

#include "editor/document/ConnectionList.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/Dump.h"
#include "editor/document/ElementPaths.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/RouteTask.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

#include <unordered_map>

namespace {

// A listed path as a file of this system: relative ones lie in the model folder.
std::string located(const std::string& dir, const std::string& path) {
  const std::string slashed = psys::to_slashes(path);
  return psys::resolve_path(!slashed.empty() && slashed[0] == '/' ? slashed : psys::join_path(dir, slashed));
}

bool is_file(const std::string& path) { return psys::file_exists(path) && !psys::dir_exists(path); }

// A file's bytes as a stream of their own: no path look-up, no system call.
// An empty file (which fmemopen may refuse) is opened from the disk.
std::FILE* open_bytes(const std::shared_ptr<const std::string>& bytes, const std::string& path) {
  if (!bytes || bytes->empty()) return psys::open_file(path, "rb");
  return fmemopen(const_cast<char*>(bytes->data()), bytes->size(), "rb");
}

struct ElementBytes {
  std::shared_ptr<const std::string> bytes;
  std::string why; // why the file is not whole, "" when it is
};

ElementBytes read_whole(const std::string& path) {
  ElementBytes out;
  auto bytes = std::make_shared<std::string>();
  if (!psys::read_file(path, *bytes)) {
    out.why = "it cannot be read";
    return out;
  }
  out.bytes = std::move(bytes);
  std::FILE* f = open_bytes(out.bytes, path);
  if (!f) out.why = "it cannot be read";
  else if (!DrawingFileWhole(f, &out.why) && out.why.empty()) out.why = "it is damaged";
  if (f) std::fclose(f);
  return out;
}

} // namespace

bool PlanRebuild(std::int32_t view, std::vector<RebuildElement>& plan, std::string& problem) {
  plan.clear();
  problem.clear();
  const std::string dir = workfiles::EnterModelFolder();
  std::vector<ElementListLine> lines;
  if (dir.empty() || !ReadElementList(lines)) return false;
  plan.reserve(lines.size());
  // A model holds many elements of few kinds: each file is looked up once.
  std::unordered_map<std::string, bool> found;
  auto exists = [&](const std::string& path) {
    auto [it, added] = found.try_emplace(path, false);
    if (added) it->second = is_file(path);
    return it->second;
  };
  std::unordered_map<std::string, ElementBytes> whole;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> companions;
  auto companion_bytes = [&](const std::string& path) {
    auto [it, added] = companions.try_emplace(path);
    if (added) {
      auto bytes = std::make_shared<std::string>();
      if (psys::read_file(path, *bytes)) it->second = std::move(bytes); // else opened when loaded
    }
    return it->second;
  };
  std::unordered_map<std::string, std::string> places;
  auto place = [&](const std::string& listed) -> const std::string& {
    auto [it, added] = places.try_emplace(listed);
    if (added) it->second = located(dir, listed);
    return it->second;
  };
  // Lines naming the same file lead to the same element: each listed path
  // is worked out once, at its first line (where any refusal names it).
  std::unordered_map<std::string, RebuildElement> listed;
  for (size_t k = 0; k < lines.size(); ++k) {
    auto [known, firstLine] = listed.try_emplace(lines[k].path);
    if (firstLine) {
      ElementPaths paths;
      if (!ParseElementPath(lines[k].path, paths)) {
        problem = "Line " + std::to_string(k + 1) + " of the element list names no element file:\n\"" + paths.named +
                  "\"\nThe drawing was left as it was.";
        return false;
      }
      RebuildElement& e = known->second;
      e.file = place(ElementFileOfView(paths, view));
      if (!exists(e.file)) {
        problem = "ELEMENT IS NOT\n" + e.file + "\nThe drawing was left as it was.";
        return false;
      }
      // Every element file is read through before the drawing goes: a
      // damaged one would fuse its remains with the next element's and set
      // the element records out of step. Each file is read once, checked
      // once and loaded from those bytes in memory.
      auto [check, first] = whole.try_emplace(e.file);
      if (first) check->second = read_whole(e.file);
      if (!check->second.why.empty()) {
        problem = "The element file\n" + e.file + "\nis damaged (" + check->second.why +
                  ").\nThe drawing was left as it was.";
        return false;
      }
      e.bytes = check->second.bytes;
      e.companion = CompanionOf(e.file);
      if (!exists(e.companion)) e.companion.clear(); // the element is loaded without texts
      else e.companionBytes = companion_bytes(e.companion);
    }
    RebuildElement e = known->second;
    e.at = view == kViewBoard ? IntPoint{lines[k].boardX, lines[k].boardY}
                              : IntPoint{lines[k].schemeX, lines[k].schemeY};
    plan.push_back(std::move(e));
  }
  return true;
}

RebuildResult RebuildModelView(std::int32_t view) {
  std::vector<RebuildElement> plan;
  std::string problem;
  if (!PlanRebuild(view, plan, problem)) {
    if (!problem.empty()) {
      ShowCoreMessage(problem);
      return RebuildResult::kRefused;
    }
    g_doc.ModelView = view;
    return RebuildResult::kNoList;
  }
  const std::string dir = workfiles::EnterModelFolder();
  const bool haveNets = psys::file_exists(workfiles::WorkFilePath(dir, workfiles::kNveskFile));
  // While another drawing is shown (a specification sheet), the model's
  // connections are the ones kept when the sheet replaced the model's
  // drawing, and the rebuilt view makes the model the document again.
  const bool shownIsModel = g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0;
  const std::string working = workfiles::WorkFilePath(dir, workfiles::kWorkingDrawing);
  if (!shownIsModel && haveNets && !psys::file_exists(workfiles::WorkFilePath(dir, kConnectionListFile))) {
    ShowCoreMessage("The model's connections were not kept when another drawing replaced it, so the view "
                    "cannot be rebuilt. The drawing was left as it was.");
    return RebuildResult::kRefused;
  }
  // Kept before anything changes: when the connections cannot be kept the
  // old view stays whole.
  if (shownIsModel && haveNets && g_doc.PlotDb && !SaveConnections(g_doc.PlotDb, dir)) return RebuildResult::kRefused;
  if (!shownIsModel) {
    g_doc.ModelRegime = g_doc.ModelFilesActive = 1;
    g_doc.DocumentKind = kDocDrawing;
    g_doc.DrawingPath = working;
    g_doc.CompanionPath = CompanionOf(working);
  }

  g_doc.ModelView = view;
  WriteViewFlag(view);
  workfiles::DeleteWorkFile(dir, workfiles::kZapisFile);
  g_doc.EntityCount = 0;
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = vxpl_create_db();
  ResetContactNumbering();

  std::string damaged;
  ModelReadBatch batch; // nothing else touches the model files until the loads are done
  for (const RebuildElement& e : plan) {
    std::FILE* f = open_bytes(e.bytes, e.file);
    if (!f) {
      ShowCoreMessage("ELEMENT IS NOT\n" + e.file);
      break;
    }
    std::FILE* c = e.companion.empty() ? nullptr : open_bytes(e.companionBytes, e.companion);
    g_ed.CurrentPoint = e.at;
    g_ed.PlacingState = 1;
    if (ReadDrawingFile(f, c, g_doc.PlotDb, g_doc.ModelRegime) != kDrawingRead && damaged.empty())
      damaged = e.file + ": " + DrawingReadProblem();
    if (c) std::fclose(c);
    std::fclose(f);
  }
  batch.Finish();
  if (!damaged.empty()) ShowCoreMessage("An element file is damaged; the part before the damage was loaded.\n" + damaged);

  workfiles::EnterModelFolder();
  if (haveNets) RestoreConnections(g_doc.PlotDb, dir);
  CommitPlotDb();
  // The task's pins are the view's contact points: it follows the view,
  // unless the model keeps results routed in the other view. Then it stays
  // the task they were routed for, so that the model's files (task, board
  // drawing, results) still check as routed; a run writes its own task.
  const int routed = RoutedResultsView(dir);
  if (haveNets && (routed == 0 || routed == view)) WriteRouteTask(g_doc.PlotDb);
  g_ed.PlacingState = 0;
  return RebuildResult::kRebuilt;
}

int HandDrawnEntities(const list_db* db) {
  using namespace plotbytes;
  int n = 0;
  ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind == kPair || kind == kDeleted || kind > kEllArc) return;
    const std::int32_t role = GetHeaderWord(item, kRole);
    // Free drawing holds role 3 as the model's drawing commands and the
    // reader give it; designators hold it too, marked by their owner index.
    if ((role == 0 || role == 3) && GetHeaderWord(item, kOwnerIndex) != 1) ++n;
  });
  return n;
}
