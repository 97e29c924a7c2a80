// The completion of the edit commands inside the paint: the pick, the
// window that follows a missed pick, and the move, copy, mirror, rotation,
// scaling, pen change and node edit applied through the pick-and-edit
// engine. The paint starts from a blank buffer, so nothing drawn in
// exclusive-or needs erasing here; a paint that ends early asks for the
// repaint that shows the whole drawing again.
#include <cstdint>

#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/RouteTask.h"
#include "editor/edit/NumberOrder.h"
#include "editor/edit/PickEngine.h"
#include "editor/interact/CommandTerms.h"
#include "editor/interact/GridSnap.h"
#include "editor/interact/Privyazka.h"
#include "editor/commands/CompleteDraw.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"

namespace {

void ToLogical(gdi::DeviceContext& dc, IntPoint p, std::int32_t out[2]) { complete::DeviceToLogical(dc, p, out); }

bool GridTieAll(std::int32_t tie) { return tie == 2 || tie == -1; }

void ClearSuspendedSnap() {
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
}

void EndTransientTie() {
  if (g_ed.GridSnapMode == 1) g_ed.GridSnapMode = -1;
}

// After a pick the base point is given inside the plain drawing area.
void ShrinkClip() {
  g_ed.DrawAreaMargins = 0;
  ConfineToDrawArea();
}

void EnableEditMenus(PaintHost& host) {
  static constexpr const char* kMenus[] = {"Draw1", "Edit1"};
  host.EnableControls(kMenus, 2, true);
}

bool Copying() { return g_ed.CopyKind == 1 || g_ed.CopyKind == 2; }


void Apply(gdi::DeviceContext& dc, const double point[2], double angle, double scale) {
  PickTransformDb(g_doc.PlotDb, dc, &MainViewSettings, point, pickengine::kApply, angle, scale);
}

// The second point of a move or copy: the displacement as the edit point.
void Displacement(gdi::DeviceContext& dc, const std::int32_t base[2], std::int32_t anchor[2], double out[2]) {
  EditorState& e = g_ed;
  out[0] = out[1] = 0.0;
  if (e.SnapMode > 0) {
    complete::SnapPoint(dc, anchor);
  } else if (e.GridSnapMode == 2 || e.GridSnapMode == 1) {
    RoundToGridKnot(anchor);
    if (e.GridSnapMode == 1 && e.CopyKind != 2) e.GridSnapMode = -1;
  } else {
    // The device offset the release left, base minus end, taken negated.
    // Also the rule while an Esc has suspended the object snap with no grid
    // tie: the entities follow the mouse as it was dragged.
    std::int32_t offset[2], origin[2];
    ToLogical(dc, e.CurrentPoint, offset);
    ToLogical(dc, IntPoint{0, 0}, origin);
    out[0] = double(origin[0]) - double(offset[0]);
    out[1] = double(origin[1]) - double(offset[1]);
    return;
  }
  out[0] = double(anchor[0]) - double(base[0]);
  out[1] = double(anchor[1]) - double(base[1]);
}

} // namespace

void CompleteEditCommands(PaintContext& pc) {
  EditorState& e = g_ed;
  gdi::DeviceContext& dc = pc.dc;
  double point[2] = {0.0, 0.0};
  bool rewrite = false; // an edit the block leaves uncommitted reaches the working drawing

  // 1: the pick point.
  if (e.EditStep == 1 && e.PickFound == 0) {
    std::int32_t p[2];
    ToLogical(dc, e.CurrentPoint, p);
    point[0] = p[0];
    point[1] = p[1];
  }

  // 3: the second point of a move, copy or mirror.
  if (e.EditStep == 3 && e.RotatePending == 0 && e.ScalePending == 0 && e.PenChangeState == 0 &&
      e.NodeEditKind == 0 && e.DeleteState == 0) {
    std::int32_t base[2], anchor[2];
    if (e.SnapMode < 0) {
      base[0] = e.CursorPoint.x;
      base[1] = e.CursorPoint.y;
    } else {
      ToLogical(dc, e.BasePoint, base);
    }
    ToLogical(dc, e.AnchorPoint, anchor);
    if (GridTieAll(e.GridSnapMode) && e.SnapMode == 0) RoundToGridKnot(base);
    complete::SnapPoint(dc, base);
    if (e.MirrorState == 0) {
      Displacement(dc, base, anchor, point);
    } else {
      if (e.GridSnapMode == 2) RoundToGridKnot(anchor);
      if (e.SnapMode > 0) complete::SnapPoint(dc, anchor);
      const segment axis{cpoint{double(base[0]), double(base[1])}, cpoint{double(anchor[0]), double(anchor[1])}};
      ko_create_trline_by_segment(&e.MirrorAxis, &axis);
    }
  }

  // 4: rotation or scaling, first half: the base point to the origin.
  if (e.EditStep == 3 && (e.RotatePending == 1 || e.ScalePending == 1)) {
    std::int32_t p0[2];
    ToLogical(dc, e.CurrentPoint, p0);
    if (GridTieAll(e.GridSnapMode)) RoundToGridKnot(p0);
    complete::SnapPoint(dc, p0);
    point[0] = p0[0];
    point[1] = p0[1];
    const double back[2] = {-point[0], -point[1]};
    Apply(dc, back, 0.0, 1.0);
    e.RotatePending = e.ScalePending = 0;
  }

  // 5: the node drag finished.
  if (e.EditStep == 3 && e.NodeEditKind == 3) {
    std::int32_t p[2];
    ToLogical(dc, e.CurrentPoint, p);
    if (e.GridSnapMode == 2 || e.GridSnapMode == 1) {
      RoundToGridKnot(p);
      EndTransientTie();
    }
    complete::SnapPoint(dc, p);
    point[0] = p[0];
    point[1] = p[1];
    ReleaseCursor();
  }

  // 6: the node drag abandoned.
  if (e.EditStep == 5 && e.NodeEditStep != 0 && e.NodeEditKind == 3) {
    e.EditStep = 0;
    EndTransientTie();
    ClearSuspendedSnap();
    RestoreDrawArea();
  }

  // 7: the engine.
  if ((e.EditStep == 1 && e.PickFound == 0) || (e.EditStep == 3 && e.DeleteState == 0)) {
    const bool applying = e.EditStep == 3;
    const bool copy = Copying() && applying;
    if (copy && g_doc.ModelFilesActive == 0) CompactPlotDb();
    if (e.CopyKind != 3) {
      if (applying) {
        Apply(dc, point, e.RotateAngle, e.ScaleFactor);
        rewrite = !copy;
      } else if (PutInNumberOrder()) {
        PickTransformDb(g_doc.PlotDb, dc, &MainViewSettings, point, pickengine::kPick, e.RotateAngle, e.ScaleFactor);
      } else {
        // Refused: no window follows, the command ends below.
        e.WindowPickActive = 1;
      }
    }
    if ((applying && e.SaveBlocState != 0) || (e.EditStep == 1 && e.PickFound != 0)) {
      ClearSuspendedSnap();
      ShrinkClip();
    }
    if (e.DeleteState == 0 && e.NodeEditMode == 0) pc.host.InvalidateClient();
    if (copy) {
      CommitPlotDb();
      if (e.CopyKind == 2) e.EditStep = 1;
      else ReleaseCursor();
    }
    if (e.EditStep == 1 && e.PickFound == 0 && e.NodeEditKind == 2) {
      e.EditStep = e.NodeEditKind = e.NodeEditStep = 0;
      ClearSuspendedSnap();
      RestoreDrawArea();
      pc.host.SetArrowCursor();
    }
    pc.editCompleted = 1;
  }

  // 8: the pen change, applied at once to what the click picked.
  if (e.PenChangeState == 1 && e.EditStep == 1 && e.PickFound != 0) {
    const double origin[2] = {0.0, 0.0};
    Apply(dc, origin, 0.0, 1.0);
    rewrite = true;
    e.SaveBlocState = e.PenChangeState = e.EditStep = e.PickFound = e.PickCount = e.WindowPickActive = 0;
    ClearSuspendedSnap();
    pc.editCompleted = 1;
    EnableEditMenus(pc.host);
    pc.host.SetArrowCursor();
    pc.host.InvalidateClient();
    RestoreDrawArea();
  }

  // 9: a missed pick makes the next drag a selection window.
  if (e.PickFound == 0 && e.EditStep == 1 && e.WindowPickActive == 0 && e.SaveBlocState == 0) {
    e.EditStep = 0;
    if (e.NodeEditKind == 0) {
      e.WindowPickActive = e.SaveBlocState = 1;
      if (e.DeleteState == 0) pc.host.InvalidateClient();
    }
  }

  // 10: missed again (an empty window or Save bloc): the command ends.
  if (e.PickFound == 0 && e.EditStep == 1) {
    e.EditStep = 0;
    if (e.SaveBlocState == 3) e.SaveBlocState = e.WindowPickActive == 1 ? 0 : 1;
    pc.editCompleted = 0;
    e.RotatePending = e.ScalePending = 0;
    e.RotateAngle = 0.0;
    e.ScaleFactor = 1.0;
    e.MirrorState = e.MoveArmed = e.CopyKind = e.NodeEditKind = e.NodeEditMode = e.PenChangeState = 0;
    e.WindowPickActive = e.DeleteState = 0;
    ClearSuspendedSnap();
    EndTransientTie();
    EnableEditMenus(pc.host);
    pc.host.InvalidateClient();
    pc.host.ShowPromptText(" A primitive is not");
    if (e.SaveBlocState == 0) {
      RestoreDrawArea();
    } else {
      // A Save bloc waits for its next window, margins and all.
      ReleaseCursor();
      ConfineToDrawArea();
    }
  }

  // 11: the window has chosen its entities.
  if (e.SaveBlocState == 3 && e.EditStep == 1) {
    pc.host.SetCrossCursor();
    if (e.WindowPickActive == 1) {
      e.SaveBlocState = 0;
    } else {
      e.EditStep = 0;
      e.PlacingState = 2;
    }
    pc.editCompleted = 1;
  }

  // 12: the edit is done.
  if (e.EditStep == 3) {
    e.EditStep = e.PickFound = e.PickCount = 0;
    pc.editCompleted = 1;
    e.RotateAngle = 0.0;
    e.ScaleFactor = 1.0;
    e.WindowPickActive = e.MirrorState = e.MoveArmed = e.NodeEditKind = e.NodeEditMode = e.NodeEditStep = 0;
    e.CopyKind = e.DeleteState = 0;
    if (e.SnapMode < 0 && e.RubberBandState == 2) e.RubberBandState = 0;
    ClearSuspendedSnap();
    EnableEditMenus(pc.host);
    pc.host.SetArrowCursor();
    if (GridTieAll(e.GridSnapMode)) pc.host.InvalidateClient();
    RestoreDrawArea();
  }

  if (rewrite) WriteDrawingFile(g_doc.PlotDb, 0);
  // A moved, turned or re-penned element moves its pins: the routing task
  // is built from them and follows at once.
  if (rewrite && (g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0)) WriteRouteTask(g_doc.PlotDb);
  // The paint began on a blank buffer; when it ends after this block the
  // repaint shows the drawing with what the block changed.
  if (pc.editCompleted != 0 && PaintEndsAfterEditBlock(pc)) pc.host.InvalidateClient();
}
