// The mouse-up handler: the point that ends a step, the completions handed
// to the paint handler, the ends and cancels of the right button and the
// re-arming of the last draw command.
#include <iterator>

#include "editor/document/Dump.h"
#include "editor/interact/CommandTerms.h"
#include "editor/interact/DrawCommands.h"
#include "editor/interact/MouseSteps.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "editor/state/WindowTerms.h"
#include "platform/forms/forms.h"

std::string BlocFileName(const std::string& chosen) {
  const size_t slash = chosen.find_last_of("/\\");
  const size_t dot = chosen.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return chosen + ".b";
  return chosen.substr(0, dot + 1) + "b";
}

namespace {

constexpr int kLeft = 0, kRight = 1;

void SetPoint(IntPoint& p, int x, int y) { p = IntPoint{x, y}; }

// The release point becomes the current and the anchor point.
void MoveTo(int x, int y) {
  SetPoint(g_ed.CurrentPoint, x, y);
  SetPoint(g_ed.AnchorPoint, x, y);
}

// A pick's point: the release point when the mouse moved since the press,
// else the press point; it is the anchor and the base point.
void TakePickPoint(bool moved, int x, int y) {
  g_ed.AnchorPoint = g_ed.CurrentPoint;
  if (moved) MoveTo(x, y);
  g_ed.BasePoint = g_ed.CurrentPoint;
}

// A step that ends here: blank prompt, cursor free, its completion painted.
void EndStep(WindowTerms& form) {
  ShowPrompt(form, kBlankPrompt);
  ReleaseCursor();
  form.PaintNow();
}

template <size_t N>
void EnableNamed(WindowTerms& form, const char* const (&names)[N], bool enabled) {
  form.EnableControls(names, int(std::size(names)), enabled);
}

// The current point becomes the base point and the next vertex; points past
// the buffer are not stored.
void AppendCurrentPoint() {
  g_ed.BasePoint = g_ed.CurrentPoint;
  if (g_ed.PointCount < kPointBufferSize) {
    g_ed.PointBuffer[g_ed.PointCount] = cpoint{double(g_ed.CurrentPoint.x), double(g_ed.CurrentPoint.y)};
    ++g_ed.PointCount;
  }
}

// A click of a connection or contour: the release point counts when the
// mouse moved since the press.
void TakeClickPoint(bool moved, int X, int Y) {
  TakePickPoint(moved, X, Y);
  AppendCurrentPoint();
}

void ClearNegativeSnap() {
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
}

// A shape given up with the right button: a snap borrowed for one point
// given back, the drawing compacted, the cursor freed, the prompt blank.
void EndCancelledShape(WindowTerms& form) {
  ClearNegativeSnap();
  CompactAfterCancel();
  ReleaseCursor();
  form.SetCursorShape(crArrow);
  ShowPrompt(form, kBlankPrompt);
}

// The cursor onto the snapped point: CursorPoint becomes screen coordinates.
void CursorToSnappedPoint(WindowTerms& form) {
  int x = g_ed.CursorPoint.x, y = g_ed.CursorPoint.y;
  form.ClientToScreen(x, y);
  g_ed.CursorPoint = IntPoint{x, y};
  forms::setCursorPos(x, y);
}

constexpr const char* kConnectionEnabled[] = {"Vesksir1", "Delcontact1", "Delconnection1", "PenPrim1",
                                              "Show1",    "N3",          "RenewFcoord1"};
constexpr const char* kConnectionDisabled[] = {"N2", "PreviousG1"};
constexpr const char* kDrawAndEdit[] = {"Draw1", "Edit1"};

} // namespace

int ReleaseMouse(WindowTerms& form, int button, int X, int Y) {
  int cancelled = 0;
  bool windowPainted = false;
  const bool moved = X != g_ed.CurrentPoint.x || Y != g_ed.CurrentPoint.y;
  const bool drawn = X != g_ed.CurrentPoint.x && Y != g_ed.CurrentPoint.y;

  // 1: zoom window
  if (g_ed.ZoomWindowArmed != 0 && g_ed.ZoomWindowStarted != 0) {
    ZoomWorldRect = g_ed.RubberRect;
    if (drawn) {
      g_ed.ZoomOutCount = g_ed.ZoomInCount = 0;
      g_ed.ZoomWindowView = 1;
      form.Repaint();
    }
    g_ed.ZoomWindowArmed = 0;
    ReleaseCursor();
  } else {
    // 2: put down a placed drawing or bloc
    if (g_ed.PlacingState == 2) {
      SetPoint(g_ed.CurrentPoint, X, Y);
      ShowPrompt(form, kBlankPrompt);
      if (g_ed.SaveBlocState == 0) {
        g_ed.PlacingState = 1;
      } else {
        g_ed.PlacingState = 0;
        form.SetCursorShape(crArrow);
        const std::string chosen = form.ChooseBlocFile();
        if (!chosen.empty()) {
          g_doc.PreviousDrawingPath = g_doc.DrawingPath;
          g_doc.DrawingPath = BlocFileName(chosen);
          g_ed.SaveBlocState = 4;
        } else {
          g_ed.SaveBlocState = 0;
          g_ed.EditStep = 0;
        }
        form.Repaint();
      }
      ReleaseCursor();
      if (g_ed.PlacingState == 1) form.Repaint();
    }

    // 3: Save-bloc or selection window
    if (g_ed.SaveBlocState == 2) {
      g_ed.WindowRect = g_ed.RubberRect;
      if (drawn) {
        g_ed.SaveBlocState = 3;
        g_ed.EditStep = 1;
        g_ed.PickFound = g_ed.PickCount = 0;
        if (button == kRight && g_ed.DeleteState == 1) cancelled = 2;
        if (g_ed.DeleteState == 1) g_ed.DeleteState = 2;
        form.PaintNow();
        windowPainted = true;
      }
    }

    // 4: rectangle or text window
    if (g_ed.RectangleState == 2 || g_ed.RectangleState == 5 || g_ed.TextState == 11) {
      g_ed.WindowRect = g_ed.RubberRect;
      if (drawn) {
        if (g_ed.RectangleState == 2) g_ed.RectangleState = 3;
        else if (g_ed.RectangleState == 5) g_ed.RectangleState = 6;
        if (g_ed.TextState == 11) g_ed.TextState = 12;
        if (g_ed.GridSnapMode == 2 || g_ed.SnapMode > 0) CursorToSnappedPoint(form);
        RefreshDrawingMenus(form);
        ShowPrompt(form, kBlankPrompt);
        form.PaintNow();
        ReleaseCursor();
      }
    }

    // 5: edit steps
    if (g_ed.EditStep > 0 && g_ed.SaveBlocState == 0) {
      if (g_ed.EditStep == 1) {
        g_ed.PickCount = 0;
        SetPoint(g_ed.CurrentPoint, X, Y);
        // A window chosen by this release was painted above and asked for
        // the repaint that shows it: one paint of the drawing per release.
        // A deletion's paint asks its question, so it stays.
        if (windowPainted && g_ed.DeleteState == 0) form.Repaint();
        else form.PaintNow();
      } else if (g_ed.EditStep == 2) {
        if (moved) {
          g_ed.BasePoint = g_ed.CurrentPoint;
          MoveTo(X, Y);
          g_ed.EditStep = 3;
          if (g_ed.CopyKind == 1 && g_ed.MirrorState == 0) g_ed.CopyKind = 2;
          if (g_ed.NodeEditKind == 4) g_ed.EditStep = 2;
          if (g_ed.CopyKind == 3 && button == kRight) {
            ClearNegativeSnap();
            EndStep(form);
          }
        } else {
          g_ed.BasePoint = g_ed.AnchorPoint = g_ed.CurrentPoint;
          if (g_ed.CopyKind == 1 && g_ed.MirrorState == 0) g_ed.CopyKind = 2;
          if (g_ed.NodeEditStep != 0 && g_ed.NodeEditKind == 3) g_ed.EditStep = 3;
          if (g_ed.NodeEditKind == 4) g_ed.EditStep = 2;
          if (g_ed.CopyKind == 3 && button == kRight) {
            g_ed.EditStep = 3;
            EndStep(form);
          }
        }
      }
      if (g_ed.EditStep == 3 && g_ed.RotatePending == 0 && g_ed.ScalePending == 0 && g_ed.NodeEditKind == 0 &&
          g_ed.DeleteState == 0) {
        if (g_ed.MirrorState == 0) {
          // The displacement as base minus end; the paint applies it negated.
          g_ed.CurrentPoint = IntPoint{g_ed.BasePoint.x - g_ed.CurrentPoint.x, g_ed.BasePoint.y - g_ed.CurrentPoint.y};
          ShowPrompt(form, kBlankPrompt);
          if (g_ed.CopyKind != 2) ReleaseCursor();
          form.PaintNow();
        } else {
          g_ed.AnchorPoint = g_ed.CurrentPoint;
          EndStep(form);
        }
        EnableNamed(form, kDrawAndEdit, true);
      } else if (g_ed.EditStep == 3 && (g_ed.RotatePending == 1 || g_ed.ScalePending == 1)) {
        EndStep(form);
      }
    }

    // 6, 7: Del contact, Del connection
    for (std::int32_t* state : {&g_ed.DelContactState, &g_ed.DelConnectionState}) {
      if (*state != 1) continue;
      if (button == kLeft) {
        TakePickPoint(moved, X, Y);
        *state = 2;
      } else {
        cancelled = 2;
        *state = 0;
        form.SetCursorShape(crArrow);
        ShowPrompt(form, kBlankPrompt);
      }
      RestoreDrawArea();
      form.PaintNow();
    }

    // 8: node edit
    if (g_ed.NodeEditKind == 2 || g_ed.NodeEditKind == 3 || g_ed.NodeEditKind == 4) {
      cancelled = 0;
      const bool completes = [] { return g_ed.NodeEditStep != 0 && g_ed.EditStep == 3 && g_ed.NodeEditKind == 3; }();
      if (button == kLeft) {
        TakePickPoint(moved, X, Y);
        if (g_ed.NodeEditKind == 2) {
          g_ed.NodeEditStep = 0;
          g_ed.NodeEditKind = 3;
          g_ed.EditStep = 2;
          ConfineToDrawArea();
        }
        if (g_ed.NodeEditStep != 0 && g_ed.EditStep == 3 && g_ed.NodeEditKind == 3) form.Repaint();
      } else {
        if (completes) {
          g_ed.EditStep = 5;
          form.Repaint();
        } else {
          g_ed.EditStep = g_ed.NodeEditStep = g_ed.NodeEditKind = g_ed.NodeEditMode = 0;
          ClearNegativeSnap();
          ReleaseCursor();
        }
        form.SetCursorShape(crArrow);
        ShowPrompt(form, kBlankPrompt);
        cancelled = 1;
      }
      if (g_ed.NodeEditKind != 4) form.PaintNow();
    }

    // 9: Delete
    if (g_ed.DeleteState == 1) {
      if (button == kLeft) {
        TakePickPoint(moved, X, Y);
        g_ed.DeleteState = 2;
        g_ed.PickFound = 0;
        g_ed.EditStep = 0;
        ShowPrompt(form, kBlankPrompt);
      } else {
        g_ed.DeleteState = 0;
        form.SetCursorShape(crArrow);
        RestoreDrawArea();
        ShowPrompt(form, kBlankPrompt);
      }
      form.PaintNow();
    }

    // 10: connection
    if (g_ed.ConnectionState == 1 || g_ed.ConnectionState == 2) {
      cancelled = 0;
      if (button == kLeft) {
        TakeClickPoint(moved, X, Y);
        g_ed.ContactClickPending = 1;
        g_ed.ConnectionState = 2;
        if (g_ed.PointCount == 1) g_ed.FirstContactPoint = g_ed.CursorPoint = g_ed.CurrentPoint;
        form.PaintNow();
      } else {
        g_ed.ConnectionState = 3;
        g_ed.ConnectionLastObject = static_cast<std::uint16_t>(g_doc.EntityCount & 0xFFFF);
        g_ed.BasePoint = g_ed.CurrentPoint;
        if (g_ed.PointCount > 0) --g_ed.PointCount;
        if (g_ed.PointCount > 0) {
          EnableNamed(form, kConnectionEnabled, true);
          EnableNamed(form, kConnectionDisabled, false);
        }
        ShowPrompt(form, kBlankPrompt);
        CompactAfterCancel();
        form.PaintNow();
        cancelled = 1;
        ReleaseCursor();
      }
    }

    // 11: polyline
    if (g_ed.PolylineState == 1 || g_ed.PolylineState == 2 || g_ed.PolylineState == 4 || g_ed.PolylineState == 5) {
      cancelled = 0;
      if (button == kLeft) {
        SetPoint(g_ed.CurrentPoint, X, Y);
        if (g_ed.PointCount == 0) {
          g_ed.AnchorPoint = g_ed.FirstContactPoint = g_ed.CursorPoint = g_ed.CurrentPoint;
          if (g_ed.PolylineVertexMode == 0 &&
              (g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1 || g_ed.SnapMode > 0))
            g_ed.RubberBandState = 1;
        }
        AppendCurrentPoint();
        if (g_ed.PolylineState == 1) g_ed.PolylineState = 2;
        else if (g_ed.PolylineState == 4) g_ed.PolylineState = 5;
        if (g_ed.GridSnapMode == -4) {
          g_ed.SuspendFromPoint = g_ed.PointCount - 1;
          g_ed.GridSnapMode = -5;
        }
        if (g_ed.SnapMode < 0 && g_ed.RubberBandState == 3) {
          g_ed.SuspendFromPoint = g_ed.PointCount - 1;
          g_ed.RubberBandState = 0;
        }
        if (g_ed.PolylineVertexMode >= 1) {
          g_ed.PolylineVertexMode += 3;
          form.PaintNow();
          g_ed.BasePoint = g_ed.CurrentPoint;
        }
        g_ed.AnchorPoint = g_ed.CurrentPoint;
      }
      if (button == kRight || g_ed.PointCount >= kPointBufferSize) {
        g_ed.PolylineState = (g_ed.PolylineState == 1 || g_ed.PolylineState == 2) ? 3 : 6;
        g_ed.BasePoint = g_ed.CurrentPoint;
        if (g_ed.PointCount > 0) --g_ed.PointCount;
        if (g_ed.GridSnapMode == -2) g_ed.GridSnapMode = -1;
        else if (g_ed.GridSnapMode == -5) g_ed.GridSnapMode = -3;
        if (g_ed.PointCount == 0) {
          g_ed.SuspendFromPoint = 0;
          ClearNegativeSnap();
        }
        if (g_ed.RubberBandState == 3) {
          g_ed.RubberBandState = 0;
          g_ed.SuspendFromPoint = g_ed.PointCount + 1;
        }
        ReleaseCursor();
        if (g_ed.PointCount > 0) RefreshDrawingMenus(form);
        ShowPrompt(form, kBlankPrompt);
        form.PaintNow();
        cancelled = 1;
        g_ed.RubberBandState = 0;
      }
    }

    // 12: circle
    if (g_ed.CircleState == 2) {
      cancelled = 0;
      if (button == kLeft) {
        if (moved) {
          g_ed.ArcCircle = g_ed.CirclePreview;
          RefreshDrawingMenus(form);
          ShowPrompt(form, kBlankPrompt);
          g_ed.CircleState = 3;
          g_ed.RubberBandState = 0;
          ReleaseCursor();
          form.PaintNow();
        }
      } else {
        g_ed.RubberBandState = 0;
        g_ed.CircleState = 0;
        EndCancelledShape(form);
        form.Repaint();
        cancelled = 1;
      }
    }

    // 13: arc
    if (g_ed.ArcState == 2 || g_ed.ArcState == 3) {
      cancelled = 0;
      if (button == kLeft) {
        if (moved) {
          if (g_ed.ArcState == 2) {
            g_ed.ArcCircle = g_ed.CirclePreview;
            MoveTo(X, Y);
            g_ed.RubberBandState = 1;
          } else {
            g_ed.NewArc = g_ed.ArcPreview;
          }
          RefreshDrawingMenus(form);
          if (g_ed.ArcState == 3) {
            g_ed.ArcState = 5;
            ReleaseCursor();
          } else {
            g_ed.ArcState = 3;
          }
        }
      } else {
        g_ed.ArcState = 0;
        g_ed.RubberBandState = 0;
        EndCancelledShape(form);
        form.Repaint();
        cancelled = 1;
      }
      if (g_ed.ArcState != 3) form.PaintNow();
    }

    // 14: ellipse and elliptic arc
    if (g_ed.EllipseState == 2 || g_ed.EllipseState == 3 || g_ed.EllArcState == 3) {
      cancelled = 0;
      if (button == kLeft) {
        if (moved) {
          if (g_ed.EllipseState == 2) {
            g_ed.EllipsePreview = g_ed.EllipseR1;
            MoveTo(X, Y);
            g_ed.RubberBandState = 1;
            if (g_ed.GridSnapMode == 2) CursorToSnappedPoint(form);
            if (g_ed.SnapMode > 0) CursorToSnappedPoint(form);
          }
          if (g_ed.EllArcState == 3) g_ed.NewEllArc = g_ed.EllArcPreview;
          RefreshDrawingMenus(form);
          if (g_ed.EllipseState == 3) {
            g_ed.EllipseState = 5;
            if (g_ed.EllArcState == 0) ReleaseCursor();
          } else if (g_ed.EllipseState == 2) {
            g_ed.EllipseState = 3;
          }
          if (g_ed.EllArcState == 1 && g_ed.EllipseState == 5) g_ed.EllArcState = 2;
          else if (g_ed.EllArcState == 3) {
            g_ed.EllArcState = 4;
            ReleaseCursor();
          }
        }
      } else {
        g_ed.EllipseState = g_ed.EllArcState = 0;
        EndCancelledShape(form);
        cancelled = 1;
      }
      if (g_ed.EllipseState != 3 && g_ed.EllArcState != 2) form.PaintNow();
    }

    // 15: text base point released
    if (g_ed.TextState == 2) {
      RefreshDrawingMenus(form);
      g_ed.RubberBandState = 0;
      g_ed.TextState = 3;
      ReleaseCursor();
      ShowPrompt(form, kBlankPrompt);
      form.Repaint();
      form.PaintNow();
    }

    // 16: contours
    if (g_ed.ContourState != 0) {
      if (button == kLeft) {
        TakeClickPoint(moved, X, Y);
        g_ed.ContactClickPending = 1;
        switch (g_ed.ContourState) {
        case -1: g_ed.ContourState = -3; break;
        case 1: g_ed.ContourState = 2; break;
        case -10: g_ed.ContourState = -30; break;
        case 10: g_ed.ContourState = 20; break;
        default: break;
        }
        if (g_ed.PointCount == 1) g_ed.FirstContactPoint = g_ed.CursorPoint = g_ed.CurrentPoint;
      } else {
        ReleaseCursor();
        g_ed.ContourState = 3;
        g_ed.BasePoint = g_ed.CurrentPoint;
        g_ed.ContourCount = 0;
        if (g_ed.PointCount == 0) {
          ClearNegativeSnap();
        } else {
          --g_ed.PointCount;
          RefreshDrawingMenus(form);
        }
      }
      ShowPrompt(form, kBlankPrompt);
      form.PaintNow();
    }
  }

  // 17: re-arm
  if (button != kRight) return cancelled;
  EnableNamed(form, kDrawAndEdit, true);
  RearmDrawShape(form, cancelled == 0);
  return cancelled;
}
