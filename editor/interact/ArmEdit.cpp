/*
 * Arms pick-based edits by changing g_ed and the window together; the snapshot comes first because
 * EnableUndo later tests whether one exists.
 */
#include "editor/interact/ArmEdit.h"

#include "editor/document/Undo.h"
#include "editor/interact/CommandTerms.h"
#include "editor/state/WindowTerms.h"
#include "editor/state/EditorState.h"

bool TakeEditSnapshot() { return TakeUndoSnapshot(); }

void WidenAndConfine() {
  // The margins must be set before confining, because ConfineToDrawArea reads them to size the
  // clip.
  g_ed.DrawAreaMargins = 1;
  ConfineToDrawArea();
}

void EnableUndo(WindowTerms& form) {
  // Only a snapshot that was written can be restored.
  form.SetUndoEnabled(UndoSnapshotExists());
}

void ShowPickPrompt(WindowTerms& form, const char* prompt) {
  ShowPrompt(form, prompt);
  form.SetCursorShape(crCursrec);
}

void ArmEditCommand(WindowTerms& form, const char* prompt) {
  TakeEditSnapshot();
  ShowPickPrompt(form, prompt);
  g_ed.EditStep = -1;
  EnableUndo(form);
  WidenAndConfine();
}
