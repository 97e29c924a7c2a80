// The steps the Edit, Connection and Save-bloc commands share when they are
// armed: the undo snapshot of the database as it stands, the pick-box cursor
// with the first prompt, and the drawing area widened by the edit margins.
#pragma once

class WindowTerms;

inline constexpr const char* kShowPrimitive = "Show a primitive";
// The node edits' prompt keeps its two blanks.
inline constexpr const char* kShowPrimitiveNode = "Show a  primitive";

// The edit snapshot: the database is saved as it is, with no compaction, so
// the walk order the engine relies on is the one the drawing already has.
// False (with a message) when the snapshot could not be written.
bool TakeEditSnapshot();

// Sets the edit margins and confines the cursor. DrawAreaRect itself is
// never changed, so re-arms, cancels and resizes cannot make it creep.
void WidenAndConfine();

void EnableUndo(WindowTerms& form);

// The pick-box cursor and a prompt in the status bar.
void ShowPickPrompt(WindowTerms& form, const char* prompt);

// The common arming of a pick-based edit: snapshot, prompt, pick box,
// EditStep -1, Undo enabled, margins and confinement. The caller sets the
// command's own state and code.
void ArmEditCommand(WindowTerms& form, const char* prompt = kShowPrimitive);
