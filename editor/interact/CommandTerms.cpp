/*
 * Turns the shared editor state into cursor clips, prompts and control states for the command
 * handlers.
 */
#include "editor/interact/CommandTerms.h"

#include "editor/document/Dump.h"
#include "editor/state/WindowTerms.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"

#include <iterator>

void ShowPrompt(WindowTerms& form, const char* text) {
  form.ShowPromptText(text);
}

void ConfineToDrawArea() {
  // The margins go onto a copy, so repeated calls do not add up: a top of 100 gives 96 each time
  // they are set.
  ScreenRect r = g_ed.DrawAreaRect;
  if (g_ed.DrawAreaMargins) {
    r.top -= 4;
    r.right += 2;
    r.bottom += 2;
  }
  const forms::ClipRect clip{r.left, r.top, r.right, r.bottom};
  forms::clipCursor(&clip);
}

void ReleaseCursor() {
  const ScreenRect& s = g_ed.SavedClipRect;
  const forms::ClipRect clip{s.left, s.top, s.right, s.bottom};
  forms::clipCursor(&clip);
}

void RestoreDrawArea() {
  // A later ConfineToDrawArea then clips to the bare rectangle.
  g_ed.DrawAreaMargins = 0;
  ReleaseCursor();
}

void CompactAfterCancel() {
  if (g_doc.PlotDb) CompactPlotDb();
}

void RefreshDrawingMenus(WindowTerms& form) {
  form.EnableControls(kRefreshEnabled, int(std::size(kRefreshEnabled)), true);
  form.EnableControls(kRefreshDisabled, int(std::size(kRefreshDisabled)), false);
  // With another ModelRegime the draft controls keep whatever state they had.
  if (g_doc.ModelRegime == 0) form.EnableControls(kRefreshDraftEnabled, int(std::size(kRefreshDraftEnabled)), true);
}
