/*
 * Owns the single editor state, with a full reset and a partial one that leaves every unlisted
 * field as it was.
 */
#include "editor/state/EditorState.h"

EditorState g_ed;

void ResetEditorState() { g_ed = EditorState{}; }

void ResetEditorStateForClose() {
  g_ed.EditStep = 0;
  g_ed.ZoomWindowArmed = 0;
  g_ed.ZoomWindowStarted = 0;
  g_ed.ZoomWindowView = 0;
  g_ed.ZoomOutCount = 0;
  g_ed.ZoomInCount = 0;
  g_ed.CopyKind = 0;
  g_ed.CommandCode = kCmdNone;
  g_ed.MoveArmed = 0;
  g_ed.PlacingState = 0;
  g_ed.SaveBlocState = 0;
  g_ed.RotatePending = 0;
  g_ed.DelContactState = 0;
  g_ed.TracingImageLoaded = 0;
  // Differs from the struct's initial 0, which ResetEditorState restores.
  g_ed.VScrollPos = 50;
  g_ed.HScrollPos = 0;
}
