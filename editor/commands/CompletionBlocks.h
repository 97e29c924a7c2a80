// The completion phase of the paint: twelve blocks in a fixed order, each run
// when its own test on the editor state holds at the moment the sequence
// reaches it. The blocks' bodies belong to the command that each completes;
// until that command is built its block does nothing.
#pragma once

#include "editor/render/PaintCycle.h"

// The blocks, each a step of the paint.
void CompleteTextCommands(PaintContext& pc);   // 1: TextState 3 or 12
void DrawGraphAxesBlock(PaintContext& pc);     // 2: DocumentKind 12
void CompleteEditCommands(PaintContext& pc);   // 3: EditStep > 0 (sets editCompleted)
void CompletePlacing(PaintContext& pc);        // 4: PlacingState 1
void CompleteSaveBloc(PaintContext& pc);       // 5: SaveBlocState 4
void CompleteDelContact(PaintContext& pc);     // 6: DelContactState 2
void CompleteDelConnection(PaintContext& pc);  // 7: DelConnectionState 2 (click), 6 or 7 (answer)
void CompleteDelete(PaintContext& pc);         // 8: DeleteState 2 (click), 3 or 4 (answer)
void CompleteConnection(PaintContext& pc);     // 9: a connection ended or parked
// A connection under construction closed as the right button closes it
// (its net written, or its pieces taken back), when another command is armed.
void EndPendingConnection();
void CompletePolylines(PaintContext& pc);      // 10: vertex pick, then polyline
void CompleteContactSets(PaintContext& pc);    // 11: a contact-set place or end
void CompleteShapes(PaintContext& pc);         // 12: circle, arc, ellipse, elliptic arc, rectangles

// After the final redraw: the net that Del connection asks about, in the
// highlight colour, so the user sees it behind the question.
void DrawPendingHighlight(gdi::DeviceContext& dc);

// The sequence in order. Tests may swap a body to watch the order.
extern CompletionBlock g_completionBlocks[kCompletionBlockCount];

// Fills the paint's completions with the sequence above; the main window
// calls it, and any program holding the sequence has it filled at start.
void InstallPaintCompletions();
