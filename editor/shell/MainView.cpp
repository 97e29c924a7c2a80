// The View menu, the scroll bars and the snap, grid and view options of the
// main window: the state changes live in editor/edit; these handlers add the
// dialogs, the scroll bars, the cursor confinement and the repaint.
#include "editor/shell/Main.h"

#include <QAction>
#include <QImage>
#include <QScrollBar>
#include <QSignalBlocker>

#include "editor/edit/OptionCommands.h"
#include "editor/edit/ViewCommands.h"
#include "editor/forms/Frmt0.h"
#include "editor/forms/Setk.h"
#include "editor/render/KeptPicture.h"
#include "editor/render/QtPictureSurface.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/font_dialog.h"
#include "platform/gdi/qt_device_context.h"

namespace {

void SetBar(QScrollBar* bar, int position) {
  if (!bar) return;
  const QSignalBlocker block(bar);
  bar->setRange(kScrollMin, kScrollMax);
  bar->setValue(position);
}

} // namespace

void TMainForm::ResetScrollBars() {
  SetBar(ScrollBar2, 50);
  SetBar(ScrollBar1, 0);
}

void TMainForm::Zoomin1Click() {
  ArmZoomWindow();
  const forms::ClipRect clip{g_ed.DrawAreaRect.left, g_ed.DrawAreaRect.top, g_ed.DrawAreaRect.right,
                             g_ed.DrawAreaRect.bottom};
  forms::clipCursor(&clip);
}

void TMainForm::Orig1Click() {
  ResetScrollBars();
  ShowWholeSheet();
  MainWindowPicture().forget();
  Invalidate();
}

void TMainForm::Zoom1Click() {
  if (ZoomOut()) Invalidate();
}

void TMainForm::Zoom2Click() {
  if (ZoomIn()) Invalidate();
}

void TMainForm::ScrollHor(int code, int& position) {
  if (ScrollHorizontal(code, position, ScrollBar1->minimum(), ScrollBar1->maximum())) Invalidate();
}

void TMainForm::ScrolVert(int code, int& position) {
  if (ScrollVertical(code, position, ScrollBar2->minimum(), ScrollBar2->maximum())) Invalidate();
}

void TMainForm::All1Click() {
  // Texts are measured in the mapping the view has now.
  QImage image(1, 1, QImage::Format_RGB32);
  gdi::QtDeviceContext dc(&image);
  ApplyViewMapping(dc, Geometry());
  if (!ShowAllEntities(g_doc.PlotDb, dc)) return; // nothing to show: the view stays
  ResetScrollBars();
  MainWindowPicture().forget();
  Invalidate();
}

// Redraw exists to show the drawing again from what it holds: it paints all
// of it, not what the picture kept between paints says changed.
void TMainForm::Redraw1Click() {
  MainWindowPicture().forget();
  Invalidate();
}

void TMainForm::tonearest1Click() { SelectSnapMode(1); }
void TMainForm::toend1Click() { SelectSnapMode(2); }
void TMainForm::tomiddle1Click() {
  if (SelectSnapMode(3)) Invalidate();
}
void TMainForm::tocentre1Click() {
  if (SelectSnapMode(4)) Invalidate();
}

void TMainForm::off2Click() {
  SnapModeOff();
  Invalidate();
}

void TMainForm::on1Click() {
  // OK stores step and tie; Cancel stores nothing. Either way the grid
  // follows the step it now has.
  if (GridOn) forms::showModal(*GridOn);
  if (ShowGridAfterDialog()) {
    for (QAction* a : {Print1, Zoomin1, Zoom1, Zoom2, All1, Orig1, Redraw1})
      if (a) a->setEnabled(true);
    ScrollBar1->setEnabled(true);
    ScrollBar2->setEnabled(true);
    Orig1Click();
  }
  Invalidate();
}

void TMainForm::off1Click() {
  HideGrid();
  Invalidate();
}

void TMainForm::FormatglClick() {
  if (!SheetFormatApplies() || !Format0) return;
  if (forms::showModal(*Format0) != forms::mrOk) return;
  ViewTheSheetFormat();
  Invalidate();
}

void TMainForm::Carrentfonttext1Click() {
  forms::FontChoice choice;
  choice.Name = FontDialog1.Name;
  choice.Size = FontDialog1.Height < 0 ? (-FontDialog1.Height * 72 + 48) / 96 : 10;
  choice.Color = FontDialog1.Color;
  choice.Bold = FontDialog1.Bold;
  choice.Italic = FontDialog1.Italic;
  choice.Underline = FontDialog1.Underline;
  choice.StrikeOut = FontDialog1.StrikeOut;
  if (!forms::chooseFont(this, choice)) return;
  FontDialog1.Name = choice.Name;
  FontDialog1.Color = choice.Color;
  FontDialog1.Bold = choice.Bold;
  FontDialog1.Italic = choice.Italic;
  FontDialog1.Underline = choice.Underline;
  FontDialog1.StrikeOut = choice.StrikeOut;
  // The size in points as a character height in pixels of the screen.
  FontDialog1.Height = -((choice.Size * 96 + 36) / 72);
  Font = FontDialog1;
}
