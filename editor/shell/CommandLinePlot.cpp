/*
 * Keeps one path in a file-wide string and, when asked, turns it into the open document. The path
 * has to be set before OpenCommandLinePlot runs, since an empty one makes it return false at once.
 * The recognized format then picks the sheet, the view settings and the reader, while the menu
 * changes are shared by both plot kinds.
 */
#include "editor/shell/CommandLinePlot.h"

#include <QAction>
#include <QScrollBar>
#include <QToolButton>

#include <cstdio>

#include "editor/exchange/ExchangeFiles.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Hpgl.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

namespace {
std::string g_commandLineFile;
}

void SetCommandLineFile(std::string path) { g_commandLineFile = std::move(path); }
const std::string& CommandLineFile() { return g_commandLineFile; }

bool OpenCommandLinePlot(TMainForm& form) {
  if (g_commandLineFile.empty()) return false;
  std::FILE* f = psys::open_file(g_commandLineFile, "rb");
  if (!f) return false;
  // A photoplotter file named here (board.GTL, or any name whose content is
  // Gerber) is shown as Open shows it, a DXF drawing opened as Open opens
  // it; everything else as an HPGL plot.
  const ExchangeFormat format = RecognizeExchangeFile(g_commandLineFile);
  if (format == ExchangeFormat::Dxf) {
    // Closed first because OpenChosenFile is given the path, not this handle.
    std::fclose(f);
    form.OpenChosenFile(g_commandLineFile, false);
    return true;
  }
  const bool gerber = format == ExchangeFormat::Gerber;
  if (gerber) {
    g_doc.DocumentKind = kDocGerber;
    // Only the far corner is set; rect[0] and rect[1] are used as they stand. Scaling by 25.4
    // gives 16535 * 25.4 = 419989 and 11693 * 25.4 = 297002.2, the 420 x 297 sheet in thousandths
    // of a millimetre.
    MainViewSettings.rect[2] = 16535;
    MainViewSettings.rect[3] = 11693;
    ViewWorldRect = {MainViewSettings.rect[0] * 25.4, MainViewSettings.rect[1] * 25.4,
                     MainViewSettings.rect[2] * 25.4, MainViewSettings.rect[3] * 25.4};
    MainViewSettings.pens[0].flag = 1;
    MainViewSettings.PlotterMode = 0;
  } else {
    g_doc.DocumentKind = kDocHpgl;
    MainViewSettings.rect[2] = 16800;
    MainViewSettings.rect[3] = 11880;
    RectPlotterToWorld(&ViewWorldRect, MainViewSettings.rect);
  }
  form.FileOpenItem->setEnabled(false);
  form.OpenBtn->setEnabled(false);
  // Created before the branch because both readers fill this database.
  g_doc.PlotDb = vxpl_create_db();
  if (gerber) {
    float table[kGerberApertureCount];
    DefaultGerberApertures(table);
    ReadGerberFile(g_doc.PlotDb, f, table);
  } else {
    ReadHpglFile(g_doc.PlotDb, f, MainViewSettings.PlotterMode);
  }
  form.Invalidate();
  form.NewModel1->setEnabled(false);
  form.NewPelmora1->setEnabled(false);
  form.ScrollBar1->setEnabled(true);
  form.ScrollBar2->setEnabled(true);
  form.SpeedButton1->setEnabled(true);
  form.SpeedButton2->setEnabled(true);
  for (QAction* item : {form.FileCloseItem, form.Saveas1, form.Savebloc1, form.Print1, form.Zoomin1, form.Zoom1,
                        form.Zoom2, form.Orig1, form.Redraw1, form.All1})
    item->setEnabled(true);
  std::fclose(f);
  // Taken after reading, so a message left by the reader is shown, yet the plot still counts as
  // opened.
  if (const std::string left = exchange::TakeReportMessage(); !left.empty())
    forms::messageBox(&form, left, "Dorvik");
  return true;
}
