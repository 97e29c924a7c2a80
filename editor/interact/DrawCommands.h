// Arming the Draw menu's commands: the undo snapshot and compaction of a
// drawing with entities, or a fresh database for an empty one, then the
// command's state and the cursor confined to the drawing area.
#pragma once

// The arming steps after the command's own state: snapshot (with the model
// files unless withFiles is false) and compaction, or a new empty database.
// Returns whether the drawing had entities.
bool ArmDrawCommand(bool withFiles = true);
