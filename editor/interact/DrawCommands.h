// Arming the Draw menu's commands: the undo snapshot and compaction of a
// drawing with entities, or a fresh database for an empty one, then the
// command's state and the cursor confined to the drawing area. The main
// window's Draw menu slots forward here with the window's terms.
#pragma once

class WindowTerms;

// The arming steps after the command's own state: snapshot (with the model
// files unless withFiles is false) and compaction, or a new empty database.
// Returns whether the drawing had entities.
bool ArmDrawCommand(WindowTerms& form, bool withFiles = true);

// The shapes drawn point by point (rectangles, circle, arcs, ellipses,
// polylines): the command's state, its code, the arming and confinement.
// False when `commandCode` is not one of them.
bool ArmDrawShape(WindowTerms& form, int commandCode);
// After the right button ended a step with nothing cancelled (`idle`): the
// last shape command is armed again, with the base point prompt, once its
// shape is finished. False when the last command is no such shape.
bool RearmDrawShape(WindowTerms& form, bool idle);

// The contact sets: new or added to, free or fastened (the four commands'
// codes).
void ArmContourCommand(WindowTerms& form, int commandCode);

// The text commands: the text dialog first, then the command armed on OK.
void ArmTextout(WindowTerms& form);
void ArmTextrect(WindowTerms& form);
void ArmTextdraft(WindowTerms& form);
