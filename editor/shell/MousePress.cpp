// The mouse handlers of the window. Down: the point that starts a step, the
// right-button cancels and the re-arming of the last edit, rectangle or text
// command. Up: the steps in interact/, then the re-arming of the window's own
// placing, preview, connection and component commands.
#include <QPainter>

#include "editor/interact/CommandTerms.h"
#include "editor/interact/MouseSteps.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"

namespace {

// Commands advance by state numbers kept in g_ed, and a press moves the waiting command one number
// on. MousDn stores the pressed point in CurrentPoint, often in AnchorPoint too, then raises the
// state so that the release knows which step it is ending. A right press either cancels the step
// it finds or, when nothing was cancelled, starts the last command again through its menu handler.
// MousUp passes the release to ReleaseMouse and uses the returned cancel flag to decide whether
// some commands may start again.
constexpr int kLeft = 0, kRight = 1;

void SetPoint(IntPoint& p, int x, int y) { p = IntPoint{x, y}; }

// A plus in the first pen's colour where a free centre was pressed.
void DrawCentreMarker(TMainForm& form, int x, int y) {
  float rgb[3];
  GetPenColor(rgb, 0, &MainViewSettings);
  QPainter p(&form.BackBuffer());
  p.setPen(QColor::fromRgbF(rgb[0], rgb[1], rgb[2]));
  p.drawLine(x - 5, y, x + 5, y);
  p.drawLine(x, y - 5, x, y + 5);
  // The painter has to finish with the back buffer before the buffer is shown.
  p.end();
  form.ShowBuffer();
}

// Picks the RubberBandState for a new shape: tied when the grid or a positive SnapMode governs the
// point, otherwise free. With GridSnapMode 0, TiedRubber(2, 1) gives 1 when SnapMode is 0 and 2
// when SnapMode is 3.
int TiedRubber(int tied, int free) {
  int r = (g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1) ? tied : free;
  if (g_ed.SnapMode > 0) r = tied;
  return r;
}

// Drops a negative SnapMode on a cancel; a positive one stays in force for the next command.
void ClearNegativeSnap() {
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
}

} // namespace

// The sections run in order and read states that earlier ones may just have changed, so moving one
// changes what a single press does. Any nonzero value of cancelled stops the re-arming at the end.
void TMainForm::MousDn(int button, int X, int Y) {
  int cancelled = 0;

  // 1: zoom window
  bool skipToPlacing = false;
  // A zoom window can be drawn in the middle of another command, so the steps of that command are
  // skipped and its states stay as they were.
  if (g_ed.ZoomWindowArmed != 0) {
    g_ed.ZoomWindowStarted = 1;
    SetPoint(g_ed.CurrentPoint, X, Y);
    SetPoint(g_ed.AnchorPoint, X, Y);
    skipToPlacing = true;
  }

  if (!skipToPlacing) {
    // 2: first corner of a window
    if (g_ed.SaveBlocState == 1 || g_ed.RectangleState == 1 || g_ed.RectangleState == 4 || g_ed.TextState == 10) {
      // The flag is worked out before anything could lose the deletion: DeleteState is not reset
      // here, and a value of 1 is taken back to 0 by the delete step of the release.
      if (g_ed.SaveBlocState == 1 && button == kRight) {
        ShowPrompt(*this, kBlankPrompt);
        g_ed.WindowPickActive = g_ed.SaveBlocState = g_ed.EditStep = g_ed.PickCount = 0;
        ClearNegativeSnap();
        g_ed.RotatePending = g_ed.ScalePending = g_ed.PenChangeState = 0;
        g_ed.RotateAngle = 0;
        g_ed.ScaleFactor = 1.0;
        cancelled = g_ed.DeleteState != 0 ? 2 : 1;
        g_ed.MirrorState = g_ed.CopyKind = 0;
        ShowPrompt(*this, kBlankPrompt);
        RestoreDrawArea();
      }
      SetPoint(g_ed.CurrentPoint, X, Y);
      SetPoint(g_ed.AnchorPoint, X, Y);
      // After a right-button cancel SaveBlocState is already 0, so it does not advance and no
      // window is started.
      if (g_ed.SaveBlocState == 1) g_ed.SaveBlocState = 2;
      const bool tied = g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1 || g_ed.SnapMode > 0;
      if (g_ed.RectangleState == 1 || g_ed.RectangleState == 4) {
        if (tied) g_ed.RubberBandState = 1;
        // Two parallel runs of states share this code: 1, 2, 3 for one kind of rectangle and 4, 5,
        // 6 for the other. The release makes the last move of each.
        g_ed.RectangleState = g_ed.RectangleState == 1 ? 2 : 5;
      }
      if (g_ed.TextState == 10 && tied) g_ed.RubberBandState = 1;
      // The rectangle state was advanced just above, so a right press that found 1 or 4 is caught
      // here as 2 or 5 and set back to 0.
      if (g_ed.TextState == 10 || g_ed.RectangleState == 2 || g_ed.RectangleState == 5) {
        if (button == kRight) {
          CompactAfterCancel();
          ReleaseCursor();
          ShowPrompt(*this, kBlankPrompt);
          SetCursorShape(crArrow);
          if (g_ed.TextState == 10) {
            g_ed.TextState = 0;
            cancelled = 1;
            g_ed.RubberBandState = 0;
          }
          if (g_ed.RectangleState == 2 || g_ed.RectangleState == 5) {
            g_ed.RectangleState = 0;
            cancelled = 1;
            g_ed.RubberBandState = 0;
          }
          if (g_ed.SnapMode < 0) {
            g_ed.RectangleState = 0;
            g_ed.SnapMode = 0;
            cancelled = 1;
            g_ed.RubberBandState = 0;
          }
        } else if (g_ed.TextState == 10) {
          g_ed.TextState = 11;
        }
      }
    }

    // 3: edit steps
    if (g_ed.EditStep != 0 &&
        (g_ed.WindowPickActive == 1 || (g_ed.SaveBlocState == 0 && g_ed.WindowPickActive == 0))) {
      SetPoint(g_ed.CurrentPoint, X, Y);
      // A fresh command waits at -1, since 0 means that no edit is running. Going through 0 lets
      // the increment below land on 1, the picking step.
      if (g_ed.EditStep == -1) g_ed.EditStep = 0;
      if (g_ed.NodeEditKind != 0) {
        if (g_ed.EditStep < 2) {
          // Node editing stops counting at 2 and leaves later moves to the release. The jump to 5
          // uses the same number the release sets when a right click finishes an edit.
          if (g_ed.EditStep == 1 && g_ed.NodeEditStep == 0 && g_ed.NodeEditKind == 3) g_ed.EditStep = 5;
          else ++g_ed.EditStep;
        }
      } else {
        ++g_ed.EditStep;
      }
      // Step 1 has picked nothing yet, so a right press can drop the whole edit by clearing the
      // states of the edit commands together.
      if (g_ed.EditStep == 1 && button == kRight) {
        ShowPrompt(*this, kBlankPrompt);
        g_ed.WindowPickActive = g_ed.SaveBlocState = g_ed.EditStep = g_ed.PickCount = 0;
        g_ed.RotatePending = g_ed.ScalePending = g_ed.PenChangeState = 0;
        g_ed.RotateAngle = 0;
        g_ed.MirrorState = g_ed.NodeEditKind = g_ed.NodeEditMode = 0;
        g_ed.ScaleFactor = 1.0;
        g_ed.DeleteState = g_ed.CopyKind = 0;
        cancelled = 1;
        g_ed.RubberBandState = 0;
        ClearNegativeSnap();
        RestoreDrawArea();
        SetCursorShape(crArrow);
        ShowPrompt(*this, kBlankPrompt);
      }
      // These commands take no displacement, so step 2 is passed over and the release finds 3 at
      // once.
      if (g_ed.EditStep == 2 && (g_ed.RotatePending == 1 || g_ed.ScalePending == 1 || g_ed.DeleteState == 1))
        g_ed.EditStep = 3;
      if (g_ed.EditStep == 2 && g_ed.RotatePending == 0 && g_ed.ScalePending == 0 && g_ed.MirrorState == 0 &&
          g_ed.NodeEditKind == 0 && g_ed.DeleteState == 0) {
        // CopyKind 2 means copies are being placed one after another; a right press turns it into
        // 3, which asks for no further displacement and lets the release end the series.
        if (button == kRight && g_ed.CopyKind == 2) g_ed.CopyKind = 3;
        if (g_ed.CopyKind != 3) {
          if (g_ed.GridSnapMode == 2 || g_ed.SnapMode > 0) g_ed.RubberBandState = 1;
          ShowPrompt(*this, "Displacement");
        }
      }
      if (g_ed.EditStep == 2 && g_ed.MirrorState != 0) {
        if (g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1 || g_ed.SnapMode > 0) g_ed.RubberBandState = 1;
        ShowPrompt(*this, "Second point of reflection axis");
      }
    }

    // 4: points taken with the left button only
    if (button == kLeft) {
      if (g_ed.ConnectionState == 1 || g_ed.ConnectionState == 2 || g_ed.DelContactState == 1 ||
          g_ed.DelConnectionState == 1 || g_ed.DeleteState == 1)
        SetPoint(g_ed.CurrentPoint, X, Y);
      if (g_ed.ContourState != 0 && g_ed.ContourState != 3) SetPoint(g_ed.CurrentPoint, X, Y);
      if (g_ed.NodeEditKind == 1) {
        SetPoint(g_ed.CurrentPoint, X, Y);
        SetPoint(g_ed.AnchorPoint, X, Y);
        // Kind 2 tells the release that a node was pressed; there it becomes 3 and the edit waits
        // for the new position.
        g_ed.NodeEditKind = 2;
      }
      if (g_ed.NodeEditKind == 4) {
        SetPoint(g_ed.CurrentPoint, X, Y);
        SetPoint(g_ed.AnchorPoint, X, Y);
      }
    }

    // 5: first points of the curved primitives
    if (g_ed.CircleState == 1) {
      SetPoint(g_ed.CurrentPoint, X, Y);
      SetPoint(g_ed.AnchorPoint, X, Y);
      if (g_ed.GridSnapMode == 0 && g_ed.SnapMode == 0) DrawCentreMarker(*this, X, Y);
      // The state advances for either button. A right press therefore reaches 2 as well, and the
      // release cancels the circle from there; arcs and ellipses work the same way.
      g_ed.CircleState = 2;
      g_ed.RubberBandState = TiedRubber(1, 0);
    }
    if (g_ed.ArcState == 1) {
      SetPoint(g_ed.CurrentPoint, X, Y);
      SetPoint(g_ed.AnchorPoint, X, Y);
      if (g_ed.GridSnapMode == 0 && g_ed.SnapMode == 0) DrawCentreMarker(*this, X, Y);
      g_ed.ArcState = 2;
      g_ed.RubberBandState = TiedRubber(2, 1);
    }
    if (g_ed.EllipseState == 1) {
      SetPoint(g_ed.CurrentPoint, X, Y);
      SetPoint(g_ed.AnchorPoint, X, Y);
      if (g_ed.GridSnapMode == 0 && g_ed.SnapMode == 0) DrawCentreMarker(*this, X, Y);
      g_ed.EllipseState = 2;
      g_ed.RubberBandState = TiedRubber(2, 1);
    }
    if (g_ed.EllArcState == 2) {
      SetPoint(g_ed.CurrentPoint, X, Y);
      SetPoint(g_ed.AnchorPoint, X, Y);
      // The ellipse itself is finished by now. Clearing its state keeps the release from taking
      // this point as another axis, while EllArcState 3 marks the arc being drawn.
      g_ed.EllipseState = 0;
      g_ed.EllArcState = 3;
      g_ed.RubberBandState = 1;
    }

    // 6: text base point
    if (g_ed.TextState == 1) {
      if (button == kLeft) {
        SetPoint(g_ed.CurrentPoint, X, Y);
        SetPoint(g_ed.AnchorPoint, X, Y);
        g_ed.TextState = 2;
      } else if (button == kRight) {
        ClearNegativeSnap();
        CompactAfterCancel();
        ShowPrompt(*this, kBlankPrompt);
        SetCursorShape(crArrow);
        g_ed.RubberBandState = 0;
        g_ed.TextState = 0;
        cancelled = 1;
      }
    }
  }

  // 7: placing
  if (g_ed.PlacingState == 2) SetPoint(g_ed.CurrentPoint, X, Y);

  // 8: re-arm
  if (button != kRight || g_ed.SaveBlocState != 0) return;
  // A pending deletion counts as cancelled, so the right click that ends it does not also start a
  // command.
  if (g_ed.DeleteState != 0 || g_ed.DelContactState == 1 || g_ed.DelConnectionState == 1) cancelled = 2;
  if (cancelled != 0) return;
  constexpr const char* kShow = "Show a primitive";
  constexpr const char* kBase = "Indicate the base point";
  // Each case first checks that its own state is 0, so a command still under way is not started a
  // second time.
  switch (g_ed.CommandCode) {
  case kCmdMove: if (g_ed.EditStep == 0) { ShowPrompt(*this, kShow); Move1Click(); } break;
  case kCmdPenPrimitive: if (g_ed.PenChangeState == 0) PenPrim1Click(); break;
  case kCmdRotate: if (g_ed.RotatePending == 0) Rotate1Click(); break;
  case kCmdRectangle: if (g_ed.RectangleState == 0) { ShowPrompt(*this, kBase); Square1Click(); } break;
  case kCmdTextout: if (g_ed.TextState == 0) Textout1Click(); break;
  case kCmdTextrect: if (g_ed.TextState == 0) Textrect1Click(); break;
  case kCmdScale: if (g_ed.ScalePending == 0) Scale1Click(); break;
  case kCmdMirror: if (g_ed.MirrorState == 0) { ShowPrompt(*this, kShow); Mirror1Click(); } break;
  case kCmdOtrezokPolyline: if (g_ed.NodeEditKind == 0) { ShowPrompt(*this, kShow); Otrezokpolyline1Click(); } break;
  case kCmdMoveUzel: if (g_ed.NodeEditMode == 0) { ShowPrompt(*this, kShow); Moveuzel1Click(); } break;
  case kCmdTextdraft: if (g_ed.TextState == 0) Textdraft1Click(); break;
  case kCmdCopyPr: if (g_ed.CopyKind == 0) { ShowPrompt(*this, kShow); Copypr1Click(); } break;
  case kCmdCopyMirror:
    if (g_ed.CopyKind == 0 && g_ed.MirrorState == 0) { ShowPrompt(*this, kShow); Copymirror1Click(); }
    break;
  case kCmdRectFilled: if (g_ed.RectangleState == 0) { ShowPrompt(*this, kBase); Rectfilled1Click(); } break;
  default: break;
  }
}

void TMainForm::MousUp(int button, int X, int Y) {
  const int cancelled = ReleaseMouse(*this, button, X, Y);
  if (button != kRight) return;
  const bool idle = cancelled == 0;
  switch (g_ed.CommandCode) {
  case kCmdAdd: add1Click(); break;
  case kCmdPreview: Preview1Click(); break;
  case kCmdConnection:
    // A connection starts again only when none is active or saved and the release cancelled
    // nothing; otherwise the click that ends one connection would begin the next.
    if (g_ed.ConnectionState == 0 && g_ed.ConnectionStateSaved == 0 && idle) {
      ShowPrompt(*this, "Point a contact");
      Creating1Click();
    }
    break;
  case kCmdCopyBloc: if (g_ed.PlacingState == 0 && idle) Copybloc1Click(); break;
  case kCmdSelectComponent: Selectacomponent1Click(); break;
  default: break;
  }
}
