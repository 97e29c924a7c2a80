#include "editor/document/ViewRebuild.h"

#include "editor/document/ConnectionList.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/Dump.h"
#include "editor/document/ElementPaths.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/RouteTask.h"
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
  std::unordered_map<std::string, std::string> whole; // file: why it is not whole ("" when it is)
  std::unordered_map<std::string, std::string> places;
  auto place = [&](const std::string& listed) -> const std::string& {
    auto [it, added] = places.try_emplace(listed);
    if (added) it->second = located(dir, listed);
    return it->second;
  };
  for (size_t k = 0; k < lines.size(); ++k) {
    ElementPaths paths;
    if (!ParseElementPath(lines[k].path, paths)) {
      problem = "Line " + std::to_string(k + 1) + " of the element list names no element file:\n\"" + paths.named +
                "\"\nThe drawing was left as it was.";
      return false;
    }
    RebuildElement e;
    e.file = place(ElementFileOfView(paths, view));
    if (!exists(e.file)) {
      problem = "ELEMENT IS NOT\n" + e.file + "\nThe drawing was left as it was.";
      return false;
    }
    // Every element file is read through before the drawing goes: a damaged
    // one would fuse its remains with the next element's and set the
    // element records out of step.
    auto [check, first] = whole.try_emplace(e.file);
    if (first) {
      std::FILE* f = psys::open_file(e.file, "rb");
      check->second.clear();
      if (!f) check->second = "it cannot be read";
      else if (!DrawingFileWhole(f, &check->second) && check->second.empty()) check->second = "it is damaged";
      if (f) std::fclose(f);
    }
    if (!check->second.empty()) {
      problem = "The element file\n" + e.file + "\nis damaged (" + check->second +
                ").\nThe drawing was left as it was.";
      return false;
    }
    e.companion = CompanionOf(e.file);
    if (!exists(e.companion)) e.companion.clear(); // the element is loaded without texts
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
    std::FILE* f = psys::open_file(e.file, "rb");
    if (!f) {
      ShowCoreMessage("ELEMENT IS NOT\n" + e.file);
      break;
    }
    std::FILE* c = e.companion.empty() ? nullptr : psys::open_file(e.companion, "rb");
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
  // The task's pins are the view's contact points: it follows the view.
  if (haveNets) WriteRouteTask(g_doc.PlotDb);
  g_ed.PlacingState = 0;
  return RebuildResult::kRebuilt;
}
