// The routing menu: the parameters dialog, the three router runs and the
// outside program. The editor waits for the child; the hourglass shows it.
#include <QLineEdit>

#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/RouterRun.h"
#include "editor/document/TaskGraph.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/edit/ViewCommands.h"
#include "editor/forms/Parvesk.h"
#include "editor/shell/Controls.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

namespace {

// A scheme task lays the traces of two nets across one another on one
// layer. On the board that is a short unless the user means it: the run
// asks once, and Yes makes the task a board task with 90-degree traces.
// False when the run is not to go on (Cancel, or the task not rewritten).
bool board_task_chosen(TMainForm& f) {
  if (g_doc.ModelView != kViewBoard || (g_doc.ModelRegime != 1 && g_doc.ModelFilesActive != 1)) return true;
  const std::string model = workfiles::ModelWorkDir();
  if (model.empty() || ReadTaskKind(model) != 1) return true;
  const int answer = forms::messageBox(
      &f,
      "The routing task is a scheme task: its traces may cross one another on one layer, which on a board is a "
      "short.\nRoute the board with 90-degree traces (the task becomes a board task, 2.0)?\n"
      "No routes it as a scheme; Cancel routes nothing.",
      ApplicationTitle(), forms::mbYesNoCancel);
  // Cancel and Esc: no run, no file changed.
  if (answer == forms::mrCancel) return false;
  if (answer != forms::mrYes) return true;
  return WriteTaskKind(model, 2);
}

void run_router(TMainForm& f, int sortMode) {
  if (!g_doc.PlotDb) return;
  if (!board_task_chosen(f)) return;
  g_doc.RouteSortMode = sortMode;
  f.SetCursorShape(crHourGlass);
  // The run takes its own snapshot once the task is written, so Undo right
  // after it takes the run back with its result files. What it says comes
  // over the drawing as it stands then: the report over the traces it laid.
  CoreMessageHandler said = SetCoreMessageHandler(nullptr);
  SetCoreMessageHandler([&f, &said](std::string_view text) {
    f.Invalidate();
    f.Client->repaint();
    CoreMessageHandler painting = SetCoreMessageHandler(said);
    ShowCoreMessage(text);
    SetCoreMessageHandler(std::move(painting));
  });
  RunRouter();
  SetCoreMessageHandler(std::move(said));
  SetControlEnabled(f, "Undo1", UndoSnapshotExists());
  f.SetCursorShape(crArrow);
  f.Invalidate();
}

} // namespace

void TMainForm::sortshlong1Click() { run_router(*this, 1); }
void TMainForm::sortlongshort1Click() { run_router(*this, 2); }
void TMainForm::withoutsort1Click() { run_router(*this, 0); }

void TMainForm::inverse1Click() {
  if (!g_doc.PlotDb) return;
  SetCursorShape(crHourGlass);
  DropUndoSnapshot();
  SetControlEnabled(*this, "Undo1", false);
  RunOutsideProgram();
  Invalidate();
  SetCursorShape(crArrow);
}

void TMainForm::veskdata1Click() {
  if (!Form1) return;
  Form1->Edit1->setFocus();
  forms::showModal(*Form1);
}

// ---- the routing task graph ---------------------------------------------------

namespace {

const char* const kGraphDisabled[] = {"N3",     "Connection1", "Vesksir1", "Delcontact1",      "Delconnection1",
                                      "Move1",  "PenPrim1",    "Rotate1",  "Mirror1",          "Otrezokpolyline1",
                                      "Moveuzel1", "Delete1",  "Scale1",   "RenewFcoord1"};
const char* const kGraphEnabled[] = {"Show1", "Edit1", "N2"};
const char* const kDrawingEnabled[] = {"Show1",       "N3",          "RenewFcoord1",   "Vesksir1", "Connection1",
                                       "Delcontact1", "Delconnection1", "PenPrim1",    "Move1",    "Mirror1",
                                       "Rotate1"};
const char* const kDraftEnabled[] = {"Otrezokpolyline1", "Moveuzel1", "Copypr1", "Copymirror1"};
const char* const kDrawingDisabled[] = {"N2", "PreviousG1"};
const char* const kDrawingEnabledLast[] = {"Scale1", "Delete1"};

std::string model_file(const char* name) {
  return g_doc.ModelFolder.empty() ? std::string() : workfiles::WorkFilePath(g_doc.ModelFolder, name);
}

// The task file for the graph; null, with a message, when it cannot be read.
std::FILE* open_task(TMainForm& f, const char* name) {
  const std::string path = model_file(name);
  std::FILE* file = path.empty() ? nullptr : psys::open_file(path, "rb");
  if (!file) forms::messageBox(&f, "The routing task \"" + (path.empty() ? std::string(name) : path) +
                                       "\" cannot be opened.", "Dorvik");
  return file;
}

} // namespace

void TMainForm::N3Click() {
  // Opened before the drawing goes: a missing task keeps the drawing.
  std::FILE* task = open_task(*this, "Veskd8.dat");
  if (!task) return;
  g_doc.PreviousDrawingPath = g_doc.DrawingPath;
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  psys::set_current_dir(g_doc.ModelFolder);
  g_doc.DrawingPath = model_file("Veskd8.dat");
  g_doc.DocumentKind = kDocRouteGraph;
  // The snapshot is the drawing's, not the graph's.
  SetControlEnabled(*this, "Undo1", false);
  SetControlsEnabled(*this, kGraphEnabled, true);
  SetControlsEnabled(*this, kGraphDisabled, false);
  std::FILE* previous = psys::open_file(model_file("Veskd7.dat"), "rb");
  SetControlEnabled(*this, "PreviousG1", previous != nullptr);
  if (previous) std::fclose(previous);
  g_doc.PlotDb = vxpl_create_db();
  SetCursorShape(crHourGlass);
  ShowWholeSheet();
  ResetScrollBars();
  ReadTaskGraph(task, g_doc.PlotDb, 0);
  std::fclose(task);
  Invalidate();
}

void TMainForm::PreviousG1Click() {
  if (g_doc.DocumentKind != kDocRouteGraph || !g_doc.PlotDb) return;
  std::FILE* task = open_task(*this, "Veskd7.dat");
  if (!task) return;
  ReadTaskGraph(task, g_doc.PlotDb, 1);
  std::fclose(task);
  SetControlEnabled(*this, "PreviousG1", false);
  Invalidate();
}

void TMainForm::N2Click() {
  if (g_doc.PreviousDrawingPath.empty()) {
    if (OpenDialog.Execute(this) && psys::lower_extension(OpenDialog.FileName) == ".i") {
      g_doc.DrawingPath = OpenDialog.FileName;
      g_doc.PreviousDrawingPath = g_doc.DrawingPath;
    }
  }
  if (g_doc.PreviousDrawingPath.empty()) {
    g_doc.DrawingPath.clear();
    return;
  }
  const std::string drawing = g_doc.PreviousDrawingPath;
  // Opened first: a drawing that cannot be read keeps the graph and the
  // model's working drawing as they are.
  std::FILE* file = psys::open_file(drawing, "rb");
  if (!file) {
    forms::messageBox(this, "The drawing \"" + drawing + "\" cannot be opened.", "Dorvik");
    return;
  }
  SetCursorShape(crHourGlass);
  std::string companion = drawing;
  const std::string ext = psys::lower_extension(companion);
  companion.resize(companion.size() - ext.size());
  companion += ".ppb";
  g_doc.DrawingPath = drawing;
  g_doc.CompanionPath = companion;
  std::FILE* ppb = psys::open_file(companion, "rb");
  g_doc.DocumentKind = kDocDrawing;
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = vxpl_create_db();
  g_doc.EntityCount = 0;
  ShowWholeSheet();
  ResetScrollBars();
  ReadDrawingFile(file, ppb, g_doc.PlotDb, 1);
  std::fclose(file);
  if (ppb) std::fclose(ppb);
  CompactPlotDb();
  psys::set_current_dir(g_doc.ModelFolder);
  g_doc.DrawingPath = model_file(workfiles::kWorkingDrawing);
  if (!g_doc.DrawingPath.empty()) WriteDrawingFile(g_doc.PlotDb, kWriteWorking);
  g_doc.PreviousDrawingPath = g_doc.DrawingPath;
  Invalidate();
  SetControlsEnabled(*this, kDrawingEnabled, true);
  SetControlsEnabled(*this, kDrawingDisabled, false);
  if (g_doc.ModelRegime == 0) SetControlsEnabled(*this, kDraftEnabled, true);
  SetControlsEnabled(*this, kDrawingEnabledLast, true);
}
