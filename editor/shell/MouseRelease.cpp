// The mouse-up handler: the point that ends a step, the completions handed
// to the paint handler, the ends and cancels of the right button and the
// re-arming of the last draw or placing command.
#include "editor/document/Dump.h"
#include "editor/interact/CommandTerms.h"
#include "editor/interact/MouseSteps.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Controls.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"

// Ends the steps that a press began: the release point completes a window, a displacement or a
// shape, and the state number in g_ed moves to a value that FormPaint or a later repaint acts on.
// Most steps accept either a drag or separate clicks, told apart by comparing the release point
// with CurrentPoint. The sections of MousUp run in sequence on shared states, so one release may
// pass through several of them. A right release finishes or cancels the step, then may start the
// last command again if nothing was cancelled. BlocFileName gives a chosen save name the extension
// b.
std::string BlocFileName(const std::string& chosen) {
  const size_t slash = chosen.find_last_of("/\\");
  const size_t dot = chosen.find_last_of('.');
  // A dot before the last slash belongs to a folder, not to an extension. So "plan.v2/sheet"
  // becomes "plan.v2/sheet.b", while "sheet.dat" becomes "sheet.b".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return chosen + ".b";
  return chosen.substr(0, dot + 1) + "b";
}

namespace {

constexpr int kLeft = 0, kRight = 1;

void SetPoint(IntPoint& p, int x, int y) { p = IntPoint{x, y}; }

// The current point becomes the base point and the next vertex; points past
// the buffer are not stored.
void AppendCurrentPoint() {
  g_ed.BasePoint = g_ed.CurrentPoint;
  // With the buffer full the base point still moves, but PointCount stays at kPointBufferSize, the
  // value at which the polyline step closes the line by itself.
  if (g_ed.PointCount < kPointBufferSize) {
    g_ed.PointBuffer[g_ed.PointCount] = cpoint{double(g_ed.CurrentPoint.x), double(g_ed.CurrentPoint.y)};
    ++g_ed.PointCount;
  }
}

// A click of a connection or contour: the release point counts when the
// mouse moved since the press.
void TakeClickPoint(bool moved, int X, int Y) {
  // AnchorPoint and CurrentPoint end up equal in both cases; without movement the press point
  // serves for both.
  g_ed.AnchorPoint = g_ed.CurrentPoint;
  if (moved) {
    SetPoint(g_ed.CurrentPoint, X, Y);
    SetPoint(g_ed.AnchorPoint, X, Y);
  }
  AppendCurrentPoint();
}

void ClearNegativeSnap() {
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
}

// A shape given up with the right button: a snap borrowed for one point
// given back, the drawing compacted, the cursor freed, the prompt blank.
void EndCancelledShape(TMainForm& form) {
  ClearNegativeSnap();
  CompactAfterCancel();
  ReleaseCursor();
  form.SetCursorShape(crArrow);
  ShowPrompt(form, kBlankPrompt);
}

// The cursor onto the snapped point: CursorPoint becomes screen coordinates.
void CursorToSnappedPoint(TMainForm& form) {
  const QPoint s = form.ClientToScreen(QPoint(g_ed.CursorPoint.x, g_ed.CursorPoint.y));
  g_ed.CursorPoint = IntPoint{s.x(), s.y()};
  forms::setCursorPos(s.x(), s.y());
}

// Controls switched on once a connection ends with at least two points; those in the second list
// are switched off at the same moment.
constexpr const char* kConnectionEnabled[] = {"Vesksir1", "Delcontact1", "Delconnection1", "PenPrim1",
                                              "Show1",    "N3",          "RenewFcoord1"};
constexpr const char* kConnectionDisabled[] = {"N2", "PreviousG1"};

} // namespace

void TMainForm::MousUp(int button, int X, int Y) {
  int cancelled = 0;
  bool windowPainted = false;
  // Both flags are taken before any section overwrites CurrentPoint. Pressing at (100, 100) and
  // releasing at (140, 100) gives moved but not drawn, because a window needs both width and
  // height.
  const bool moved = X != g_ed.CurrentPoint.x || Y != g_ed.CurrentPoint.y;
  const bool drawn = X != g_ed.CurrentPoint.x && Y != g_ed.CurrentPoint.y;

  // 1: zoom window
  if (g_ed.ZoomWindowArmed != 0 && g_ed.ZoomWindowStarted != 0) {
    // A window without area changes no view, yet the zoom is disarmed and the cursor released
    // either way, so a plain click gives the zoom up.
    ZoomWorldRect = g_ed.RubberRect;
    if (drawn) {
      g_ed.ZoomOutCount = g_ed.ZoomInCount = 0;
      g_ed.ZoomWindowView = 1;
      Invalidate();
    }
    g_ed.ZoomWindowArmed = 0;
    ReleaseCursor();
  } else {
    // 2: put down a placed drawing or bloc
    if (g_ed.PlacingState == 2) {
      SetPoint(g_ed.CurrentPoint, X, Y);
      ShowPrompt(*this, kBlankPrompt);
      if (g_ed.SaveBlocState == 0) {
        // An ordinary placing goes on to state 1 and is repainted below. When a bloc is being
        // saved, the same click instead leads to the file dialog.
        g_ed.PlacingState = 1;
      } else {
        g_ed.PlacingState = 0;
        SetCursorShape(crArrow);
        // The dialog is shared with other commands, so its filter and extension are kept here and
        // put back after it closes, whichever way it was closed.
        const std::string filter = SaveDialog1.Filter, ext = SaveDialog1.DefaultExt;
        SaveDialog1.Filter = "Pelmora file(*.b)|*.b";
        SaveDialog1.DefaultExt = "b";
        if (SaveDialog1.Execute()) {
          // The drawing's own path is set aside before the bloc's name takes its place; in the
          // other order it would be lost.
          g_doc.PreviousDrawingPath = g_doc.DrawingPath;
          g_doc.DrawingPath = BlocFileName(SaveDialog1.FileName);
          g_ed.SaveBlocState = 4;
        } else {
          // Giving up the dialog ends the bloc command and its edit step together, so the edit
          // section below does not take this release for a pick.
          g_ed.SaveBlocState = 0;
          g_ed.EditStep = 0;
        }
        SaveDialog1.Filter = filter;
        SaveDialog1.DefaultExt = ext;
        Invalidate();
      }
      ReleaseCursor();
      if (g_ed.PlacingState == 1) Invalidate();
    }

    // 3: Save-bloc or selection window
    if (g_ed.SaveBlocState == 2) {
      g_ed.WindowRect = g_ed.RubberRect;
      // A window without area leaves SaveBlocState at 2, and nothing is picked.
      if (drawn) {
        g_ed.SaveBlocState = 3;
        g_ed.EditStep = 1;
        g_ed.PickFound = g_ed.PickCount = 0;
        // This test must come before the next line, which moves DeleteState from 1 to 2.
        if (button == kRight && g_ed.DeleteState == 1) cancelled = 2;
        if (g_ed.DeleteState == 1) g_ed.DeleteState = 2;
        FormPaint();
        windowPainted = true;
      }
    }

    // 4: rectangle or text window
    if (g_ed.RectangleState == 2 || g_ed.RectangleState == 5 || g_ed.TextState == 11) {
      g_ed.WindowRect = g_ed.RubberRect;
      if (drawn) {
        // The else matters: each run of states moves by one, 2 to 3 or 5 to 6, and the final
        // number tells the two kinds of rectangle apart when painting.
        if (g_ed.RectangleState == 2) g_ed.RectangleState = 3;
        else if (g_ed.RectangleState == 5) g_ed.RectangleState = 6;
        if (g_ed.TextState == 11) g_ed.TextState = 12;
        if (g_ed.GridSnapMode == 2 || g_ed.SnapMode > 0) CursorToSnappedPoint(*this);
        RefreshDrawingMenus(*this);
        ShowPrompt(*this, kBlankPrompt);
        FormPaint();
        ReleaseCursor();
      }
    }

    // 5: edit steps
    if (g_ed.EditStep > 0 && g_ed.SaveBlocState == 0) {
      if (g_ed.EditStep == 1) {
        // Picking starts from an empty count at the release point, and the paint that follows does
        // the search.
        g_ed.PickCount = 0;
        SetPoint(g_ed.CurrentPoint, X, Y);
        // A window chosen by this release was painted above and asked for
        // the repaint that shows it: one paint of the drawing per release.
        // A deletion's paint asks its question, so it stays.
        if (windowPainted && g_ed.DeleteState == 0) Invalidate();
        else FormPaint();
      } else if (g_ed.EditStep == 2) {
        // A drag gives both ends of the displacement at once: the press becomes the base, the
        // release the end, and the step goes to 3. A plain click keeps step 2 and stores only the
        // base; the next press raises the step to 3 and supplies the end.
        if (moved) {
          g_ed.BasePoint = g_ed.CurrentPoint;
          SetPoint(g_ed.CurrentPoint, X, Y);
          SetPoint(g_ed.AnchorPoint, X, Y);
          g_ed.EditStep = 3;
          // The first base point of a copy turns kind 1 into 2, which keeps the cursor confined
          // below so that more copies can follow. A mirrored copy stays at 1 and is made once.
          if (g_ed.CopyKind == 1 && g_ed.MirrorState == 0) g_ed.CopyKind = 2;
          // Kind 4 stays at step 2, so its moves never reach the displacement code below.
          if (g_ed.NodeEditKind == 4) g_ed.EditStep = 2;
          if (g_ed.CopyKind == 3 && button == kRight) {
            ClearNegativeSnap();
            ShowPrompt(*this, kBlankPrompt);
            ReleaseCursor();
            FormPaint();
          }
        } else {
          g_ed.BasePoint = g_ed.AnchorPoint = g_ed.CurrentPoint;
          if (g_ed.CopyKind == 1 && g_ed.MirrorState == 0) g_ed.CopyKind = 2;
          if (g_ed.NodeEditStep != 0 && g_ed.NodeEditKind == 3) g_ed.EditStep = 3;
          if (g_ed.NodeEditKind == 4) g_ed.EditStep = 2;
          if (g_ed.CopyKind == 3 && button == kRight) {
            g_ed.EditStep = 3;
            ShowPrompt(*this, kBlankPrompt);
            ReleaseCursor();
            FormPaint();
          }
        }
      }
      if (g_ed.EditStep == 3 && g_ed.RotatePending == 0 && g_ed.ScalePending == 0 && g_ed.NodeEditKind == 0 &&
          g_ed.DeleteState == 0) {
        if (g_ed.MirrorState == 0) {
          // The displacement as base minus end; the paint applies it negated.
          g_ed.CurrentPoint = IntPoint{g_ed.BasePoint.x - g_ed.CurrentPoint.x, g_ed.BasePoint.y - g_ed.CurrentPoint.y};
          ShowPrompt(*this, kBlankPrompt);
          if (g_ed.CopyKind != 2) ReleaseCursor();
          FormPaint();
        } else {
          // For a mirror the two points are the ends of the axis, so they are kept as positions
          // and not subtracted.
          g_ed.AnchorPoint = g_ed.CurrentPoint;
          ShowPrompt(*this, kBlankPrompt);
          ReleaseCursor();
          FormPaint();
        }
        SetControlsEnabled(*this, {"Draw1", "Edit1"}, true);
      } else if (g_ed.EditStep == 3 && (g_ed.RotatePending == 1 || g_ed.ScalePending == 1)) {
        ShowPrompt(*this, kBlankPrompt);
        ReleaseCursor();
        FormPaint();
      }
    }

    // 6, 7: Del contact, Del connection
    for (std::int32_t* state : {&g_ed.DelContactState, &g_ed.DelConnectionState}) {
      // The two deletions differ only in their state variable, so the loop runs the same code
      // through a pointer to each.
      if (*state != 1) continue;
      if (button == kLeft) {
        g_ed.AnchorPoint = g_ed.CurrentPoint;
        if (moved) {
          SetPoint(g_ed.CurrentPoint, X, Y);
          SetPoint(g_ed.AnchorPoint, X, Y);
        }
        g_ed.BasePoint = g_ed.CurrentPoint;
        *state = 2;
      } else {
        cancelled = 2;
        *state = 0;
        SetCursorShape(crArrow);
        ShowPrompt(*this, kBlankPrompt);
      }
      // The cursor gets the drawing area back whether the point was taken or the command was
      // cancelled, and the paint then acts on the new state.
      RestoreDrawArea();
      FormPaint();
    }

    // 8: node edit
    if (g_ed.NodeEditKind == 2 || g_ed.NodeEditKind == 3 || g_ed.NodeEditKind == 4) {
      cancelled = 0;
      // Taken before the branches below change these states. It is true when a node is held and
      // its new position has been given, which makes a right click finish the edit instead of
      // dropping it.
      const bool completes = [] { return g_ed.NodeEditStep != 0 && g_ed.EditStep == 3 && g_ed.NodeEditKind == 3; }();
      if (button == kLeft) {
        g_ed.AnchorPoint = g_ed.CurrentPoint;
        if (moved) {
          SetPoint(g_ed.CurrentPoint, X, Y);
          SetPoint(g_ed.AnchorPoint, X, Y);
        }
        g_ed.BasePoint = g_ed.CurrentPoint;
        if (g_ed.NodeEditKind == 2) {
          // The first click only chooses the node. Step 2 with kind 3 then waits for the new
          // position, and the cursor is confined until it comes.
          g_ed.NodeEditStep = 0;
          g_ed.NodeEditKind = 3;
          g_ed.EditStep = 2;
          ConfineToDrawArea();
        }
        if (g_ed.NodeEditStep != 0 && g_ed.EditStep == 3 && g_ed.NodeEditKind == 3) Invalidate();
      } else {
        if (completes) {
          g_ed.EditStep = 5;
          Invalidate();
        } else {
          // Nothing was completed, so the four node states return to 0 together; one left behind
          // would let the next press continue an edit that has ended.
          g_ed.EditStep = g_ed.NodeEditStep = g_ed.NodeEditKind = g_ed.NodeEditMode = 0;
          ClearNegativeSnap();
          ReleaseCursor();
        }
        SetCursorShape(crArrow);
        ShowPrompt(*this, kBlankPrompt);
        cancelled = 1;
      }
      if (g_ed.NodeEditKind != 4) FormPaint();
    }

    // 9: Delete
    if (g_ed.DeleteState == 1) {
      if (button == kLeft) {
        g_ed.AnchorPoint = g_ed.CurrentPoint;
        if (moved) {
          SetPoint(g_ed.CurrentPoint, X, Y);
          SetPoint(g_ed.AnchorPoint, X, Y);
        }
        g_ed.BasePoint = g_ed.CurrentPoint;
        // State 2 hands the point to the paint below. PickFound and EditStep are cleared first, so
        // an earlier pick cannot be taken for this one.
        g_ed.DeleteState = 2;
        g_ed.PickFound = 0;
        g_ed.EditStep = 0;
        ShowPrompt(*this, kBlankPrompt);
      } else {
        g_ed.DeleteState = 0;
        SetCursorShape(crArrow);
        RestoreDrawArea();
        ShowPrompt(*this, kBlankPrompt);
      }
      FormPaint();
    }

    // 10: connection
    if (g_ed.ConnectionState == 1 || g_ed.ConnectionState == 2) {
      cancelled = 0;
      if (button == kLeft) {
        TakeClickPoint(moved, X, Y);
        g_ed.ContactClickPending = 1;
        g_ed.ConnectionState = 2;
        // The first point is remembered apart from the buffer, as the place where the connection
        // starts.
        if (g_ed.PointCount == 1) g_ed.FirstContactPoint = g_ed.CursorPoint = g_ed.CurrentPoint;
        FormPaint();
      } else {
        g_ed.ConnectionState = 3;
        // Only the low 16 bits of the count fit the field, so 65537 entities would be stored as 1.
        g_ed.ConnectionLastObject = static_cast<std::uint16_t>(g_doc.EntityCount & 0xFFFF);
        g_ed.BasePoint = g_ed.CurrentPoint;
        // The count changes meaning here, from the number of points to the number of segments.
        // Three clicks leave 2, and a single click leaves 0, so the controls below are not touched
        // for it.
        if (g_ed.PointCount > 0) --g_ed.PointCount;
        if (g_ed.PointCount > 0) {
          SetControlsEnabled(*this, kConnectionEnabled, true);
          SetControlsEnabled(*this, kConnectionDisabled, false);
        }
        ShowPrompt(*this, kBlankPrompt);
        CompactAfterCancel();
        FormPaint();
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
          // The rubber band is set at the first vertex only, and just for vertex mode 0 with a
          // snap in force.
          if (g_ed.PolylineVertexMode == 0 &&
              (g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1 || g_ed.SnapMode > 0))
            g_ed.RubberBandState = 1;
        }
        AppendCurrentPoint();
        if (g_ed.PolylineState == 1) g_ed.PolylineState = 2;
        else if (g_ed.PolylineState == 4) g_ed.PolylineState = 5;
        if (g_ed.GridSnapMode == -4) {
          // The vertex was stored a moment ago, so PointCount - 1 is its index. Changing the mode
          // to -5 keeps later vertices from moving the mark.
          g_ed.SuspendFromPoint = g_ed.PointCount - 1;
          g_ed.GridSnapMode = -5;
        }
        if (g_ed.SnapMode < 0 && g_ed.RubberBandState == 3) {
          g_ed.SuspendFromPoint = g_ed.PointCount - 1;
          g_ed.RubberBandState = 0;
        }
        if (g_ed.PolylineVertexMode >= 1) {
          // Raising the mode by 3 marks a vertex waiting for the paint, so mode 1 goes in as 4.
          // BasePoint is copied after the paint and so takes whatever CurrentPoint holds by then.
          g_ed.PolylineVertexMode += 3;
          FormPaint();
          g_ed.BasePoint = g_ed.CurrentPoint;
        }
        g_ed.AnchorPoint = g_ed.CurrentPoint;
      }
      // A full buffer closes the polyline just as the right button does, even on a left click, so
      // no vertex is taken that could not be stored.
      if (button == kRight || g_ed.PointCount >= kPointBufferSize) {
        g_ed.PolylineState = (g_ed.PolylineState == 1 || g_ed.PolylineState == 2) ? 3 : 6;
        g_ed.BasePoint = g_ed.CurrentPoint;
        // As with connections, the count now gives segments and also the index of the last vertex.
        // A polyline of one point falls to 0 and counts as empty below.
        if (g_ed.PointCount > 0) --g_ed.PointCount;
        // The temporary grid modes return to the lasting ones they came from: -2 to -1 and -5 to
        // -3.
        if (g_ed.GridSnapMode == -2) g_ed.GridSnapMode = -1;
        else if (g_ed.GridSnapMode == -5) g_ed.GridSnapMode = -3;
        if (g_ed.PointCount == 0) {
          g_ed.SuspendFromPoint = 0;
          ClearNegativeSnap();
        }
        if (g_ed.RubberBandState == 3) {
          g_ed.RubberBandState = 0;
          // PointCount is the last vertex's index by now, so adding 1 puts the mark just past the
          // end: four vertices leave a count of 3 and a mark of 4.
          g_ed.SuspendFromPoint = g_ed.PointCount + 1;
        }
        ReleaseCursor();
        if (g_ed.PointCount > 0) RefreshDrawingMenus(*this);
        ShowPrompt(*this, kBlankPrompt);
        FormPaint();
        cancelled = 1;
        g_ed.RubberBandState = 0;
      }
    }

    // 12: circle
    if (g_ed.CircleState == 2) {
      cancelled = 0;
      if (button == kLeft) {
        // A click that does not leave the centre keeps state 2, so the radius can come from a drag
        // or from a second click elsewhere.
        if (moved) {
          // The circle is taken from the preview as last shown, not worked out again from the
          // release point.
          g_ed.ArcCircle = g_ed.CirclePreview;
          RefreshDrawingMenus(*this);
          ShowPrompt(*this, kBlankPrompt);
          g_ed.CircleState = 3;
          g_ed.RubberBandState = 0;
          ReleaseCursor();
          FormPaint();
        }
      } else {
        g_ed.RubberBandState = 0;
        g_ed.CircleState = 0;
        EndCancelledShape(*this);
        Invalidate();
        cancelled = 1;
      }
    }

    // 13: arc
    if (g_ed.ArcState == 2 || g_ed.ArcState == 3) {
      cancelled = 0;
      if (button == kLeft) {
        if (moved) {
          // Two releases build an arc: the first fixes the circle, the second the arc upon it.
          // ArcState advances only at the end of this branch, so one release cannot pass both
          // stages.
          if (g_ed.ArcState == 2) {
            g_ed.ArcCircle = g_ed.CirclePreview;
            SetPoint(g_ed.CurrentPoint, X, Y);
            SetPoint(g_ed.AnchorPoint, X, Y);
            g_ed.RubberBandState = 1;
          } else {
            g_ed.NewArc = g_ed.ArcPreview;
          }
          RefreshDrawingMenus(*this);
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
        EndCancelledShape(*this);
        Invalidate();
        cancelled = 1;
      }
      // State 3 means the circle is fixed but the arc is not, so nothing is ready to paint yet.
      if (g_ed.ArcState != 3) FormPaint();
    }

    // 14: ellipse and elliptic arc
    if (g_ed.EllipseState == 2 || g_ed.EllipseState == 3 || g_ed.EllArcState == 3) {
      cancelled = 0;
      if (button == kLeft) {
        if (moved) {
          if (g_ed.EllipseState == 2) {
            g_ed.EllipsePreview = g_ed.EllipseR1;
            SetPoint(g_ed.CurrentPoint, X, Y);
            SetPoint(g_ed.AnchorPoint, X, Y);
            g_ed.RubberBandState = 1;
            if (g_ed.GridSnapMode == 2) CursorToSnappedPoint(*this);
            if (g_ed.SnapMode > 0) CursorToSnappedPoint(*this);
          }
          if (g_ed.EllArcState == 3) g_ed.NewEllArc = g_ed.EllArcPreview;
          RefreshDrawingMenus(*this);
          if (g_ed.EllipseState == 3) {
            g_ed.EllipseState = 5;
            // An elliptic arc still needs its own drag after the ellipse, so the cursor is freed
            // here only for a plain ellipse.
            if (g_ed.EllArcState == 0) ReleaseCursor();
          } else if (g_ed.EllipseState == 2) {
            g_ed.EllipseState = 3;
          }
          // The finished ellipse becomes the base of the arc: 1 goes to 2, the next press makes it
          // 3, and the release after that reaches 4.
          if (g_ed.EllArcState == 1 && g_ed.EllipseState == 5) g_ed.EllArcState = 2;
          else if (g_ed.EllArcState == 3) {
            g_ed.EllArcState = 4;
            ReleaseCursor();
          }
        }
      } else {
        g_ed.EllipseState = g_ed.EllArcState = 0;
        EndCancelledShape(*this);
        cancelled = 1;
      }
      // The paint waits while the second axis is missing or the ellipse still lacks its arc.
      if (g_ed.EllipseState != 3 && g_ed.EllArcState != 2) FormPaint();
    }

    // 15: text base point released
    if (g_ed.TextState == 2) {
      RefreshDrawingMenus(*this);
      g_ed.RubberBandState = 0;
      g_ed.TextState = 3;
      ReleaseCursor();
      ShowPrompt(*this, kBlankPrompt);
      Invalidate();
      FormPaint();
    }

    // 16: contours
    if (g_ed.ContourState != 0) {
      if (button == kLeft) {
        TakeClickPoint(moved, X, Y);
        g_ed.ContactClickPending = 1;
        // Each starting state moves once to its running state; later clicks find no case and leave
        // it alone.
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
          // An outline of one point falls to 0 here, the same count rule as for connections and
          // polylines.
          --g_ed.PointCount;
          RefreshDrawingMenus(*this);
        }
      }
      ShowPrompt(*this, kBlankPrompt);
      FormPaint();
    }
  }

  // 17: re-arm
  if (button != kRight) return;
  // The right button ends whatever was running, so the Draw and Edit menus come back before a
  // command is started again.
  SetControlsEnabled(*this, {"Draw1", "Edit1"}, true);
  constexpr const char* kBase = "Indicate the base point";
  const bool idle = cancelled == 0;
  // A command starts again only if its state is 0 and this release cancelled nothing. One right
  // click therefore ends a shape and the next repeats the command; adding, preview and component
  // choice start again without that test.
  switch (g_ed.CommandCode) {
  case kCmdAdd: add1Click(); break;
  case kCmdPreview: Preview1Click(); break;
  case kCmdConnection:
    if (g_ed.ConnectionState == 0 && g_ed.ConnectionStateSaved == 0 && idle) {
      ShowPrompt(*this, "Point a contact");
      Creating1Click();
    }
    break;
  case kCmdCircle: if (g_ed.CircleState == 0 && idle) { ShowPrompt(*this, kBase); Circle1Click(); } break;
  case kCmdPolylineFree: if (g_ed.PolylineState == 0 && idle) { ShowPrompt(*this, kBase); free1Click(); } break;
  case kCmdPolylineNearestPoint:
    if (g_ed.PolylineState == 0 && idle) { ShowPrompt(*this, kBase); nearestpoint1Click(); }
    break;
  case kCmdPolylineNearestEnd:
    if (g_ed.PolylineState == 0 && idle) { ShowPrompt(*this, kBase); nearestend1Click(); }
    break;
  case kCmdCopyBloc: if (g_ed.PlacingState == 0 && idle) Copybloc1Click(); break;
  case kCmdArc: if (g_ed.ArcState == 0 && idle) { ShowPrompt(*this, kBase); Arc1Click(); } break;
  case kCmdEllipse: if (g_ed.EllipseState == 0 && idle) { ShowPrompt(*this, kBase); Ellips1Click(); } break;
  case kCmdEllArc:
    if (g_ed.EllipseState == 0 && g_ed.EllArcState == 0 && idle) { ShowPrompt(*this, kBase); Ellarc1Click(); }
    break;
  case kCmdSelectComponent: Selectacomponent1Click(); break;
  case kCmdPolylineFilled:
    if (g_ed.PolylineState == 0 && idle) { ShowPrompt(*this, kBase); Polylinefilled1Click(); }
    break;
  default: break;
  }
}
