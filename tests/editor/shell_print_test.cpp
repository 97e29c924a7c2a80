// File > Print: the page's mapping on a recording printer with given printer
// values, the A4 frame on the screen, every way out of the command, and the
// printed page read back through Qt's PDF printer and poppler's rasteriser.
#include "core_plot_fixtures.h"
#include "shell_folder_suite.h"
#include "shell_support.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/print_dialog.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/gdi/recording_device_context.h"
#include "platform/sys/sys.h"

namespace {

using Kind = gdi::RecordedPrimitive::Kind;

// A recording context that also notes whether the renderer drew in printing mode.
class PrinterDc : public gdi::RecordingDeviceContext {
public:
  using RecordingDeviceContext::RecordingDeviceContext;
  int linesWhilePrinting = 0, linesOtherwise = 0;

protected:
  void device_line(gdi::Point a, gdi::Point b) override {
    (g_ed.PrintingFlag == 1 ? linesWhilePrinting : linesOtherwise)++;
    RecordingDeviceContext::device_line(a, b);
  }
};

struct RecordingPrinter {
  // 600 dpi, A4 paper 4960 x 7016 pixels, printable area 100 pixels in.
  forms::PrinterValues values{600, 600, 4760, 6816, 4960, 7016, 100, 100};
  bool landscape = false;
  bool canStart = true;
  bool finishes = true;
  PrinterDc dc{gdi::Size{4760, 6816}, gdi::Size{600, 600}};
  int begun = 0, ended = 0, aborted = 0;
};

class RecordingJob : public forms::PrintJob {
public:
  explicit RecordingJob(RecordingPrinter& p) : p_(p) {}
  bool begin() override { return ++p_.begun, p_.canStart; }
  gdi::DeviceContext& dc() override { return p_.dc; }
  forms::PrinterValues values() const override { return p_.values; }
  bool landscape() const override { return p_.landscape; }
  bool end() override { return ++p_.ended, p_.finishes; }
  void abort() override { ++p_.aborted; }

private:
  RecordingPrinter& p_;
};

struct PrintDialogs : ScriptedDialogs {
  RecordingPrinter* printer = nullptr; // null: Cancel
  QPrinter* qtPrinter = nullptr;        // a real Qt printer instead
  int printDialogs = 0;
  std::unique_ptr<forms::PrintJob> printDialog(forms::PrintDialog& d) override {
    ++printDialogs;
    EXPECT_TRUE(d.WarnNoPrinter);
    if (qtPrinter) return std::make_unique<forms::QtPrintJob>(*qtPrinter);
    if (!printer) return nullptr;
    return std::make_unique<RecordingJob>(*printer);
  }
};

class ShellPrint : public ShownMainWindowSuite {
protected:
  void SetUp() override {
    forms::setDialogDriver(&dialogs_);
    g_doc.DocumentKind = kDocDrawing;
    g_ed.ZoomWindowView = g_ed.ZoomWindowArmed = g_ed.ZoomWindowStarted = 0;
  }
  void TearDown() override {
    forms::setDialogDriver(nullptr);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    ResetEditorState();
    ResetDocumentState();
  }

  // One segment, in world micrometres.
  static void openSegment(double x1, double y1, double x2, double y2) {
    g_doc.PlotDb = vxpl_create_db();
    plot_segment s = fx::Segment(fx::Header(), x1, y1, x2, y2);
    ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    g_doc.EntityCount = 1;
  }

  // The user's way: File > Print.
  static void print() {
    MainForm->Print1->setEnabled(true);
    MainForm->Print1->trigger();
    QApplication::processEvents();
  }

  static void expectLeftAsBefore() {
    EXPECT_EQ(g_ed.PrintingFlag, 0);
    EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
  }

  // Where a world point shows on the screen under the whole-sheet mapping.
  static QPoint onScreen(double x, double y) {
    QImage probe(MainForm->BackBuffer().size(), QImage::Format_RGB32);
    gdi::QtDeviceContext dc(&probe);
    ApplyViewMapping(dc, MainForm->Geometry());
    const gdi::Point d = dc.lp_to_dp(gdi::Point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    return {d.x, d.y};
  }
  static bool redNear(QPoint p) {
    const QImage& b = MainForm->BackBuffer();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const QPoint q = p + QPoint(dx, dy);
        if (b.rect().contains(q) && b.pixelColor(q) == QColor(255, 0, 0)) return true;
      }
    return false;
  }

  PrintDialogs dialogs_;
};

TEST_F(ShellPrint, WholeSheetPrintsAtFullScaleFromTheFixedOriginAndFramesA4OnTheScreen) {
  for (bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    RecordingPrinter printer;
    printer.landscape = landscape;
    dialogs_.printer = &printer;
    openSegment(0, 0, 100000, 0);
    MainForm->FormPaint();
    print();

    const gdi::DeviceContext& p = printer.dc;
    EXPECT_EQ(p.map_mode(), gdi::MapMode::Isotropic);
    EXPECT_EQ(p.window_ext(), (gdi::Size{25500, 25500}));
    EXPECT_EQ(p.viewport_ext(), (gdi::Size{600, -600}));
    EXPECT_EQ(p.viewport_org(), (gdi::Point{-20, 6893}));
    EXPECT_EQ(p.window_org(), (gdi::Point{0, 0}));
    // 100 mm at 25500 micrometres to the inch, from 80 pixels off the paper's edge.
    auto lines = printer.dc.records_of(Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points[0], (gdi::Point{-20, 6893}));
    EXPECT_EQ(lines[0].points[1], (gdi::Point{-20 + 2353, 6893}));
    EXPECT_EQ(printer.dc.linesWhilePrinting, 1);
    EXPECT_EQ(printer.dc.linesOtherwise, 0);
    EXPECT_EQ(printer.ended, 1);

    const double right = landscape ? 292000 : 205000, top = landscape ? 205000 : 292000;
    EXPECT_TRUE(redNear(onScreen(20000, 5000)));
    EXPECT_TRUE(redNear(onScreen(right, top)));
    EXPECT_TRUE(redNear(onScreen(right, 5000)));
    expectLeftAsBefore();
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
}

TEST_F(ShellPrint, AShownZoomWindowFillsThePageCentredWithoutAFrame) {
  RecordingPrinter printer;
  dialogs_.printer = &printer;
  openSegment(1000, 2000, 51000, 32000);
  MainForm->FormPaint();
  const QImage before = MainForm->BackBuffer().copy();
  g_ed.ZoomWindowView = 1;
  ZoomWorldRect = {1000, 2000, 51000, 32000};
  print();

  const gdi::DeviceContext& p = printer.dc;
  EXPECT_EQ(p.window_ext(), (gdi::Size{50000, 30000}));
  EXPECT_EQ(p.window_org(), (gdi::Point{26000, 17000}));
  EXPECT_EQ(p.viewport_org(), (gdi::Point{2380, 3408}));
  // Equal scales: the width fills the printable width, the height follows.
  EXPECT_EQ(p.viewport_ext(), (gdi::Size{4760, -2856}));
  auto lines = printer.dc.records_of(Kind::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points[0], (gdi::Point{0, 3408 + 1428}));
  EXPECT_EQ(lines[0].points[1], (gdi::Point{4760, 3408 - 1428}));
  EXPECT_EQ(MainForm->BackBuffer(), before);
  expectLeftAsBefore();
}

TEST_F(ShellPrint, AZoomWindowArmedButNotShownPrintsAnEmptyPage) {
  for (int started : {0, 1}) {
    RecordingPrinter printer;
    dialogs_.printer = &printer;
    openSegment(0, 0, 100000, 0);
    g_ed.ZoomWindowArmed = 1;
    g_ed.ZoomWindowStarted = static_cast<std::uint8_t>(started);
    print();
    EXPECT_TRUE(printer.dc.records().empty());
    EXPECT_EQ(printer.begun, 1);
    EXPECT_EQ(printer.ended, 1);
    expectLeftAsBefore();
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
}

TEST_F(ShellPrint, EveryWayOutLeavesTheFlagDownAndSaysWhatFailed) {
  struct Case {
    const char* name;
    bool dialogOk, haveDb, canStart, finishes;
    int begun, ended;
    const char* message;
  } cases[] = {
      {"cancelled", false, true, true, true, 0, 0, nullptr},
      {"no database", true, false, true, true, 0, 0, nullptr},
      {"printer cannot start", true, true, false, true, 1, 0, "The printer could not start printing."},
      {"page not finished", true, true, true, false, 1, 1, "The printer did not finish the page."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrinter printer;
    printer.canStart = c.canStart;
    printer.finishes = c.finishes;
    dialogs_.printer = c.dialogOk ? &printer : nullptr;
    dialogs_.messages.clear();
    if (c.haveDb) openSegment(0, 0, 1000, 0);
    MainForm->SetCursorShape(crCross);
    g_ed.PrintingFlag = 1; // a stale flag is put down too
    print();
    EXPECT_EQ(g_ed.PrintingFlag, 0);
    EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
    EXPECT_EQ(printer.begun, c.begun);
    EXPECT_EQ(printer.ended, c.ended);
    if (c.message) {
      ASSERT_EQ(dialogs_.messages.size(), 1u);
      EXPECT_EQ(dialogs_.messages[0], c.message);
    } else {
      EXPECT_TRUE(dialogs_.messages.empty());
    }
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
}

TEST_F(ShellPrint, ThePrintDialogClosedWithEscPrintsNothing) {
  forms::setDialogDriver(nullptr);
  openSegment(0, 0, 1000, 0);
  // Esc to whatever is modal: the warning that no printer is installed (when
  // none is), then the print dialog itself.
  std::vector<std::string> seen;
  QTimer escaper;
  QObject::connect(&escaper, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    seen.push_back(w->metaObject()->className());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
  });
  escaper.start(20);
  print();
  escaper.stop();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "QPrintDialog");
  expectLeftAsBefore();
}

// Reads a binary PGM ("P5") into rows of grey levels.
bool ReadPgm(const std::string& path, int& w, int& h, std::vector<unsigned char>& px) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxv = 0;
  if (!(in >> magic >> w >> h >> maxv) || magic != "P5" || maxv != 255) return false;
  in.get();
  px.resize(static_cast<size_t>(w) * h);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size())));
}

TEST_F(ShellPrint, APrintedSegmentHasItsLengthOnPaper) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm not installed";
  char tmpl[] = "/tmp/orv_print_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir + "/page.pdf"));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setResolution(300);
  dialogs_.qtPrinter = &printer;
  // 100 mm long, 50 mm above the world origin, drawn thick enough to see.
  openSegment(0, 50000, 100000, 50000);
  print();
  expectLeftAsBefore();
  ASSERT_TRUE(dialogs_.messages.empty());

  ASSERT_EQ(std::system(("pdftoppm -r 300 -gray '" + dir + "/page.pdf' '" + dir + "/page'").c_str()), 0);
  std::string pgm;
  for (const char* n : {"/page-1.pgm", "/page-01.pgm", "/page-001.pgm"})
    if (psys::file_exists(dir + n)) pgm = dir + n;
  ASSERT_FALSE(pgm.empty());
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  ASSERT_TRUE(ReadPgm(pgm, w, h, px));
  EXPECT_NEAR(w, 2480, 1);
  // The darkest row holds the segment; its dark run is its length.
  int bestRow = -1, bestCount = 0;
  for (int y = 0; y < h; ++y) {
    int n = 0;
    for (int x = 0; x < w; ++x) n += px[static_cast<size_t>(y) * w + x] < 128;
    if (n > bestCount) bestCount = n, bestRow = y;
  }
  ASSERT_GE(bestRow, 0);
  int first = -1, last = -1;
  for (int x = 0; x < w; ++x)
    if (px[static_cast<size_t>(bestRow) * w + x] < 128) {
      if (first < 0) first = x;
      last = x;
    }
  EXPECT_NEAR(last - first + 1, 1176, 2);
  EXPECT_NEAR(first, 80, 2);
  // 50 mm above the origin, which lies 23 pixels above the paper's bottom edge.
  EXPECT_NEAR(bestRow, h - 23 - 588, 3);
  (void)std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
