// File > Print: the drawing on one page of the chosen printer. A zoom window
// shown on the screen is fitted onto the printable area; the whole sheet is
// printed at full scale (25500 micrometres to the inch) from a fixed origin
// near the paper's lower-left corner, and an A4 frame on the screen shows
// which part of the sheet the page holds.
#include <exception>

#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "geometry/lumet.h"
#include "geometry/lumet_graph.h"
#include "platform/forms/print_dialog.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/qt_device_context.h"

namespace {

// World micrometres to the printer's inch: the drawing's own scale on paper.
constexpr std::int32_t kWorldPerInch = 25500;
// Where the world origin lands, in printer pixels from the paper's left and
// bottom edges.
constexpr int kOriginFromLeft = 80;
constexpr int kOriginFromBottom = 23;

// The printer's own mapping for a shown zoom window: its centre on the
// paper's centre, as large as the printable area allows.
void MapZoomWindow(gdi::DeviceContext& p, const forms::PrinterValues& v) {
  const double w = ko_xy_rect_width(&ZoomWorldRect);
  const double h = ko_xy_rect_height(&ZoomWorldRect);
  p.set_map_mode(gdi::MapMode::Isotropic);
  p.set_window_ext(TruncToInt32(w), TruncToInt32(h));
  p.set_viewport_ext(v.printWidth, -v.printHeight);
  p.offset_viewport_org(v.paperWidth / 2 - v.offsetX, v.paperHeight / 2 - v.offsetY);
  p.offset_window_org(TruncToInt32(ZoomWorldRect.x1 + 0.5 * w), TruncToInt32(ZoomWorldRect.y2 - 0.5 * h));
}

void MapWholeSheet(gdi::DeviceContext& p, const forms::PrinterValues& v) {
  p.set_map_mode(gdi::MapMode::Isotropic);
  p.set_window_ext(kWorldPerInch, kWorldPerInch);
  p.set_viewport_ext(v.dpiX, -v.dpiY);
  p.offset_viewport_org(kOriginFromLeft - v.offsetX, v.paperHeight - v.offsetY - kOriginFromBottom);
  p.offset_window_org(0, 0);
}

// The A4 sheet the page holds, drawn in red on the screen.
void DrawSheetFrame(gdi::DeviceContext& screen, bool landscape) {
  const xy_rect frame = landscape ? xy_rect{20000, 5000, 292000, 205000} : xy_rect{20000, 5000, 205000, 292000};
  polyline* pl = ko_alloc_buffer_for_polyline(4);
  if (!pl) return;
  ko_conv_xy_rect_to_polyline(pl, &frame);
  gdi::GdiObject* pen = gdi::create_pen(gdi::PenStyle::Solid, 0, gdi::rgb(255, 0, 0));
  gdi::GdiObject* old = screen.select_object(pen);
  ko_polyline_draw(pl, &screen);
  screen.select_object(old);
  gdi::delete_object(pen);
  ko_free_buffer_for_polyline(pl);
}

} // namespace

void TMainForm::Print1Click() {
  // Every way out leaves the flag down and the arrow cursor; the screen's
  // context is made here, so its mapping ends with it.
  struct Finish {
    TMainForm& f;
    ~Finish() {
      g_ed.PrintingFlag = 0;
      f.SetCursorShape(crArrow);
    }
  } finish{*this};

  PrintDialog1.WarnNoPrinter = true;
  std::unique_ptr<forms::PrintJob> job = PrintDialog1.Execute(this);
  if (!job || !g_doc.PlotDb) return;

  SetCursorShape(crHourGlass);
  if (!job->begin()) {
    forms::messageBox(this, "The printer could not start printing.", "Print", forms::mbOK);
    return;
  }
  gdi::DeviceContext& p = job->dc();
  const forms::PrinterValues v = job->values();
  g_ed.PrintingFlag = 1;

  bool drawn = true;
  try {
    if (g_ed.ZoomWindowView == 1) {
      MapZoomWindow(p, v);
      DrawPlotDb(g_doc.PlotDb, p, &MainViewSettings);
    } else if (g_ed.ZoomWindowArmed == 0 && g_ed.ZoomWindowStarted == 0) {
      gdi::QtDeviceContext screen(&BackBuffer());
      const gdi::MapMode before = screen.map_mode();
      ApplyViewMapping(screen, Geometry());
      DrawSheetFrame(screen, job->landscape());
      screen.set_map_mode(before);
      screen.end();
      ShowBuffer();
      MapWholeSheet(p, v);
      DrawPlotDb(g_doc.PlotDb, p, &MainViewSettings);
    }
    // A zoom window armed or being drawn, not yet shown: an empty page.
  } catch (const std::exception&) {
    drawn = false;
  }
  g_ed.PrintingFlag = 0;
  if (!drawn) {
    job->abort();
    forms::messageBox(this, "The page could not be printed; the print job was cancelled.", "Print", forms::mbOK);
  } else if (!job->end()) {
    forms::messageBox(this, "The printer did not finish the page.", "Print", forms::mbOK);
  }
}
