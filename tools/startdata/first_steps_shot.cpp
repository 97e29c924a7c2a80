// The pictures of the README's first steps after the first, taken as a new
// user works: the sample model opened with the filter "Model", routed, its designators
// numbered, printed to PDF, saved as Gerber and opened again, and its first
// specification sheet. The dialogs are answered as data through the editor's
// dialog driver; everything else runs through the menu handlers.
// Usage: first_steps_shot <out folder>   (run in a copy of the start folder)
#include <QApplication>
#include <QPageSize>
#include <QPixmap>
#include <QPrinter>

#include <cstdio>
#include <memory>
#include <string>

#include "editor/document/ElementRecords.h"
#include "editor/document/WorkFiles.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "platform/forms/forms.h"
#include "platform/forms/print_dialog.h"
#include "platform/sys/sys.h"

namespace {

struct Answers : forms::DialogDriver {
  std::string file;
  int filter = 1;
  QPrinter* printer = nullptr;
  int messageBox(const std::string& text, const std::string&, int) override {
    std::printf("message: %s\n", psys::cp1251_to_utf8(text).c_str());
    // "Continue later?" of the specification: no; "Save changes?" when the
    // tour closes its sheet: discard.
    if (text == psys::utf8_to_cp1251("Продолжить вывод позже, No-прервать") || text == "Save changes?")
      return forms::mrNo;
    return forms::mrYes;
  }
  int modal(QDialog&) override { return forms::mrCancel; }
  bool fileDialog(forms::FileDialog& d) override {
    d.FileName = file;
    d.FilterIndex = filter;
    return true;
  }
  std::unique_ptr<forms::PrintJob> printDialog(forms::PrintDialog&) override {
    return std::make_unique<forms::QtPrintJob>(*printer);
  }
};

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// View > All, widened to the drawing area's proportions so that circles
// stay round, with a small margin.
void FitView() {
  MainForm->All1Click();
  xy_rect& r = ZoomWorldRect;
  const double aspect = static_cast<double>(MainForm->Client->width()) / MainForm->Client->height();
  double w = (r.x2 - r.x1) * 1.06, h = (r.y2 - r.y1) * 1.06;
  if (w / h < aspect) w = h * aspect;
  else h = w / aspect;
  const double cx = 0.5 * (r.x1 + r.x2), cy = 0.5 * (r.y1 + r.y2);
  r = xy_rect{cx - 0.5 * w, cy - 0.5 * h, cx + 0.5 * w, cy + 0.5 * h};
}

bool Shot(const std::string& out, const char* name) {
  MainForm->FormPaint();
  MainForm->Client->update();
  Settle();
  const std::string path = psys::join_path(out, name);
  const bool ok = MainForm->grab().save(QString::fromStdString(path));
  std::printf("%s%s\n", path.c_str(), ok ? "" : " (not saved)");
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string out = argc > 1 ? argv[1] : ".";
  const std::string start = psys::current_dir();
  std::string message;
  if (!BindCompanionLibraries(message)) {
    std::fprintf(stderr, "first_steps_shot: %s\n", message.c_str());
    return 1;
  }
  Answers answers;
  forms::setDialogDriver(&answers);
  CreateForms();
  g_doc.StartFolder = start + "/";
  MainForm->resize(1100, 760);
  MainForm->show();
  Settle();
  bool ok = true;

  // 1. File > Open, filter "Model", Samples/Astable/Astable.i (its picture
  // is taken through the menus by tools/screenshots.sh).
  answers.file = start + "/Samples/Astable/Astable.i";
  answers.filter = 4;
  MainForm->FileOpenItemClick();

  // 2. Routing > direct > without sorting: the router lays the traces and
  // says how many connections it laid.
  MainForm->withoutsort1Click();
  FitView();
  ok = Shot(out, "first-steps-2-routed.png") && ok;

  // 3. ViewScheme > PrincScheme, then Options > Index elem numbers the
  // elements on the scheme.
  MainForm->PrincScheme1Click();
  MainForm->Indexelem1Click();
  std::vector<ElementListLine> lines;
  if (ReadElementList(lines) && !lines.empty() && !lines[0].designator.empty()) {
    FitView();
    ok = Shot(out, "first-steps-3-designators.png") && ok;
  } else {
    std::printf("designators not numbered: no picture of step 3\n");
  }
  // ViewScheme > Plata: the board again, with its traces and designators.
  MainForm->Plata1Click();
  FitView();
  MainForm->FormPaint();

  // 4. File > Print to a PDF file.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(psys::join_path(out, "first-steps-5-print.pdf")));
  printer.setPageSize(QPageSize(QPageSize::A4));
  answers.printer = &printer;
  MainForm->Print1Click();

  // 5. File > Save as, "Gerber files(*.gbr)".
  const std::string gerber = psys::join_path(start, "Astable.gbr");
  answers.file = gerber;
  answers.filter = 4;
  MainForm->Saveas1Click();

  // 6. File > Zurezeduation: the first sheet of the specification, framed.
  MainForm->Zurezeduation1Click();
  ok = Shot(out, "first-steps-6-specification.png") && ok;

  // The Gerber file opened again as a plot.
  MainForm->FileCloseItemClick();
  answers.file = gerber;
  answers.filter = 7;
  MainForm->FileOpenItemClick();
  FitView();
  ok = Shot(out, "first-steps-4-gerber.png") && ok;

  MainForm->FileCloseItemClick();
  forms::setDialogDriver(nullptr);
  DestroyForms();
  return ok ? 0 : 1;
}
