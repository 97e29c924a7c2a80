// The completion of Edit > Delete: the click picks, the user confirms, the
// engine deletes (or unpicks) and the working drawing is written.
#include "editor/commands/CompleteDelete.h"

#include "editor/document/DrawingWriter.h"
#include "editor/edit/NumberOrder.h"
#include "editor/edit/PickEngine.h"
#include "editor/commands/CompleteDraw.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"

namespace {

template <size_t N>
void Enable(PaintHost& host, const char* const (&names)[N], bool enabled) {
  host.EnableControls(names, static_cast<int>(N), enabled);
}

// The command's end, whatever the answer.
void EndDelete(PaintHost& host) {
  g_ed.SaveBlocState = 0;
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
  g_ed.DeleteState = 0;
  g_ed.EditStep = 0;
  g_ed.WindowPickActive = 0;
  g_ed.PickFound = 0;
  Enable(host, kDeleteEndEnabled, true);
  host.SetArrowCursor();
  // The edit margins come off and the cursor is free again.
  g_ed.DrawAreaMargins = 0;
  const ScreenRect& s = g_ed.SavedClipRect;
  const forms::ClipRect clip{s.left, s.top, s.right, s.bottom};
  forms::clipCursor(&clip);
}

} // namespace

void CompleteDelete(PaintContext& pc) {
  gdi::DeviceContext& dc = pc.dc;
  if (g_ed.DeleteState == 2) {
    if (g_ed.EditStep == 0 && !PutInNumberOrder()) {
      // The model's files could not follow: the command ends untouched.
      EndDelete(pc.host);
      return;
    }
    if (g_ed.EditStep == 0) {
      std::int32_t p[2] = {0, 0};
      complete::DeviceToLogical(dc, g_ed.AnchorPoint, p);
      const double point[2] = {static_cast<double>(p[0]), static_cast<double>(p[1])};
      PickTransformDb(g_doc.PlotDb, dc, &MainViewSettings, point, pickengine::kPick, 0.0, 1.0);
    }
    if (g_ed.PickFound == 0) {
      // Nothing under the click: the next click picks again.
      if (g_ed.EditStep == 0) g_ed.DeleteState = 1;
      return;
    }
    // The pick stays marked, so this paint's redraw shows it in the highlight
    // colour; the question is asked once the paint is over, never inside it.
    g_ed.DeleteState = kDeleteAsking;
    return;
  }
  const double origin[2] = {0.0, 0.0};
  PickTransformDb(g_doc.PlotDb, dc, &MainViewSettings, origin, pickengine::kApply, 0.0, 1.0);
  pc.host.InvalidateClient();
  if (g_ed.DeleteState == 4) {
    // A drawing that became empty is written empty: its old content must
    // not come back with the working drawing.
    if (g_doc.PlotDb) WriteDrawingFile(g_doc.PlotDb, kWriteWorking);
    const bool model = g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0;
    if (model && (!g_doc.PlotDb || g_doc.EntityCount == 0)) Enable(pc.host, kDeleteModelDisabled, false);
    if (g_doc.EntityCount == 0) {
      Enable(pc.host, kDeleteEmptyDisabled, false);
      if (g_ed.GridVisible == 0) Enable(pc.host, kDeleteEmptyNoGridDisabled, false);
      if (model) Enable(pc.host, kDeleteEmptyModelDisabled, false);
    }
  }
  EndDelete(pc.host);
}

bool DeleteQuestionPending() {
  return g_ed.DeleteState == kDeleteAsking || g_ed.DelConnectionState == kDelConnectionAsking;
}

void AnswerDeleteQuestion(bool confirmed) {
  if (g_ed.DeleteState == kDeleteAsking) g_ed.DeleteState = confirmed ? 4 : 3;
  if (g_ed.DelConnectionState == kDelConnectionAsking)
    g_ed.DelConnectionState = confirmed ? kDelConnectionConfirmed : kDelConnectionDeclined;
}
