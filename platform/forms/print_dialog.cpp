/*
 * Runs the print dialog and turns the chosen QPrinter into a job that draws through a
 * gdi::QtDeviceContext. Execute passes the request to a dialog driver when one is set and
 * otherwise shows Qt's own dialog. The QtPrintJob it then returns only refers to the dialog's
 * printer, so the PrintDialog has to outlive it. On that job begin() comes first and dc() may be
 * used until end() or abort(); a held dc_ is what marks a document as started.
 */
#include "platform/forms/print_dialog.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

#include "platform/forms/forms.h"
#include "platform/gdi/qt_device_context.h"

namespace forms {

std::unique_ptr<PrintJob> DialogDriver::printDialog(PrintDialog&) { return nullptr; }

PrinterValues printerValues(const QPrinter& printer) {
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  PrinterValues v;
  v.dpiX = printer.logicalDpiX();
  v.dpiY = printer.logicalDpiY();
  v.printWidth = static_cast<int>(std::lround(page.width()));
  v.printHeight = static_cast<int>(std::lround(page.height()));
  v.paperWidth = static_cast<int>(std::lround(paper.width()));
  v.paperHeight = static_cast<int>(std::lround(paper.height()));
  // Both rectangles count from the same origin, so a page starting at x = 100 on paper starting at
  // 0 gives an offset of 100.
  v.offsetX = static_cast<int>(std::lround(page.left() - paper.left()));
  v.offsetY = static_cast<int>(std::lround(page.top() - paper.top()));
  return v;
}

QtPrintJob::QtPrintJob(QPrinter& printer) : printer_(printer) {}

QtPrintJob::~QtPrintJob() {
  // A job destroyed between begin() and end() drops its document rather than finishing it.
  if (dc_) abort();
}

bool QtPrintJob::begin() {
  dc_ = std::make_unique<gdi::QtDeviceContext>(static_cast<QPaintDevice*>(&printer_));
  if (dc_->painter()->isActive()) return true;
  // Without dc_, a later end() returns false and abort() does nothing, as if begin() had not been
  // called.
  dc_.reset();
  return false;
}

gdi::DeviceContext& QtPrintJob::dc() { return *dc_; }

PrinterValues QtPrintJob::values() const { return printerValues(printer_); }

bool QtPrintJob::landscape() const { return printer_.pageLayout().orientation() == QPageLayout::Landscape; }

bool QtPrintJob::end() {
  if (!dc_) return false;
  dc_->end();
  dc_.reset();
  return printer_.printerState() != QPrinter::Error;
}

void QtPrintJob::abort() {
  if (!dc_) return;
  // The abort comes before the context ends, because ending the painter first would complete the
  // document and send it.
  printer_.abort();
  dc_->end();
  dc_.reset();
}

PrintDialog::PrintDialog() = default;
PrintDialog::~PrintDialog() = default;

QPrinter& PrintDialog::printer() {
  // The same printer is handed out on later calls, so settings chosen in one run are still there
  // in the next.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

std::unique_ptr<PrintJob> PrintDialog::Execute(QWidget* parent) {
  if (DialogDriver* d = dialogDriver()) return d->printDialog(*this);
  QPrintDialog dlg(&printer(), parent);
  // Printing to a file needs no printer: the warning is for a dialog that
  // could print nowhere at all.
  dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (WarnNoPrinter && QPrinterInfo::availablePrinterNames().isEmpty() &&
      !dlg.testOption(QAbstractPrintDialog::PrintToFile))
    messageBox(parent, "No printers are installed.", "Print", mbOK);
  if (dlg.exec() != QDialog::Accepted) return nullptr;
  return std::make_unique<QtPrintJob>(printer());
}

} // namespace forms
