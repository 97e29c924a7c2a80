// The print dialog and the print job it hands back: one page on the chosen
// printer, drawn through a device context. Tests answer the dialog with a job
// of their own (a recording context with given printer values, or Qt's PDF
// printer) through the dialog driver.
#pragma once

#include <memory>

class QPrinter;
class QWidget;

namespace gdi {
class DeviceContext;
class QtDeviceContext;
}

namespace forms {

// What a printer's device context tells about the page, in printer pixels:
// resolution, the printable area and the paper, and where the printable area
// lies on the paper. The device context's own origin is the printable area's
// top-left corner.
struct PrinterValues {
  int dpiX = 0, dpiY = 0;             // pixels per inch
  int printWidth = 0, printHeight = 0; // printable area
  int paperWidth = 0, paperHeight = 0;
  int offsetX = 0, offsetY = 0;        // printable area from the paper's edges
};

class PrintJob {
public:
  virtual ~PrintJob() = default;
  // Starts the document; false when the printer cannot start.
  virtual bool begin() = 0;
  // The page's device context; valid between begin() and end() or abort().
  virtual gdi::DeviceContext& dc() = 0;
  virtual PrinterValues values() const = 0;
  virtual bool landscape() const = 0;
  // Ends the document; false when the page could not be finished.
  virtual bool end() = 0;
  // Drops a started document; nothing reaches the printer.
  virtual void abort() = 0;
};

// The eight printer values of a Qt printer (its resolution, page and paper
// rectangles in device pixels).
PrinterValues printerValues(const QPrinter& printer);

// A job on a Qt printer the caller keeps alive: a QPainter on the printer
// under a QtDeviceContext.
class QtPrintJob : public PrintJob {
public:
  explicit QtPrintJob(QPrinter& printer);
  ~QtPrintJob() override;
  bool begin() override;
  gdi::DeviceContext& dc() override;
  PrinterValues values() const override;
  bool landscape() const override;
  bool end() override;
  void abort() override;

private:
  QPrinter& printer_;
  std::unique_ptr<gdi::QtDeviceContext> dc_;
};

// The print dialog. With WarnNoPrinter it says so first when it could print
// nowhere (no printer installed and no printing to a file); the dialog
// always offers printing to a file. Execute gives the job for the chosen
// printer, or null for Cancel.
class PrintDialog {
public:
  PrintDialog();
  ~PrintDialog();
  bool WarnNoPrinter = false;
  std::unique_ptr<PrintJob> Execute(QWidget* parent = nullptr);
  // The printer the dialog keeps between runs (created on first use).
  QPrinter& printer();

private:
  std::unique_ptr<QPrinter> printer_;
};

} // namespace forms
