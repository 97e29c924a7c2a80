#include "editor/document/RouterRun.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <vector>

#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/Dump.h"
#include "editor/document/RouteTask.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

namespace {

constexpr const char* kRouter = "Corbeth.exe";
constexpr const char* kOutsideProgram = "Zeltra.exe";
constexpr const char* kOutsideResult = "Mrak0.I";
constexpr const char* kBoardSize = "Gabar";
constexpr const char* kLayerSwitch = "Sloitr.dat";
constexpr const char* kRouterBad = "BAD.I";
constexpr const char* kRouterLog = "CORBETH.LOG";
constexpr const char* kLaterPassBoard = "RIS2.I";
constexpr const char* kTask = "Veskd8.dat";
constexpr const char* kTaskCopy = "Veskvr1.dat";

void delete_numbered_results(const std::string& dir, const char* bad) {
  if (dir.empty()) return;
  for (const std::string& p : workfiles::NumberedResults(dir)) psys::delete_file(p);
  workfiles::DeleteWorkFile(dir, bad);
}

// A result drawing read into PlotDb; false when the file cannot be opened.
bool load_result(const std::string& path) {
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) return false;
  const int r = ReadDrawingFile(f, nullptr, g_doc.PlotDb, kReadResult);
  std::fclose(f);
  if (r != kDrawingRead)
    ShowCoreMessage("The result drawing \"" + path + "\" is damaged: " + DrawingReadProblem());
  return true;
}

bool copy_beside_drawing(const std::string& from, const std::string& name) {
  const std::string dir = workfiles::DrawingDir();
  if (dir.empty()) return false;
  if (psys::copy_file(from, workfiles::WorkFilePath(dir, name))) return true;
  ShowCoreMessage("The result drawing \"" + from + "\" cannot be copied into \"" + dir + "\".");
  return false;
}

// The child's end as the user needs to hear it; empty when it ended well.
std::string run_problem(const char* program, const psys::RunResult& r) {
  const std::string name = psys::file_name_of(program);
  if (!r.started) return "The program " + name + " cannot be started: " + r.error;
  if (r.exit_code != 0)
    return "The program " + name + " ended abnormally (code " + std::to_string(r.exit_code) + ").";
  return {};
}

// The last line of a log that is not blank, without its line end.
std::string last_line(std::string_view log) {
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r' || log.back() == ' ')) log.remove_suffix(1);
  const std::size_t from = log.find_last_of('\n');
  return std::string(from == std::string_view::npos ? log : log.substr(from + 1));
}

// Layer switch: 'N' for the boards; for the scheme task 'Y' in the board
// view and 'N' in the scheme view; otherwise the file is left alone.
void write_layer_switch(const std::string& start, int kind) {
  char c = 0;
  if (kind == 0 || kind == 2) c = 'N';
  else if (kind == 1 && g_doc.ModelView == kViewBoard) c = 'Y';
  else if (kind == 1 && g_doc.ModelView == kViewScheme) c = 'N';
  if (c == 0) return;
  if (!psys::write_file(workfiles::WorkFilePath(start, kLayerSwitch), std::string(1, c)))
    ShowCoreMessage("The layer switch \"" + workfiles::WorkFilePath(start, kLayerSwitch) + "\" cannot be written.");
}

} // namespace

int ReadTaskKind(const std::string& dir) {
  if (dir.empty()) return 0;
  std::string text;
  if (!psys::read_file(workfiles::WorkFilePath(dir, kTask), text)) return 0;
  double v = 0;
  if (!psys::parse_double(text.substr(0, std::min<size_t>(8, text.size())), v) || !std::isfinite(v)) return 0;
  if (std::fabs(v) > 1e6) return 0;
  return static_cast<int>(std::trunc(v));
}

bool WriteTaskKind(const std::string& dir, int kind) {
  const std::string path = dir.empty() ? std::string() : workfiles::WorkFilePath(dir, kTask);
  std::string text;
  if (path.empty() || !psys::read_file(path, text) || text.size() < 8) {
    ShowCoreMessage("The routing task \"" + path + "\" cannot be read.");
    return false;
  }
  // Only the first field changes; the new task takes the old one's place
  // once written whole, so a failure leaves the old task as it was.
  workfiles::FileReplacement out;
  const bool opened = out.open(path);
  if (opened) {
    out.write(psys::format_fixed(kind, 8, 2));
    out.write(std::string_view(text).substr(8));
  }
  if (!opened || !out.commit()) {
    ShowCoreMessage("The routing task \"" + path + "\" cannot be written.");
    return false;
  }
  g_doc.RouteParams[0] = static_cast<float>(kind);
  return true;
}

bool ReadBoardSize(const std::string& path, double& x, double& y) {
  std::string text;
  if (!psys::read_file(path, text)) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::string a, b;
  if (!(in >> a >> b)) return false;
  return psys::parse_double(a, x) && psys::parse_double(b, y);
}

int RunRouter() {
  struct SortReset {
    ~SortReset() { g_doc.RouteSortMode = 0; }
  } sortReset;
  if (WriteRouteTask(g_doc.PlotDb) != 0) return 0;
  // Undo right after the run takes it back.
  TakeUndoSnapshot();

  PrepareRouteInput();
  // The sort keeps the unsorted task as Veskvr1.dat beside the drawing; it
  // goes back whatever way the run ends.
  std::string sortedDir;
  if (g_doc.RouteSortMode == 1 || g_doc.RouteSortMode == 2) {
    sortedDir = workfiles::DrawingDir();
    SortConnectionsByLength(g_doc.RouteSortMode == 1 ? 0 : 1);
  }
  auto put_task_back = [&] {
    if (sortedDir.empty()) return;
    const std::string copy = workfiles::WorkFilePath(sortedDir, kTaskCopy);
    if (!psys::file_exists(copy)) return;
    if (psys::copy_file(copy, workfiles::WorkFilePath(sortedDir, kTask))) psys::delete_file(copy);
    else ShowCoreMessage("The unsorted routing task \"" + copy + "\" cannot be put back.");
  };

  // Routing again replaces the traces: the old ones go before the drawing
  // is written, so that write does not show them again.
  DeleteRouterResults(workfiles::DrawingDir());
  WriteDrawingFile(g_doc.PlotDb, kWriteWorking);
  if (g_doc.ModelView == kViewScheme) WriteDrawingFile(g_doc.PlotDb, kWriteRispr);
  if (g_doc.ModelView == kViewBoard) WriteDrawingFile(g_doc.PlotDb, kWriteRisM);
  WriteDrawingFile(g_doc.PlotDb, kWriteRis);
  if (g_doc.ModelView == kViewBoard) WriteDrawingFile(g_doc.PlotDb, kWriteRis2);

  const std::string model = workfiles::ModelWorkDir();
  const int kind = ReadTaskKind(model);
  delete_numbered_results(model, workfiles::kBadFile);

  const std::string start = workfiles::EnterStartFolder();
  const std::string gabar = start.empty() ? std::string() : workfiles::WorkFilePath(start, kBoardSize);
  if (gabar.empty() || !psys::file_exists(gabar)) {
    ShowCoreMessage("Gabar is not");
    put_task_back();
    return 0;
  }
  double x = 0, y = 0;
  if (!ReadBoardSize(gabar, x, y) || !(x > 0.0) || !(y > 0.0)) ShowCoreMessage("Error in Gabar-size of field");
  delete_numbered_results(start, kRouterBad);
  // The later passes' board is written in the board view only; one an
  // earlier board run left would route this view's failures on that board.
  if (g_doc.ModelView != kViewBoard) {
    const std::string stale = workfiles::WorkFilePath(start, kLaterPassBoard);
    if (psys::file_exists(stale) && !psys::delete_file(stale)) {
      ShowCoreMessage("The board "" + stale + "" of an earlier run cannot be removed; the router was not started.");
      put_task_back();
      return 0;
    }
  }
  write_layer_switch(start, kind);

  const psys::RunResult run = psys::run_program_and_wait(start, kRouter, start);
  // The router ends with 1 when its final check found traces that share
  // cells with other nets: a result, which the report below names. With 2
  // it refused the task, and its log's last line says why.
  std::string problem = run.started && run.exit_code == 1 ? std::string() : run_problem(kRouter, run);
  if (run.started && run.exit_code == 2) {
    std::string log;
    psys::read_file(workfiles::WorkFilePath(start, kRouterLog), log);
    const std::string why = last_line(log);
    if (!why.empty()) problem = "The router refused the task: " + why;
  }
  if (!problem.empty()) ShowCoreMessage(problem);

  CommitPlotDb();
  put_task_back();
  if (!sortedDir.empty()) CommitPlotDb();
  // A refused task has no result, whatever drawings lie in the folder.
  if (run.started && run.exit_code == 2) return 0;
  // The results are copied beside the drawing and read from there: the
  // traces are shown from those copies after every later write as well.
  int copied = 0;
  for (int k = 1;; ++k) {
    const std::string name = workfiles::NumberedResultName(k);
    const std::string path = workfiles::WorkFilePath(start, name);
    if (!psys::file_exists(path)) break;
    if (k == 1) {
      const std::string bad = workfiles::WorkFilePath(start, kRouterBad);
      if (psys::file_exists(bad)) copy_beside_drawing(bad, workfiles::kBadFile);
    }
    if (!copy_beside_drawing(path, name)) break;
    ++copied;
  }
  if (copied == 0) return 0;
  RecordRoutedBoard(g_doc.PlotDb);
  const LoadedResults loaded = LoadRouterResults(g_doc.PlotDb, workfiles::DrawingDir());
  // Why connections failed, the router says in its log.
  std::string log;
  if (loaded.failed > 0) psys::read_file(workfiles::WorkFilePath(start, kRouterLog), log);
  // The task as the router read it numbers its nets.
  std::string task;
  if (loaded.failed > 0) psys::read_file(workfiles::WorkFilePath(start, kTask), task);
  std::vector<std::string> designators;
  std::vector<ElementListLine> lines;
  if (loaded.failed > 0 && ReadElementList(lines))
    for (const ElementListLine& l : lines) designators.push_back(l.designator);
  ShowCoreMessage(RouteRunReport(g_doc.PlotDb, loaded, log, designators, task));
  SetRunUndoable(true);
  return loaded.drawings;
}

bool RunOutsideProgram() {
  if (WriteRouteTask(g_doc.PlotDb) != 0) return false;
  WriteDrawingFile(g_doc.PlotDb, kWriteWorking);
  WriteDrawingFile(g_doc.PlotDb, kWriteRis);
  const std::string start = workfiles::EnterStartFolder();
  if (start.empty()) return false;
  // What lies in the start folder after the run is this run's result only.
  const std::string result = workfiles::WorkFilePath(start, kOutsideResult);
  if (psys::file_exists(result) && !psys::delete_file(result)) {
    ShowCoreMessage("The old result \"" + result + "\" cannot be removed; the program was not started.");
    return false;
  }
  const psys::RunResult run = psys::run_program_and_wait(start, kOutsideProgram, start);
  if (!run.started) return false;
  if (run.exit_code != 0) ShowCoreMessage(run_problem(kOutsideProgram, run));
  // The commit comes before the result, as after a router run: the result's
  // traces are temporary markers, which a later write of the drawing would
  // remove the moment they appeared.
  CommitPlotDb();
  if (!psys::file_exists(result) || !load_result(result)) return false;
  copy_beside_drawing(result, psys::file_name_of(result));
  return true;
}
