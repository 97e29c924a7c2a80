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

// One row of the sequence: its test and its body.
struct CompletionBlock {
  const char* name;
  bool (*runs)();
  void (*run)(PaintContext&);
};

inline constexpr int kCompletionBlockCount = 12;
// The blocks up to this index run before the early-end test.
inline constexpr int kEditBlockIndex = 2;

// The sequence in order. Tests may swap a body to watch the order.
extern CompletionBlock g_completionBlocks[kCompletionBlockCount];

// Whether the paint ends after the edit block: no further block, no final
// redraw, no cursor reset.
bool PaintEndsAfterEditBlock(const PaintContext& pc);
