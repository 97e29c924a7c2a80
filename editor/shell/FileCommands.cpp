// The shell's file commands: Close, Exit, the window's destruction, Undo, a
// new drawing, Copy of the last added drawing or bloc, the tracing pictures
// and the renewal of the routing task.
#include "editor/shell/FileCommands.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>

#include <cstdio>

#include "editor/document/CleanUp.h"
#include "editor/edit/OptionCommands.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/Open.h"
#include "editor/document/RouteTask.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/Rbmp.h"
#include "editor/forms/Rtext.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Controls.h"
#include "editor/shell/Main.h"
#include "editor/shell/ModelCommands.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

namespace {

void reset_scroll_bars(TMainForm& f) {
  g_ed.VScrollPos = 50;
  g_ed.HScrollPos = 0;
  f.ResetScrollBars();
}

// The editor's empty state after a document ends.
void reset_document_state() {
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
  g_ed.CopyKind = 0;
  g_ed.CommandCode = kCmdNone;
  g_ed.MoveArmed = 0;
  g_doc.ModelView = kViewNone;
  g_ed.TracingImageLoaded = 0;
  BackgroundBitmap.Free();
  MainViewSettings.pens[0].flag = 0;
  MainViewSettings.PlotterMode = 1;
  g_doc.DrawingPath.clear();
  g_doc.ModelFolder.clear();
  g_doc.OwnFile.clear();
  g_doc.OwnFileForm = 0;
}

void finish_close(TMainForm& f) {
  f.Invalidate();
  SetControlsEnabled(f, kCloseEnabled, true);
  SetControlsEnabled(f, kCloseDisabled, false);
  if (g_ed.GridVisible == 0) SetControlsEnabled(f, kCloseDisabledWithoutGrid, false);
  f.StatusBar->setPanelText(1, "Coords of Cursor");
  f.SetCursorShape(crArrow);
  // With no document the window bears the program's own name, as at start.
  f.setWindowTitle("Orvalen");
  if (RtextForm) RtextForm->Memo1->clear();
  if (g_doc.DocumentKind == kDocDrawing || g_doc.DocumentKind == kDocRouteGraph) {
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
  g_doc.DocumentChanged = 0;
  g_doc.OwnFile.clear();
  g_doc.OwnFileForm = 0;
  ViewDrawingSheet();
  Invalidate();

  // The working drawing lies in the start folder's Model when there is one.
  workfiles::EnterStartFolder();
  std::string folder = psys::current_dir();
  if (psys::dir_exists(psys::join_path(folder, "Model")) && psys::set_current_dir(psys::join_path(folder, "Model")))
    folder = psys::current_dir();
  g_doc.ModelFolder = folder;
  g_doc.DrawingPath = workfiles::WorkFilePath(folder, workfiles::kWorkingDrawing);
  g_doc.CompanionPath = workfiles::WorkFilePath(folder, "Untitl.ppb");
  // A snapshot left in this folder belongs to no change of the new drawing.
  DropUndoSnapshot();
  SetControlEnabled(*this, "Undo1", false);
  setWindowTitle(QString::fromStdString(psys::cp1251_to_utf8(g_doc.DrawingPath) + "              DRAFT"));

  SetControlsEnabled(*this, kNewDrawingDrawEnabled, true);
  SetControlsEnabled(*this, kNewDrawingDrawDisabled, false);
}

bool TMainForm::AskSaveChanges() {
  // The clean-up that follows removes a model's work files: work changed
  // since it was opened or saved is kept only when the user says so.
  if (g_doc.DocumentChanged == 0) return true;
  switch (forms::messageBox(this, "Save changes?", "Dorvik", forms::mbSaveDiscardCancel)) {
  case forms::mrYes:
    // The save dialog offers the form that keeps the work; an export or a
    // picture chosen there leaves the work unsaved and the document open.
    if (g_doc.ModelRegime == 0) SaveDialog1.FilterIndex = 1;
    return SaveDocumentAs(true);
  case forms::mrNo:
    g_doc.DocumentChanged = 0;
    return true;
  default:
    return false;
  }
}

void TMainForm::FileCloseItemClick() {
  if (!AskSaveChanges()) return;
  // A sheet shown over a model ends the model too: its files must not be
  // left for the next model to take as its own.
  CleanUpWorkFiles(false, TakeModelBehindSheet());
  workfiles::EnterStartFolder();
  reset_scroll_bars(*this);
  reset_document_state();
  finish_close(*this);
}

void TMainForm::FileExitItemClick() {
  if (!AskSaveChanges()) return;
  CleanUpWorkFiles(false, TakeModelBehindSheet());
  close();
}

void TMainForm::FormDestroy() {
  CleanUpWorkFiles(true, TakeModelBehindSheet());
  disconnect(qApp, &QGuiApplication::focusWindowChanged, this, nullptr);
}

void TMainForm::Undo1Click() {
  // Undo never ends the document: without a snapshot of the last change it
  // does nothing (the item is offered only while one exists).
  if (g_doc.PlotDb && UndoSnapshotExists()) {
    TakeBackRunForUndo();
    workfiles::EnterModelFolder();
    Invalidate();
    // The drawing's items give way to the snapshot's one by one, and the
    // commit's compaction is done on the way.
    bool compacted = false;
    const int had = LoadUndoDbAndCompact(&compacted);
    if (had == 1) {
      g_doc.EntityCount = g_doc.SnapshotEntityCount;
      if (g_doc.EntityCount != 0) {
        SetControlsEnabled(*this, {"Move1", "Copypr1", "Copymirror1"}, true);
        if (g_doc.ModelRegime == 1 && g_doc.ModelFilesActive == 1) SetControlEnabled(*this, "PenPrim1", true);
        if (g_doc.ModelRegime == 0) SetControlsEnabled(*this, {"PenPrim1", "Otrezokpolyline1", "Moveuzel1"}, true);
        SetControlsEnabled(*this, kUndoEnabledWithEntities, true);
      }
      if (g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0) RestoreUndoResults();
      if (compacted) WriteDrawingFile(g_doc.PlotDb, 0); // the rest of the commit
      Invalidate();
      if (g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0) {
        RestoreUndoFiles();
        const std::int32_t shown = g_doc.ModelView;
        RestoreViewFromFiles();
        // An undone rebuild gives back the other view's drawing, which
        // the rebuilt view's window need not take in: shown whole, as the
        // rebuild showed its own.
        if (g_doc.ModelView != shown) {
          // Its traces come back with it, as after a run in that view.
          ShowRoutedTraces(g_doc.PlotDb);
          All1Click();
        }
      }
    } else {
      // A snapshot that cannot be read: the drawing comes back from its own
      // dump, as it was before the Undo.
      const std::string dir = workfiles::DrawingDir(true);
      if (!dir.empty()) ReplaceDbFromDumpFile(g_doc.PlotDb, workfiles::WorkFilePath(dir, workfiles::kHandlerFile));
      forms::messageBox(this, "The undo copy could not be read: the drawing stays as it is.", "Dorvik");
      Invalidate();
    }
  }
  SetControlEnabled(*this, "Undo1", false);
}

void TMainForm::RestoreViewFromFiles() {
  // The view is the restored view flag's: a rebuild undone brings back the
  // old view with its menu entries.
  const std::string model = workfiles::ModelWorkDir();
  const std::string flag = workfiles::WorkFilePath(model, workfiles::kPrizn1File);
  if (model.empty() || !psys::file_exists(flag)) return;
  g_doc.ModelView = ModelViewOf(workfiles::WorkFilePath(model, "Serv"));
  SetControlEnabled(*this, "PrincScheme1", g_doc.ModelView == kViewBoard);
  SetControlEnabled(*this, "Plata1", g_doc.ModelView != kViewBoard);
}

namespace {

void close_file(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

// The drive, folder and name of a path with another extension.
std::string with_extension(const std::string& path, const char* ext) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? path.substr(0, dot) : path) + ext;
}

bool is_bloc(const std::string& path) {
  return path.size() >= 2 && path[path.size() - 2] == '.' && (path.back() == 'b' || path.back() == 'B');
}

// Reads the open drawing and companion into the plot database, closes them
// and writes the result through: the part of Copy that adds at once.
void read_added(TMainForm& f, std::int32_t flag) {
  f.SetCursorShape(crHourGlass);
  const int read = ReadDrawingFile(g_doc.DocumentFile, g_doc.CompanionFile, g_doc.PlotDb, flag);
  close_file(g_doc.DocumentFile);
  close_file(g_doc.CompanionFile);
  if (read == kDrawingDamaged && !DrawingReadProblem().empty())
    forms::messageBox(&f, DrawingReadProblem(), "Copy", forms::mbOK);
  if (CompactPlotDb()) WriteDrawingFile(g_doc.PlotDb, 0);
  f.Invalidate();
  f.SetCursorShape(crArrow);
}

} // namespace

void TMainForm::Copybloc1Click() {
  const std::string added = g_doc.AddedFilePath;
  if (added.empty()) return;
  if (!g_doc.PlotDb) {
    SetControlEnabled(*this, "Undo1", UndoSnapshotExists());
    return;
  }
  const bool drawingKind = g_doc.DocumentKind > 0;
  const bool bloc = drawingKind && is_bloc(added);
  const bool modelBloc = bloc && (g_doc.ModelFilesActive == 1 || g_doc.ModelRegime == 1);

  // Everything that can refuse the copy comes before the snapshot, so a
  // refused copy changes nothing.
  std::FILE* file = psys::open_file(added, "rb");
  if (!file) {
    forms::messageBox(this, "The file " + added + " cannot be opened.", "Copy", forms::mbOK);
    return;
  }
  if (modelBloc) {
    workfiles::EnterModelFolder();
    if (!BeginElementListLine(added)) {
      std::fclose(file);
      return;
    }
  }

  g_ed.CommandCode = 19;
  const bool snapshot = TakeUndoSnapshot();
  CompactPlotDb();
  close_file(g_doc.DocumentFile);
  close_file(g_doc.CompanionFile);
  g_doc.DocumentFile = file;
  // A companion that does not exist is read as none: texts are left out.
  const std::string companion = with_extension(added, ".ppb");

  if (!drawingKind) {
    g_doc.CompanionFile = psys::open_file(companion, "rb");
    read_added(*this, 0);
  } else {
    g_doc.DocumentKind = kDocDrawing;
    if (bloc) {
      SetCursorShape(crCross);
      if (g_doc.ModelFilesActive == 1) g_doc.ModelRegime = 1;
      if (modelBloc) {
        SetControlEnabled(*this, "ViewScheme1", true);
        if (g_doc.ModelView == kViewScheme || g_doc.ModelView == kViewNone) {
          SetControlEnabled(*this, "PrincScheme1", false);
          SetControlEnabled(*this, "Plata1", true);
        } else if (g_doc.ModelView == kViewBoard) {
          SetControlEnabled(*this, "PrincScheme1", true);
          SetControlEnabled(*this, "Plata1", false);
        }
        SetControlsEnabled(*this, kCopyBlocEnabled, true);
        if (g_doc.ModelFilesActive == 1 && g_doc.ModelRegime == 1) SetControlEnabled(*this, "PenPrim1", true);
      }
      const forms::ClipRect area{g_ed.DrawAreaRect.left, g_ed.DrawAreaRect.top, g_ed.DrawAreaRect.right,
                                 g_ed.DrawAreaRect.bottom};
      forms::clipCursor(&area);
      g_ed.PlacingState = 2;
    }
    if (g_doc.ModelRegime == 0) {
      SetControlEnabled(*this, "Vesksir1", false);
      SetControlsEnabled(*this, {"Freecont1", "Fastencont1"}, true);
    }
    g_doc.CompanionFile = psys::open_file(companion, "rb");
    // A bloc is read when it is put down; a drawing is added at once, at
    // its own coordinates.
    if (g_ed.PlacingState == 0) read_added(*this, g_doc.ModelRegime);
  }
  // Without a snapshot of this copy, Undo would restore an older one or
  // close the document.
  SetControlEnabled(*this, "Undo1", snapshot);
}

void TMainForm::Trafaret1Click() {
  OpenPictureDialog1.DefaultExt = kBitmapExt;
  OpenPictureDialog1.Filter = kBitmapFilter;
  if (!OpenPictureDialog1.Execute(this)) return;
  const std::string& name = OpenPictureDialog1.FileName;
  if (BackgroundBitmap.LoadFile(name.c_str()) != 1) return;
  Image1->setPixmap(QPixmap(QString::fromStdString(psys::native_path(name))));
  // Drawn once: TracingImageLoaded stays 0, so the next repaint leaves it out.
  {
    gdi::QtDeviceContext dc(&BackBuffer());
    BackgroundBitmap.Draw(dc);
  }
  ShowBuffer();
  SetControlEnabled(*this, "FileCloseItem", true);
  SetControlsEnabled(*this, kTracingDisabled, false);
}

void TMainForm::ReadTest1Click() {
  const std::string keptFilter = OpenDialog.Filter, keptExt = OpenDialog.DefaultExt;
  OpenDialog.DefaultExt = kBitmapExt;
  OpenDialog.Filter = kBitmapFilter;
  if (OpenDialog.Execute(this) && BackgroundBitmap.LoadFile(OpenDialog.FileName.c_str()) == 1) {
    Invalidate();
    SetControlEnabled(*this, "FileCloseItem", true);
    SetControlsEnabled(*this, kTracingDisabled, false);
    SetControlEnabled(*this, "Trafaret1", false);
    g_ed.TracingImageLoaded = 1;
  }
  OpenDialog.Filter = keptFilter;
  OpenDialog.DefaultExt = keptExt;
}

void TMainForm::RenewFcoord1Click() {
  SetCursorShape(crHourGlass);
  // Without a database there is nothing to renew from, and writing would
  // leave an empty working drawing in place of the model's.
  if (g_doc.PlotDb) {
    WriteRouteTask(g_doc.PlotDb);
    WriteDrawingFile(g_doc.PlotDb, 0);
  }
  SetCursorShape(crArrow);
}
