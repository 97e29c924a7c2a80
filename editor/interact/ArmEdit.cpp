#include "editor/interact/ArmEdit.h"

#include <QAction>

#include "editor/document/Undo.h"
#include "editor/interact/CommandTerms.h"
#include "editor/shell/Main.h"
#include "editor/state/EditorState.h"

bool TakeEditSnapshot() { return TakeUndoSnapshot(); }

void WidenAndConfine() {
  g_ed.DrawAreaMargins = 1;
  ConfineToDrawArea();
}

void EnableUndo(TMainForm& form) {
  // Only a snapshot that was written can be restored.
  if (form.Undo1) form.Undo1->setEnabled(UndoSnapshotExists());
}

void ShowPickPrompt(TMainForm& form, const char* prompt) {
  ShowPrompt(form, prompt);
  form.SetCursorShape(crCursrec);
}

void ArmEditCommand(TMainForm& form, const char* prompt) {
  TakeEditSnapshot();
  ShowPickPrompt(form, prompt);
  g_ed.EditStep = -1;
  EnableUndo(form);
  WidenAndConfine();
}
