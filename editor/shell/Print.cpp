// File > Print: the drawing on one page of the chosen printer. What the
// screen shows (the zoom window, or the sheet's view) is fitted into the
// printable area within a margin, with one scale on both axes, so the page
// holds all of it and a circle prints round.
#include <algorithm>
#include <cmath>
#include <exception>

#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "geometry/lumet.h"
#include "platform/forms/print_dialog.h"
#include "platform/gdi/device_context.h"

namespace {

// The drawing keeps this far from the paper's edges (and always inside the
// printable area), in millimetres.
constexpr double kMarginMm = 10.0;

// The shown view (the zoom window, or the sheet's view rectangle) fitted into
// the printable area within the margins by the screen's own rule: one scale
// on both axes, the rectangle centred on the page. The Zoom + and Zoom -
// steps are not applied on paper.
void MapShownView(gdi::DeviceContext& p, const forms::PrinterValues& v, const xy_rect& shown) {
  const auto px = [](double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); };
  // The page area in printer pixels from the printable area's corner.
  const int left = std::max(0, px(kMarginMm, v.dpiX) - v.offsetX);
  const int top = std::max(0, px(kMarginMm, v.dpiY) - v.offsetY);
  const int rightPaper = v.paperWidth - v.offsetX - px(kMarginMm, v.dpiX);
  const int bottomPaper = v.paperHeight - v.offsetY - px(kMarginMm, v.dpiY);
  const int right = std::min(v.printWidth, rightPaper);
  const int bottom = std::min(v.printHeight, bottomPaper);
  ClientGeometry page;
  page.W = std::max(right - left, 1) + 10; // the mapping keeps 10 pixels free on each axis
  page.Hc = std::max(bottom - top, 1) + 10;
  const ZoomState centred{1, 1, 1, 0, 0};
  const ViewMapping m = ComputeViewMapping(page, centred, shown, shown);
  p.set_map_mode(gdi::MapMode::Anisotropic);
  p.set_window_ext(m.windowExt[0], m.windowExt[1]);
  p.set_viewport_ext(m.viewportExt[0], m.viewportExt[1]);
  // The mapping centres on the page widened by 10 pixels: 5 come off again.
  p.set_viewport_org(left + m.viewportOrg[0] - 5, top + m.viewportOrg[1] - 5);
  p.set_window_org(m.windowOrg[0], m.windowOrg[1]);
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
      MapShownView(p, v, ZoomWorldRect);
      DrawPlotDb(g_doc.PlotDb, p, &MainViewSettings);
    } else if (g_ed.ZoomWindowArmed == 0 && g_ed.ZoomWindowStarted == 0) {
      MapShownView(p, v, ViewWorldRect);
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
