// The model's menu commands: a new model, the folder box, the component list, the
// specification sheets, the element designators and the two views.
#include "editor/document/ConnectionList.h"
#include "editor/document/Designators.h"
#include "editor/document/Dump.h"
#include "editor/document/ModelFolder.h"
#include "editor/document/WorkFiles.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Specification.h"
#include "editor/document/Undo.h"
#include "editor/document/ViewRebuild.h"
#include "editor/edit/OptionCommands.h"
#include "editor/forms/Curpath.h"
#include "editor/forms/Pereq.h"
#include "editor/commands/DesignatorErase.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/Controls.h"
#include "editor/shell/FileCommands.h"
#include "editor/shell/ModelCommands.h"
#include "editor/shell/Main.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

#include <QLineEdit>

#include <utility>
#include <vector>

namespace {

const std::string kSpecCaption = psys::utf8_to_cp1251("Спецификация");

bool ensure_specific_bound() {
  if (g_companions.obspel && g_companions.ISQ) return true;
  std::string message;
  return BindCompanionLibraries(message) && g_companions.obspel && g_companions.ISQ;
}

// Reads a frame drawing with its companion into db; a missing frame is skipped.
void read_frame(list_db* db, const std::string& path) {
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) return;
  std::string ppb = path.substr(0, path.size() - 1) + "ppb";
  std::FILE* c = psys::open_file(ppb, "rb");
  ReadDrawingFile(f, c, db, 0);
  if (c) std::fclose(c);
  std::fclose(f);
}

// The model's window while a specification sheet stands in its place:
// its caption, the model's menus as they were and whether its drawing
// showed designators. The view rebuild that brings the model back gives
// them back.
struct ModelBehindSheet {
  bool kept = false;
  QString caption;
  std::vector<std::pair<const char*, bool>> controls;
  bool designators = false;
  std::string sheet; // the DrawingPath of the sheet shown over it
  std::int32_t view = kViewNone;
  std::string ownFile;
  std::int32_t ownFileForm = 0;
  int handDrawn = 0; // entities of the model's drawing drawn by hand
};
ModelBehindSheet g_behindSheet;

// Whether the drawing shown is the sheet shown over the kept model.
bool sheet_over_model() { return g_behindSheet.kept && g_doc.PlotDb && g_doc.DrawingPath == g_behindSheet.sheet; }

// The menus the sheet takes from a model (or gives a drawing) and the
// model's return must set back as they were.
constexpr const char* kModelMenus[] = {"Vesksir1",    "Connection1", "Show1",       "Creating1", "Delcontact1",
                                       "Delconnection1", "Freecont1", "Fastencont1", "PenPrim1",  "N2",
                                       "N3",          "RenewFcoord1", "Otrezokpolyline1", "Moveuzel1", "Copypr1",
                                       "Copymirror1"};

bool has_designators(list_db* db) {
  bool found = false;
  obj_handle cursor = db->head;
  for (;;) {
    const obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_TEXT));
    if (item.page == -1) return found;
    entity_header h;
    vxpl_read_entity(item, &h, sizeof h);
    if (IsDesignatorText(h)) return true;
  }
}

void keep_model_behind_sheet(TMainForm& form) {
  g_behindSheet.kept = true;
  g_behindSheet.caption = form.windowTitle();
  g_behindSheet.controls.clear();
  for (const char* name : kModelMenus) g_behindSheet.controls.emplace_back(name, ControlEnabled(form, name));
  g_behindSheet.designators = g_doc.PlotDb && has_designators(g_doc.PlotDb);
  g_behindSheet.view = g_doc.ModelView;
  g_behindSheet.ownFile = g_doc.OwnFile;
  g_behindSheet.ownFileForm = g_doc.OwnFileForm;
  g_behindSheet.handDrawn = HandDrawnEntities(g_doc.PlotDb);
}

// The model back in the window after the sheet: its caption and menus, and
// the designators its view showed.
void give_model_back(TMainForm& form) {
  g_behindSheet.kept = false;
  form.setWindowTitle(g_behindSheet.caption);
  g_doc.OwnFile = g_behindSheet.ownFile;
  g_doc.OwnFileForm = g_behindSheet.ownFileForm;
  for (const auto& [name, enabled] : g_behindSheet.controls) SetControlEnabled(form, name, enabled);
  if (!g_behindSheet.designators || g_doc.ModelView != g_behindSheet.view || !g_doc.PlotDb) return;
  // The traces shown hold the numbers above the board's own: they go first
  // (the commit shows them again), so the designators follow the board's.
  PurgeTempObjects(g_doc.PlotDb);
  CompactPlotDb();
  if (g_doc.ModelView == kViewBoard ? ReadBoardDesignators(g_doc.PlotDb) : NumberSchemeElements(g_doc.PlotDb))
    CommitPlotDb();
}

} // namespace

bool TakeModelBehindSheet() {
  const bool over = sheet_over_model();
  g_behindSheet.kept = false;
  return over;
}

void TMainForm::NewModel1Click() {
  ViewDrawingSheet();
  Invalidate();

  const modelfolder::Prepared prepared = modelfolder::PrepareModelFolder(g_doc.StartFolder);
  if (prepared.madeModel) {
    Edit2->setText(forms::qstr(prepared.folder));
    if (Form5) Form5->DirectoryListBox1->setDirectory(prepared.folder);
  }
  g_doc.ModelFolder = prepared.folder;

  const bool confirmed = !modelfolder::HasOldModel(prepared.folder) ||
                         forms::messageBox(this, "     Confirmation", "DELETE OLD MODEL", forms::mbOKCancel) == forms::mrOk;
  modelfolder::ClearModelFiles(prepared.folder, confirmed);
  if (!confirmed) return;

  SetControlsEnabled(*this, {"FileOpenItem", "OpenBtn", "NewModel1", "NewPelmora1", "ReadTest1", "Trafaret1"}, false);
  SetControlsEnabled(*this, {"add1", "Selectacomponent1", "Preview1", "SpeedButton2", "SpeedButton4"}, true);
  OpenDialog.FilterIndex = 5; // blocs
  g_doc.ModelRegime = 1;
  g_doc.ModelFilesActive = 1;
  g_doc.ModelView = kViewScheme;
  g_doc.DocumentChanged = 0;
  g_doc.OwnFile.clear();
  g_doc.OwnFileForm = 0;
  // A snapshot of an earlier model would restore its files over this one's.
  DropUndoSnapshot();
  SetControlEnabled(*this, "Undo1", false);
  g_doc.DrawingPath = workfiles::WorkFilePath(prepared.folder, workfiles::kWorkingDrawing);
  g_doc.CompanionPath = workfiles::WorkFilePath(prepared.folder, "Untitl.ppb");
  setWindowTitle(forms::qstr(g_doc.DrawingPath + "            MODEL"));
  SetControlsEnabled(*this,
                     {"FileCloseItem", "Polyline1", "Polylinefilled1", "Square1", "Rectfilled1", "Circle1", "Ellarc1",
                      "Ellips1", "Arc1", "Text1", "Textout1", "Textrect1", "Textdraft1"},
                     true);
  SetControlsEnabled(*this, {"Freecont1", "Fastencont1"}, false);
}

void TMainForm::Edit2Click() {
  TForm5 local(this);
  TForm5& form = Form5 ? *Form5 : local;
  const std::string noted = form.DirectoryListBox1->Directory();
  // The path line is what OK takes: it names the folder the list shows,
  // wherever the list was set from.
  form.DirectoryListBox1Change();
  if (forms::showModal(form) != forms::mrCancel) {
    const std::string chosen = form.DirectoryListBox1->Directory();
    Edit2->setText(forms::qstr(chosen));
    // The work that follows (component list, specification) runs there.
    psys::set_current_dir(chosen);
  } else {
    form.DirectoryListBox1->setDirectory(noted);
    form.Edit1->setText(forms::qstr(noted));
    psys::set_current_dir(noted);
  }
}

void TMainForm::Componentslist1Click() {
  // The list lives in the folder the folder box shows (the model's).
  const std::string folder = forms::cpstr(Edit2->text());
  TForm3 local(this);
  TForm3& form = Form3 ? *Form3 : local;
  if (!form.OpenList(folder)) return;
  forms::showModal(form);
  form.CloseList();
  Invalidate();
}

void TMainForm::Zurezeduation1Click() {
  // The chooser starts on the model's folder while a model is open, else on
  // the folder the box shows.
  const std::string modelDir = g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0 ? workfiles::ModelWorkDir()
                                                                                       : std::string();
  const std::string shown = modelDir.empty() ? forms::cpstr(Edit2->text()) : modelDir;
  if (Form5 && psys::dir_exists(shown)) Form5->DirectoryListBox1->setDirectory(shown);
  Edit2Click();
  const std::string folder = forms::cpstr(Edit2->text());
  psys::set_current_dir(folder);
  if (!ensure_specific_bound()) return;

  if (g_doc.SpecSheetNext == 0) {
    const std::string blk = psys::join_path(folder, "Podspec.blk");
    const std::string txt = psys::join_path(folder, "Podspec.txt");
    if (psys::file_size(blk) > 1 || (!psys::file_exists(blk) && psys::file_size(txt) > 1)) {
      g_companions.obspel();
    } else {
      forms::messageBox(this,
                        "There is no component list (Podspec.blk) in\n" + folder +
                            "\nOptions > Component List makes one. No specification was made.",
                        kSpecCaption);
      return;
    }
  }
  const int sheets = *g_companions.ISQ;
  int k = g_doc.SpecSheetNext + 1;
  std::string sheetPath;
  for (; k <= sheets; ++k)
    if (!(sheetPath = spec::FindSheetFile(folder, k)).empty()) break;
  if (sheetPath.empty()) return;
  // Sheets skipped for missing files count as shown.
  g_doc.SpecSheetNext = k - 1;
  std::string sheetBytes;
  psys::read_file(sheetPath, sheetBytes);

  const bool wasModel = g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0;
  if (wasModel) keep_model_behind_sheet(*this);
  else if (!sheet_over_model()) g_behindSheet.kept = false;
  if (g_doc.PlotDb) {
    TakeUndoSnapshot();
    CommitPlotDb();
    // The model's connections are kept for the view rebuild that brings the
    // model back (the sheet has none).
    const std::string model = workfiles::ModelWorkDir();
    if ((g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0) && !model.empty() &&
        psys::file_exists(workfiles::WorkFilePath(model, workfiles::kNveskFile)) &&
        !SaveConnections(g_doc.PlotDb, model))
      return;
    vxpl_destroy_db(g_doc.PlotDb);
  } else {
    DropUndoSnapshot();
  }
  SetControlEnabled(*this, "Undo1", UndoSnapshotExists());
  // The sheet is a drawing of its own, numbered from 1, written to a file
  // of its own: a model's working drawing and files stay as the board left
  // them, and no model command acts on the sheet.
  g_doc.PlotDb = vxpl_create_db();
  g_doc.EntityCount = 0;
  g_doc.ModelRegime = 0;
  g_doc.ModelFilesActive = 0;
  g_doc.DocumentKind = kDocDrawing;
  MainViewSettings.rect[0] = 0;
  MainViewSettings.rect[1] = 0;
  MainViewSettings.rect[2] = 210;
  MainViewSettings.rect[3] = 297;
  RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
  if (!g_ed.GridVisible) Orig1Click();
  SetControlsEnabled(*this, kNewDrawingDisabled, false);
  SetControlsEnabled(*this, kNewDrawingEnabled, true);
  SetControlsEnabled(*this, kNewDrawingDrawEnabled, true);
  SetControlsEnabled(*this, kNewDrawingDrawDisabled, false);
  SetControlsEnabled(*this, {"Vesksir1", "Creating1", "Delcontact1", "Delconnection1"}, false);
  // The model's views stay at hand: either one brings the model back.
  SetControlsEnabled(*this, {"ViewScheme1", "Plata1", "PrincScheme1"}, g_behindSheet.kept);
  const std::string sheetName = spec::SheetDrawingName(k);
  g_doc.DrawingPath = psys::join_path(folder, sheetName + ".i");
  g_doc.CompanionPath = psys::join_path(folder, sheetName + ".ppb");
  g_behindSheet.sheet = g_doc.DrawingPath;
  g_doc.OwnFile.clear(); // the sheet is a drawing of its own, never saved yet
  g_doc.OwnFileForm = 0;
  setWindowTitle(forms::qstr(g_doc.DrawingPath + "              DRAFT"));

  if (forms::messageBox(this, psys::utf8_to_cp1251("Начертить таблицу?"), kSpecCaption, forms::mbYesNo) ==
      forms::mrYes)
    read_frame(g_doc.PlotDb, psys::join_path(psys::join_path(g_doc.StartFolder, "Ramka"),
                                             g_doc.SpecSheetNext == 0 ? "Ramkp1.i" : "Ramkp.i"));

  spec::TextStyle style;
  style.pen = std::max(0, ColorToIndex16(Font.Color));
  style.italic = Font.Italic;
  style.underline = Font.Underline;
  style.strikeOut = Font.StrikeOut;
  style.modelRegime = false;
  spec::AddSheetTexts(g_doc.PlotDb, spec::ParseSheet(sheetBytes), style);

  WriteDrawingFile(g_doc.PlotDb, 0);
  ++g_doc.SpecSheetNext;
  Invalidate();

  if (g_doc.SpecSheetNext >= sheets) {
    g_doc.SpecSheetNext = 0;
  } else if (sheets > 1 &&
             forms::messageBox(this, psys::utf8_to_cp1251("Продолжить вывод позже, No-прервать"), kSpecCaption,
                               forms::mbYesNo) != forms::mrYes) {
    g_doc.SpecSheetNext = 0;
  }
}

void TMainForm::Indexelem1Click() {
  if (g_doc.ModelRegime == 0 || !g_doc.PlotDb) return;
  const std::string list = PriznPath();
  std::FILE* f = list.empty() ? nullptr : psys::open_file(list, "r+b");
  if (!f) return;
  std::fclose(f);
  if (g_doc.ModelView == kViewScheme) {
    // The designators go into fixed columns: a list of another layout would
    // be overwritten in the wrong places, so nothing is changed at all.
    std::string text, problem;
    if (!psys::read_file(list, text) || !ElementListLinesWhole(text, problem)) {
      forms::messageBox(this, "The element list \"" + list + "\" is damaged: " + problem +
                                  ". The elements were not numbered.", "Dorvik");
      return;
    }
  }
  TakeUndoSnapshot();
  if (!BackBuffer().isNull()) {
    gdi::QtDeviceContext dc(&BackBuffer());
    ApplyViewMapping(dc, Geometry());
    EraseDesignators(g_doc.PlotDb, dc, &MainViewSettings);
  } else {
    RemoveDesignatorTexts(g_doc.PlotDb);
  }
  ShowBuffer();
  CompactPlotDb();
  if (g_doc.ModelView == kViewScheme) NumberSchemeElements(g_doc.PlotDb);
  else if (g_doc.ModelView == kViewBoard) ReadBoardDesignators(g_doc.PlotDb);
  CommitPlotDb();
  Invalidate();
  SetControlEnabled(*this, "Undo1", UndoSnapshotExists());
}

namespace {

// What the rebuild left out of the user's drawing. After the sheet the
// drawing it replaced is the sheet, so Undo cannot bring the model's back.
std::string LeftOutMessage(std::int32_t view, int drawn, bool fromSheet) {
  const bool one = drawn == 1;
  std::string text = std::string("The rebuilt ") + (view == kViewBoard ? "board" : "scheme") + " leaves out " +
                     std::to_string(drawn) + (one ? " entity" : " entities") + " drawn by hand";
  if (fromSheet)
    return text + " on the model's drawing before the sheet; " + (one ? "it cannot" : "they cannot") +
           " be brought back.";
  return text + (one ? "; Edit > Undo brings it back." : "; Edit > Undo brings them back.");
}

// Plata and PrincScheme are twins: the entry of the view being built is
// disabled (the scheme also disables Plata until it is done), the other
// one enabled once the drawing stands.
void rebuild_view(TMainForm& form, std::int32_t view) {
  const int cursor = form.CursorShapeNow();
  form.SetCursorShape(crHourGlass);
  // The rebuild replaces the drawing and the model's files: Undo brings
  // back both, and the view with them.
  if (g_doc.PlotDb) TakeUndoSnapshot();
  SetControlEnabled(form, "Undo1", UndoSnapshotExists());
  const bool fromSheet = sheet_over_model() && g_doc.ModelRegime == 0 && g_doc.ModelFilesActive == 0;
  // The rebuild makes the view from the element list alone: what the user
  // drew is left out, and they hear it once.
  const int drawn = fromSheet ? g_behindSheet.handDrawn
                    : g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0 ? HandDrawnEntities(g_doc.PlotDb)
                                                                             : 0;
  const RebuildResult r = RebuildModelView(view);
  if (r != RebuildResult::kRefused) {
    SetControlEnabled(form, view == kViewBoard ? "Plata1" : "PrincScheme1", false);
    if (view != kViewBoard) SetControlEnabled(form, "Plata1", false);
  }
  if (r == RebuildResult::kRebuilt) {
    // The elements stand where the element list puts them, often outside
    // the view the other drawing had: the view takes in the whole rebuilt
    // drawing, as View > All does.
    if (fromSheet) give_model_back(form);
    form.All1Click();
    form.Invalidate();
    SetControlEnabled(form, view == kViewBoard ? "PrincScheme1" : "Plata1", true);
    if (drawn > 0) ShowCoreMessage(LeftOutMessage(view, drawn, fromSheet));
  }
  form.SetCursorShape(cursor);
}

} // namespace

void TMainForm::Plata1Click() { rebuild_view(*this, kViewBoard); }
void TMainForm::PrincScheme1Click() { rebuild_view(*this, kViewScheme); }
