// Close, Exit, the window's destruction and Undo: the handlers over the
// document's clean-up and undo snapshot.
#include "editor/shell/FileCommands.h"

#include <QGuiApplication>
#include <QPlainTextEdit>

#include "editor/document/CleanUp.h"
#include "editor/document/Dump.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/forms/Rtext.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Controls.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

void reset_scroll_bars(TMainForm& f) {
  g_ed.VScrollPos = 50;
  g_ed.HScrollPos = 0;
  f.ResetScrollBars();
}

// The editor's empty state after a document ends. Undo without a snapshot
// keeps the command, copy and move values and the view rectangle.
void reset_document_state(bool fromUndo) {
  g_doc.SpecSheetNext = 0;
  g_ed.ZoomWindowArmed = 0;
  g_ed.ZoomWindowStarted = 0;
  g_ed.ZoomWindowView = 0;
  g_ed.SaveBlocState = 0;
  g_ed.ZoomOutCount = 0;
  g_ed.ZoomInCount = 0;
  g_doc.EntityCount = 0;
  g_doc.ModelRegime = 0;
  g_ed.PlacingState = 0;
  g_ed.RotatePending = 0;
  g_ed.EditStep = 0;
  g_doc.ModelFilesActive = 0;
  g_ed.DelContactState = 0;
  if (!fromUndo) {
    g_ed.CopyKind = 0;
    g_ed.CommandCode = kCmdNone;
    g_ed.MoveArmed = 0;
  }
  g_doc.ModelView = kViewNone;
  g_ed.TracingImageLoaded = 0;
  MainViewSettings.pens[0].flag = 0;
  MainViewSettings.PlotterMode = 1;
  g_doc.DrawingPath.clear();
  g_doc.ModelFolder.clear();
}

void finish_close(TMainForm& f, bool fromUndo) {
  f.Invalidate();
  SetControlsEnabled(f, kCloseEnabled, true);
  for (const char* name : kCloseDisabled) {
    if (fromUndo && std::string_view(name) == "Copybloc1") continue;
    SetControlEnabled(f, name, false);
  }
  if (fromUndo || g_ed.GridVisible == 0) SetControlsEnabled(f, kCloseDisabledWithoutGrid, false);
  f.StatusBar->setPanelText(1, "Coords of Cursor");
  f.SetCursorShape(crArrow);
  f.setWindowTitle("Tolvane");
  if (RtextForm) RtextForm->Memo1->clear();
  if (!fromUndo && (g_doc.DocumentKind == kDocDrawing || g_doc.DocumentKind == kDocRouteGraph)) {
    MainViewSettings.rect[0] = 0;
    MainViewSettings.rect[1] = 0;
    MainViewSettings.rect[2] = SheetFormat[2];
    MainViewSettings.rect[3] = SheetFormat[3];
    UpdateViewWorldRect(kDocDrawing);
  }
}

} // namespace

void TMainForm::NewPelmora1Click() {
  SetControlsEnabled(*this, kNewDrawingDisabled, false);
  SetControlsEnabled(*this, kNewDrawingEnabled, true);
  g_doc.ModelFilesActive = 0;
  g_doc.ModelRegime = 0;
  if (g_doc.DocumentKind <= 0) {
    SheetFormat[0] = 0;
    SheetFormat[1] = 0;
    SheetFormat[2] = 420;
    SheetFormat[3] = 297;
  }
  g_doc.DocumentKind = kDocDrawing;
  MainViewSettings.rect[0] = 0;
  MainViewSettings.rect[1] = 0;
  MainViewSettings.rect[2] = SheetFormat[2];
  MainViewSettings.rect[3] = SheetFormat[3];
  RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
  Invalidate();

  // The working drawing lies in the start folder's Model when there is one.
  workfiles::EnterStartFolder();
  std::string folder = psys::current_dir();
  if (psys::dir_exists(psys::join_path(folder, "Model")) && psys::set_current_dir(psys::join_path(folder, "Model")))
    folder = psys::current_dir();
  g_doc.ModelFolder = folder;
  g_doc.DrawingPath = workfiles::WorkFilePath(folder, workfiles::kWorkingDrawing);
  g_doc.CompanionPath = workfiles::WorkFilePath(folder, "Untitl.ppb");
  setWindowTitle(QString::fromStdString(psys::cp1251_to_utf8(g_doc.DrawingPath) + "              DRAFT"));

  SetControlsEnabled(*this, kNewDrawingDrawEnabled, true);
  SetControlsEnabled(*this, kNewDrawingDrawDisabled, false);
}

void TMainForm::FileCloseItemClick() {
  CleanUpWorkFiles(false);
  workfiles::EnterStartFolder();
  reset_scroll_bars(*this);
  reset_document_state(false);
  finish_close(*this, false);
}

void TMainForm::FileExitItemClick() {
  CleanUpWorkFiles(false);
  close();
}

void TMainForm::FormDestroy() {
  CleanUpWorkFiles(true);
  disconnect(qApp, &QGuiApplication::focusWindowChanged, this, nullptr);
}

void TMainForm::Undo1Click() {
  if (g_doc.PlotDb) {
    workfiles::EnterModelFolder();
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    Invalidate();
    g_doc.PlotDb = vxpl_create_db();
    const int had = LoadUndoDb(g_doc.PlotDb);
    g_doc.EntityCount = g_doc.SnapshotEntityCount;
    if (g_doc.EntityCount != 0) {
      SetControlsEnabled(*this, {"Move1", "Copypr1", "Copymirror1"}, true);
      if (g_doc.ModelRegime == 1 && g_doc.ModelFilesActive == 1) SetControlEnabled(*this, "PenPrim1", true);
      if (g_doc.ModelRegime == 0) SetControlsEnabled(*this, {"PenPrim1", "Otrezokpolyline1", "Moveuzel1"}, true);
      SetControlsEnabled(*this, kUndoEnabledWithEntities, true);
    }
    if (had == 1) {
      CommitPlotDb();
      Invalidate();
      if (g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0) RestoreUndoFiles();
    } else {
      CleanUpAfterFailedUndo();
      workfiles::EnterStartFolder();
      reset_scroll_bars(*this);
      reset_document_state(true);
      finish_close(*this, true);
    }
  }
  SetControlEnabled(*this, "Undo1", false);
}
