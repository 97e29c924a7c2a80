// Esc loosens the snapping in force and completes a rectangle being dragged;
// every other key is left to the controls.
#include "editor/forms/Setk.h"
#include "editor/interact/CommandTerms.h"
#include "editor/shell/Main.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"

namespace {

// A copy counts only while MirrorState is 0; a move counts whatever MirrorState holds.
bool MoveOrCopyArmed() { return g_ed.MoveArmed == 1 || (g_ed.CopyKind == 1 && g_ed.MirrorState == 0); }

// CursorPoint holds a screen position except in the vertex-pick polylines,
// where the completion leaves world units in it.
void CursorToCursorPoint() {
  if (g_ed.PolylineVertexMode == 1 || g_ed.PolylineVertexMode == 2) return;
  forms::setCursorPos(g_ed.CursorPoint.x, g_ed.CursorPoint.y);
}

// Both snapping branches of GetKey end a drag here. WindowRect takes the rubber rectangle as it
// stands, before the repaint.
void CompleteDraggedRectangle(TMainForm& form) {
  g_ed.RectangleState = 3;
  g_ed.WindowRect = g_ed.RubberRect;
  form.FormPaint();
  ReleaseCursor();
}

} // namespace

void TMainForm::GetKey(int key) {
  if (key != 27) return;

  // With SnapMode above 0 this branch is skipped, so the snap is dropped first; if that restores
  // GridSnapMode to 2, the next Esc comes through here.
  if (g_ed.GridSnapMode == 2 && g_ed.SnapMode <= 0) {
    g_ed.GridSnapMode = -1;
    if (GridOn) {
      GridOn->RadioGroup1->setItemIndex(1);
      g_ed.SavedGridChoice = GridOn->RadioGroup1->ItemIndex();
    } else {
      // Without the grid form the same choice, index 1, is recorded directly.
      g_ed.SavedGridChoice = 1;
    }
    g_ed.SavedGridStep = g_ed.GridStep;
    if (MoveOrCopyArmed()) g_ed.GridSnapMode = 1;
    // Runs after the move or copy test, so with PolylineState 2 the -3 replaces either earlier
    // value.
    if (g_ed.PolylineState == 2) {
      g_ed.GridSnapMode = -3;
      CursorToCursorPoint();
    }
    if (g_ed.RectangleState == 2) CompleteDraggedRectangle(*this);
    RefreshDrawingMenus(*this);
  }

  if (g_ed.SnapMode > 0) {
    // The sign flip ends the snap but keeps its number: 3 becomes -3, unless a case below clears
    // it to 0.
    g_ed.SnapMode = -g_ed.SnapMode;
    g_ed.GridSnapMode = g_ed.GridSnapSaved;
    g_ed.GridSnapSaved = 0;
    if (g_ed.CircleState == 1 || g_ed.ArcState == 1 || g_ed.TextState == 1 || g_ed.EllipseState == 1 ||
        g_ed.EllArcState == 1 || g_ed.PolylineState == 1 || g_ed.RectangleState == 1 ||
        g_ed.RectangleState == 4 || g_ed.TextState == 10)
      g_ed.SnapMode = 0;
    if (MoveOrCopyArmed() && g_ed.GridSnapMode == -1) g_ed.GridSnapMode = 1;
    if (g_ed.EditStep == -1 || g_ed.EditStep == 1) g_ed.SnapMode = 0;
    if (g_ed.PolylineState == 2) {
      g_ed.RubberBandState = 2;
      // Only a restored -1 becomes -4; a 1 just set for a move or copy stays.
      if (g_ed.GridSnapMode == -1) g_ed.GridSnapMode = -4;
      CursorToCursorPoint();
    }
    if (g_ed.EllipseState == 2 || g_ed.EllipseState == 3) g_ed.RubberBandState = 3;
    if (g_ed.RectangleState == 2) CompleteDraggedRectangle(*this);
  }
}
