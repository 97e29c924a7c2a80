// File > Print: the page's mapping on a recording printer with given printer
// values, every way out of the command, and the printed page read back
// through Qt's PDF printer and poppler's rasteriser.
#include "core_plot_fixtures.h"
#include "shell_folder_suite.h"
#include "shell_support.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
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

  PrintDialogs dialogs_;
};

// The recording printer's page inside 10 mm margins: 236 pixels at 600 dpi
// from the paper's edges, the printable area starting 100 pixels in.
constexpr int kPageLeft = 136, kPageTop = 136, kPageRight = 4624, kPageBottom = 6680;

TEST_F(ShellPrint, TheShownViewFitsThePageWithinItsMarginsAtOneScale) {
  struct Case {
    const char* name;
    bool zoom;
    xy_rect shown; // the world rectangle the screen shows
    gdi::Size windowExt;
    gdi::Point windowOrg;
  } cases[] = {
      // The 420 x 297 mm sheet: its width fills the page's width.
      {"whole sheet", false, {0, 0, 420000, 297000}, {420000, 612406}, {210000, 148500}},
      // A zoom window: the same rule, its centre on the page's centre.
      {"zoom window", true, {1000, 2000, 51000, 32000}, {50000, 72906}, {26000, 17000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrinter printer;
    dialogs_.printer = &printer;
    // A diagonal across the shown rectangle marks its corners on the page.
    openSegment(c.shown.x1, c.shown.y1, c.shown.x2, c.shown.y2);
    MainForm->FormPaint();
    const QImage before = MainForm->BackBuffer().copy();
    g_ed.ZoomWindowView = c.zoom ? 1 : 0;
    if (c.zoom) ZoomWorldRect = c.shown;
    print();

    const gdi::DeviceContext& p = printer.dc;
    EXPECT_EQ(p.window_ext(), c.windowExt);
    EXPECT_EQ(p.window_org(), c.windowOrg);
    EXPECT_EQ(p.viewport_ext(), (gdi::Size{kPageRight - kPageLeft, kPageTop - kPageBottom}));
    EXPECT_EQ(p.viewport_org(), (gdi::Point{(kPageLeft + kPageRight) / 2, (kPageTop + kPageBottom) / 2}));
    // One scale on both axes, so a circle prints round.
    const double sx = double(p.viewport_ext().cx) / p.window_ext().cx;
    const double sy = -double(p.viewport_ext().cy) / p.window_ext().cy;
    EXPECT_NEAR(sx / sy, 1.0, 1e-5);
    auto lines = printer.dc.records_of(Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    for (const gdi::Point& q : lines[0].points) {
      EXPECT_GE(q.x, kPageLeft);
      EXPECT_LE(q.x, kPageRight);
      EXPECT_GE(q.y, kPageTop);
      EXPECT_LE(q.y, kPageBottom);
    }
    // The whole width between the margins is used: nothing is cut off.
    EXPECT_EQ(lines[0].points[0].x, kPageLeft);
    EXPECT_EQ(lines[0].points[1].x, kPageRight);
    EXPECT_EQ(printer.dc.linesWhilePrinting, 1);
    EXPECT_EQ(printer.dc.linesOtherwise, 0);
    EXPECT_EQ(printer.ended, 1);
    // The screen is left as it was.
    EXPECT_EQ(MainForm->BackBuffer(), before);
    expectLeftAsBefore();
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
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
  // Esc to whatever is modal.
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
  // Printing to a file needs no printer: no warning comes before the dialog.
  for (const std::string& w : seen) EXPECT_EQ(w, "QPrintDialog");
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

TEST_F(ShellPrint, APrintedSheetLiesInsideThePagesMargins) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm not installed";
  char tmpl[] = "/tmp/orv_print_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir + "/page.pdf"));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true); // no margin of the printer's own
  printer.setResolution(300);
  dialogs_.qtPrinter = &printer;
  // The sheet's diagonal: the printed drawing reaches the view's corners.
  openSegment(0, 0, 420000, 297000);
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
  EXPECT_NEAR(h, 3508, 1);
  int x1 = w, y1 = h, x2 = -1, y2 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y) * w + x] < 128) {
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
  ASSERT_GE(x2, 0) << "nothing printed";
  // 10 mm margins are 118 pixels at 300 dpi; the line's own width may
  // reach a few pixels past its ends.
  const int margin = 118, slack = 4;
  EXPECT_GE(x1, margin - slack);
  EXPECT_GE(y1, margin - slack);
  EXPECT_LE(x2, w - 1 - margin + slack);
  EXPECT_LE(y2, h - 1 - margin + slack);
  // The sheet's width fills the page between the margins, its height at the
  // same scale (297 / 420 of it), centred.
  EXPECT_NEAR(x2 - x1, w - 2 * margin, 2 * slack);
  EXPECT_NEAR(y2 - y1, (w - 2 * margin) * 297.0 / 420.0, 2 * slack);
  EXPECT_NEAR((y1 + y2) / 2.0, h / 2.0, slack);
  (void)std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
