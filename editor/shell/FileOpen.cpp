// File > Open: the chosen file becomes the document, read by the reader of
// its kind, with the controls, view and caption of that kind.
#include "editor/shell/FileOpen.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/Open.h"
#include "editor/document/SaveAs.h"
#include "editor/document/TaskGraph.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/Dxf.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Grf.h"
#include "editor/exchange/Hpgl.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Controls.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

namespace {

constexpr int kModelFilter = 4;

// The chosen path with its extension replaced by ".ppb".
std::string companion_of(const std::string& path) {
  const std::string name = psys::file_name_of(path);
  const auto dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
  return base + ".ppb";
}

void message(TMainForm& f, const char* text) { forms::messageBox(&f, text, "Dorvik"); }

std::uint64_t stream_bytes(std::FILE* file) {
  struct stat st {};
  return ::fstat(fileno(file), &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

} // namespace

std::string DamageMessage(const std::string& path, const std::string& problem, bool partRead) {
  // The reader words its problem for a part read; with nothing read the
  // user must not think some of the drawing is there.
  std::string text = problem.empty() ? std::string("The drawing file is damaged.") : problem;
  const std::string part = "; the part before the damage was read.";
  if (!partRead) {
    if (const auto at = text.find(part); at != std::string::npos) text.replace(at, part.size(), ".");
    text += " No drawing could be read from it.";
  }
  return "\"" + path + "\": " + text;
}

namespace {

void close_stream(std::FILE*& file) {
  if (file) std::fclose(file);
  file = nullptr;
}

// The current folder, then its subfolder Model when one exists; ModelFolder
// takes the first, DrawingPath lies in the second.
void take_drawing_folder(const std::string& folder) {
  g_doc.ModelFolder = folder;
  std::string work = folder;
  const std::string sub = psys::join_path(folder, "Model");
  if (psys::dir_exists(sub) && psys::set_current_dir(sub)) work = psys::current_dir();
  g_doc.DrawingPath = workfiles::WorkFilePath(work, workfiles::kWorkingDrawing);
}

} // namespace

void TMainForm::FileOpenItemClick() {
  if (!OpenDialog.Execute(this)) return;
  OpenChosenFile(OpenDialog.FileName, OpenDialog.FilterIndex == kModelFilter);
}

void TMainForm::OpenChosenFile(const std::string& chosen, bool wantModel) {
  const std::string folder = psys::folder_of(chosen);
  const OpenKind kind = OpenKindOf(chosen);
  const bool drawing = kind.documentKind == kDocDrawing;

  // Nothing changes until the file opened.
  std::FILE* file = psys::open_file(chosen, drawing ? "rb" : "r");
  if (!file) return;
  // A model is worked on in the start folder's Model: without it the model's
  // own folder would become the work folder, and Close would delete the
  // saved model's files there. Refused before anything changes.
  if (drawing && wantModel && psys::file_exists(workfiles::WorkFilePath(folder, "Zapis.ink"))) {
    const std::string model = g_doc.StartFolder + "Model";
    psys::set_current_dir(folder);
    const std::string from = psys::current_dir();
    const bool usable = (psys::dir_exists(model) || psys::create_dir(model)) && psys::set_current_dir(model) &&
                        psys::current_dir() != from;
    psys::set_current_dir(folder);
    if (!usable) {
      std::fclose(file);
      forms::messageBox(this, "The model folder \"" + model +
                                  "\" cannot be created or entered (or is the folder the model lies in): the model "
                                  "was not opened, and no file of it was changed.",
                        "Dorvik");
      return;
    }
  }
  // A file past the reading budget is refused here too: the foreign
  // formats are read whole into a database of their own first, a drawing
  // file is counted.
  std::unique_ptr<exchange::ReadApart> read;
  const int cursor = CursorShapeNow();
  switch (kind.reader) {
  case OpenReader::Gerber:
  case OpenReader::Hpgl:
  case OpenReader::Dxf:
  case OpenReader::Grf:
    SetCursorShape(crHourGlass);
    read = std::make_unique<exchange::ReadApart>([&](list_db* db) {
      if (kind.reader == OpenReader::Gerber) {
        float table[kGerberApertureCount];
        DefaultGerberApertures(table);
        ReadGerberFile(db, file, table);
      } else if (kind.reader == OpenReader::Hpgl) {
        ReadHpglFile(db, file, MainViewSettings.PlotterMode);
      } else if (kind.reader == OpenReader::Dxf) {
        ReadDxfFile(db, chosen);
      } else {
        ReadGrfFile(file, db);
      }
    });
    break;
  case OpenReader::Drawing:
  case OpenReader::Bloc:
    if (!DrawingFileWithinBudget(file)) {
      std::fclose(file);
      message(*this, ("\"" + chosen + "\": " + DrawingBudgetMessage()).c_str());
      return;
    }
    break;
  default: break;
  }
  if (read && read->refused()) {
    std::fclose(file);
    SetCursorShape(cursor);
    if (const std::string left = exchange::TakeReportMessage(); !left.empty()) message(*this, left.c_str());
    return;
  }
  close_stream(g_doc.DocumentFile);
  g_doc.DocumentFile = file;
  MainViewSettings.rect[0] = 0;
  MainViewSettings.rect[1] = 0;

  std::string label;
  if (drawing) {
    if (wantModel) g_doc.ModelRegime = 1;
    if (g_doc.DocumentKind == kDocHpgl || g_doc.DocumentKind == kDocGerber) {
      SheetFormat[2] = 420;
      SheetFormat[3] = 297;
    }
    MainViewSettings.rect[2] = SheetFormat[2];
    MainViewSettings.rect[3] = SheetFormat[3];
    RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
    g_doc.DocumentKind = kDocDrawing;
    SetControlsEnabled(*this, kOpenDrawingDisabled, false);
    SetControlsEnabled(*this, kOpenDrawingEnabled, true);
    SetControlsEnabled(*this, kOpenDraftOnly, g_doc.ModelRegime == 0);

    if (g_doc.ModelRegime == 1) {
      psys::set_current_dir(folder);
      if (!psys::file_exists(workfiles::WorkFilePath(folder, "Zapis.ink"))) {
        g_doc.ModelFilesActive = 0;
        g_doc.ModelRegime = 0;
        message(*this, ("Element is not: the folder \"" + folder +
                        "\" holds no element records (Zapis.ink), so it is no saved model. \"" + chosen +
                        "\" was opened as a drawing (DRAFT) instead.")
                           .c_str());
      } else {
        label = kModelLabel;
      }
    }
    if (g_doc.ModelRegime == 0) {
      SetControlsEnabled(*this, kOpenDraftEnabled, true);
      message(*this, "Regime - DRAFT");
      label = kDraftLabel;
    } else {
      SetControlsEnabled(*this, kOpenModelEnabled, true);
      if (psys::file_exists(workfiles::WorkFilePath(folder, "Nvesk.ink")))
        SetControlsEnabled(*this, kOpenNetEnabled, true);
      g_doc.ModelView = ModelViewOf(folder);
      SetControlEnabled(*this, "PrincScheme1", g_doc.ModelView == kViewBoard);
      SetControlEnabled(*this, "Plata1", g_doc.ModelView != kViewBoard);
      const std::string model = g_doc.StartFolder + "Model";
      if (!psys::dir_exists(model)) psys::create_dir(model);
      psys::set_current_dir(model);
      g_doc.ModelFolder = psys::current_dir();
      Edit2->clear();
      Edit2->setText(QString::fromStdString(psys::cp1251_to_utf8(model)));
      psys::set_current_dir(folder);
      if (!ImportModelFiles(folder, g_doc.ModelFolder)) message(*this, "The model's files could not all be copied");
      g_doc.ModelFilesActive = 1;
      message(*this, "Regime - MODEL");
      SetControlsEnabled(*this, kOpenModelDoneEnabled, true);
    }
  } else if (kind.documentKind == kDocRouteGraph) {
    g_doc.DocumentKind = kDocRouteGraph;
    MainViewSettings.rect[2] = SheetFormat[2];
    MainViewSettings.rect[3] = SheetFormat[3];
    SetControlsEnabled(*this, {"Show1", "N2"}, true);
    SetControlEnabled(*this, "N3", false);
    RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
  } else {
    g_doc.DocumentKind = kDocHpgl;
    MainViewSettings.rect[2] = 16800;
    MainViewSettings.rect[3] = 11880;
    RectPlotterToWorld(&ViewWorldRect, MainViewSettings.rect);
    SetControlsEnabled(*this, kOpenPlotEnabled, true);
    SetControlsEnabled(*this, kOpenDraftOnly, g_doc.ModelRegime == 0);
  }

  // Reading.
  SetControlsEnabled(*this, kOpenReadingDisabled, false);
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = vxpl_create_db();
  bool commit = false;
  // A drawing file's commit is taken while it is read.
  std::unique_ptr<WorkingDrawingWrite> write;
  std::unique_ptr<CompactionWhileReading> compaction;
  std::string damage;
  switch (kind.reader) {
  case OpenReader::Gerber:
  case OpenReader::Hpgl: {
    SetCursorShape(crHourGlass);
    SetControlsEnabled(*this, {"Copypr1", "Copymirror1"}, true);
    if (kind.reader == OpenReader::Gerber) {
      g_doc.DocumentKind = kDocGerber;
      MainViewSettings.rect[2] = 16535;
      MainViewSettings.rect[3] = 11693;
      ViewWorldRect.x1 = MainViewSettings.rect[0] * 25.4;
      ViewWorldRect.y1 = MainViewSettings.rect[1] * 25.4;
      ViewWorldRect.x2 = MainViewSettings.rect[2] * 25.4;
      ViewWorldRect.y2 = MainViewSettings.rect[3] * 25.4;
      MainViewSettings.pens[0].flag = 1;
      MainViewSettings.PlotterMode = 0;
    }
    read->into(g_doc.PlotDb);
    close_stream(g_doc.DocumentFile);
    take_drawing_folder(folder);
    commit = true;
    break;
  }
  case OpenReader::TaskGraph:
    SetCursorShape(crHourGlass);
    ReadTaskGraph(g_doc.DocumentFile, g_doc.PlotDb, 0);
    close_stream(g_doc.DocumentFile);
    break;
  default: {
    if (g_doc.ModelRegime == 1) {
      psys::set_current_dir(g_doc.ModelFolder);
      g_doc.DrawingPath = workfiles::WorkFilePath(g_doc.ModelFolder, workfiles::kWorkingDrawing);
    } else {
      take_drawing_folder(folder);
    }
    if (kind.reader == OpenReader::Bloc) {
      g_doc.CompanionPath = companion_of(chosen);
      close_stream(g_doc.CompanionFile);
      g_doc.CompanionFile = psys::open_file(g_doc.CompanionPath, "rb");
      SetCursorShape(crCross);
      g_ed.PlacingState = 2;
    } else if (kind.reader == OpenReader::Dxf) {
      SetCursorShape(crHourGlass);
      close_stream(g_doc.DocumentFile);
      read->into(g_doc.PlotDb);
    } else if (kind.reader == OpenReader::Grf) {
      SetCursorShape(crHourGlass);
      read->into(g_doc.PlotDb);
      close_stream(g_doc.DocumentFile);
      commit = true;
    } else {
      SetCursorShape(crHourGlass);
      std::FILE* companion = psys::open_file(companion_of(chosen), "rb");
      const std::int32_t before = g_doc.EntityCount;
      const std::uint64_t bytes = stream_bytes(g_doc.DocumentFile);
      write = std::make_unique<WorkingDrawingWrite>();
      compaction = std::make_unique<CompactionWhileReading>(g_doc.PlotDb, bytes, write.get());
      if (ReadDrawingFile(g_doc.DocumentFile, companion, g_doc.PlotDb, g_doc.ModelRegime, compaction.get()) ==
          kDrawingDamaged)
        damage = DamageMessage(chosen, DrawingReadProblem(), g_doc.EntityCount != before);
      if (companion) std::fclose(companion);
      close_stream(g_doc.DocumentFile);
      commit = true;
    }
  }
  }
  if (compaction) {
    if (compaction->finish()) write->finish(g_doc.PlotDb);
    compaction.reset();
    write.reset();
  } else if (commit) {
    CommitPlotDb();
  }
  if (!damage.empty()) message(*this, damage.c_str());
  // What the exchange reader left out, said once.
  if (const std::string left = exchange::TakeReportMessage(); !left.empty()) message(*this, left.c_str());

  // Finishing. The document is as opened: nothing to undo or to save yet,
  // and a snapshot left in its folder belongs to no change of it.
  if (g_doc.DocumentKind != kDocHpgl && g_doc.DocumentKind != kDocGerber) g_ed.ZoomWindowArmed = 0;
  DropUndoSnapshot();
  SetControlEnabled(*this, "Undo1", false);
  g_doc.DocumentChanged = 0;
  // What a Save proposes: the file itself in the form it came in. A bloc
  // and the task graph are read into a drawing of another kind: no file
  // of theirs is proposed.
  g_doc.OwnFile = chosen;
  switch (kind.reader) {
  case OpenReader::Drawing: g_doc.OwnFileForm = g_doc.ModelRegime == 1 ? 2 : 1; break;
  case OpenReader::Dxf: g_doc.OwnFileForm = 5; break;
  case OpenReader::Gerber: g_doc.OwnFileForm = 4; break;
  case OpenReader::Hpgl:
    g_doc.OwnFileForm = 3;
    g_doc.OwnFile = WithSaveExtension(chosen, "hpg"); // the name a Save writes
    break;
  case OpenReader::Grf:
    g_doc.OwnFileForm = 1;
    g_doc.OwnFile = WithSaveExtension(chosen, "i");
    break;
  default:
    g_doc.OwnFile.clear();
    g_doc.OwnFileForm = 0;
    break;
  }
  Invalidate();
  setWindowTitle(QString::fromStdString(psys::cp1251_to_utf8(chosen + label)));
  SetControlsEnabled(*this, kOpenFinishEnabled, true);
  SetControlsEnabled(*this, kOpenFinishDisabled, false);
  if (g_doc.ModelRegime == 1) {
    SetControlEnabled(*this, "RenewFcoord1", true);
  } else {
    Edit2->clear();
    Edit2->setText(QString::fromStdString(psys::cp1251_to_utf8(psys::current_dir())));
  }
}

namespace {

// The main window's client area with its child controls, (0, 40)-(1260, 860)
// of it, as a one-bit picture.
QImage window_picture(TMainForm& f) {
  const QImage form = f.centralWidget() ? f.centralWidget()->grab().toImage() : f.grab().toImage();
  QImage picture(1260, 820, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    painter.drawImage(QPoint(0, 0), form, QRect(0, 40, 1260, 820));
  }
  // Black first: readers take a black-then-white palette for a plain
  // one-bit picture.
  const QList<QRgb> palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  return picture.convertToFormat(QImage::Format_Mono, palette, Qt::ThresholdDither);
}

} // namespace

void TMainForm::Saveas1Click() { SaveDocumentAs(); }

bool TMainForm::SaveDocumentAs(bool proposeOwnFile) {
  if (!g_doc.PlotDb) return false;
  SaveDialog1.FileName.clear();
  const bool model = g_doc.ModelRegime == 1 || g_doc.ModelFilesActive == 1;
  if (model) {
    const std::string folder = psys::utf8_to_cp1251(Edit2->text().toStdString());
    psys::set_current_dir(folder);
    SaveDialog1.InitialDir = folder;
    SaveDialog1.FilterIndex = 2;
  }
  // The document's own file, in its folder, in the form it came in: the
  // user need not look for it.
  if (proposeOwnFile && !g_doc.OwnFile.empty() && (!model || g_doc.OwnFileForm == 2)) {
    SaveDialog1.InitialDir = psys::folder_of(g_doc.OwnFile);
    SaveDialog1.FileName = g_doc.OwnFile;
    SaveDialog1.FilterIndex = g_doc.OwnFileForm;
    if (psys::dir_exists(SaveDialog1.InitialDir)) psys::set_current_dir(SaveDialog1.InitialDir);
  }
  if (!SaveDialog1.Execute(this)) {
    SetCursorShape(crArrow);
    return false;
  }
  SetCursorShape(crHourGlass);
  Invalidate();
  const std::string chosen = SaveDialog1.FileName;
  const float(*pens)[3] = nullptr;
  float colors[8][3];
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) colors[i][c] = MainViewSettings.pens[i].rgb[c];
  pens = colors;
  float widths[8];
  for (int i = 0; i < 8; ++i) widths[i] = MainViewSettings.pens[i].width;
  // Every form is written beside its target and put in its place only once
  // complete, so a failed save never costs the file that was there.
  // Only the drawing and model forms keep the work: the exports and the
  // picture leave it unsaved (in a model only the model form keeps its
  // files), unless the document came in that form and is written back so.
  bool saved = false;
  const int form = SaveDialog1.FilterIndex;
  std::string written; // the file that became the document's own
  auto exchange = [&](const char* ext, ExchangeFormat format) {
    const std::string target = WithSaveExtension(chosen, ext);
    const bool ok = ReplaceFileBy(target, [&](const std::string& temp) {
      return WriteExchangeFile(g_doc.PlotDb, temp, format, pens, widths);
    });
    // What the writer left out, said once.
    const std::string left = exchange::TakeReportMessage();
    if (ok && !left.empty()) forms::messageBox(this, left, "Dorvik");
    if (ok && !model && form == g_doc.OwnFileForm) {
      saved = true;
      written = target;
    }
  };
  switch (SaveDialog1.FilterIndex) {
  case 6: {
    const QSize before = Image1->size();
    Image1->resize(1260, 820);
    const QImage picture = window_picture(*this);
    Image1->setPixmap(QPixmap::fromImage(picture));
    ReplaceFileBy(WithSaveExtension(chosen, "bmp"), [&](const std::string& temp) {
      return picture.save(QString::fromStdString(psys::native_path(temp)), "BMP");
    });
    Image1->resize(before);
    break;
  }
  case 3: exchange("hpg", ExchangeFormat::Hpgl); break;
  case 4: exchange("gbr", ExchangeFormat::Gerber); break;
  case 5: exchange("dxf", ExchangeFormat::Dxf); break;
  case 2:
    SaveDialog1.DefaultExt = "i";
    if (g_doc.ModelRegime != 0) {
      saved = SaveModelAs(chosen);
      if (saved) {
        const ModelSaveTarget t = ModelSaveTargetOf(chosen);
        written = t.folder + t.name + ".i";
      }
      psys::set_current_dir(g_doc.ModelFolder);
      break;
    }
    [[fallthrough]];
  default:
    SaveDialog1.DefaultExt = "i";
    written = WithSaveExtension(chosen, "i");
    saved = SaveDrawingAs(written) && g_doc.ModelRegime == 0;
    break;
  }
  if (saved) {
    g_doc.DocumentChanged = 0;
    // The document is now the file written: a later Save offers it, and
    // the caption names it.
    g_doc.OwnFile = written;
    g_doc.OwnFileForm = g_doc.ModelRegime != 0 ? 2 : form == 2 ? 1 : form;
    std::string label;
    if (g_doc.DocumentKind == kDocDrawing) label = g_doc.ModelRegime != 0 ? kModelLabel : kDraftLabel;
    setWindowTitle(QString::fromStdString(psys::cp1251_to_utf8(written + label)));
  }
  SetCursorShape(crArrow);
  return saved;
}
