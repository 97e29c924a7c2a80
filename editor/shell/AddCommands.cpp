// File > Add and File > Preview: a further file brought into the open
// document. A drawing and every exchange file are read at once; a bloc
// follows the cursor and is read where the user clicks (the placing
// completion of the paint).
#include "editor/shell/AddCommands.h"

#include <cstdio>
#include <string>

#include "editor/document/AddFile.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/Dxf.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Grf.h"
#include "editor/exchange/Hpgl.h"
#include "editor/interact/CommandTerms.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Controls.h"
#include "editor/shell/FileCommands.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

namespace {

constexpr int kBlocFilter = 5;
constexpr int kModelFilter = 4;

void close_stream(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

bool model_on() { return g_doc.ModelFilesActive != 0 || g_doc.ModelRegime != 0; }
bool whole_model() { return g_doc.ModelFilesActive != 0 && g_doc.ModelRegime != 0; }
bool plot_document() { return g_doc.DocumentKind == kDocHpgl || g_doc.DocumentKind == kDocGerber; }

// Add's paint: the drawing completed and shown at once.
void paint_now(TMainForm& f) {
  f.FormPaint();
  f.ShowBuffer();
}

void cannot_open(TMainForm& f, const std::string& path) {
  forms::messageBox(&f, "The file " + path + " cannot be opened.", "Dorvik");
}

void take_sheet_view(std::int32_t kind, std::int32_t x2, std::int32_t y2) {
  g_doc.DocumentKind = kind;
  MainViewSettings.rect[2] = x2;
  MainViewSettings.rect[3] = y2;
  UpdateViewWorldRect(kind);
}

// No database, or an empty one: the added file starts a new drawing.
void start_new_drawing(TMainForm& f) {
  // No snapshot of this start: an older one must not come back through Undo.
  DropUndoSnapshot();
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = vxpl_create_db();
  take_sheet_view(kDocDrawing, SheetFormat[2], SheetFormat[3]);
  SetControlsEnabled(f, kAddNewDrawingEnabled, true);
  SetControlsEnabled(f, kAddNewDrawingDisabled, false);
  if (!whole_model()) SetControlEnabled(f, "PenPrim1", true);
  if (g_doc.ModelRegime == 0) SetControlsEnabled(f, kAddNewDrawingDraftEnabled, true);
  if (model_on()) SetControlsEnabled(f, kAddNewDrawingModelEnabled, true);
}

void draft_controls(TMainForm& f) {
  if (g_doc.ModelRegime != 0) return;
  SetControlsEnabled(f, kAddDraftDisabled, false);
  SetControlsEnabled(f, kAddDraftEnabled, true);
}

void model_view_controls(TMainForm& f) {
  if (g_doc.ModelView == kViewBoard) {
    SetControlEnabled(f, "PrincScheme1", true);
    SetControlEnabled(f, "Plata1", false);
  } else {
    SetControlEnabled(f, "PrincScheme1", false);
    SetControlEnabled(f, "Plata1", true);
  }
}

// A drawing (.i) or bloc (.b). The file is opened once: a drawing is read
// from that stream at once, a bloc when it is put down. False when the file
// was refused (nothing changed).
bool add_drawing(TMainForm& f, const std::string& path, bool bloc) {
  const bool modelBloc = bloc && model_on();
  // What can refuse the file comes first, so a refusal changes nothing.
  std::FILE* file = psys::open_file(path, "rb");
  if (!file) {
    cannot_open(f, path);
    return false;
  }
  if (!DrawingFileWithinBudget(file)) {
    std::fclose(file);
    forms::messageBox(&f, "\"" + path + "\": " + DrawingBudgetMessage(), "Dorvik");
    return false;
  }
  // A damaged drawing is added whole or not at all: the part before the
  // damage would enter the model's files as if it were the whole. (A bloc
  // is checked where it is put down.)
  const std::string companionPath = CompanionPathOf(path);
  std::FILE* companion = psys::open_file(companionPath, "rb");
  std::string why;
  bool textsDamaged = false;
  if (!bloc && !DrawingAndTextsWhole(file, companion, &why, &textsDamaged)) {
    std::fclose(file);
    if (companion) std::fclose(companion);
    forms::messageBox(&f,
                      textsDamaged ? "\"" + path + "\": its text file \"" + companionPath + "\" ends inside a "
                                     "text's record. Nothing of the drawing was added."
                                   : "\"" + path + "\" is damaged (" + why + "). Nothing of it was added.",
                      "Dorvik");
    return false;
  }
  if (modelBloc && !BeginElementListLine(path)) {
    std::fclose(file);
    if (companion) std::fclose(companion);
    if (path.size() <= static_cast<size_t>(kPriznPathColumns))
      forms::messageBox(&f, "The model's element list Serv\\Prizn.dat cannot be found.", "Dorvik");
    return false;
  }
  if (!modelBloc) DropElementListLine();
  // A placement still pending gives way to this file.
  close_stream(g_doc.DocumentFile);
  close_stream(g_doc.CompanionFile);
  if (g_ed.SaveBlocState == 0) g_ed.PlacingState = 0;

  g_doc.AddedFilePath = path;
  SetControlEnabled(f, "Copybloc1", true);
  if (g_doc.PlotDb && g_doc.EntityCount != 0) {
    TakeUndoSnapshot();
    CompactPlotDb();
    if (plot_document() && !bloc) {
      // Into a plot the drawing merges at once, in the drawing regime; the
      // document stays a plot.
      g_doc.DocumentFile = file;
      g_doc.CompanionFile = companion;
      f.SetCursorShape(crHourGlass);
      MergeOpenDrawing(0);
      paint_now(f);
      draft_controls(f);
      return true;
    }
  } else {
    start_new_drawing(f);
  }
  g_doc.DocumentFile = file;
  if (bloc) {
    f.SetCursorShape(crCross);
    if (g_doc.ModelFilesActive == 1) g_doc.ModelRegime = 1;
    if (modelBloc) {
      if (whole_model()) SetControlEnabled(f, "PenPrim1", true);
      workfiles::EnterModelFolder();
      SetControlsEnabled(f, kAddModelBlocEnabled, true);
      model_view_controls(f);
    }
    g_ed.PlacingState = 2;
    ConfineToDrawArea();
  }
  draft_controls(f);
  g_doc.CompanionPath = companionPath;
  g_doc.CompanionFile = companion;
  if (g_doc.DocumentKind == kDocDrawing && g_ed.PlacingState == 0) {
    f.SetCursorShape(crHourGlass);
    MergeOpenDrawing(g_doc.ModelRegime);
    paint_now(f);
  }
  return true;
}

// Before a merge that is not committed: Undo takes the merge back only
// from a snapshot of the drawing as it stood, and none is left from an
// earlier change.
void snapshot_before_merge() {
  if (g_doc.PlotDb && g_doc.EntityCount != 0) TakeUndoSnapshot();
  else DropUndoSnapshot();
}

// What the exchange reader left out, said once.
void tell_left_out(TMainForm& f) {
  if (const std::string left = exchange::TakeReportMessage(); !left.empty()) forms::messageBox(&f, left, "Dorvik");
}

// DXF: added as read, without commit. The file is read whole before the
// drawing changes, so a file past the budget leaves it (and Undo) as it was.
void add_dxf(TMainForm& f, const std::string& path) {
  const int cursor = f.CursorShapeNow();
  f.SetCursorShape(crHourGlass);
  bool opened = true;
  exchange::ReadApart read([&](list_db* db) { opened = ReadDxfFile(db, path); });
  if (!opened) {
    f.SetCursorShape(cursor);
    cannot_open(f, path);
    return;
  }
  // A file that made nothing (refused, or only kinds left out) changes
  // nothing, Undo included.
  if (read.empty()) {
    f.SetCursorShape(cursor);
    tell_left_out(f);
    return;
  }
  snapshot_before_merge();
  if (!g_doc.PlotDb) start_new_drawing(f);
  read.into(g_doc.PlotDb);
  // Not written until the next change, but changed all the same.
  g_doc.DocumentChanged = 1;
  paint_now(f);
  tell_left_out(f);
}

bool add_grf(TMainForm& f, const std::string& path) {
  std::FILE* file = psys::open_file(path, "rb");
  if (!file) {
    cannot_open(f, path);
    return false;
  }
  const int cursor = f.CursorShapeNow();
  f.SetCursorShape(crHourGlass);
  exchange::ReadApart read([&](list_db* db) { ReadGrfFile(file, db); });
  std::fclose(file);
  if (read.refused()) {
    f.SetCursorShape(cursor);
    tell_left_out(f);
    return false;
  }
  if (g_doc.PlotDb && g_doc.EntityCount != 0) {
    TakeUndoSnapshot();
    CompactPlotDb();
  }
  if (!g_doc.PlotDb) start_new_drawing(f);
  read.into(g_doc.PlotDb);
  CommitPlotDb();
  paint_now(f);
  tell_left_out(f);
  return true;
}

// HPGL or Gerber: read as it stands, without snapshot or commit; with no
// database it starts a plot document. Pen 0's flag and the plotter mode
// stay as they are. The file is read whole before the drawing changes.
bool add_plot(TMainForm& f, const std::string& path, bool gerber) {
  std::FILE* file = psys::open_file(path, "r");
  if (!file) {
    cannot_open(f, path);
    return false;
  }
  const int cursor = f.CursorShapeNow();
  f.SetCursorShape(crHourGlass);
  exchange::ReadApart read([&](list_db* db) {
    if (gerber) {
      float table[kGerberApertureCount];
      DefaultGerberApertures(table);
      ReadGerberFile(db, file, table);
    } else {
      ReadHpglFile(db, file, MainViewSettings.PlotterMode);
    }
  });
  std::fclose(file);
  if (read.refused()) {
    f.SetCursorShape(cursor);
    tell_left_out(f);
    return false;
  }
  snapshot_before_merge();
  if (!g_doc.PlotDb) {
    g_doc.PlotDb = vxpl_create_db();
    if (gerber) take_sheet_view(kDocGerber, 16535, 11693);
    else take_sheet_view(kDocHpgl, 16800, 11880);
    SetControlsEnabled(f, kAddPlotEnabled, true);
    SetControlsEnabled(f, kAddPlotDisabled, false);
  }
  read.into(g_doc.PlotDb);
  g_doc.DocumentChanged = 1;
  paint_now(f);
  tell_left_out(f);
  return true;
}

// A placement put down by a release whose paint has not run yet (a right
// click re-arms Add or Preview at once) completes before the next file.
void finish_pending_placement(TMainForm& f) {
  if (g_ed.PlacingState == 1) f.FormPaint();
}

} // namespace

void TMainForm::add1Click() {
  finish_pending_placement(*this);
  g_doc.AddedFilePath.clear();
  OpenDialog.FilterIndex = kBlocFilter;
  OpenDialog.DefaultExt = "b";
  OpenDialog.FileName.clear();
  std::string path;
  if (g_ed.SelectComponentFlag == 1) {
    path = g_ed.SelectedComponentPath;
    OpenDialog.FileName = path;
  } else if (OpenDialog.Execute(this)) {
    path = OpenDialog.FileName;
    g_ed.CommandCode = kCmdAdd;
  }
  // The dialog is Open's too: File > Open starts on the filter Model again.
  OpenDialog.FilterIndex = kModelFilter;
  OpenDialog.DefaultExt = ".i";
  if (path.empty()) return;

  bool taken = true;
  switch (AddReaderOf(path)) {
  case AddReader::Drawing: taken = add_drawing(*this, path, false); break;
  case AddReader::Bloc: taken = add_drawing(*this, path, true); break;
  case AddReader::Dxf: add_dxf(*this, path); break;
  case AddReader::Grf: taken = add_grf(*this, path); break;
  case AddReader::Gerber: taken = add_plot(*this, path, true); break;
  case AddReader::Hpgl: taken = add_plot(*this, path, false); break;
  case AddReader::None: break;
  }
  if (taken) SetControlEnabled(*this, "Undo1", UndoSnapshotExists());
}

void TMainForm::Preview1Click() {
  finish_pending_placement(*this);
  OpenPictureDialog1.Filter = kBitmapFilter;
  OpenPictureDialog1.DefaultExt = kBitmapExt;
  if (!OpenPictureDialog1.Execute(this)) return;
  g_ed.CommandCode = kCmdPreview;

  // The bloc is placed without texts, so a companion left by an earlier
  // Add goes too. Where the placing records it as an element (the model
  // regime with its files in use) it gets its line in the element list as
  // an added bloc does; elsewhere a list line left by an earlier Add goes.
  close_stream(g_doc.DocumentFile);
  close_stream(g_doc.CompanionFile);
  DropElementListLine();
  const std::string bloc = PreviewBlocPath(OpenPictureDialog1.FileName);
  if (whole_model() && psys::file_exists(bloc) && !BeginElementListLine(bloc)) {
    if (g_ed.SaveBlocState == 0) g_ed.PlacingState = 0;
    if (bloc.size() <= static_cast<size_t>(kPriznPathColumns))
      forms::messageBox(this, "The model's element list Serv\\Prizn.dat cannot be found.", "Dorvik");
    Invalidate();
    return;
  }
  g_doc.DocumentFile = psys::open_file(bloc, "rb");
  if (!g_doc.DocumentFile) {
    // The placement pending before has lost its file.
    if (g_ed.SaveBlocState == 0) g_ed.PlacingState = 0;
    Invalidate();
    return;
  }
  SetCursorShape(crCross);
  g_ed.PlacingState = 2;
  ConfineToDrawArea();
  SetControlEnabled(*this, "Savebloc1", true);
  if (g_doc.PlotDb && g_doc.EntityCount != 0) {
    TakeUndoSnapshot();
    CompactPlotDb();
  }
  if (!g_doc.PlotDb) {
    // Without a model folder the working drawing goes where the dialog left
    // the current folder: the picture's.
    if (!g_doc.ModelFolder.empty()) psys::set_current_dir(g_doc.ModelFolder);
    g_doc.DrawingPath = workfiles::WorkFilePath(psys::current_dir(), workfiles::kWorkingDrawing);
    g_doc.PlotDb = vxpl_create_db();
    take_sheet_view(kDocDrawing, SheetFormat[2], SheetFormat[3]);
    SetControlsEnabled(*this, kPreviewNewDrawingEnabled, true);
    SetControlsEnabled(*this, kPreviewNewDrawingDisabled, false);
    if (g_doc.ModelRegime == 0) SetControlsEnabled(*this, kPreviewDraftEnabled, true);
    if (!whole_model()) SetControlsEnabled(*this, kPreviewNotWholeModelEnabled, true);
    if (model_on()) SetControlsEnabled(*this, kPreviewModelEnabled, true);
    if (whole_model()) SetControlEnabled(*this, "PenPrim1", true);
    g_ed.ZoomWindowArmed = 0;
  }
  if (g_doc.EntityCount == 0) DropUndoSnapshot();
  SetControlEnabled(*this, "Undo1", UndoSnapshotExists());
  Invalidate();
}
