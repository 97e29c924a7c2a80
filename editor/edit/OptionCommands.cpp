/*
 * Changes the snap, grid and sheet settings, parking the knot tie in GridSnapSaved when a snap
 * mode takes over. SnapMode is positive while a mode is on, negative while it is suspended and 0
 * when off, and that sign decides how the tie is parked or brought back.
 */
#include "editor/edit/OptionCommands.h"

#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"

bool SelectSnapMode(int mode) {
  // A mode already on has parked the tie; one suspended by Esc gave it back,
  // and it stays in force beside the new mode.
  if (g_ed.SnapMode == 0) {
    g_ed.GridSnapSaved = g_ed.GridSnapMode;
    g_ed.GridSnapMode = 0;
  }
  g_ed.SnapMode = mode;
  return mode == 3 || mode == 4;
}

void SnapModeOff() {
  if (g_ed.SnapMode < 0) {
    g_ed.SnapMode = 0;
    // A suspended mode's tie is already back in force, so the saved one fills in only where none
    // is set.
    if (g_ed.GridSnapMode == 0) g_ed.GridSnapMode = g_ed.GridSnapSaved;
    g_ed.GridSnapSaved = 0;
  } else if (g_ed.SnapMode > 0) {
    g_ed.SnapMode = 0;
    g_ed.GridSnapMode = g_ed.GridSnapSaved;
    g_ed.GridSnapSaved = 0;
  }
}

bool ShowGridAfterDialog() {
  if (g_ed.GridStep == 0.0) {
    g_ed.GridVisible = 0;
    g_ed.GridSnapMode = 0;
    return false;
  }
  g_ed.GridVisible = 1;
  // A tie found in force beside an active snap mode is parked, to return when the mode goes off.
  if ((g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1) && g_ed.SnapMode > 0) {
    g_ed.GridSnapSaved = g_ed.GridSnapMode;
    g_ed.GridSnapMode = 0;
  }
  if (g_doc.PlotDb != nullptr || g_doc.EntityCount != 0) return false;
  ViewDrawingSheet();
  return true;
}

void HideGrid() {
  g_ed.GridVisible = 0;
  g_ed.GridSnapMode = 0;
  g_ed.GridSnapSaved = 0;
  g_ed.GridStep = 0.0;
}

bool SheetFormatApplies() { return g_doc.DocumentKind > 0; }

void ViewDrawingSheet() {
  if (g_doc.DocumentKind <= 0) {
    SheetFormat[0] = 0;
    SheetFormat[1] = 0;
    SheetFormat[2] = 420;
    SheetFormat[3] = 297;
  }
  g_doc.DocumentKind = kDocDrawing;
  ViewTheSheetFormat();
}

void ViewTheSheetFormat() {
  std::int32_t* r = MainViewSettings.rect;
  r[0] = 0;
  r[1] = 0;
  r[2] = SheetFormat[2];
  r[3] = SheetFormat[3];
  RectMmToWorld(&ViewWorldRect, r);
}
